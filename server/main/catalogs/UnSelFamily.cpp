#include "server/main/catalogs/UnSelFamily.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/DbError.h"
#include "server/db/Statement.h"
#include "server/db/Transaction.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/References.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"

namespace ravel::server {

namespace {

// A catalog table as the approval window and the relink methods number it.
struct CatalogTable {
    int objId; // "ObjID" of "dsNewObj"; 0 when the table is only relinked
    const char* table;
    const char* key;
    const char* label; // what a row is, for messages
};

// Objects that wait for approval, by "ObjID".
constexpr CatalogTable ApprovalTables[] = {
    {2, "Acc_Acc", "id_Acc", "Счет"},           {4, "WH_WareHouse", "id_Warehouse", "Склад"},
    {5, "CA_Repr", "id_Repr", "Представитель"}, {6, "MN_Manufact", "id_Manufact", "Производство"},
    {8, "PL_Goods", "id_Goods", "Товар"},       {12, "PL_ctg_Goods", "id_Ctg_Goods", "Категория товаров"},
};

const CatalogTable* approvalTable(const Value& objId) {
    if (!objId.isNumeric())
        return nullptr;
    for (const CatalogTable& t : ApprovalTables)
        if (t.objId == objId.toInt())
            return &t;
    return nullptr;
}

bool isId(const Value& v) {
    return v.isNumeric() && v.toInt() > 0;
}

// The business of a row awaiting approval; Null otherwise. The right to approve there is declared.
Value awaitingBusiness(Session& s, const CatalogTable& t, const Value& id) {
    if (!isId(id))
        return Value();
    const QVector<Row> rows = s.db().query(
        QStringLiteral("SELECT id_business FROM %1 WHERE %2 = ? AND ID_Main IS NULL").arg(t.table, t.key),
        {id.toInt()});
    return rows.size() == 1 ? rows.first()[0] : Value();
}

// "CH_Checked", "CH_Deleted": the table comes from the "ObjID" argument, so no fixed table names the
// business; an unknown kind is left to the handler, which answers 0.
QVector<Value> approvalBusiness(Session& s, const QVector<Value>& a) {
    const CatalogTable* t = approvalTable(a[1]);
    if (!t || !isId(a[0]))
        return {Value()};
    const QVector<Row> rows = s.db().query(
        QStringLiteral("SELECT id_business FROM %1 WHERE %2 = ?").arg(t->table, t->key), {a[0].toInt()});
    if (rows.isEmpty())
        throw ServerFault(fault::noSuchRow(QString::fromUtf8(t->label), a[0].toInt()));
    return {rows.first()[0]};
}

// "CH_Checked" (id, ObjID): 1 when the object was approved.
Value approve(Session& s, QVector<Value>& a) {
    const CatalogTable* t = approvalTable(a[1]);
    if (!t || awaitingBusiness(s, *t, a[0]).isNull())
        return Value(0);
    s.db().execute(
        QStringLiteral("UPDATE %1 SET ID_Main = %2, ver = ver + 1 WHERE %2 = ?").arg(t->table, t->key),
        {a[0].toInt()});
    // A counterparty created awaiting approval (by an import) has no row of its own here: it is approved
    // with its representative.
    if (t->objId == 5)
        s.db().execute(
            QStringLiteral("UPDATE CA_ContrAgent SET ID_Main = id_ContrAgent, ver = ver + 1 WHERE "
                           "ID_Main IS NULL AND id_ContrAgent = (SELECT id_ContrAgent FROM CA_Repr "
                           "WHERE id_Repr = ?)"),
            {a[0].toInt()});
    return Value(1);
}

// "CH_Deleted" (id, ObjID): 1 when the new object was deleted. A representative takes its own comments and
// contacts along; anything else still referring to the object keeps it.
Value deleteNew(Session& s, QVector<Value>& a) {
    const CatalogTable* t = approvalTable(a[1]);
    if (!t || awaitingBusiness(s, *t, a[0]).isNull())
        return Value(0);
    Transaction tr(s.db());
    if (t->objId == 5) {
        s.db().execute(QStringLiteral("DELETE FROM CA_Comment WHERE id_Repr = ?"), {a[0].toInt()});
        s.db().execute(QStringLiteral("DELETE FROM CA_Contact WHERE id_Repr = ?"), {a[0].toInt()});
    }
    if (!References::to(s.db(), QLatin1String(t->table), a[0].toInt()).isEmpty())
        return Value(0);
    s.db().execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t->table, t->key), {a[0].toInt()});
    tr.commit();
    return Value(1);
}

