#pragma once

#include <QString>
#include <QStringList>

namespace ravel::test {

/// The first sheet of a written workbook as lines a golden file holds: "A1 "text" bold size=14",
/// "B4 12.5 border fmt=0.00", "merge A3:B3", "row 5 height=30". Column widths are left out: the writer's own
/// estimate decides them.
QStringList dumpWorkbook(const QString& path);

/// The cell texts of the first sheet of a workbook, a line per row with its cells joined by " | ".
QStringList sheetTextLines(const QString& path);

/// The lines of a golden file in dataDir, without the trailing empty lines.
QStringList readGolden(const QString& dataDir, const QString& name);

/// Fails the test at the first line that differs from the golden file, showing the whole output; golden
/// files are written by hand from a checked output, never by the test.
void compareWithGolden(const QStringList& actual, const QString& dataDir, const QString& golden);

} // namespace ravel::test
