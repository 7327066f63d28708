/*
 * Totals what a business consumed of each material in one category and sends it as a tree of rows
 * with monthly figures, an average and the stock. Consumption and then warehouse stock are
 * gathered per ware into one array of slots, and wares with nothing to show are dropped. The
 * remaining leaves go to RptTree::build, whose nodes become rows in the order of the field list.
 * The slot layout ties these steps together, so a new figure needs a slot, a field and a row value
 * in the matching place.
 */
#include "server/main/costing/MaterialRpt.h"

#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/costing/RptTree.h"
#include "server/main/costing/WareMovement.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/SqlProvider.h"

namespace ravel::server {

namespace {

// Positions in RptFig::sums. MatMonths has to stay last, because the month columns take the
// RptMonths::Count slots that begin there: month index 2 is at MatMonths + 2.
enum MatSlot { MatTotal, MatPeriod, MatStockQty, MatStockSum, MatAvgYear, MatMonths };
constexpr int MatSlots = MatMonths + RptMonths::Count;

// The order here is the order in which send appends its row values, so the two must change
// together. S_Total takes MatTotal, S_ByPeriod takes MatPeriod, and Avg_Amount and Avg_Price
// describe the stock rather than the consumption.
QVector<FieldDef> materialFields() {
    QVector<SqlField> f{{QStringLiteral("ALEVEL"), FieldType::Integer},
                        {QStringLiteral("ID"), FieldType::AutoInc},
                        {QStringLiteral("id_Measure"), FieldType::Integer},
                        {QStringLiteral("MSCNT"), FieldType::Integer},
                        {QStringLiteral("Name"), FieldType::String, 255},
                        {QStringLiteral("id_Ctg_Goods"), FieldType::Integer},
                        {QStringLiteral("id_BaseCtg_Goods"), FieldType::Integer},
                        {QStringLiteral("id_Goods"), FieldType::Integer},
                        {QStringLiteral("DateFirstOper"), FieldType::DateTime}};
    for (const char* n : {"AvgYear", "S_Total", "AvgTotal", "S_ByPeriod"})
        f.append({QLatin1String(n), FieldType::Float});
    for (int m = 0; m < RptMonths::Count; ++m)
        f.append({RptMonths::field(m, "_Amount"), FieldType::Float});
    f.append({QStringLiteral("MSName"), FieldType::String, 10});
    f.append({QStringLiteral("Avg_Amount"), FieldType::Float});
    f.append({QStringLiteral("Avg_Price"), FieldType::Float});
    return fieldDefs(f);
}

// Finds the category by its upper-cased name, walks down to its subcategories and collects their
// wares. UNION drops ids already found, so the recursion ends even if the categories form a loop.
// A business without such a category gets an empty set.
QSet<qint64> materialsOf(Database& db, qint64 business, const QString& category) {
    Statement st = db.prepare(
        QStringLiteral("WITH RECURSIVE c(id) AS (SELECT id_Ctg_Goods FROM PL_ctg_Goods WHERE id_business = "
                       ":b AND NameKey = :k "
                       "UNION SELECT k.id_Ctg_Goods FROM PL_ctg_Goods k JOIN c ON k.id_BaseCtg_Goods = c.id) "
                       "SELECT g.id_Goods FROM PL_Goods g WHERE g.id_Ctg_Goods IN (SELECT id FROM c)"));
    st.bind(":b", Value(business));
    st.bind(":k", Value(category.toUpper()));
    QSet<qint64> out;
    while (st.step())
        out.insert(st.columnInt(0));
    return out;
}

} // namespace

// A material is consumed when a manufacture receives it from a warehouse, or when a warehouse writes it
// off as an expense. Columns: date, ware, quantity in its base measure.
const char* const MaterialRpt::ConsumedSql =
    "SELECT o.DateCreate, w.id_Goods, COALESCE(w.AmountOperBaseMS, w.AmountOper * COALESCE(w.RealKoef, 1)) "
    "FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = o.id_Oper "
    "WHERE o.id_business = :b AND o.DateCreate <= :to AND o.HidedOper = 0 AND o.Deleted = 0 "
    "AND o.OperVid = 1 AND ((o.OperTypeIn = 1 AND o.id_Manufact IS NOT NULL AND o.id_Warehouse_Ext IS NOT "
    "NULL) "
    "OR (o.OperTypeIn = 0 AND o.id_Warehouse IS NOT NULL AND (o.id_Manufact_Ext IS NOT NULL "
    "OR (o.Koeff = -1 AND o.id_Warehouse_Ext IS NULL AND o.id_Manufact_Ext IS NULL))))";

// The finished products of the period in tonnes: what warehouses receive from manufactures, of wares
// measured in tonnes or kilograms.
const char* const MaterialRpt::ProductTonnesSql =
    "SELECT TOTAL(COALESCE(w.AmountOperBaseMS, w.AmountOper * COALESCE(w.RealKoef, 1)) * "
    "CASE lower(m.ShortName) WHEN 'т' THEN 1.0 WHEN 'кг' THEN 0.001 ELSE 0 END) "
    "FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = o.id_Oper JOIN PL_Goods g ON g.id_Goods = w.id_Goods "
    "JOIN PL_Measure m ON m.id_Measure = g.id_Measure "
    "WHERE o.id_business = :b AND o.DateCreate >= :from AND o.DateCreate <= :to AND o.HidedOper = 0 "
    "AND o.Deleted = 0 AND o.OperVid = 1 AND ((o.OperTypeIn = 1 AND o.id_Warehouse IS NOT NULL "
    "AND o.id_Manufact_Ext IS NOT NULL) OR (o.OperTypeIn = 0 AND o.id_Manufact IS NOT NULL "
    "AND o.id_Warehouse_Ext IS NOT NULL))";

// The returned text is also the search key: materialsOf upper-cases it and compares it with
// NameKey, so changing a spelling here changes which category is found.
QString MaterialRpt::categoryName(Kind kind) {
    return kind == Kind::Auxiliary ? QStringLiteral("Вспомогательные материалы")
                                   : QStringLiteral("Расходные материалы");
}

void MaterialRpt::send(Database& db, qint64 business, Kind kind, const RptMonths& period, qint64 stockDate,
                       RowSink& sink) {
    static const QVector<FieldDef> fields = materialFields();
    // The columns go out before the check for materials, so a business without any still answers
    // an empty table with its fields.
    sink.fields(fields);
    const QSet<qint64> materials = materialsOf(db, business, categoryName(kind));
    if (materials.isEmpty())
        return;
    QHash<qint64, RptFig> leaves;
    // Both scans below reach a ware's figures through this lambda, which sizes the slots on first
    // use. Indexing sums of a freshly inserted, still empty RptFig would be out of range.
    const auto figOf = [&](qint64 goods) -> RptFig& {
        RptFig& f = leaves[goods];
        if (f.sums.isEmpty())
            f = RptFig(MatSlots, 0);
        return f;
    };
    // The query is bounded only by the end of the period, since MatTotal covers all consumption up
    // to that day; the start of the period is checked in the loop.
    Statement st = db.prepare(QString::fromLatin1(MaterialRpt::ConsumedSql));
    st.bind(":b", Value(business));
    st.bind(":to", Value(period.to()));
    while (st.step()) {
        const qint64 goods = st.columnInt(1);
        if (!materials.contains(goods))
            continue;
        const qint64 date = st.columnInt(0);
        const double qty = st.column(2).toDouble();
        RptFig& f = figOf(goods);
        f.sums[MatTotal] += qty;
        // Recorded before the period check, so the first operation date may lie before the period.
        f.addFirst(date);
        if (date < period.from())
            continue;
        f.sums[MatPeriod] += qty;
        const int m = period.index(date);
        // A negative index means the date belongs to no month column; its quantity is then counted
        // in the period sum alone.
        if (m >= 0)
            f.sums[MatMonths + m] += qty;
    }
    QVector<qint64> warehouses;
    Statement wh = db.prepare(QStringLiteral("SELECT id_Warehouse FROM WH_WareHouse WHERE id_business = ?"));
    wh.bind(1, Value(business));
    while (wh.step())
        warehouses.append(wh.columnInt(0));
    // Stock is summed over all the warehouses of the business at stockDate, which is independent
    // of the period. Sums arrive in ten-thousandths: 125000 becomes 12.5.
    WareMovement::scanWarehouses(db, warehouses, stockDate,
                                 [&](qint64, qint64, qint64 goods, double qty, qint64 sum) {
                                     if (!materials.contains(goods))
                                         return;
                                     RptFig& f = figOf(goods);
                                     f.sums[MatStockQty] += qty;
                                     f.sums[MatStockSum] += static_cast<double>(sum) / 10000.0;
                                 });
    for (auto it = leaves.begin(); it != leaves.end();) {
        // Drops a material with no consumption in the period and no stock, even if it was consumed
        // earlier. The absolute value keeps a negative stock visible. erase returns the next
        // element, so the loop must not advance again after it.
        if (it->sums[MatPeriod] == 0 && qAbs(it->sums[MatStockQty]) <= StockEpsilon) {
            it = leaves.erase(it);
            continue;
        }
        // A material found only in stock has no first consumption date, and its average stays at
        // 0.
        if (it->first != 0)
            it->sums[MatAvgYear] = it->sums[MatTotal] / period.monthsTo(it->first);
        ++it;
    }
    double tonnes = 0;
    // Only the auxiliary report divides by finished output, so the other kind skips this query.
    // Its text holds Cyrillic unit names and therefore has to be read as UTF-8, unlike the
    // consumption query.
    if (kind == Kind::Auxiliary) {
        Statement p = db.prepare(QString::fromUtf8(MaterialRpt::ProductTonnesSql));
        p.bind(":b", Value(business));
        p.bind(":from", Value(period.from()));
        p.bind(":to", Value(period.to()));
        if (p.step())
            tonnes = p.column(0).toDouble();
    }
    Statement measure =
        db.prepare(QStringLiteral("SELECT COALESCE(ShortName, Name) FROM PL_Measure WHERE id_Measure = ?"));
    for (const RptNode& n : RptTree::build(db, RptTree::Kind::Wares, business, leaves)) {
        const QVector<double>& s = n.fig.sums;
        // With 600 consumed, a period of 3 months gives a consumable average of 200, while 120
        // tonnes of product give an auxiliary average of 5. Without finished product the auxiliary
        // average stays Null, which avoids a division by zero.
        Value avg;
        if (kind == Kind::Consumable)
            avg = Value(s[MatPeriod] / period.periodMonths());
        else if (tonnes > StockEpsilon)
            avg = Value(s[MatPeriod] / tonnes);
        Value measureName;
        if (!n.group && n.measure != 0) {
            // One prepared statement serves all the wares, so it is reset before each new measure
            // is bound.
            measure.reset();
            measure.bind(1, Value(n.measure));
            if (measure.step())
                measureName = measure.column(0);
        }
        // Groups and wares share one row shape: a group carries its id as the category and no
        // ware, while a ware carries -1 as the category and its id in id_Goods. MSCNT is 1 for
        // wares and 0 for groups.
        Row row{Value(n.level),
                Value(n.row),
                n.group || n.measure == 0 ? Value() : Value(n.measure),
                Value(n.group ? 0 : 1),
                Value(n.name),
                Value(n.group ? n.id : -1),
                n.parent == 0 ? Value() : Value(n.parent),
                n.group ? Value() : Value(n.id),
                n.fig.first == 0 ? Value() : Value(DateTime{n.fig.first}),
                Value(s[MatAvgYear]),
                Value(s[MatTotal]),
                avg,
                Value(s[MatPeriod])};
        for (int m = 0; m < RptMonths::Count; ++m)
            row << (s[MatMonths + m] == 0 ? Value() : Value(s[MatMonths + m]));
        // The average price needs a stock above StockEpsilon: a stock sum of 1250 over a quantity
        // of 50 gives 25, while an empty or negative stock gives Null.
        row << measureName << Value(s[MatStockQty])
            << (s[MatStockQty] > StockEpsilon ? Value(s[MatStockSum] / s[MatStockQty]) : Value());
        sink.row(row);
    }
}

} // namespace ravel::server
