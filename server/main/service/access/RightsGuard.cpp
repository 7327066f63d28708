/*
 * Puts rights questions for the session's user to the session's checks, each with a lambda that
 * can work out the answer from the database. The lookup of a row's business goes straight to the
 * database.
 */
#include "server/main/service/access/RightsGuard.h"

#include "server/main/service/access/RightsCheck.h"
#include "server/main/service/connection/Session.h"

namespace ravel::server {

bool RightsGuard::requireRight(Session& s, std::initializer_list<int> funcs, const Value& business) {
    const qint64 user = s.userId();
    // The functions are alternatives: the first one held ends the loop, and an empty list gives
    // false.
    for (int f : funcs) {
        if (s.checks().right(user, f, business,
                             [&] { return RightsCheck::holds(s.db(), user, f, business); }))
            return true;
    }
    return false;
}

bool RightsGuard::seesBusiness(Session& s, const Value& business) {
    // Null means "any business" to requireRight(), but here it names none.
    if (business.isNull())
        return false;
    const qint64 user = s.userId();
    return s.checks().standing(user, CheckMemo::Question::Sees, business, [&] {
        return s.db()
                   .scalar(QStringLiteral("SELECT 1 FROM v_UserBsn WHERE id_User = ? AND id_business = ?"),
                           {user, business.toInt()})
                   .toInt() == 1;
    });
}

Value RightsGuard::businessOf(Session& s, const QString& table, const QString& keyColumn, const Value& id) {
    if (id.isNull())
        return Value();
    // SQL cannot bind table or column names, so they are spliced into the text; only the id is
    // bound.
    return s.db().scalar(QStringLiteral("SELECT id_business FROM %1 WHERE %2 = ?").arg(table, keyColumn),
                         {id.toInt()});
}

} // namespace ravel::server
