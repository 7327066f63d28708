/*
 * Serves reservation lines as a read-only provider. Opening it checks the parameters, builds one
 * SELECT whose conditions depend on which parameters are set, binds the values and streams the
 * rows to the sink. The field list and the selected columns are written separately and must stay
 * in the same order.
 */
#include "server/main/archive/RezFamily.h"

#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/connection/Session.h"

namespace ravel::server {

namespace {

// The archive row of each reservation line, then what the reservation views add to it.
QVector<SqlField> rezFields() {
    // The six fields added here match, in order, the six expressions that follow the archive
    // columns in the SELECT of goodsRez; a change to one needs the same change in the other.
    QVector<SqlField> fields = ArcRowShape::fields();
    fields.append({QStringLiteral("HasDept"), FieldType::Boolean});
    fields.append({QStringLiteral("WareDept"), FieldType::Float});
    fields.append({QStringLiteral("OrdNum"), FieldType::Integer});
    fields.append({QStringLiteral("AmountOperReal"), FieldType::Float});
    fields.append({QStringLiteral("ReprName_1"), FieldType::String, 255});
    fields.append({QStringLiteral("ReprID_Main_1"), FieldType::Integer});
    return fields;
}

// A filter parameter: Null restricts nothing.
const char* const Filters[][2] = {
    {"@id_business", "a.id_business"},   {"@id_ContrAgent", "a.id_ContrAgent"},
    {"@id_Goods", "a.id_Goods"},         {"@id_Repr", "a.id_Repr"},
    {"@id_Warehouse", "a.id_Warehouse"}, {"@id_Manufact", "a.id_Manufact"},
};

// The fault text names both the parameter and the provider, so a bad date can be traced to the
// request that sent it.
Value dateParam(const Params& p, const QString& name) {
    const Value v = paramValue(p, name);
    return arg::date(v, fault::parameter(name, names::provider::dsGoodsRez));
}

// "dsGoodsRez": the live reservation lines (kind 201) the user sees, one row per line. "WareDept" is what is
// reserved and not yet issued by visaed shipments, in the line's own measure, so that "AmountOper" minus it
// is what was shipped; "@HasDept" True keeps the lines with something left, False the fully shipped ones.
ProviderDef goodsRez() {
    ProviderDef def;
    def.name = names::provider::dsGoodsRez;
    def.open = [](Session& s, Params& params, RowSink& sink) {
        // Built on the first open and shared by later ones, as the field list depends on no
        // parameter.
        static const QVector<FieldDef> fields = fieldDefs(rezFields());
        const Value user = paramValue(params, QStringLiteral("@id_user"));
        // The parameter can only confirm the session's user: Null is accepted, another id is
        // refused, and the query is bound to the session's own id either way.
        if (!user.isNull() && (!user.isNumeric() || user.toInt() != s.userId()))
            throw ServerFault(
                QStringLiteral("dsGoodsRez: \"@id_user\" может быть только пользователем сеанса"));
        // WareDept is divided by the line's RealKoef, so 24 base units at 12 per measure show as
        // 2; a zero or Null RealKoef divides by 1. The LEFT JOIN keeps lines that have no
        // representative.
        QString sql = QStringLiteral("SELECT ") + ArcRowShape::columns(QStringLiteral("a")) +
                      withKinds(QStringLiteral(
                          ", z.HasDept, z.WareDept / COALESCE(NULLIF(a.RealKoef, 0), 1), a.OrdNum, "
                          "a.AmountOperBaseMS, r.Name, r.ID_Main "
                          "FROM v_ArcRow a JOIN v_OpLive l ON l.id_Oper = a.id_Oper "
                          "JOIN v_Rez z ON z.id_OperWare = a.id_OperWare "
                          "LEFT JOIN CA_Repr r ON r.id_Repr = a.id_Repr "
                          "WHERE a.is_Mirr = 0 AND a.OperVid = {Reservation} AND a.Deleted = 0 AND ")) +
                      ArcRowShape::visibleTo(QStringLiteral("a"), QStringLiteral(":u"));
        QVector<QPair<QString, Value>> bound;
        for (const auto& [param, column] : Filters) {
            const Value v = paramValue(params, QString::fromLatin1(param));
            if (v.isNull())
                continue;
            if (!v.isNumeric())
                throw ServerFault(QStringLiteral("dsGoodsRez: \"%1\" не число").arg(QLatin1String(param)));
            // Marks are numbered by the filters actually set, so with only goods and warehouse
            // given they are :f0 and :f1. Column names come from the fixed table and values are
            // bound, so no request text enters the SQL.
            const QString mark = QStringLiteral(":f") + QString::number(bound.size());
            sql += QStringLiteral(" AND %1 = %2").arg(QLatin1String(column), mark);
            bound.append({mark, Value(v.toInt())});
        }
        // Both bounds are inclusive and independent, so either may be left Null for an open range.
        const Value from = dateParam(params, QStringLiteral("@DateFrom"));
        const Value to = dateParam(params, QStringLiteral("@DateTo"));
        if (!from.isNull()) {
            sql += QStringLiteral(" AND a.DateCreate >= :from");
            bound.append({QStringLiteral(":from"), from});
        }
        if (!to.isNull()) {
            sql += QStringLiteral(" AND a.DateCreate <= :to");
            bound.append({QStringLiteral(":to"), to});
        }
        const Value dept = paramValue(params, QStringLiteral("@HasDept"));
        if (!dept.isNull()) {
            sql += QStringLiteral(" AND z.HasDept = :dept");
            bound.append({QStringLiteral(":dept"), Value(dept.toBool() ? 1 : 0)});
        }
        // The two ids after the date give lines of the same moment a fixed order and keep the
        // lines of one operation together.
        sql += QStringLiteral(" ORDER BY a.DateCreate, a.id_Oper, a.id_OperWare");
        Statement st = s.db().prepare(sql);
        st.bind(":u", Value(s.userId()));
        // Each mark was recorded along with the condition that uses it, so only marks present in
        // the SQL are bound.
        for (const auto& [mark, value] : bound)
            st.bind(mark, value);
        streamRows(st, fields, sink);
    };
    return def;
}

} // namespace

void RezFamily::registerIn(ServiceRegistry& reg) {
    reg.addProvider(goodsRez());
}

} // namespace ravel::server
