/*
 * Turns one report row into a stored ware operation. The row is first judged against the closed
 * day and the stock rule, then its header is inserted, its cost worked out, its line inserted and
 * its history recorded. Lookups shared between rows are kept in hashes for the life of the object,
 * and the stock hash is also moved by each row written. No transaction is opened here, so if the
 * caller rolls back, the object still holds the moved stock and must not be used further.
 */
#include "server/main/archive/ReportRowOper.h"

#include "common/OperKinds.h"

#include "server/db/Database.h"
#include "server/main/catalogs/WareFamily.h"
#include "server/main/operations/OpDataFamily.h"
#include "server/main/operations/OperRecord.h"
#include "server/main/operations/WareStockRule.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/Figures.h"
#include "server/main/service/connection/Session.h"

#include <QDateTime>
#include <cmath>

namespace ravel::server {

namespace {

QString dayText(qint64 ms) {
    return DateTime{ms}.toQDateTime().toString(QStringLiteral("dd.MM.yyyy"));
}

// Runs the lookup only on the first request for a key. A Null result is stored too, so a key with
// no answer is not queried again.
template <typename K, typename F> Value cached(QHash<K, Value>& cache, const K& key, F look) {
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    return *cache.insert(key, look());
}

} // namespace

ReportRowOper::ReportRowOper(Session& s, qint64 business)
    : m_s(s), m_db(s.db()), m_business(business),
      m_currency(Figures::businessCurrency(s.db(), Value(business))) {}

// Keyed by day, so rows at 09:00 and 17:00 of one date share the answer found for whichever came
// first.
bool ReportRowOper::blocked(qint64 moment) {
    const qint64 day = DateTime{moment}.day();
    const auto it = m_blocked.constFind(day);
    if (it != m_blocked.constEnd())
        return *it;
    return *m_blocked.insert(day, Figures::blocked(m_db, Value(m_business), moment));
}

// Keyed by the full moment, not the day, so two rows of one date with different times each get
// their own rate.
Value ReportRowOper::rate(qint64 moment) {
    return cached(m_rates, moment,
                  [&] { return Figures::rateAt(m_db, m_currency, Value(m_business), moment); });
}

// Sorting by Disabled puts an enabled representative first and the lowest id breaks ties; a
// disabled one is taken only when there is no other.
Value ReportRowOper::reprOf(const Value& counterparty) {
    if (counterparty.isNull())
        return {};
    return cached(m_reprs, counterparty.toInt(), [&] {
        return m_db.scalar(QStringLiteral("SELECT id_Repr FROM CA_Repr WHERE id_ContrAgent = ? "
                                          "ORDER BY Disabled, id_Repr LIMIT 1"),
                           {counterparty});
    });
}

Value ReportRowOper::measureOf(const Value& goods) {
    return cached(m_measures, goods.toInt(), [&] {
        return m_db.scalar(QStringLiteral("SELECT id_Measure FROM PL_Goods WHERE id_Goods = ?"), {goods});
    });
}

// The reference points into m_stock, and a later insert may move the entries, so use it at once
// and do not keep it across another call.
double& ReportRowOper::stockAt(qint64 goods, qint64 warehouse) {
    const QPair<qint64, qint64> place{goods, warehouse};
    auto it = m_stock.find(place);
    if (it != m_stock.end())
        return it.value();
    m_held.insert(place, WareStockRule::held(m_db, goods, warehouse));
    // TOTAL gives 0.0 where SUM would give Null, so a ware with no postings at the warehouse
    // starts from zero.
    const double stock = m_db.scalar(QStringLiteral("SELECT TOTAL(Qty) FROM v_PostWare WHERE id_Goods = ? "
                                                    "AND ObjKind = 'W' AND ObjId = ?"),
                                     {Value(goods), Value(warehouse)})
                             .toDouble();
    return m_stock.insert(place, stock).value();
}

// The sign fits Spec::amount: 12 counted against 15 in stock gives -3, an outgoing row. The stock
// is read as of the row's moment, not taken from m_stock.
double ReportRowOper::correction(const Spec& spec, double counted) {
    return counted -
           WareFamily::stockOf(m_db, spec.goods.toInt(), spec.warehouse, m_business, spec.moment).amount;
}

ReportRowOper::Made ReportRowOper::create(const Spec& spec) {
    // An infinite or NaN amount is dropped here, as NaN would pass the epsilon comparison. The
    // result has id 0 and an empty refusal, which tells it apart from a refused row.
    if (!std::isfinite(spec.amount) || std::fabs(spec.amount) < StockEpsilon)
        return {};
    if (blocked(spec.moment))
        return {0, QStringLiteral("День %1 закрыт: операция не записана").arg(dayText(spec.moment))};
    const bool in = spec.amount > 0;
    const double qty = std::fabs(spec.amount);
    // A row naming its own warehouse as the other side is handled as a plain one-place row, not as
    // a transfer to itself.
    const Value other = Value::sameValue(spec.otherWarehouse, spec.warehouse) ? Value() : spec.otherWarehouse;
    // Settled with the counterparty when there is one; else a sale is income, stock found is income and
    // stock gone is an expense.
    const int koeff = !spec.counterparty.isNull() || !other.isNull() ? 0 : spec.sale || in ? 1 : -1;
    // The row takes its quantity from one place (a transfer's sender, else its own warehouse when it goes
    // out) and a transfer brings it to the other.
    const qint64 goods = spec.goods.toInt();
    // With warehouse A and other side B, an amount of -4 moves 4 from A to B and +4 moves 4 from B
    // to A. Without another side one of the two is Null, and an incoming row then skips the stock
    // rule.
    const Value from = in ? other : spec.warehouse;
    const Value to = in ? spec.warehouse : other;
    if (!from.isNull()) {
        const double left = stockAt(goods, from.toInt()) - qty;
        // The stockAt call above must come first, because it also fills m_held for this place.
        // With 10 in stock and 4 going out, the rule is asked about 6.
        const QString refusal =
            WareStockRule::shortage(m_db, goods, from.toInt(), left, m_held.value({goods, from.toInt()}));
        if (!refusal.isEmpty())
            return {0, refusal};
    }
    const Value rateNow = rate(spec.moment);
    // Both statements are prepared together for the first row that passes the rules, so testing
    // one covers both.
    if (!m_insertOper.isValid()) {
        m_insertOper = m_db.prepare(QStringLiteral(
            "INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, DateLocal, RealDataCreate, "
            "id_UserCreator, Id_CurrencyOper, RateOper, Id_CurrencyInv, RateInv, RateMain, id_Warehouse, "
            "id_Warehouse_Ext, id_Repr, id_ContrAgent, Koeff, AccInv_PayAssignment, OpComment, id_Session, "
            "VatIn, AutoGen) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0)"));
        m_insertLine = m_db.prepare(
            QStringLiteral("INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, AmountOper, "
                           "AmountOperBaseMS, PriceOper_m4, PriceInv_m4) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    }
    // The values follow the column list above by position; VatIn and AutoGen are literals in the
    // SQL and have no value here.
    m_insertOper.bindAll({Value(m_business),
                          ravel::operkind::Ware,
                          in ? 1 : 0,
                          spec.moment,
                          DateTime::now().ms,
                          spec.moment,
                          m_s.userId(),
                          m_currency,
                          rateNow,
                          m_currency,
                          rateNow,
                          rateNow,
                          spec.warehouse,
                          other,
                          reprOf(spec.counterparty),
                          spec.counterparty,
                          koeff,
                          spec.doc.isEmpty() ? Value() : Value(spec.doc.left(1000)),
                          spec.comment.isEmpty() ? Value() : Value(spec.comment.left(1000)),
                          spec.session});
    m_insertOper.exec();
    m_insertOper.reset();
    // Read before the line is inserted, since that insert would replace the last id.
    const qint64 id = m_db.lastInsertId();
    // Worked out between the two inserts: lineHeader needs the stored header, and the row's own
    // line must not yet count in the average.
    Value cost;
    if (!other.isNull()) {
        // A transfer carries the sending place's average cost.
        cost = WareFamily::stockOf(m_db, spec.goods.toInt(), in ? other : spec.warehouse, m_business,
                                   spec.moment)
                   .price;
    } else {
        // An incoming line costs its price, an outgoing one the average at its place.
        cost = OpDataFamily::lineCost(m_db, OpDataFamily::lineHeader(m_db, id), spec.goods, Value(),
                                      spec.price, !in);
    }
    m_insertLine.bindAll({Value(id), spec.goods, measureOf(spec.goods), qty, qty, m4(spec.price), m4(cost)});
    m_insertLine.exec();
    m_insertLine.reset();
    // Places not read yet find the row in v_PostWare when they are.
    if (!from.isNull())
        stockAt(goods, from.toInt()) -= qty;
    // Only a place already read is moved. Calling stockAt here would read the row just stored and
    // then add its quantity a second time.
    if (!to.isNull()) {
        if (auto it = m_stock.find({goods, to.toInt()}); it != m_stock.end())
            it.value() += qty;
    }
    // Called once header and line are both stored, so the history can take in the whole operation.
    OperRecord::created(m_s, id);
    return {id, {}};
}

} // namespace ravel::server
