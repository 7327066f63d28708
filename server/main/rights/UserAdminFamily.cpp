/*
 * Serves the administration of users, user groups, group rights and permits as providers and
 * methods placed in a ServiceRegistry. Reads check mayAdministerUsers and answer an empty table on
 * refusal, while the Set... methods answer Failed and the packet checks refuse the row or throw.
 * Beneath that, isProtectedUser and isProtectedGroup keep a caller who is not the administrator
 * away from accounts and groups that carry administrator power or his own membership. Handlers
 * finish their checks before the first write, so a refusal leaves the tables as they were.
 */
#include "server/main/rights/UserAdminFamily.h"

#include "common/Names.h"
#include "server/db/PasswordHash.h"
#include "server/db/Statement.h"
#include "server/main/service/AdminCommon.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/ArgValue.h"
#include "server/main/service/packets/IdList.h"
#include "server/main/service/packets/PacketRow.h"
#include "server/main/service/packets/PacketWriter.h"

#include <QSet>

namespace ravel::server {

using namespace admin;

namespace {

// A user who is, or through a group becomes, an administrator; only an administrator may touch him.
bool isProtectedUser(Session& s, qint64 user) {
    // Either the user's own id_UADM flag or membership in one group with isAdmin = 1 is enough.
    // Disabled is not looked at, so a disabled administrators' group still protects its members.
    return s.db()
               .scalar(QStringLiteral(
                           "SELECT (SELECT id_UADM FROM Usr_User WHERE id_User = ?1) OR EXISTS (SELECT 1 "
                           "FROM Usr_UserGroup ug JOIN Usr_Group g ON g.id_Group = ug.id_Group "
                           "WHERE ug.id_User = ?1 AND g.isAdmin = 1)"),
                       {user})
               .toInt() != 0;
}

// The administrators' groups and the caller's own groups: changing them could raise the caller.
bool isProtectedGroup(Session& s, qint64 group) {
    // ?1 is the group and ?2 the session user, so the answer depends on who asks: an ordinary
    // group is protected from its own members and open to other holders of the users function.
    return s.db()
               .scalar(QStringLiteral(
                           "SELECT (SELECT isAdmin FROM Usr_Group WHERE id_Group = ?1) OR EXISTS (SELECT 1 "
                           "FROM Usr_UserGroup WHERE id_Group = ?1 AND id_User = ?2)"),
                       {group, s.userId()})
               .toInt() != 0;
}

// A user marked Deleted counts as missing, so the Set... methods cannot edit him or change his
// groups. The null and numeric tests come first, so a malformed id never reaches the query.
bool userExists(Session& s, const Value& id) {
    return !id.isNull() && id.isNumeric() &&
           s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Usr_User WHERE id_User = ? AND Deleted = 0"),
                         {id.toInt()})
                   .toInt() == 1;
}

// Takes the id as a plain number, so a caller holding a Value has to convert it first.
bool groupExists(Session& s, qint64 id) {
    return s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Usr_Group WHERE id_Group = ?"), {id}).toInt() ==
           1;
}

// The order must match UserColumns, because streamWithVersion pairs columns and fields by
// position: "Password" meets the constant '' and "LastUpdated" meets u.ver. A new field has to go
// into the same place in both lists.
const QVector<FieldDef>& userFields() {
    static const QVector<FieldDef> fields =
        fieldDefs({{"id_User", FieldType::AutoInc},       {"FirstName", FieldType::String, 50},
                   {"MiddleName", FieldType::String, 50}, {"LastName", FieldType::String, 50},
                   {"Login", FieldType::String, 20},      {"Password", FieldType::String, 20},
                   {"Disabled", FieldType::Boolean},      {"PspSeries", FieldType::String, 10},
                   {"PspNumber", FieldType::String, 10},  {"PspPlace", FieldType::String, 255},
                   {"PspDate", FieldType::DateTime},      {"PspAddr", FieldType::String, 255},
                   {"AddrReal", FieldType::String, 255},  {"Phones", FieldType::String, 255},
                   {"Emails", FieldType::String, 255},    {"OrgPost", FieldType::String, 255},
                   {"LastUpdated", FieldType::Bytes, 8},  {"id_Main", FieldType::Integer},
                   {"isRelp", FieldType::Boolean},        {"id_UADM", FieldType::Boolean},
                   {"isPPP", FieldType::Boolean}});
    return fields;
}

// The stored password never leaves the server: the column answers an empty text.
const QString UserColumns = QStringLiteral(
    "u.id_User, u.FirstName, u.MiddleName, u.LastName, u.Login, '', u.Disabled, u.PspSeries, u.PspNumber, "
    "u.PspPlace, u.PspDate, u.PspAddr, u.AddrReal, u.Phones, u.Emails, u.OrgPost, u.ver, u.id_Main, "
    "u.isRelp, "
    "u.id_UADM, u.isPPP");

// Sends the column layout without a row, so a caller lacking the right gets a well-formed empty
// table instead of an error.
void emptyAnswer(const QVector<FieldDef>& fields, RowSink& sink) {
    sink.fields(fields);
}

// "CallType" 1 every user, 2 the users of "Id_Group".
ProviderDef usersList() {
    ProviderDef def;
    def.name = names::provider::dsUsers;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        if (!mayAdministerUsers(s))
            return emptyAnswer(userFields(), sink);
        // Any "CallType" other than 2 lists every user who is not deleted.
        const bool ofGroup = paramValue(params, "CallType").toInt() == 2;
        Statement st = s.db().prepare(
            QStringLiteral(
                "SELECT %1 FROM Usr_User u WHERE u.Deleted = 0 AND (?1 = 0 OR EXISTS (SELECT 1 FROM "
                "Usr_UserGroup ug WHERE ug.id_User = u.id_User AND ug.id_Group = ?2)) "
                "ORDER BY u.LastName, u.FirstName, u.id_User")
                .arg(UserColumns));
        // The first value switches the group filter. "CallType" 2 with "Id_Group" 5 binds 1 and 5,
        // so only members of group 5 pass; otherwise 0 is bound, ?1 = 0 holds for every row and
        // the group value has no effect.
        st.bindAll({ofGroup ? 1 : 0, paramValue(params, "Id_Group")});
        streamWithVersion(st, userFields(), sink);
    };
    return def;
}

