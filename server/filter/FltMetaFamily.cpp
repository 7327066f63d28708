#include "server/filter/FltMetaFamily.h"

#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/filter/FilterUniverse.h"
#include "server/main/catalogs/UnSelFamily.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/SentNumber.h"

namespace ravel::server {

namespace {

// The kinds v_Obj lists, named for the user only in a business he sees.
constexpr int LastCatalogKind = 15;
// Object names are asked for the universe the filter window works in.
constexpr int NamedUniverse = 1;

ProviderDef relations() {
    return sqlProvider(names::provider::dsGetObj,
                       {{"id_Obj", FieldType::Integer},
                        {"ID_Rel", FieldType::Integer},
                        {"id_RelParent", FieldType::Integer},
                        {"RelName", FieldType::String, 255},
                        {"isDetail", FieldType::Boolean},
                        {"TableName", FieldType::String, 64},
                        {"RelField", FieldType::String, 64},
                        {"KeyField", FieldType::String, 64},
                        {"MinLen", FieldType::Integer},
                        {"ExtID", FieldType::Integer},
                        {"isExtParam", FieldType::Boolean},
                        {"NameField", FieldType::String, 64}},
                       QStringLiteral("SELECT id_Obj, ID_Rel, id_RelParent, RelName, isDetail, TableName, "
                                      "RelField, KeyField, MinLen, ExtID, isExtParam, NameField FROM FLT_Obj "
                                      "WHERE id_univ = :id_univ ORDER BY ID_Rel"));
}

ProviderDef properties() {
    return sqlProvider(names::provider::dsGetUnivPropList,
                       {{"id_Obj", FieldType::Integer},
                        {"id_Prop", FieldType::Integer},
                        {"FieldName", FieldType::String, 64},
                        {"NeedAlias", FieldType::Boolean},
                        {"FieldType", FieldType::String, 10},
                        {"FieldDescr", FieldType::String, 255}},
                       QStringLiteral("SELECT id_Obj, id_Prop, FieldName, NeedAlias, FieldType, FieldDescr "
                                      "FROM FLT_Prop WHERE id_univ = :id_univ ORDER BY id_Prop"));
}

// The extra-data columns a business named, for a user who sees it.
ProviderDef extraNames() {
    return sqlProvider(
        names::provider::dsOperExtDataNamez,
        {{"Type", FieldType::Integer},
         {"NumPrm", FieldType::Integer},
         {"Visible", FieldType::Boolean},
         {"ParName", FieldType::String, 100}},
        QStringLiteral("SELECT n.Type, n.NumPrm, n.Visible, n.ParName FROM OP_Oper_ExtDataNames n "
                       "JOIN v_UserBsn ub ON ub.id_business = n.id_business "
                       "AND ub.id_User = :session_user WHERE n.id_business = :id_business "
                       "ORDER BY n.Type, n.NumPrm"));
}

// The rows of a relation's own table (currencies, users, distributions: kinds the catalog's list has not),
// as "dsObj" rows, keyed `:key` when given; a table of a business shows the rows of the businesses the user
// sees. The names are the universe's own.
QString namedRowsSql(Session& s, const FltRelation& r, const QString& extra) {
    const bool ofBusiness =
        s.db().columnsOf(r.table).contains(QStringLiteral("id_business"), Qt::CaseInsensitive);
    return QStringLiteral("SELECT t.%1, t.%2, %3 FROM %4 t WHERE %5%6 ORDER BY fold(t.%2), t.%1")
        .arg(r.keyField, r.nameField, ofBusiness ? QStringLiteral("t.id_business") : QStringLiteral("NULL"),
             r.table, extra,
             ofBusiness ? QStringLiteral(" AND EXISTS (SELECT 1 FROM v_UserBsn ub WHERE ub.id_User = :u AND "
                                         "ub.id_business = t.id_business)")
                        : QStringLiteral(" AND :u IS NOT NULL"));
}

// (kind, id, out name): 1 and the name when the object exists and the user may see it, else 0.
Value objectName(Session& s, QVector<Value>& a) {
    qint64 kind = 0;
    qint64 id = 0;
    if (SentNumber::wholeOf(a[0], &kind) != SentNumber::Status::Number ||
        SentNumber::wholeOf(a[1], &id) != SentNumber::Status::Number)
        return Value(0);
    QVector<Row> rows;
    if (kind >= 1 && kind <= LastCatalogKind) {
        rows = s.db().query(QStringLiteral("SELECT o.Name FROM v_Obj o JOIN v_UserBsn ub ON ub.id_business = "
                                           "o.id_bsn AND ub.id_User = ? WHERE o.id_Obj = ? AND o.ID = ?"),
                            {s.userId(), kind, id});
    } else {
        const FilterUniverse u = FilterUniverse::load(s.db(), NamedUniverse);
        const FltRelation* r = u.namedOfKind(kind);
        if (!r)
            return Value(0);
        Statement st = s.db().prepare(namedRowsSql(s, *r, QStringLiteral("t.%1 = :key").arg(r->keyField)));
        st.bind(":key", Value(id));
        st.bind(":u", Value(s.userId()));
        if (st.step())
            rows.append({st.column(1)});
    }
    if (rows.isEmpty())
        return Value(0);
    a[2] = Value(rows.first()[0].toString());
    return Value(1);
}

// "dsObj" of the filter object: the catalog objects as the main object lists them; for a kind the catalog's
// list has not, the rows of its relation's table; for an extra-data parameter's kind, the whole numbers its
// slot holds in the operations the user sees ("ID" the number, "Name" its text). So every condition's
// values are chosen as an object's.
ProviderDef objectsAndSlotValues() {
    ProviderDef def = UnSelFamily::objectList();
    const auto catalog = def.open;
    def.open = [catalog](Session& s, Params& params, RowSink& sink) {
        qint64 kind = 0;
        const bool numbered = SentNumber::wholeOf(paramValue(params, QStringLiteral("@id_Obj")), &kind) ==
                              SentNumber::Status::Number;
        const FilterUniverse u = FilterUniverse::load(s.db(), NamedUniverse);
        const FltRelation* ext = numbered ? u.extParamOfKind(kind) : nullptr;
        const FltRelation* named = numbered && kind > LastCatalogKind ? u.namedOfKind(kind) : nullptr;
        if (!ext && !named)
            return catalog(s, params, sink);
        static const QVector<FieldDef> fields = fieldDefs(
            {{"ID", FieldType::Integer}, {"Name", FieldType::String, 255}, {"id_bsn", FieldType::Integer}});
        const Value name = paramValue(params, QStringLiteral("@Name"));
        const Value id = paramValue(params, QStringLiteral("@ID"));
        if (!ext) {
            Statement st = s.db().prepare(namedRowsSql(
                s, *named,
                QStringLiteral(
                    "(:name IS NULL OR instr(fold(t.%1), fold(:name)) > 0) AND (:id IS NULL OR t.%2 = :id)")
                    .arg(named->nameField, named->keyField)));
            st.bind(":u", Value(s.userId()));
            st.bind(":name", name.isNull() ? Value() : Value(name.toString()));
            st.bind(":id", id.isNull() ? Value() : Value(SentNumber::whole(id, QStringLiteral("@ID"))));
            return streamRows(st, fields, sink);
        }
        const int slot = FilterUniverse::extSlot(*ext);
        Statement st = s.db().prepare(
            QStringLiteral(
                "SELECT DISTINCT CAST(e.DigVal AS INTEGER), CAST(CAST(e.DigVal AS INTEGER) AS TEXT), "
                "o.id_business FROM op_OperExtData e JOIN op_Oper2 o ON o.id_Oper = e.id_Oper "
                "WHERE e.Type = 1 AND e.NumPrm = :slot AND e.DigVal = CAST(e.DigVal AS INTEGER) "
                "AND o.HidedOper = 0 AND ") +
            ArcRowShape::visibleTo(QStringLiteral("o"), QStringLiteral(":u")) +
            QStringLiteral(
                " AND (:name IS NULL OR instr(CAST(CAST(e.DigVal AS INTEGER) AS TEXT), :name) > 0) "
                "AND (:id IS NULL OR e.DigVal = :id) ORDER BY 1, 3"));
        st.bind(":slot", Value(qint64(slot)));
        st.bind(":u", Value(s.userId()));
        st.bind(":name", name.isNull() ? Value() : Value(name.toString().trimmed()));
        st.bind(":id", id.isNull() ? Value() : Value(SentNumber::whole(id, QStringLiteral("@ID"))));
        streamRows(st, fields, sink);
    };
    return def;
}

} // namespace

void FltMetaFamily::registerIn(ServiceRegistry& reg) {
    reg.addProvider(objectsAndSlotValues());
    reg.addProvider(relations());
    reg.addProvider(properties());
    reg.addProvider(extraNames());
    reg.addMethod({.name = names::method::FLT_ObjGetProp,
                   .minArgs = 3,
                   .maxArgs = 3,
                   .handler = objectName,
                   .access = Access::read()});
}

} // namespace ravel::server
