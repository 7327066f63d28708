/*
 * Manages named groups of accounts, representatives, manufacturers and warehouses through one set
 * of handlers, with a kind number choosing the object table. The groups share the table Obj_Group,
 * and kindInfo supplies the table and column names of the objects placed in them. A handler
 * resolves the kind first, then finds the business, asks mayWrite if it changes data, and checks
 * names, parents or references before writing. Account groups form a tree; groups of the other
 * kinds have no parent. Refusals return Failed, while an unknown kind or a wrong argument count
 * throws ServerFault.
 */
#include "server/main/catalogs/ObjectGroupFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/References.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/AccessCheck.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/ArgValue.h"

namespace ravel::server {

namespace {

// These two kinds are singled out because they behave differently: accounts have parent groups,
// and representatives have no root flag and need other functions. The values must agree with the
// cases in kindInfo.
constexpr int AccKind = 0;
constexpr int ReprKind = 1;
// Shared by the handlers that read a name and the provider field that returns it, so the two
// limits stay equal.
constexpr int GroupNameSize = 255;

// Turns the caller's number into table and column names from the fixed list in kindInfo. The SQL
// built from them thus never contains text from the arguments. An unknown kind is recognised by
// the negative kind of a default KindInfo.
ObjectGroupFamily::KindInfo requireKind(const Value& kind) {
    if (kind.isNull() || !kind.isNumeric())
        throw ServerFault(QStringLiteral("Неизвестный вид группы"));
    ObjectGroupFamily::KindInfo info = ObjectGroupFamily::kindInfo(kind.toInt());
    if (info.kind < 0)
        throw ServerFault(QStringLiteral("Неизвестный вид группы: %1").arg(kind.toInt()));
    return info;
}

// The parent argument exists for account groups only.
void checkArity(const ObjectGroupFamily::KindInfo& k, const QVector<Value>& a, int withoutParent) {
    // The declarations accept 4 or 5 arguments for any kind; the exact number is settled here.
    // With withoutParent = 4, kind 0 needs 5 and kinds 1 to 3 need 4. The handlers depend on it
    // before they read a[4].
    const int expected = k.kind == AccKind ? withoutParent + 1 : withoutParent;
    if (a.size() != expected)
        throw ServerFault(QStringLiteral("Неверное число аргументов: %1").arg(a.size()));
}

// The other members have meaning only when found is true.
struct GroupRow {
    bool found = false;
    qint64 business = 0;
    Value parent;
};

// The kind is part of the lookup, so the id of a warehouse group sent with the account kind is
// simply not found. Null and non-numeric ids are answered the same way, without a query.
GroupRow groupOf(Session& s, int kind, const Value& id) {
    GroupRow g;
    if (id.isNull() || !id.isNumeric())
        return g;
    const QVector<Row> rows = s.db().query(
        QStringLiteral("SELECT id_business, PID FROM Obj_Group WHERE id_Group = ? AND GrpKind = ?"),
        {id.toInt(), kind});
    if (rows.size() == 1) {
        g.found = true;
        g.business = rows.first()[0].toInt();
        g.parent = rows.first()[1];
    }
    return g;
}

// A name must be unique within one kind and one business; an account group and a warehouse group
// may share it. A null except excludes no row, while an id lets a group keep its own name.
bool objGroupNameTaken(Session& s, int kind, qint64 business, const QString& name, const Value& except) {
    return s.db()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM Obj_Group WHERE GrpKind = ? AND id_business = ? "
                                      "AND NameKey = fold(?) AND (? IS NULL OR id_Group <> ?)"),
                       {kind, business, name, except, except})
               .toInt() > 0;
}

