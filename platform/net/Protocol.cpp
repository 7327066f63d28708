#include "platform/net/Protocol.h"

#include "platform/net/CborWriter.h"

#include <QVarLengthArray>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

namespace ravel::net {

namespace {

// The wire's kind of an update sent as its new row and the old cells that differ (see writeModify).
constexpr qint64 WireModify = 3;
// The wire's kind of a sparse update: its width, then per cell carried its position times two (plus one when
// changed), its value now and, when changed, its value as read (see writeSparse).
constexpr qint64 WireSparse = 4;

// Guards against a length field that would make us reserve absurd amounts before reading anything.
constexpr qint64 MaxReserve = 4096;

// A frame reader's buffer kept between frames; beyond this it is released.
constexpr qsizetype RetainedBufferBytes = 256 * 1024;

[[noreturn]] void fail(const QString& what) {
    throw ProtocolError(QStringLiteral("Нарушен протокол обмена с сервером: %1").arg(what));
}

// The readers' faults made out of line: the checks on their hot paths stay small enough to be inlined.
[[noreturn]] Q_DECL_COLD_FUNCTION Q_NEVER_INLINE void failText(const char* text) {
    fail(QString::fromUtf8(text));
}
// A fault about the element named `what`: "<text> (<what>)".
[[noreturn]] Q_DECL_COLD_FUNCTION Q_NEVER_INLINE void failAbout(const char* text, const char* what) {
    fail(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(text), QString::fromUtf8(what)));
}

// The same value in the same form: a Float to the bit (its sign of zero), so that what is put back is what
// was sent or answered.
bool sameCell(const Value& a, const Value& b) {
    if (a.kind() != b.kind())
        return false;
    if (a.kind() == Value::Kind::Float)
        return std::bit_cast<quint64>(a.asFloat()) == std::bit_cast<quint64>(b.asFloat());
    return a == b;
}

// Bits in a byte array, or on the stack (an update's masks: every update of a big packet has two).
using CellMask = QVarLengthArray<char, 16>;
template <typename Bits> void setBit(Bits& bits, qsizetype i) {
    bits[i / 8] = char(bits[i / 8] | (1 << (i % 8)));
}
template <typename Bits> bool bitAt(const Bits& bits, qsizetype i) {
    return i / 8 < bits.size() && (bits[i / 8] & (1 << (i % 8))) != 0;
}

// A bit per cell (of a row of `width`), set where `differs` says; empty when none is.
template <typename Differs> QByteArray cellBits(qsizetype width, Differs differs) {
    QByteArray bits;
    for (qsizetype i = 0; i < width; ++i) {
        if (!differs(i))
            continue;
        if (bits.isEmpty())
            bits = QByteArray((width + 7) / 8, '\0');
        setBit(bits, i);
    }
    return bits;
}

// ---- writing ----

void writeString(CborWriter& w, const QString& s) {
    w.appendText(s);
}

void writeValue(CborWriter& w, const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Unassigned:
        w.appendUndefined();
        break;
    case Value::Kind::Null:
        w.append(nullptr);
        break;
    case Value::Kind::Boolean:
        w.append(v.asBool());
        break;
    case Value::Kind::Integer:
        w.append(v.asInt());
        break;
    case Value::Kind::Float:
        w.append(v.asFloat());
        break;
    case Value::Kind::Currency:
        w.append(QCborTag(TagCurrency));
        w.append(v.asCurrency().units);
        break;
    case Value::Kind::DateTime:
        w.append(QCborTag(TagDateTime));
        w.append(v.asDateTime().ms);
        break;
    case Value::Kind::String:
        writeString(w, v.asString());
        break;
    case Value::Kind::Bytes:
        w.appendByteString(v.asBytes().constData(), v.asBytes().size());
        break;
    }
}

void writeRow(CborWriter& w, const Row& row) {
    w.startArray(row.size());
    for (const Value& v : row)
        writeValue(w, v);
    w.endArray();
}

// A table's cells go out as their Values would, read from the columns.
void writeCell(CborWriter& w, const TableColumn& col, qsizetype row) {
    if (!col.packed(row)) {
        writeValue(w, col.value(row));
        return;
    }
    switch (col.kind()) {
    case TableColumn::Kind::Boolean:
        w.append(col.boolAt(row));
        break;
    case TableColumn::Kind::Integer:
        w.append(col.wordAt(col.rank(row)));
        break;
    case TableColumn::Kind::Float:
        w.append(col.floatAt(col.rank(row)));
        break;
    case TableColumn::Kind::Currency:
        w.append(QCborTag(TagCurrency));
        w.append(col.wordAt(col.rank(row)));
        break;
    case TableColumn::Kind::DateTime:
        w.append(QCborTag(TagDateTime));
        w.append(col.wordAt(col.rank(row)));
        break;
    case TableColumn::Kind::String:
        w.appendText(col.textAt(col.rank(row)));
        break;
    case TableColumn::Kind::Bytes: {
        const QByteArrayView b = col.bytesAt(col.rank(row));
        w.appendByteString(b.data(), b.size());
        break;
    }
    case TableColumn::Kind::Unset:
        w.append(nullptr);
        break;
    }
}

void writeTable(CborWriter& w, const RowTable& rows) {
    w.startArray(rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const int width = rows.width(r);
        w.startArray(width);
        for (int c = 0; c < width; ++c)
            writeCell(w, rows.column(c), r);
        w.endArray();
    }
    w.endArray();
}

void writeRows(CborWriter& w, const QVector<Row>& rows) {
    w.startArray(rows.size());
    for (const Row& r : rows)
        writeRow(w, r);
    w.endArray();
}

void writeFields(CborWriter& w, const QVector<FieldDef>& fields) {
    w.startArray(fields.size());
    for (const FieldDef& f : fields) {
        w.startArray(4);
        writeString(w, f.name);
        w.append(static_cast<qint64>(f.type));
        w.append(static_cast<qint64>(f.size));
        w.append(static_cast<qint64>(f.flags));
        w.endArray();
    }
    w.endArray();
}

void writeParams(CborWriter& w, const Params& params) {
    w.startArray(params.size());
    for (const Param& p : params) {
        w.startArray(2);
        writeString(w, p.name);
        writeValue(w, p.value);
        w.endArray();
    }
    w.endArray();
}

void writeValues(CborWriter& w, const QVector<Value>& values) {
    w.startArray(values.size());
    for (const Value& v : values)
        writeValue(w, v);
    w.endArray();
}

// An update goes as its new row, which flags are set and the old cells that are not the new ones (the
// changed ones mostly): a row sent whole twice took most of a big save's bytes and time. An unchanged cell
// of a read-only field other than the key goes as undefined: the server stores none of them, and the
// names and figures they mostly are took most of what was left.
void writeModify(CborWriter& w, const RowChange& c, const QVector<FieldDef>& fields) {
    const qsizetype width = c.newValues.size();
    // The two masks on the stack: a row of a big save is written without a buffer made for it.
    const qsizetype maskBytes = (width + 7) / 8;
    CellMask changed(maskBytes, '\0');
    CellMask old(maskBytes, '\0');
    bool anyChanged = false;
    qsizetype olds = 0;
    for (qsizetype i = 0; i < width; ++i) {
        if (c.changed[i]) {
            setBit(changed, i);
            anyChanged = true;
        }
        if (!sameCell(c.oldValues[i], c.newValues[i])) {
            setBit(old, i);
            ++olds;
        }
    }
    w.startArray(5);
    w.append(WireModify);
    w.startArray(width);
    for (qsizetype i = 0; i < width; ++i) {
        const quint32 flags = i < fields.size() ? fields[i].flags : 0;
        if (!c.changed[i] && (flags & (FieldReadOnly | FieldKey)) == FieldReadOnly && !bitAt(old, i))
            w.appendUndefined();
        else
            writeValue(w, c.newValues[i]);
    }
    w.endArray();
    w.appendByteString(changed.constData(), anyChanged ? maskBytes : 0);
    w.appendByteString(old.constData(), olds > 0 ? maskBytes : 0);
    w.startArray(olds);
    for (qsizetype i = 0; i < width; ++i)
        if (bitAt(old, i))
            writeValue(w, c.oldValues[i]);
    w.endArray();
    w.endArray();
}

// A sparse update as [kind, width, [code, now, (was)]...]: a row of a big save takes a few bytes.
void writeSparse(CborWriter& w, const RowChange& c, qsizetype width) {
    qsizetype items = 0;
    for (const ChangedCell& cell : c.cells)
        items += cell.changed ? 3 : 2;
    w.startArray(3);
    w.append(WireSparse);
    w.append(static_cast<qint64>(width));
    w.startArray(items);
    for (const ChangedCell& cell : c.cells) {
        w.append(2 * static_cast<qint64>(cell.field) + (cell.changed ? 1 : 0));
        writeValue(w, cell.now);
        if (cell.changed)
            writeValue(w, cell.was);
    }
    w.endArray();
    w.endArray();
}

