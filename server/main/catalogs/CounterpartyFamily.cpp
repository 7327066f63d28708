/*
 * Serves counterparties, their groups, their representatives and the comments and contacts of
 * both. registerIn ties SQL text to providers and handlers to methods, and declares beside each
 * one the rights and the business they are judged by. Handlers read their arguments by position,
 * resolve the business of the record, check the group and the name, and only then write. A saved
 * name goes into two columns, a cut Name for display and a folded NameKey for comparing and
 * sorting. Deletion falls back to blocking when something still refers to the record.
 */
#include "server/main/catalogs/CounterpartyFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/db/Transaction.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/References.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/ArgValue.h"
#include "server/main/service/packets/PacketRow.h"
#include "server/main/service/packets/PacketWriter.h"

#include <tuple>

namespace ravel::server {

namespace {

// Obj_Group holds groups of several kinds, so lookups by group id test GrpKind as well; otherwise
// the id of an account group would pass for a counterparty group. The dsCAGroup query in
// registerIn writes the same 5 as a literal and has to change with this constant.
constexpr int CAGroupKind = 5;
// These sizes cut texts before they are stored. The field lists in registerIn repeat them as plain
// numbers (50, 255, 30, 2000), so a changed size must be changed there too. Group names share the
// counterparty limit of 50.
constexpr int CounterpartyNameSize = 50;
constexpr int ReprNameSize = 255;
constexpr int PersonNameSize = 30;
constexpr int MemoSize = 2000;
constexpr int RequisiteSize = 255;
constexpr int CodeSize = 50;

// Counterparties, their groups and representatives are written by the holders of these functions.
const std::initializer_list<int> WriteFuncs{func::WareOps, func::FinanceOps, func::Counterparties,
                                            func::Reservation};

// The add handlers answer the new id in place of Success, and -1 stays distinct from it. The write
// methods are also registered with refusedWith(Failure), so a caller sees the same -1 for missing
// rights as for a rejected value.
const Value Failure(-1);
const Value Success(1);

// An isPPP user sees only the counterparties his permits name (v_UserObj); others every counterparty of
// the businesses open to them.
QString counterpartyPermitClause(const QString& idColumn) {
    // The text names :session_user, so it fits only a query where that parameter is bound. For a
    // Null id the EXISTS part finds nothing; the representative lists therefore put
    // "r.id_ContrAgent IS NULL OR" in front of it, or an isPPP user would lose the representatives
    // without a counterparty.
    return QStringLiteral("((SELECT isPPP FROM Usr_User WHERE id_User = :session_user) = 0 OR EXISTS "
                          "(SELECT 1 FROM v_UserObj uo WHERE uo.id_User = :session_user AND uo.ObjKind = 5 "
                          "AND uo.ID = %1))")
        .arg(idColumn);
}

// A currency of 0 and below stands for none.
Value currencyArg(const Value& v) {
    // Both 0 and -1 are stored as Null, which keeps the LEFT JOIN on Crn_Currency from searching
    // for a currency that stands for none.
    return v.isNull() || v.toInt() <= 0 ? Value() : Value(v.toInt());
}

// A Null business means the owner was not found. It is refused here, before the rights are asked
// about a business that does not exist.
bool mayWriteCounterparties(Session& s, const Value& business) {
    return !business.isNull() && RightsGuard::requireRight(s, WriteFuncs, business);
}

// Null is the answer for "no such counterparty", and the edit, delete and group handlers turn it
// into Failure. Ids of 0 and below are answered without a query, because clients send them for
// "none" or "not saved yet".
Value caBusiness(Session& s, const Value& ca) {
    if (ca.isNull() || ca.toInt() <= 0)
        return Value();
    return RightsGuard::businessOf(s, QStringLiteral("CA_ContrAgent"), QStringLiteral("id_ContrAgent"), ca);
}

// The counterpart of caBusiness for representatives. It reads the business stored in the
// representative's own row, so it also works for one that has no counterparty.
Value reprBusiness(Session& s, const Value& repr) {
    if (repr.isNull() || repr.toInt() <= 0)
        return Value();
    return RightsGuard::businessOf(s, QStringLiteral("CA_Repr"), QStringLiteral("id_Repr"), repr);
}

// A counterparty group of the business; Null for "no group" (Null or any id of 0 and below).
bool resolveCounterpartyGroup(Session& s, const Value& group, const Value& business, Value& out) {
    // The result and out must be read together: true with a Null out means "no group", true with
    // an id means a valid group, and false means the group cannot be used. Clearing out first
    // keeps a stale id from surviving a failure.
    out = Value();
    if (group.isNull() || group.toInt() <= 0)
        return true;
    // A missing group and a group of another kind both find no row and so give Null. A group of
    // business 3 offered for a counterparty of business 4 is found but fails the comparison below.
    const Value bsn =
        s.db().scalar(QStringLiteral("SELECT id_business FROM Obj_Group WHERE id_Group = ? AND GrpKind = ?"),
                      {group.toInt(), CAGroupKind});
    if (bsn.isNull() || bsn.toInt() != business.toInt())
        return false;
    out = Value(group.toInt());
    return true;
}

// The name is folded by the database in the same way as when NameKey was stored, so both sides
// have the same form. exceptId leaves out the record being edited; for a new group callers pass
// -1, which excludes nothing.
bool groupNameTaken(Session& s, qint64 business, const QString& name, qint64 exceptId) {
    return s.db()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM Obj_Group WHERE GrpKind = ? AND id_business = ? "
                                      "AND NameKey = fold(?) AND id_Group <> ?"),
                       {CAGroupKind, business, name, exceptId})
               .toInt() > 0;
}

// The whole name is compared, not the cut one, because NameKey is folded from the whole name. Two
// names that agree in their first 50 characters and differ later are therefore distinct here,
// though their Name columns look alike.
bool caNameTaken(Session& s, qint64 business, const QString& name, qint64 exceptId) {
    return s.db()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM CA_ContrAgent WHERE id_business = ? "
                                      "AND NameKey = fold(?) AND id_ContrAgent <> ?"),
                       {business, name, exceptId})
               .toInt() > 0;
}

// Representatives are unique per counterparty (per business among those without one), compared by the
// name the client checks: the name of a legal person, first-middle-last of a natural one.
bool reprNameTaken(Session& s, const Value& ca, const Value& business, const QString& name, qint64 exceptId) {
    // The comparison runs in code and not in SQL, because NameKey of a natural person is built in
    // the order last-first-middle while the checked name runs first-middle-last. An empty name is
    // never reported as taken; addRepr and editRepr refuse it themselves.
    const QString key = folded(name);
    if (key.isEmpty())
        return false;
    QVector<Row> rows;
    // Without a counterparty the business is compared with IS, since "= ?" would match no row when
    // the business is Null. Both queries leave out exceptId, so a representative does not collide
    // with itself.
    if (!ca.isNull())
        rows = s.db().query(QStringLiteral("SELECT isJur, Name, FirstName, MiddleName, LastName FROM CA_Repr "
                                           "WHERE id_ContrAgent = ? AND id_Repr <> ?"),
                            {ca.toInt(), exceptId});
    else
        rows =
            s.db().query(QStringLiteral("SELECT isJur, Name, FirstName, MiddleName, LastName FROM CA_Repr "
                                        "WHERE id_ContrAgent IS NULL AND id_business IS ? AND id_Repr <> ?"),
                         {business, exceptId});
    for (const Row& r : rows) {
        // The stored row's own isJur picks the form, whatever kind the new record has. A legal
        // person named "Anna Maria Berg" thus collides with a natural person whose parts are Anna,
        // Maria and Berg.
        const QString other =
            r[0].toInt() != 0
                ? r[1].toString()
                : CounterpartyFamily::personCheckName(r[2].toString(), r[3].toString(), r[4].toString());
        if (folded(other) == key)
            return true;
    }
    return false;
}

