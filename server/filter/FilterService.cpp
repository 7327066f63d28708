/*
 * Passes one registry through four families in turn, so a caller needs a single call and no
 * knowledge of the families.
 */
#include "server/filter/FilterService.h"

#include "server/filter/FltMetaFamily.h"
#include "server/filter/FltSavedFamily.h"
#include "server/filter/FltSearchFamily.h"
#include "server/main/rights/LoginFamily.h"

namespace ravel::server {

void registerFilterService(ServiceRegistry& reg) {
    LoginFamily::registerFilter(reg);
    FltMetaFamily::registerIn(reg);
    FltSearchFamily::registerIn(reg);
    FltSavedFamily::registerIn(reg);
}

} // namespace ravel::server
