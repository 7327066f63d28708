/*
 * Decides by a node's runtime type whether it may be chosen: a property answers to the flag for
 * its data type, an object to the objects flag, and a null or any other node is refused.
 */
#include "filter/model/UFPropChoice.h"

#include "filter/model/UniverseFilter.h"

bool FltPropAllowed(const TUFDBObj* node, const UFPropKinds& kinds) {
    if (!node)
        return false;
    if (const auto* prop = dynamic_cast<const TPropData*>(node)) {
        // Tested before the data type, so no flag in kinds admits a detail property.
        if (prop->GetIsDetail())
            return false;
        switch (prop->DataType) {
        case fieldtype::Integer:
        case fieldtype::Real:
            return kinds.numbers;
        case fieldtype::Date:
            return kinds.dates;
        case fieldtype::String:
            return kinds.strings;
        default:
            return false;
        }
    }
    if (const auto* obj = dynamic_cast<const TObjData*>(node))
        return kinds.objects && !obj->GetIsDetail() && !obj->GetIsExtParam();
    return false;
}