// A parent of an account group: Null for a base group (any value of 0 or less), else an account group of the
// same business that is neither the group itself nor below it.
bool resolveParent(Session& s, qint64 business, const Value& requested, const Value& self, Value& parent) {
    // Cleared first, so a true result with a null parent means a base group.
    parent = Value();
    if (requested.isNull() || !requested.isNumeric() || requested.toInt() <= 0)
        return true;
    const GroupRow p = groupOf(s, AccKind, requested);
    // A parent from another business would make the tree cross businesses, so it is refused like a
    // missing one.
    if (!p.found || p.business != business)
        return false;
    // A new group has nothing below it yet, so no loop can arise and the walk isn't needed.
    if (self.isNull()) {
        parent = requested.toInt();
        return true;
    }
    // Walk up from the new parent; meeting the group means it would become its own ancestor.
    Value cursor = requested.toInt();
    // With 5 under 3 and 3 under 1, moving 3 under 5 starts at 5, goes to 3, meets the group
    // itself and is refused. Moving 5 under 1 starts at 1, whose PID is null, and passes. Choosing
    // the group as its own parent fails on the first step. The depth limit ends the walk if stored
    // rows already form a loop.
    for (int depth = 0; !cursor.isNull(); ++depth) {
        if (cursor.toInt() == self.toInt() || depth > 10000)
            return false;
        cursor =
            s.db().scalar(QStringLiteral("SELECT PID FROM Obj_Group WHERE id_Group = ?"), {cursor.toInt()});
    }
    parent = requested.toInt();
    return true;
}

// (kind, business, var name, group id or Null, [var parent]): -1 when another group of the kind in the
// business has that name (or the business is not the user's), else 1.
Value groupCheck(Session& s, QVector<Value>& a) {
    const ObjectGroupFamily::KindInfo k = requireKind(a[0]);
    checkArity(k, a, 4);
    // Checking a name changes nothing, so seeing the business is enough and no right is asked for.
    if (!RightsGuard::seesBusiness(s, a[1]))
        return Failed;
    // The id in a[3] is the group being renamed, or null for one about to be created.
    return objGroupNameTaken(s, k.kind, a[1].toInt(), arg::text(a[2], GroupNameSize),
                             a[3].isNull() ? Value() : Value(a[3].toInt()))
               ? Failed
               : Value(1);
}

// (kind, business, var name, show in root, [var parent]): the new group's id, -1 when refused.
Value groupAdd(Session& s, QVector<Value>& a) {
    const ObjectGroupFamily::KindInfo k = requireKind(a[0]);
    checkArity(k, a, 4);
    const QString name = arg::text(a[2], GroupNameSize);
    // mayWrite also establishes that a[1] is a positive number, which the conversion below depends
    // on.
    if (name.isEmpty() || !ObjectGroupFamily::mayWrite(s, k.kind, a[1]))
        return Failed;
    const qint64 business = a[1].toInt();
    if (objGroupNameTaken(s, k.kind, business, name, Value()))
        return Failed;
    Value parent;
    // The kind is tested first because a[4] exists for account groups alone; for the others parent
    // stays null.
    if (k.kind == AccKind && !resolveParent(s, business, a[4], Value(), parent))
        return Failed;
    // Representative groups always store false for the root flag, whatever was sent, as their list
    // doesn't return it.
    s.db().execute(
        QStringLiteral("INSERT INTO Obj_Group (GrpKind, id_business, Name, NameKey, PID, ShowInRoot) "
                       "VALUES (?, ?, ?, fold(?), ?, ?)"),
        {k.kind, business, name, name, parent, k.kind == ReprKind ? false : a[3].toBool()});
    return Value(s.db().lastInsertId());
}

// (kind, group id, var name, show in root, [var parent]): the group's id, -1 when refused.
Value groupEdit(Session& s, QVector<Value>& a) {
    const ObjectGroupFamily::KindInfo k = requireKind(a[0]);
    checkArity(k, a, 4);
    // The business comes from the stored group and not from the caller, so the right is checked
    // where the group really is.
    const GroupRow g = groupOf(s, k.kind, a[1]);
    const QString name = arg::text(a[2], GroupNameSize);
    if (!g.found || name.isEmpty() || !ObjectGroupFamily::mayWrite(s, k.kind, g.business))
        return Failed;
    const qint64 id = a[1].toInt();
    // Passes the group's own id, so saving it under an unchanged name isn't taken for a duplicate.
    if (objGroupNameTaken(s, k.kind, g.business, name, id))
        return Failed;
    Value parent;
    // The id is passed as self here, which turns on the walk up the tree that groupAdd doesn't
    // need.
    if (k.kind == AccKind && !resolveParent(s, g.business, a[4], id, parent))
        return Failed;
    // Business and kind are not among the updated columns, so an edit can't move a group to
    // either.
    s.db().execute(
        QStringLiteral(
            "UPDATE Obj_Group SET Name = ?, NameKey = fold(?), PID = ?, ShowInRoot = ? WHERE id_Group = ?"),
        {name, name, parent, k.kind == ReprKind ? false : a[3].toBool(), id});
    return Value(id);
}