// A block cell goes out as its value would: the reader takes either into a block.
void writeBlockCell(CborWriter& w, const InsertBlock& block, const InsertBlock::Cell& c) {
    switch (c.kind) {
    case Value::Kind::Unassigned:
        w.appendUndefined();
        break;
    case Value::Kind::Null:
        w.append(nullptr);
        break;
    case Value::Kind::Boolean:
        w.append(c.word != 0);
        break;
    case Value::Kind::Integer:
        w.append(c.word);
        break;
    case Value::Kind::Float:
        w.append(std::bit_cast<double>(c.word));
        break;
    case Value::Kind::Currency:
        w.append(QCborTag(TagCurrency));
        w.append(c.word);
        break;
    case Value::Kind::DateTime:
        w.append(QCborTag(TagDateTime));
        w.append(c.word);
        break;
    case Value::Kind::String: {
        const QByteArrayView b = block.bytesOf(c);
        w.appendTextString(b.data(), b.size());
        break;
    }
    case Value::Kind::Bytes: {
        const QByteArrayView b = block.bytesOf(c);
        w.appendByteString(b.data(), b.size());
        break;
    }
    }
}

// The block of new rows: an array of rows, each an array of the packet's width.
void writeInsertBlock(CborWriter& w, const InsertBlock& block) {
    const qsizetype rows = block.rows();
    const int width = block.width();
    w.startArray(rows);
    for (qsizetype r = 0; r < rows; ++r) {
        w.startArray(width);
        for (int c = 0; c < width; ++c)
            writeBlockCell(w, block, block.cell(r, c));
        w.endArray();
    }
    w.endArray();
}

// The block of updated rows: [shape, rows], its shape a code per carried cell (as a sparse update's: twice
// the field, plus one for a changed cell), each row an array of the block's width.
void writeUpdateBlock(CborWriter& w, const UpdateBlock& block) {
    w.startArray(2);
    w.startArray(block.shape.size());
    for (const UpdateBlock::Carried& c : block.shape)
        w.append(2 * static_cast<qint64>(c.field) + (c.changed ? 1 : 0));
    w.endArray();
    writeInsertBlock(w, block.cells);
    w.endArray();
}

void writePacket(CborWriter& w, const ChangePacket& p) {
    // [fields, changes], with new rows in a block [fields, changes, block], and with updated rows in a
    // block [fields, changes, block of new rows or null, block of updated rows].
    w.startArray(!p.updates.isEmpty() ? 4 : p.inserts.isEmpty() ? 2 : 3);
    writeFields(w, p.fields);
    w.startArray(p.changes.size());
    for (const RowChange& c : p.changes) {
        if (c.sparse()) {
            writeSparse(w, c, p.fields.size());
            continue;
        }
        // A row of odd widths (refused by the server) goes whole, as it is.
        if (c.kind == RowChange::Kind::Modify && c.oldValues.size() == c.newValues.size() &&
            c.changed.size() == c.newValues.size()) {
            writeModify(w, c, p.fields);
            continue;
        }
        w.startArray(4);
        w.append(static_cast<qint64>(c.kind));
        writeRow(w, c.oldValues);
        writeRow(w, c.newValues);
        w.startArray(c.changed.size());
        for (bool b : c.changed)
            w.append(b);
        w.endArray();
        w.endArray();
    }
    w.endArray();
    if (!p.inserts.isEmpty())
        writeInsertBlock(w, p.inserts);
    else if (!p.updates.isEmpty())
        w.append(nullptr);
    if (!p.updates.isEmpty())
        writeUpdateBlock(w, p.updates);
    w.endArray();
}

void writeApplyResult(CborWriter& w, const ApplyResult& a) {
    const bool keyed = !a.keys.isEmpty();
    w.startArray(keyed ? 5 : !a.sentCells.isEmpty() ? 4 : a.echoed.isEmpty() ? 2 : 3);
    w.startArray(a.errors.size());
    for (const auto& e : a.errors) {
        w.startArray(2);
        w.append(static_cast<qint64>(e.change));
        writeString(w, e.message);
        w.endArray();
    }
    w.endArray();
    writeRows(w, a.applied);
    if (!a.echoed.isEmpty() || !a.sentCells.isEmpty() || keyed)
        w.appendByteString(a.echoed.constData(), a.echoed.size());
    if (!a.sentCells.isEmpty() || keyed) {
        w.startArray(a.sentCells.size());
        for (const QByteArray& bits : a.sentCells)
            w.appendByteString(bits.constData(), bits.size());
        w.endArray();
    }
    if (keyed) {
        w.startArray(2);
        w.append(static_cast<qint64>(a.keyField));
        w.startArray(a.keys.size());
        for (const qint64 key : a.keys)
            w.append(key);
        w.endArray();
        w.endArray();
    }
    w.endArray();
}

// ---- reading ----

// Bytes [from, from + n) of `whole`, sharing its buffer instead of copying it (a big packet's body or frame
// is hundreds of kilobytes). Like fromRawData, the slice is not followed by a '\0' unless it ends `whole`.
QByteArray sharedSlice(const QByteArray& whole, qsizetype from, qsizetype n) {
    QByteArray shared = whole;
    QByteArray::DataPointer d = shared.data_ptr();
    if (!d.d)
        return whole.mid(from, n);
    d.ptr += from;
    d.size = n;
    return QByteArray(std::move(d));
}

double halfFloat(quint16 bits) {
    const int exponent = (bits >> 10) & 0x1F;
    const int mantissa = bits & 0x3FF;
    double d = 0;
    if (exponent == 0)
        d = std::ldexp(mantissa, -24);
    else if (exponent == 31)
        d = mantissa ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
    else
        d = std::ldexp(mantissa + 1024, exponent - 25);
    return bits & 0x8000 ? -d : d;
}

// The general reader: every CBOR form a peer may send, read straight from the bytes. Each item is checked as
// it is read (a length past the message, a count the bytes cannot hold, a text that is not UTF-8), so a
// broken message stops at its first fault.
class Reader {
public:
    explicit Reader(const QByteArray& data, DecodeBudget* budget = nullptr)
        : m_data(data), m_p(reinterpret_cast<const uchar*>(data.constData())), m_end(m_p + data.size()),
          m_budget(budget) {}

    // Counts memory about to be kept; past the budget the request is refused before it is allocated.
    void charge(qint64 bytes) {
        if (!m_budget)
            return;
        if (bytes > m_budget->limit - m_budget->spent)
            throw RequestTooCostly(m_budget->limit, m_id);
        if (bytes > m_budget->granted - m_budget->spent) {
            if (!m_budget->more)
                throw RequestTooCostly(m_budget->granted, m_id);
            m_budget->more(*m_budget, m_budget->spent + bytes - m_budget->granted);
        }
        m_budget->spent += bytes;
    }
    // The request the refusal names.
    void setId(quint64 id) { m_id = id; }

    // Room for the elements of an array just entered (n from enterArray), charged before it is taken: a
    // count is believed only as far as the bytes left could hold it, one byte per element at least. An array
    // of unknown length is charged per element as it grows (elementCharge).
    template <typename Container> void reserveFor(Container& c, qint64 n) {
        if (n <= 0)
            return;
        if (!m_budget) {
            c.reserve(static_cast<qsizetype>(std::min(n, MaxReserve)));
            return;
        }
        if (n > left())
            failText("обрыв данных (массив)");
        charge(n * qint64(sizeof(typename Container::value_type)));
        c.reserve(n);
    }
    template <typename Container> void elementCharge(qint64 n) {
        // A growing array may hold its old and its new buffer at once.
        if (n < 0)
            charge(3 * qint64(sizeof(typename Container::value_type)));
    }

    // Enters an array and returns its element count when the length is given, else -1.
    qint64 enterArray(const char* what) {
        if (!hasNext() || m_p >= m_end || (*m_p >> 5) != 4)
            failAbout("ожидался массив", what);
        consumed();
        qint64 n = -1;
        if ((*m_p & 0x1F) == 31) {
            ++m_p;
        } else {
            const quint64 count = argument(what);
            // Every element takes a byte at least.
            if (count > quint64(left()))
                failAbout("обрыв данных", what);
            n = qint64(count);
        }
        m_open.push_back(n);
        return n;
    }
    Q_ALWAYS_INLINE bool hasNext() {
        if (m_open.empty())
            return m_p < m_end;
        const qint64 n = m_open.back();
        if (n >= 0)
            return n > 0;
        if (m_p >= m_end)
            failText("обрыв данных");
        return *m_p != 0xFF;
    }
    Q_ALWAYS_INLINE void leaveArray() {
        if (hasNext())
            failText("лишние элементы массива");
        if (m_open.back() < 0)
            ++m_p; // the break
        m_open.pop_back();
    }
    Q_ALWAYS_INLINE void expectNext(const char* what) {
        if (!hasNext())
            failAbout("не хватает элемента", what);
        if (m_p >= m_end)
            failAbout("обрыв данных", what);
    }

    Q_ALWAYS_INLINE qint64 integer(const char* what) {
        expectNext(what);
        const int major = *m_p >> 5;
        if (major > 1 || (*m_p & 0x1F) >= 28)
            failAbout("ожидалось целое число", what);
        consumed();
        const quint64 u = argument(what);
        if (u > static_cast<quint64>(std::numeric_limits<qint64>::max()))
            failAbout("число вне диапазона", what);
        return major == 0 ? qint64(u) : -1 - qint64(u);
    }

    bool boolean(const char* what) {
        expectNext(what);
        if (*m_p != 0xF4 && *m_p != 0xF5)
            failAbout("ожидалось логическое значение", what);
        consumed();
        return *m_p++ == 0xF5;
    }