struct Reference {
    QString table;
    QString column;
    bool versioned; // the row carries "ver", raised on every write
};

// Every column of the database that refers to table, found from the declared foreign keys so that the
// tables of later migrations (operations, documents, budgets) are relinked without being listed here.
QVector<Reference> referencesTo(Database& db, const QString& table) {
    QVector<Reference> out;
    const QVector<Row> rows =
        db.query(QStringLiteral(
                     "SELECT m.name, f.\"from\", "
                     "EXISTS (SELECT 1 FROM pragma_table_info(m.name) c WHERE c.name = 'ver') "
                     "FROM sqlite_master m JOIN pragma_foreign_key_list(m.name) f "
                     "WHERE m.type = 'table' AND f.\"table\" = ? COLLATE NOCASE ORDER BY m.name, f.\"from\""),
                 {table});
    for (const Row& r : rows)
        out.append({r[0].toString(), r[1].toString(), r[2].toInt() != 0});
    return out;
}

// "LNK_Acc", "LNK_Warehouse", "LNK_Manufact", "LNK_Repr", "LNK_Goods" (var old id, var new id): every use of
// the old object (operations, lines, permits, comments...) is pointed at the new one and the old object,
// which must still await approval, is deleted; all in one transaction. The target must be another object
// of the same business: an operation never refers to an object of another business.
Value relink(Session& s, QVector<Value>& a, const CatalogTable& t) {
    if (!isId(a[0]) || !isId(a[1]) || a[0].toInt() == a[1].toInt())
        return Value(0);
    const Value business = awaitingBusiness(s, t, a[0]);
    if (business.isNull())
        return Value(0);
    const Value target = RightsGuard::businessOf(s, t.table, t.key, a[1]);
    if (target.isNull() || target.toInt() != business.toInt())
        return Value(0);
    Transaction tr(s.db());
    try {
        // Operations keep a copy of their representative's counterparty; a relinked one takes the target's.
        if (QLatin1String(t.table) == QLatin1String("CA_Repr"))
            s.db().execute(
                QStringLiteral("UPDATE op_Oper2 SET id_ContrAgent = (SELECT id_ContrAgent FROM CA_Repr "
                               "WHERE id_Repr = ?) WHERE id_Repr = ?"),
                {a[1].toInt(), a[0].toInt()});
        for (const Reference& r : referencesTo(s.db(), t.table)) {
            const QString bump = r.versioned ? QStringLiteral(", ver = ver + 1") : QString();
            s.db().execute(QStringLiteral("UPDATE %1 SET %2 = ?%3 WHERE %2 = ?").arg(r.table, r.column, bump),
                           {a[1].toInt(), a[0].toInt()});
        }
        s.db().execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t.table, t.key), {a[0].toInt()});
    } catch (const DbError&) {
        return Value(0);
    }
    tr.commit();
    return Value(1);
}

// The name of one object of v_Obj the user sees; empty otherwise.
Value objectName(Session& s, QVector<Value>& a, int kind) {
    if (!a[0].isNumeric())
        return QString();
    const QVector<Row> rows = s.db().query(
        QStringLiteral("SELECT o.Name FROM v_Obj o JOIN v_UserBsn ub ON ub.id_business = o.id_bsn "
                       "AND ub.id_User = ? WHERE o.id_Obj = ? AND o.ID = ?"),
        {s.userId(), kind, a[0].toInt()});
    return rows.isEmpty() ? Value(QString()) : Value(rows.first()[0].toString());
}

// "dsObj": "@id_Obj" the kind, "@Name" a text the name contains (Null: any), "@ID" one object (Null: any).
// Objects of the businesses the user sees; an isPPP user sees only the accounts and counterparties his
// permits name.
ProviderDef anyObjectList() {
    return sqlProvider(
        names::provider::dsObj,
        {{"ID", FieldType::Integer}, {"Name", FieldType::String, 255}, {"id_bsn", FieldType::Integer}},
        QStringLiteral(
            "SELECT o.ID, o.Name, o.id_bsn FROM v_Obj o "
            "JOIN v_UserBsn ub ON ub.id_business = o.id_bsn AND ub.id_User = :session_user "
            "WHERE o.id_Obj = :id_Obj AND (:Name IS NULL OR instr(fold(o.Name), fold(:Name)) > 0) "
            "AND (:ID IS NULL OR o.ID = :ID) "
            "AND (o.id_Obj NOT IN (2, 5) OR (SELECT isPPP FROM Usr_User WHERE id_User = :session_user) = 0 "
            "     OR EXISTS (SELECT 1 FROM v_UserObj uo WHERE uo.id_User = :session_user "
            "                AND uo.ObjKind = o.id_Obj AND uo.ID = o.ID)) "
            "ORDER BY fold(o.Name), o.ID"));
}