// (kind, group id): 1 when deleted; -1 while objects, child groups, permits or anything else still need the
// group. The trees delete without asking for a right; the right that guards creating the group is checked
// here.
Value groupDel(Session& s, QVector<Value>& a) {
    const ObjectGroupFamily::KindInfo k = requireKind(a[0]);
    const GroupRow g = groupOf(s, k.kind, a[1]);
    if (!g.found || !ObjectGroupFamily::mayWrite(s, k.kind, g.business))
        return Failed;
    const qint64 id = a[1].toInt();
    // Nothing is detached or deleted along with the group: objects must be taken out and child
    // groups moved first.
    if (!References::to(s.db(), QStringLiteral("Obj_Group"), id).isEmpty())
        return Failed;
    s.db().execute(QStringLiteral("DELETE FROM Obj_Group WHERE id_Group = ?"), {id});
    return Value(1);
}

// (kind, object id, var group): 1 when the object now stands in the group; any group of 0 or less (and Null)
// takes it out of its group. -1 for an object or group the user may not touch or a group of another business.
Value setObjectGroup(Session& s, QVector<Value>& a) {
    const ObjectGroupFamily::KindInfo k = requireKind(a[0]);
    if (a[1].isNull() || !a[1].isNumeric())
        return Failed;
    // Looks the business up from the object's own row, in the table the kind names. A null result,
    // with no business to check the right in, is refused.
    const Value business = RightsGuard::businessOf(s, k.table, k.idColumn, a[1]);
    if (business.isNull() || !ObjectGroupFamily::mayWrite(s, k.kind, business))
        return Failed;
    Value group;
    // The group must be of the object's kind and business. An id of 0 or less skips this block and
    // leaves group null, which the update stores as "no group".
    if (!a[2].isNull() && a[2].isNumeric() && a[2].toInt() > 0) {
        const GroupRow g = groupOf(s, k.kind, a[2]);
        if (!g.found || g.business != business.toInt())
            return Failed;
        group = a[2].toInt();
    }
    // Table and column names can't be bound as SQL parameters, so they are inserted as text from
    // kindInfo, while the values are bound.
    s.db().execute(QStringLiteral("UPDATE %1 SET %2 = ?, ver = ver + 1 WHERE %3 = ?")
                       .arg(k.table, k.groupColumn, k.idColumn),
                   {group, a[1].toInt()});
    return Value(1);
}

// Builds one group list. Optional fields are appended to fields and columns in the same step,
// because values are matched to fields by position. Cnt is a subquery, so an empty group is listed
// with 0 instead of dropping out.
ProviderDef groupList(const QString& name, const ObjectGroupFamily::KindInfo& k, bool withRootFlag,
                      bool withParent) {
    QVector<SqlField> fields{{"id_Group", FieldType::Integer},
                             {"Name", FieldType::String, GroupNameSize},
                             {"Cnt", FieldType::Integer}};
    QString columns =
        QStringLiteral("g.id_Group, g.Name, (SELECT COUNT(*) FROM %1 o WHERE o.%2 = g.id_Group)")
            .arg(k.table, k.groupColumn);
    if (withRootFlag) {
        fields.append({"ShowInRoot", FieldType::Boolean});
        columns += QStringLiteral(", g.ShowInRoot");
    }
    if (withParent) {
        fields.append({"PID", FieldType::Integer});
        columns += QStringLiteral(", g.PID");
    }
    // The second arg fills the lowest marker still left, so columns must have its own markers
    // replaced before it is inserted. The join with v_UserBsn returns nothing for a business that
    // isn't the user's.
    return sqlProvider(name, fields,
                       QStringLiteral("SELECT %1 FROM Obj_Group g JOIN v_UserBsn ub ON ub.id_business = "
                                      "g.id_business AND ub.id_User = :session_user "
                                      "WHERE g.GrpKind = %2 AND g.id_business = :id_business "
                                      "ORDER BY g.Name, g.id_Group")
                           .arg(columns)
                           .arg(k.kind));
}

// Which function a kind needs stays the handlers' (mayWrite); the declaration asks for any of them in the
// business written.
Access groupWrite(BusinessOf where) {
    // This is the wider of two checks: holding one of these functions passes the declaration, and
    // mayWrite then asks for the set that fits the kind.
    return Access::write({func::WaresArchiving, func::WareOps, func::FinanceOps, func::Counterparties,
                          func::Reservation},
                         std::move(where))
        .refusedWith(Failed);
}

