/*
 * Unpacks binary records through one shared helper, to which each public function gives a layout
 * and the record name shown in faults. The helper checks the kind, then the exact length, and only
 * then lets the layout read the content.
 */
#include "server/main/service/packets/PackedRecordReader.h"

#include "common/PackedRecordLayouts.h"
#include "server/main/service/ServerFault.h"

namespace ravel::server {

namespace {

PackedValues unpack(const PackedLayout& layout, const char* record, const Value& packed) {
    const qsizetype expected = layout.size() + 1;
    // -1 marks an argument that is not bytes, so an empty byte array, of size 0, gets the length
    // fault and not this one.
    const qsizetype got = packed.kind() == Value::Kind::Bytes ? packed.asBytes().size() : -1;
    if (got < 0)
        throw ServerFault(
            QStringLiteral("Запись %1 должна быть передана массивом байт").arg(QLatin1String(record)));
    if (got != expected)
        throw ServerFault(QStringLiteral("Запись %1 должна занимать %2 байт, получено %3")
                              .arg(QLatin1String(record))
                              .arg(expected)
                              .arg(got));
    // An Error from the layout is turned into a ServerFault, so the caller meets one kind of fault
    // with the record named.
    try {
        return layout.unpack(packed);
    } catch (const Error& e) {
        throw ServerFault(QStringLiteral("Запись %1 повреждена: %2").arg(QLatin1String(record), e.message()));
    }
}

} // namespace

PackedValues unpackArcOper(const Value& packed) {
    return unpack(arcOperLayout(), "V_Arc_OP_Oper", packed);
}
PackedValues unpackArcOperWare(const Value& packed) {
    return unpack(arcOperWareLayout(), "V_Arc_OP_Oper_Ware", packed);
}
PackedValues unpackWBill(const Value& packed) {
    return unpack(wbillLayout(), "V_WBill", packed);
}
PackedValues unpackInv(const Value& packed) {
    return unpack(invLayout(), "V_Inv", packed);
}
PackedValues unpackAF(const Value& packed) {
    return unpack(afLayout(), "V_AF", packed);
}

} // namespace ravel::server
