#pragma once

#include <QHash>
#include <QString>
#include <QVector>
#include <QtGlobal>

namespace ravel::server {

class Database;

/// The figures of one row of a tree report: sums that add up the tree, the earliest operation and, per
/// month, the measure of what moved (0 none, -1 several).
struct RptFig {
    QVector<double> sums;
    qint64 first = 0; // 0: none
    QVector<qint64> measures;

    RptFig() = default;
    RptFig(int sumCount, int monthCount) : sums(sumCount, 0.0), measures(monthCount, 0) {}
    void add(const RptFig& o);
    /// Adds the measure of month m.
    void addMeasure(int m, qint64 measure);
    void addFirst(qint64 date);
};

/// A row of a tree report: a group (a ware category or a counterparty group) with the sums of everything
/// beneath it, or a leaf (a ware or a counterparty).
struct RptNode {
    bool group = false;
    qint64 id = 0;     // the category, group, ware or counterparty
    qint64 parent = 0; // the group it hangs under; 0: top level
    int level = 0;
    qint64 parentRow = 0; // the row number of the group row it hangs under; 0: top level
    qint64 row = 0;       // row number from 1 in the order sent
    qint64 measure = 0;   // a ware's own measure
    QString name;
    RptFig fig;
};

/// Builds the tree over the leaves' figures, summed up the groups in C++: each group carries the sums of
/// every leaf beneath it, and only groups with a leaf beneath them appear. Rows come depth first, a group
/// before its subgroups and then its leaves, each level by name; a leaf of no known group stands on top.
class RptTree {
public:
    enum class Kind { Wares, Counterparties };
    static QVector<RptNode> build(Database& db, Kind kind, qint64 business,
                                  const QHash<qint64, RptFig>& leaves);
};

} // namespace ravel::server
