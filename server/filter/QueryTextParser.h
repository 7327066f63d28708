#pragma once

#include "platform/data/DataPacket.h"
#include "platform/data/Value.h"
#include "server/filter/FilterUniverse.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace ravel::server {

/// A column of the root row that an index serves alone. keyed, when set, is the same value in the table of
/// that index (under an alias of the caller's): a search with a condition on the root's own column then
/// takes the root's keys from that index first.
/// The root's column must hold its values without affinity (an expression, an untyped column), so that the
/// unary "+" that keeps the root row from being read by the index changes no comparison.
struct FltIndexedColumn {
    QString column;
    QString keyed;
};

/// A grouping query, read: its output columns over the root row T<root> and the relations to join for them.
struct FltTreeQuery {
    QStringList columns; // select expressions, grouping columns first, then the aggregates
    QStringList values; // per column, the row's value it reads: the grouping column, the aggregate's argument
    QStringList functions; // per aggregate, its function: SUM, AVG, COUNT, MAX or MIN
    QVector<FieldDef> fields;
    int groupColumns = 0;
    QVector<const FltRelation*> joins; // parents first
};

/// Reads the query texts a filter client writes ("@SQLText<n>", "@FltExtPatam<n>", "@TreeSQL") in exactly
/// the grammar its query builder produces, naming only what the universe lists for each alias, and turns
/// each into SQLite of the server's own making over the root row T<root> (fv_Oper): every literal is bound,
/// every table and column name is the universe's. Anything else throws a ServerFault naming the parameter,
/// the position (from 1) and the token; nothing of a refused text runs.
///
/// Meaning, as the client's database read the same text: strings compare case-insensitively and trimmed,
/// and ISNULL(col,'') makes a missing value empty; a LIKE pattern is one of '%v%', 'v%', '%v' and v matches
/// literally (its "%" and "_" too); a date literal names a second ('yyyy.mm.dd[ hh:nn:ss]', ' hh:nn:ss',
/// '' the day 30.12.1899), the CAST(CONVERT(VARCHAR, col, 1) AS DATETIME) form compares whole days, and a
/// bound takes the whole second or day it names; a condition on a related object's column holds when the
/// operation's object satisfies it (a missing object as a row of Nulls); a detail relation's condition is
/// EXISTS over the operation's rows there. A relation named in a condition is reached through its
/// ancestors whatever the text joined.
class QueryTextParser {
public:
    explicit QueryTextParser(const FilterUniverse& universe) : m_u(universe) {}

    /// The task query of one condition set as a condition on T<root>; "1" for a text without conditions.
    QString taskCondition(const QString& text, const QString& param);
    /// The extra-data lines of one set as a condition on T<root>; "1" when there are none.
    QString extCondition(const QString& text, const QString& param);
    /// The grouping query.
    FltTreeQuery treeQuery(const QString& text, const QString& param);

    /// Columns of the root row that an index serves alone (beside the business's dates).
    void setIndexedColumns(const QVector<FltIndexedColumn>& columns) { m_indexed = columns; }
    /// Whether the last task query has a condition, outside any OR, that one of those indexes serves.
    bool narrowedByIndex() const { return m_narrowed; }
    /// Those of its conditions on a column given with a keyed value, written over that value and ANDed;
    /// empty when there are none. The task condition keeps them, the root's column behind a unary "+".
    QString keyedCondition() const { return m_keyed.join(QStringLiteral(" AND ")); }

    /// The values to bind to the ":q1", ":q2" ... that the produced SQL names, over every call so far.
    const QVector<QPair<QString, Value>>& bindings() const { return m_binds; }
    /// SQL of the LEFT JOINs that reach rels (and their ancestors) from T<root>, aliases T<id>.
    QString joinSql(const QVector<const FltRelation*>& rels) const;

    /// At most this many values in one IN list, and conditions in one text.
    static constexpr int MaxListItems = 1000;
    static constexpr int MaxConditions = 200;

private:
    friend class FltTextReader;
    QString bind(const Value& v);

    const FilterUniverse& m_u;
    QVector<QPair<QString, Value>> m_binds;
    QVector<FltIndexedColumn> m_indexed;
    bool m_narrowed = false;
    QStringList m_keyed;
};

} // namespace ravel::server
