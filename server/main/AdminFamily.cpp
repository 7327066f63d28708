/*
 * Registers two lookups that return a business's name or number through their second argument,
 * both made by one factory that differs only in the column read.
 */
#include "server/main/AdminFamily.h"

#include "server/main/RightsGuard.h"
#include "server/main/ServiceRegistry.h"
#include "server/main/Session.h"

namespace ravel::server {

namespace {

// (business, var text): 1 and the column's text for a business the user sees, else 0.
MethodDef businessText(const char* method, const char* column) {
    // A placeholder cannot stand for a column, so its name is put into the text from registerIn's
    // literals; the id is bound.
    const QString sql =
        QStringLiteral("SELECT %1 FROM Bsn_Business WHERE id_business = ?").arg(QLatin1String(column));
    return {QLatin1String(method), 2, 2, false, true, [sql](Session& s, QVector<Value>& a) {
                if (!RightsGuard::seesBusiness(s, a[0]))
                    return Value(0);
                a[1] = s.db().scalar(sql, {a[0].toInt()}).toString();
                return Value(1);
            }};
}

} // namespace

void AdminFamily::registerIn(ServiceRegistry& reg) {
    reg.addMethod(businessText("BsnByID", "Name"));
    reg.addMethod(businessText("BsnNumByID", "Num"));
}

} // namespace ravel::server