    QByteArray bytes(const char* what) {
        expectNext(what);
        if ((*m_p >> 5) != 2)
            failAbout("ожидались байты", what);
        return readBytes();
    }

    QString string(const char* what) {
        expectNext(what);
        if ((*m_p >> 5) != 3)
            failAbout("ожидалась строка", what);
        return readString();
    }

    Value value() {
        expectNext("значение");
        const uchar b = *m_p;
        switch (b >> 5) {
        case 0:
        case 1:
            return Value(integer("значение"));
        case 2:
            return Value(readBytes());
        case 3:
            return Value(readString());
        case 6: {
            // The tag and its item are one element of the array: the item counts it.
            const quint64 tag = tagNumber();
            if (tag == TagCurrency)
                return Value(Currency{integer("сумма")});
            if (tag == TagDateTime)
                return Value(DateTime{integer("дата")});
            fail(QStringLiteral("неизвестный тег %1").arg(tag));
        }
        case 7: {
            double d = 0;
            switch (b & 0x1F) {
            case 20:
            case 21:
                consumed();
                ++m_p;
                return Value(b == 0xF5);
            case 22:
                consumed();
                ++m_p;
                return Value();
            case 23:
                consumed();
                ++m_p;
                return Value::unassigned();
            case 25: {
                need(3);
                d = halfFloat(qFromBigEndian<quint16>(m_p + 1));
                break;
            }
            case 26:
                need(5);
                d = double(qFromBigEndian<float>(m_p + 1));
                break;
            case 27:
                need(9);
                d = qFromBigEndian<double>(m_p + 1);
                break;
            default:
                failText("неизвестный простой тип");
            }
            consumed();
            m_p += 1 + ((b & 0x1F) == 25 ? 2 : (b & 0x1F) == 26 ? 4 : 8);
            return Value(d);
        }
        default:
            failText("недопустимый тип значения");
        }
    }

    Row row() {
        Row r;
        const qint64 n = enterArray("строка");
        reserveFor(r, n);
        int cell = 0;
        while (hasNext()) {
            elementCharge<Row>(n);
            m_cell = cell++;
            r.append(value());
        }
        m_cell = -1;
        leaveArray();
        return r;
    }

    QVector<Row> rows() {
        QVector<Row> out;
        const qint64 n = enterArray("строки");
        reserveFor(out, n);
        while (hasNext()) {
            elementCharge<QVector<Row>>(n);
            out.append(row());
        }
        leaveArray();
        return out;
    }

    // Rows straight into the table's columns, no Value built for a number, date or text.
    void table(RowTable& t) {
        enterArray("строки");
        while (hasNext()) {
            enterArray("строка");
            int c = 0;
            while (hasNext()) {
                t.ensureColumns(c + 1);
                cell(t.column(c));
                ++c;
            }
            leaveArray();
            t.endRow(c);
        }
        leaveArray();
    }

    void cell(TableColumn& col) {
        expectNext("значение");
        const uchar b = *m_p;
        switch (b >> 5) {
        case 0:
        case 1:
            col.appendWord(TableColumn::Kind::Integer, integer("значение"));
            return;
        case 3:
            if ((b & 0x1F) != 31) {
                consumed();
                const qsizetype n = stringLength("строка");
                if (!col.appendUtf8(reinterpret_cast<const char*>(m_p), n))
                    failText("испорченная строка");
                m_p += n;
                return;
            }
            break;
        case 6: {
            const quint64 tag = tagNumber();
            if (tag == TagCurrency)
                col.appendWord(TableColumn::Kind::Currency, integer("сумма"));
            else if (tag == TagDateTime)
                col.appendWord(TableColumn::Kind::DateTime, integer("дата"));
            else
                fail(QStringLiteral("неизвестный тег %1").arg(tag));
            return;
        }
        case 7:
            if (b == 0xF6) {
                consumed();
                ++m_p;
                col.appendNull();
                return;
            }
            if (b == 0xF4 || b == 0xF5) {
                consumed();
                ++m_p;
                col.appendBool(b == 0xF5);
                return;
            }
            break;
        default:
            break;
        }
        col.append(value());
    }

    QVector<FieldDef> fields() {
        QVector<FieldDef> out;
        const qint64 n = enterArray("поля");
        reserveFor(out, n);
        while (hasNext()) {
            elementCharge<QVector<FieldDef>>(n);
            enterArray("поле");
            FieldDef f;
            f.name = string("имя поля");
            const qint64 type = integer("тип поля");
            if (type < 0 || type > static_cast<qint64>(FieldType::Bytes))
                fail(QStringLiteral("неизвестный тип поля %1").arg(type));
            f.type = static_cast<FieldType>(type);
            const qint64 size = integer("размер поля");
            if (size < 0 || size > std::numeric_limits<int>::max())
                failText("недопустимый размер поля");
            f.size = static_cast<int>(size);
            const qint64 flags = integer("флаги поля");
            if (flags < 0 || flags > std::numeric_limits<quint32>::max())
                failText("недопустимые флаги поля");
            f.flags = static_cast<quint32>(flags);
            leaveArray();
            out.append(f);
        }
        leaveArray();
        return out;
    }

    Params params() {
        Params out;
        const qint64 n = enterArray("параметры");
        reserveFor(out, n);
        while (hasNext()) {
            elementCharge<Params>(n);
            enterArray("параметр");
            Param p;
            p.name = string("имя параметра");
            p.value = value();
            leaveArray();
            out.append(p);
        }
        leaveArray();
        return out;
    }

    QVector<Value> values() {
        QVector<Value> out;
        const qint64 n = enterArray("аргументы");
        reserveFor(out, n);
        while (hasNext()) {
            elementCharge<QVector<Value>>(n);
            out.append(value());
        }
        leaveArray();
        return out;
    }

    ChangePacket packet() {
        ChangePacket p;
        enterArray("пакет изменений");
        p.fields = fields();
        const qint64 n = enterArray("изменения");
        reserveFor(p.changes, n);
        while (hasNext()) {
            elementCharge<decltype(p.changes)>(n);
            enterArray("изменение");
            // Made in place: a change holds a sparse update's cells inline, which a move would copy.
            RowChange& c = p.changes.emplace_back();
            const qint64 kind = integer("вид изменения");
            if (kind < 0 || (kind > static_cast<qint64>(RowChange::Kind::Delete) && kind != WireModify &&
                             kind != WireSparse))
                failText("неизвестный вид изменения");
            if (kind == WireSparse) {
                c.kind = RowChange::Kind::Modify;
                sparseCells(c, p.fields.size());
                leaveArray();
                continue;
            }
            if (kind == WireModify) {
                c.kind = RowChange::Kind::Modify;
                sparseModify(c);
                leaveArray();
                continue;
            }
            c.kind = static_cast<RowChange::Kind>(kind);
            c.oldValues = row();
            c.newValues = row();
            const qint64 flags = enterArray("признаки изменения");
            reserveFor(c.changed, flags);
            while (hasNext()) {
                elementCharge<QVector<bool>>(flags);
                c.changed.append(boolean("признак изменения"));
            }
            leaveArray();
            leaveArray();
        }
        leaveArray();
        if (hasNext()) {
            expectNext("новые строки");
            if (*m_p == 0xF6) {
                consumed();
                ++m_p;
                // Only before a block of updated rows.
                if (!hasNext())
                    failText("пакет без блока изменённых строк");
            } else {
                insertBlock(p.inserts, p.fields.size());
            }
        }
        if (hasNext())
            updateBlock(p.updates, p.fields.size());
        leaveArray();
        return p;
    }

    // Updated rows as writeUpdateBlock sends them: the cells each carries, in field order, then their
    // rows straight into the block, no value made. A cell as read is one, as in a sparse update.
    void updateBlock(UpdateBlock& block, qsizetype width) {
        enterArray("блок изменённых строк");
        enterArray("ячейки изменения");
        qint64 last = -1;
        while (hasNext()) {
            const qint64 code = cellCode(last, width);
            charge(qint64(sizeof(UpdateBlock::Carried)));
            block.shape.append({int(last), code % 2 != 0});
        }
        leaveArray();
        if (block.shape.isEmpty())
            failText("изменение без ячеек");
        insertBlock(block.cells, UpdateBlock::widthOf(block.shape));
        int col = 0;
        for (const UpdateBlock::Carried& c : block.shape) {
            col += 1;
            if (!c.changed)
                continue;
            for (qsizetype r = 0; r < block.cells.rows(); ++r)
                if (block.cells.cell(r, col).kind == Value::Kind::Unassigned)
                    failText("недопустимое прежнее значение");
            col += 1;
        }
        leaveArray();
    }

