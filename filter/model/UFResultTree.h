#pragma once

#include "filter/model/UniverseFilterUnit2.h"
#include "platform/data/DataPacket.h"
#include "platform/data/Value.h"

#include <QString>
#include <QVector>

/// Aggregate codes of a grouping search.
namespace aggcode {
inline constexpr int Sum = 0;
inline constexpr int Average = 1;
inline constexpr int Count = 2;
inline constexpr int Maximum = 3;
inline constexpr int Minimum = 4;
} // namespace aggcode

/// The aggregate codes offered for a column of the type code: a date is counted or bounded, never summed or
/// averaged.
QVector<int> AggregateCodesFor(int typeCode);

/// One node of the result tree: a group value at its level, or the last top-level node "Все операции".
struct UFTreeNode {
    ravel::Value group; // as the result holds it; Null shows "<пусто>"
    QString text;       // column 0 as shown
    int level = 0;
    int parent = -1;
    QVector<int> children;
    /// One value per aggregate: a leaf's from its result row, a branch's rolled up over the result rows
    /// behind it; Null when there is none.
    QVector<ravel::Value> cells;
    /// The result rows behind the node (a leaf: 1).
    qint64 rows = 0;
    bool all = false;
};

/// The result of a grouping search as a tree: one level per grouping column, the aggregates rolled up to
/// every branch over the rows behind it (a sum adds them, an average is the average of the rows' values, a
/// maximum or minimum is theirs, a count is the number of the branch's child nodes), and a last top-level
/// node "Все операции" over everything (its count: the top-level nodes above it).
/// Built once per search; a million result rows take one pass and one hash lookup per row and level.
class UFResultTree {
public:
    inline static const QString EmptyText = QStringLiteral("<пусто>");
    inline static const QString AllText = QStringLiteral("Все операции");

    /// The result's first `levels` fields are the groups in grouping order, the next ones the aggregates
    /// with their codes in order. A level marked in kindLevels groups by operation kind: its nodes show the
    /// kinds' captions, as the archive does, and keep the codes as their groups.
    void Build(const ravel::DataPacket& result, int levels, const QVector<int>& aggCodes,
               const QVector<bool>& kindLevels = {});
    /// Which grouping rows group by the operation's kind ("OperVid").
    static QVector<bool> KindLevels(const QVector<UniverseFilterUnit2::TFltField>& groups);

    const QVector<UFTreeNode>& Nodes() const { return m_nodes; }
    const QVector<int>& TopLevel() const { return m_top; }
    int AllNode() const { return m_top.isEmpty() ? -1 : m_top.last(); }
    int Levels() const { return m_levels; }
    /// The result's field type of a grouping level.
    ravel::FieldType LevelType(int level) const { return m_levelTypes.value(level); }
    /// A cell as the tree shows it: fractions with two decimals and whole numbers as DisplayFormat writes
    /// them, dates "dd.mm.yyyy", else empty.
    static QString CellText(const ravel::Value& value);

private:
    QVector<UFTreeNode> m_nodes;
    QVector<int> m_top;
    QVector<ravel::FieldType> m_levelTypes;
    QVector<int> m_codes;
    int m_levels = 0;
};

/// The drill-down records of a node's path, the node's level first and up to its top-level ancestor, each
/// from its grouping row (`groups`, by level, as GroupColumnRecord makes them): a Null group gives "empty"
/// (11), any other "equal" (3) to the group's value itself (a date by its day number, a number as written),
/// never to its shown text; a grouping by object compares the object's name. Nothing for no node or for
/// "Все операции".
QVector<UniverseFilterUnit2::TFltField>
DrillDownRecords(const UFResultTree& tree, int node, const QVector<UniverseFilterUnit2::TFltField>& groups);