// Deletes a counterparty or representative with its comments and contacts; one that anything else still
// names (representatives, permits, operations, documents) is blocked instead, as operations keep their
// objects.
void deleteOrBlock(Database& db, const QString& table, const QString& key, qint64 id) {
    // Comments and contacts go first, so that References::to, which runs inside the same
    // transaction, does not count them as references. Otherwise a record with a single comment
    // could not be deleted. Table and key are pasted into the SQL and must be names from code.
    Transaction tr(db);
    db.execute(QStringLiteral("DELETE FROM CA_Comment WHERE %1 = ?").arg(key), {id});
    db.execute(QStringLiteral("DELETE FROM CA_Contact WHERE %1 = ?").arg(key), {id});
    if (References::to(db, table, id).isEmpty()) {
        db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, key), {id});
        tr.commit();
        return;
    }
    // The rollback brings back the comments and contacts, as a blocked record keeps them. The
    // UPDATE has to come after it, or it would be undone as well. Raising ver marks the blocking
    // as a change, just as an edit does.
    tr.rollback();
    db.execute(QStringLiteral("UPDATE %1 SET Disabled = 1, ver = ver + 1 WHERE %2 = ?").arg(table, key),
               {id});
}

// --- groups -------------------------------------------------------------------------------------------

// (business, var name, group id (-1 new)): -1 when another group of the business has that name.
Value checkGroup(Session& s, QVector<Value>& a) {
    // Registered as a read method without a business in its access, so the handler tests the
    // business itself. A Null id counts as -1, a new group.
    if (!RightsGuard::seesBusiness(s, a[0]))
        return Failure;
    return groupNameTaken(s, a[0].toInt(), a[1].toString(), a[2].isNull() ? -1 : a[2].toInt()) ? Failure
                                                                                               : Success;
}

// (business, var name, show-in-root): the new group's id, -1 on failure.
Value addGroup(Session& s, QVector<Value>& a) {
    // The name is trimmed before the emptiness test, so a name of blanks is refused. What is
    // checked for duplicates is also the trimmed text.
    const QString name = a[1].toString().trimmed();
    if (name.isEmpty() || groupNameTaken(s, a[0].toInt(), name, -1))
        return Failure;
    // The name is passed twice: cut to 50 characters for Name and whole for NameKey, the form
    // groupNameTaken compares with.
    s.db().execute(QStringLiteral("INSERT INTO Obj_Group (GrpKind, id_business, Name, NameKey, ShowInRoot) "
                                  "VALUES (?, ?, ?, fold(?), ?)"),
                   {CAGroupKind, a[0].toInt(), arg::cut(name, CounterpartyNameSize), name, arg::flag(a[2])});
    return Value(s.db().lastInsertId());
}

// Null for an id that is missing or belongs to a group of another kind. editGroup and deleteGroup
// stop on it, which keeps them away from the account and representative groups in the same table.
Value groupBusiness(Session& s, const Value& group) {
    if (group.isNull())
        return Value();
    return s.db().scalar(
        QStringLiteral("SELECT id_business FROM Obj_Group WHERE id_Group = ? AND GrpKind = ?"),
        {group.toInt(), CAGroupKind});
}

// (group id, var name, show-in-root): -1 on failure.
Value editGroup(Session& s, QVector<Value>& a) {
    // The call carries no business, so it is taken from the stored group. Passing the group's own
    // id to groupNameTaken lets a save succeed when only the show-in-root flag has changed.
    const Value bsn = groupBusiness(s, a[0]);
    const QString name = a[1].toString().trimmed();
    if (name.isEmpty() || bsn.isNull() || groupNameTaken(s, bsn.toInt(), name, a[0].toInt()))
        return Failure;
    s.db().execute(QStringLiteral("UPDATE Obj_Group SET Name = ?, NameKey = fold(?), ShowInRoot = ? "
                                  "WHERE id_Group = ?"),
                   {arg::cut(name, CounterpartyNameSize), name, arg::flag(a[2]), a[0].toInt()});
    return Success;
}

// (group id): -1 while counterparties are in it; permits naming it go with it.
Value deleteGroup(Session& s, QVector<Value>& a) {
    if (groupBusiness(s, a[0]).isNull())
        return Failure;
    const qint64 id = a[0].toInt();
    // The count comes before any deletion, so a refused call leaves the permits as they were.
    if (s.db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM CA_ContrAgent WHERE id_CAGroup = ?"), {id})
            .toInt() > 0)
        return Failure;
    // Permits go before the group, so none is left naming a group that is gone.
    s.db().execute(QStringLiteral("DELETE FROM Usr_Permit WHERE id_CAGroup = ?"), {id});
    s.db().execute(QStringLiteral("DELETE FROM Obj_Group WHERE id_Group = ?"), {id});
    return Success;
}

// (counterparty, var group): 1 on success. Every group of 0 and below, and Null, means "no group".
Value setCounterpartyGroup(Session& s, QVector<Value>& a) {
    // The group is judged against the counterparty's stored business. A group of another business
    // gives -1 and the counterparty keeps its old group.
    const Value bsn = caBusiness(s, a[0]);
    Value group;
    if (bsn.isNull() || !resolveCounterpartyGroup(s, a[1], bsn, group))
        return Failure;
    // An isPPP user has to name a real group. The test follows resolveCounterpartyGroup because by
    // then Null, 0 and -1 have all become Null; addCounterparty and editCounterparty apply the
    // same rule.
    if (group.isNull() && isPPP(s))
        return Failure;
    s.db().execute(
        QStringLiteral("UPDATE CA_ContrAgent SET id_CAGroup = ?, ver = ver + 1 WHERE id_ContrAgent = ?"),
        {group, a[0].toInt()});
    return Success;
}

// (var group): the group's name; the fixed nodes of the tree answer their captions.
Value groupName(Session& s, QVector<Value>& a) {
    if (a[0].isNull())
        return Value(QString());
    // The fixed tree nodes have no row in Obj_Group, so they are answered before the table is
    // asked and without a look at the business.
    switch (a[0].toInt()) {
    case names::id::NoGroup:
        return Value(QStringLiteral("Без группы"));
    case names::id::FullListNode:
        return Value(QStringLiteral("Полный список контрагентов"));
    case names::id::AllRepresentativesNode:
        return Value(QStringLiteral("Все представители"));
    case names::id::NoGroupNode:
        return Value(QStringLiteral("Контрагент не определен"));
    default:
        break;
    }
    const QVector<Row> rows = s.db().query(
        QStringLiteral("SELECT Name, id_business FROM Obj_Group WHERE id_Group = ? AND GrpKind = ?"),
        {a[0].toInt(), CAGroupKind});
    // A group of a business the user cannot see answers the same empty name as a missing one, so
    // the caller cannot tell the two apart.
    if (rows.isEmpty() || !RightsGuard::seesBusiness(s, rows.first()[1]))
        return Value(QString());
    return Value(rows.first()[0].toString());
}

