#include "server/main/RightsFamily.h"

#include "server/db/RightsCheck.h"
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

    // "@UID" Null: every business the user sees; otherwise those where he holds that function.
    ProviderDef bsn;
    bsn.name = "dsBsnByFunc";
    const QVector<FieldDef> fields = fieldDefs({{"id_business", FieldType::Integer}, {"Name", FieldType::String, 50}});
    bsn.open = [fields](Session& s, Params& params, RowSink& sink) {
        const qint64 user = s.checkUserArg(paramValue(params, "@id_User"));
        const Value uid = paramValue(params, "@UID");
        sink.fields(fields);
        for (qint64 b : RightsCheck::visibleBusinesses(s.db(), user)) {
            if (!uid.isNull() && !RightsCheck::holds(s.db(), user, static_cast<int>(uid.toInt()), Value(b)))
                continue;
            const Value name = s.db().scalar("SELECT Name FROM Bsn_Business WHERE id_business = ?", {b});
            sink.row({Value(b), wireValue(name, FieldType::String)});
        }
    };
    reg.addProvider(bsn);
}

} // namespace ravel::server
