/*
 * Saves, deletes and reads warehouses, manufactures and accounts through shared functions that
 * take a DetailTable, a small description of the table each kind lives in. A save settles whether
 * it adds or changes, finds the business, checks the right, the group and the name, and only then
 * writes; a new row is then stamped as approved if the user may approve. Accounts follow the same
 * path in a method of their own, with permit checks for isPPP users. The providers stream lists
 * and single records, joined to v_UserBsn so that a user gets rows of his own businesses.
 */
#include "server/main/catalogs/CatalogDetailFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/catalogs/CatalogObjectFamily.h"
#include "server/main/catalogs/ObjectGroupFamily.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/References.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/ArgValue.h"

namespace ravel::server {

namespace {

// The names here are spliced into SQL text with arg(), because a table or column name cannot be
// bound as a parameter. They must therefore be constants from the code, while everything a client
// sends goes through a bound "?".
struct DetailTable {
    QString table;
    QString idColumn;
    QString groupColumn;
    // Matched against Obj_Group.GrpKind and handed to ObjectGroupFamily::mayWrite. The value 0
    // also tells deleteObject and objectBusinessGroup that the row is an account, which makes them
    // check permits.
    int groupKind;
};

// The kinds 0, 3 and 2 given by these three functions are the GrpKind values that
// BsnCopyFamily.cpp uses for the same tables, so the two files must agree.
DetailTable accounts() {
    return {QStringLiteral("Acc_Acc"), QStringLiteral("id_Acc"), QStringLiteral("id_Acc_Group"), 0};
}
DetailTable warehouses() {
    return {QStringLiteral("WH_WareHouse"), QStringLiteral("id_Warehouse"),
            QStringLiteral("id_Warehouse_Group"), 3};
}
DetailTable manufactures() {
    return {QStringLiteral("MN_Manufact"), QStringLiteral("id_Manufact"), QStringLiteral("id_Manufact_Group"),
            2};
}

// An isPPP user uses only the accounts his groups' permits name (v_UserObj).
bool accountPermitted(Session& s, const Value& id) {
    if (!isPPP(s))
        return true;
    // ObjKind is numbered apart from the group kinds: 2 means accounts here, while as a GrpKind it
    // means manufactures and accounts are 0. The dsGetAccInfo query repeats this test in its own
    // SQL, so a change of the rule has to be made in both places.
    return s.db()
               .scalar(QStringLiteral(
                           "SELECT COUNT(*) FROM v_UserObj WHERE id_User = ? AND ObjKind = 2 AND ID = ?"),
                       {s.userId(), id.toInt()})
               .toInt() > 0;
}

// Null for "no group" (Null or any value of 0 or less); otherwise a group of the kind in the business.
bool resolveObjectGroup(Session& s, int kind, const Value& business, const Value& requested, Value& group) {
    // Cleared first, so the caller finds Null both for "no group" and after a refusal; the return
    // value tells them apart. A request of -1 gives true and Null, a group of another business
    // gives false and Null.
    group = Value();
    if (requested.isNull() || !requested.isNumeric() || requested.toInt() <= 0)
        return true;
    // The kind is part of the lookup, so a group of the wrong kind looks the same as an unknown
    // one: a warehouse (kind 3) asking for an account group (kind 0) finds no owner and is
    // refused.
    const Value owner =
        s.db().scalar(QStringLiteral("SELECT id_business FROM Obj_Group WHERE id_Group = ? AND GrpKind = ?"),
                      {requested.toInt(), kind});
    if (owner.isNull() || owner.toInt() != business.toInt())
        return false;
    group = requested.toInt();
    return true;
}

bool objectNameTaken(Session& s, const DetailTable& t, const Value& business, const QString& name,
                     const Value& except) {
    // A Null exception, as for a new object, lets every row of the business count. For an existing
    // object its own row is left out, so saving it under an unchanged name is no clash. Disabled
    // is not looked at: a disabled object still holds its name.
    return s.db()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id_business = ? AND NameKey = fold(?) "
                                      "AND (? IS NULL OR %2 <> ?)")
                           .arg(t.table, t.idColumn),
                       {business.toInt(), name, except, except})
               .toInt() > 0;
}