// "xxx_SetGrp" names its object's table by the kind argument.
QVector<Value> setGrpBusinesses(Session& s, const QVector<Value>& a) {
    // The table depends on the first argument, so a fixed row declaration can't describe it; the
    // row source is built for the call. An unknown kind throws here as well.
    const ObjectGroupFamily::KindInfo k = requireKind(a[0]);
    return AccessCheck::businessesOf(s, BusinessOf::row(1, k.table, k.idColumn), a);
}

} // namespace

// Order of the values: kind, object table, its id column, and the column in it that holds the
// group. A new kind needs a case here and its own list in registerIn.
ObjectGroupFamily::KindInfo ObjectGroupFamily::kindInfo(qint64 kind) {
    switch (kind) {
    case 0:
        return {0, QStringLiteral("Acc_Acc"), QStringLiteral("id_Acc"), QStringLiteral("id_Acc_Group")};
    case 1:
        return {1, QStringLiteral("CA_Repr"), QStringLiteral("id_Repr"), QStringLiteral("id_Repr_Group")};
    case 2:
        return {2, QStringLiteral("MN_Manufact"), QStringLiteral("id_Manufact"),
                QStringLiteral("id_Manufact_Group")};
    case 3:
        return {3, QStringLiteral("WH_WareHouse"), QStringLiteral("id_Warehouse"),
                QStringLiteral("id_Warehouse_Group")};
    default:
        return {};
    }
}

// Null, non-numeric and non-positive businesses are refused before any right is looked up.
// Representatives need one of CounterpartyFuncs, the other kinds one of CatalogFuncs.
bool ObjectGroupFamily::mayWrite(Session& s, int kind, const Value& business) {
    if (business.isNull() || !business.isNumeric() || business.toInt() <= 0 ||
        !RightsGuard::seesBusiness(s, business))
        return false;
    return RightsGuard::requireRight(s, kind == ReprKind ? CounterpartyFuncs : CatalogFuncs,
                                     business.toInt());
}

void ObjectGroupFamily::registerIn(ServiceRegistry& reg) {
    // The two flags follow what the handlers store: PID for accounts alone, and ShowInRoot for
    // each kind except representatives.
    reg.addProvider(groupList(names::provider::dsAccGroup, kindInfo(0), true, true));
    reg.addProvider(groupList(names::provider::dsReprGroup, kindInfo(1), false, false));
    reg.addProvider(groupList(names::provider::dsMNGroup, kindInfo(2), true, false));
    reg.addProvider(groupList(names::provider::dsWHGroup, kindInfo(3), true, false));

    const QString group = QStringLiteral("Группа");
    reg.addMethod({.name = names::method::xxx_Group_Check_v2,
                   .minArgs = 4,
                   .maxArgs = 5,
                   .handler = groupCheck,
                   .access = Access::read()});
    // The business is an argument here because the group doesn't exist yet; Edit and Del take it
    // from the group's row instead.
    reg.addMethod({.name = names::method::xxx_Group_Add_v2,
                   .minArgs = 4,
                   .maxArgs = 5,
                   .handler = groupAdd,
                   .access = groupWrite(BusinessOf::arg(1))
                                 .withRef(1, "Bsn_Business", "id_business", "Бизнес", "id_business")
                                 .withRef(4, "Obj_Group", "id_Group", group, "id_business", true)});
    reg.addMethod({.name = names::method::xxx_Group_Edit_v2,
                   .minArgs = 4,
                   .maxArgs = 5,
                   .handler = groupEdit,
                   .access = groupWrite(BusinessOf::row(1, "Obj_Group", "id_Group"))
                                 .withRef(4, "Obj_Group", "id_Group", group, "id_business", true)});
    reg.addMethod({.name = names::method::xxx_Group_Del_v2,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = groupDel,
                   .access = groupWrite(BusinessOf::row(1, "Obj_Group", "id_Group"))});
    // The access is computed from the object being moved, not from the group, since the group may
    // be null or 0 when the object is taken out.
    reg.addMethod({.name = names::method::xxx_SetGrp,
                   .minArgs = 3,
                   .maxArgs = 3,
                   .handler = setObjectGroup,
                   .access = groupWrite(BusinessOf::computed(setGrpBusinesses))
                                 .withRef(2, "Obj_Group", "id_Group", group, "id_business", true)});
}

} // namespace ravel::server
