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

/// The printed columns of a document's line: the ware's name, its quantity, its price and the sum that is
/// their product (columns count from 1).
struct LineColumns {
    int name = 0, amount = 0, price = 0, sum = 0;
};

/// The lines of a filled document whose quantity times price, as printed, is not their sum as printed,
/// rounded to kopecks: "Гвозди: 10 × 80,51 = 805,10, printed 805,08"; a line is any row with a name in
/// its name column under the columns' titles and above «Итого» or «Всего к оплате». Empty when all agree.
QStringList linesNotMultiplying(const QString& path, const LineColumns& columns, int firstLineRow);

/// A filled cell as it prints (its number format applied); empty for none.
QString printedCell(const QString& path, int row, int col);

/// The golden print of a filled document: its workbook's dump (WorkbookDump.h), then its page layout.
QStringList printedDump(const QString& path);

} // namespace ravel::test