// The business of an existing object, or the one a new object is given; Null when the object is unknown.
Value targetBusiness(Session& s, const DetailTable& t, bool adding, const Value& id, const Value& given) {
    // The given business counts only for a new object. For an existing one it is ignored and the
    // stored one is used, so a save cannot move a row to another business.
    if (adding)
        return given.isNull() || !given.isNumeric() ? Value() : Value(given.toInt());
    return RightsGuard::businessOf(s, t.table, t.idColumn, id);
}

// Decides between insert and update for both save methods: Null, -1, 0 or a value that is not a
// number adds an object, while 15 changes row 15.
bool addsNew(const Value& id) {
    return id.isNull() || !id.isNumeric() || id.toInt() <= 0;
}

// New objects of a holder of the approval function are approved at once; the others wait (ID_Main Null).
void stampApproval(Session& s, const DetailTable& t, qint64 id, const Value& business) {
    // The approval mark is the row's own key in ID_Main, so it can be set only once the insert has
    // produced the id. For a warehouse the text becomes "UPDATE WH_WareHouse SET ID_Main =
    // id_Warehouse WHERE id_Warehouse = ?".
    if (RightsGuard::requireRight(s, {ApprovalFunc}, business))
        s.db().execute(QStringLiteral("UPDATE %1 SET ID_Main = %2 WHERE %2 = ?").arg(t.table, t.idColumn),
                       {id});
}

// "WH_Edit" / "MN_Edit" (var id, name, var business, address, deleted, send, var group, show in root):
// the object's id, -2 when another object of the business has the name, -1 when refused otherwise. The
// business of an existing object never changes.
Value saveWithAddress(Session& s, QVector<Value>& a, const DetailTable& t) {
    const bool adding = addsNew(a[0]);
    const Value business = targetBusiness(s, t, adding, a[0], a[2]);
    const QString name = arg::text(a[1], 50);
    // The right is asked for in the business found above, not in the one the caller sent, which
    // may differ for an existing object.
    if (name.isEmpty() || !ObjectGroupFamily::mayWrite(s, t.groupKind, business))
        return Failed;
    Value group;
    // The group must belong to the object's real business, so an edit that names a group of
    // another business is refused even if a[2] names that business too.
    if (!resolveObjectGroup(s, t.groupKind, business, a[6], group))
        return Failed;
    const Value self = adding ? Value() : Value(a[0].toInt());
    // Tested after the right and the group, so the answer for a taken name goes only to a caller
    // who passed those checks.
    if (objectNameTaken(s, t, business, name, self))
        return NameTaken;
    // 1000 is also the width the list and record providers declare for Addr; change them together.
    const QString addr = a[3].isNull() ? QString() : a[3].toString().left(1000);
    if (adding) {
        // The name is bound twice, once as typed and once through fold() into NameKey.
        // objectNameTaken compares NameKey, so a write that left it out of step with Name would
        // break the uniqueness test.
        s.db().execute(QStringLiteral("INSERT INTO %1 (id_business, Name, NameKey, Addr, Disabled, NeedSend, "
                                      "ShowInRoot, %2) VALUES (?, ?, fold(?), ?, ?, ?, ?, ?)")
                           .arg(t.table, t.groupColumn),
                       {business, name, name, addr, a[4].toBool(), a[5].toBool(), a[7].toBool(), group});
        const qint64 id = s.db().lastInsertId();
        stampApproval(s, t, id, business);
        return Value(id);
    }
    // Neither id_business nor ID_Main is in the list, so an edit keeps the business and the
    // approval state as they were. The lists send ver as LastUpdated, which is why it grows with
    // each save.
    s.db().execute(
        QStringLiteral("UPDATE %1 SET Name = ?, NameKey = fold(?), Addr = ?, Disabled = ?, NeedSend = ?, "
                       "ShowInRoot = ?, %2 = ?, ver = ver + 1 WHERE %3 = ?")
            .arg(t.table, t.groupColumn, t.idColumn),
        {name, name, addr, a[4].toBool(), a[5].toBool(), a[7].toBool(), group, a[0].toInt()});
    return Value(a[0].toInt());
}

