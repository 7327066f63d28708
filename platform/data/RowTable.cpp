/*
 * Stores a table by columns while letting callers work with rows of differing length. Every column
 * holds one cell per row; a row shorter than the table is padded with nulls, and m_widths
 * remembers its real length. While all rows are as wide as the table, m_widths stays empty;
 * otherwise it has one entry per row. Appending widens the table if needed, adds the cells, and
 * then records the width and the new row count. Reads go by width(), so padding never shows up as
 * part of a row.
 */
#include "platform/data/RowTable.h"

#include "platform/data/DataSetError.h"

#include <algorithm>

namespace ravel {

RowTable::RowTable(std::initializer_list<Row> rows) {
    for (const Row& r : rows)
        append(r);
}

RowTable::RowTable(const QVector<Row>& rows) {
    reserve(rows.size());
    for (const Row& r : rows)
        append(r);
}

RowTable& RowTable::operator=(std::initializer_list<Row> rows) {
    *this = RowTable(rows);
    return *this;
}

// Builds a copy without the padding; changing it does not change the table. An index outside the
// table gives an empty row, because width() is 0 there.
const Row RowTable::row(qsizetype i) const {
    const int w = width(i);
    Row out;
    out.reserve(w);
    for (int c = 0; c < w; ++c)
        out.push_back(m_cols[static_cast<size_t>(c)].value(i));
    return out;
}

QVector<Row> RowTable::toRows() const {
    QVector<Row> out;
    out.reserve(m_rows);
    for (qsizetype i = 0; i < m_rows; ++i)
        out.push_back(row(i));
    return out;
}

int RowTable::width(qsizetype row) const {
    if (row < 0 || row >= m_rows)
        return 0;
    return m_widths.empty() ? columnCount() : m_widths[static_cast<size_t>(row)];
}

// Call once for each added row, in order, with row equal to the number of rows before it;
// otherwise the entries of m_widths no longer match the rows.
void RowTable::noteWidth(qsizetype row, int width) {
    if (m_widths.empty() && width == columnCount())
        return;
    // The first row of a different width: every earlier row was full, so each gets the full width.
    // Five full rows of 3 followed by a row of 2 give 3, 3, 3, 3, 3, 2.
    if (m_widths.empty())
        m_widths.assign(static_cast<size_t>(row), columnCount());
    m_widths.push_back(width);
}

void RowTable::addColumns(int n) {
    // Must run before a column is added, while columnCount() is still the width of the existing
    // rows. Two rows of 3 in a table widened to 5 keep a width of 3.
    if (m_rows > 0 && m_widths.empty())
        m_widths.assign(static_cast<size_t>(m_rows), columnCount());
    // A column is moved whole at every growth: a wide table's columns are placed once.
    if (static_cast<size_t>(n) > m_cols.capacity())
        m_cols.reserve(std::max(static_cast<size_t>(n), m_cols.capacity() * 2));
    while (columnCount() < n) {
        TableColumn col;
        col.reserve(m_rows);
        // Filled up with nulls to the current row count, as every column must have the same
        // length.
        for (qsizetype r = 0; r < m_rows; ++r)
            col.appendNull();
        m_cols.push_back(std::move(col));
    }
}

void RowTable::setKinds(const std::vector<TableColumn::Kind>& kinds) {
    ensureColumns(static_cast<int>(kinds.size()));
    // Only a column that is still Unset and has a packedCount() of 0 takes the kind, so a kind
    // already settled is not overwritten.
    for (size_t c = 0; c < kinds.size(); ++c)
        if (m_cols[c].kind() == TableColumn::Kind::Unset && m_cols[c].packedCount() == 0)
            m_cols[c].setKind(kinds[c]);
}

// Completes a row whose first width columns have already received their cell. The row count goes
// up last, because noteWidth() needs the index of the new row.
void RowTable::endRow(int width) {
    for (int c = width; c < columnCount(); ++c)
        m_cols[static_cast<size_t>(c)].appendNull();
    noteWidth(m_rows, width);
    ++m_rows;
}

void RowTable::append(const Row& row) {
    const int w = static_cast<int>(row.size());
    ensureColumns(w);
    for (int c = 0; c < w; ++c)
        m_cols[static_cast<size_t>(c)].append(row[c]);
    endRow(w);
}

void RowTable::append(RowTable&& other) {
    // A table with no rows and no columns takes over the other's storage whole. In any other case
    // the cells are copied and other keeps its contents.
    if (m_rows == 0 && m_cols.empty()) {
        *this = std::move(other);
        return;
    }
    append(static_cast<const RowTable&>(other));
}

void RowTable::append(const RowTable& other) {
    // The row count before the append; m_rows itself changes only after all cells and widths are
    // in.
    const qsizetype base = m_rows;
    ensureColumns(other.columnCount());
    for (int c = 0; c < columnCount(); ++c) {
        TableColumn& dst = m_cols[static_cast<size_t>(c)];
        dst.reserve(base + other.m_rows);
        // The other table lacks this column, so its rows are padded here to keep the columns
        // equally long.
        if (c >= other.columnCount()) {
            for (qsizetype r = 0; r < other.m_rows; ++r)
                dst.appendNull();
            continue;
        }
        const TableColumn& src = other.m_cols[static_cast<size_t>(c)];
        for (qsizetype r = 0; r < other.m_rows; ++r)
            dst.appendFrom(src, r);
    }
    // Takes each row's real width, so rows that were short in the other table stay short here.
    for (qsizetype r = 0; r < other.m_rows; ++r)
        noteWidth(base + r, other.width(r));
    m_rows += other.m_rows;
}

void RowTable::removeLast() {
    if (m_rows == 0)
        return;
    for (TableColumn& c : m_cols)
        c.removeLast();
    --m_rows;
    // An empty m_widths means that all rows are full, which stays true with one row fewer.
    if (!m_widths.empty())
        m_widths.pop_back();
}

// Cuts only: a larger columns value adds nothing, and a negative one counts as 0. Columns go
// first, so no cells are removed from a column about to be dropped.
void RowTable::truncate(qsizetype rows, int columns) {
    if (columns < columnCount())
        m_cols.resize(static_cast<size_t>(std::max(columns, 0)));
    for (TableColumn& c : m_cols)
        while (c.size() > rows)
            c.removeLast();
    m_rows = std::min(m_rows, rows);
    if (m_widths.size() > static_cast<size_t>(m_rows))
        m_widths.resize(static_cast<size_t>(m_rows));
    // No row may be wider than the table: widths 5 and 2 cut to 3 columns become 3 and 2.
    for (int& w : m_widths)
        w = std::min(w, columnCount());
}

void RowTable::reserve(qsizetype rows) {
    for (TableColumn& c : m_cols)
        c.reserve(rows);
}

void RowTable::squeeze() {
    for (TableColumn& c : m_cols)
        c.squeeze();
    m_widths.shrink_to_fit();
}

bool RowTable::operator==(const RowTable& o) const {
    if (m_rows != o.m_rows)
        return false;
    // Widths count as content: a row of one cell differs from the same row with a null after it.
    // Checking them first lets the cell loop use one table's width for both.
    for (qsizetype r = 0; r < m_rows; ++r)
        if (width(r) != o.width(r))
            return false;
    for (qsizetype r = 0; r < m_rows; ++r)
        for (int c = 0; c < width(r); ++c)
            if (value(r, c) != o.value(r, c))
                return false;
    return true;
}

// Anything outside the row, including its padding, reads as a null value instead of raising an
// error.
Value RowTable::value(qsizetype row, int col) const {
    if (col < 0 || col >= width(row))
        return Value();
    return m_cols[static_cast<size_t>(col)].value(row);
}

void RowTable::setValue(qsizetype row, int col, const Value& v) {
    if (row < 0 || row >= m_rows || col < 0)
        throw DataSetError(QStringLiteral("Cell %1:%2 is outside the table").arg(row).arg(col));
    // Writing past the end of a row widens it. With a width of 2 and column 4 the row becomes 5
    // wide, with empty values in columns 2 and 3; setRow() then adds any missing columns.
    if (col >= width(row)) {
        Row r = this->row(row);
        r.resize(col + 1);
        r[col] = v;
        setRow(row, r);
        return;
    }
    m_cols[static_cast<size_t>(col)].set(row, v);
}

void RowTable::setRow(qsizetype row, const Row& values) {
    if (row < 0 || row >= m_rows)
        throw DataSetError(QStringLiteral("Row %1 is outside the table").arg(row));
    const int w = static_cast<int>(values.size());
    ensureColumns(w);
    // Goes over all columns, not only the given ones, so cells left from a longer earlier row
    // become nulls.
    for (int c = 0; c < columnCount(); ++c)
        m_cols[static_cast<size_t>(c)].set(row, c < w ? values[c] : Value());
    // If columns were added above, addColumns() has already recorded the old widths. An empty
    // m_widths therefore means that every row is full, and it is filled in before this one entry
    // changes.
    if (w != width(row)) {
        if (m_widths.empty())
            m_widths.assign(static_cast<size_t>(m_rows), columnCount());
        m_widths[static_cast<size_t>(row)] = w;
    }
}

RowTable RowTable::ofColumns(std::vector<TableColumn>&& cols, qsizetype n) {
    // All lengths are checked before anything is moved, so the caller's columns are intact after a
    // throw.
    for (const TableColumn& c : cols)
        if (c.size() != n)
            throw DataSetError(
                QStringLiteral("A column of %1 rows cannot join a table of %2").arg(c.size()).arg(n));
    RowTable t;
    // m_widths stays empty, which makes every row of the new table full.
    t.m_cols = std::move(cols);
    t.m_rows = n;
    return t;
}

TableColumn RowTable::takeColumn(int c) {
    TableColumn out = std::move(m_cols[static_cast<size_t>(c)]);
    // An empty column stays in its place so that the other indexes hold. Until putColumn() gives
    // back one with m_rows cells, this column must not be read. The index is not checked.
    m_cols[static_cast<size_t>(c)] = TableColumn();
    return out;
}

void RowTable::putColumn(int c, TableColumn&& col) {
    // A column of another length would break the rule of one cell per row.
    if (col.size() != m_rows)
        throw DataSetError(
            QStringLiteral("A column of %1 rows cannot join a table of %2").arg(col.size()).arg(m_rows));
    m_cols[static_cast<size_t>(c)] = std::move(col);
}

qsizetype RowTable::heapBytes() const {
    // Counts capacity, not size, as that is what is allocated; 4 is the size of one width entry.
    qsizetype n = static_cast<qsizetype>(m_cols.capacity() * sizeof(TableColumn) + m_widths.capacity() * 4);
    for (const TableColumn& c : m_cols)
        n += c.heapBytes();
    return n;
}

} // namespace ravel
