#pragma once

#include "core/model/TPL_DetailData.h"

#include <QString>
#include <array>

/// The eight operation kinds of a profit-and-loss detail, in the record's order: ware, finance, offset and
/// rate-difference operations, profit then costs of each.
class PrfKinds {
public:
    using Flags = std::array<bool, 8>;

    static Flags of(const TPL_DetailData& data);
    static void apply(const Flags& flags, TPL_DetailData& data);
    /// Empty when the choice may be taken, else what the user is told.
    static QString check(const Flags& flags);
    /// What a drill-down that skips the dialog asks for: the ware kinds, profit and costs.
    static void wareKinds(TPL_DetailData& data);
};