// "Acc_Edit" (var id, name, bank, var business, settlement, correspondent, INN, BIK, deleted, send,
// var group (-1 none), show in root): the account's id, -2 for a name taken, -1 when refused otherwise. A
// user limited by permits keeps his accounts inside groups.
Value saveAccount(Session& s, QVector<Value>& a) {
    const DetailTable t = accounts();
    const bool adding = addsNew(a[0]);
    const Value business = targetBusiness(s, t, adding, a[0], a[3]);
    const QString name = arg::text(a[1], 50);
    if (name.isEmpty() || !ObjectGroupFamily::mayWrite(s, t.groupKind, business))
        return Failed;
    // Asked only for an existing account: a new one has no id yet that a permit could name. The
    // group test below covers new accounts as well.
    if (!adding && !accountPermitted(s, a[0]))
        return Failed;
    Value group;
    if (!resolveObjectGroup(s, t.groupKind, business, a[10], group))
        return Failed;
    // Comes after resolveObjectGroup because that turns -1, 0 and Null alike into a Null group. An
    // isPPP user who sends -1 is refused here, while others store the account outside groups.
    if (group.isNull() && isPPP(s))
        return Failed;
    const Value self = adding ? Value() : Value(a[0].toInt());
    if (objectNameTaken(s, t, business, name, self))
        return NameTaken;
    // The lengths match the field widths declared for dsGetAccInfo: 50 for the bank and the two
    // account names, 20 for INN and BIK. A longer limit here needs a wider field there.
    const Value bank = arg::text(a[2], 50), prsn = arg::text(a[4], 50), corr = arg::text(a[5], 50),
                inn = arg::text(a[6], 20), bik = arg::text(a[7], 20);
    if (adding) {
        s.db().execute(QStringLiteral("INSERT INTO Acc_Acc (id_business, Name, NameKey, Bank, PrsnAccName, "
                                      "CorrAccName, INN, BIK, Disabled, NeedSend, ShowInRoot, id_Acc_Group) "
                                      "VALUES (?, ?, fold(?), ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {business, name, name, bank, prsn, corr, inn, bik, a[8].toBool(), a[9].toBool(),
                        a[11].toBool(), group});
        const qint64 id = s.db().lastInsertId();
        stampApproval(s, t, id, business);
        return Value(id);
    }
    s.db().execute(
        QStringLiteral("UPDATE Acc_Acc SET Name = ?, NameKey = fold(?), Bank = ?, PrsnAccName = ?, "
                       "CorrAccName = ?, INN = ?, BIK = ?, Disabled = ?, NeedSend = ?, ShowInRoot = ?, "
                       "id_Acc_Group = ?, ver = ver + 1 WHERE id_Acc = ?"),
        {name, name, bank, prsn, corr, inn, bik, a[8].toBool(), a[9].toBool(), a[11].toBool(), group,
         a[0].toInt()});
    return Value(a[0].toInt());
}

// "Acc_Del", "WH_Del", "MN_Del" (id): 1 when deleted, -1 when refused. The lists delete without asking for a
// right; the right that guards creating the object is checked here. A row still referred to (a permit, an
// operation) stays: the lists answer -1 for it.
Value deleteObject(Session& s, QVector<Value>& a, const DetailTable& t) {
    if (a[0].isNull() || !a[0].isNumeric())
        return Failed;
    // The call carries only an id, so the business whose right is needed is read from the row
    // itself.
    const Value business = RightsGuard::businessOf(s, t.table, t.idColumn, a[0]);
    if (!ObjectGroupFamily::mayWrite(s, t.groupKind, business))
        return Failed;
    if (t.groupKind == 0 && !accountPermitted(s, a[0]))
        return Failed;
    // Has to come before the DELETE, as its answer decides whether the row may go at all.
    if (!References::to(s.db(), t.table, a[0].toInt()).isEmpty())
        return Failed;
    s.db().execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t.table, t.idColumn), {a[0].toInt()});
    return Value(1);
}

