#pragma once

#include "server/main/service/ServiceRegistry.h"

namespace ravel::server {

/// The plan and fact of a budget: "dsBJTree", the sections and lines with their figures, sections summing
/// what lies below them, and "dsBJDet", the operation rows behind one cell. Both read the facts from one
/// query (one indexed pass per kind of line), so that the rows of a cell always sum to its figure.
class BudgetSheet {
public:
    static ProviderDef tree();
    static ProviderDef detail();

    /// Keys of the rows the sheet makes itself, below every line's key (minus its id).
    static constexpr qint64 IncomeTotalKey = -2000000001;
    static constexpr qint64 ExpenseTotalKey = -2000000002;
    static constexpr qint64 BalanceKey = -2000000003;
    /// "OrderNum" of those rows.
    static constexpr int IncomeTotalOrder = -1;
    static constexpr int ExpenseTotalOrder = 3000;
    static constexpr int BalanceOrder = 4000;
    /// "ExtID" of a row that cannot be edited or deleted.
    static constexpr int FixedRow = -13;
    /// "@Mode" of the budget list, the one that shows the totals.
    static constexpr int ListMode = 1;
};

} // namespace ravel::server
