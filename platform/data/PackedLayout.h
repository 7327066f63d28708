#pragma once

#include "platform/data/Value.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <map>
#include <vector>

namespace ravel {

/// One field of a record of fixed byte layout.
struct PackedField {
    /// Integer: 32-bit signed little-endian. Variant: a 16-byte OLE VARIANT as it lies in memory (type code
    /// in bytes 0-1, the value from byte 8). ShortString: a length byte, then up to `capacity` cp1251
    /// characters, zero padded.
    enum class Slot { Integer, Variant, ShortString };

    const char* name;
    int offset;
    Slot slot;
    int capacity = 0; // characters of a short string

    int size() const { return slot == Slot::Integer ? 4 : slot == Slot::Variant ? 16 : capacity + 1; }
};

/// The fields and size of a packed record, and the reading and writing of values in its bytes. A record
/// travels as a byte array of its bytes followed by one zero byte.
class PackedLayout {
public:
    using Slot = PackedField::Slot;

    PackedLayout(int size, std::vector<PackedField> fields);
    /// Lays the fields one after another from offset 0, ignoring the offsets given; a field without a
    /// name only takes up its room.
    static PackedLayout sequential(const std::vector<PackedField>& fields);

    int size() const { return m_size; }
    const std::vector<PackedField>& fields() const { return m_fields; }
    /// Case-insensitive; nullptr when the layout has no such field.
    const PackedField* find(const QString& name) const;

    /// A record of the layout's size with every byte zero, so every Variant is empty.
    QByteArray blank() const { return QByteArray(m_size, '\0'); }
    /// Writes a value into the named field; throws Error when the layout has no such field.
    void set(QByteArray& record, const QString& name, const Value& v) const;
    /// The record's bytes with the trailing zero, as a Bytes value.
    static Value pack(const QByteArray& record);
    /// Every named field of a packed record (its bytes and the trailing zero); Variant type 0 gives
    /// Unassigned. Throws Error on a value that is not bytes, a wrong size or a field that cannot hold
    /// what it holds.
    std::map<QString, Value> unpack(const Value& packed) const;

    /// An integer slot takes the value's integer, a short string its text (cut to capacity, refused with
    /// a message when cp1251 cannot hold it), a Variant the value by its own kind.
    static void write(char* record, const PackedField& f, const Value& v);
    static Value read(const char* record, const PackedField& f);

    static void writeInteger(char* p, qint32 v);
    /// Unassigned gives type 0, Null 1, Boolean 11 (-1 for true), Integer 3 (currency 6 beyond 32 bits,
    /// so long codes stay exact), Float 5, Currency 6, DateTime 7 (an OLE date). A text that reads as a
    /// number goes in as that number, any other text and bytes as Null.
    static void writeVariant(char* p, const Value& v);
    /// Cut to its first capacity characters. Throws Error naming the character and the field when the kept
    /// text has a character cp1251 cannot hold; the slot is then left as it was.
    static void writeShortString(char* p, int capacity, const QString& text, QStringView fieldName);
    static qint32 readInteger(const char* p);
    /// Throws Error on a type code that writeVariant() never writes.
    static Value readVariant(const char* p);
    /// Throws Error when the length byte exceeds the capacity.
    static QString readShortString(const char* p, int capacity);

private:
    int m_size;
    std::vector<PackedField> m_fields;
};

} // namespace ravel
