#pragma once

#include "costing/movement/model/MovRules.h"
#include "platform/data/Value.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace ravel {
class ClientDataSet;
}

/// A month band of a monthly report: its caption "mm.yyyy" and whether it lies within the period.
struct MonthBand {
    QString caption;
    bool visible = false;
};

/// A kind of month column the settings menu chooses.
struct MonthColumnKind {
    const char* item; // the settings menu item and its registry value
    QString itemCaption;
    const char* suffix; // of the month field: "M1" + suffix
    QString caption;
    bool text; // the measure: a text column 55 wide
};

/// The tree reports' rules over a row's figures and the period, apart from any window.
class TreeRptRules {
public:
    static constexpr int MonthCount = 18;

    /// Month n (from 0) is the n-th calendar month from the month of `from`; a band is shown while its
    /// month is not after the month of `to`.
    static QVector<MonthBand> monthBands(const QDate& from, const QDate& to);
    /// The six kinds of month column, in the settings menu's order.
    static const QVector<MonthColumnKind>& monthColumnKinds();
    /// "M<n+1><suffix>".
    static QString monthField(int n, const char* suffix);

    /// Profitability: "TotalS", "Delta", "AvgInv", "AvgInv_Prj" of the record being calculated.
    static void calcProfitability(ravel::ClientDataSet& ds);
    /// Monthly shipments: "SSS", the 18 monthly sums.
    static void calcPeriodSum(ravel::ClientDataSet& ds);
    /// Consumable materials: the shortfall of a material whose stock is below its monthly average.
    static void calcShortfall(ravel::ClientDataSet& ds);
    /// A profitability row painted red: its difference empty or below 0.
    static bool redDelta(const ravel::Value& delta);
    /// The keys a row is found again by: its leaf (ware or counterparty), else its group; -13 for none.
    static MovNodeKeys rememberKeys(const ravel::Value& leaf, const ravel::Value& group);
};