// "UNSel_AccBsn", "UNSel_WHBsn", "UNSel_ManufBsn" (id, var business, var group): 1 with both for an object
// the user sees, 0 otherwise.
Value objectBusinessGroup(Session& s, QVector<Value>& a, const DetailTable& t) {
    if (a[0].isNull() || !a[0].isNumeric())
        return Value(0);
    const QVector<Row> rows = s.db().query(
        QStringLiteral("SELECT id_business, %1 FROM %2 WHERE %3 = ?").arg(t.groupColumn, t.table, t.idColumn),
        {a[0].toInt()});
    // An id that does not exist and an object in a business the user does not see both end in 0,
    // so the caller cannot tell the two apart.
    if (rows.size() != 1 || !RightsGuard::seesBusiness(s, rows.first()[0]))
        return Value(0);
    if (t.groupKind == 0 && !accountPermitted(s, a[0]))
        return Value(0);
    // The var arguments are written only after all checks have passed; on 0 they keep what the
    // caller sent. The group comes back Null for an object outside groups.
    a[1] = rows.first()[0];
    a[2] = rows.first()[1];
    return Value(1);
}

// A provider whose key parameter carries no "@" ("Id").
ProviderDef recordProvider(const QString& name, const QVector<SqlField>& fields, const QString& sql) {
    ProviderDef def;
    def.name = name;
    const QVector<FieldDef> defs = fieldDefs(fields);
    // Fields and SQL are captured by value, because the lambda runs long after this function has
    // returned. The SQL must use both :id and :u, and its columns must stand in the order of the
    // fields.
    def.open = [defs, sql](Session& s, Params& params, RowSink& sink) {
        Statement st = s.db().prepare(sql);
        st.bind(":id", paramValue(params, QStringLiteral("Id")));
        st.bind(":u", Value(s.userId()));
        streamRows(st, defs, sink);
    };
    return def;
}

// "dsGetWH" / "dsManufacts": "@ID_Business" (-13: every business of the user) and "@id_Group" (Null or the
// -2/-3 nodes: every group, -1: objects without a group).
ProviderDef detailObjectList(const QString& name, const DetailTable& t, bool groupFirst) {
    ProviderDef def;
    def.name = name;
    // Fields describe the selected columns by position, not by name: the n-th entry here belongs
    // to the n-th column of the string below. A column added to one must be added to the other at
    // the same place.
    QVector<FieldDef> fields{{t.idColumn, FieldType::AutoInc, 0, FieldReadOnly},
                             {"id_business", FieldType::Integer, 0, 0},
                             {"Name", FieldType::String, 50, 0},
                             {"Addr", FieldType::String, 1000, 0},
                             {"Disabled", FieldType::Boolean, 0, 0}};
    // The two lists order their last columns differently.
    QString columns = QStringLiteral("o.%1, o.id_business, o.Name, o.Addr, o.Disabled, ").arg(t.idColumn);
    // Zero-based position of o.ver in the SELECT. Five columns come first (0 to 4), so it is 5
    // when ver follows them directly and 6 when ID_Main stands between. Moving a column before ver
    // means changing this number.
    int verColumn = 0;
    if (groupFirst) {
        fields += {{"LastUpdated", FieldType::Bytes, 8, FieldReadOnly},
                   {"ID_Main", FieldType::Integer, 0, 0},
                   {"BusinessName", FieldType::String, 50, FieldReadOnly},
                   {"NeedSend", FieldType::Boolean, 0, 0},
                   {t.groupColumn, FieldType::Integer, 0, 0},
                   {"GroupName", FieldType::String, 255, FieldReadOnly}};
        columns += QStringLiteral("o.ver, o.ID_Main, b.Name, o.NeedSend, o.%1, g.Name").arg(t.groupColumn);
        verColumn = 5;
    } else {
        fields += {{"ID_Main", FieldType::Integer, 0, 0},
                   {"LastUpdated", FieldType::Bytes, 8, FieldReadOnly},
                   {"NeedSend", FieldType::Boolean, 0, 0},
                   {t.groupColumn, FieldType::Integer, 0, 0},
                   {"BusinessName", FieldType::String, 50, FieldReadOnly},
                   {"GroupName", FieldType::String, 255, FieldReadOnly}};
        columns += QStringLiteral("o.ID_Main, o.ver, o.NeedSend, o.%1, b.Name, g.Name").arg(t.groupColumn);
        verColumn = 6;
    }
    // The v_UserBsn join holds the list to the user's businesses whatever :bsn says. The LEFT JOIN
    // keeps objects without a group, with a Null GroupName. With :grp = 12 the first three group
    // tests fail and only rows of group 12 remain; Null passes the first test and so lets every
    // group through.
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2 o JOIN Bsn_Business b ON b.id_business = o.id_business "
                       "JOIN v_UserBsn ub ON ub.id_business = o.id_business AND ub.id_User = :u "
                       "LEFT JOIN Obj_Group g ON g.id_Group = o.%3 "
                       "WHERE (:bsn = %5 OR o.id_business = :bsn) "
                       "AND (:grp IS NULL OR :grp IN (%6, %7) OR (:grp = %8 AND o.%3 IS NULL) "
                       "OR o.%3 = :grp) ORDER BY o.Name, o.%4")
            .arg(columns, t.table, t.groupColumn, t.idColumn, QString::number(names::id::AllBusinesses),
                 QString::number(names::id::FullListNode), QString::number(names::id::AllRepresentativesNode),
                 QString::number(names::id::NoGroup));
    def.open = groupedListOpen(fields, sql, verColumn);
    return def;
}

