#pragma once

#include "platform/data/DataPacket.h"

#include <QString>
#include <memory>
#include <vector>

namespace ravel {

/// A parsed filter text of the dialect the grids build: [F] or F, comparisons, LIKE with % and _,
/// UPPER / LOWER, TIMEOFDAY (a date-time's seconds from midnight), IN (...), IS [NOT] NULL, NOT, AND, OR,
/// numbers, 'texts' with '' escapes, TRUE / FALSE, 'dd.mm.yyyy' dates against DateTime fields, numbers
/// against Boolean fields (0 false). Comparisons with Null are false.
class FilterExpression {
public:
    struct Node;

    /// Field positions in the rows are the positions in fields. Throws DataSetError on a malformed text
    /// (the message names the position) or an unknown field. An empty text matches every row.
    static std::unique_ptr<FilterExpression> parse(const QString& text, const QVector<FieldDef>& fields);
    ~FilterExpression();

    bool matches(const Row& row) const;
    /// The table's row, read where it lies.
    bool matches(const RowTable& table, qsizetype row) const;
    /// Field positions the expression reads.
    const QVector<int>& fieldsUsed() const { return m_fieldsUsed; }

    /// Every row passes: an empty text, or a condition over constants alone that holds ("1=1").
    bool matchesAll() const;
    /// Appends the table's rows of `rows` that match to `out`, in their order. An expression that reads one
    /// text field is judged once per distinct pooled text (a column of names holds each name once) instead
    /// of once per row. rowsRun: rows is known to hold rows[0], rows[0] + 1, ... (a table's rows in arrival
    /// order, none deleted), so that a pass along a column need not read their numbers.
    void select(const RowTable& table, const QVector<int>& rows, QVector<int>& out,
                bool rowsRun = false) const;

private:
    FilterExpression() = default;
    std::unique_ptr<Node> m_root;
    QVector<int> m_fieldsUsed;
    friend class FilterParser;
};

} // namespace ravel
