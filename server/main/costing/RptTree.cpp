/*
 * Turns figures per leaf into the rows of a tree report. RptTree::build reads the groups and
 * leaves of the business, adds a leaf's figures to its group and the groups above, then links the
 * groups that received a leaf and writes them out depth first. RptFig::add does the merging: sums
 * add up, the earliest date wins and differing measures become -1. The climb must finish before
 * the linking, since only then is it known which groups are shown.
 */
#include "server/main/costing/RptTree.h"

#include "server/db/Database.h"
#include "server/db/Statement.h"

#include <QSet>
#include <algorithm>
#include <functional>

namespace ravel::server {

// The vectors grow to the other's size, so a group's empty figures can take those of a leaf.
void RptFig::add(const RptFig& o) {
    if (sums.size() < o.sums.size())
        sums.resize(o.sums.size());
    for (int i = 0; i < o.sums.size(); ++i)
        sums[i] += o.sums[i];
    addFirst(o.first);
    if (measures.size() < o.measures.size())
        measures.resize(o.measures.size());
    for (int m = 0; m < o.measures.size(); ++m)
        addMeasure(m, o.measures[m]);
}

// Measures 4, 4 and 7 in turn give 4, 4 and -1. Once -1 the value stays, whatever comes later. A
// month outside the vector is ignored.
void RptFig::addMeasure(int m, qint64 measure) {
    if (measure == 0 || m < 0 || m >= measures.size())
        return;
    qint64& mine = measures[m];
    if (mine == 0)
        mine = measure;
    else if (mine != measure)
        mine = -1;
}

void RptFig::addFirst(qint64 date) {
    if (date != 0 && (first == 0 || date < first))
        first = date;
}

namespace {

// fig holds the figures of the leaves at any depth beneath, leaves only the direct ones, and
// subgroups only groups that are shown.
struct RptGroup {
    qint64 parent = 0;
    QString name;
    RptFig fig;
    bool shown = false;
    QVector<qint64> subgroups;
    QVector<RptNode> leaves;
};

// Names that differ only in case fall back to an exact comparison, which fixes their order.
bool rptNameLess(const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

// The tables of each kind: the groups' and the leaves' (id, group, name, measure) of one business.
struct RptTables {
    const char* groups;
    const char* leaves;
};

// Both kinds return the same four leaf columns, with NULL for the measure that counterparties
// lack, so build reads them alike.
RptTables rptTables(RptTree::Kind kind) {
    if (kind == RptTree::Kind::Wares)
        return {"SELECT id_Ctg_Goods, id_BaseCtg_Goods, Name FROM PL_ctg_Goods WHERE id_business = ?",
                "SELECT id_Goods, id_Ctg_Goods, Name, id_Measure FROM PL_Goods WHERE id_business = ?"};
    return {"SELECT id_Group, PID, Name FROM Obj_Group WHERE id_business = ? AND GrpKind = 5",
            "SELECT id_ContrAgent, id_CAGroup, Name, NULL FROM CA_ContrAgent WHERE id_business = ?"};
}

} // namespace

QVector<RptNode> RptTree::build(Database& db, Kind kind, qint64 business,
                                const QHash<qint64, RptFig>& leaves) {
    const RptTables t = rptTables(kind);
    QHash<qint64, RptGroup> groups;
    Statement g = db.prepare(QString::fromLatin1(t.groups));
    g.bind(1, Value(business));
    while (g.step()) {
        RptGroup& r = groups[g.columnInt(0)];
        r.parent = g.isNull(1) ? 0 : g.columnInt(1);
        r.name = g.column(2).toString();
    }
    QVector<RptNode> loose;
    Statement l = db.prepare(QString::fromLatin1(t.leaves));
    l.bind(1, Value(business));
    while (l.step()) {
        // A leaf needs an entry in the figures to get a row; an entry of zeros is enough.
        const auto it = leaves.constFind(l.columnInt(0));
        if (it == leaves.cend())
            continue;
        RptNode n;
        n.id = it.key();
        n.parent = l.isNull(1) ? 0 : l.columnInt(1);
        n.name = l.column(2).toString();
        n.measure = l.isNull(3) ? 0 : l.columnInt(3);
        n.fig = *it;
        if (groups.contains(n.parent))
            groups[n.parent].leaves.append(n);
        else {
            n.parent = 0;
            loose.append(n);
        }
    }
    // Each leaf's figures go up its group's ancestors; a cycle in a damaged tree stops at its start.
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        for (const RptNode& n : it->leaves) {
            // Kept per leaf, so that one leaf adds to a group once but many leaves can add to the
            // same group.
            QSet<qint64> seen;
            for (qint64 c = it.key(); c != 0 && groups.contains(c) && !seen.contains(c);
                 c = groups[c].parent) {
                seen.insert(c);
                RptGroup& up = groups[c];
                up.fig.add(n.fig);
                up.shown = true;
            }
        }
    }
    QVector<qint64> roots;
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        if (!it->shown)
            continue;
        if (it->parent != 0 && groups.contains(it->parent) && groups[it->parent].shown)
            groups[it->parent].subgroups.append(it.key());
        else
            roots.append(it.key());
    }
    const auto byGroupName = [&](qint64 a, qint64 b) { return rptNameLess(groups[a].name, groups[b].name); };
    const auto byName = [](const RptNode& a, const RptNode& b) { return rptNameLess(a.name, b.name); };

    QVector<RptNode> out;
    QSet<qint64> placed;
    std::function<void(qint64, qint64, qint64, int)> place = [&](qint64 id, qint64 parent, qint64 parentRow,
                                                                 int level) {
        if (placed.contains(id))
            return;
        placed.insert(id);
        // The reference survives the recursion, as place looks up existing groups and inserts
        // none.
        RptGroup& grp = groups[id];
        RptNode n;
        n.group = true;
        n.id = id;
        n.parent = parent;
        n.parentRow = parentRow;
        n.level = level;
        n.name = grp.name;
        n.fig = grp.fig;
        // Numbers start at 1, so that 0 can mean no parent row: with two rows already out, this
        // one gets 3.
        n.row = out.size() + 1;
        out.append(n);
        const qint64 myRow = n.row;
        std::sort(grp.subgroups.begin(), grp.subgroups.end(), byGroupName);
        for (qint64 sub : grp.subgroups)
            place(sub, id, myRow, level + 1);
        std::sort(grp.leaves.begin(), grp.leaves.end(), byName);
        for (RptNode leaf : grp.leaves) {
            leaf.parent = id;
            leaf.parentRow = myRow;
            leaf.level = level + 1;
            leaf.row = out.size() + 1;
            out.append(leaf);
        }
    };
    std::sort(roots.begin(), roots.end(), byGroupName);
    for (qint64 r : roots)
        place(r, 0, 0, 0);
    // Loose leaves follow the groups and keep level 0 and parentRow 0.
    std::sort(loose.begin(), loose.end(), byName);
    for (RptNode leaf : loose) {
        leaf.row = out.size() + 1;
        out.append(leaf);
    }
    return out;
}

} // namespace ravel::server
