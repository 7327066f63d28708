/*
 * Converts between the record's eight named flags and an array, so the kinds can be handled in a
 * loop. The table of member pointers fixes which index means which flag; reading and writing both
 * go through it, so a round trip keeps every flag in place.
 */
#include "costing/profit/model/PrfKinds.h"

#include "costing/profit/model/PrfTexts.h"

#include <algorithm>

namespace {

// The record's flags in their order.
constexpr bool TPL_DetailData::*const PrfKindMembers[] = {
    &TPL_DetailData::WareProff, &TPL_DetailData::WareLoss, &TPL_DetailData::FinProff,
    &TPL_DetailData::FinLoss,   &TPL_DetailData::OffProff, &TPL_DetailData::OffLoss,
    &TPL_DetailData::CurProff,  &TPL_DetailData::CurLoss};

} // namespace

PrfKinds::Flags PrfKinds::of(const TPL_DetailData& data) {
    Flags f{};
    for (size_t i = 0; i < f.size(); ++i)
        f[i] = data.*PrfKindMembers[i];
    return f;
}

void PrfKinds::apply(const Flags& flags, TPL_DetailData& data) {
    for (size_t i = 0; i < flags.size(); ++i)
        data.*PrfKindMembers[i] = flags[i];
}

QString PrfKinds::check(const Flags& flags) {
    return std::any_of(flags.begin(), flags.end(), [](bool b) { return b; }) ? QString()
                                                                             : prftext::NoKindChosen;
}

void PrfKinds::wareKinds(TPL_DetailData& data) {
    // Value-initialised flags are all false, so kinds chosen earlier are cleared before the two
    // ware ones are set.
    apply(Flags{}, data);
    data.WareProff = true;
    data.WareLoss = true;
}