    // New rows as writeInsertBlock sends them, straight into the block: a text is checked and copied as
    // its UTF-8, no value made. One row at least, each as wide as the packet's fields.
    void insertBlock(InsertBlock& block, qsizetype width) {
        if (width <= 0)
            failText("новые строки без полей");
        block.setWidth(int(width));
        const qint64 n = enterArray("новые строки");
        if (n == 0)
            failText("пустой блок новых строк");
        if (n > 0) {
            // A row takes a byte at least; a cell in the block takes its Cell.
            charge(n * width * qint64(sizeof(InsertBlock::Cell)));
            block.reserve(n, 0);
        }
        while (hasNext()) {
            if (n < 0)
                charge(width * qint64(sizeof(InsertBlock::Cell)));
            const qint64 cells = enterArray("новая строка");
            if (cells >= 0 && cells != width)
                failText("строка не по полям пакета");
            qsizetype c = 0;
            while (hasNext()) {
                if (c == width)
                    failText("строка не по полям пакета");
                blockCell(block);
                ++c;
            }
            if (c != width)
                failText("строка не по полям пакета");
            leaveArray();
        }
        // An array of unknown length may close with no row in it.
        if (block.rows() == 0)
            failText("пустой блок новых строк");
        leaveArray();
    }

    void blockCell(InsertBlock& block) {
        expectNext("значение");
        const uchar b = *m_p;
        switch (b >> 5) {
        case 0:
        case 1:
            block.appendWord(Value::Kind::Integer, integer("значение"));
            return;
        case 2:
        case 3:
            if ((b & 0x1F) != 31) {
                consumed();
                const qsizetype n = stringLength("строка");
                const char* text = reinterpret_cast<const char*>(m_p);
                charge(n);
                if ((b >> 5) == 2) {
                    block.appendBytes(text, n);
                } else {
                    if (!isWellFormedUtf8(text, n))
                        failText("испорченная строка");
                    block.appendUtf8(text, n);
                }
                m_p += n;
                return;
            }
            break;
        case 7:
            if (b == 0xF6) {
                consumed();
                ++m_p;
                block.appendNull();
                return;
            }
            // A double (a quantity, a price) to the bit, as value() reads it.
            if (b == 0xFB) {
                need(9);
                const quint64 bits = qFromBigEndian<quint64>(m_p + 1);
                consumed();
                m_p += 9;
                block.appendWord(Value::Kind::Float, qint64(bits));
                return;
            }
            break;
        default:
            break;
        }
        // Tags, the other floats and simple values and strings in chunks: as any value.
        block.append(value());
    }

    // A bit per cell of a row of `width`: none at all, or every byte of them and no bit past the row. Read
    // onto the stack.
    void cellMask(const char* what, qsizetype width, CellMask& bits) {
        expectNext(what);
        if ((*m_p >> 5) != 2)
            failAbout("ожидались байты", what);
        chunks(2, 1, [&](const char* data, qsizetype n) { bits.append(data, n); });
        if (bits.isEmpty())
            return;
        if (bits.size() != (width + 7) / 8 || (width % 8 != 0 && (uchar(bits.back()) >> (width % 8)) != 0))
            failAbout("недопустимые признаки ячеек", what);
    }
    // An update as writeModify sends it: its old row is its new one but for the cells that came.
    void sparseModify(RowChange& c) {
        c.newValues = row();
        const qsizetype width = c.newValues.size();
        CellMask changed;
        CellMask old;
        cellMask("признаки изменения", width, changed);
        cellMask("прежние значения", width, old);
        charge(width * qint64(sizeof(bool) + sizeof(Value)));
        c.changed.resize(width);
        for (qsizetype i = 0; i < width; ++i)
            c.changed[i] = bitAt(changed, i);
        enterArray("прежние значения");
        if (old.isEmpty()) {
            // Nothing differs: the old row shares the new one.
            if (hasNext())
                failText("лишнее прежнее значение");
            c.oldValues = c.newValues;
        } else {
            // Made in one pass, not copied from the new row and then changed.
            c.oldValues.reserve(width);
            for (qsizetype i = 0; i < width; ++i) {
                if (!bitAt(old, i)) {
                    c.oldValues.append(c.newValues[i]);
                    continue;
                }
                if (!hasNext())
                    failText("не хватает прежнего значения");
                c.oldValues.append(value());
            }
            if (hasNext())
                failText("лишнее прежнее значение");
        }
        leaveArray();
    }

    // The next cell of a sparse update or of an update block's shape: its code is twice its field, plus one
    // for a changed cell; the fields come in order, each once, `last` the one before.
    qint64 cellCode(qint64& last, qsizetype width) {
        const qint64 code = integer("ячейка изменения");
        if (code < 0 || code / 2 >= width || code / 2 <= last)
            failText("недопустимая ячейка изменения");
        last = code / 2;
        return code;
    }

    // A sparse update as writeSparse sends it: as wide as the packet's fields, each cell once and in field
    // order, one cell at least.
    void sparseCells(RowChange& c, qsizetype width) {
        if (integer("ширина строки") != width)
            failText("строка не по полям пакета");
        enterArray("ячейки изменения");
        qint64 last = -1;
        while (hasNext()) {
            const qint64 code = cellCode(last, width);
            charge(qint64(sizeof(ChangedCell)));
            ChangedCell& cell = c.cells.emplace_back();
            cell.field = int(last);
            m_cell = cell.field;
            cell.now = value();
            if (code % 2 != 0) {
                cell.changed = true;
                cell.was = value();
                if (cell.was.isUnassigned())
                    failText("недопустимое прежнее значение");
            }
            m_cell = -1;
        }
        leaveArray();
        if (c.cells.isEmpty())
            failText("изменение без ячеек");
    }

    ApplyResult applyResult() {
        ApplyResult a;
        enterArray("ответ на пакет");
        enterArray("ошибки");
        while (hasNext()) {
            enterArray("ошибка");
            ApplyResult::RowError e;
            const qint64 change = integer("номер изменения");
            if (change < -1 || change > std::numeric_limits<int>::max())
                failText("недопустимый номер изменения");
            e.change = static_cast<int>(change);
            e.message = string("текст ошибки");
            leaveArray();
            a.errors.append(e);
        }
        leaveArray();
        a.applied = rows();
        if (hasNext()) {
            a.echoed = bytes("повторенные строки");
            if (a.echoed.size() > (a.applied.size() + 7) / 8)
                failText("недопустимый список повторенных строк");
            if (hasNext()) {
                const qint64 n = enterArray("повторенные ячейки");
                reserveFor(a.sentCells, n);
                while (hasNext())
                    a.sentCells.append(bytes("повторенные ячейки строки"));
                leaveArray();
                // The list is left empty only before the keys.
                if (n != a.applied.size() && !(n == 0 && hasNext()))
                    failText("недопустимый список повторенных ячеек");
                if (hasNext())
                    newKeys(a);
            } else if (a.echoed.isEmpty()) {
                failText("недопустимый список повторенных строк");
            }
        }
        leaveArray();
        return a;
    }

    // The keys of new rows stored as sent: one per change, 0 for a change its row answers.
    void newKeys(ApplyResult& a) {
        enterArray("ключи новых строк");
        const qint64 field = integer("поле ключа");
        if (field < 0 || field > std::numeric_limits<int>::max())
            failText("недопустимое поле ключа");
        a.keyField = static_cast<int>(field);
        const qint64 n = enterArray("ключи");
        if (n != a.applied.size())
            failText("недопустимый список ключей новых строк");
        reserveFor(a.keys, n);
        while (hasNext()) {
            const qint64 key = integer("ключ новой строки");
            if (key != 0 && !a.applied[a.keys.size()].isEmpty())
                failText("ключ новой строки при ее строке");
            a.keys.append(key);
        }
        leaveArray();
        leaveArray();
    }

    // The message's bytes from `from` to where the reader is.
    QByteArray since(qsizetype from) const { return sharedSlice(m_data, from, offset() - from); }
    qsizetype offset() const { return m_p - reinterpret_cast<const uchar*>(m_data.constData()); }

    void finish() {
        if (!m_open.empty() || m_p != m_end)
            failText("лишние данные после сообщения");
    }

private:
    qint64 left() const { return m_end - m_p; }
    void need(qint64 n) {
        if (left() < n)
            failText("обрыв данных");
    }
    // One more element of the array at hand is being read.
    Q_ALWAYS_INLINE void consumed() {
        if (!m_open.empty() && m_open.back() > 0)
            --m_open.back();
    }
    // The argument of the head at m_p, which it passes; an indefinite or reserved one is a fault here.
    Q_ALWAYS_INLINE quint64 argument(const char* what) {
        const int info = *m_p & 0x1F;
        if (info < 24) {
            ++m_p;
            return quint64(info);
        }
        const int size = info == 24 ? 1 : info == 25 ? 2 : info == 26 ? 4 : info == 27 ? 8 : 0;
        if (size == 0)
            failAbout("недопустимый заголовок", what);
        if (left() < 1 + size)
            failAbout("обрыв данных", what);
        quint64 arg = 0;
        for (int i = 1; i <= size; ++i)
            arg = (arg << 8) | m_p[i];
        m_p += 1 + size;
        return arg;
    }
    // A tag's number, passed; the tagged item that follows is the element it belongs to.
    quint64 tagNumber() { return argument("тег"); }
    // The length of a definite text or byte string whose head is at m_p, passed; its bytes are all there.
    qsizetype stringLength(const char* what) {
        const quint64 n = argument(what);
        if (n > quint64(left()))
            failAbout("обрыв данных", what);
        return qsizetype(n);
    }
    // The announced size of a string whose head is at m_p, as far as the message could hold it.
    qint64 announced() const {
        const int info = *m_p & 0x1F;
        if (info >= 28)
            return 0;
        if (info < 24)
            return info;
        const int size = info == 24 ? 1 : info == 25 ? 2 : info == 26 ? 4 : 8;
        if (m_end - m_p < 1 + size)
            return 0;
        quint64 arg = 0;
        for (int i = 1; i <= size; ++i)
            arg = (arg << 8) | m_p[i];
        return qint64(std::min<quint64>(arg, quint64(m_data.size())));
    }

