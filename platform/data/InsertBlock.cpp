/*
 * Builds, reads back and compares rows held as one run of fixed-size cells plus one shared byte
 * buffer. Values, table cells and raw words enter through the append methods in row order, left to
 * right. Numbers lie in the cell's word, while texts and byte strings go to the end of the buffer
 * and the cell keeps their offset and length. Offsets stay good when the buffer grows and moves,
 * where pointers would not. The width must be set before the first cell, since a cell's place is
 * row * width + column.
 */
#include "platform/data/InsertBlock.h"

#include "platform/data/Error.h"

#include <QStringEncoder>
#include <bit>
#include <cstring>

namespace ravel {

void InsertBlock::setWidth(int width) {
    // With cells present, a new width would shift them: cell 5 is row 1, column 2 at width 3, but
    // row 1, column 1 at width 4.
    if (!m_cells.empty())
        throw Error(QStringLiteral("Ширина блока новых строк задана после его ячеек"));
    m_width = width;
}

// Call after the width is set: with width 0 no room for cells is reserved.
void InsertBlock::reserve(qsizetype rows, qsizetype textBytes) {
    m_cells.reserve(size_t(rows * m_width));
    m_bytes.reserve(textBytes);
}

Value InsertBlock::value(qsizetype row, int col) const {
    const Cell& c = cell(row, col);
    switch (c.kind) {
    case Value::Kind::Unassigned:
        return Value::unassigned();
    case Value::Kind::Null:
        return Value();
    case Value::Kind::Boolean:
        return Value(c.word != 0);
    case Value::Kind::Integer:
        return Value(c.word);
    case Value::Kind::Float:
        // The word holds the double's bit pattern, so a numeric conversion here would give a
        // different number.
        return Value(std::bit_cast<double>(c.word));
    case Value::Kind::Currency:
        return Value(Currency{c.word});
    case Value::Kind::DateTime:
        return Value(DateTime{c.word});
    case Value::Kind::String:
        return Value(QString::fromUtf8(bytesOf(c)));
    case Value::Kind::Bytes:
        return Value(bytesOf(c).toByteArray());
    }
    return Value();
}

Row InsertBlock::row(qsizetype r) const {
    Row out;
    out.reserve(m_width);
    for (int c = 0; c < m_width; ++c)
        out.append(value(r, c));
    return out;
}

InsertBlock::Cell InsertBlock::stored(Value::Kind kind, const char* data, qsizetype n) {
    const qsizetype at = m_bytes.size();
    // Grown by doubling: a block's texts arrive one by one.
    if (at + n > m_bytes.capacity())
        m_bytes.reserve(std::max<qsizetype>(2 * m_bytes.capacity(), at + n + 256));
    m_bytes.append(data, n);
    return Cell{at, quint32(n), kind};
}

void InsertBlock::appendStored(Value::Kind kind, const char* data, qsizetype n) {
    m_cells.push_back(stored(kind, data, n));
}

void InsertBlock::appendText(QStringView text) {
    const qsizetype at = m_bytes.size();
    // One UTF-16 unit takes at most 3 bytes in UTF-8, and a surrogate pair takes 4 for its two
    // units, so the encoder can write straight into the buffer without measuring first.
    const qsizetype room = 3 * text.size();
    if (at + room > m_bytes.capacity())
        m_bytes.reserve(std::max<qsizetype>(2 * m_bytes.capacity(), at + room + 256));
    m_bytes.resize(at + room);
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    char* end = toUtf8.appendToBuffer(m_bytes.data() + at, text);
    const qsizetype n = end - (m_bytes.data() + at);
    // Cuts off the unused room so that the next text starts right after this one: "Ж1" gets 6
    // bytes of room, uses 3, and the buffer ends at offset + 3.
    m_bytes.resize(at + n);
    m_cells.push_back(Cell{at, quint32(n), Value::Kind::String});
}

// Makes the cell without adding it to the block, so append and setValue can share it. A text or
// byte string is still written to the buffer at once.
InsertBlock::Cell InsertBlock::cellOf(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Unassigned:
    case Value::Kind::Null:
        return Cell{0, 0, v.kind()};
    case Value::Kind::Boolean:
        return Cell{v.asBool() ? 1 : 0, 0, v.kind()};
    case Value::Kind::Integer:
        return Cell{v.asInt(), 0, v.kind()};
    case Value::Kind::Float:
        return Cell{std::bit_cast<qint64>(v.asFloat()), 0, v.kind()};
    case Value::Kind::Currency:
        return Cell{v.asCurrency().units, 0, v.kind()};
    case Value::Kind::DateTime:
        return Cell{v.asDateTime().ms, 0, v.kind()};
    case Value::Kind::String: {
        const QByteArray utf8 = v.asString().toUtf8();
        return stored(Value::Kind::String, utf8.constData(), utf8.size());
    }
    case Value::Kind::Bytes:
        return stored(Value::Kind::Bytes, v.asBytes().constData(), v.asBytes().size());
    }
    return Cell{};
}