// Gives one row, or none when the id is unknown or its business is not the user's. The field name
// for the business is a parameter because the two providers spell it with different capitals.
ProviderDef placeRecord(const QString& name, const DetailTable& t, const QString& businessField) {
    return recordProvider(
        name,
        {{"Name", FieldType::String, 50},
         {"Addr", FieldType::String, 1000},
         {"BusinessName", FieldType::String, 50},
         {businessField, FieldType::Integer},
         {"Disabled", FieldType::Boolean},
         {"NeedSend", FieldType::Boolean},
         {"ShowInRoot", FieldType::Boolean},
         {t.groupColumn, FieldType::Integer}},
        QStringLiteral(
            "SELECT o.Name, o.Addr, b.Name, o.id_business, o.Disabled, o.NeedSend, o.ShowInRoot, o.%1 "
            "FROM %2 o JOIN Bsn_Business b ON b.id_business = o.id_business "
            "JOIN v_UserBsn ub ON ub.id_business = o.id_business AND ub.id_User = :u "
            "WHERE o.%3 = :id")
            .arg(t.groupColumn, t.table, t.idColumn));
}

// The save methods (id, ..., business at businessArg, ..., group at groupArg): an existing object is
// changed in its own business, a new one (id Null or -1) lands in the business given. The group function
// of the kind stays the handler's (ObjectGroupFamily::mayWrite).
Access saveAccess(const DetailTable& t, int businessArg, int groupArg) {
    // The positions must follow the argument lists of the methods: business 2 and group 6 for
    // WH_Edit and MN_Edit, 3 and 10 for Acc_Edit. Refusals here carry the same value as the
    // handlers' own, so the caller sees one answer for both.
    return Access::write({func::WaresArchiving}, BusinessOf::row(0, t.table, t.idColumn).orArg(businessArg))
        .refusedWith(Failed)
        .withRef(businessArg, "Bsn_Business", "id_business", "Бизнес", "id_business")
        .withRef(groupArg, "Obj_Group", "id_Group", "Группа", "id_business", true);
}

// There is no orArg here as in saveAccess: a delete names an existing row and has no business
// argument to fall back on.
Access deleteAccess(const DetailTable& t) {
    return Access::write({func::WaresArchiving}, BusinessOf::row(0, t.table, t.idColumn)).refusedWith(Failed);
}

} // namespace

