/*
 * Registers two read methods about users' functions, and the provider of the business list, with
 * the service registry. The handlers only unpack their arguments and leave the lookup to
 * RightsCheck on the session's database.
 */
#include "server/main/rights/RightsFamily.h"

#include "common/Names.h"
#include "server/main/rights/AdminFamily.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsCheck.h"
#include "server/main/service/connection/Session.h"

namespace ravel::server {

void RightsFamily::registerIn(ServiceRegistry& reg)
{
    // (function, business or Null, user)
    reg.addMethod({.name = names::method::Rights_GetUserRights,
                   .minArgs = 2,
                   .maxArgs = 3,
                   .handler =
                       [](Session& s, QVector<Value>& a) {
                           // value(2) yields a default Value when the third argument is left out,
                           // while a[0] and a[1] rely on minArgs being 2. The lookup uses the id
                           // that checkUserArg returns, not the raw argument.
                           const qint64 user = s.checkUserArg(a.value(2));
                           const int func = static_cast<int>(a[0].toInt());
                           // The business is passed on as it came, so a Null reaches the check
                           // unchanged.
                           return Value(RightsCheck::holds(s.db(), user, func, a[1]) ? 1 : 0);
                       },
                   .access = Access::read()});
    reg.addMethod({.name = names::method::Rights_GetFuncName,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler =
                       [](Session& s, QVector<Value>& a) {
                           return Value(RightsCheck::funcName(s.db(), static_cast<int>(a[0].toInt())));
                       },
                   .access = Access::read()});

    // The businesses open to the user, with the columns the businesses window shows too.
    reg.addProvider(AdminFamily::businessListProvider());
}

} // namespace ravel::server
