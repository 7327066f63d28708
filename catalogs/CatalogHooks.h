#pragma once

#include "core/TParamBlnc.h"
#include "platform/data/Value.h"

#include <QString>
#include <functional>

namespace ravel {
class DataGrid;
}

/// Routines of other Parts that the catalog windows call but do not own: the group chooser, the businesses
/// picker, the Excel export and the report windows of subsystems 6 and 9. Each is set by its owner at
/// start-up; an action whose routine is unset stays disabled (the group choice then ends the action).
struct CatalogHooks {
    /// SelectUnGroup(kind 10..13, business, var group, var name, show full list, show no-group, excluded).
    using SelectUnGroupFn = std::function<bool(int kind, const ravel::Value& bsn, ravel::Value& group,
                                               QString& name, bool showFull, bool showNoGroup, int excluded)>;
    /// ShowBusinesses(var id, var name, read-only, tool bar visible, modal).
    using ShowBusinessesFn =
        std::function<bool(ravel::Value& id, QString& name, bool readOnly, bool toolBar, bool modal)>;
    using ExportGridFn = std::function<void(ravel::DataGrid* grid, const QString& title)>;
    using ReportFn = std::function<void(const TParamBlnc& params)>;
    using MovWHFn = std::function<void(const TParamBlnc& params, bool flag)>;

    static SelectUnGroupFn& SelectUnGroup();
    static ShowBusinessesFn& ShowBusinesses();
    static ExportGridFn& ExportRxGridToExcel();
    static ReportFn& ShowAccCard_v2();
    static ReportFn& ShowAccCard_Adv();
    static ReportFn& ShowMovWH_Adv();
    static MovWHFn& ShowMovWH();
    /// Forgets every routine (tests).
    static void clear();
};
