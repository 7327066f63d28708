#pragma once

#include "platform/data/PackedLayout.h"
#include "platform/data/Value.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace ravel {

class ClientDataSet;

/// A record of fixed byte layout that some server methods take whole: packed fields, 32-bit little-endian
/// integers, 16-byte OLE VARIANTs and length-prefixed cp1251 short strings. It starts zeroed, every Variant
/// empty (type 0).
class PackedRecord {
public:
    using Slot = PackedField::Slot;
    using FieldSlot = PackedField;

    int size() const { return static_cast<int>(m_bytes.size()); }
    const QByteArray& bytes() const { return m_bytes; }
    const std::vector<FieldSlot>& layout() const { return m_layout->fields(); }
    bool hasField(const QString& name) const { return m_layout->find(name) != nullptr; }

    /// Writes a value into the named field by the field's slot: an integer slot takes the value's integer,
    /// a short string its text (cut to capacity), a Variant the value with its own type. Throws Error on a
    /// name the layout does not have and on a text with a character cp1251 cannot hold.
    void set(const QString& name, const Value& v) { m_layout->set(m_bytes, name, v); }
    /// Copies every field of the layout that the dataset's current record has (case-insensitive).
    void fillFrom(const ClientDataSet& ds);

    void setInteger(int offset, qint32 v) { PackedLayout::writeInteger(m_bytes.data() + offset, v); }
    /// Null gives type 1, Unassigned type 0; Boolean 11, Integer 3 (6 beyond 32 bits), Float 5, Currency 6,
    /// DateTime 7. A text that reads as a number goes in as that number; any other text as Null.
    void setVariant(int offset, const Value& v) { PackedLayout::writeVariant(m_bytes.data() + offset, v); }
    /// Throws Error naming the character and the field when cp1251 cannot hold the text.
    void setShortString(int offset, int capacity, const QString& text);

protected:
    explicit PackedRecord(const PackedLayout& layout) : m_bytes(layout.blank()), m_layout(&layout) {}

private:
    QByteArray m_bytes;
    const PackedLayout* m_layout;
};

/// One archived operation (2603 bytes).
struct V_Arc_OP_Oper : PackedRecord {
    V_Arc_OP_Oper();
    /// Fills from an archive row; "PriceOper" and "SummSys" stay Null when the row's "id_Goods" is set.
    void fillFromArchiveRow(const ClientDataSet& ds);
};
/// One ware line of an archived operation (80 bytes).
struct V_Arc_OP_Oper_Ware : PackedRecord {
    V_Arc_OP_Oper_Ware();
};
/// Header of the consignment note (5850 bytes).
struct V_WBill : PackedRecord {
    V_WBill();
};
/// Header of the waybill (7599 bytes).
struct V_Inv : PackedRecord {
    V_Inv();
};
/// Header of the VAT invoice (3054 bytes).
struct V_AF : PackedRecord {
    V_AF();
};

/// The record's bytes followed by one zero byte, as a byte-array Value.
void PackArcOper(const V_Arc_OP_Oper& rec, Value& packed);
void PackArcOperWare(const V_Arc_OP_Oper_Ware& rec, Value& packed);
void PackWBill(const V_WBill& rec, Value& packed);
void PackInv(const V_Inv& rec, Value& packed);
void PackAF(const V_AF& rec, Value& packed);

} // namespace ravel
