/*
 * Helpers for administrative services: they turn loosely typed client values into checked ones,
 * test the session's rights and build providers from plain SQL. A provider built here prepares its
 * statement on each open, fills the SQL's named parameters from the request and hands the
 * statement to streamWithVersion, which announces the fields before it sends rows.
 */
#include "server/main/AdminCommon.h"

#include "server/main/RightsGuard.h"
#include "server/main/ServerFault.h"
#include "server/main/Session.h"
#include "server/main/SqlProvider.h"

#include <QtEndian>
#include <sqlite3.h>

namespace ravel::server::admin {

int callTypeOf(const Value& v) {
    if (v.isNull() || !v.isNumeric())
        return -1;
    const qint64 t = v.toInt();
    return t >= Add && t <= Restore ? static_cast<int>(t) : -1;
}

QString text(const Value& v, int size) {
    // Trimming comes before the cut, so leading spaces do not use up the size: "  abc" with size 2
    // gives "ab".
    return v.isNull() ? QString() : v.toString().trimmed().left(size);
}

Value textOrNull(const Value& v, int size) {
    const QString t = text(v, size);
    return t.isEmpty() ? Value() : Value(t);
}

Value idOrNull(const Value& v) {
    if (v.isNull() || !v.isNumeric() || v.toInt() <= 0)
        return Value();
    return Value(v.toInt());
}

bool flag(const Value& v) {
    return !v.isNull() && v.toBool();
}

Value versionBytes(const Value& ver) {
    QByteArray bytes(8, '\0');
    // Null counts as 0, and the high byte goes first: 258 becomes six zero bytes, then 1 and 2.
    qToBigEndian<qint64>(ver.isNull() ? 0 : ver.toInt(), bytes.data());
    return Value(bytes);
}

bool isAdministrator(Session& s) {
    return RightsGuard::requireRight(s, {AdminFunc}, Value(NoBusiness));
}

bool mayAdministerUsers(Session& s) {
    return isAdministrator(s) || RightsGuard::requireRight(s, {func::Users}, Value());
}

Access usersAccess() {
    return Access::write({func::Users, func::Admin}).refusedWith(Value(-1));
}

ProviderDef plainParamProvider(const QString& name, const QVector<FieldDef>& fields, const QString& sql) {
    ProviderDef def;
    def.name = name;
    // Captured by value, because the function is run after this call has returned.
    def.open = [fields, sql](Session& s, Params& params, RowSink& sink) {
        Statement st = s.db().prepare(sql);
        for (int i = 1; i <= st.parameterCount(); ++i) {
            const char* raw = sqlite3_bind_parameter_name(st.handle(), i);
            // SQLite gives no name for a plain "?"; such a parameter stays unbound and reads as
            // NULL.
            if (!raw)
                continue;
            const QString param = QString::fromUtf8(raw + 1);
            // The user's id comes from the session, so a request parameter of the same name has no
            // effect.
            st.bind(i,
                    param == QLatin1String("session_user") ? Value(s.userId()) : paramValue(params, param));
        }
        streamWithVersion(st, fields, sink);
    };
    return def;
}

void streamWithVersion(Statement& st, const QVector<FieldDef>& fields, RowSink& sink) {
    // Stays -1 without a LastUpdated column, and then no index matches it in the row loop.
    int version = -1;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name == QLatin1String("LastUpdated"))
            version = i;
    sink.fields(fields);
    Row row(fields.size());
    while (st.step()) {
        for (int i = 0; i < fields.size(); ++i)
            row[i] = i == version ? versionBytes(st.column(i)) : wireValue(st.column(i), fields[i].type);
        sink.row(row);
    }
}

} // namespace ravel::server::admin