// Chooses the layout of an id and name list: exactly "Id_Group", case included, gives the group
// layout and any other name the business one. Both lists are static, so the returned reference
// stays valid after the call.
const QVector<FieldDef>& memberFields(const char* idName) {
    static const QVector<FieldDef> groups =
        fieldDefs({{"Id_Group", FieldType::Integer}, {"Name", FieldType::String, 50}});
    static const QVector<FieldDef> businesses =
        fieldDefs({{"Id_Business", FieldType::Integer}, {"Name", FieldType::String, 50}});
    return qstrcmp(idName, "Id_Group") == 0 ? groups : businesses;
}

// "Id", "CallType": 1 the record, 2 the user's groups, 3 every group.
ProviderDef userRecord() {
    ProviderDef def;
    def.name = names::provider::dsGetUser;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        // Only 1 and 2 are told apart; any other type falls through to the list of every group.
        const qint64 type = paramValue(params, "CallType").toInt();
        const Value id = paramValue(params, "Id");
        if (type == 1) {
            // A copy, since the renaming below must not reach the static list that usersList also
            // answers with.
            QVector<FieldDef> fields = userFields();
            for (FieldDef& f : fields) {
                // "PspNumber" goes out as "pspNumber" and "PspDate" as "pspDate", while
                // "PspSeries" keeps its capital. The SQL is untouched by this, as columns are
                // matched by position.
                if (f.name.startsWith(QLatin1String("Psp")) && f.name != QLatin1String("PspSeries"))
                    f.name.replace(0, 3, QStringLiteral("psp"));
            }
            if (!mayAdministerUsers(s))
                return emptyAnswer(fields, sink);
            Statement st = s.db().prepare(
                QStringLiteral("SELECT %1 FROM Usr_User u WHERE u.id_User = ? AND u.Deleted = 0")
                    .arg(UserColumns));
            st.bindAll({id});
            return streamWithVersion(st, fields, sink);
        }
        const QVector<FieldDef>& fields = memberFields("Id_Group");
        if (!mayAdministerUsers(s))
            return emptyAnswer(fields, sink);
        // Both statements have exactly one parameter so that the same bindAll serves them. In the
        // list of every group the condition "? IS NOT NULL OR 1" is true for any id and is there
        // only to take the bound value.
        Statement st = s.db().prepare(
            type == 2 ? QStringLiteral("SELECT g.id_Group, g.Name FROM Usr_Group g JOIN Usr_UserGroup ug ON "
                                       "ug.id_Group = g.id_Group WHERE ug.id_User = ? ORDER BY g.Name")
                      : QStringLiteral(
                            "SELECT id_Group, Name FROM Usr_Group WHERE ? IS NOT NULL OR 1 ORDER BY Name"));
        st.bindAll({id});
        streamWithVersion(st, fields, sink);
    };
    return def;
}