// --- counterparties -------------------------------------------------------------------------------------

// (business, name, id (-1 new)): -1 when another counterparty of the business has that name. An existing
// counterparty is checked in its own business, whatever business the client sent.
Value checkCounterparty(Session& s, QVector<Value>& a) {
    const qint64 id = a[2].isNull() ? -1 : a[2].toInt();
    // For a stored counterparty its own row decides. The business sent by the client is used for a
    // new one, and also when the id is no longer found.
    Value bsn = id > 0 ? caBusiness(s, Value(id)) : a[0];
    if (bsn.isNull())
        bsn = a[0];
    if (!RightsGuard::seesBusiness(s, bsn))
        return Failure;
    // Passing id leaves the counterparty itself out, so opening and saving it under its old name
    // is no clash. For a new one id is -1 and nothing is left out.
    return caNameTaken(s, bsn.toInt(), a[1].toString(), id) ? Failure : Success;
}

// (var name, var business, var group, var own, var currency, var address, var description, var
// show-in-root): the new id, -1 on failure.
Value addCounterparty(Session& s, QVector<Value>& a) {
    const QString name = a[0].toString().trimmed();
    const Value bsn = a[1];
    Value group;
    // The group is resolved before the isPPP test below, which relies on the resolved value. All
    // checks stand ahead of the INSERT, so a failure leaves nothing behind.
    if (name.isEmpty() || !resolveCounterpartyGroup(s, a[2], bsn, group))
        return Failure;
    if (group.isNull() && isPPP(s))
        return Failure;
    if (caNameTaken(s, bsn.toInt(), name, -1))
        return Failure;
    // The values follow the column list by position, name appearing once cut and once whole.
    // Address and description go through textOrNull with the limit of 2000.
    s.db().execute(
        QStringLiteral("INSERT INTO CA_ContrAgent (id_business, Name, NameKey, id_CAGroup, isOwn, "
                       "Id_Currency, Addr, Descr, ShowInRoot) VALUES (?, ?, fold(?), ?, ?, ?, ?, ?, ?)"),
        {bsn.toInt(), arg::cut(name, CounterpartyNameSize), name, group, arg::flag(a[3]), currencyArg(a[4]),
         arg::textOrNull(a[5], MemoSize), arg::textOrNull(a[6], MemoSize), arg::flag(a[7])});
    // ID_Main of an approved object is its own id, which exists only after the INSERT; hence the
    // second statement. Without the right ID_Main is set to Null. The id is read at once, before
    // another INSERT on the connection could change it.
    const qint64 id = s.db().lastInsertId();
    // A new object of a holder of the approval right is approved at once; others wait.
    s.db().execute(QStringLiteral("UPDATE CA_ContrAgent SET ID_Main = ? WHERE id_ContrAgent = ?"),
                   {RightsGuard::requireRight(s, {5}, bsn) ? Value(id) : Value(), id});
    return Value(id);
}

// (var id, name, business, group, own, blocked, currency, address, description, show-in-root): 1 on
// success. The counterparty stays in its business.
Value editCounterparty(Session& s, QVector<Value>& a) {
    // a[2], the business sent by the client, is not read: the group and the name are checked
    // against the stored business, and the UPDATE does not touch id_business. This is why the
    // arguments used jump from a[1] to a[3].
    const Value bsn = caBusiness(s, a[0]);
    const QString name = a[1].toString().trimmed();
    Value group;
    if (name.isEmpty() || bsn.isNull() || !resolveCounterpartyGroup(s, a[3], bsn, group))
        return Failure;
    if (group.isNull() && isPPP(s))
        return Failure;
    if (caNameTaken(s, bsn.toInt(), name, a[0].toInt()))
        return Failure;
    // All editable columns are written at once, so the caller has to send the complete record; a
    // value left Null is not taken as "unchanged". ver goes up by one with each save.
    s.db().execute(
        QStringLiteral("UPDATE CA_ContrAgent SET Name = ?, NameKey = fold(?), id_CAGroup = ?, "
                       "isOwn = ?, Disabled = ?, Id_Currency = ?, Addr = ?, Descr = ?, ShowInRoot = ?, "
                       "ver = ver + 1 WHERE id_ContrAgent = ?"),
        {arg::cut(name, CounterpartyNameSize), name, group, arg::flag(a[4]), arg::flag(a[5]),
         currencyArg(a[6]), arg::textOrNull(a[7], MemoSize), arg::textOrNull(a[8], MemoSize), arg::flag(a[9]),
         a[0].toInt()});
    return Success;
}

// (id): a counterparty nothing refers to is deleted with its comments and contacts; one with
// representatives, permits, operations or documents is blocked instead.
Value deleteCounterparty(Session& s, QVector<Value>& a) {
    // An unknown id fails here, since deleteOrBlock would run through without a row and report
    // nothing. Success covers both outcomes, deleted and blocked, so a caller that needs to know
    // which must read the record again.
    if (caBusiness(s, a[0]).isNull())
        return Failure;
    deleteOrBlock(s.db(), QStringLiteral("CA_ContrAgent"), QStringLiteral("id_ContrAgent"), a[0].toInt());
    return Success;
}

// (var counterparty, var name (out), var business (out)).
Value counterpartyProp(Session& s, QVector<Value>& a) {
    // The out arguments are written after the check on the business, so on -1 they keep what the
    // caller sent.
    const Value bsn = caBusiness(s, a[0]);
    if (!RightsGuard::seesBusiness(s, bsn))
        return Failure;
    a[1] = s.db().scalar(QStringLiteral("SELECT Name FROM CA_ContrAgent WHERE id_ContrAgent = ?"),
                         {a[0].toInt()});
    a[2] = bsn;
    return Success;
}

// (var counterparty, var Boolean (out), var group (out)): the counterparty's business; Null when the user
// cannot see it.
Value selCounterpartyBusiness(Session& s, QVector<Value>& a) {
    // One query fetches the business for the visibility check and the two out values. A missing
    // counterparty and one of a closed business give the same Null.
    const QVector<Row> rows = s.db().query(
        QStringLiteral("SELECT id_business, id_CAGroup, isOwn FROM CA_ContrAgent WHERE id_ContrAgent = ?"),
        {a[0].toInt()});
    if (rows.isEmpty() || !RightsGuard::seesBusiness(s, rows.first()[0]))
        return Value();
    // The outputs are not in the order of the query: a[1] takes isOwn from column 2 and a[2] the
    // group from column 1, which stays Null for a counterparty without a group.
    a[1] = Value(rows.first()[2].toInt() != 0);
    a[2] = rows.first()[1];
    return Value(rows.first()[0].toInt());
}

