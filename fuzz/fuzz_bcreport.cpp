// libFuzzer target for the warehouse program report reader: any bytes as a .xlsx file are read and
// cleaned, or refused with an Error; never a crash or a hang. An .xls book is read by the process
// ravel-xlsread apart, which this target does not start (a process per input is too slow to fuzz): here
// the same bytes are read as that process's answer instead, which must be refused or taken whole.
#include "archive/bank/readers/ReportTable.h"
#include "platform/sheet/xlsread/XlsWire.h"

#include <QTemporaryFile>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ravel::xlswire::Answer answer;
    ravel::xlswire::decode(bytes, answer);
    if (bytes.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
        return 0;
    QTemporaryFile file;
    if (!file.open())
        return 0;
    file.write(bytes);
    file.close();
    ReportTable table;
    try {
        table.read(file.fileName());
    } catch (const ravel::Error&) {
        return 0;
    }
    table.dropEmptyRowsAndColumns(QStringLiteral("Col_D"), QStringLiteral("Col_E"));
    table.dropReportRows({QStringLiteral("Итого:")});
    for (int r = 0; r < table.rowCount(); ++r)
        for (const QString& f : table.fieldNames())
            table.cell(r, f);
    return 0;
}