// An empty login gets a null key, not an empty text. Together with the duplicate test in
// setUserDetail, which skips empty logins, this lets several users go without a login.
Value loginKey(const QString& login) {
    return login.isEmpty() ? Value() : Value(login.toUpper());
}

// (var call type, var id, first, middle, last, login, var password, passport series, number, issued by, date,
// registration address, actual address, phones, e-mails, post, var blocked, isRelp, isPPP, id_UADM):
// the user id, -1 when refused. An empty password keeps the stored one.
Value setUserDetail(Session& s, QVector<Value>& a) {
    // callTypeOf answers -1 for null, non-numeric or unknown types. Restore is a known type that
    // this method does not take, so it is turned away along with them.
    const int type = callTypeOf(a[0]);
    if (type < 0 || type == Restore)
        wrongCallType();
    if (!mayAdministerUsers(s))
        return Failed;
    const bool admin = isAdministrator(s);
    const bool existing = type != Add;
    // A missing or deleted user and a protected one are refused with the same value. The existence
    // test stands first, so a[1] is known to be numeric before toInt is used on it.
    if (existing && (!userExists(s, a[1]) || (isProtectedUser(s, a[1].toInt()) && !admin)))
        return Failed;
    // A new user has id 0 for now. The duplicate test below excludes this id: for an edit that is
    // the user's own row, so he can keep his login.
    const qint64 id = existing ? a[1].toInt() : 0;
    // Marks a caller editing his own account: he cannot remove or block himself, and unless he is
    // the administrator his isPPP flag stays as stored.
    const bool self = existing && id == s.userId();
    if (type == Remove) {
        if (self)
            return Failed;
        // Removal only marks the row, which keeps its login and group memberships. The duplicate
        // test does not look at Deleted, so the login of a removed user stays taken.
        s.db().execute(
            QStringLiteral("UPDATE Usr_User SET Deleted = 1, Disabled = 1, ver = ver + 1 WHERE id_User = ?"),
            {id});
        return Value(id);
    }
    const QString first = arg::text(a[2], 50);
    const QString last = arg::text(a[4], 50);
    const QString login = arg::text(a[5], 20);
    // First and last name are required. The middle name is optional and goes through textOrNull.
    if (first.isEmpty() || last.isEmpty())
        return Failed;
    // Compares the folded login with the stored key, so logins differing only in case collide:
    // with "Ivan" stored for user 7, "IVAN" is refused for user 8 but accepted for user 7 himself.
    if (!login.isEmpty() &&
        s.db().scalar(
                  QStringLiteral("SELECT COUNT(*) FROM Usr_User WHERE LoginKey = fold(?) AND id_User <> ?"),
                  {login, id})
                .toInt() > 0)
        return Failed;
    // The flags that widen what a user may do stay as stored unless the administrator changes them; nobody
    // below him lifts his own restriction.
    Value uadm = arg::flag(a[19]);
    // Taken from the caller for a new user and for an edit of somebody else; only an edit of
    // oneself without administrator rights falls back to the stored flag.
    Value ppp = arg::flag(a[18]);
    if (existing) {
        // The row is certain to be there, as userExists has just found it, so first() has a row to
        // give.
        const Row stored =
            s.db()
                .query(QStringLiteral("SELECT id_UADM, isPPP FROM Usr_User WHERE id_User = ?"), {id})
                .first();
        if (!admin) {
            uadm = stored[0];
            if (self)
                ppp = stored[1];
        }
    } else if (!admin) {
        // A caller who is not the administrator cannot create one: whatever flag he sent is
        // replaced.
        uadm = false;
    }
    // The flag a caller sends for his own account is ignored and he stays unblocked, so nobody can
    // lock himself out by an edit.
    const Value blocked = self ? Value(false) : Value(arg::flag(a[16]));
    // The position in this list is the parameter number less one: first is ?1, loginKey is ?5,
    // uadm is ?18. Both statements below number their parameters this way, so a new column must be
    // added to the list and to both texts alike.
    const QVector<Value> values{first,
                                arg::textOrNull(a[3], 50),
                                last,
                                arg::textOrNull(a[5], 20),
                                loginKey(login),
                                arg::textOrNull(a[7], 10),
                                arg::textOrNull(a[8], 10),
                                arg::textOrNull(a[9], 255),
                                a[10].isNull() ? Value() : Value(a[10].toInt()),
                                arg::textOrNull(a[11], 255),
                                arg::textOrNull(a[12], 255),
                                arg::textOrNull(a[13], 255),
                                arg::textOrNull(a[14], 255),
                                arg::textOrNull(a[15], 254),
                                blocked,
                                arg::flag(a[17]),
                                ppp,
                                uadm};
    Statement st = s.db().prepare(
        existing ? QStringLiteral(
                       "UPDATE Usr_User SET FirstName = ?1, MiddleName = ?2, LastName = ?3, Login = ?4, "
                       "LoginKey = fold(?5), PspSeries = ?6, PspNumber = ?7, PspPlace = ?8, PspDate = ?9, "
                       "PspAddr = ?10, AddrReal = ?11, Phones = ?12, Emails = ?13, OrgPost = ?14, "
                       "Disabled = ?15, isRelp = ?16, isPPP = ?17, id_UADM = ?18, ver = ver + 1 "
                       "WHERE id_User = ?19")
                 : QStringLiteral(
                       "INSERT INTO Usr_User (FirstName, MiddleName, LastName, Login, LoginKey, PspSeries, "
                       "PspNumber, PspPlace, PspDate, PspAddr, AddrReal, Phones, Emails, OrgPost, Disabled, "
                       "isRelp, isPPP, id_UADM) VALUES (?1, ?2, ?3, ?4, fold(?5), ?6, ?7, ?8, ?9, ?10, ?11, "
                       "?12, ?13, ?14, ?15, ?16, ?17, ?18)"));
    // Parameters count from 1 and the list from 0. The user id is not in the list; it is bound
    // separately as ?19, which only the UPDATE has.
    for (int i = 0; i < values.size(); ++i)
        st.bind(i + 1, values[i]);
    if (existing)
        st.bind(19, Value(id));
    st.exec();
    // The new id has to be read right after the INSERT, before another insert on the same
    // connection replaces it.
    const qint64 userId = existing ? id : s.db().lastInsertId();
    // id_Main points at the user's own row and can be filled only once the id is known, hence a
    // second statement.
    if (!existing)
        s.db().execute(QStringLiteral("UPDATE Usr_User SET id_Main = id_User WHERE id_User = ?"), {userId});
    // The password is written apart from the other columns, so an edit with a null or empty one
    // leaves the stored hash, salt and count alone.
    const QString password = a[6].isNull() ? QString() : a[6].toString();
    if (!password.isEmpty()) {
        // Only the first 20 characters enter the hash, the width of the "Password" field, so
        // whatever compares a password with this hash must cut it the same way. The iteration
        // count is stored beside the hash, so a row keeps its own count when the setting changes.
        const PasswordHash h = PasswordHash::make(password.left(20), s.config().passwordIterations);
        s.db().execute(
            QStringLiteral("UPDATE Usr_User SET PwdHash = ?, PwdSalt = ?, PwdIter = ? WHERE id_User = ?"),
            {h.hash, h.salt, h.iterations, userId});
    }
    // The id goes back in the var argument as well as in the result, so a caller who added a user
    // finds it in either place.
    a[1] = Value(userId);
    return Value(userId);
}