    // A text or byte string (major 3 or 2) at m_p, definite or in chunks: `kept` takes each chunk's bytes
    // once it is charged `perByte` a byte (and `extra` once, for the string itself).
    template <typename Keep> void chunks(int major, int perByte, Keep kept) {
        consumed();
        const bool definite = (*m_p & 0x1F) != 31;
        const char* what = major == 3 ? "строка" : "байты";
        if (definite) {
            charge(perByte * announced() + 32);
            const qsizetype n = stringLength(what);
            kept(reinterpret_cast<const char*>(m_p), n);
            m_p += n;
            return;
        }
        ++m_p;
        charge(32);
        for (;;) {
            need(1);
            if (*m_p == 0xFF) {
                ++m_p;
                return;
            }
            if ((*m_p >> 5) != major || (*m_p & 0x1F) == 31)
                fail(major == 3 ? QStringLiteral("испорченная строка") : QStringLiteral("испорченные байты"));
            charge(perByte * announced());
            const qsizetype n = stringLength(what);
            kept(reinterpret_cast<const char*>(m_p), n);
            m_p += n;
        }
    }

    QString readString() {
        QString s;
        const int cell = (*m_p & 0x1F) != 31 ? m_cell : -1;
        // UTF-16 takes at most two bytes per byte of UTF-8, plus the string's header.
        chunks(3, 2, [&](const char* text, qsizetype n) {
            if (cell >= 0) {
                // The rows of a packet often repeat a text in a cell (a unit, a rate): the row before's
                // text is shared, not checked and converted again.
                if (size_t(cell) >= m_lastTexts.size())
                    m_lastTexts.resize(size_t(cell) + 1);
                LastText& last = m_lastTexts[size_t(cell)];
                if (last.at && last.size == n && std::memcmp(last.at, text, size_t(n)) == 0) {
                    s = last.text;
                    return;
                }
                if (!isWellFormedUtf8(text, n))
                    failText("испорченная строка");
                s = QString::fromUtf8(text, n);
                last = {text, n, s};
                return;
            }
            if (!isWellFormedUtf8(text, n))
                failText("испорченная строка");
            if (s.isEmpty())
                s = QString::fromUtf8(text, n);
            else
                s += QString::fromUtf8(text, n);
        });
        return s;
    }
    QByteArray readBytes() {
        QByteArray b;
        chunks(2, 1, [&](const char* data, qsizetype n) { b.append(data, n); });
        return b;
    }

    const QByteArray& m_data;
    const uchar* m_p;
    const uchar* m_end;
    DecodeBudget* m_budget;
    quint64 m_id = 0;
    // Per open array: the elements left to read, or -1 for one closed by a break.
    std::vector<qint64> m_open;
    // The cell of a row being read (-1 outside a row), and per cell the last definite text read there: its
    // bytes in the message and the text made of them.
    struct LastText {
        const char* at = nullptr;
        qsizetype size = 0;
        QString text;
    };
    int m_cell = -1;
    std::vector<LastText> m_lastTexts;
};

// A Rows reply read byte by byte, for speed: only the forms a sender writes for rows (definite texts,
// integers, floats, the simple values, the two tags). Anything else, well-formed or not, answers false
// and the general reader takes the message (with its exact checks and messages).
class FastRows {
public:
    FastRows(const QByteArray& data)
        : m_p(reinterpret_cast<const uchar*>(data.constData())), m_end(m_p + data.size()) {}

    bool read(RowTable& rows, quint64& id) {
        quint64 n = 0;
        if (!head(4, n) || n != 3 || !unsignedInt(n) || n != quint64(Reply::Kind::Rows) || !unsignedInt(id) ||
            id > quint64(std::numeric_limits<qint64>::max()))
            return false;
        bool indefinite = false;
        quint64 count = 0;
        if (!arrayHead(count, indefinite))
            return false;
        for (quint64 r = 0; indefinite ? !atBreak() : r < count; ++r) {
            if (!row(rows))
                return false;
        }
        if (indefinite)
            ++m_p; // the break
        return m_p == m_end;
    }

private:
    bool atBreak() const { return m_p < m_end && *m_p == 0xFF; }

    // The argument of an item of the given major type; false for an indefinite length (as argument()).
    bool head(int major, quint64& arg) {
        if (m_p >= m_end || (*m_p >> 5) != major)
            return false;
        return argument(arg);
    }
    // The item's argument; false where it has none (indefinite length, reserved) or is cut short.
    bool argument(quint64& arg) {
        const int info = *m_p++ & 0x1F;
        if (info < 24) {
            arg = quint64(info);
            return true;
        }
        const int size = info == 24 ? 1 : info == 25 ? 2 : info == 26 ? 4 : info == 27 ? 8 : 0;
        if (size == 0 || m_end - m_p < size)
            return false;
        arg = 0;
        for (int i = 0; i < size; ++i)
            arg = (arg << 8) | m_p[i];
        m_p += size;
        return true;
    }
    bool unsignedInt(quint64& v) { return head(0, v); }
    bool arrayHead(quint64& count, bool& indefinite) {
        if (m_p >= m_end || (*m_p >> 5) != 4)
            return false;
        indefinite = (*m_p & 0x1F) == 31;
        if (indefinite) {
            ++m_p;
            return true;
        }
        return argument(count);
    }
    bool row(RowTable& rows) {
        bool indefinite = false;
        quint64 count = 0;
        if (!arrayHead(count, indefinite) || count > quint64(std::numeric_limits<int>::max()))
            return false;
        // Every cell takes a byte at least: a count past the bytes left is refused before columns are made.
        if (!indefinite && count > quint64(m_end - m_p))
            return false;
        if (!indefinite)
            rows.ensureColumns(int(count));
        int c = 0;
        for (; indefinite ? !atBreak() : quint64(c) < count; ++c) {
            if (indefinite)
                rows.ensureColumns(c + 1);
            if (!cell(rows.column(c)))
                return false;
        }
        if (indefinite) {
            if (m_p >= m_end)
                return false;
            ++m_p;
        }
        rows.endRow(c);
        return true;
    }
    bool integer(qint64& v) {
        if (m_p >= m_end)
            return false;
        const int major = *m_p >> 5;
        quint64 arg = 0;
        if ((major != 0 && major != 1) || !argument(arg) || arg > quint64(std::numeric_limits<qint64>::max()))
            return false;
        v = major == 0 ? qint64(arg) : -1 - qint64(arg);
        return true;
    }
    bool cell(TableColumn& col) {
        if (m_p >= m_end)
            return false;
        const uchar b = *m_p;
        switch (b >> 5) {
        case 0:
        case 1: {
            qint64 v = 0;
            if (!integer(v))
                return false;
            col.appendWord(TableColumn::Kind::Integer, v);
            return true;
        }
        case 3: {
            quint64 n = 0;
            if (!argument(n) || n > quint64(m_end - m_p))
                return false;
            const char* text = reinterpret_cast<const char*>(m_p);
            m_p += n;
            return col.appendUtf8(text, qsizetype(n));
        }
        case 6: {
            quint64 tag = 0;
            qint64 v = 0;
            if (!argument(tag) || (tag != TagCurrency && tag != TagDateTime) || !integer(v))
                return false;
            col.appendWord(tag == TagCurrency ? TableColumn::Kind::Currency : TableColumn::Kind::DateTime, v);
            return true;
        }
        case 7:
            switch (b & 0x1F) {
            case 20:
            case 21:
                ++m_p;
                col.appendBool(b == 0xF5);
                return true;
            case 22:
                ++m_p;
                col.appendNull();
                return true;
            case 23:
                ++m_p;
                col.append(Value::unassigned());
                return true;
            case 26: {
                if (m_end - m_p < 5)
                    return false;
                const float f = qFromBigEndian<float>(m_p + 1);
                m_p += 5;
                col.appendWord(TableColumn::Kind::Float, std::bit_cast<qint64>(double(f)));
                return true;
            }
            case 27: {
                if (m_end - m_p < 9)
                    return false;
                m_p += 9;
                col.appendWord(TableColumn::Kind::Float, qFromBigEndian<qint64>(m_p - 8));
                return true;
            }
            default:
                return false;
            }
        default:
            return false;
        }
    }

    const uchar* m_p;
    const uchar* m_end;
};

quint64 readId(Reader& r) {
    const qint64 id = r.integer("номер запроса");
    if (id < 0)
        failText("отрицательный номер запроса");
    return static_cast<quint64>(id);
}

} // namespace

