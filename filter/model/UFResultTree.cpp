/*
 * Turns the flat rows of a grouping search into a tree, and a tree node back into filter
 * conditions. Build works in two passes: the rows create nodes level by level and fill the leaves,
 * then a backward walk folds each node's cells into its parent through TreeTotal. Nodes refer to
 * each other by index into one vector, and the roll-up depends on parents being stored before
 * their children. DrillDownRecords climbs the same parent indices in a built tree, using the raw
 * group value kept beside the shown text.
 */
#include "filter/model/UFResultTree.h"

#include "common/OperKinds.h"
#include "platform/data/DisplayFormat.h"

#include <QHash>
#include <cmath>

using namespace ravel;

namespace {

bool treeIsNumber(FieldType t) {
    return isNumeric(t);
}

// Accumulates one aggregate over the result rows behind a node.
struct TreeTotal {
    double sum = 0;
    // Child nodes for a count, the sum of the weights for an average.
    qint64 count = 0;
    // Tells a sum of zero from a sum that met no value, which stays Null.
    bool any = false;
    // The largest or smallest value so far; Null until the first value arrives, so that one is
    // taken unconditionally.
    Value bound;

    void add(int code, const Value& v, qint64 rows) {
        // A branch's count is how many nodes stand under it, whatever each of them counts.
        if (code == aggcode::Count) {
            ++count;
            any = true;
            return;
        }
        if (v.isNull())
            return;
        switch (code) {
        case aggcode::Sum:
            sum += v.toDouble();
            any = true;
            break;
        case aggcode::Average:
            // A branch's value is already the average of its rows: weigh it by them.
            sum += v.toDouble() * static_cast<double>(rows);
            count += rows;
            any = true;
            break;
        case aggcode::Maximum:
            if (bound.isNull() || Value::compare(v, bound) > 0)
                bound = v;
            break;
        case aggcode::Minimum:
            if (bound.isNull() || Value::compare(v, bound) < 0)
                bound = v;
            break;
        default:
            break;
        }
    }

    // The type is that of the aggregate's result column: a sum or average over a column that is
    // not numeric comes out Null, while counts and bounds ignore the type.
    Value result(int code, FieldType type) const {
        switch (code) {
        case aggcode::Sum:
            return any && treeIsNumber(type) ? Value(sum) : Value();
        case aggcode::Count:
            return any ? Value(count) : Value();
        case aggcode::Average:
            return count > 0 && treeIsNumber(type) ? Value(sum / static_cast<double>(count)) : Value();
        default:
            return bound;
        }
    }
};

QString treeGroupText(const Value& v, FieldType type, bool kind) {
    if (v.isNull())
        return UFResultTree::EmptyText;
    // A code without a caption falls through to the type rules below and shows as an ordinary
    // value.
    if (kind)
        if (const QString caption = operkind::caption(static_cast<int>(v.toInt())); !caption.isEmpty())
            return caption;
    if (type == FieldType::DateTime && v.kind() == Value::Kind::DateTime)
        return v.asDateTime().toQDateTime().toString(QStringLiteral("dd.MM.yyyy"));
    if (type == FieldType::Boolean)
        return v.toBool() ? QStringLiteral("Да") : QStringLiteral("Нет");
    if (isNumeric(type))
        return DisplayFormat::formatValue(v, QString());
    return v.toString();
}

// A number as the query builder reads it back exactly: no exponent, a point, no trailing zeros.
QString treeNumberText(double d) {
    QString t = QString::number(d, 'f', 10);
    // Only zeros behind a point may go: "2.5000000000" becomes "2.5" and "1500.0000000000" becomes
    // "1500", keeping the zeros of the whole part.
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t;
}

} // namespace

QVector<int> AggregateCodesFor(int typeCode) {
    switch (typeCode) {
    case fieldtype::Integer:
    case fieldtype::Real:
        return {aggcode::Sum, aggcode::Average, aggcode::Count, aggcode::Maximum, aggcode::Minimum};
    case fieldtype::Date:
    case fieldtype::String:
        return {aggcode::Count, aggcode::Maximum, aggcode::Minimum};
    default:
        return {aggcode::Count};
    }
}

