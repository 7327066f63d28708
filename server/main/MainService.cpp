#include "server/main/MainService.h"

#include "server/main/AdminFamily.h"
#include "server/main/CatalogObjectFamily.h"
#include "server/main/CurrencyFamily.h"
#include "server/main/DdFamily.h"
#include "server/main/LoginFamily.h"
#include "server/main/RightsFamily.h"
#include "server/main/WareFamily.h"

namespace ravel::server {

void registerMainService(ServiceRegistry& reg) {
    LoginFamily::registerMain(reg);
    RightsFamily::registerIn(reg);
    AdminFamily::registerIn(reg);
    CatalogObjectFamily::registerIn(reg);
    CurrencyFamily::registerIn(reg);
    DdFamily::registerIn(reg);
    WareFamily::registerIn(reg);
}

} // namespace ravel::server