// (var user, var ",id,id,"): replaces the user's groups; 1, or -1 when refused.
Value setUserGroups(Session& s, QVector<Value>& a) {
    if (!mayAdministerUsers(s) || !userExists(s, a[0]))
        return Failed;
    const qint64 user = a[0].toInt();
    const QVector<qint64> wanted = IdList::parse(a[1]);
    // The present memberships, needed to tell which groups the call would really change.
    QSet<qint64> before;
    for (const Row& r :
         s.db().query(QStringLiteral("SELECT id_Group FROM Usr_UserGroup WHERE id_User = ?"), {user}))
        before.insert(r[0].toInt());
    const QSet<qint64> after(wanted.begin(), wanted.end());
    if (!isAdministrator(s)) {
        // His own groups and those of a protected user are closed to a caller who is not the
        // administrator. Sending back the same set, in whatever order, still answers 1 and writes
        // nothing.
        if (user == s.userId() || isProtectedUser(s, user))
            return before == after ? Value(1) : Failed;
        // Only groups joined or left are tested. Going from {2, 5} to {5, 7} tests 2 and 7; group
        // 5 may be protected, since his membership in it does not change.
        for (qint64 g : (before - after) + (after - before))
            if (isProtectedGroup(s, g))
                return Failed;
    }
    // Tested for the whole list before the DELETE, so one unknown group refuses the call with the
    // old memberships still in place.
    for (qint64 g : after)
        if (!groupExists(s, g))
            return Failed;
    // The list replaces the memberships instead of adding to them: an empty one leaves the user in
    // no group.
    s.db().execute(QStringLiteral("DELETE FROM Usr_UserGroup WHERE id_User = ?"), {user});
    for (qint64 g : wanted)
        s.db().execute(QStringLiteral("INSERT INTO Usr_UserGroup (id_User, id_Group) VALUES (?, ?)"),
                       {user, g});
    return Value(1);
}