namespace {

void writeRequest(CborWriter& w, const Request& r);

// What follows a request's id up to its retry key.
void writeRequestBody(CborWriter& w, const Request& r) {
    writeString(w, r.object);
    writeString(w, r.name);
    switch (r.op) {
    case RequestOp::Open:
        writeParams(w, r.params);
        break;
    case RequestOp::Apply:
        writeParams(w, r.params);
        writePacket(w, r.packet);
        break;
    case RequestOp::Call:
        writeValues(w, r.args);
        break;
    case RequestOp::Batch:
        // Each item as a request of its own, then the answer its call expects.
        w.startArray(static_cast<qsizetype>(r.batch.size()));
        // A key taken from an earlier item adds two fields and a call's rows of arguments one, so that a
        // batch without either reads as before.
        for (const Request& item : r.batch) {
            const bool keyed = item.keyFrom >= 0;
            const bool rows = !item.argRows.isEmpty();
            w.startArray(keyed ? 4 : rows ? 3 : 2);
            writeRequest(w, item);
            writeValue(w, item.expect);
            if (keyed) {
                w.append(static_cast<qint64>(item.keyFrom));
                writeString(w, item.keyField);
            } else if (rows) {
                writeRows(w, item.argRows);
            }
            w.endArray();
        }
        w.endArray();
        break;
    }
}

void writeRequest(CborWriter& w, const Request& r) {
    const bool keyed = r.op != RequestOp::Open && r.op != RequestOp::Batch && !r.retryKey.isEmpty();
    const int n = (r.op == RequestOp::Apply ? 6 : 5) + (keyed ? 1 : 0);
    w.startArray(n);
    w.append(static_cast<qint64>(r.op));
    w.append(static_cast<qint64>(r.id));
    writeRequestBody(w, r);
    if (keyed)
        w.appendByteString(r.retryKey.constData(), r.retryKey.size());
    w.endArray();
}

// A call's rows of arguments: some, not too many, all of one width that is not nought, and no arguments
// besides.
void checkArgRows(const Request& r) {
    if (r.argRows.isEmpty())
        failText("пустой список строк аргументов");
    if (r.argRows.size() > MaxCallRows)
        fail(QStringLiteral("строк аргументов больше %1").arg(MaxCallRows));
    if (!r.args.isEmpty())
        failText("аргументы вместе со строками аргументов");
    const qsizetype width = r.argRows.front().size();
    if (width == 0)
        failText("пустая строка аргументов");
    for (const Row& row : r.argRows)
        if (row.size() != width)
            fail(QStringLiteral("строки аргументов разной ширины: %1 и %2").arg(width).arg(row.size()));
}

Request readRequest(Reader& rd, bool item) {
    Request r;
    rd.enterArray("запрос");
    const qint64 op = rd.integer("вид запроса");
    if (op < 1 || op > 4)
        fail(QStringLiteral("неизвестный вид запроса %1").arg(op));
    r.op = static_cast<RequestOp>(op);
    // No batch inside a batch.
    if (item && r.op == RequestOp::Batch)
        fail(QStringLiteral("недопустимый вид запроса %1 в пакете запросов").arg(op));
    r.id = readId(rd);
    if (!item)
        rd.setId(r.id);
    const qsizetype bodyFrom = rd.offset();
    r.object = rd.string("объект сервера");
    r.name = rd.string("имя");
    switch (r.op) {
    case RequestOp::Open:
        r.params = rd.params();
        break;
    case RequestOp::Apply:
        r.params = rd.params();
        r.packet = rd.packet();
        break;
    case RequestOp::Call:
        r.args = rd.values();
        break;
    case RequestOp::Batch: {
        const qint64 n = rd.enterArray("пакет запросов");
        rd.reserveFor(r.batch, n);
        while (rd.hasNext()) {
            rd.elementCharge<std::vector<Request>>(n);
            rd.enterArray("элемент пакета запросов");
            Request one = readRequest(rd, true);
            one.expect = rd.value();
            if (one.op == RequestOp::Open && !one.expect.isUnassigned())
                failText("ожидаемый ответ у чтения в пакете запросов");
            if (one.op == RequestOp::Call && rd.hasNext()) {
                one.argRows = rd.rows();
                checkArgRows(one);
            } else if (rd.hasNext()) {
                const qint64 from = rd.integer("элемент с ключом");
                if (one.op != RequestOp::Apply || from < 0 || from >= n)
                    fail(QStringLiteral("недопустимый элемент с ключом %1 в пакете запросов").arg(from));
                one.keyFrom = static_cast<int>(from);
                one.keyField = rd.string("поле ключа");
            }
            rd.leaveArray();
            r.batch.push_back(std::move(one));
        }
        rd.leaveArray();
        break;
    }
    }
    // Only single writes carry a key, and only one of the agreed size: anything else is a broken peer.
    if ((r.op == RequestOp::Call || r.op == RequestOp::Apply) && rd.hasNext()) {
        r.body.bytes = rd.since(bodyFrom);
        r.retryKey = rd.bytes("ключ повтора");
        if (r.retryKey.size() != RetryKeySize)
            fail(QStringLiteral("ключ повтора длиной %1 байт").arg(r.retryKey.size()));
        if (item)
            failText("ключ повтора в пакете запросов");
    }
    rd.leaveArray();
    return r;
}

void writeReply(CborWriter& w, const Reply& r) {
    switch (r.kind) {
    case Reply::Kind::Fields:
        w.startArray(3);
        w.append(static_cast<qint64>(r.kind));
        w.append(static_cast<qint64>(r.id));
        writeFields(w, r.fields);
        break;
    case Reply::Kind::Rows:
        w.startArray(3);
        w.append(static_cast<qint64>(r.kind));
        w.append(static_cast<qint64>(r.id));
        writeTable(w, r.rows);
        break;
    case Reply::Kind::Done: {
        // A read in a batch adds its fields and rows.
        const bool read = !r.fields.isEmpty() || !r.rows.isEmpty();
        w.startArray(read ? 8 : 6);
        w.append(static_cast<qint64>(r.kind));
        w.append(static_cast<qint64>(r.id));
        writeValue(w, r.result);
        writeValues(w, r.args);
        writeParams(w, r.params);
        writeApplyResult(w, r.apply);
        if (read) {
            writeFields(w, r.fields);
            writeTable(w, r.rows);
        }
        break;
    }
    case Reply::Kind::Error:
        w.startArray(r.row >= 0 ? 5 : 4);
        w.append(static_cast<qint64>(r.kind));
        w.append(static_cast<qint64>(r.id));
        writeString(w, r.errorClass);
        writeString(w, r.errorMessage);
        if (r.row >= 0)
            w.append(static_cast<qint64>(r.row));
        break;
    case Reply::Kind::Batch:
        w.startArray(3);
        w.append(static_cast<qint64>(r.kind));
        w.append(static_cast<qint64>(r.id));
        w.startArray(static_cast<qsizetype>(r.items.size()));
        for (const Reply& item : r.items)
            writeReply(w, item);
        w.endArray();
        break;
    }
    w.endArray();
}

// A Done or an Error: what a batch item is answered with.
Reply readItemReply(Reader& rd) {
    Reply r;
    rd.enterArray("ответ");
    const qint64 kind = rd.integer("вид ответа");
    if (kind != qint64(Reply::Kind::Done) && kind != qint64(Reply::Kind::Error))
        fail(QStringLiteral("недопустимый вид ответа %1 в пакете ответов").arg(kind));
    r.kind = static_cast<Reply::Kind>(kind);
    r.id = readId(rd);
    if (r.kind == Reply::Kind::Done) {
        r.result = rd.value();
        r.args = rd.values();
        r.params = rd.params();
        r.apply = rd.applyResult();
        if (rd.hasNext()) {
            r.fields = rd.fields();
            rd.table(r.rows);
        }
    } else {
        r.errorClass = rd.string("класс ошибки");
        r.errorMessage = rd.string("текст ошибки");
        if (rd.hasNext()) {
            const qint64 row = rd.integer("строка аргументов");
            if (row < 0 || row >= MaxCallRows)
                fail(QStringLiteral("недопустимая строка аргументов %1").arg(row));
            r.row = static_cast<int>(row);
        }
    }
    rd.leaveArray();
    return r;
}

} // namespace

namespace {

// What the writer holds after its prefix, as a frame: the prefix is the length.
QByteArray takeFrame(CborWriter& w) {
    qToBigEndian<quint32>(static_cast<quint32>(w.size()), w.prefix());
    return w.take();
}

} // namespace

namespace {

bool sameCells(const QVector<Value>& a, const QVector<Value>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!sameCell(a[i], b[i]))
            return false;
    return true;
}

bool sameParams(const Params& a, const Params& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || !sameCell(a[i].value, b[i].value))
            return false;
    return true;
}

} // namespace

