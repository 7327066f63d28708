// libFuzzer target for the packed rows the imports send in batches: any bytes, read against the columns of
// a report row and of a statement's payment, give rows that fit the columns or nothing; never a crash.
#include "common/ImportPacks.h"
#include "platform/data/RowPack.h"

#include <cstddef>
#include <cstdint>

namespace {

void check(const std::optional<QVector<ravel::Row>>& rows, int width) {
    if (rows)
        for (const ravel::Row& r : *rows)
            if (r.size() != width)
                __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ravel;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const quint32 any = RowPack::tagBit(RowPack::Null) | RowPack::tagBit(RowPack::Integer) |
                        RowPack::tagBit(RowPack::Float) | RowPack::tagBit(RowPack::Text) |
                        RowPack::tagBit(RowPack::Moment);
    for (int width : {1, 3, int(importpack::ReportColumns)}) {
        const QVector<RowPack::Column> columns(width, RowPack::Column{any, 200});
        check(RowPack::unpack(bytes, columns), width);
    }
    return 0;
}
