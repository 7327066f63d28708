/*
 * Converts values to and from the bytes of a fixed-offset, little-endian record. To build one,
 * take blank(), set() its fields and pack() the result, which adds the closing zero byte; unpack()
 * checks kind and size and reads every named field back. write() and read() choose by slot between
 * matching pairs of functions, so a change to one of a pair must be made in the other. These
 * static functions get a bare pointer and check no bounds: the record must cover the field's
 * offset and size().
 */
#include "platform/data/PackedLayout.h"

#include "platform/data/Cp1251.h"
#include "platform/data/Error.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace ravel {

namespace {

// OLE VARIANT type codes as they lie in the record.
enum : quint16 { VtEmpty = 0, VtNull = 1, VtI4 = 3, VtR8 = 5, VtCy = 6, VtDate = 7, VtBool = 11 };

// Assembled byte by byte, so neither the host's byte order nor the alignment of p matters.
quint64 get64(const char* p) {
    quint64 bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | static_cast<uchar>(p[i]);
    return bits;
}

void put64(char* p, quint64 bits) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<char>((bits >> (8 * i)) & 0xff);
}

// Copies the bit pattern through memcpy, which avoids the undefined behaviour of reading an
// integer through a double pointer.
double getDouble(const char* p) {
    const quint64 bits = get64(p);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

void putDouble(char* p, double d) {
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    put64(p, bits);
}

} // namespace

PackedLayout::PackedLayout(int size, std::vector<PackedField> fields)
    : m_size(size), m_fields(std::move(fields)) {}

// Fields of Integer, Variant and ShortString with capacity 10 get offsets 0, 4 and 20, and the
// record is 31 bytes long.
PackedLayout PackedLayout::sequential(const std::vector<PackedField>& fields) {
    std::vector<PackedField> placed;
    int offset = 0;
    // Taken by value, because the offset is overwritten in the copy.
    for (PackedField f : fields) {
        f.offset = offset;
        offset += f.size();
        // An unnamed field has already advanced the offset. Leaving it out also means that find()
        // and unpack() never meet a null name.
        if (f.name)
            placed.push_back(f);
    }
    return PackedLayout(offset, std::move(placed));
}

