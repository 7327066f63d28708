/*
 * Judges a workbook as it would come out of the printer and reports in plain strings that a test
 * can compare or show. The paper check lays the file out, indexes its merged blocks, walks the
 * print areas to see which pages show each cell, and then measures every string cell against the
 * room it has. The page summary reads the same kind of layout, and the dump puts that summary
 * after the workbook's own. The remaining functions need no layout and work on cell text as
 * displayed. Each call opens the file anew by its path, so no result carries over between calls.
 */
#include "tests/documents/PrintCheck.h"

#include "platform/data/NumberParser.h"
#include "platform/sheet/CellRef.h"
#include "platform/sheet/SheetLayout.h"
#include "platform/sheet/XlsxTemplate.h"
#include "tests/support/WorkbookDump.h"

#include <QFontMetricsF>
#include <QImage>
#include <QSet>
#include <cmath>
#include <map>

namespace ravel::test {

namespace {

constexpr double kPointsPerInch = 72;
constexpr double kSlack = 0.5; // points a text may pass its room by rounding alone

// Font metrics made for this image come out in points, the unit the column widths are compared in:
// 72 / 0.0254 is 2834.6, set as 2835 dots per metre. It is built once, on the first call, and
// lives until the program ends, so the reference stays valid.
const QImage& atPoints() {
    static const QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(qRound(kPointsPerInch / 0.0254));
        i.setDotsPerMeterY(qRound(kPointsPerInch / 0.0254));
        return i;
    }();
    return img;
}

QString cellName(int row, int col) {
    return CellRange{row, col, row, col}.toString();
}

// Holds references to the layout and its content, not copies, so the layout has to outlive it.
struct PrintedSheet {
    const SheetLayout& layout;
    const SheetContent& sc;
    std::map<std::pair<int, int>, int> mergeAt; // cell -> index into sc.merges()
    QSet<qint64> onPaper;                       // (row << 16 | col) of every cell printed

    explicit PrintedSheet(const SheetLayout& l) : layout(l), sc(l.content()) {
        // Every cell of a block gets an entry, not just its first, so a lookup from anywhere
        // inside leads to the block. Should two blocks overlap, the later index wins.
        for (int i = 0; i < sc.merges().size(); ++i) {
            const CellRange& m = sc.merges()[i];
            for (int r = m.firstRow; r <= m.lastRow; ++r)
                for (int c = m.firstCol; c <= m.lastCol; ++c)
                    mergeAt[{r, c}] = i;
        }
    }
    static qint64 key(int row, int col) { return (qint64(row) << 16) | col; }

    // A merged cell counts as filled even when it holds nothing, which stops a neighbour's text
    // from running into the block. A stored cell with a null value, such as one that only has a
    // style, counts as empty.
    bool hasValue(int row, int col) const {
        const SheetContent::Cell* c = sc.findCell(row, col);
        return (c && !c->value.isNull()) || mergeAt.count({row, col});
    }
    // The pages a cell is printed on.
    QVector<int> pagesOf(int row, int col) const {
        // Page indexes come out in ascending order, so two cells lie on the same pages exactly
        // when their lists are equal. The list is empty for a cell no page shows.
        QVector<int> out;
        for (int p = 0; p < layout.pageCount(); ++p)
            if (layout.page(p).shownRows(layout).contains(row) &&
                layout.page(p).shownColumns(layout).contains(col))
                out.append(p);
        return out;
    }
    // Both ends are included, hence the edge of the column after the last one: columns 2 to 4 span
    // from the left of 2 to the left of 5.
    double width(int first, int last) const { return layout.columnLeft(last + 1) - layout.columnLeft(first); }
    double height(int first, int last) const { return layout.rowTop(last + 1) - layout.rowTop(first); }
};

} // namespace