ProviderDef groupsList() {
    ProviderDef def;
    def.name = names::provider::dsGroups;
    const QVector<FieldDef> fields = fieldDefs({{"id_Group", FieldType::AutoInc},
                                                {"Name", FieldType::String, 50},
                                                {"Disabled", FieldType::Boolean},
                                                {"LastUpdated", FieldType::Bytes, 8},
                                                {"id_Main", FieldType::Integer},
                                                {"isAdmin", FieldType::Boolean}});
    // The field list is captured by value because the handler lives on in the registered provider
    // after this function has returned.
    def.open = [fields](Session& s, Params&, RowSink& sink) {
        if (!mayAdministerUsers(s))
            return emptyAnswer(fields, sink);
        Statement st = s.db().prepare(QStringLiteral(
            "SELECT id_Group, Name, Disabled, ver, id_Main, isAdmin FROM Usr_Group ORDER BY Name, id_Group"));
        streamWithVersion(st, fields, sink);
    };
    return def;
}

// Answers at most one group. There is no "LastUpdated" among the fields, so no version column is
// sent.
ProviderDef groupRecord() {
    ProviderDef def;
    def.name = names::provider::dsGetGroup;
    const QVector<FieldDef> fields =
        fieldDefs({{"Name", FieldType::String, 50}, {"Disabled", FieldType::Boolean}});
    def.open = [fields](Session& s, Params& params, RowSink& sink) {
        if (!mayAdministerUsers(s))
            return emptyAnswer(fields, sink);
        Statement st =
            s.db().prepare(QStringLiteral("SELECT Name, Disabled FROM Usr_Group WHERE id_Group = ?"));
        st.bindAll({paramValue(params, "Id")});
        streamWithVersion(st, fields, sink);
    };
    return def;
}

