#include "server/main/archive/ImportStock.h"

#include "server/db/Database.h"
#include "server/main/operations/WareStockRule.h"
#include "server/main/service/FamilyCommon.h"

#include <algorithm>

namespace ravel::server {

ImportStock::Entry& ImportStock::entry(const Place& p) {
    auto it = m_entries.find(p);
    if (it != m_entries.end())
        return it.value();
    Entry e;
    const QString where = QStringLiteral(" FROM v_PostWare WHERE id_Goods = ? AND ObjKind = 'W' AND ObjId = ?");
    Statement sum = m_db.prepare(QStringLiteral("SELECT TOTAL(Qty), TOTAL(SummBsn_m4), "
                                                "TOTAL(CASE WHEN DateCreate <= ? THEN Qty END), "
                                                "TOTAL(CASE WHEN DateCreate <= ? THEN SummBsn_m4 END)") +
                                 where);
    sum.bindAll({Value(m_moment), Value(m_moment), Value(p.first), Value(p.second)});
    sum.step();
    e.qtyAll = sum.columnDouble(0);
    e.qtyAsOf = sum.columnDouble(2);
    e.valueAsOf = sum.columnDouble(3);
    Statement last = m_db.prepare(QStringLiteral("SELECT SummBsn_m4, Qty") + where +
                                  QStringLiteral(" AND DateCreate <= ? AND Qty > 0 "
                                                 "ORDER BY DateCreate DESC, id_OperWare DESC LIMIT 1"));
    last.bindAll({Value(p.first), Value(p.second), Value(m_moment)});
    if (last.step()) {
        e.hasLast = true;
        e.lastValue = last.columnDouble(0);
        e.lastQty = last.columnDouble(1);
    }
    const auto staged = m_staged.constFind(p);
    if (staged != m_staged.constEnd()) {
        const Entry& s = staged.value();
        e.qtyAll += s.qtyAll;
        e.qtyAsOf += s.qtyAsOf;
        e.valueAsOf += s.valueAsOf;
        if (s.hasLast) { // newer than any stored
            e.hasLast = true;
            e.lastValue = s.lastValue;
            e.lastQty = s.lastQty;
        }
        m_staged.erase(staged);
    }
    return m_entries.insert(p, e).value();
}

Value ImportStock::price(qint64 goods, qint64 place) {
    const Entry& e = entry({goods, place});
    if (e.qtyAsOf > StockEpsilon)
        return Value(e.valueAsOf / e.qtyAsOf / 10000.0);
    if (e.hasLast && e.lastQty > StockEpsilon)
        return Value(e.lastValue / e.lastQty / 10000.0);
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

// Every posting of the import is dated at the moment.
void ImportStock::add(Entry& e, const Posting& posting) {
    e.qtyAll += posting.qty;
    e.qtyAsOf += posting.qty;
    e.valueAsOf += posting.value_m4;
    if (posting.qty > 0) { // the newest line is the last incoming one
        e.hasLast = true;
        e.lastValue = posting.value_m4;
        e.lastQty = posting.qty;
    }
}

void ImportStock::written(const QVector<Posting>& postings) {
    QHash<Place, double> claims; // what the operation adds to or takes from each place
    for (const Posting& posting : postings) {
        const Place p{posting.goods, posting.place};
        claims[p] += posting.qty;
        auto it = m_entries.find(p);
        // A place not read yet is read whole when first asked, with what waits to be stored.
        add(it == m_entries.end() ? m_staged[p] : it.value(), posting);
    }
    // A new operation claimed nothing before: every place it takes from is judged.
    QVector<Place> fallen;
    for (auto it = claims.cbegin(); it != claims.cend(); ++it)
        if (it.value() < -StockEpsilon)
            fallen.append(it.key());
    std::sort(fallen.begin(), fallen.end());
    for (const Place& p : fallen)
        WareStockRule::refuseShort(m_db, p.first, p.second, entry(p).qtyAll, held(p));
}

} // namespace ravel::server