void markEchoes(Reply& reply, const Request& request) {
    if (request.op == RequestOp::Open)
        return;
    if (reply.kind == Reply::Kind::Batch) {
        for (size_t i = 0; i < reply.items.size() && i < request.batch.size(); ++i)
            markEchoes(reply.items[i], request.batch[i]);
        return;
    }
    if (reply.kind != Reply::Kind::Done)
        return;
    // An empty list comes back empty already; a list cleared by the method would be put back wrongly.
    if (!request.args.isEmpty() && sameCells(reply.args, request.args))
        reply.args.clear();
    if (!request.params.isEmpty() && sameParams(reply.params, request.params))
        reply.params.clear();
    ApplyResult& a = reply.apply;
    const ChangePacket& packet = request.packet;
    const qsizetype n = std::min(a.applied.size(), packet.count());
    for (qsizetype i = 0; i < n; ++i) {
        Row& stored = a.applied[i];
        // A new row of the block answered by its key alone is not made into values here.
        if (stored.isEmpty())
            continue;
        const Row now = packet.newValuesAt(i);
        if (stored.size() != now.size())
            continue;
        if (!sameCells(stored, now)) {
            // Mostly a new row's key: only the cells the server set go back.
            qsizetype same = 0;
            const QByteArray bits = cellBits(now.size(), [&](qsizetype c) {
                const bool kept = sameCell(stored[c], now[c]);
                same += kept ? 1 : 0;
                return kept;
            });
            if (2 * same < now.size())
                continue;
            Row differs;
            differs.reserve(now.size() - same);
            for (qsizetype c = 0; c < now.size(); ++c)
                if (!bitAt(bits, c))
                    differs.append(stored[c]);
            if (a.sentCells.isEmpty())
                a.sentCells.resize(a.applied.size());
            a.sentCells[i] = bits;
            stored = std::move(differs);
            continue;
        }
        if (a.echoed.isEmpty())
            a.echoed = QByteArray((a.applied.size() + 7) / 8, '\0');
        setBit(a.echoed, i);
        a.applied[i] = Row();
    }
}

namespace {

// A batch item that took an earlier item's key has it in the cells the answer left out, where the client's
// rows hold what they were sent with.
void restoreItemEchoes(Reply& reply, const Request& request, const EarlierKey& key);

} // namespace

void restoreEchoes(Reply& reply, const Request& request) {
    if (request.op == RequestOp::Open)
        return;
    if (reply.kind == Reply::Kind::Batch) {
        for (size_t i = 0; i < reply.items.size() && i < request.batch.size(); ++i) {
            EarlierKey key;
            if (request.batch[i].keyFrom >= 0 && reply.items[i].kind == Reply::Kind::Done)
                key = earlierKey(request.batch[i], i, reply.items);
            if (!key.refusal.isEmpty())
                fail(QStringLiteral("пакет принят с ключом, которого нет: %1").arg(key.refusal));
            restoreItemEchoes(reply.items[i], request.batch[i], key);
        }
        return;
    }
    restoreItemEchoes(reply, request, EarlierKey());
}

namespace {

void restoreItemEchoes(Reply& reply, const Request& request, const EarlierKey& key) {
    if (reply.kind != Reply::Kind::Done)
        return;
    const int keyAt = key.column;
    if (reply.args.isEmpty())
        reply.args = request.args;
    if (reply.params.isEmpty())
        reply.params = request.params;
    ApplyResult& a = reply.apply;
    const ChangePacket& packet = request.packet;
    const qsizetype sent = packet.count();
    // The width of a change's new row; -1 past the packet.
    const auto widthOf = [&](qsizetype i) -> qsizetype {
        return i >= sent             ? -1
               : packet.inInserts(i) ? packet.inserts.width()
               : packet.inUpdates(i) ? 0
                                     : packet.changes[i].newValues.size();
    };
    for (qsizetype i = 0; i < a.sentCells.size(); ++i) {
        const QByteArray& bits = a.sentCells[i];
        if (bits.isEmpty())
            continue;
        const qsizetype width = widthOf(i);
        qsizetype same = 0;
        for (const char b : bits)
            same += std::popcount(uchar(b));
        if (width < 0 || i >= a.applied.size() || bits.size() != (width + 7) / 8 ||
            (width % 8 != 0 && (uchar(bits.back()) >> (width % 8)) != 0) ||
            a.applied[i].size() != width - same || bitAt(a.echoed, i))
            failText("повторенные ячейки не из пакета");
        Row whole = packet.newValuesAt(i);
        qsizetype from = 0;
        for (qsizetype c = 0; c < width; ++c)
            if (!bitAt(bits, c))
                whole[c] = a.applied[i][from++];
        if (keyAt >= 0 && keyAt < width && bitAt(bits, keyAt))
            whole[keyAt] = Value(key.key);
        a.applied[i] = std::move(whole);
    }
    a.sentCells.clear();
    for (qsizetype i = 0; i < a.applied.size() && i / 8 < a.echoed.size(); ++i) {
        if (!bitAt(a.echoed, i))
            continue;
        if (i >= sent || !a.applied[i].isEmpty())
            failText("повторенная строка не из пакета");
        a.applied[i] = packet.newValuesAt(i);
        if (keyAt >= 0 && keyAt < a.applied[i].size())
            a.applied[i][keyAt] = Value(key.key);
    }
    a.echoed.clear();
    // A key goes into a row the packet sent (an update the provider stored as a new row too), in place of
    // its field there.
    for (qsizetype i = 0; i < a.keys.size(); ++i)
        if (a.keys[i] != 0 && (i >= sent || packet.kindAt(i) == RowChange::Kind::Delete ||
                               a.keyField >= widthOf(i) || !a.applied[i].isEmpty()))
            failText("ключ новой строки не из пакета");
}

} // namespace

EarlierKey earlierKey(const Request& item, size_t at, const std::vector<Reply>& answers) {
    EarlierKey k;
    if (item.keyFrom < 0)
        return k;
    const size_t from = static_cast<size_t>(item.keyFrom);
    if (from >= at || from >= answers.size()) {
        k.refusal = QStringLiteral("ключ пакета «%1» берётся из ответа элемента %2, а не из более раннего")
                        .arg(item.name)
                        .arg(item.keyFrom + 1);
        return k;
    }
    const Reply& answer = answers[from];
    const Value& v = answer.result;
    const bool whole = answer.kind == Reply::Kind::Done &&
                       (v.kind() == Value::Kind::Integer ||
                        ((v.kind() == Value::Kind::Float || v.kind() == Value::Kind::Currency) &&
                         std::trunc(v.toDouble()) == v.toDouble() && std::abs(v.toDouble()) < 9e15));
    if (!whole || v.toInt() <= 0) {
        k.refusal = QStringLiteral("ключ пакета «%1»: элемент %2 ответил не номером записи")
                        .arg(item.name)
                        .arg(item.keyFrom + 1);
        return k;
    }
    k.key = v.toInt();
    for (int c = 0; c < item.packet.fields.size(); ++c)
        if (item.packet.fields[c].name.compare(item.keyField, Qt::CaseInsensitive) == 0) {
            k.column = c;
            return k;
        }
    k.refusal = QStringLiteral("ключ пакета «%1»: в пакете нет поля «%2»").arg(item.name, item.keyField);
    return k;
}

namespace {

// The key goes into the sparse update's cell of the field, which counts as changed where it was another; a
// cell the update did not carry is changed without a value as read to check.
void setSparseKey(RowChange& change, int field, const Value& key) {
    qsizetype i = 0;
    while (i < change.cells.size() && change.cells[i].field < field)
        ++i;
    if (i < change.cells.size() && change.cells[i].field == field) {
        ChangedCell& cell = change.cells[i];
        if (!cell.changed) {
            cell.was = cell.now;
            cell.changed = true;
        }
        cell.now = key;
        if (!cell.was.isUnassigned() && sameCell(cell.was, key)) {
            cell.changed = false;
            cell.was = Value();
        }
        return;
    }
    change.cells.insert(i, ChangedCell{field, key, Value::unassigned(), true});
}

} // namespace

void setEarlierKey(ChangePacket& packet, const EarlierKey& key) {
    const int c = key.column;
    if (c < 0)
        return;
    const Value v(key.key);
    // A key set into an updated row may add a cell to it: the block's rows go as changes.
    packet.expandUpdates();
    for (RowChange& change : packet.changes) {
        if (change.sparse()) {
            setSparseKey(change, c, v);
            continue;
        }
        if (change.kind == RowChange::Kind::Delete || c >= change.newValues.size())
            continue;
        change.newValues[c] = v;
        if (change.kind == RowChange::Kind::Modify && c < change.changed.size())
            change.changed[c] = !sameCell(change.oldValues.value(c), v);
    }
    if (c < packet.inserts.width())
        for (qsizetype r = 0; r < packet.inserts.rows(); ++r)
            packet.inserts.setValue(r, c, v);
}

Request callRequest(const QString& method, QVector<Value> args, const Value& expect) {
    Request r;
    r.op = RequestOp::Call;
    r.name = method;
    r.args = std::move(args);
    r.expect = expect;
    return r;
}

Request callRowsRequest(const QString& method, QVector<Row> rows, const Value& expect) {
    Request r = callRequest(method, {}, expect);
    r.argRows = std::move(rows);
    return r;
}

Request openRequest(const QString& provider, Params params) {
    Request r;
    r.op = RequestOp::Open;
    r.name = provider;
    r.params = std::move(params);
    return r;
}

QByteArray frameRequest(const Request& r) {
    CborWriter w(FrameHeaderSize);
    writeRequest(w, r);
    return takeFrame(w);
}

QByteArray frameReply(const Reply& r) {
    CborWriter w(FrameHeaderSize);
    writeReply(w, r);
    return takeFrame(w);
}

QByteArray encodeRequest(const Request& r) {
    CborWriter w;
    writeRequest(w, r);
    return w.take();
}

Request decodeRequest(const QByteArray& cbor) {
    Reader rd(cbor);
    Request r = readRequest(rd, false);
    rd.finish();
    return r;
}

