/*
 * Stateless rules of the budget tree: two computed figures, the look of the check row and the
 * focus after a deletion. They depend on their arguments alone and call no server.
 */
#include "budgets/model/BJRules.h"

#include <cmath>

using namespace ravel;

namespace {

// Figures within half a hundredth of zero are rounding, not money.
constexpr double BJZero = 0.005;

bool bjOffZero(const Value& v) {
    return !v.isNull() && std::fabs(v.toDouble()) > BJZero;
}

} // namespace

namespace bjrules {

Value sss(const Value& pay, const Value& off) {
    if (pay.isNull() && off.isNull())
        return Value();
    return Value((pay.isNull() ? 0.0 : pay.toDouble()) + (off.isNull() ? 0.0 : off.toDouble()));
}

// The near-zero test also protects the division. A plan of 200 with a Trez of 50 gives 75; a Null
// Trez counts as 0 and gives 100.
Value prc(const Value& aPlan, const Value& trez, bool checkRow) {
    if (checkRow || aPlan.isNull() || std::fabs(aPlan.toDouble()) < BJZero)
        return Value();
    const double plan = aPlan.toDouble();
    return Value((plan - (trez.isNull() ? 0.0 : trez.toDouble())) / plan * 100.0);
}

CheckLook checkLook(bool checkRow, const Value& aPlan, const Value& trez) {
    if (!checkRow)
        return CheckLook::Plain;
    return bjOffZero(aPlan) || bjOffZero(trez) ? CheckLook::Unbalanced : CheckLook::Balanced;
}

// Both numbers describe the level before the removal: index 2 of 3 under a parent gives
// ParentLastChild, index 0 of 1 gives Parent.
FocusAfter focusAfterDeletion(int index, int siblings, bool hasParent) {
    if (index + 1 < siblings)
        return {FocusAfter::NextSibling};
    if (hasParent)
        return {siblings > 1 ? FocusAfter::ParentLastChild : FocusAfter::Parent};
    return {FocusAfter::FirstTop};
}

} // namespace bjrules
