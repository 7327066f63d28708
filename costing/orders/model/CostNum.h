#pragma once

#include "platform/data/Value.h"

#include <optional>

// The numbers of the costing: a value or none (Null). Arithmetic between them follows the rule of the
// database's Null: any missing operand gives none; F reads none as 0 where a figure counts as nothing.
using CostNum = std::optional<double>;

namespace costnum {

/// The number with none as 0.
inline double F(const CostNum& v) {
    return v.value_or(0.0);
}

inline CostNum mul(const CostNum& a, const CostNum& b) {
    return a && b ? CostNum(*a * *b) : CostNum();
}

inline CostNum div(const CostNum& a, const CostNum& b) {
    return a && b && *b != 0.0 ? CostNum(*a / *b) : CostNum();
}

inline CostNum add(const CostNum& a, const CostNum& b) {
    return a && b ? CostNum(*a + *b) : CostNum();
}

/// A field's value as a costing number: Null (or no number) is none.
inline CostNum of(const ravel::Value& v) {
    return v.isNull() ? CostNum() : CostNum(v.toDouble());
}

/// A costing number as a field takes it.
inline ravel::Value value(const CostNum& v) {
    return v ? ravel::Value(*v) : ravel::Value();
}

} // namespace costnum
