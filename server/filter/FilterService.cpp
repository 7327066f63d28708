#include "server/filter/FilterService.h"

#include "server/filter/FltMetaFamily.h"
#include "server/filter/FltSearchFamily.h"
#include "server/main/catalogs/UnSelFamily.h"
#include "server/main/rights/LoginFamily.h"

namespace ravel::server {

void registerFilterService(ServiceRegistry& reg) {
    LoginFamily::registerFilter(reg);
    UnSelFamily::registerFilter(reg);
    FltMetaFamily::registerIn(reg);
    FltSearchFamily::registerIn(reg);
}

} // namespace ravel::server