// (var call type, group, name, blocked): the group id, -1 when refused (a group with users is not deleted).
Value setGroupDetail(Session& s, QVector<Value>& a) {
    const int type = callTypeOf(a[0]);
    if (type < 0 || type == Restore)
        wrongCallType();
    if (!mayAdministerUsers(s))
        return Failed;
    const bool existing = type != Add;
    // A non-numeric id becomes 0 and then has to pass groupExists like any other. For a new group
    // 0 is also what the name test below excludes.
    const qint64 id = existing && a[1].isNumeric() ? a[1].toInt() : 0;
    if (existing && (!groupExists(s, id) || (isProtectedGroup(s, id) && !isAdministrator(s))))
        return Failed;
    if (type == Remove) {
        // Only users who are not deleted hold a group back. Memberships of removed users do not
        // count and are deleted with it.
        if (s.db()
                .scalar(QStringLiteral("SELECT COUNT(*) FROM Usr_UserGroup ug JOIN Usr_User u ON u.id_User = "
                                       "ug.id_User WHERE ug.id_Group = ? AND u.Deleted = 0"),
                        {id})
                .toInt() > 0)
            return Failed;
        // Rows that refer to the group go first and the group itself last, so none of them is left
        // pointing at a missing group.
        s.db().execute(QStringLiteral("DELETE FROM Usr_UserGroup WHERE id_Group = ?"), {id});
        s.db().execute(QStringLiteral("DELETE FROM Usr_GroupRight WHERE id_Group = ?"), {id});
        s.db().execute(QStringLiteral("DELETE FROM Usr_Permit WHERE id_Group = ?"), {id});
        s.db().execute(QStringLiteral("DELETE FROM Usr_Group WHERE id_Group = ?"), {id});
        return Value(id);
    }
    const QString name = arg::text(a[2], 50);
    // Names are compared folded and the group's own row is left out, so changing only the case of
    // a name is allowed while taking another group's name is refused.
    if (name.isEmpty() ||
        s.db().scalar(
                  QStringLiteral("SELECT COUNT(*) FROM Usr_Group WHERE NameKey = fold(?) AND id_Group <> ?"),
                  {name, id})
                .toInt() > 0)
        return Failed;
    if (existing) {
        s.db().execute(
            QStringLiteral("UPDATE Usr_Group SET Name = ?, NameKey = fold(?), Disabled = ?, ver = ver + 1 "
                           "WHERE id_Group = ?"),
            {name, name, arg::flag(a[3]), id});
        return Value(id);
    }
    s.db().execute(QStringLiteral("INSERT INTO Usr_Group (Name, NameKey, Disabled) VALUES (?, fold(?), ?)"),
                   {name, name, arg::flag(a[3])});
    const qint64 newId = s.db().lastInsertId();
    // As with a new user, id_Main is the row's own id and has to wait for the INSERT.
    s.db().execute(QStringLiteral("UPDATE Usr_Group SET id_Main = id_Group WHERE id_Group = ?"), {newId});
    return Value(newId);
}

// One list describes both the rows openGroupRights answers and the fields of the change packet, so
// the two cannot drift apart. Its order is that of the SELECT in openGroupRights.
QVector<SqlField> rightSqlFields() {
    return {{"id_Func", FieldType::Integer, 0, 0},
            {"FuncName", FieldType::String, 255},
            {"Has", FieldType::Boolean, 0, 0},
            {"id_Business", FieldType::Integer, 0, 0},
            {"id_Group", FieldType::Integer, 0, 0}};
}

const QVector<FieldDef>& rightFields() {
    static const QVector<FieldDef> fields = fieldDefs(rightSqlFields());
    return fields;
}

// "@Has" True or 1: the functions the group holds in the business; 0: the others.
void openGroupRights(Session& s, Params& params, RowSink& sink) {
    if (!mayAdministerUsers(s))
        return emptyAnswer(rightFields(), sink);
    // The flag is both the filter and the "Has" column. EXISTS yields 0 or 1, so it is bound as
    // exactly 0 or 1: with 0 the comparison keeps the functions without a grant, and each row says
    // 0. Group and business are echoed from the parameters, which gives every row the three ids a
    // change needs.
    const bool held = arg::flag(paramValue(params, "@Has"));
    Statement st = s.db().prepare(QStringLiteral(
        "SELECT f.id_Func, f.FuncName, ?3, ?2, ?1 FROM Usr_Func f WHERE EXISTS (SELECT 1 FROM Usr_GroupRight "
        "r "
        "WHERE r.id_Group = ?1 AND r.id_Business = ?2 AND r.id_Func = f.id_Func) = ?3 ORDER BY f.FuncName"));
    st.bindAll({paramValue(params, "@id_Group"), paramValue(params, "@id_Business"), held ? 1 : 0});
    streamWithVersion(st, rightFields(), sink);
}

struct RightRow {
    qint64 group;
    qint64 business;
    qint64 func;
};

