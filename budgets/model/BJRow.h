#pragma once

#include "platform/data/Value.h"

#include <QString>

namespace ravel {
class ClientDataSet;
}

/// One row of "dsBJTree": a section, a line or one of the list's total rows.
struct BJRow {
    enum Kind { None = 0, Section = 1, Item = 2, AccountLine = 3, CounterpartyLine = 4 };
    // OrderNum of the rows the list's tree adds: the income and expense totals and the check row.
    static constexpr int IncomeTotal = -1;
    static constexpr int ExpenseTotal = 3000;
    static constexpr int CheckRow = 4000;
    // ExtID of a row that cannot be edited or deleted.
    static constexpr int Fixed = -13;

    ravel::Value treeId, pid, itemId, acc, ca, extId, orderNum;
    bool isDeb = false;
    QString name;
    ravel::Value planIn, planDelta, planCorrect, aPlan, sPay, sOff, trez;
    bool valid = false;

    static BJRow at(const ravel::ClientDataSet& ds, int visibleRow);
    Kind kind() const;
    bool isFixed() const { return !extId.isNull() && extId.toInt() == Fixed; }
    bool isCheckRow() const { return !orderNum.isNull() && orderNum.toInt() == CheckRow; }
    /// A section of the budget (not a total row).
    bool isSection() const { return itemId.isNull() && !treeId.isNull() && treeId.toInt() > 0; }
    /// The key of the row in the tree: a section's id, minus a line's id.
    qint64 key() const { return treeId.toInt(); }
};
