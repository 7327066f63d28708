#include "server/main/archive/ImportStock.h"

#include "server/db/Database.h"
#include "server/main/operations/WareStockRule.h"
#include "server/main/service/FamilyCommon.h"

#include <algorithm>

namespace ravel::server {

void ImportStock::Series::add(qint64 moment, double qty, double value_m4) {
    // Files come in date order as a rule: then a posting goes at the end.
    const qsizetype at = std::upper_bound(m_moments.cbegin(), m_moments.cend(), moment) - m_moments.cbegin();
    m_moments.insert(at, moment);
    m_qty.insert(at, qty);
    m_value.insert(at, value_m4);
    m_qtyRun.insert(at, 0);
    m_valueRun.insert(at, 0);
    m_lastIn.insert(at, -1);
    rebuildFrom(at);
}

void ImportStock::Series::rebuildFrom(qsizetype at) {
    for (qsizetype i = at; i < m_moments.size(); ++i) {
        m_qtyRun[i] = (i > 0 ? m_qtyRun[i - 1] : 0) + m_qty[i];
        m_valueRun[i] = (i > 0 ? m_valueRun[i - 1] : 0) + m_value[i];
        m_lastIn[i] = m_qty[i] > 0 ? i : (i > 0 ? m_lastIn[i - 1] : -1);
    }
}

ImportStock::Series::AsOf ImportStock::Series::asOf(qint64 moment) const {
    AsOf a;
    const qsizetype n = std::upper_bound(m_moments.cbegin(), m_moments.cend(), moment) - m_moments.cbegin();
    if (n == 0)
        return a;
    a.qty = m_qtyRun[n - 1];
    a.value_m4 = m_valueRun[n - 1];
    if (const qsizetype last = m_lastIn[n - 1]; last >= 0) {
        a.hasLast = true;
        a.lastMoment = m_moments[last];
        a.lastQty = m_qty[last];
        a.lastValue_m4 = m_value[last];
    }
    return a;
}

ImportStock::Entry& ImportStock::entry(const Place& p) {
    auto it = m_entries.find(p);
    if (it != m_entries.end())
        return it.value();
    Entry e;
    Statement rows = m_db.prepare(QStringLiteral("SELECT DateCreate, Qty, SummBsn_m4 FROM v_PostWare WHERE "
                                                 "id_Goods = ? AND ObjKind = 'W' AND ObjId = ? "
                                                 "ORDER BY DateCreate, id_OperWare"));
    rows.bindAll({Value(p.first), Value(p.second)});
    while (rows.step())
        e.stored.add(rows.columnInt(0), rows.columnDouble(1), rows.columnDouble(2));
    const auto staged = m_staged.constFind(p);
    if (staged != m_staged.constEnd()) {
        e.mine = staged.value();
        m_staged.erase(staged);
    }
    return m_entries.insert(p, std::move(e)).value();
}

Value ImportStock::price(qint64 goods, qint64 place, qint64 moment) {
    const Entry& e = entry({goods, place});
    const Series::AsOf stored = e.stored.asOf(moment);
    const Series::AsOf mine = e.mine.asOf(moment);
    const double qty = stored.qty + mine.qty;
    if (qty > StockEpsilon)
        return Value((stored.value_m4 + mine.value_m4) / qty / 10000.0);
    // The import's lines are newer than any stored line of the same date.
    const Series::AsOf& last =
        mine.hasLast && (!stored.hasLast || mine.lastMoment >= stored.lastMoment) ? mine : stored;
    if (last.hasLast && last.lastQty > StockEpsilon)
        return Value(last.lastValue_m4 / last.lastQty / 10000.0);
    return Value();
}

double ImportStock::held(const Place& p) {
    const auto it = m_held.constFind(p);
    if (it != m_held.constEnd())
        return it.value();
    const double h = WareStockRule::held(m_db, p.first, p.second);
    m_held.insert(p, h);
    return h;
}

void ImportStock::written(const QVector<Posting>& postings, qint64 moment) {
    QHash<Place, double> claims; // what the operation adds to or takes from each place
    for (const Posting& posting : postings) {
        const Place p{posting.goods, posting.place};
        claims[p] += posting.qty;
        auto it = m_entries.find(p);
        // A place not read yet is read whole when first asked, with what waits to be stored.
        (it == m_entries.end() ? m_staged[p] : it.value().mine).add(moment, posting.qty, posting.value_m4);
    }
    // A new operation claimed nothing before: every place it takes from is judged.
    QVector<Place> fallen;
    for (auto it = claims.cbegin(); it != claims.cend(); ++it)
        if (it.value() < -StockEpsilon)
            fallen.append(it.key());
    std::sort(fallen.begin(), fallen.end());
    for (const Place& p : fallen) {
        const Entry& e = entry(p);
        WareStockRule::refuseShort(m_db, p.first, p.second, e.stored.total() + e.mine.total(), held(p));
    }
}

} // namespace ravel::server