QByteArray requestBody(const Request& r) {
    if (!r.body.bytes.isEmpty())
        return r.body.bytes;
    CborWriter w;
    writeRequestBody(w, r);
    return w.take();
}

quint64 peekRequestId(const QByteArray& cbor) {
    try {
        Reader rd(cbor);
        rd.enterArray("запрос");
        rd.integer("вид запроса");
        return readId(rd);
    } catch (const ProtocolError&) {
        return 0;
    }
}

Request decodeRequest(const QByteArray& cbor, DecodeBudget& budget) {
    Reader rd(cbor, &budget);
    Request r = readRequest(rd, false);
    rd.finish();
    return r;
}

QByteArray encodeReply(const Reply& r) {
    CborWriter w;
    writeReply(w, r);
    return w.take();
}

Reply decodeReply(const QByteArray& cbor) {
    Reply r;
    RowTable rows;
    r = decodeReply(cbor, rows);
    r.rows = std::move(rows);
    return r;
}

Reply decodeReply(const QByteArray& cbor, RowTable& rows) {
    {
        const qsizetype rowsBefore = rows.size();
        const int columnsBefore = rows.columnCount();
        Reply r;
        r.kind = Reply::Kind::Rows;
        if (FastRows(cbor).read(rows, r.id))
            return r;
        rows.truncate(rowsBefore, columnsBefore);
    }
    Reader rd(cbor);
    Reply r;
    rd.enterArray("ответ");
    const qint64 kind = rd.integer("вид ответа");
    if (kind < 10 || kind > 14)
        fail(QStringLiteral("неизвестный вид ответа %1").arg(kind));
    r.kind = static_cast<Reply::Kind>(kind);
    r.id = readId(rd);
    switch (r.kind) {
    case Reply::Kind::Fields:
        r.fields = rd.fields();
        break;
    case Reply::Kind::Rows: {
        // A broken message leaves the rows already received as they were.
        const qsizetype rowsBefore = rows.size();
        const int columnsBefore = rows.columnCount();
        try {
            rd.table(rows);
            rd.leaveArray();
            rd.finish();
        } catch (...) {
            rows.truncate(rowsBefore, columnsBefore);
            throw;
        }
        return r;
    }
    case Reply::Kind::Done:
        r.result = rd.value();
        r.args = rd.values();
        r.params = rd.params();
        r.apply = rd.applyResult();
        break;
    case Reply::Kind::Error:
        r.errorClass = rd.string("класс ошибки");
        r.errorMessage = rd.string("текст ошибки");
        break;
    case Reply::Kind::Batch:
        rd.enterArray("пакет ответов");
        while (rd.hasNext())
            r.items.push_back(readItemReply(rd));
        rd.leaveArray();
        break;
    }
    rd.leaveArray();
    rd.finish();
    return r;
}

QByteArray frame(const QByteArray& payload) {
    QByteArray out;
    out.resize(FrameHeaderSize + payload.size());
    qToBigEndian<quint32>(static_cast<quint32>(payload.size()), out.data());
    memcpy(out.data() + FrameHeaderSize, payload.constData(), payload.size());
    return out;
}

namespace {

// The n bytes (1..7) at p as a word, zeros after them.
quint64 tailWord(const unsigned char* p, qsizetype n) {
    if (n >= 4) {
        quint32 first, last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        return quint64(first) | (quint64(last) << (8 * (n - 4)));
    }
    quint64 w = p[0];
    if (n > 1)
        w |= quint64(p[1]) << 8;
    if (n > 2)
        w |= quint64(p[2]) << 16;
    return w;
}

// Past the well-formed character at p, or null.
const unsigned char* pastCharacter(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = *p;
    const qsizetype left = end - p;
    if (c < 0x80)
        return p + 1;
    if (c >= 0xC2 && c <= 0xDF)
        return left >= 2 && (p[1] & 0xC0) == 0x80 ? p + 2 : nullptr;
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80)
            return nullptr;
        // Lead E0 needs A0..BF after it (else overlong), ED 80..9F (else a surrogate).
        if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] > 0x9F))
            return nullptr;
        return p + 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80 || (p[3] & 0xC0) != 0x80)
            return nullptr;
        // Lead F0 needs 90..BF after it (else overlong), F4 80..8F (else past U+10FFFF).
        if ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] > 0x8F))
            return nullptr;
        return p + 4;
    }
    return nullptr;
}

} // namespace

bool isWellFormedUtf8(const char* text, qsizetype size) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = p + size;
    constexpr quint64 high = 0x8080808080808080ull;
    constexpr quint64 payload = 0x1E1E1E1E1E1E1E1Eull;
    constexpr quint64 lift = 0x7E7E7E7E7E7E7E7Eull;
    // ASCII and two-byte characters (Cyrillic), eight bytes a step, the last few as a word padded with
    // zeros: each continuation byte (10xxxxxx) must follow a lead byte C2..DF (110xxxxx, not C0 or C1) and
    // each such lead be followed by one, a word's last lead carried to the next word.
    quint64 carry = 0;
    while (p < end) {
        const qsizetype step = end - p < 8 ? end - p : 8;
        quint64 w;
        if (step == 8)
            std::memcpy(&w, p, 8);
        else
            w = tailWord(p, step);
        if ((w & high) == 0 && carry == 0) {
            p += step;
            continue;
        }
        const quint64 hi = w & high, b6 = w << 1, b5 = w << 2;
        if (hi & b6 & b5) {
            // A lead of three or four bytes: the word's characters up to it, and it, a character a step.
            if (carry)
                --p;
            for (;;) {
                const unsigned char c = *p;
                p = pastCharacter(p, end);
                if (!p)
                    return false;
                if (c >= 0xE0)
                    break;
            }
            carry = 0;
            continue;
        }
        const quint64 lead = hi & b6;
        const quint64 cont = hi & ~b6;
        if (cont != ((lead << 8) | carry))
            return false;
        if (lead & ~((w & payload) + lift)) // C0, C1: overlong
            return false;
        carry = lead >> 56;
        p += step;
    }
    return carry == 0;
}

RowsFrame::RowsFrame(quint64 id) : m_id(id), m_w(FrameHeaderSize, 4096) {
    start();
}

void RowsFrame::start() {
    m_w.startArray(3);
    m_w.append(static_cast<qint64>(Reply::Kind::Rows));
    m_w.append(static_cast<qint64>(m_id));
    m_w.startArray();
    m_rows = 0;
}

bool RowsFrame::utf8(const char* text, qsizetype size) {
    if (!isWellFormedUtf8(text, size))
        return false;
    m_w.appendTextString(text, size);
    return true;
}

void RowsFrame::value(const Value& v) {
    writeValue(m_w, v);
}

QByteArray RowsFrame::take() {
    m_w.endArray();
    m_w.endArray();
    QByteArray out = takeFrame(m_w);
    m_w.restart();
    start();
    return out;
}

RequestTooCostly::RequestTooCostly(qint64 limit, quint64 id)
    : ProtocolError(QStringLiteral("Запрос слишком велик: для его разбора серверу нужно больше %1 МБ памяти")
                        .arg((limit + 1024 * 1024 - 1) / (1024 * 1024))),
      m_limit(limit), m_id(id) {}

FrameTooLarge::FrameTooLarge(quint32 length, quint32 limit)
    : ProtocolError(
          QStringLiteral("Нарушен протокол обмена с сервером: кадр длиной %1 байт больше допустимых %2")
              .arg(length)
              .arg(limit)),
      m_length(length), m_limit(limit) {}

quint32 FrameReader::announced() const {
    return pending() < FrameHeaderSize ? 0 : qFromBigEndian<quint32>(m_buffer.constData() + m_pos);
}

void FrameReader::reserveAnnounced() {
    const quint32 len = announced();
    if (len == 0 || len > m_max)
        return;
    if (m_pos > 0) {
        // The bytes of frames taken already go first, so that the room is the frame's alone.
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    m_buffer.reserve(FrameHeaderSize + qsizetype(len));
}

bool FrameReader::next(QByteArray* payload) {
    if (pending() < FrameHeaderSize)
        return false;
    const quint32 len = qFromBigEndian<quint32>(m_buffer.constData() + m_pos);
    if (len == 0)
        fail(QStringLiteral("недопустимая длина кадра %1").arg(len));
    if (len > m_max)
        throw FrameTooLarge(len, m_max);
    if (pending() < FrameHeaderSize + qsizetype(len))
        return false;
    // A frame that ends the bytes read so far (the usual case) takes their buffer instead of a copy.
    *payload = m_pos + FrameHeaderSize + qsizetype(len) == m_buffer.size()
                   ? sharedSlice(m_buffer, m_pos + FrameHeaderSize, len)
                   : m_buffer.mid(m_pos + FrameHeaderSize, len);
    m_pos += FrameHeaderSize + len;
    if (m_pos == m_buffer.size()) {
        // Between frames: a big request's buffer is given back instead of being kept for the session's life
        // (the payload may still hold it).
        if (m_buffer.capacity() > RetainedBufferBytes || !m_buffer.isDetached())
            m_buffer = QByteArray();
        else
            m_buffer.truncate(0);
        m_pos = 0;
    } else if (m_pos > 65536 && m_pos * 2 > m_buffer.size()) {
        // Compact once the consumed part dominates, so a long session does not grow the buffer forever.
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    return true;
}

} // namespace ravel::net
