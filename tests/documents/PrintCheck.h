#pragma once

#include <QString>
#include <QStringList>

namespace ravel::test {

/// What of a filled workbook's print area does not come whole onto paper as the sheet printer lays it
/// out, one line per fault: a cell on no page, columns put on a page across, a merged block split between
/// pages, a text wider or taller
/// than the room its cell gives it ("A1 "Организация" needs 62 of 31 points across"). Empty when every
/// cell of the print area is printed whole.
QStringList cellsOffPaper(const QString& path);

/// The page layout a document prints with: "pages 1 across 2 down, scale 82%, portrait".
QString printedPages(const QString& path);

/// The golden print of a filled document: its workbook's dump (WorkbookDump.h), then its page layout.
QStringList printedDump(const QString& path);

} // namespace ravel::test
