#pragma once

#include <QHash>
#include <QString>
#include <QVector>
#include <array>
#include <functional>

namespace ravel::server {

class Database;

/// A report's figures of one row: the eight profit and cost sums, then the sales' cost and margin.
using PrfSums = std::array<double, 10>;

/// A row of a report tree: a group (or category) with the sums of everything beneath it, or a leaf
/// (a counterparty or ware).
struct PrfNode {
    qint64 group = 0;       // a group row's id; 0 on leaves
    qint64 parentGroup = 0; // the group the row hangs under; 0 on the top level
    qint64 leaf = 0;        // a leaf row's id; 0 on group rows
    QString name;
    PrfSums sums{};
    int parentRow = -1; // the parent row's index in the tree; -1 on the top level
};

/// Groups summed up their tree in C++, depth first: a group before its subgroups and then its leaves, each
/// level by name; a group appears only with a leaf beneath it.
class PrfTree {
public:
    struct Group {
        qint64 id = 0;
        qint64 parent = 0;
        QString name;
    };
    struct Leaf {
        qint64 id = 0;
        qint64 group = 0;
        QString name;
    };

    /// The groups and leaves of a business: counterparties under their groups, or wares under categories;
    /// leaves of another business that sums name are added (without their group).
    static QVector<Group> counterpartyGroups(Database& db, qint64 business);
    /// pppUser (above 0): a user limited by permits, who is shown only the counterparties he may see.
    static QVector<Leaf> counterparties(Database& db, qint64 business, const QList<qint64>& named,
                                        qint64 pppUser = 0);
    static QVector<Group> categories(Database& db, qint64 business);
    static QVector<Leaf> wares(Database& db, qint64 business, const QList<qint64>& named);

    /// keep tells the leaves to list.
    static QVector<PrfNode> build(const QVector<Group>& groups, const QVector<Leaf>& leaves,
                                  const QHash<qint64, PrfSums>& sums,
                                  const std::function<bool(qint64)>& keep);
};

} // namespace ravel::server
