// libFuzzer target for the warehouse program report reader: any bytes as a .xls/.xlsx file are read and
// cleaned, or refused with an Error; never a crash or a hang.
#include "archive/bank/readers/ReportTable.h"

#include <QTemporaryFile>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QTemporaryFile file;
    if (!file.open())
        return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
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