QString UFResultTree::CellText(const Value& value) {
    switch (value.kind()) {
    case Value::Kind::Integer:
        return DisplayFormat::formatValue(value, QString());
    case Value::Kind::Float:
    case Value::Kind::Currency:
        // The 0.001 lifts halves that binary fractions store slightly low: 1.005 * 100 is
        // 100.49999..., which would round to 100, but with the addition it rounds to 101 and shows
        // 1.01.
        return DisplayFormat::formatFloat(std::round(value.toDouble() * 100.0 + 0.001) / 100.0,
                                          QStringLiteral("#,##0.00"));
    case Value::Kind::DateTime:
        return value.asDateTime().toQDateTime().toString(QStringLiteral("dd.MM.yyyy"));
    default:
        return QString();
    }
}

QVector<bool> UFResultTree::KindLevels(const QVector<UniverseFilterUnit2::TFltField>& groups) {
    QVector<bool> kinds;
    // The id_Prop test keeps a grouping by object from counting as a kind level, whatever its
    // field name.
    for (const UniverseFilterUnit2::TFltField& g : groups)
        kinds << (!g.id_Prop.isNull() && g.FieldName.compare(u"OperVid", Qt::CaseInsensitive) == 0);
    return kinds;
}

// Starts from cleared state, so a tree can be built again; node indices from an earlier build then
// no longer apply.
void UFResultTree::Build(const DataPacket& result, int levels, const QVector<int>& aggCodes,
                         const QVector<bool>& kindLevels) {
    m_nodes.clear();
    m_top.clear();
    m_levels = levels;
    m_codes = aggCodes;
    m_levelTypes.clear();
    for (int k = 0; k < levels && k < result.fields.size(); ++k)
        m_levelTypes.append(result.fields[k].type);
    const int aggs = static_cast<int>(aggCodes.size());
    // Children found by (parent, group value): one lookup per row and level, however wide the tree.
    QHash<QPair<int, QString>, int> index;
    // The control character keeps a Null group apart from an empty string, which would otherwise
    // share its node.
    auto key = [](const Value& v) { return v.isNull() ? QStringLiteral("\x01") : v.toString(); };

    for (const Row& row : result.rows) {
        int parent = -1;
        for (int k = 0; k < levels; ++k) {
            const Value& v = row.at(k);
            const QPair<int, QString> id{parent, key(v)};
            auto it = index.constFind(id);
            int node = 0;
            if (it == index.constEnd()) {
                node = static_cast<int>(m_nodes.size());
                UFTreeNode n;
                n.group = v;
                // Levels beyond the end of kindLevels read as false, so the default empty vector
                // marks none.
                n.text = treeGroupText(v, m_levelTypes.value(k), kindLevels.value(k));
                n.level = k;
                n.parent = parent;
                n.cells.resize(aggs);
                // Stored before the parent's child list is touched, because growing m_nodes may
                // move the nodes in memory.
                m_nodes.append(std::move(n));
                index.insert(id, node);
                (parent < 0 ? m_top : m_nodes[parent].children).append(node);
            } else {
                node = *it;
            }
            parent = node;
        }
        if (levels > 0) {
            // After the level loop, parent is the deepest node of this row's path. The leaf takes
            // the row's values as they are, which presumes one row per combination of groups.
            UFTreeNode& leaf = m_nodes[parent];
            leaf.rows = 1;
            for (int a = 0; a < aggs; ++a)
                leaf.cells[a] = row.value(levels + a);
        }
    }

    UFTreeNode all;
    all.text = AllText;
    all.all = true;
    all.cells.resize(aggs);
    // Branches after their children: a node always comes after its parent, so backwards is children first.
    const int count = static_cast<int>(m_nodes.size());
    QVector<QVector<TreeTotal>> totals(count, QVector<TreeTotal>(aggs));
    QVector<TreeTotal> grand(aggs);
    // For sums with rows (A, x, 10), (A, y, 20), (B, x, 5) the nodes are A=0, x=1, y=2, B=3, x=4.
    // Node 4 gives B its 5, nodes 2 and 1 give A its 30, and the grand total ends at 35.
    for (int i = count - 1; i >= 0; --i) {
        UFTreeNode& n = m_nodes[i];
        if (!n.children.isEmpty()) {
            for (int a = 0; a < aggs; ++a)
                n.cells[a] = totals[i][a].result(aggCodes[a], result.fields.value(levels + a).type);
        }
        QVector<TreeTotal>& into = n.parent < 0 ? grand : totals[n.parent];
        for (int a = 0; a < aggs; ++a)
            into[a].add(aggCodes[a], n.cells[a], n.rows);
        if (n.parent >= 0)
            m_nodes[n.parent].rows += n.rows;
        else
            all.rows += n.rows;
    }
    if (levels == 0) {
        // Without grouping the one result row is the whole answer.
        all.rows = result.rows.size();
        if (!result.rows.isEmpty())
            for (int a = 0; a < aggs; ++a)
                all.cells[a] = result.rows.first().value(a);
    } else {
        for (int a = 0; a < aggs; ++a)
            all.cells[a] = grand[a].result(aggCodes[a], result.fields.value(levels + a).type);
    }
    // The index is taken before the append, so it is the new node's own position; AllNode relies
    // on it being last in m_top.
    m_top.append(static_cast<int>(m_nodes.size()));
    m_nodes.append(std::move(all));
}

