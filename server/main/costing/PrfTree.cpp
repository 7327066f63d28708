/*
 * Loads a business's groups and leaves as flat lists and folds the leaves' sums into a depth-first
 * list of rows. The loaders treat a NULL parent as 0, which stands for the top level.
 * PrfTree::build then links the lists by id, walks from the roots down and adds a leaf's sums to
 * its ancestors as soon as it is placed. Rows point to their parents by index, so a parent is
 * appended before its children.
 */
#include "server/main/costing/PrfTree.h"

#include "server/db/Database.h"

#include <QSet>
#include <algorithm>

namespace ravel::server {

namespace {

// Counterparty groups among the object groups.
constexpr int PrfCAGroupKind = 5;

// Equal names go by id, so the order does not change between runs although std::sort is not
// stable.
template <typename T> void prfSortByName(QVector<T>& items) {
    std::sort(items.begin(), items.end(), [](const T& x, const T& y) {
        const int c = x.name.compare(y.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : x.id < y.id;
    });
}

// Gives "[3,7]" for 3 and 7; json_each unpacks it in the query, so one bound parameter carries the
// list however long it is.
QString prfJsonIds(const QList<qint64>& ids) {
    QStringList items;
    for (qint64 id : ids)
        items << QString::number(id);
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

// T is filled by position, so the query must return id, parent or group, and name in that order. A
// kind below 0 means that the query has only the business placeholder.
template <typename T> QVector<T> prfRead(Database& db, const QString& sql, qint64 business, int kind = -1) {
    QVector<T> out;
    const QVector<Row> rows = kind < 0 ? db.query(sql, {business}) : db.query(sql, {business, kind});
    for (const Row& r : rows)
        out.append(T{r[0].toInt(), r[1].isNull() ? 0 : r[1].toInt(), r[2].toString()});
    return out;
}

// Leaves the sums name that the business's list lacks (a shared ware, say), so that no figure is lost.
template <typename T>
void prfAddNamed(Database& db, QVector<T>& leaves, const QList<qint64>& named, const QString& sql) {
    QSet<qint64> have;
    for (const T& l : leaves)
        have.insert(l.id);
    QList<qint64> missing;
    // Ids of 0 or below are not looked up. A repeated id does no harm, since IN returns its row
    // once.
    for (qint64 id : named)
        if (id > 0 && !have.contains(id))
            missing.append(id);
    if (missing.isEmpty())
        return;
    // Added with group 0, so build puts them on the top level after the groups.
    for (const Row& r : db.query(sql, {prfJsonIds(missing)}))
        leaves.append(T{r[0].toInt(), 0, r[1].toString()});
}

} // namespace

QVector<PrfTree::Group> PrfTree::counterpartyGroups(Database& db, qint64 business) {
    return prfRead<Group>(
        db, QStringLiteral("SELECT id_Group, PID, Name FROM Obj_Group WHERE id_business = ? AND GrpKind = ?"),
        business, PrfCAGroupKind);
}

QVector<PrfTree::Leaf> PrfTree::counterparties(Database& db, qint64 business, const QList<qint64>& named,
                                               qint64 pppUser) {
    QVector<Leaf> out = prfRead<Leaf>(
        db, QStringLiteral("SELECT id_ContrAgent, id_CAGroup, Name FROM CA_ContrAgent WHERE id_business = ?"),
        business);
    prfAddNamed(db, out, named,
                QStringLiteral("SELECT id_ContrAgent, Name FROM CA_ContrAgent WHERE id_ContrAgent IN "
                               "(SELECT value FROM json_each(?))"));
    // Filtered after the named ones are added, so that the permits hold for those too.
    if (pppUser > 0) {
        QSet<qint64> seen;
        for (const Row& r : db.query(
                 QStringLiteral("SELECT ID FROM v_UserObj WHERE id_User = ? AND ObjKind = 5"), {pppUser}))
            seen.insert(r[0].toInt());
        out.erase(std::remove_if(out.begin(), out.end(), [&](const Leaf& l) { return !seen.contains(l.id); }),
                  out.end());
    }
    return out;
}

QVector<PrfTree::Group> PrfTree::categories(Database& db, qint64 business) {
    return prfRead<Group>(db,
                          QStringLiteral("SELECT id_Ctg_Goods, id_BaseCtg_Goods, Name FROM PL_ctg_Goods "
                                         "WHERE id_business = ?"),
                          business);
}

QVector<PrfTree::Leaf> PrfTree::wares(Database& db, qint64 business, const QList<qint64>& named) {
    QVector<Leaf> out = prfRead<Leaf>(
        db, QStringLiteral("SELECT id_Goods, id_Ctg_Goods, Name FROM PL_Goods WHERE id_business = ?"),
        business);
    prfAddNamed(db, out, named,
                QStringLiteral("SELECT id_Goods, Name FROM PL_Goods WHERE id_Goods IN "
                               "(SELECT value FROM json_each(?))"));
    return out;
}

QVector<PrfNode> PrfTree::build(const QVector<Group>& groups, const QVector<Leaf>& leaves,
                                const QHash<qint64, PrfSums>& sums, const std::function<bool(qint64)>& keep) {
    QHash<qint64, Group> byId;
    for (const Group& g : groups)
        byId.insert(g.id, g);
    QHash<qint64, QVector<Group>> subgroups;
    QVector<Group> roots;
    for (const Group& g : groups) {
        // A group whose parent is itself or not among the groups becomes a root.
        if (g.parent != 0 && g.parent != g.id && byId.contains(g.parent))
            subgroups[g.parent].append(g);
        else
            roots.append(g);
    }
    QHash<qint64, QVector<Leaf>> below;
    QVector<Leaf> loose;
    for (const Leaf& l : leaves) {
        // A rejected leaf is left out before the sums are added, so the group totals do not
        // include it.
        if (!keep(l.id))
            continue;
        if (l.group != 0 && byId.contains(l.group))
            below[l.group].append(l);
        else
            loose.append(l);
    }

    QVector<PrfNode> out;
    const auto addLeaf = [&](const Leaf& l, qint64 group, int parentRow) {
        PrfNode n;
        n.leaf = l.id;
        n.parentGroup = group;
        n.name = l.name;
        n.sums = sums.value(l.id, PrfSums{});
        n.parentRow = parentRow;
        out.append(n);
        // Climbs by row index until -1: a leaf under row 4, itself under row 0, adds to out[4] and
        // then to out[0].
        for (int r = parentRow; r >= 0; r = out[r].parentRow)
            for (size_t i = 0; i < n.sums.size(); ++i)
                out[r].sums[i] += n.sums[i];
    };
    QSet<qint64> entered; // a PID loop must not recurse for ever
    std::function<void(const Group&, qint64, int)> addGroup = [&](const Group& g, qint64 parent,
                                                                  int parentRow) {
        if (entered.contains(g.id))
            return;
        entered.insert(g.id);
        // An index, not a reference: the calls below append to out and may move its rows.
        const int row = int(out.size());
        PrfNode n;
        n.group = g.id;
        n.parentGroup = parent;
        n.name = g.name;
        n.parentRow = parentRow;
        out.append(n);
        QVector<Group> subs = subgroups.value(g.id);
        prfSortByName(subs);
        for (const Group& sub : subs)
            addGroup(sub, g.id, row);
        QVector<Leaf> mine = below.value(g.id);
        prfSortByName(mine);
        for (const Leaf& l : mine)
            addLeaf(l, g.id, row);
        // Nothing was added after the group's own row, so it has no leaf beneath it. Empty
        // subgroups have already removed theirs, so a chain of empty groups vanishes from the
        // bottom up.
        if (out.size() == row + 1)
            out.removeLast();
    };
    prfSortByName(roots);
    for (const Group& g : roots)
        addGroup(g, 0, -1);
    prfSortByName(loose);
    for (const Leaf& l : loose)
        addLeaf(l, 0, -1);
    return out;
}

} // namespace ravel::server
