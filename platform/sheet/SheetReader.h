#pragma once

#include "platform/data/DataPacket.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace ravel {

/// Reads worksheets of .xlsx and .xls files (told apart by their content, not their name) into rows of
/// values: numbers as Float, texts as String, date-formatted cells as DateTime, empty cells as Null.
/// Rows are as wide as the widest row of the sheet. Throws SheetError on a missing or damaged file.
/// From .xls files formula results and Boolean cells cannot be read (they come back Null), and a
/// date-formatted cell gives the date it shows without its time. An .xls book is read by the process
/// ravel-xlsread, which must lie beside the running program.
class SheetReader {
public:
    static QStringList sheetNames(const QString& path);
    /// Rows from the sheet's row 1; sheet counts from 0.
    static QVector<Row> read(const QString& path, int sheet = 0);
};

} // namespace ravel
