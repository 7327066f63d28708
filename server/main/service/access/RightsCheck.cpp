/*
 * Works out rights with SQL on the connection it is given and keeps no answers between calls. The
 * two yes-or-no checks append their grant conditions to one shared account test, so a row comes
 * back only when the account is active and the grant holds. The list of businesses comes from a
 * view instead, without that account test.
 */
#include "server/main/service/access/RightsCheck.h"

#include "server/db/Database.h"

namespace ravel::server {

namespace {

// The user's standing (?1); shared by every check so that a disabled user never passes any of them.
const char* const ActiveUser =
    "SELECT 1 FROM Usr_User u WHERE u.id_User = ?1 AND u.Disabled = 0 AND u.Deleted = 0";

} // namespace

bool RightsCheck::holds(Database& db, qint64 userId, int func, const Value& business) {
    // Made once: the statement is found again by its text, and the text is long.
    static const QString sql = QLatin1String(ActiveUser) + QStringLiteral(R"( AND (u.id_UADM = 1 OR EXISTS (
        SELECT 1 FROM Usr_UserGroup ug JOIN Usr_Group g ON g.id_Group = ug.id_Group
        WHERE ug.id_User = u.id_User AND g.Disabled = 0 AND (g.isAdmin = 1 OR EXISTS (
            SELECT 1 FROM Usr_GroupRight r
            WHERE r.id_Group = g.id_Group AND r.id_Func = ?2 AND (?3 IS NULL OR r.id_Business = ?3))))))");
    Statement st = db.prepare(sql);
    // The order follows ?1, ?2 and ?3, the first of them inside ActiveUser. A Null business stays
    // Null and switches the business test off, while 7 leaves only right rows of business 7. The
    // administrator branches look at neither ?2 nor ?3.
    st.bindAll({userId, func, business.isNull() ? Value() : Value(business.toInt())});
    return st.step();
}

bool RightsCheck::isAdmin(Database& db, qint64 userId) {
    Statement st = db.prepare(QLatin1String(ActiveUser) + QStringLiteral(R"( AND (u.id_UADM = 1 OR EXISTS (
        SELECT 1 FROM Usr_UserGroup ug JOIN Usr_Group g ON g.id_Group = ug.id_Group
        WHERE ug.id_User = u.id_User AND g.Disabled = 0 AND g.isAdmin = 1)))"));
    st.bindAll({userId});
    return st.step();
}

QVector<qint64> RightsCheck::visibleBusinesses(Database& db, qint64 userId, bool includeDisabled) {
    Statement st = db.prepare(QStringLiteral(
        "SELECT b.id_business FROM v_UserBsn v JOIN Bsn_Business b ON b.id_business = v.id_business "
        "WHERE v.id_User = ?1 AND (?2 = 1 OR b.Disabled = 0) ORDER BY b.id_business"));
    // With ?2 at 1 the Disabled test passes for every joined row, so one statement serves both
    // cases.
    st.bindAll({userId, includeDisabled});
    QVector<qint64> ids;
    while (st.step())
        ids.append(st.columnInt(0));
    return ids;
}

QString RightsCheck::funcName(Database& db, int func) {
    return db.scalar(QStringLiteral("SELECT FuncName FROM Usr_Func WHERE id_Func = ?"), {func}).toString();
}

} // namespace ravel::server
