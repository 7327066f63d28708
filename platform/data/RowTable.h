#pragma once

#include "platform/data/TableColumn.h"
#include "platform/data/Value.h"

#include <QVector>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace ravel {

using Row = QVector<Value>;

/// Rows of values kept column by column (see TableColumn): what a provider answers, a dataset holds and a
/// file carries. It reads like a QVector<Row>: size(), rows[i] (a copy of the row, so rows[i][j] = x
/// does not compile rather than change nothing), iteration by rows, append(row). Cells are read and
/// written one at a time with value() and setValue(), or through the columns. Rows may differ in length
/// (a row is as long as it was given); a cell past a row's end is not part of it.
class RowTable {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Row;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = const Row;

        const_iterator() = default;
        const_iterator(const RowTable* t, qsizetype i) : m_t(t), m_i(i) {}
        const Row operator*() const { return m_t->row(m_i); }
        const_iterator& operator++() {
            ++m_i;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(m_t, m_i++); }
        const_iterator& operator--() {
            --m_i;
            return *this;
        }
        const_iterator& operator+=(qsizetype n) {
            m_i += n;
            return *this;
        }
        const_iterator operator+(qsizetype n) const { return const_iterator(m_t, m_i + n); }
        qsizetype operator-(const const_iterator& o) const { return m_i - o.m_i; }
        auto operator<=>(const const_iterator& o) const { return m_i <=> o.m_i; }
        bool operator==(const const_iterator& o) const { return m_i == o.m_i; }

    private:
        const RowTable* m_t = nullptr;
        qsizetype m_i = 0;
    };
    using iterator = const_iterator;

    RowTable() = default;
    RowTable(std::initializer_list<Row> rows);
    RowTable(const QVector<Row>& rows); // NOLINT: a row list is a table
    RowTable& operator=(std::initializer_list<Row> rows);

    // --- as a list of rows ------------------------------------------------------------------------------
    qsizetype size() const { return m_rows; }
    qsizetype count() const { return m_rows; }
    qsizetype length() const { return m_rows; }
    bool isEmpty() const { return m_rows == 0; }
    bool empty() const { return m_rows == 0; }
    const Row row(qsizetype i) const;
    const Row operator[](qsizetype i) const { return row(i); }
    const Row at(qsizetype i) const { return row(i); }
    const Row first() const { return row(0); }
    const Row last() const { return row(m_rows - 1); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_rows); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    QVector<Row> toRows() const;

    void append(const Row& row);
    void push_back(const Row& row) { append(row); }
    RowTable& operator<<(const Row& row) {
        append(row);
        return *this;
    }
    /// Moves or copies the other table's rows to the end of this one.
    void append(RowTable&& other);
    void append(const RowTable& other);
    void removeLast();
    /// Back to the first `rows` rows and `columns` columns, also from the middle of a row being built.
    void truncate(qsizetype rows, int columns);
    void clear() { *this = RowTable(); }
    void reserve(qsizetype rows);
    /// Frees what loading reserved and did not use, and the pools' dedupe indexes.
    void squeeze();

    bool operator==(const RowTable& o) const;
    bool operator==(const QVector<Row>& o) const { return *this == RowTable(o); }

    // --- cells ------------------------------------------------------------------------------------------
    /// Cells in a row (0 past the end).
    int width(qsizetype row) const;
    /// Every row is as long as the table is wide.
    bool rowsFull() const { return m_widths.empty(); }
    /// Null for a cell past the row's end.
    Value value(qsizetype row, int col) const;
    /// value(row, col) would give v exactly (see TableColumn::holds).
    bool holds(qsizetype row, int col, const Value& v) const {
        return col >= 0 && col < width(row) ? m_cols[static_cast<size_t>(col)].holds(row, v)
                                            : v.kind() == Value::Kind::Null;
    }
    /// Within the row's width.
    void setValue(qsizetype row, int col, const Value& v);
    /// Replaces a row; its length becomes the given row's.
    void setRow(qsizetype row, const Row& values);

    // --- columns ----------------------------------------------------------------------------------------
    int columnCount() const { return static_cast<int>(m_cols.size()); }
    const TableColumn& column(int c) const { return m_cols[static_cast<size_t>(c)]; }
    TableColumn& column(int c) { return m_cols[static_cast<size_t>(c)]; }
    /// Adds Null columns up to n (earlier rows keep their length).
    void ensureColumns(int n) {
        if (n > columnCount())
            addColumns(n);
    }
    /// Sets the kind of columns still Unset, one per entry (adding columns as needed).
    void setKinds(const std::vector<TableColumn::Kind>& kinds);
    /// Hands a column over whole (the table keeps an empty one in its place).
    TableColumn takeColumn(int c);
    /// A table of n full-length rows from columns of n cells each.
    static RowTable ofColumns(std::vector<TableColumn>&& cols, qsizetype n);
    /// Puts a column of this table's row count in place of column c (which must exist).
    void putColumn(int c, TableColumn&& col);
    /// Heap the table holds: columns, pools, lengths.
    qsizetype heapBytes() const;

    // --- building row by row without Values -----------------------------------------------------------
    /// After the cells of a new row were appended to columns 0..width-1 directly: pads the others with
    /// Null and records the row's length.
    void endRow(int width);

private:
    void noteWidth(qsizetype row, int width);
    void addColumns(int n);

    std::vector<TableColumn> m_cols;
    qsizetype m_rows = 0;
    std::vector<int> m_widths; // per row, only once some row is shorter than the column count
};

} // namespace ravel
