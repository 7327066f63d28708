#include "server/main/RightsFamily.h"

#include "server/main/AdminFamily.h"

#include "server/main/RightsCheck.h"
#include "server/main/ServiceRegistry.h"
#include "server/main/Session.h"
#include "server/main/SqlProvider.h"

namespace ravel::server {

void RightsFamily::registerIn(ServiceRegistry& reg)
{
    // (function, business or Null, user)
    reg.addMethod({"Rights_GetUserRights", 2, 3, false, true, [](Session& s, QVector<Value>& a) {
                       const qint64 user = s.checkUserArg(a.value(2));
                       return Value(RightsCheck::holds(s.db(), user, static_cast<int>(a[0].toInt()), a[1]) ? 1 : 0);
                   }});
    reg.addMethod({"Rights_GetFuncName", 1, 1, false, true, [](Session& s, QVector<Value>& a) {
                       return Value(RightsCheck::funcName(s.db(), static_cast<int>(a[0].toInt())));
                   }});

    // The businesses open to the user, with the columns the businesses window shows too.
    reg.addProvider(AdminFamily::businessListProvider());
}

} // namespace ravel::server
