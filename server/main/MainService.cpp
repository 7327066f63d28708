#include "server/main/MainService.h"

#include "server/main/LoginFamily.h"
#include "server/main/RightsFamily.h"

namespace ravel::server {

void registerMainService(ServiceRegistry& reg)
{
    LoginFamily::registerMain(reg);
    RightsFamily::registerIn(reg);
}

} // namespace ravel::server
