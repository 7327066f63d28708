#pragma once

#include "balances/model/BalanceRow.h"

#include <functional>

namespace ravel {
class TreeList;
class TreeListNode;
} // namespace ravel

/// The look of a balance tree, the same in the business balance and in the budgets' picker: group rows
/// bold, first-level rows coloured by their article, amounts as absolute values with a leading "-", a
/// picture per article and kind of object.
class BalanceTreeLook {
public:
    using RowOf = std::function<BalanceRow(const ravel::TreeListNode* node)>;
    /// Sets the tree's look and picture hooks; `precise` tells whether "Сумма" shows six decimals.
    static void install(ravel::TreeList& tree, RowOf rowOf, std::function<bool()> precise);
};