// A grant or revoke the caller may make; the reason otherwise.
QString refusalOf(Session& s, const RightRow& r) {
    if (!groupExists(s, r.group))
        return QStringLiteral("Группа не найдена");
    // NoBusiness marks a right granted outside any business, so it is not looked up in
    // Bsn_Business.
    if (r.business != NoBusiness &&
        s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Bsn_Business WHERE id_business = ?"), {r.business})
                .toInt() == 0)
        return QStringLiteral("Бизнес не найден");
    if (s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Usr_Func WHERE id_Func = ?"), {r.func}).toInt() ==
        0)
        return QStringLiteral("Функция не найдена");
    // Two ways to gain power are closed here: handing out the administrator's function to any
    // group, and changing the rights of a protected group, the caller's own included.
    if (!isAdministrator(s) && (r.func == AdminFunc || isProtectedGroup(s, r.group)))
        return QStringLiteral("Права администратора меняет только администратор");
    return {};
}

// Grants are inserted rows, revokes deleted rows; the three ids identify a right.
void checkRightChange(PacketRow& row) {
    Session& s = row.session();
    if (!mayAdministerUsers(s))
        row.refuse(QStringLiteral("Нет права на изменение прав групп"));
    if (row.kind() == RowChange::Kind::Modify)
        row.refuse(QStringLiteral("Право можно только выдать или отнять"));
    const Value group = row.value(QStringLiteral("id_Group"));
    const Value business = row.value(QStringLiteral("id_Business"));
    const Value func = row.value(QStringLiteral("id_Func"));
    // All three ids are needed before the numbers are taken, since together they name the right to
    // insert or delete.
    if (group.isNull() || business.isNull() || func.isNull())
        row.refuse(fault::rowNotOfFields());
    const RightRow r{group.toInt(), business.toInt(), func.toInt()};
    const QString why = refusalOf(s, r);
    if (!why.isEmpty())
        row.refuse(why);
    // A right granted twice is granted.
    if (row.kind() == RowChange::Kind::Insert &&
        s.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Usr_GroupRight WHERE id_Group = ? AND "
                                     "id_Business = ? AND id_Func = ?"),
                      {r.group, r.business, r.func})
                .toInt() > 0)
        row.useStored(Value());
}

// The same three ids are the key and the insert-only fields. checkRightChange is set as the check
// before a row is written, so the rules on who may grant what live there.
PacketSpec groupRightsSpec() {
    const QStringList ids{QStringLiteral("id_Group"), QStringLiteral("id_Business"),
                          QStringLiteral("id_Func")};
    PacketSpec spec;
    spec.table = QStringLiteral("Usr_GroupRight");
    spec.fields = rightSqlFields();
    spec.keyFields = ids;
    spec.insertOnly = ids;
    spec.before = checkRightChange;
    return spec;
}

ApplyResult applyGroupRights(Session& s, const Params& params, const ChangePacket& p) {
    // Built on the first call and reused by later ones; the specification does not depend on the
    // session or the packet.
    static const auto writer = packetWriter(groupRightsSpec());
    return writer(s, params, p);
}

