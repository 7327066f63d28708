#pragma once

#include "platform/data/RowTable.h"
#include "platform/data/Value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>
#include <vector>

namespace ravel {

/// New rows of a change packet kept as their cells, not as values: a kind and a word a cell (a number, a
/// date's milliseconds, a sum's ten-thousandths, a Float's bits), texts as UTF-8 and byte strings in one
/// buffer. A save of a thousand new lines is built, sent, read and bound to its statement without a value
/// or a string made per cell. Rows are as wide as the block; a row is complete once `width` cells of it were
/// appended.
class InsertBlock {
public:
    struct Cell {
        qint64 word = 0;  // the number, units, milliseconds, bits or 0/1; a text's or bytes' offset
        quint32 size = 0; // a text's or bytes' length in bytes
        Value::Kind kind = Value::Kind::Null;
    };

    InsertBlock() = default;
    explicit InsertBlock(int width) : m_width(width) {}

    int width() const { return m_width; }
    /// Only while it holds no cell.
    void setWidth(int width);
    /// Complete rows.
    qsizetype rows() const { return m_width > 0 ? qsizetype(m_cells.size()) / m_width : 0; }
    bool isEmpty() const { return m_cells.empty(); }
    qsizetype cellCount() const { return qsizetype(m_cells.size()); }
    void reserve(qsizetype rows, qsizetype textBytes);

    const Cell& cell(qsizetype row, int col) const { return m_cells[size_t(row * m_width + col)]; }
    /// A text's UTF-8 or a byte string's bytes.
    QByteArrayView bytesOf(const Cell& c) const {
        return QByteArrayView(m_bytes.constData() + c.word, qsizetype(c.size));
    }
    Value value(qsizetype row, int col) const;
    Row row(qsizetype row) const;

    // --- appending the next cell ------------------------------------------------------------------------
    void append(const Value& v);
    void appendNull() { m_cells.push_back(Cell{}); }
    /// Boolean (0/1), Integer, Currency (units), DateTime (milliseconds), Float (the bits).
    void appendWord(Value::Kind kind, qint64 word) { m_cells.push_back(Cell{word, 0, kind}); }
    /// Bytes already checked to be UTF-8.
    void appendUtf8(const char* data, qsizetype n) { appendStored(Value::Kind::String, data, n); }
    void appendText(QStringView text);
    void appendBytes(const char* data, qsizetype n) { appendStored(Value::Kind::Bytes, data, n); }
    /// The row `row` of a table's column, without a value made where the column packs it.
    void appendFrom(const RowTable& table, qsizetype row, int col);

    /// Replaces a cell (a parent's key set into every new row).
    void setValue(qsizetype row, int col, const Value& v);

    /// Memory held: cells and bytes.
    qsizetype heapBytes() const;
    /// Same width, rows and cells: kinds, words (a Float to the bit) and texts.
    bool operator==(const InsertBlock& o) const;

private:
    void appendStored(Value::Kind kind, const char* data, qsizetype n);
    Cell stored(Value::Kind kind, const char* data, qsizetype n);
    Cell cellOf(const Value& v);

    int m_width = 0;
    std::vector<Cell> m_cells;
    QByteArray m_bytes;
};

} // namespace ravel