QStringList cellsOffPaper(const QString& path) {
    const SheetLayout layout = SheetLayout::ofFile(path);
    PrintedSheet sheet(layout);
    const SheetContent& sc = layout.content();
    // With no print area set, everything from A1 to the last used row and column is checked.
    QVector<CellRange> areas = sc.pageSetup().printAreas;
    if (areas.isEmpty())
        areas.append({1, 1, sc.lastRow(), sc.lastColumn()});
    QStringList faults;
    for (const CellRange& a : areas) {
        // An area may reach far past the data, so it is clipped to the used part of the sheet. One
        // that starts beyond the data leaves both loops with nothing to do.
        const CellRange area{a.firstRow, a.firstCol, std::min(a.lastRow, sc.lastRow()),
                             std::min(a.lastCol, sc.lastColumn())};
        for (int r = area.firstRow; r <= area.lastRow; ++r) {
            for (int c = area.firstCol; c <= area.lastCol; ++c) {
                // Hidden rows and columns have no size and are not expected on paper, so missing
                // them is no fault.
                if (layout.rowHeight(r) <= 0 || layout.columnWidth(c) <= 0)
                    continue;
                const QVector<int> pages = sheet.pagesOf(r, c);
                if (pages.isEmpty()) {
                    faults.append(cellName(r, c) + QStringLiteral(" is on no page"));
                    continue;
                }
                const auto merge = sheet.mergeAt.find({r, c});
                if (merge != sheet.mergeAt.end()) {
                    const CellRange& m = sc.merges()[merge->second];
                    // Compared once per block, at its first cell, by the pages of its two opposite
                    // corners: [0] against [1] means that a page break runs through it.
                    if (r == m.firstRow && c == m.firstCol && sheet.pagesOf(m.lastRow, m.lastCol) != pages)
                        faults.append(m.toString() + QStringLiteral(" is split between pages"));
                }
            }
        }
    }

    // A document is read down its pages: a page across holds the columns that run off its first one.
    QSet<int> across;
    // Pages stacked down the sheet start at the same column and collapse into one entry. Four
    // pages laid two by two, starting at columns 1 and 9, leave two entries and so a fault. Each
    // page must have at least one column range, since last() needs a list that is not empty.
    for (const SheetPage& p : layout.pages())
        across.insert(p.cols.last().first);
    if (across.size() > 1)
        faults.append(QStringLiteral("the print area is %1 pages across").arg(across.size()));

    for (const SheetContent::Row& row : sc.rows()) {
        for (const SheetContent::Cell& cell : row.cells) {
            if (cell.value.kind() != Value::Kind::String)
                continue; // a figure is set smaller rather than cut
            const QString text = sc.displayText(cell);
            if (text.trimmed().isEmpty())
                continue;
            // The room starts as the cell itself and then becomes its whole block or grows over
            // empty neighbours.
            CellRange room{row.row, cell.col, row.row, cell.col};
            const auto merge = sheet.mergeAt.find({row.row, cell.col});
            if (merge != sheet.mergeAt.end()) {
                room = sc.merges()[merge->second];
                if (room.firstRow != row.row || room.firstCol != cell.col)
                    continue; // hidden under its block's first cell
            }
            const SheetContent::Look& look = sc.look(cell);
            // Wrapped text and merged blocks keep their own width. Otherwise right-aligned text
            // grows to the left, centred text both ways and the rest to the right. A right-aligned
            // text in C3 with A3 and B3 empty gets A3 to C3. Growth ends at a filled cell, at
            // column 1 or at the last used column.
            if (!look.wrap && merge == sheet.mergeAt.end()) {
                // A text that does not wrap runs on over its empty neighbours, as the printer draws it.
                if (look.hAlign == HAlign::Right || look.hAlign == HAlign::Center)
                    while (room.firstCol > 1 && !sheet.hasValue(row.row, room.firstCol - 1))
                        --room.firstCol;
                if (look.hAlign != HAlign::Right)
                    while (room.lastCol < sc.lastColumn() && !sheet.hasValue(row.row, room.lastCol + 1))
                        ++room.lastCol;
            }
            // Padding is taken off on both sides, and each step of indent costs 3 × 5.25 = 15.75
            // points, so an indent of 2 narrows the room by 31.5.
            const double across = sheet.width(room.firstCol, room.lastCol) - 2 * SheetContent::CellPadding -
                                  look.indent * 3 * 5.25;
            const double down = sheet.height(room.firstRow, room.lastRow);
            const QFontMetricsF fm(look.font(), &atPoints());
            double needAcross = 0, needDown = 0;
            // A line takes its font's size and a fifth as the spreadsheet counts it: the fonts standing in
            // for the template's may be taller, and a row of the spreadsheet's own height then still reads.
            const double lineHeight = look.fontSize * 1.2;
            if (look.wrap) {
                // The height of 1e6 merely keeps it from limiting the wrap. A single word wider
                // than the room is not broken, so the measured width then exceeds the room and is
                // reported below.
                const QRectF r = fm.boundingRect(QRectF(0, 0, across, 1e6), Qt::TextWordWrap, text);
                needAcross = r.width();
                // The measured height only serves to count lines, at least one. Three lines at
                // font size 10 need 3 × 12 = 36 points, however tall the font in use is.
                needDown = std::max(1L, std::lround(r.height() / fm.lineSpacing())) * lineHeight;
            } else {
                // Without wrapping the text stands on one line, so its line breaks are measured as
                // spaces.
                needAcross = fm.horizontalAdvance(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
                needDown = lineHeight;
            }
            const auto points = [](double v) { return QString::number(std::lround(v)); };
            // With half a point of slack, a text of 31.4 points passes in a room of 31, while one
            // of 31.6 is reported as needing 32.
            if (needAcross > across + kSlack)
                faults.append(QStringLiteral("%1 \"%2\" needs %3 of %4 points across")
                                  .arg(cellName(row.row, cell.col), text, points(needAcross), points(across)));
            if (needDown > down + kSlack)
                faults.append(QStringLiteral("%1 \"%2\" needs %3 of %4 points down")
                                  .arg(cellName(row.row, cell.col), text, points(needDown), points(down)));
        }
    }
    return faults;
}

QString printedPages(const QString& path) {
    const SheetLayout layout = SheetLayout::ofFile(path);
    // Distinct starting rows give the pages down and distinct starting columns the pages across:
    // six pages with three row starts and two column starts read as "2 across 3 down".
    QSet<int> firstRows, firstCols;
    for (const SheetPage& p : layout.pages()) {
        firstRows.insert(p.rows.last().first);
        firstCols.insert(p.cols.last().first);
    }
    return QStringLiteral("pages %1 across %2 down, scale %3%, %4")
        .arg(firstCols.size())
        .arg(firstRows.size())
        .arg(std::lround(layout.scale() * 100))
        .arg(layout.content().pageSetup().landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
}

QStringList printedDump(const QString& path) {
    return dumpWorkbook(path) << printedPages(path);
}

QString printedCell(const QString& path, int row, int col) {
    const SheetContent sc = XlsxTemplate(path).content();
    const SheetContent::Cell* c = sc.findCell(row, col);
    return c ? sc.displayText(*c) : QString();
}

QStringList linesNotMultiplying(const QString& path, const LineColumns& columns, int firstLineRow) {
    const SheetContent sc = XlsxTemplate(path).content();
    const auto text = [&sc](int row, int col) {
        const SheetContent::Cell* c = sc.findCell(row, col);
        return c ? sc.displayText(*c) : QString();
    };
    // Text that is not a number becomes NaN, which carries through the product to the comparison
    // below.
    const auto number = [](const QString& shown) {
        double v = 0;
        return NumberParser().readDouble(shown, &v) == NumberParser::Status::Number ? v : std::nan("");
    };
    QStringList faults;
    for (int row = firstLineRow; row <= sc.lastRow(); ++row) {
        const QString name = text(row, columns.name);
        // The first empty name or total row ends the table, so nothing under it is checked.
        if (name.isEmpty() || name.startsWith(QStringLiteral("Итого")) ||
            name.startsWith(QStringLiteral("Всего")))
            break;
        const QString amount = text(row, columns.amount);
        const QString price = text(row, columns.price);
        const QString sum = text(row, columns.sum);
        // Worked out from the displayed figures, not the stored ones, because a reader can only
        // multiply what is printed.
        const double product = std::round(number(amount) * number(price) * 100.0) / 100.0;
        // The comparison is negated on purpose: with NaN on either side it is false, so an
        // unreadable quantity, price or sum is reported. Testing for a difference of 0.001 or more
        // would let it pass.
        if (!(std::fabs(product - number(sum)) < 0.001))
            faults << QStringLiteral("%1: %2 × %3 = %4, printed %5")
                          .arg(name, amount, price, QString::number(product, 'f', 2), sum);
    }
    return faults;
}

} // namespace ravel::test