ProviderDef permitList() {
    ProviderDef def;
    def.name = names::provider::dsPermitGetList;
    const QVector<SqlField> declared{{"id_Permit", FieldType::AutoInc, 0, FieldKey},
                                     {"id_Group", FieldType::Integer, 0, 0},
                                     {"id_Acc", FieldType::Integer, 0, 0},
                                     {"id_Acc_Group", FieldType::Integer, 0, 0},
                                     {"id_ContrAgent", FieldType::Integer, 0, 0},
                                     {"id_CAGroup", FieldType::Integer, 0, 0},
                                     {"Name", FieldType::String, 255},
                                     {"id_business", FieldType::Integer, 0, 0}};
    const QVector<FieldDef> fields = fieldDefs(declared);
    def.open = [fields](Session& s, Params& params, RowSink& sink) {
        if (!mayAdministerUsers(s))
            return emptyAnswer(fields, sink);
        // A missing "@CA" or "@ACC" counts as true. With "@CA" 0 and no "@ACC", permits naming a
        // contragent or a contragent group drop out and the others stay.
        const Value ca = paramValue(params, "@CA");
        const Value acc = paramValue(params, "@ACC");
        // COALESCE takes the first name found, in the order account, account group, contragent,
        // contragent group. Obj_Group is joined twice because both kinds of group are kept in it.
        Statement st = s.db().prepare(QStringLiteral(
            "SELECT p.id_Permit, p.id_Group, p.id_Acc, p.id_Acc_Group, p.id_ContrAgent, p.id_CAGroup, "
            "COALESCE(a.Name, ag.Name, c.Name, cg.Name), p.id_business FROM Usr_Permit p "
            "LEFT JOIN Acc_Acc a ON a.id_Acc = p.id_Acc LEFT JOIN Obj_Group ag ON ag.id_Group = "
            "p.id_Acc_Group "
            "LEFT JOIN CA_ContrAgent c ON c.id_ContrAgent = p.id_ContrAgent "
            "LEFT JOIN Obj_Group cg ON cg.id_Group = p.id_CAGroup "
            "WHERE p.id_Group = ?1 AND p.id_business = ?2 "
            "AND (?3 OR (p.id_ContrAgent IS NULL AND p.id_CAGroup IS NULL)) "
            "AND (?4 OR (p.id_Acc IS NULL AND p.id_Acc_Group IS NULL)) ORDER BY p.id_Permit"));
        st.bindAll({paramValue(params, "@id_Group"), paramValue(params, "@id_business"),
                    ca.isNull() || arg::flag(ca), acc.isNull() || arg::flag(acc)});
        streamWithVersion(st, fields, sink);
    };
    PacketSpec spec;
    spec.table = QStringLiteral("Usr_Permit");
    spec.fields = declared;
    spec.keyFields = {QStringLiteral("id_Permit")};
    spec.stampField = QStringLiteral("id_Group");
    // "Name" is left out because it comes from the joined tables, not from a column of Usr_Permit;
    // id_Permit and id_Group are not listed either.
    spec.writable = {"id_business", "id_Acc", "id_Acc_Group", "id_ContrAgent", "id_CAGroup"};
    // Changes fail with an error here, unlike the read above, which answers an empty list. The
    // rules are those of refusalOf without the function test, as a permit names no function.
    spec.checkParent = [](Session& s, const Value& group) {
        if (!mayAdministerUsers(s))
            throw ServerFault(QStringLiteral("Нет права на изменение прав групп"));
        if (!groupExists(s, group.toInt()))
            throw ServerFault(QStringLiteral("Группа не найдена"));
        if (!isAdministrator(s) && isProtectedGroup(s, group.toInt()))
            throw ServerFault(QStringLiteral("Права администратора меняет только администратор"));
    };
    def.apply = packetWriter(spec);
    return def;
}

} // namespace

void UserAdminFamily::registerIn(ServiceRegistry& reg) {
    reg.addProvider(usersList());
    reg.addProvider(userRecord());
    // The argument count is fixed because the handler reads a[0] to a[19] without checking the
    // size. The 1 given to withRef is the position of the user id in that list.
    reg.addMethod({.name = names::method::SetUserDetail_2,
                   .minArgs = 20,
                   .maxArgs = 20,
                   .handler = setUserDetail,
                   .access = usersAccess().withRef(1, "Usr_User", "id_User", "Пользователь")});
    // Here the user id is the first argument, hence position 0.
    reg.addMethod({.name = names::method::SetUserGroups,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = setUserGroups,
                   .access = usersAccess().withRef(0, "Usr_User", "id_User", "Пользователь")});
    reg.addProvider(groupsList());
    reg.addProvider(groupRecord());
    reg.addMethod({.name = names::method::SetGroupDetail,
                   .minArgs = 4,
                   .maxArgs = 4,
                   .handler = setGroupDetail,
                   .access = usersAccess().withRef(1, "Usr_Group", "id_Group", "Группа")});
    // A right or a permit is granted in its own business: the function is needed there (-1: without one).
    reg.addProvider(
        {.name = names::provider::dsGroupRights,
         .open = openGroupRights,
         .apply = applyGroupRights,
         .applyAccess = Access::write({func::Users, func::Admin}, BusinessOf::rowField("id_Business")),
         .openAccess = {},
         .writes = {}});
    ProviderDef permits = permitList();
    // The business is read from the field as this provider spells it, "id_business", while the
    // rights above use "id_Business".
    permits.applyAccess = Access::write({func::Users, func::Admin}, BusinessOf::rowField("id_business"));
    reg.addProvider(permits);
}

} // namespace ravel::server