// "dsNewObj": "@id_business"; the objects awaiting approval there, for a holder of the approval function.
ProviderDef newObjects() {
    ProviderDef def;
    def.name = names::provider::dsNewObj;
    const QVector<FieldDef> fields = fieldDefs({{"ObjID", FieldType::Integer},
                                                {"ObjName", FieldType::String, 50},
                                                {"ID", FieldType::Integer},
                                                {"id_business", FieldType::Integer},
                                                {"Name", FieldType::String, 255},
                                                {"ShortName", FieldType::String, 50},
                                                {"ExtInfo", FieldType::String, 255},
                                                {"Flag", FieldType::Boolean, 0, 0}});
    def.open = [fields](Session& s, Params& params, RowSink& sink) {
        const Value business = paramValue(params, QStringLiteral("@id_business"));
        const bool allowed = business.isNumeric() && RightsGuard::requireRight(s, {ApprovalFunc}, business);
        Statement st = s.db().prepare(QStringLiteral(
            "SELECT ObjID, ObjName, ID, id_business, Name, ShortName, ExtInfo, 0 FROM v_NewObj "
            "WHERE id_business = ? AND ? = 1 ORDER BY ObjID, fold(Name), ID"));
        st.bindAll({business.isNumeric() ? Value(business.toInt()) : Value(), Value(allowed ? 1 : 0)});
        streamRows(st, fields, sink);
    };
    return def;
}

} // namespace

void UnSelFamily::registerIn(ServiceRegistry& reg) {
    reg.addProvider(anyObjectList());
    reg.addProvider(newObjects());
    const Access approval =
        Access::write({ApprovalFunc}, BusinessOf::computed(approvalBusiness)).refusedWith(Value(0));
    reg.addMethod({.name = names::method::CH_Checked,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = approve,
                   .access = approval});
    reg.addMethod({.name = names::method::CH_Deleted,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = deleteNew,
                   .access = approval});

    static const CatalogTable Relinked[] = {
        {0, "Acc_Acc", "id_Acc", "Счет"},
        {0, "WH_WareHouse", "id_Warehouse", "Склад"},
        {0, "MN_Manufact", "id_Manufact", "Производство"},
        {0, "CA_Repr", "id_Repr", "Представитель"},
        {0, "PL_Goods", "id_Goods", "Товар"},
    };
    const QLatin1StringView relinkNames[] = {names::method::LNK_Acc, names::method::LNK_Warehouse,
                                             names::method::LNK_Manufact, names::method::LNK_Repr,
                                             names::method::LNK_Goods};
    for (int i = 0; i < 5; ++i) {
        const CatalogTable& t = Relinked[i];
        const QString table = QLatin1String(t.table), key = QLatin1String(t.key);
        // The target must exist in the same business: an operation never names an object of another one.
        reg.addMethod({.name = relinkNames[i],
                       .minArgs = 2,
                       .maxArgs = 2,
                       .handler = [&t](Session& s, QVector<Value>& a) { return relink(s, a, t); },
                       .access = Access::write({ApprovalFunc}, BusinessOf::row(0, table, key))
                                     .refusedWith(Value(0))
                                     .withRef(1, table, key, QString::fromUtf8(t.label),
                                              QStringLiteral("id_business"), true)});
    }

    const std::pair<QLatin1StringView, int> nameMethods[] = {
        {names::method::GetAccName, 2},       {names::method::GetWHName, 3},
        {names::method::GetMNName, 4},        {names::method::GetReprName, 7},
        {names::method::GetCAName, 5},        {names::method::GetCAGroupName, 6},
        {names::method::GetAccGroupName, 10}, {names::method::GetWHGroupName, 11}};
    for (const auto& [name, kind] : nameMethods) {
        const int k = kind;
        reg.addMethod({.name = name,
                       .minArgs = 1,
                       .maxArgs = 1,
                       .handler = [k](Session& s, QVector<Value>& a) { return objectName(s, a, k); },
                       .access = Access::read()});
    }
}

ProviderDef UnSelFamily::objectList() {
    return anyObjectList();
}

} // namespace ravel::server