// The first match wins. The pointer leads into m_fields, so it is good only while this layout
// lives and is not assigned to.
const PackedField* PackedLayout::find(const QString& name) const {
    for (const PackedField& f : m_fields)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

void PackedLayout::set(QByteArray& record, const QString& name, const Value& v) const {
    const PackedField* f = find(name);
    if (!f)
        throw Error(QStringLiteral("The record has no field \"%1\"").arg(name));
    // data() detaches a shared QByteArray, so other copies of the record keep their bytes. The
    // record must have the layout's full size.
    write(record.data(), *f, v);
}

Value PackedLayout::pack(const QByteArray& record) {
    QByteArray out = record;
    out.append('\0');
    return Value(out);
}

std::map<QString, Value> PackedLayout::unpack(const Value& packed) const {
    if (packed.kind() != Value::Kind::Bytes)
        throw Error(QStringLiteral("A packed record must be a byte array, not %1").arg(packed.debugText()));
    const QByteArray& b = packed.asBytes();
    if (b.size() != m_size + 1)
        throw Error(QStringLiteral("A packed record of %1 bytes must come as %2 bytes, not %3")
                        .arg(m_size)
                        .arg(m_size + 1)
                        .arg(b.size()));
    // Keys are the names as declared and are looked up case-sensitively, unlike in find(). If a
    // name occurs twice, emplace() keeps the first field's value.
    std::map<QString, Value> out;
    for (const PackedField& f : m_fields) {
        try {
            out.emplace(QLatin1String(f.name), read(b.constData(), f));
        } catch (const Error& e) {
            // One unreadable field fails the whole record; the message is wrapped to tell which
            // field it was and where.
            throw Error(QStringLiteral("Field \"%1\" at offset %2: %3")
                            .arg(QLatin1String(f.name))
                            .arg(f.offset)
                            .arg(e.message()));
        }
    }
    return out;
}

void PackedLayout::write(char* record, const PackedField& f, const Value& v) {
    char* p = record + f.offset;
    switch (f.slot) {
    case Slot::Integer:
        writeInteger(p, static_cast<qint32>(v.toInt()));
        return;
    case Slot::Variant:
        writeVariant(p, v);
        return;
    case Slot::ShortString:
        writeShortString(p, f.capacity, v.toString(), QString::fromLatin1(f.name));
        return;
    }
}

Value PackedLayout::read(const char* record, const PackedField& f) {
    const char* p = record + f.offset;
    switch (f.slot) {
    case Slot::Integer:
        return Value(static_cast<qint64>(readInteger(p)));
    case Slot::Variant:
        return readVariant(p);
    case Slot::ShortString:
        return Value(readShortString(p, f.capacity));
    }
    return Value();
}

// Lowest byte first: 258 is stored as 02 01 00 00. The shifts are done on the unsigned form to
// keep negative values well defined.
void PackedLayout::writeInteger(char* p, qint32 v) {
    const quint32 u = static_cast<quint32>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((u >> (8 * i)) & 0xff);
}

qint32 PackedLayout::readInteger(const char* p) {
    quint32 u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | static_cast<uchar>(p[i]);
    return static_cast<qint32>(u);
}

void PackedLayout::writeVariant(char* p, const Value& v) {
    // Clears the whole slot first, so nothing of an earlier value remains and the empty and null
    // types need only their code.
    std::memset(p, 0, 16);
    auto type = [&](quint16 t) {
        p[0] = static_cast<char>(t & 0xff);
        p[1] = static_cast<char>(t >> 8);
    };
    switch (v.kind()) {
    case Value::Kind::Unassigned:
        type(VtEmpty);
        return;
    case Value::Kind::Null:
    case Value::Kind::Bytes:
        type(VtNull);
        return;
    case Value::Kind::Boolean:
        type(VtBool);
        // True is a 16-bit -1, hence 0xff in both bytes.
        p[8] = p[9] = v.asBool() ? static_cast<char>(0xff) : 0;
        return;
    case Value::Kind::Integer:
        if (v.asInt() >= std::numeric_limits<qint32>::min() &&
            v.asInt() <= std::numeric_limits<qint32>::max()) {
            type(VtI4);
            // Going through quint32 leaves the upper four bytes zero even for a negative number;
            // readVariant() reads only the lower four.
            put64(p + 8, static_cast<quint32>(static_cast<qint32>(v.asInt())));
        } else if (std::llabs(v.asInt()) < std::numeric_limits<qint64>::max() / 10000) {
            type(VtCy); // exact for long codes (INN) where a double would not be
            // Currency counts ten-thousandths: 3000000000 is stored as 30000000000000 and reads
            // back as a Currency, not an Integer.
            put64(p + 8, static_cast<quint64>(v.asInt() * 10000));
        } else {
            // From about 9.2e14 the scaled product would not fit 64 bits. A double is exact up to
            // 2^53, about 9.0e15, and rounds beyond that.
            type(VtR8);
            putDouble(p + 8, static_cast<double>(v.asInt()));
        }
        return;
    case Value::Kind::Float:
        type(VtR8);
        putDouble(p + 8, v.asFloat());
        return;
    case Value::Kind::Currency:
        type(VtCy);
        put64(p + 8, static_cast<quint64>(v.asCurrency().units));
        return;
    case Value::Kind::DateTime:
        type(VtDate);
        putDouble(p + 8, v.asDateTime().toOle());
        return;
    case Value::Kind::String: {
        // A text has no in-record form; codes held as text go in as the numbers they are.
        const QString t = v.asString().trimmed();
        // Whole numbers are tried first, so "42" is stored as an integer and not as currency. The
        // nested call gets an Integer or a Currency, so it goes one level deep. Leading zeros are
        // lost: "007" is stored as 7.
        bool ok = false;
        const qint64 i = t.toLongLong(&ok);
        if (ok) {
            writeVariant(p, Value(i));
            return;
        }
        Currency c;
        // Blank text skips the parse and is stored as Null.
        if (!t.isEmpty() && Currency::parse(t, &c)) {
            writeVariant(p, Value(c));
            return;
        }
        type(VtNull);
        return;
    }
    }
}

Value PackedLayout::readVariant(const char* p) {
    // The casts to uchar keep a byte above 0x7f from being sign-extended into the type code.
    const quint16 vt = static_cast<quint16>(static_cast<uchar>(p[0]) | (static_cast<uchar>(p[1]) << 8));
    switch (vt) {
    case VtEmpty:
        return Value::unassigned();
    case VtNull:
        return Value();
    case VtI4:
        return Value(static_cast<qint64>(readInteger(p + 8)));
    case VtR8:
        return Value(getDouble(p + 8));
    case VtCy:
        // The stored number already counts units, so it is not scaled.
        return Value(Currency{static_cast<qint64>(get64(p + 8))});
    case VtDate:
        return Value(DateTime::fromOle(getDouble(p + 8)));
    // Any non-zero byte counts as true, so both 1 and -1 do.
    case VtBool:
        return Value(p[8] != 0 || p[9] != 0);
    }
    throw Error(QStringLiteral("Variant type %1 is not expected in a packed record").arg(vt));
}

void PackedLayout::writeShortString(char* p, int capacity, const QString& text, QStringView fieldName) {
    // The server stores what the record holds; a "?" in place of a character it cannot hold would be a
    // silent change of the user's text, so the record is refused before any byte of the field is touched.
    const QStringView kept = QStringView(text).left(capacity);
    // kept starts where text starts, so the index found in one is valid in the other.
    const qsizetype bad = Cp1251::firstUnencodable(kept);
    if (bad >= 0)
        throw Error(QStringLiteral("Символ %1 поля \"%2\" нельзя записать в кодировке windows-1251")
                        .arg(Cp1251::describe(text, bad), fieldName.toString()));
    const QByteArray b = Cp1251::encode(kept);
    // Covers the length byte and all characters, so the tail of a longer earlier text does not
    // survive. "Цена" with capacity 10 becomes a 4, four characters and six zeros.
    std::memset(p, 0, static_cast<size_t>(capacity) + 1);
    // One byte holds the length, so the capacity must not exceed 255. cp1251 takes one byte per
    // character, so the encoded text fits the capacity.
    p[0] = static_cast<char>(b.size());
    std::memcpy(p + 1, b.constData(), static_cast<size_t>(b.size()));
}

QString PackedLayout::readShortString(const char* p, int capacity) {
    // Read as unsigned, or lengths above 127 would come out negative.
    const int length = static_cast<uchar>(p[0]);
    // Without this check a damaged length would pull in bytes of the next field.
    if (length > capacity)
        throw Error(QStringLiteral("Text length %1 exceeds its capacity %2").arg(length).arg(capacity));
    return Cp1251::decode(QByteArrayView(p + 1, length));
}

} // namespace ravel
