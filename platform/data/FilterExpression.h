#pragma once

#include "platform/data/DataPacket.h"

#include <QString>
#include <memory>

namespace ravel {

/// A parsed filter text of the dialect the grids build: [F] or F, comparisons, LIKE with % and _,
/// UPPER / LOWER, IN (...), IS [NOT] NULL, NOT, AND, OR, numbers, 'texts' with '' escapes, TRUE / FALSE,
/// 'dd.mm.yyyy' dates against DateTime fields. Comparisons with Null are false.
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

private:
    FilterExpression() = default;
    std::unique_ptr<Node> m_root;
    QVector<int> m_fieldsUsed;
    friend class FilterParser;
};

} // namespace ravel
