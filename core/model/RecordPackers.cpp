/*
 * Fills fixed-layout records from datasets and turns them into values for server calls. Each
 * record type only binds its layout in the constructor; the writing goes through PackedRecord,
 * which looks fields up by name or offset. A caller constructs a record, fills it, then hands it
 * to the matching Pack function, which reads the bytes as they stand.
 */
#include "core/model/RecordPackers.h"

#include "common/PackedRecordLayouts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"

namespace ravel {

using FieldSlot = PackedField;

// The layout is searched only to name the field in an error: with no field at offset 8 the name is
// "@8". Capacity comes from the caller and is not checked against the layout.
void PackedRecord::setShortString(int offset, int capacity, const QString& text) {
    QString name = QStringLiteral("@%1").arg(offset);
    for (const FieldSlot& f : layout())
        if (f.offset == offset)
            name = QLatin1String(f.name);
    PackedLayout::writeShortString(m_bytes.data() + offset, capacity, text, name);
}

// The layout drives the loop, so extra dataset columns are ignored and fields the dataset lacks
// keep their present bytes.
void PackedRecord::fillFrom(const ClientDataSet& ds) {
    for (const FieldSlot& f : layout())
        if (Field* field = ds.findField(QLatin1String(f.name)))
            set(QLatin1String(f.name), field->value());
}

V_Arc_OP_Oper::V_Arc_OP_Oper() : PackedRecord(arcOperLayout()) {}

void V_Arc_OP_Oper::fillFromArchiveRow(const ClientDataSet& ds) {
    fillFrom(ds);
    // Must follow fillFrom, which would otherwise write the row's price and sum back over the
    // Nulls.
    const Field* goods = ds.findField(QStringLiteral("id_Goods"));
    if (goods && !goods->isNull()) {
        set(QStringLiteral("PriceOper"), Value());
        set(QStringLiteral("SummSys"), Value());
    }
}

V_Arc_OP_Oper_Ware::V_Arc_OP_Oper_Ware() : PackedRecord(arcOperWareLayout()) {}
V_WBill::V_WBill() : PackedRecord(wbillLayout()) {}
V_Inv::V_Inv() : PackedRecord(invLayout()) {}
V_AF::V_AF() : PackedRecord(afLayout()) {}

void PackArcOper(const V_Arc_OP_Oper& rec, Value& packed) {
    packed = PackedLayout::pack(rec.bytes());
}
void PackArcOperWare(const V_Arc_OP_Oper_Ware& rec, Value& packed) {
    packed = PackedLayout::pack(rec.bytes());
}
void PackWBill(const V_WBill& rec, Value& packed) {
    packed = PackedLayout::pack(rec.bytes());
}
void PackInv(const V_Inv& rec, Value& packed) {
    packed = PackedLayout::pack(rec.bytes());
}
void PackAF(const V_AF& rec, Value& packed) {
    packed = PackedLayout::pack(rec.bytes());
}

} // namespace ravel
