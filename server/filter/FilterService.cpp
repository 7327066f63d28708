#include "server/filter/FilterService.h"

#include "server/main/LoginFamily.h"

namespace ravel::server {

void registerFilterService(ServiceRegistry& reg)
{
    LoginFamily::registerFilter(reg);
}

} // namespace ravel::server
