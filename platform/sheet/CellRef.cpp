/*
 * Converts between A1-style references and row and column numbers. A range is written and read
 * through the single-cell functions, so both share one syntax, and a reference that does not parse
 * leaves its outputs untouched.
 */
#include "platform/sheet/CellRef.h"

namespace ravel {

QString CellRef::columnName(int col) {
    QString s;
    // Base 26 without a zero digit, hence the -1: 28 gives "B" and leaves 1, which gives "A", so
    // "AB".
    while (col > 0) {
        const int rem = (col - 1) % 26;
        s.prepend(QChar(u'A' + rem));
        col = (col - 1) / 26;
    }
    return s;
}

QString CellRef::make(int row, int col) {
    return columnName(col) + QString::number(row);
}

bool CellRef::parse(QStringView ref, int* row, int* col) {
    qsizetype i = 0;
    if (i < ref.size() && ref[i] == u'$')
        ++i;
    int c = 0;
    const qsizetype colStart = i;
    // Three capitals at most: in "ABCD1" the "D" stays unread and the digit step fails.
    while (i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z' && i - colStart < 3)
        c = c * 26 + (ref[i++].unicode() - u'A' + 1);
    if (i == colStart)
        return false;
    if (i < ref.size() && ref[i] == u'$')
        ++i;
    qint64 r = 0;
    const qsizetype rowStart = i;
    while (i < ref.size() && ref[i].isDigit() && i - rowStart < 8)
        r = r * 10 + (ref[i++].unicode() - u'0');
    if (i == rowStart || i != ref.size() || r < 1)
        return false;
    *row = static_cast<int>(r);
    *col = c;
    return true;
}

QString CellRange::toString() const {
    const QString first = CellRef::make(firstRow, firstCol);
    if (firstRow == lastRow && firstCol == lastCol)
        return first;
    return first + QLatin1Char(':') + CellRef::make(lastRow, lastCol);
}

CellRange CellRange::parse(QStringView text) {
    CellRange r;
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) {
        if (CellRef::parse(text, &r.firstRow, &r.firstCol)) {
            r.lastRow = r.firstRow;
            r.lastCol = r.firstCol;
        }
        return r;
    }
    // One bad corner makes the whole range invalid instead of leaving it half filled.
    if (!CellRef::parse(text.left(colon), &r.firstRow, &r.firstCol) ||
        !CellRef::parse(text.mid(colon + 1), &r.lastRow, &r.lastCol))
        return CellRange();
    return r;
}

} // namespace ravel
