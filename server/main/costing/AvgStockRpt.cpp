/*
 * Spreads warehouse postings over the days of a period and streams the resulting averages as tree
 * rows. One scan collects a quantity and a cost figure per ware, near-zero wares are dropped
 * unless asked for, RptTree places the rest under their categories, and each node becomes one row.
 * The business currency is read once and repeated on every row.
 */
#include "server/main/costing/AvgStockRpt.h"

#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/costing/RptTree.h"
#include "server/main/costing/WareMovement.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/SqlProvider.h"

namespace ravel::server {

namespace {

// Positions in RptFig::sums; AvgSlots is their number and sizes a new figure.
enum AvgSlot { AvgQty, AvgSum, AvgSlots };

// The order must match the Row built at the end of send, which fills the columns by position.
QVector<FieldDef> avgStockFields() {
    return fieldDefs({{QStringLiteral("id_Ctg_Goods"), FieldType::Integer},
                      {QStringLiteral("id_BaseCtg_Goods"), FieldType::Integer},
                      {QStringLiteral("id_Goods"), FieldType::Integer},
                      {QStringLiteral("Name"), FieldType::String, 255},
                      {QStringLiteral("TotalSumOld"), FieldType::Float},
                      {QStringLiteral("Id_Currency"), FieldType::Integer},
                      {QStringLiteral("TotalAmountOld"), FieldType::Float},
                      {QStringLiteral("id_Measure"), FieldType::Integer},
                      {QStringLiteral("MeasureName"), FieldType::String, 50},
                      {QStringLiteral("CurrencyName"), FieldType::String, 30}});
}

} // namespace

void AvgStockRpt::send(Database& db, qint64 business, const QVector<qint64>& warehouses,
                       const std::optional<QSet<qint64>>& wares, qint64 from, qint64 to, bool showNull,
                       RowSink& sink) {
    static const QVector<FieldDef> fields = avgStockFields();
    // The columns go out before the argument check, so an empty request still answers with a
    // well-formed, empty result.
    sink.fields(fields);
    if (business <= 0 || warehouses.isEmpty() || to < from)
        return;
    // A posting counts on every day from its own to the last, a posting before the period on all of them:
    // the mean of the days' closing stock without walking the days.
    const qint64 lastDay = DateTime{to}.day();
    const qint64 firstDay = DateTime{from}.day();
    const double days = static_cast<double>(lastDay - firstDay + 1);
    QHash<qint64, RptFig> leaves;
    WareMovement::scanWarehouses(
        db, warehouses, to, [&](qint64, qint64 date, qint64 goods, double qty, qint64 sum) {
            if (wares && !wares->contains(goods))
                return;
            // In a 10-day period, 5 units posted on day 4 are in stock at 7 closings: weight 7 /
            // 10, so they add 3.5 to the average.
            const double weight =
                date < from ? 1.0 : static_cast<double>(lastDay - DateTime{date}.day() + 1) / days;
            RptFig& f = leaves[goods];
            // operator[] has just created an empty figure for a ware met for the first time; it
            // needs its slots before they are indexed.
            if (f.sums.isEmpty())
                f = RptFig(AvgSlots, 0);
            f.sums[AvgQty] += qty * weight;
            // Posting sums come in ten-thousandths of the currency unit.
            f.sums[AvgSum] += static_cast<double>(sum) / 10000.0 * weight;
        });
    if (!showNull) {
        // Both averages must be negligible: a ware with no quantity but a remaining cost stays.
        // 0.00005 is half of the smallest stored money step.
        for (auto it = leaves.begin(); it != leaves.end();)
            it = qAbs(it->sums[AvgQty]) <= StockEpsilon && qAbs(it->sums[AvgSum]) < 0.00005 ? leaves.erase(it)
                                                                                            : std::next(it);
    }
    Value currency, currencyName;
    {
        // The left join keeps the currency id even when its currency row is not found; only the
        // name is then Null.
        Statement c = db.prepare(QStringLiteral("SELECT b.Id_Currency, c.Name FROM Bsn_Business b LEFT JOIN "
                                                "Crn_Currency c ON c.Id_Currency = b.Id_Currency WHERE "
                                                "b.id_business = ?"));
        c.bind(1, Value(business));
        if (c.step()) {
            currency = c.column(0);
            currencyName = c.column(1);
        }
    }
    Statement measure =
        db.prepare(QStringLiteral("SELECT COALESCE(ShortName, Name) FROM PL_Measure WHERE id_Measure = ?"));
    for (const RptNode& n : RptTree::build(db, RptTree::Kind::Wares, business, leaves)) {
        Value measureName;
        if (!n.group && n.measure != 0) {
            measure.reset();
            measure.bind(1, Value(n.measure));
            if (measure.step())
                measureName = measure.column(0);
        }
        // A category row carries its id in id_Ctg_Goods and a Null id_Goods; a ware row has -1
        // there and its own id in id_Goods. A Null parent marks a top row.
        sink.row(Row{Value(n.group ? n.id : -1), n.parent == 0 ? Value() : Value(n.parent),
                     n.group ? Value() : Value(n.id), Value(n.name), Value(n.fig.sums[AvgSum]), currency,
                     Value(n.fig.sums[AvgQty]), n.group || n.measure == 0 ? Value() : Value(n.measure),
                     measureName, currencyName});
    }
}

} // namespace ravel::server
