/*
 * Reads a balance for one business and moment, keeps its rows as a snapshot and turns the ones the
 * user leaves into a flat list of objects. load has to come first: it replaces the snapshot and
 * forgets earlier removals. remove just notes ids, so the snapshot stays whole, and chosen walks
 * it in tree order and skips the noted ids.
 */
#include "balances/model/BalanceSelModel.h"

#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/net/ServerConnection.h"

#include <QHash>
#include <functional>

using namespace ravel;

BalanceSelModel::BalanceSelModel(DataModule& dm) {
    cdsBal.setProvider(dm.rsCA, names::provider::dsBal_v2);
}

void BalanceSelModel::load(qint64 business, const Value& moment, int mode) {
    m_moment = moment;
    m_mode = mode;
    m_removed.clear();
    m_rows.clear();
    cdsBal.close();
    cdsBal.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    cdsBal.setParam(QStringLiteral("@id_business"), business);
    cdsBal.setParam(QStringLiteral("@Date"), moment);
    cdsBal.setParam(QStringLiteral("@isDeBug"), false);
    cdsBal.setParam(QStringLiteral("@ClosePeriod"), false);
    cdsBal.setParam(QStringLiteral("@CalcAll"), false);
    cdsBal.setParam(QStringLiteral("@Save"), false);
    cdsBal.setParam(QStringLiteral("@DateFrom"), Value());
    cdsBal.setParam(QStringLiteral("@MinCA"), Value(0.0));
    cdsBal.setParam(QStringLiteral("@TechMode"), mode);
    cdsBal.open();
    m_rows.reserve(cdsBal.visibleRowCount());
    for (int r = 0; r < cdsBal.visibleRowCount(); ++r)
        m_rows.append(BalanceRow::at(cdsBal, r));
}

BalanceRow BalanceSelModel::row(qint64 id) const {
    for (const BalanceRow& r : m_rows)
        if (r.id == id)
            return r;
    return {};
}

// A row whose parent is Null, is not among the loaded rows or is the row itself becomes a root.
// With rows 1 (no parent), 3 (parent 9, not loaded) and 2 (parent 1) the order is 1, 2, 3.
QVector<qint64> BalanceSelModel::treeOrder() const {
    QHash<qint64, int> index;
    for (int i = 0; i < m_rows.size(); ++i)
        index.insert(m_rows[i].id, i);
    QHash<qint64, QVector<qint64>> children;
    QVector<qint64> roots;
    for (const BalanceRow& r : m_rows) {
        const bool hasParent =
            !r.parent.isNull() && index.contains(r.parent.toInt()) && r.parent.toInt() != r.id;
        if (hasParent)
            children[r.parent.toInt()].append(r.id);
        else
            roots.append(r.id);
    }
    QVector<qint64> out;
    out.reserve(m_rows.size());
    QSet<qint64> seen;
    std::function<void(qint64)> walk = [&](qint64 id) {
        // An id is listed once even when several rows carry it.
        if (seen.contains(id))
            return;
        seen.insert(id);
        out.append(id);
        for (qint64 c : children.value(id))
            walk(c);
    };
    for (qint64 id : roots)
        walk(id);
    return out;
}

void BalanceSelModel::remove(qint64 id) {
    QHash<qint64, QVector<qint64>> children;
    for (const BalanceRow& r : m_rows)
        if (!r.parent.isNull())
            children[r.parent.toInt()].append(r.id);
    QVector<qint64> todo{id};
    while (!todo.isEmpty()) {
        const qint64 next = todo.takeLast();
        // An id already noted had its children queued then, so skipping it loses nothing and ends
        // a loop of parents.
        if (m_removed.contains(next))
            continue;
        m_removed.insert(next);
        todo += children.value(next);
    }
}

qint64 BalanceSelModel::objectOf(const BalanceRow& row, int mode) {
    const Value& id = mode == 4 ? row.acc : row.ca;
    // A Null id becomes 0, which chosen drops with its test for a positive object.
    return id.isNull() ? 0 : id.toInt();
}

QVector<BalanceSelModel::Chosen> BalanceSelModel::chosen() const {
    QHash<qint64, const BalanceRow*> byId;
    for (const BalanceRow& r : m_rows)
        byId.insert(r.id, &r);
    QVector<Chosen> out;
    for (qint64 id : treeOrder()) {
        if (m_removed.contains(id))
            continue;
        // The pointer is never null, since treeOrder and byId draw their ids from the same m_rows.
        const BalanceRow& r = *byId.value(id);
        const qint64 object = objectOf(r, m_mode);
        if (object > 0)
            out.append({object, r.name, r.sum});
    }
    return out;
}