// (var representative, var Boolean (out), var group (out), var counterparty (out)): its business.
Value selReprBusiness(Session& s, QVector<Value>& a) {
    // The LEFT JOIN keeps representatives without a counterparty; for them the group and the
    // counterparty come back Null while the business is still answered, from the representative's
    // own row.
    const QVector<Row> rows = s.db().query(
        QStringLiteral("SELECT r.id_business, c.id_CAGroup, r.id_ContrAgent, r.isJur FROM CA_Repr r "
                       "LEFT JOIN CA_ContrAgent c ON c.id_ContrAgent = r.id_ContrAgent "
                       "WHERE r.id_Repr = ?"),
        {a[0].toInt()});
    if (rows.isEmpty() || !RightsGuard::seesBusiness(s, rows.first()[0]))
        return Value();
    // The Boolean here is isJur, whether the representative is a legal person, while in
    // selCounterpartyBusiness the argument at the same place carries isOwn.
    a[1] = Value(rows.first()[3].toInt() != 0);
    a[2] = rows.first()[1];
    a[3] = rows.first()[2];
    return Value(rows.first()[0].toInt());
}

// --- representatives -------------------------------------------------------------------------------------

// (counterparty, name, id (-1 new)): -1 when a representative of that name exists beside it. An existing
// representative is checked against its own counterparty, whatever the client sent.
Value checkRepr(Session& s, QVector<Value>& a) {
    // Values are settled in steps: first what the client sent, then what the stored row says, then
    // the counterparty's business. A Null id is treated as a new representative.
    const qint64 id = a[2].isNull() ? -1 : a[2].toInt();
    Value ca = a[0];
    Value bsn;
    if (id > 0) {
        const QVector<Row> rows = s.db().query(
            QStringLiteral("SELECT id_ContrAgent, id_business FROM CA_Repr WHERE id_Repr = ?"), {id});
        if (!rows.isEmpty()) {
            ca = rows.first()[0];
            bsn = rows.first()[1];
        }
    }
    // reprNameTaken chooses its query by whether the counterparty is Null, so 0 and negative ids
    // have to become Null first. Left as they are, they would be searched for as real
    // counterparties and no clash would be found.
    if (!ca.isNull() && ca.toInt() <= 0)
        ca = Value();
    // A counterparty's business takes precedence over the one read from the representative's row.
    if (!ca.isNull())
        bsn = caBusiness(s, ca);
    if (!bsn.isNull() && !RightsGuard::seesBusiness(s, bsn))
        return Failure;
    return reprNameTaken(s, ca, bsn, a[1].toString(), id) ? Failure : Success;
}

// The order of the fields is part of the contract: reprValues fills them by position, in the order
// in which ReprAdd and ReprEdit send them. A field moved here without the other two would silently
// receive its neighbour's value.
struct ReprValues {
    Value ca, isJur, name, first, middle, last, currency, blocked, addr, descr, send, bik, bank, acc, corAcc,
        okpo, inn, kpp;
};

// The name that is shown and sorted by. For a legal person it is the entered name; for a natural
// one it is built as last, first, middle and the name argument is ignored.
QString storedReprName(const ReprValues& v) {
    if (v.isJur.toBool())
        return v.name.toString().trimmed();
    return CounterpartyFamily::personStoredName(v.first.toString(), v.middle.toString(), v.last.toString());
}

// The name used for the duplicate check and the emptiness test. It differs from storedReprName for
// natural persons, where the parts run first, middle, last as in reprNameTaken.
QString checkedReprName(const ReprValues& v) {
    if (v.isJur.toBool())
        return v.name.toString().trimmed();
    return CounterpartyFamily::personCheckName(v.first.toString(), v.middle.toString(), v.last.toString());
}

// Gives the 18 values shared by insert and update, from isJur to KPP. Their order must match both
// ReprSetColumns and the column list in addRepr after its first two columns. The name appears
// twice, cut for Name and whole for NameKey. A legal person gets Null for the three personal
// names, so turning a natural person into a legal one clears them.
Row reprColumns(const ReprValues& v) {
    const QString name = storedReprName(v);
    return {arg::flag(v.isJur),
            Value(arg::cut(name, ReprNameSize)),
            Value(name),
            v.isJur.toBool() ? Value() : arg::textOrNull(v.first, PersonNameSize),
            v.isJur.toBool() ? Value() : arg::textOrNull(v.middle, PersonNameSize),
            v.isJur.toBool() ? Value() : arg::textOrNull(v.last, PersonNameSize),
            currencyArg(v.currency),
            arg::flag(v.blocked),
            arg::textOrNull(v.addr, MemoSize),
            arg::textOrNull(v.descr, MemoSize),
            arg::flag(v.send),
            arg::textOrNull(v.bik, RequisiteSize),
            arg::textOrNull(v.bank, RequisiteSize),
            arg::textOrNull(v.acc, RequisiteSize),
            arg::textOrNull(v.corAcc, RequisiteSize),
            arg::textOrNull(v.okpo, CodeSize),
            arg::textOrNull(v.inn, CodeSize),
            arg::textOrNull(v.kpp, CodeSize)};
}

// Holds 18 placeholders, one for each value of reprColumns. editRepr puts one more in front for
// the counterparty and one behind for the id, 20 in all.
const QString ReprSetColumns = QStringLiteral(
    "isJur = ?, Name = ?, NameKey = fold(?), FirstName = ?, MiddleName = ?, LastName = ?, Id_Currency = ?, "
    "Disabled = ?, Addr = ?, Descr = ?, NeedSend = ?, BIK = ?, Bank = ?, AccName = ?, CorAccNAme = ?, OKPO = "
    "?, "
    "INN = ?, KPP = ?");

// A counterparty of 0 and below stands for none.
Value counterpartyArg(const Value& v) {
    // Turning 0 and negative ids into Null matters twice: addRepr takes Null as the sign to use
    // the business argument, and reprNameTaken to compare within the business.
    return v.isNull() || v.toInt() <= 0 ? Value() : Value(v.toInt());
}

// The method's arguments from the counterparty at 'first' on, the one at 'skip' left out.
ReprValues reprValues(const QVector<Value>& a, int first, int skip) {
    // Brings two argument lists to one layout. ReprAdd has 19 arguments, starts at 0 and skips the
    // business at 10, which leaves 17 after the counterparty; ReprEdit has 19, starts at 1 and
    // skips none, again 17. In both, a[11] becomes x[9], the send flag, and a[18] becomes x[16],
    // KPP. The fixed argument count at registration is what makes x[16] exist.
    QVector<Value> x;
    for (int i = first + 1; i < a.size(); ++i) {
        if (i != skip)
            x.append(a[i]);
    }
    return {counterpartyArg(a[first]),
            x[0],
            x[1],
            x[2],
            x[3],
            x[4],
            x[5],
            x[6],
            x[7],
            x[8],
            x[9],
            x[10],
            x[11],
            x[12],
            x[13],
            x[14],
            x[15],
            x[16]};
}