void InsertBlock::append(const Value& v) {
    // Encodes straight into the buffer, sparing the temporary UTF-8 array that cellOf would make.
    if (v.kind() == Value::Kind::String) {
        appendText(v.asString());
        return;
    }
    m_cells.push_back(cellOf(v));
}

void InsertBlock::appendFrom(const RowTable& table, qsizetype row, int col) {
    // A row narrower than the asked column gives Null, which keeps the block's cells in step with
    // its width.
    if (col >= table.width(row)) {
        appendNull();
        return;
    }
    const TableColumn& c = table.column(col);
    // Must come before the switch: the packed reads below apply only to a packed row, and other
    // rows go through a Value.
    if (!c.packed(row)) {
        append(c.value(row));
        return;
    }
    switch (c.kind()) {
    case TableColumn::Kind::Boolean:
        // Booleans are read by row number, the other kinds by the row's rank in the column.
        appendWord(Value::Kind::Boolean, c.boolAt(row) ? 1 : 0);
        return;
    case TableColumn::Kind::Integer:
        appendWord(Value::Kind::Integer, c.wordAt(c.rank(row)));
        return;
    case TableColumn::Kind::Float:
        // The column's word is passed on as it is, since both sides keep a Float as its bits.
        appendWord(Value::Kind::Float, c.wordAt(c.rank(row)));
        return;
    case TableColumn::Kind::Currency:
        appendWord(Value::Kind::Currency, c.wordAt(c.rank(row)));
        return;
    case TableColumn::Kind::DateTime:
        appendWord(Value::Kind::DateTime, c.wordAt(c.rank(row)));
        return;
    case TableColumn::Kind::String:
        appendText(c.textAt(c.rank(row)));
        return;
    case TableColumn::Kind::Bytes: {
        const QByteArrayView b = c.bytesAt(c.rank(row));
        appendBytes(b.data(), b.size());
        return;
    }
    case TableColumn::Kind::Unset:
        break;
    }
    appendNull();
}

void InsertBlock::setValue(qsizetype row, int col, const Value& v) {
    // A replaced text leaves its old bytes behind: a key is set once per packet.
    m_cells[size_t(row * m_width + col)] = cellOf(v);
}

qsizetype InsertBlock::heapBytes() const {
    // Counts capacity, so reserved room and bytes left by replaced texts are included.
    return qsizetype(m_cells.capacity() * sizeof(Cell)) + m_bytes.capacity();
}

bool InsertBlock::operator==(const InsertBlock& o) const {
    if (m_width != o.m_width || m_cells.size() != o.m_cells.size())
        return false;
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const Cell& a = m_cells[i];
        const Cell& b = o.m_cells[i];
        if (a.kind != b.kind)
            return false;
        if (a.kind == Value::Kind::String || a.kind == Value::Kind::Bytes) {
            // Compares contents, not offsets: equal texts may lie at different places once a cell
            // of one block has been replaced.
            if (bytesOf(a) != o.bytesOf(b))
                return false;
        } else if (a.word != b.word) {
            return false;
        }
    }
    return true;
}

} // namespace ravel
