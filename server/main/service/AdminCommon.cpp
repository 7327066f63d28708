/*
 * Checks shared by the administration handlers and helpers that stream prepared statements to a
 * client. Rights are asked of RightsGuard for the session, and a provider built here binds its SQL
 * by parameter name.
 */
#include "server/main/service/AdminCommon.h"

#include "server/main/service/ServerFault.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"

#include <sqlite3.h>

namespace ravel::server::admin {

int callTypeOf(const Value& v) {
    if (v.isNull() || !v.isNumeric())
        return -1;
    const qint64 t = v.toInt();
    // Call types run from 0 to 3, so 4 or -2 gives -1.
    return t >= Add && t <= Restore ? static_cast<int>(t) : -1;
}

void wrongCallType() {
    throw ServerFault(QStringLiteral("Неверный тип вызова"));
}

bool isAdministrator(Session& s) {
    return RightsGuard::requireRight(s, {AdminFunc}, Value(NoBusiness));
}

// The administrator's right must be held without a business; the users function is asked for with
// a null one.
bool mayAdministerUsers(Session& s) {
    return isAdministrator(s) || RightsGuard::requireRight(s, {func::Users}, Value());
}

Access usersAccess() {
    return Access::write({func::Users, func::Admin}).refusedWith(Value(-1));
}

ProviderDef plainParamProvider(const QString& name, const QVector<FieldDef>& fields, const QString& sql) {
    ProviderDef def;
    def.name = name;
    def.open = [fields, sql](Session& s, Params& params, RowSink& sink) {
        Statement st = s.db().prepare(sql);
        for (int i = 1; i <= st.parameterCount(); ++i) {
            // SQLite returns the name with its prefix, skipped by raw + 1, and null for a nameless
            // parameter, which stays unbound.
            const char* raw = sqlite3_bind_parameter_name(st.handle(), i);
            if (!raw)
                continue;
            const QString param = QString::fromUtf8(raw + 1);
            st.bind(i,
                    param == QLatin1String("session_user") ? Value(s.userId()) : paramValue(params, param));
        }
        streamWithVersion(st, fields, sink);
    };
    return def;
}

void streamWithVersion(Statement& st, const QVector<FieldDef>& fields, RowSink& sink) {
    // Stays -1 when no field is called "LastUpdated".
    int version = -1;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name == QLatin1String("LastUpdated"))
            version = i;
    streamRowsWithVersion(st, fields, version, sink);
}

} // namespace ravel::server::admin