// (counterparty, legal, name, first, middle, last, currency, blocked, address, description, business, send,
// BIK, bank, account, corr. account, OKPO, INN, KPP; all by reference): the new id, -1 on failure. The
// business is the counterparty's when there is one.
Value addRepr(Session& s, QVector<Value>& a) {
    const ReprValues v = reprValues(a, 0, 10);
    // A counterparty that is given but not found makes bsn Null, and the call fails below instead
    // of falling back to the business argument.
    const Value bsn = v.ca.isNull() ? a[10] : caBusiness(s, v.ca);
    const QString checkName = checkedReprName(v);
    if (checkName.isEmpty() || bsn.isNull() || reprNameTaken(s, v.ca, bsn, checkName, -1))
        return Failure;
    // The counterparty and the business come first, then the 18 shared values: 20 in total, as
    // many as the INSERT has columns and placeholders.
    Row values{v.ca, Value(bsn.toInt())};
    values += reprColumns(v);
    Statement st = s.db().prepare(QStringLiteral(
        "INSERT INTO CA_Repr (id_ContrAgent, id_business, isJur, Name, NameKey, FirstName, "
        "MiddleName, LastName, Id_Currency, Disabled, Addr, Descr, NeedSend, BIK, Bank, AccName, "
        "CorAccNAme, OKPO, INN, KPP) VALUES (?, ?, ?, ?, fold(?), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?)"));
    st.bindAll(values);
    st.exec();
    // The same two steps as in addCounterparty: the id is known only after the insert, and ID_Main
    // then receives it or Null, depending on the approval right in this business.
    const qint64 id = s.db().lastInsertId();
    s.db().execute(QStringLiteral("UPDATE CA_Repr SET ID_Main = ? WHERE id_Repr = ?"),
                   {RightsGuard::requireRight(s, {5}, bsn) ? Value(id) : Value(), id});
    return Value(id);
}

// (var id, counterparty, legal, name, first, middle, last, currency, blocked, address, description, send,
// BIK, bank, account, corr. account, OKPO, INN, KPP): 1 on success. A new counterparty must be of the
// representative's business.
Value editRepr(Session& s, QVector<Value>& a) {
    // a[0] is the representative's id, so the counterparty is read from a[1] and no argument is
    // skipped.
    const ReprValues v = reprValues(a, 1, -1);
    const qint64 id = a[0].toInt();
    // The business is that of the stored representative and is not among the updated columns, so
    // moving him to another counterparty does not change it.
    const Value bsn = reprBusiness(s, a[0]);
    if (bsn.isNull())
        return Failure;
    const QString checkName = checkedReprName(v);
    // The name is checked beside the new counterparty, where the representative is going to stand,
    // with his own id left out.
    if (checkName.isEmpty() || reprNameTaken(s, v.ca, bsn, checkName, id))
        return Failure;
    // Binding order follows the text of the UPDATE: the counterparty, the 18 columns, and the id
    // last for the WHERE.
    Row values{v.ca};
    values += reprColumns(v);
    values.append(Value(id));
    Statement st = s.db().prepare(QStringLiteral("UPDATE CA_Repr SET id_ContrAgent = ?, ") + ReprSetColumns +
                                  QStringLiteral(", ver = ver + 1 WHERE id_Repr = ?"));
    st.bindAll(values);
    st.exec();
    return Success;
}

// (id): deleted with its comments and contacts unless operations or documents refer to it; then blocked.
Value deleteRepr(Session& s, QVector<Value>& a) {
    // As with counterparties, an unknown id gives -1, and 1 stands for both deleted and blocked.
    if (reprBusiness(s, a[0]).isNull())
        return Failure;
    deleteOrBlock(s.db(), QStringLiteral("CA_Repr"), QStringLiteral("id_Repr"), a[0].toInt());
    return Success;
}

// --- comments and contacts --------------------------------------------------------------------------

enum class Owner { Counterparty, Representative };

// The column has the same name in the owner's table and in CA_Comment and CA_Contact, so one name
// serves the select list, the filter and the rights check.
QString ownerColumn(Owner o) {
    return o == Owner::Counterparty ? QStringLiteral("id_ContrAgent") : QStringLiteral("id_Repr");
}

// Rows of an owner the session user may read: the owner's business is open to him.
QString ownerVisible(Owner o, const QString& alias) {
    // The subquery uses the aliases o and ub itself, so the outer query must pass a different
    // alias; ownedProvider uses c. For a closed business EXISTS fails and the list comes back
    // empty, without an error.
    return o == Owner::Counterparty
               ? QStringLiteral(
                     "EXISTS (SELECT 1 FROM CA_ContrAgent o JOIN v_UserBsn ub ON ub.id_business = "
                     "o.id_business AND ub.id_User = :session_user WHERE o.id_ContrAgent = %1.id_ContrAgent)")
                     .arg(alias)
               : QStringLiteral("EXISTS (SELECT 1 FROM CA_Repr o JOIN v_UserBsn ub ON ub.id_business = "
                                "o.id_business AND ub.id_User = :session_user WHERE o.id_Repr = %1.id_Repr)")
                     .arg(alias);
}

// The owner kind is captured by value, as the returned function outlives this call. It has no
// result to return, so a refusal is thrown. An owner that does not exist gives a Null business and
// is refused in the same way.
std::function<void(Session&, const Value&)> ownerCheck(Owner o) {
    return [o](Session& s, const Value& owner) {
        const Value bsn = o == Owner::Counterparty ? caBusiness(s, owner) : reprBusiness(s, owner);
        if (!mayWriteCounterparties(s, bsn))
            throw ServerFault(QStringLiteral("Нет прав на изменение записи %1").arg(owner.toInt()));
    };
}

// Rows of a table hanging off a counterparty or a representative (comments, contacts): read by the owner,
// written through the owner's rights; check refuses a row before it is stored.
struct OwnedTable {
    // Pasted into the SELECT and also handed to the packet writer, so reading and writing use the
    // same table.
    QString table;
    // The key is kept apart from the fields because ownedProvider puts it first, before the owner
    // column, and sorts the rows by it.
    QString keyField;
    QVector<SqlField> fields; // after the key and the owner column
    // The columns a client's packet may change. comments() leaves out the date and the author,
    // which its check fills in.
    QStringList writable;
    // Both checks in use let deletions through at once, since a row that is going away needs no
    // valid content.
    std::function<void(PacketRow&)> check;
};

