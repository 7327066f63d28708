/*
 * Builds two shipment reports from sale lines: profitability per ware, and quantities and money
 * month by month per ware or counterparty. In both, scanSales feeds the lines to addShipLine,
 * which fills one RptFig per leaf; leaves without lines in the period are then dropped or,
 * instead, empty ones added, and RptTree::build sums the groups before the rows go to the sink.
 * ShipSlot is the shared layout of RptFig::sums, and row values, sent by position, must follow the
 * field lists. Ratios are computed per finished row, because percentages cannot be added up the
 * tree.
 */
#include "server/main/costing/ShipmentRpt.h"

#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/service/SqlProvider.h"

namespace ravel::server {

namespace {

// The sums a shipment row adds up its tree.
enum ShipSlot {
    ShipTotalQty,     // every shipment up to the period's end
    ShipPeriodQty,    // the period's
    ShipYearQty,      // the twelve months up to the period's end
    ShipRevenue,      // the period's, in business currency
    ShipCost,         // at cost
    ShipGain,         // margins of the lines sold above cost
    ShipLoss,         // margins of the lines sold below cost, counted positive
    ShipOrderCost,    // the quantity at its order's unit cost, wares with an order only
    ShipOrderRevenue, // the revenue of those wares
    ShipOrdered,      // wares with an order beneath
    ShipAvgYear,      // a leaf's monthly quantity since its first shipment
    ShipPeriodLines,  // lines in the period
    ShipMonths        // then per month: lines, revenue, cost, quantity
};
constexpr int ShipPerMonth = 4;
// 12 single slots and 18 months of 4 make 84; the revenue of month 2 (from 0) is slot 12 + 2 * 4 +
// 1 = 21.
constexpr int ShipSlots = ShipMonths + RptMonths::Count * ShipPerMonth;

// A sale line's figures in business currency, as v_OpLineFig computes them, read straight from the stored
// operation and lines through the business's date index.
const char* const ShipLinesSql =
    "SELECT o.id_ContrAgent, o.DateCreate, w.id_Goods, "
    "COALESCE(w.AmountOperBaseMS, w.AmountOper * COALESCE(w.RealKoef, 1)), "
    "(CASE WHEN COALESCE(w.AmountOper, 0) = 0 THEN w.PriceOper_m4 "
    "ELSE CAST(ROUND(w.AmountOper * w.PriceOper_m4) AS INTEGER) END) / 10000.0 * COALESCE(o.RateOper, 1) "
    "/ COALESCE(NULLIF(o.RateMain, 0), 1), "
    "COALESCE(w.AmountOper * w.PriceInv_m4 / 10000.0 * COALESCE(o.RateInv, 1) "
    "/ COALESCE(NULLIF(o.RateMain, 0), 1), 0) "
    "FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = o.id_Oper "
    "WHERE o.id_business = :b AND o.DateCreate >= :from AND o.DateCreate <= :to AND o.HidedOper = 0 "
    "AND o.Deleted = 0 AND o.OperVid = 1 AND o.OperTypeIn = 0 AND COALESCE(o.Koeff, 0) = 0 "
    "AND o.id_ContrAgent IS NOT NULL";

// Fields stand in the order of the query's columns, as scanSales fills them by position.
// AmountOper 3, PriceOper_m4 125000, RateOper 2 and RateMain 1 give revenue 375000 / 10000 * 2 =
// 75; with an AmountOper of 0 the price itself counts as the line's sum.
struct ShipLine {
    qint64 counterparty;
    qint64 date;
    qint64 goods;
    double qty;
    double revenue;
    double cost;
};

// Calls visit for the sale lines dated from through to, both ends included. An unset ware or
// counterparty set lets every line pass, an empty one none.
template <class Visit>
void scanSales(Database& db, const ShipmentScope& scope, qint64 from, qint64 to, const Visit& visit) {
    QString sql = QString::fromLatin1(ShipLinesSql);
    if (scope.oper > 0)
        sql += QStringLiteral(" AND o.id_Oper = :op");
    Statement st = db.prepare(sql);
    st.bind(":b", Value(scope.business));
    st.bind(":from", Value(from));
    st.bind(":to", Value(to));
    if (scope.oper > 0)
        st.bind(":op", Value(scope.oper));
    while (st.step()) {
        const ShipLine l{st.columnInt(0),         st.columnInt(1),         st.columnInt(2),
                         st.column(3).toDouble(), st.column(4).toDouble(), st.column(5).toDouble()};
        if (scope.wares && !scope.wares->contains(l.goods))
            continue;
        if (scope.counterparties && !scope.counterparties->contains(l.counterparty))
            continue;
        visit(l);
    }
}

// The ware's measure, read once per ware.
class ShipMeasures {
public:
    explicit ShipMeasures(Database& db)
        : m_st(db.prepare(QStringLiteral("SELECT id_Measure FROM PL_Goods WHERE id_Goods = ?"))) {}
    // Gives 0 for a ware without a measure or without a row, and caches that too, so it is not
    // queried again.
    qint64 of(qint64 goods) {
        const auto it = m_cache.constFind(goods);
        if (it != m_cache.cend())
            return *it;
        m_st.reset();
        m_st.bind(1, Value(goods));
        const qint64 m = m_st.step() && !m_st.isNull(0) ? m_st.columnInt(0) : 0;
        m_cache.insert(goods, m);
        return m;
    }

private:
    Statement m_st;
    QHash<qint64, qint64> m_cache;
};

// Adds a line to its row's figures; a line dated before the period counts only in the all-time sums.
void addShipLine(RptFig& f, const ShipLine& l, const RptMonths& period, qint64 yearStart, qint64 measure) {
    f.sums[ShipTotalQty] += l.qty;
    f.addFirst(l.date);
    // The year excludes its start: for a period that ends at time T, a line dated exactly a year
    // before T does not count.
    if (l.date > yearStart)
        f.sums[ShipYearQty] += l.qty;
    if (l.date < period.from())
        return;
    f.sums[ShipPeriodQty] += l.qty;
    f.sums[ShipRevenue] += l.revenue;
    f.sums[ShipCost] += l.cost;
    const double margin = l.revenue - l.cost;
    // Gain and loss are kept per line, not netted: margins of 50 and -30 add 50 to ShipGain and 30
    // to ShipLoss, and their difference is still the profit of 20.
    f.sums[margin >= 0 ? ShipGain : ShipLoss] += margin >= 0 ? margin : -margin;
    f.sums[ShipPeriodLines] += 1;
    // Lines past the kept months count in the period's sums but in no month.
    const int m = period.index(l.date);
    if (m < 0)
        return;
    double* s = f.sums.data() + ShipMonths + m * ShipPerMonth;
    s[0] += 1;
    s[1] += l.revenue;
    s[2] += l.cost;
    s[3] += l.qty;
    f.addMeasure(m, measure);
}

Value shipNum(double v) {
    return Value(v);
}

// Profit in percent of cost: 30 on a cost of 120 gives 25. A cost of practically 0 gives an empty
// value instead of a division by it.
Value shipRent(double profit, double cost) {
    return qAbs(cost) < 1e-9 ? Value() : Value(profit / cost * 100.0);
}

Value shipId(qint64 id) {
    return id == 0 ? Value() : Value(id);
}

QVector<FieldDef> profitabilityFields() {
    QVector<SqlField> f{{QStringLiteral("ID"), FieldType::AutoInc},
                        {QStringLiteral("id_Ctg_Goods"), FieldType::Integer},
                        {QStringLiteral("id_BaseCtg_Goods"), FieldType::Integer},
                        {QStringLiteral("id_Goods"), FieldType::Integer},
                        {QStringLiteral("Name"), FieldType::String, 255}};
    for (const char* n : {"WareProff", "WareLoss", "InvSumm", "RealWareProff", "Prj_Inv", "Prj_WareProff",
                          "Rent", "Prj_Rent", "AmountOper2"})
        f.append({QLatin1String(n), FieldType::Float});
    return fieldDefs(f);
}

// Both layouts must match the values monthly writes in sequence. After the leading columns come
// eight for each of the 18 months, 144 in all.
QVector<FieldDef> monthlyFields(bool byCounterparty) {
    QVector<SqlField> f{{QStringLiteral("ID"), FieldType::AutoInc},
                        {QStringLiteral("Name"), FieldType::String, 255}};
    if (byCounterparty) {
        for (const char* n : {"id_ContrAgent", "id_CAGroup", "id_CAGroup2"})
            f.append({QLatin1String(n), FieldType::Integer});
    } else {
        for (const char* n : {"ALEVEL", "id_Ctg_Goods", "id_BaseCtg_Goods", "id_Goods"})
            f.append({QLatin1String(n), FieldType::Integer});
    }
    f.append({QStringLiteral("DateFirstOper"), FieldType::DateTime});
    for (const char* n : {"AvgYear", "AvgTotal", "S_Total", "S_ByPeriod"})
        f.append({QLatin1String(n), FieldType::Float});
    if (byCounterparty)
        f.append({QStringLiteral("S_Year"), FieldType::Float});
    for (int m = 0; m < RptMonths::Count; ++m) {
        for (const char* n : {"_CRN_OperSum", "_InvSumm", "_WareProff", "_Amount", "_Rent"})
            f.append({RptMonths::field(m, n), FieldType::Float});
        f.append({RptMonths::field(m, "_MSName"), FieldType::String, 50});
        f.append({RptMonths::field(m, "_MSCNT"), FieldType::Integer});
        f.append({RptMonths::field(m, "_id_Measure"), FieldType::Integer});
    }
    return fieldDefs(f);
}

// The unit cost of each ware by its latest production order up to the period's end: the fact cost once the
// order has one, else the planned cost.
QHash<qint64, double> orderUnitCosts(Database& db, qint64 business, qint64 to) {
    QHash<qint64, double> out;
    Statement st = db.prepare(QStringLiteral(
        "SELECT id_Goods, COALESCE(Inv_Real_m4, Inv_Prev_m4) FROM Inv_Project WHERE id_business = ? "
        "AND id_Goods IS NOT NULL AND COALESCE(Disabled, 0) = 0 AND PrjDate <= ? "
        "AND COALESCE(Inv_Real_m4, Inv_Prev_m4) IS NOT NULL ORDER BY id_Goods, PrjDate, id_Project"));
    st.bind(1, Value(business));
    st.bind(2, Value(to));
    // Rows of a ware come oldest first and insert overwrites, so the last one stays: orders at
    // 50000 and later 62000 leave 6.2. On equal dates the higher id_Project wins.
    while (st.step())
        out.insert(st.columnInt(0), st.column(1).toDouble() / 10000.0);
    return out;
}

// Every leaf the scope allows, so that a report with zeros shows them too.
void addEmptyLeaves(Database& db, const ShipmentScope& scope, bool byCounterparty,
                    QHash<qint64, RptFig>& leaves, int monthCount) {
    Statement st = db.prepare(
        byCounterparty ? QStringLiteral("SELECT id_ContrAgent FROM CA_ContrAgent WHERE id_business = ?")
                       : QStringLiteral("SELECT id_Goods FROM PL_Goods WHERE id_business = ?"));
    st.bind(1, Value(scope.business));
    const auto& allowed = byCounterparty ? scope.counterparties : scope.wares;
    while (st.step()) {
        const qint64 id = st.columnInt(0);
        // Leaves with lines keep their figures. Added ones get full-size vectors, since later code
        // indexes the slots without a check.
        if ((!allowed || allowed->contains(id)) && !leaves.contains(id))
            leaves.insert(id, RptFig(ShipSlots, monthCount));
    }
}

// Goes by the number of lines in the period, so a leaf whose amounts cancel out to 0 stays. In the
// monthly report a leaf with earlier shipments only is dropped together with its all-time sums, so
// its groups do not include them.
void dropZeroLeaves(QHash<qint64, RptFig>& leaves) {
    for (auto it = leaves.begin(); it != leaves.end();)
        it = it->sums[ShipPeriodLines] == 0 ? leaves.erase(it) : std::next(it);
}

} // namespace

void ShipmentRpt::profitability(Database& db, const ShipmentScope& scope, const RptMonths& period,
                                RowSink& sink) {
    static const QVector<FieldDef> fields = profitabilityFields();
    // Sent before the business check, so that a report without rows still has its columns.
    sink.fields(fields);
    if (scope.business <= 0)
        return;
    const QHash<qint64, double> unit = orderUnitCosts(db, scope.business, period.to());
    QHash<qint64, RptFig> leaves;
    scanSales(db, scope, period.from(), period.to(), [&](const ShipLine& l) {
        RptFig& f = leaves[l.goods];
        // A ware's first line finds default figures with no slots and gives them their size.
        if (f.sums.isEmpty())
            f = RptFig(ShipSlots, 0);
        addShipLine(f, l, period, period.from(), 0);
        const auto u = unit.constFind(l.goods);
        // Wares without an order stay out of both sums, so the order profit compares cost and
        // revenue of the same wares. 10 units at a unit cost of 6.2 add 62 to ShipOrderCost.
        if (u != unit.cend()) {
            f.sums[ShipOrderCost] += l.qty * *u;
            f.sums[ShipOrderRevenue] += l.revenue;
        }
    });
    if (scope.onlyNotZero)
        dropZeroLeaves(leaves);
    else
        addEmptyLeaves(db, scope, false, leaves, 0);
    // Set last, so that added empty leaves are marked too. Groups add the marks up, so above 0
    // means at least one ordered ware beneath.
    for (auto it = leaves.begin(); it != leaves.end(); ++it)
        if (unit.contains(it.key()))
            it->sums[ShipOrdered] = 1;
    for (const RptNode& n : RptTree::build(db, RptTree::Kind::Wares, scope.business, leaves)) {
        const QVector<double>& s = n.fig.sums;
        const double profit = s[ShipRevenue] - s[ShipCost];
        const bool ordered = s[ShipOrdered] > 0;
        const double orderProfit = s[ShipOrderRevenue] - s[ShipOrderCost];
        // A ware row has -1 in id_Ctg_Goods and its category in id_BaseCtg_Goods; a group row has
        // no id_Goods.
        sink.row(Row{Value(n.row), Value(n.group ? n.id : -1), shipId(n.parent),
                     n.group ? Value() : Value(n.id), Value(n.name), shipNum(s[ShipGain]),
                     shipNum(s[ShipLoss]), shipNum(s[ShipCost]), shipNum(profit),
                     ordered ? shipNum(s[ShipOrderCost]) : Value(), ordered ? shipNum(orderProfit) : Value(),
                     shipRent(profit, s[ShipCost]),
                     ordered ? shipRent(orderProfit, s[ShipOrderCost]) : Value(), shipNum(s[ShipPeriodQty])});
    }
}

// AvgYear divides a leaf's all-time quantity by the months since its first shipment: 120 units
// first shipped in March, with a period ending that August, give 120 / 6 = 20.
void ShipmentRpt::monthly(Database& db, const ShipmentScope& scope, const RptMonths& period,
                          bool byCounterparty, RowSink& sink) {
    static const QVector<FieldDef> caFields = monthlyFields(true);
    static const QVector<FieldDef> wareFields = monthlyFields(false);
    sink.fields(byCounterparty ? caFields : wareFields);
    if (scope.business <= 0)
        return;
    // Stepped back by the calendar, so a leap year does not shift it; 29 February becomes 28
    // February.
    const qint64 yearStart = DateTime::fromQDateTime(DateTime{period.to()}.toQDateTime().addYears(-1)).ms;
    ShipMeasures measures(db);
    QHash<qint64, RptFig> leaves;
    // Reads the history before the period too, because the total quantity and the first shipment
    // date need it.
    scanSales(db, scope, DateTime::MinMs, period.to(), [&](const ShipLine& l) {
        RptFig& f = leaves[byCounterparty ? l.counterparty : l.goods];
        if (f.sums.isEmpty())
            f = RptFig(ShipSlots, RptMonths::Count);
        addShipLine(f, l, period, yearStart, measures.of(l.goods));
    });
    if (scope.onlyNotZero)
        dropZeroLeaves(leaves);
    else
        addEmptyLeaves(db, scope, byCounterparty, leaves, RptMonths::Count);
    // A leaf's monthly average since it first shipped; its groups add them up.
    for (auto it = leaves.begin(); it != leaves.end(); ++it)
        if (it->first != 0)
            it->sums[ShipAvgYear] = it->sums[ShipTotalQty] / period.monthsTo(it->first);
    const QHash<qint64, QString> measureNames = [&] {
        QHash<qint64, QString> out;
        Statement st =
            db.prepare(QStringLiteral("SELECT id_Measure, COALESCE(ShortName, Name) FROM PL_Measure"));
        while (st.step())
            out.insert(st.columnInt(0), st.column(1).toString());
        return out;
    }();
    const RptTree::Kind kind = byCounterparty ? RptTree::Kind::Counterparties : RptTree::Kind::Wares;
    for (const RptNode& n : RptTree::build(db, kind, scope.business, leaves)) {
        const QVector<double>& s = n.fig.sums;
        Row row{Value(n.row), Value(n.name)};
        // In the counterparty layout id_CAGroup carries the parent's row number, while id_CAGroup2
        // carries a group id: a group's own or, on a leaf, that of its parent.
        if (byCounterparty)
            row << (n.group ? Value() : Value(n.id)) << shipId(n.parentRow)
                << (n.group ? Value(n.id) : shipId(n.parent));
        else
            row << Value(n.level) << Value(n.group ? n.id : -1) << shipId(n.parent)
                << (n.group ? Value() : Value(n.id));
        row << (n.fig.first == 0 ? Value() : Value(DateTime{n.fig.first})) << shipNum(s[ShipAvgYear])
            << shipNum(s[ShipPeriodQty] / period.periodMonths()) << shipNum(s[ShipTotalQty])
            << shipNum(s[ShipPeriodQty]);
        if (byCounterparty)
            row << shipNum(s[ShipYearQty]);
        for (int m = 0; m < RptMonths::Count; ++m) {
            const double* ms = s.data() + ShipMonths + m * ShipPerMonth;
            // A month without lines still fills its eight columns, or the values after it would
            // shift; its measure count is 0.
            if (ms[0] == 0) {
                row << Value() << Value() << Value() << Value() << Value() << Value() << Value(0) << Value();
                continue;
            }
            // Above 0 it is the one known measure of what moved, -1 means several. A row with
            // several sends 2, which stands for two or more, and no measure name or id.
            const qint64 measure = n.fig.measures.value(m);
            row << shipNum(ms[1]) << shipNum(ms[2]) << shipNum(ms[1] - ms[2]) << shipNum(ms[3])
                << shipRent(ms[1] - ms[2], ms[2])
                << (measure > 0 ? Value(measureNames.value(measure)) : Value())
                << Value(measure > 0   ? 1
                         : measure < 0 ? 2
                                       : 0)
                << (measure > 0 ? Value(measure) : Value());
        }
        sink.row(row);
    }
}

} // namespace ravel::server
