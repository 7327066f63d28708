/*
 * Saves a dataset's content to one block of bytes and reads it back: fields, rows with their
 * status and original values, row order and index definitions. write() builds the payload first,
 * then wraps it in a header with its length and a closing checksum. read() checks that wrapping
 * before it parses anything, then checks each count and length against the data left. Both go
 * through the same sequence of items, and nothing but the order tells them apart, so a change to
 * one side needs the same change on the other. Damage found while reading is thrown as a
 * DataSetError.
 */
#include "platform/data/DataSetFile.h"

#include "platform/data/DataSetError.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>

namespace ravel {

namespace {

// Compared as raw bytes, so it is written with append() and does not depend on byte order.
constexpr char kMagic[4] = {'R', 'V', 'D', 'S'};
constexpr int kHeaderSize = 4 + 4 + 8; // magic, version, payload length
// The limit on the number of fields; read() applies it to the number of indexes as well.
constexpr int kMaxFields = 4096;
constexpr quint8 kStatusMax = 3; // UpdateStatus::Deleted

// Table-driven CRC-32, taking one byte per step. The polynomial, the starting value and the final
// inversion are part of the file format: with any of them changed, files already written would
// fail the check in read().
quint32 crc32(const char* data, qsizetype size) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i)
        c = table[(c ^ static_cast<quint8>(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Appends through a cursor into a buffer grown by doubling: a file is millions of small puts, and
// QByteArray::append pays its insert path on each.
class Writer {
public:
    // Numbers are stored little-endian whatever the machine, and take exactly sizeof(T) bytes.
    // Callers name T because the width is part of the format.
    template <typename T> void put(T v) {
        T le = qToLittleEndian(v);
        append(reinterpret_cast<const char*>(&le), sizeof(T));
    }
    // The bytes must not come from this writer's own buffer, since growing it may move it.
    void append(const char* p, qsizetype n) {
        // The buffer becomes twice its size or the need plus 4096 bytes, whichever is more: the
        // first put of 4 bytes makes room for 4100.
        if (m_used + n > m_buf.size())
            m_buf.resize(std::max<qsizetype>(m_buf.size() * 2, m_used + n + 4096));
        std::memcpy(m_buf.data() + m_used, p, static_cast<size_t>(n));
        m_used += n;
    }
    // The bytes written so far, not the buffer's size, which includes spare room.
    qsizetype size() const { return m_used; }
    const char* data() const { return m_buf.constData(); }
    // Cuts off the spare room and gives the buffer away. The cursor is not reset, so the writer
    // must not be used afterwards.
    QByteArray take() {
        m_buf.truncate(m_used);
        return std::move(m_buf);
    }
    // The length counts bytes, not characters: the two letters of "Да" are stored as the number 4
    // and four bytes of UTF-8.
    void putBytes(const QByteArray& b) {
        put<quint32>(static_cast<quint32>(b.size()));
        append(b.constData(), b.size());
    }
    void putText(const QString& s) { putBytes(s.toUtf8()); }
    // A table cell, straight from its column when it holds the field's type.
    void putCell(const RowTable& t, qsizetype row, int col, FieldType type) {
        // A row may be narrower than the field list; its missing cells take the slow way through
        // putValue().
        const TableColumn* c = col < t.width(row) ? &t.column(col) : nullptr;
        // Cells that are not packed, or whose column holds another kind than the field's, are
        // coerced by putValue(). Both ways must write the same bytes, because the reader cannot
        // tell which was taken.
        if (!c || !c->packed(row) || c->kind() != TableColumn::kindOf(type)) {
            putValue(t.value(row, col), type);
            return;
        }
        // The tag is written with no test for Null, so a Null cell has to have gone to putValue()
        // above.
        put<quint8>(1);
        switch (c->kind()) {
        case TableColumn::Kind::Boolean:
            put<quint8>(c->boolAt(row) ? 1 : 0);
            break;
        case TableColumn::Kind::String:
            putBytes(c->textAt(c->rank(row)).toUtf8());
            break;
        case TableColumn::Kind::Bytes: {
            const QByteArrayView b = c->bytesAt(c->rank(row));
            put<quint32>(static_cast<quint32>(b.size()));
            append(b.data(), b.size());
            break;
        }
        default: // Integer, Float (its bits), Currency, DateTime: the 8 bytes as stored
            put<qint64>(c->wordAt(c->rank(row)));
        }
    }
    void putValue(const Value& v, FieldType t) {
        // Coercing first makes the typed getters below match the value's kind. A text "12" in an
        // Integer field is stored as the number 12 in eight bytes.
        const Value c = coerceToField(v, t);
        if (c.isNull()) {
            put<quint8>(0);
            return;
        }
        put<quint8>(1);
        switch (t) {
        case FieldType::Boolean:
            put<quint8>(c.asBool() ? 1 : 0);
            break;
        case FieldType::Integer:
        case FieldType::AutoInc:
            put<qint64>(c.asInt());
            break;
        case FieldType::Float: {
            quint64 bits;
            const double d = c.asFloat();
            // The bits are copied rather than the number converted, so the value comes back
            // exactly.
            std::memcpy(&bits, &d, sizeof bits);
            put<quint64>(bits);
            break;
        }
        case FieldType::Currency:
            put<qint64>(c.asCurrency().units);
            break;
        case FieldType::DateTime:
            put<qint64>(c.asDateTime().ms);
            break;
        case FieldType::String:
            putText(c.asString());
            break;
        case FieldType::Bytes:
            putBytes(c.asBytes());
            break;
        }
    }

private:
    QByteArray m_buf;
    qsizetype m_used = 0;
};

class Reader {
public:
    // Keeps a pointer and copies nothing, so the bytes must outlive the reader.
    Reader(const char* data, qsizetype size) : m_data(data), m_size(size) {}

    // Static, so that read() can also report faults it finds in values already taken; it never
    // returns, so callers need no code after it.
    [[noreturn]] static void corrupt(const QString& what) {
        throw DataSetError(QStringLiteral("Файл данных поврежден: %1").arg(what));
    }
    qsizetype remaining() const { return m_size - m_pos; }
    // what names the part read for one who debugs the reader; the user is told only that it is cut.
    void need(qsizetype n, const char* what) {
        Q_UNUSED(what);
        // Comparing with what is left, instead of adding n to the position, cannot overflow
        // however large a stored length is.
        if (n < 0 || n > remaining())
            corrupt(QStringLiteral("запись выходит за конец файла"));
    }
    template <typename T> T get(const char* what) {
        need(sizeof(T), what);
        T v;
        // Copied out because the position may have any alignment; reading through a cast pointer
        // would not be allowed.
        std::memcpy(&v, m_data + m_pos, sizeof(T));
        m_pos += sizeof(T);
        return qFromLittleEndian(v);
    }
    QByteArray getBytes(const char* what) {
        const quint32 n = get<quint32>(what);
        // Checked before the array is made, so a damaged length throws instead of asking for a
        // huge allocation.
        need(n, what);
        QByteArray b(m_data + m_pos, n);
        m_pos += n;
        return b;
    }
    QString getText(const char* what) { return QString::fromUtf8(getBytes(what)); }
    // A value into a table column of the field's type, a text decoded straight into the column's pool.
    void getCell(TableColumn& col, FieldType t) {
        const quint8 tag = get<quint8>("value");
        if (tag == 0) {
            col.appendNull();
            return;
        }
        if (tag != 1)
            corrupt(QStringLiteral("неверный тип значения %1").arg(tag));
        switch (t) {
        case FieldType::Boolean:
            col.appendBool(get<quint8>("value") != 0);
            return;
        case FieldType::String:
        case FieldType::Bytes: {
            const quint32 n = get<quint32>(t == FieldType::String ? "text value" : "bytes value");
            need(n, t == FieldType::String ? "text value" : "bytes value");
            if (t == FieldType::String)
                col.appendUtf8(m_data + m_pos, n);
            else
                col.appendBytes(m_data + m_pos, n);
            m_pos += n;
            return;
        }
        // Integer, AutoInc, Float, Currency and DateTime all take eight bytes, which go into the
        // column as a word without being made a Value.
        default:
            col.appendWord(TableColumn::kindOf(t), get<qint64>("value"));
        }
    }
    // Reads the same encoding as getCell() into a single Value; used for the original rows, which
    // are not kept in a table.
    Value getValue(FieldType t) {
        const quint8 tag = get<quint8>("value");
        if (tag == 0)
            return Value();
        if (tag != 1)
            corrupt(QStringLiteral("неверный тип значения %1").arg(tag));
        switch (t) {
        case FieldType::Boolean:
            return Value(get<quint8>("value") != 0);
        case FieldType::Integer:
        case FieldType::AutoInc:
            return Value(get<qint64>("value"));
        case FieldType::Float: {
            const quint64 bits = get<quint64>("value");
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return Value(d);
        }
        case FieldType::Currency:
            return Value(Currency{get<qint64>("value")});
        case FieldType::DateTime:
            return Value(DateTime{get<qint64>("value")});
        case FieldType::String:
            return Value(getText("text value"));
        case FieldType::Bytes:
            return Value(getBytes("bytes value"));
        }
        return Value();
    }

private:
    const char* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

} // namespace

QByteArray DataSetFile::write(const Content& c) {
    // The payload gets a writer of its own because the header before it holds its length.
    Writer w;
    w.put<quint32>(static_cast<quint32>(c.fields.size()));
    for (const FieldDef& f : c.fields) {
        w.putText(f.name);
        w.put<quint8>(static_cast<quint8>(f.type));
        w.put<qint32>(f.size);
        w.put<quint32>(f.flags);
    }
    w.put<quint32>(static_cast<quint32>(c.rows.size()));
    for (int r = 0; r < c.rows.size(); ++r) {
        const quint8 status = c.status.value(r);
        w.put<quint8>(status);
        for (int i = 0; i < c.fields.size(); ++i)
            w.putCell(c.rows, r, i, c.fields[i].type);
        // Only modified rows carry a second set of values, with no marker of its own: the reader
        // knows of it from the status byte alone.
        if (status == 1) { // modified: the values as read follow
            const Row& orig = c.originals.value(r);
            for (int i = 0; i < c.fields.size(); ++i)
                w.putValue(orig.value(i), c.fields[i].type);
        }
    }
    w.put<quint32>(static_cast<quint32>(c.order.size()));
    for (quint32 i : c.order)
        w.put<quint32>(i);
    w.put<quint32>(static_cast<quint32>(c.indexes.size()));
    for (const IndexDef& d : c.indexes) {
        w.putText(d.name);
        w.putText(d.fields);
        w.putText(d.descFields);
        w.putText(d.caseInsFields);
        w.put<quint32>(d.options);
    }
    w.putText(c.indexName);

    Writer file;
    file.append(kMagic, 4);
    file.put<quint32>(kVersion);
    file.put<quint64>(static_cast<quint64>(w.size()));
    file.append(w.data(), w.size());
    // The checksum covers the header as well as the payload. It is computed before put() appends
    // it, so it does not include itself.
    file.put<quint32>(crc32(file.data(), file.size()));
    return file.take();
}

DataSetFile::Content DataSetFile::read(const QByteArray& bytes) {
    // The size is tested first, so that the comparison does not run past a shorter input.
    if (bytes.size() < 4 || std::memcmp(bytes.constData(), kMagic, 4) != 0)
        throw DataSetError(QStringLiteral("Это не файл данных программы"));
    if (bytes.size() < kHeaderSize)
        throw DataSetError(QStringLiteral("Файл данных обрывается: он записан не полностью"));
    Reader header(bytes.constData(), kHeaderSize);
    // Already compared above; read again only to move on to the version.
    header.get<quint32>("magic");
    const quint32 version = header.get<quint32>("version");
    // Versions 1 to kVersion are accepted, and all of them are parsed the same way below.
    if (version == 0 || version > kVersion)
        throw DataSetError(QStringLiteral("Версия файла данных %1 не поддерживается").arg(version));
    const quint64 length = header.get<quint64>("length");
    const quint64 available = static_cast<quint64>(bytes.size() - kHeaderSize);
    // The first test keeps the unsigned subtraction from wrapping. A file of 120 bytes has 104
    // after the header, so a length of 100 leaves just the 4 of the checksum; 103 would leave 1
    // and count as cut off.
    if (length > available || available - length < 4)
        throw DataSetError(QStringLiteral("Файл данных обрывается: он записан не полностью"));
    if (available - length > 4)
        throw DataSetError(QStringLiteral("Файл данных поврежден: лишние данные после конца"));
    const qsizetype end = kHeaderSize + static_cast<qsizetype>(length);
    Reader tail(bytes.constData() + end, 4);
    // Done before parsing, so accidental damage is mostly reported here and not as some odd value
    // further on.
    if (tail.get<quint32>("checksum") != crc32(bytes.constData(), end))
        throw DataSetError(QStringLiteral("Файл данных поврежден: контрольная сумма не сходится"));

    // Limited to the payload, so that no field can run into the checksum.
    Reader r(bytes.constData() + kHeaderSize, static_cast<qsizetype>(length));
    Content c;
    const quint32 nf = r.get<quint32>("field count");
    if (nf == 0 || nf > kMaxFields)
        Reader::corrupt(QStringLiteral("неверное число полей %1").arg(nf));
    for (quint32 i = 0; i < nf; ++i) {
        FieldDef f;
        f.name = r.getText("field name");
        const quint8 type = r.get<quint8>("field type");
        // Checked before the cast, as Bytes is the last of the types; a new type added after it
        // must move this limit.
        if (type > static_cast<quint8>(FieldType::Bytes))
            Reader::corrupt(QStringLiteral("неизвестный тип поля %1").arg(type));
        f.type = static_cast<FieldType>(type);
        f.size = r.get<qint32>("field size");
        f.flags = r.get<quint32>("field flags");
        if (f.name.isEmpty() || f.size < 0)
            Reader::corrupt(QStringLiteral("неверное описание поля %1").arg(i + 1));
        c.fields.push_back(f);
    }
    // The product is made in 64 bits so that it cannot wrap. With 3 fields a row takes at least 4
    // bytes, so 10 rows need 40; passing this test also bounds the reservations below by the
    // file's size.
    const quint32 nr = r.get<quint32>("row count");
    // Every row takes at least a status byte and a tag per field.
    if (static_cast<quint64>(nr) * (1 + nf) > static_cast<quint64>(r.remaining()))
        Reader::corrupt(QStringLiteral("строк (%1) больше, чем данных").arg(nr));
    std::vector<TableColumn::Kind> kinds;
    for (const FieldDef& f : c.fields)
        kinds.push_back(TableColumn::kindOf(f.type));
    // The columns need their kinds before the first cell is read into them.
    c.rows.setKinds(kinds);
    c.rows.reserve(nr);
    c.status.reserve(nr);
    c.originals.reserve(nr);
    for (quint32 i = 0; i < nr; ++i) {
        const quint8 status = r.get<quint8>("row status");
        if (status > kStatusMax)
            Reader::corrupt(QStringLiteral("неверное состояние строки %1").arg(i + 1));
        for (quint32 k = 0; k < nf; ++k)
            r.getCell(c.rows.column(static_cast<int>(k)), c.fields[k].type);
        // Closes the row once every column has its cell; the fields must all have been read by
        // then.
        c.rows.endRow(static_cast<int>(nf));
        // An empty row is kept for rows that were not modified, so that originals and status share
        // the table's row numbers.
        Row orig;
        if (status == 1) {
            orig.reserve(nf);
            for (quint32 k = 0; k < nf; ++k)
                orig.push_back(r.getValue(c.fields[k].type));
        }
        c.status.push_back(status);
        c.originals.push_back(std::move(orig));
    }
    const quint32 no = r.get<quint32>("order count");
    // Deleted rows stay in the table but have no place in the order. Statuses 0, 3 and 1 give two
    // live rows, so the order must hold 0 and 2, either one first.
    quint32 live = 0;
    for (quint8 s : c.status)
        if (s != kStatusMax)
            ++live;
    if (no != live)
        Reader::corrupt(QStringLiteral("в порядке строк %1 из %2").arg(no).arg(live));
    QVector<bool> seen(static_cast<qsizetype>(nr), false);
    c.order.reserve(no);
    for (quint32 i = 0; i < no; ++i) {
        const quint32 k = r.get<quint32>("row order");
        // The range test comes first because it guards both lookups after it. With the count
        // already equal to the live rows, refusing repeats and deleted rows means that each live
        // row appears exactly once.
        if (k >= nr || seen[k] || c.status[k] == kStatusMax)
            Reader::corrupt(QStringLiteral("неверная запись порядка строк %1").arg(i + 1));
        seen[k] = true;
        c.order.push_back(k);
    }
    const quint32 ni = r.get<quint32>("index count");
    if (ni > kMaxFields)
        Reader::corrupt(QStringLiteral("неверное число индексов %1").arg(ni));
    for (quint32 i = 0; i < ni; ++i) {
        IndexDef d;
        d.name = r.getText("index name");
        d.fields = r.getText("index fields");
        // The three field lists are plain texts told apart only by position: all fields, the
        // descending ones, then the case-insensitive ones.
        d.descFields = r.getText("index fields");
        d.caseInsFields = r.getText("index fields");
        d.options = r.get<quint32>("index options");
        c.indexes.push_back(d);
    }
    c.indexName = r.getText("index name");
    // The checksum shows that the bytes are as written, while this shows that the parser used them
    // all; bytes left over mean the two sides disagree about the layout.
    if (r.remaining() != 0)
        Reader::corrupt(QStringLiteral("лишние байты: %1").arg(r.remaining()));
    return c;
}

} // namespace ravel