QVector<UniverseFilterUnit2::TFltField>
DrillDownRecords(const UFResultTree& tree, int node, const QVector<UniverseFilterUnit2::TFltField>& groups) {
    QVector<UniverseFilterUnit2::TFltField> out;
    if (node < 0 || node >= tree.Nodes().size() || tree.Nodes()[node].all)
        return out;
    for (int i = node; i >= 0; i = tree.Nodes()[i].parent) {
        const UFTreeNode& n = tree.Nodes()[i];
        // A grouping list shorter than the tree's depth does not fit this tree, so no partial set
        // of conditions is returned.
        if (n.level >= groups.size())
            return {};
        // Copying the grouping row keeps its remaining fields; only the type, the condition and
        // its parameters are set here, plus the field name and property for an object.
        UniverseFilterUnit2::TFltField r = groups[n.level];
        const FieldType type = tree.LevelType(n.level);
        if (r.id_Prop.isNull()) {
            r.FieldName = r.NameField.toString();
            r.id_Prop = Value(qint64(-1));
            r.TypeCode = fieldtype::String;
        } else if (type == FieldType::DateTime && n.group.kind() != Value::Kind::String) {
            r.TypeCode = fieldtype::Date;
        } else if (isNumeric(type)) {
            r.TypeCode = fieldtype::Real;
        } else if (type == FieldType::Boolean) {
            r.TypeCode = fieldtype::Boolean;
        } else {
            r.TypeCode = fieldtype::String;
        }
        r.Par2.clear();
        // Null is settled before any type, since there is no value to compare with.
        if (n.group.isNull()) {
            r.CondCode = Value(qint64(condcode::Empty));
            r.Par1.clear();
        } else if (r.TypeCode == fieldtype::Boolean) {
            // A Boolean compares by its own codes, which take no value.
            r.CondCode = Value(qint64(n.group.toBool() ? condcode::IsTrue : condcode::IsFalse));
            r.Par1.clear();
        } else {
            // The value is written by type code: a date group of 1 January 2024 becomes the day
            // number "45292", a real 2.5 becomes "2.5", and text goes in unchanged.
            r.CondCode = Value(qint64(condcode::Equal));
            if (r.TypeCode == fieldtype::Date && n.group.kind() == Value::Kind::DateTime)
                r.Par1 = treeNumberText(n.group.asDateTime().toOle());
            else if (r.TypeCode == fieldtype::Date)
                r.Par1 = treeNumberText(n.group.toDouble());
            else if (r.TypeCode == fieldtype::Real)
                r.Par1 = treeNumberText(n.group.toDouble());
            else
                r.Par1 = n.group.toString();
        }
        out.append(r);
    }
    return out;
}