void CatalogDetailFamily::registerIn(ServiceRegistry& reg) {
    // The last argument picks the column order: true puts ver and the business name before the
    // group column, false puts ID_Main first and the business name after it.
    reg.addProvider(detailObjectList(names::provider::dsGetWH, warehouses(), true));
    reg.addProvider(detailObjectList(names::provider::dsManufacts, manufactures(), false));
    reg.addProvider(
        placeRecord(names::provider::dsGetWareHouse, warehouses(), QStringLiteral("id_Business")));
    reg.addProvider(
        placeRecord(names::provider::dsGetManufact, manufactures(), QStringLiteral("Id_Business")));
    // "CallType" is always 1 (the record).
    reg.addProvider(recordProvider(
        names::provider::dsGetAccInfo,
        {{"Name", FieldType::String, 50},
         {"Bank", FieldType::String, 50},
         {"PrsnAccName", FieldType::String, 50},
         {"CorrAccName", FieldType::String, 50},
         {"INN", FieldType::String, 20},
         {"BIK", FieldType::String, 20},
         {"BusinessName", FieldType::String, 50},
         {"id_Business", FieldType::Integer},
         {"Disabled", FieldType::Boolean},
         {"NeedSend", FieldType::Boolean},
         {"ShowInRoot", FieldType::Boolean},
         {"id_Acc_Group", FieldType::Integer}},
        QStringLiteral(
            "SELECT a.Name, a.Bank, a.PrsnAccName, a.CorrAccName, a.INN, a.BIK, b.Name, a.id_business, "
            "a.Disabled, a.NeedSend, a.ShowInRoot, a.id_Acc_Group FROM Acc_Acc a "
            "JOIN Bsn_Business b ON b.id_business = a.id_business "
            "JOIN v_UserBsn ub ON ub.id_business = a.id_business AND ub.id_User = :u "
            "WHERE a.id_Acc = :id AND ((SELECT isPPP FROM Usr_User WHERE id_User = :u) = 0 OR EXISTS "
            "(SELECT 1 FROM v_UserObj uo WHERE uo.id_User = :u AND uo.ObjKind = 2 AND uo.ID = a.id_Acc))")));

    // saveWithAddress reads a[0] to a[7] without looking at the size, so the argument count is
    // fixed at exactly eight.
    reg.addMethod(
        {.name = names::method::WH_Edit,
         .minArgs = 8,
         .maxArgs = 8,
         .handler = [](Session& s, QVector<Value>& a) { return saveWithAddress(s, a, warehouses()); },
         .access = saveAccess(warehouses(), 2, 6)});
    reg.addMethod(
        {.name = names::method::MN_Edit,
         .minArgs = 8,
         .maxArgs = 8,
         .handler = [](Session& s, QVector<Value>& a) { return saveWithAddress(s, a, manufactures()); },
         .access = saveAccess(manufactures(), 2, 6)});
    // The account form has four more arguments than the other two, which shifts the business to
    // a[3] and the group to a[10]; saveAccount reads up to a[11].
    reg.addMethod({.name = names::method::Acc_Edit,
                   .minArgs = 12,
                   .maxArgs = 12,
                   .handler = saveAccount,
                   .access = saveAccess(accounts(), 3, 10)});
    reg.addMethod({.name = names::method::Acc_Del,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = [](Session& s, QVector<Value>& a) { return deleteObject(s, a, accounts()); },
                   .access = deleteAccess(accounts())});
    reg.addMethod({.name = names::method::WH_Del,
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = [](Session& s, QVector<Value>& a) { return deleteObject(s, a, warehouses()); },
                   .access = deleteAccess(warehouses())});
    reg.addMethod(
        {.name = names::method::MN_Del,
         .minArgs = 1,
         .maxArgs = 1,
         .handler = [](Session& s, QVector<Value>& a) { return deleteObject(s, a, manufactures()); },
         .access = deleteAccess(manufactures())});
    // The access rule names no right, so objectBusinessGroup itself tests whether the user sees
    // the business and, for accounts, whether a permit names the row. The second and third
    // arguments are there to receive the answer.
    reg.addMethod(
        {.name = names::method::UNSel_AccBsn,
         .minArgs = 3,
         .maxArgs = 3,
         .handler = [](Session& s, QVector<Value>& a) { return objectBusinessGroup(s, a, accounts()); },
         .access = Access::read()});
    reg.addMethod(
        {.name = names::method::UNSel_WHBsn,
         .minArgs = 3,
         .maxArgs = 3,
         .handler = [](Session& s, QVector<Value>& a) { return objectBusinessGroup(s, a, warehouses()); },
         .access = Access::read()});
    reg.addMethod(
        {.name = names::method::UNSel_ManufBsn,
         .minArgs = 3,
         .maxArgs = 3,
         .handler = [](Session& s, QVector<Value>& a) { return objectBusinessGroup(s, a, manufactures()); },
         .access = Access::read()});
}

} // namespace ravel::server
