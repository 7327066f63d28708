#include "server/main/costing/InvFact.h"

#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/costing/InvCommon.h"
#include "server/main/service/SentNumber.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/Session.h"
#include "server/main/service/SqlProvider.h"

#include <optional>

namespace ravel::server {

namespace {

using namespace inv;

// "@TM" of "dsBuh": the kinds of rows the accounting report asks for.
constexpr qint64 ProductsReport = 1;
constexpr qint64 MaterialsReport = 2;
constexpr qint64 PricesReport = 10;
constexpr qint64 UnitCostReport = 13;
constexpr qint64 PlatesRow = 110;
constexpr qint64 ProductsRow = 120;

const QString FinishedProductName = QStringLiteral("Готовая продукция");
const QString PlatesName = QStringLiteral("Клише");

QString measureName() {
    return QStringLiteral("COALESCE(m.ShortName, m.Name)");
}

// A whole parameter; none when Null, blank or not a whole number.
std::optional<qint64> wholeParam(const Params& params, const QString& name) {
    qint64 n = 0;
    if (SentNumber::wholeOf(paramValue(params, name), &n) != SentNumber::Status::Number)
        return std::nullopt;
    return n;
}

void runFact(Session& s, const QString& sql, const QVector<SqlField>& fields, const QString& number,
             std::initializer_list<Value> extra, RowSink& sink) {
    const QVector<FieldDef> defs = fieldDefs(fields);
    if (number.isEmpty()) {
        sink.fields(defs);
        return;
    }
    Statement st = s.db().prepare(sql);
    Row binds{Value(number), Value(s.userId())};
    for (const Value& v : extra)
        binds.append(v);
    st.bindAll(binds);
    streamRows(st, defs, sink);
}

ProviderDef receivedByManufactures() {
    const QVector<SqlField> fields{{QStringLiteral("id_Goods"), FieldType::Integer},
                                   {QStringLiteral("id_Manufact_Ext"), FieldType::Integer},
                                   {QStringLiteral("AmountOper"), FieldType::Float},
                                   {QStringLiteral("Name"), FieldType::String, 255}};
    const QString sql =
        InvFact::linesCte() +
        QStringLiteral("SELECT * FROM (SELECT f.id_Goods, f.RecvMN, SUM(f.Qty), g.Name, 0 AS grp "
                       "FROM ord_line f JOIN PL_Goods g ON g.id_Goods = f.id_Goods "
                       "JOIN MN_Manufact mn ON mn.id_Manufact = f.RecvMN "
                       "WHERE (?3 IS NULL OR f.RecvMN = ?3) GROUP BY f.id_Goods, f.RecvMN "
                       "UNION ALL SELECT -1, NULL, SUM(f.Qty), ?4, 1 FROM ord_line f WHERE ?3 IS NULL AND ") +
        InvFact::productsOf() + QStringLiteral(" HAVING COUNT(*) > 0) ORDER BY grp, 2, 4, 1");
    ProviderDef def;
    def.name = names::provider::dsInvWare2;
    def.open = [fields, sql](Session& s, Params& params, RowSink& sink) {
        const QString number = paramValue(params, QStringLiteral("@OPComment")).toString().trimmed();
        const std::optional<qint64> mn = wholeParam(params, QStringLiteral("@id_Manufact"));
        runFact(s, sql, fields, number, {mn && *mn > 0 ? Value(*mn) : Value(), Value(FinishedProductName)},
                sink);
    };
    return def;
}

ProviderDef accountingReport() {
    const QVector<SqlField> fields{{QStringLiteral("id_Goods"), FieldType::Integer},
                                   {QStringLiteral("Id_Ctg_Goods"), FieldType::Integer},
                                   {QStringLiteral("id_Measure"), FieldType::Integer},
                                   {QStringLiteral("Amount"), FieldType::Float},
                                   {QStringLiteral("Summ"), FieldType::Float},
                                   {QStringLiteral("DateCreate"), FieldType::DateTime},
                                   {QStringLiteral("GName"), FieldType::String, 255},
                                   {QStringLiteral("MSName"), FieldType::String, 255},
                                   {QStringLiteral("S_ord"), FieldType::Integer}};
    const QString wares = QStringLiteral(" FROM ord_line f JOIN PL_Goods g ON g.id_Goods = f.id_Goods "
                                         "LEFT JOIN PL_Measure m ON m.id_Measure = g.id_Measure WHERE ");
    const QString columns = QStringLiteral("SELECT f.id_Goods, g.id_Ctg_Goods, g.id_Measure, SUM(f.Qty), "
                                           "SUM(f.Cost), %1, g.Name, ") +
                            measureName() + QStringLiteral(", NULL");
    const QString materials = InvFact::linesCte() + columns.arg(QStringLiteral("NULL")) + wares +
                              InvFact::materialsOf() +
                              QStringLiteral(" GROUP BY f.id_Goods ORDER BY g.Name, f.id_Goods");
    const QString products =
        InvFact::linesCte() + columns.arg(QStringLiteral("day_of(f.DateCreate) * 86400000")) + wares +
        InvFact::productsOf() +
        QStringLiteral(" GROUP BY f.id_Goods, day_of(f.DateCreate) ORDER BY g.Name, f.id_Goods, 6");
    const QString prices =
        InvFact::linesCte() +
        QStringLiteral(
            "SELECT NULL, NULL, NULL, COALESCE(SUM(f.Qty), 0), COALESCE(SUM(f.Cost), 0), NULL, ?3, "
            "NULL, %1 FROM ord_line f JOIN PL_Goods g ON g.id_Goods = f.id_Goods "
            "WHERE g.id_Ctg_Goods = %2 AND ")
            .arg(PlatesRow)
            .arg(SemiFinishedCategory) +
        InvFact::materialsOf() +
        QStringLiteral(
            " UNION ALL SELECT NULL, NULL, NULL, COALESCE(SUM(f.Qty), 0), COALESCE(SUM(f.Cost), 0), "
            "NULL, ?4, NULL, %1 FROM ord_line f WHERE ")
            .arg(ProductsRow) +
        InvFact::productsOf();
    const QString unitCost =
        InvFact::linesCte() +
        QStringLiteral("SELECT NULL, NULL, NULL, (SELECT COALESCE(SUM(f.Qty), 0) FROM ord_line f WHERE ") +
        InvFact::productsOf() + QStringLiteral("), (SELECT COALESCE(SUM(f.Cost), 0) FROM ord_line f WHERE ") +
        InvFact::materialsOf() + QStringLiteral("), NULL, NULL, NULL, NULL");
    ProviderDef def;
    def.name = names::provider::dsBuh;
    def.open = [=](Session& s, Params& params, RowSink& sink) {
        const QString number = InvFact::orderNumber(s, params);
        switch (wholeParam(params, QStringLiteral("@TM")).value_or(0)) {
        case MaterialsReport:
            return runFact(s, materials, fields, number, {}, sink);
        case ProductsReport:
            return runFact(s, products, fields, number, {}, sink);
        case PricesReport:
            return runFact(s, prices, fields, number, {Value(PlatesName), Value(FinishedProductName)}, sink);
        case UnitCostReport:
            return runFact(s, unitCost, fields, number, {}, sink);
        default:
            return runFact(s, QString(), fields, QString(), {}, sink);
        }
    };
    return def;
}

} // namespace

QString InvFact::orderNumber(Session& s, const Params& params) {
    const Value sent = paramValue(params, QStringLiteral("@PrjNum"));
    qint64 n = 0;
    switch (SentNumber::wholeOf(sent, &n)) {
    case SentNumber::Status::Number:
        return QString::number(n);
    case SentNumber::Status::Empty:
        break;
    default:
        return sent.toString().trimmed();
    }
    const std::optional<qint64> order = wholeParam(params, QStringLiteral("@id_Project"));
    if (!order || *order <= 0)
        return QString();
    const Value stored = s.db().scalar(
        QStringLiteral("SELECT PrjNum FROM Inv_Project WHERE id_Project = ? AND id_business = ?"),
        {*order, CostingBusiness});
    return stored.isNull() ? QString() : QString::number(stored.toInt());
}

QString InvFact::linesCte() {
    // Incoming, the own place receives and the second one gives; outgoing, the other way round.
    return QStringLiteral(
               "WITH ord_line AS (SELECT w.id_Goods, COALESCE(w.AmountOperBaseMS, w.AmountOper) AS Qty, "
               "w.AmountOper * w.PriceInv_m4 / 10000.0 * COALESCE(o.RateInv, 1) / "
               "COALESCE(NULLIF(o.RateMain, 0), 1) AS Cost, "
               "CASE WHEN o.OperTypeIn <> 0 THEN o.id_Manufact ELSE o.id_Manufact_Ext END AS RecvMN, "
               "CASE WHEN o.OperTypeIn <> 0 THEN o.id_Warehouse ELSE o.id_Warehouse_Ext END AS RecvWH, "
               "CASE WHEN o.OperTypeIn <> 0 THEN o.id_Manufact_Ext ELSE o.id_Manufact END AS GiveMN, "
               "CASE WHEN o.OperTypeIn <> 0 THEN o.id_Warehouse_Ext ELSE o.id_Warehouse END AS GiveWH, "
               "o.id_ContrAgent, o.DateCreate "
               "FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = o.id_Oper "
               "WHERE o.id_business = %1 AND trim(o.OpComment) = ?1 AND o.OperVid = 1 AND o.Deleted = 0 "
               "AND o.HidedOper = 0 AND EXISTS (SELECT 1 FROM v_UserBsn ub WHERE ub.id_business = "
               "o.id_business "
               "AND ub.id_User = ?2)) ")
        .arg(CostingBusiness);
}

QString InvFact::materialsOf() {
    return QStringLiteral("(f.RecvMN IS NOT NULL AND (f.GiveWH IS NOT NULL OR (f.GiveMN IS NULL AND "
                          "f.id_ContrAgent IS NOT NULL)))");
}

QString InvFact::productsOf() {
    return QStringLiteral("(f.RecvWH IS NOT NULL AND f.GiveMN IS NOT NULL)");
}

void InvFact::registerIn(ServiceRegistry& reg) {
    reg.addProvider(receivedByManufactures());
    reg.addProvider(accountingReport());
}

} // namespace ravel::server
