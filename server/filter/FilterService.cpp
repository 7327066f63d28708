#include "server/filter/FilterService.h"

#include "server/main/LoginFamily.h"
#include "server/main/UnSelFamily.h"

namespace ravel::server {

void registerFilterService(ServiceRegistry& reg)
{
    LoginFamily::registerFilter(reg);
    UnSelFamily::registerFilter(reg);
}

} // namespace ravel::server