ProviderDef ownedProvider(const QString& name, Owner o, const OwnedTable& t) {
    const QString col = ownerColumn(o);
    // The key and the owner column lead, then the table's own fields. The select list below is
    // built from this same list, so columns and fields cannot get out of step.
    QVector<SqlField> fields{{t.keyField, FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
                             {col, FieldType::Integer, 0, FieldParent}};
    fields += t.fields;
    QStringList columns;
    for (const SqlField& f : fields)
        columns << QStringLiteral("c.") + f.name;
    // The owner column serves as column and parameter name alike. For counterparty comments this
    // gives FROM CA_Comment c WHERE c.id_ContrAgent = :id_ContrAgent, then the visibility test and
    // ORDER BY c.id_comment. The five texts are put in by one arg call, so inserted text is not
    // searched for placeholders again.
    ProviderDef def = sqlProvider(name, fields,
                                  QStringLiteral("SELECT %1 FROM %2 c WHERE c.%3 = :%3 AND %4 ORDER BY c.%5")
                                      .arg(columns.join(QStringLiteral(", ")), t.table, col,
                                           ownerVisible(o, QStringLiteral("c")), t.keyField));
    PacketSpec spec;
    spec.table = t.table;
    spec.fields = fields;
    spec.keyFields = {t.keyField};
    spec.stampField = col;
    spec.writable = t.writable;
    // Two separate gates: checkParent judges the user's rights in the owner's business, before
    // judges the content of the row. applyAccess is not set here; registerIn adds it to each
    // definition.
    spec.checkParent = ownerCheck(o);
    spec.before = t.check;
    def.apply = packetWriter(spec);
    return def;
}

QString trimmedText(const PacketRow& row, const char* field) {
    return row.value(QLatin1String(field)).toString().trimmed();
}

// Used for counterparties and for representatives alike; the owner column is left out here because
// ownedProvider adds the right one.
OwnedTable comments() {
    OwnedTable t;
    t.table = QStringLiteral("CA_Comment");
    t.keyField = QStringLiteral("id_comment");
    t.fields = {{"Comment", FieldType::String, 255, 0},
                {"CommentType", FieldType::Integer, 0, 0},
                {"DateCreate", FieldType::DateTime, 0, 0},
                {"id_User", FieldType::Integer, 0, 0}};
    t.writable = {QStringLiteral("Comment"), QStringLiteral("CommentType")};
    t.check = [](PacketRow& row) {
        if (row.kind() == RowChange::Kind::Delete)
            return;
        // A Null type counts as 0. Accepted are -1, 0 and 1, so 2 is refused, as is a text that
        // consists of blanks.
        const Value type = row.value(QStringLiteral("CommentType"));
        const qint64 kind = type.isNull() ? 0 : type.toInt();
        if (trimmedText(row, "Comment").isEmpty() || kind < -1 || kind > 1)
            row.refuse(QStringLiteral("Пустой комментарий или неизвестный тип"));
        // The author and the date are the server's: an edit keeps both.
        if (row.kind() == RowChange::Kind::Insert) {
            // Both values come from the server and the session, whatever the packet holds, and are
            // set for new rows alone.
            row.set(QStringLiteral("DateCreate"), Value(DateTime::now()));
            row.set(QStringLiteral("id_User"), Value(row.session().userId()));
        }
    };
    return t;
}

OwnedTable contacts() {
    OwnedTable t;
    t.table = QStringLiteral("CA_Contact");
    t.keyField = QStringLiteral("id_Contact");
    t.fields = {{"FIO", FieldType::String, 255, 0},
                {"Post", FieldType::String, 50, 0},
                {"Phone", FieldType::String, 50, 0},
                {"email", FieldType::String, 50, 0}};
    t.writable = {QStringLiteral("FIO"), QStringLiteral("Post"), QStringLiteral("Phone"),
                  QStringLiteral("email")};
    // The contact dialog's own check, made again: a person and a phone or an e-mail.
    t.check = [](PacketRow& row) {
        if (row.kind() == RowChange::Kind::Delete)
            return;
        // A person with just an e-mail passes, and so does one with just a phone; with neither the
        // row is refused. Values are trimmed first, so blanks count as empty.
        if (trimmedText(row, "FIO").isEmpty() ||
            (trimmedText(row, "Phone").isEmpty() && trimmedText(row, "email").isEmpty()))
            row.refuse(QStringLiteral("Контакт без лица или без телефона и e-mail"));
    };
    return t;
}

} // namespace

// Joins the parts as first, middle, last: Anna, Maria and Berg give "Anna Maria Berg". A blank is
// added only when something already precedes it, so a missing first name leaves no blank in front.
// reprNameTaken builds the stored side through this same function, so a change here affects both
// sides of the comparison at once.
QString CounterpartyFamily::personCheckName(const QString& first, const QString& middle,
                                            const QString& last) {
    QString out = first;
    if (!out.isEmpty())
        out += QLatin1Char(' ');
    out += middle;
    if (!out.isEmpty())
        out += QLatin1Char(' ');
    out += last;
    return out.trimmed();
}

// Puts the last name first, so lists sorted by NameKey run by last name: Anna, Maria and Berg give
// "Berg Anna Maria". Empty parts are left out and the others trimmed, which leaves single blanks
// between them. With all parts empty the result is empty.
QString CounterpartyFamily::personStoredName(const QString& first, const QString& middle,
                                             const QString& last) {
    QStringList parts;
    for (const QString& p : {last, first, middle}) {
        if (!p.trimmed().isEmpty())
            parts << p.trimmed();
    }
    return parts.join(QLatin1Char(' '));
}

