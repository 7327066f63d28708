#pragma once

#include "core/model/TOperParamz.h"
#include "core/model/TPL_DetailData.h"
#include "platform/data/ClientDataSet.h"

#include <QString>
#include <QVector>
#include <optional>

class DataModule;

/// An extra-data column as a business names it: the grid column of the field shows or hides, and a shown
/// one takes the title.
struct PrfExtColumn {
    QString field;
    bool visible = false;
    QString title;
};

/// The profit-and-loss detail without its window: the operation lines behind a figure ("dsPrfLoss") for a
/// record, the extra-data names of its business and what the row commands open.
class PrfDetailModel {
public:
    explicit PrfDetailModel(DataModule& dm);

    /// The extra-data columns of the business, read from its dictionary; nothing (no read) when they were
    /// last read for the same business, and for none (-1) until another was read: a window that never has
    /// a business keeps its first layout.
    std::optional<QVector<PrfExtColumn>> extColumns(int business);
    /// Keeps the record and reads its lines when the business shown is above 0 or the record names an
    /// operation; otherwise the list stays as it was.
    void load(const TPL_DetailData& data, const ravel::Value& shownBusiness);
    /// The record shown, with the business now chosen (-1: none); the rest stays.
    TPL_DetailData rereadRecord(const ravel::Value& chosenBusiness) const;
    const TPL_DetailData& record() const { return m_record; }

    bool hasRows() const;
    /// Deleting needs a row whose operation has no visa.
    bool canDelete() const;
    enum class Action { Open, Copy, Delete };
    /// The editor's parameters for the current row; none when the action does not apply to it.
    std::optional<TOperParamz> operParams(Action action) const;
    int currentKind() const;

    ravel::ClientDataSet& rows() { return cdsPrfLoss; }
    ravel::ClientDataSet& extDataDict() { return cdsExtDataDict; }

private:
    TPL_DetailData m_record;
    int m_extBusiness = -1;
    ravel::ClientDataSet cdsPrfLoss;
    ravel::ClientDataSet cdsExtDataDict;
};