// Registers the providers first and the methods after them. In the group list the count is a
// subquery rather than a join, so a group without members still appears, with 0; :isOwn narrows
// what is counted and not which groups are shown.
void CounterpartyFamily::registerIn(ServiceRegistry& reg) {
    // "@id_business" -13: every business open to the user.
    reg.addProvider(sqlProvider(
        names::provider::dsCAGroup,
        {{"id_CAGroup", FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
         {"Name", FieldType::String, 50, 0},
         {"Cnt", FieldType::Integer},
         {"ShowInRoot", FieldType::Boolean, 0, 0}},
        QStringLiteral(
            "SELECT g.id_Group, g.Name, (SELECT COUNT(*) FROM CA_ContrAgent c WHERE c.id_CAGroup = "
            "g.id_Group AND (:isOwn IS NULL OR c.isOwn = :isOwn)), g.ShowInRoot FROM Obj_Group g "
            "JOIN v_UserBsn ub ON ub.id_business = g.id_business AND ub.id_User = :session_user "
            "WHERE g.GrpKind = 5 AND (:id_business = %1 OR g.id_business = :id_business) "
            "ORDER BY g.NameKey, g.id_Group")
            .arg(names::id::AllBusinesses)));

    // The columns of the list and of the properties, from the counterparty, its business and its group.
    const QVector<SqlField> caFields{{"id_ContrAgent", FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
                                     {"Name", FieldType::String, 50, 0},
                                     {"id_business", FieldType::Integer, 0, 0},
                                     {"id_CAGroup", FieldType::Integer, 0, 0},
                                     {"isOwn", FieldType::Boolean, 0, 0},
                                     {"Disabled", FieldType::Boolean, 0, 0},
                                     {"BusinessName", FieldType::String, 50, 0},
                                     {"CAGroupName", FieldType::String, 50, 0}};
    // Positions must match caFields. dsCAProp extends both by five further columns in the same
    // order, so a column added here needs its field at the same place there.
    const QString caColumns = QStringLiteral(
        "SELECT c.id_ContrAgent, c.Name, c.id_business, c.id_CAGroup, c.isOwn, c.Disabled, b.Name, g.Name");
    // The aliases c, b, ub and g are used by the texts that are joined to this one. The group is a
    // LEFT JOIN so that counterparties without a group stay; the inner join to v_UserBsn removes
    // those of closed businesses.
    const QString caJoins =
        QStringLiteral(" FROM CA_ContrAgent c JOIN Bsn_Business b ON b.id_business = c.id_business "
                       "JOIN v_UserBsn ub ON ub.id_business = c.id_business AND ub.id_User = :session_user "
                       "LEFT JOIN Obj_Group g ON g.id_Group = c.id_CAGroup ");

    // "@id_CAGroup" Null (the full list) or -2/-3: every group; -1: no group. Business -5 (a business node)
    // matches nothing.
    reg.addProvider(sqlProvider(
        names::provider::dsCAgent, caFields,
        caColumns + caJoins +
            QStringLiteral(
                "WHERE (:id_business = %1 OR c.id_business = :id_business) "
                "AND (:Disabled IS NULL OR c.Disabled = :Disabled) AND (:isOwn IS NULL OR c.isOwn = :isOwn) "
                "AND (:id_CAGroup IS NULL OR :id_CAGroup IN (%2, %3) OR (:id_CAGroup = %4 AND "
                "c.id_CAGroup IS NULL) OR c.id_CAGroup = :id_CAGroup) AND ")
                .arg(names::id::AllBusinesses)
                .arg(names::id::FullListNode)
                .arg(names::id::AllRepresentativesNode)
                .arg(names::id::NoGroup) +
            counterpartyPermitClause(QStringLiteral("c.id_ContrAgent")) +
            QStringLiteral(" ORDER BY c.NameKey, c.id_ContrAgent")));

    // The permit clause applies to the single record as well: an isPPP user who asks for a
    // counterparty outside his permits gets no row. The currency join is a LEFT JOIN, as most of
    // these columns may be empty and a missing currency must not hide the record.
    reg.addProvider(sqlProvider(
        names::provider::dsCAProp,
        caFields + QVector<SqlField>{{"Id_Currency", FieldType::Integer, 0, 0},
                                     {"CurrencyName", FieldType::String, 30, 0},
                                     {"Addr", FieldType::String, 2000, 0},
                                     {"Descr", FieldType::String, 2000, 0},
                                     {"ShowInRoot", FieldType::Boolean, 0, 0}},
        caColumns + QStringLiteral(", c.Id_Currency, cr.Name, c.Addr, c.Descr, c.ShowInRoot") + caJoins +
            QStringLiteral("LEFT JOIN Crn_Currency cr ON cr.Id_Currency = c.Id_Currency "
                           "WHERE c.id_ContrAgent = :id_ContrAgent AND ") +
            counterpartyPermitClause(QStringLiteral("c.id_ContrAgent"))));

    // Comments and contacts are written through their owner's business.
    const QString caTable = QStringLiteral("CA_ContrAgent"), caKey = QStringLiteral("id_ContrAgent");
    // These names are used again further down, for the row rights and references of the methods.
    const QString reprTable = QStringLiteral("CA_Repr"), reprKey = QStringLiteral("id_Repr");
    // The column named first is the one ownedProvider sets as stampField, so the access and the
    // packet writer must agree on the owner column.
    const Access caOwned = Access::write(WriteFuncs, BusinessOf::stamp(caKey, caTable, caKey));
    const Access reprOwned = Access::write(WriteFuncs, BusinessOf::stamp(reprKey, reprTable, reprKey));
    const std::tuple<QLatin1StringView, Owner, OwnedTable, Access> owned[] = {
        {names::provider::dsCAComment, Owner::Counterparty, comments(), caOwned},
        {names::provider::dsCAContact, Owner::Counterparty, contacts(), caOwned},
        {names::provider::dsReprComment, Owner::Representative, comments(), reprOwned},
        {names::provider::dsReprContact, Owner::Representative, contacts(), reprOwned},
    };
    // comments() and contacts() each serve two owners, so the four lists differ only in name,
    // owner and access. The access has to be set before addProvider.
    for (const auto& [name, owner, table, access] : owned) {
        ProviderDef def = ownedProvider(name, owner, table);
        def.applyAccess = access;
        reg.addProvider(def);
    }

    // "@id_ContrAgent" Null: every representative of "@id_Bsn" (Null or -13: of every business open to the
    // user); -13: those without a counterparty; -1 (a counterparty not saved yet): none.
    reg.addProvider(sqlProvider(
        names::provider::dsPepr,
        {{"id_Repr", FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
         {"id_ContrAgent", FieldType::Integer, 0, 0},
         {"isJur", FieldType::Boolean, 0, 0},
         {"Name", FieldType::String, 255},
         {"CAName", FieldType::String, 50, 0},
         {"Disabled", FieldType::Boolean, 0, 0},
         {"Id_Currency", FieldType::Integer, 0, 0},
         {"CurrencyName", FieldType::String, 30, 0},
         {"id_business", FieldType::Integer},
         {"ID_Main", FieldType::Integer, 0, 0},
         {"NeedSend", FieldType::Boolean, 0, 0}},
        QStringLiteral(
            "SELECT r.id_Repr, r.id_ContrAgent, r.isJur, r.Name, c.Name, r.Disabled, r.Id_Currency, "
            "cr.Name, r.id_business, r.ID_Main, r.NeedSend FROM CA_Repr r "
            "JOIN v_UserBsn ub ON ub.id_business = r.id_business AND ub.id_User = :session_user "
            "LEFT JOIN CA_ContrAgent c ON c.id_ContrAgent = r.id_ContrAgent "
            "LEFT JOIN Crn_Currency cr ON cr.Id_Currency = r.Id_Currency "
            "WHERE ((:id_ContrAgent IS NULL AND (:id_Bsn IS NULL OR :id_Bsn = %1 OR r.id_business = "
            ":id_Bsn)) OR (:id_ContrAgent = %2 AND r.id_ContrAgent IS NULL AND (:id_Bsn IS NULL OR "
            ":id_Bsn = %1 OR r.id_business = :id_Bsn)) OR (:id_ContrAgent > 0 AND r.id_ContrAgent = "
            ":id_ContrAgent)) AND (:Disabled IS NULL OR r.Disabled = :Disabled) "
            "AND (:id_Group IS NULL OR r.id_Repr_Group = :id_Group) AND (r.id_ContrAgent IS NULL OR ")
                .arg(names::id::AllBusinesses)
                .arg(names::id::NoCounterparty) +
            counterpartyPermitClause(QStringLiteral("r.id_ContrAgent")) +
            QStringLiteral(") ORDER BY r.NameKey, r.id_Repr")));

    // The fields follow the SELECT by position and not by name: r.id_business arrives as id_Bsn
    // and c.Name as CAName. The three LEFT JOINs keep a representative without counterparty,
    // currency or group, while one of a closed business gives no row.
    reg.addProvider(sqlProvider(
        names::provider::dsReprProp,
        {{"Name", FieldType::String, 255, 0},
         {"Disabled", FieldType::Boolean, 0, 0},
         {"Addr", FieldType::String, 2000, 0},
         {"Descr", FieldType::String, 2000, 0},
         {"id_Repr", FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
         {"id_ContrAgent", FieldType::Integer, 0, 0},
         {"isJur", FieldType::Boolean, 0, 0},
         {"FirstName", FieldType::String, 30, 0},
         {"MiddleName", FieldType::String, 30, 0},
         {"LastName", FieldType::String, 30, 0},
         {"CAName", FieldType::String, 50, 0},
         {"Id_Currency", FieldType::Integer, 0, 0},
         {"CurrencyName", FieldType::String, 30, 0},
         {"NeedSend", FieldType::Boolean, 0, 0},
         {"GroupName", FieldType::String, 255, 0},
         {"id_Repr_Group", FieldType::Integer, 0, 0},
         {"id_Bsn", FieldType::Integer},
         {"BIK", FieldType::String, 255, 0},
         {"Bank", FieldType::String, 255, 0},
         {"AccName", FieldType::String, 255, 0},
         {"CorAccNAme", FieldType::String, 255, 0},
         {"OKPO", FieldType::String, 50, 0},
         {"INN", FieldType::String, 50, 0},
         {"KPP", FieldType::String, 50, 0}},
        QStringLiteral(
            "SELECT r.Name, r.Disabled, r.Addr, r.Descr, r.id_Repr, r.id_ContrAgent, r.isJur, "
            "r.FirstName, r.MiddleName, r.LastName, c.Name, r.Id_Currency, cr.Name, r.NeedSend, g.Name, "
            "r.id_Repr_Group, r.id_business, r.BIK, r.Bank, r.AccName, r.CorAccNAme, r.OKPO, r.INN, "
            "r.KPP FROM CA_Repr r "
            "JOIN v_UserBsn ub ON ub.id_business = r.id_business AND ub.id_User = :session_user "
            "LEFT JOIN CA_ContrAgent c ON c.id_ContrAgent = r.id_ContrAgent "
            "LEFT JOIN Crn_Currency cr ON cr.Id_Currency = r.Id_Currency "
            "LEFT JOIN Obj_Group g ON g.id_Group = r.id_Repr_Group WHERE r.id_Repr = :id_Repr")));

    // "@id_Repr" of 0 and below (or Null): every representative open to the user; a representative: those
    // of its business.
    reg.addProvider(sqlProvider(
        names::provider::dsReprSelector,
        {{"id_Repr", FieldType::AutoInc, 0, FieldKey | FieldReadOnly},
         {"id_ContrAgent", FieldType::Integer, 0, 0},
         {"isJur", FieldType::Boolean, 0, 0},
         {"Disabled", FieldType::Boolean, 0, 0},
         {"Name", FieldType::String, 255},
         {"CAName", FieldType::String, 50, 0},
         {"id_Bsn", FieldType::Integer},
         {"BsnName", FieldType::String, 255}},
        QStringLiteral(
            "SELECT r.id_Repr, r.id_ContrAgent, r.isJur, r.Disabled, r.Name, c.Name, r.id_business, "
            "b.Name FROM CA_Repr r JOIN Bsn_Business b ON b.id_business = r.id_business "
            "JOIN v_UserBsn ub ON ub.id_business = r.id_business AND ub.id_User = :session_user "
            "LEFT JOIN CA_ContrAgent c ON c.id_ContrAgent = r.id_ContrAgent "
            "WHERE (:id_Repr IS NULL OR :id_Repr <= 0 OR r.id_business = (SELECT x.id_business FROM "
            "CA_Repr x WHERE x.id_Repr = :id_Repr)) AND (r.id_ContrAgent IS NULL OR ") +
            counterpartyPermitClause(QStringLiteral("r.id_ContrAgent")) +
            QStringLiteral(") ORDER BY r.NameKey, r.id_Repr")));

    const QString groupTable = QStringLiteral("Obj_Group"), groupKey = QStringLiteral("id_Group");
    const QString currencyTable = QStringLiteral("Crn_Currency"), currencyKey = QStringLiteral("Id_Currency");
    // Groups and counterparties keep their business in id_business, currencies in id_Bsn; each
    // reference below has to be given the column of its own table.
    const QString bsn = QStringLiteral("id_business"), currencyBsn = QStringLiteral("id_Bsn");
    const QString group = QStringLiteral("Группа контрагентов"), currency = QStringLiteral("Валюта");
    // Minimum and maximum are the same number, which lets the handlers index their arguments
    // without testing the size. Access::read names no business, so these handlers look at it
    // themselves through seesBusiness.
    auto read = [&reg](QLatin1StringView name, int args, auto handler) {
        reg.addMethod(
            {.name = name, .minArgs = args, .maxArgs = args, .handler = handler, .access = Access::read()});
    };
    // Besides fixing the argument count, this makes a refusal return -1 like the handlers' own
    // failures, so callers have one value to test.
    auto write = [&reg](QLatin1StringView name, int args, auto handler, const Access& access) {
        reg.addMethod({.name = name,
                       .minArgs = args,
                       .maxArgs = args,
                       .handler = handler,
                       .access = access.refusedWith(Failure)});
    };
    // For existing records the business comes from the stored row that argument 0 names, so a
    // client cannot pick the business its rights are measured in.
    const Access caRow = Access::write(WriteFuncs, BusinessOf::row(0, caTable, caKey));
    const Access groupRow = Access::write(WriteFuncs, BusinessOf::row(0, groupTable, groupKey));
    const Access reprRow = Access::write(WriteFuncs, BusinessOf::row(0, reprTable, reprKey));

    read(names::method::UN_Check_CAGroup, 3, checkGroup);
    // A new group has no row yet, so its business is argument 0 itself.
    write(names::method::CAGroup_Add, 3, addGroup, Access::write(WriteFuncs, BusinessOf::arg(0)));
    write(names::method::CAGroup_Edit, 3, editGroup, groupRow);
    write(names::method::CAGroup_Del, 1, deleteGroup, groupRow);
    // The reference checks argument 1, the group, against Obj_Group; the handler then tests its
    // kind too, through resolveCounterpartyGroup.
    write(names::method::ContrAgentSetGrp, 2, setCounterpartyGroup,
          caRow.withRef(1, groupTable, groupKey, group, bsn, true));
    read(names::method::CA_CAGroupGetProp, 1, groupName);
    read(names::method::UN_Check_CA_ContrAgent, 3, checkCounterparty);
    // Shared currencies (of no business) suit every counterparty; another business's currency none.
    write(names::method::ContrAgentAdd, 8, addCounterparty,
          Access::write(WriteFuncs, BusinessOf::arg(1))
              .withRef(2, groupTable, groupKey, group, bsn, true)
              .withRef(4, currencyTable, currencyKey, currency, currencyBsn, true));
    // The numbers are positions in the argument list of editCounterparty: 3 is the group and 6 the
    // currency. In ContrAgentAdd, which has no id in front, they are 2 and 4, so a changed
    // argument list means changing these as well.
    write(names::method::ContrAgentEdit, 10, editCounterparty,
          caRow.withRef(3, groupTable, groupKey, group, bsn, true)
              .withRef(6, currencyTable, currencyKey, currency, currencyBsn, true));
    write(names::method::CA_ContrAgentDel, 1, deleteCounterparty, caRow);
    read(names::method::CA_CAGetProp, 3, counterpartyProp);
    read(names::method::UNSel_CABsn, 3, selCounterpartyBusiness);
    read(names::method::UNSel_ReprBsn, 4, selReprBusiness);
    read(names::method::UN_Check_CA_Repr, 3, checkRepr);
    // A representative belongs to its counterparty's business, one without a counterparty to the business
    // argument.
    write(names::method::ReprAdd, 19, addRepr,
          Access::write(WriteFuncs, BusinessOf::row(0, caTable, caKey).orArg(10))
              .withRef(6, currencyTable, currencyKey, currency, currencyBsn, true));
    // Argument 1 is the new counterparty. The rule that it belongs to the representative's
    // business is declared here; editRepr itself does not compare the two.
    write(names::method::ReprEdit, 19, editRepr,
          reprRow.withRef(1, caTable, caKey, QStringLiteral("Контрагент"), bsn, true)
              .withRef(7, currencyTable, currencyKey, currency, currencyBsn, true));
    write(names::method::CA_ReprDel, 1, deleteRepr, reprRow);
}

} // namespace ravel::server
