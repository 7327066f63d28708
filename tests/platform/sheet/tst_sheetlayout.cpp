/*
 * Checks how SheetLayout cuts a worksheet into pages and measures it in points. Apart from the
 * unreadable books at the end, workbooks are built with WorkbookWriter, saved and, where a test
 * needs page settings, patched by addSheetExtras(), so the layout starts from what the file holds.
 * grid() makes sheets with known row and column sizes, so that the page cuts can be worked out by
 * hand, and describe() turns the resulting pages into a short text to compare with the expected
 * one.
 */
#include "SheetFixture.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetLayout.h"
#include "platform/sheet/WorkbookWriter.h"
#include "platform/sheet/XlsxPackage.h"
#include "platform/sheet/XlsxTemplate.h"
#include "tests/support/TestMain.h"

#include <QTemporaryDir>
#include <QtTest>

namespace tst_sheetlayout {

using namespace ravel;
using ravel::test::SheetExtras;

// Margins of half an inch on A4 (595 x 842 points) leave 523 x 770 points: seven rows of 100 points a
// page, six columns of 75 points.
const QString kHalfInch = QStringLiteral(
    R"(<pageMargins left="0.5" right="0.5" top="0.5" bottom="0.5" header="0.3" footer="0.3"/>)");
// 100 pixels, 75 points, in the stored unit.
const QString kCols75 =
    QStringLiteral(R"(<cols><col min="1" max="20" width="14.28571428" customWidth="1"/></cols>)");

// One sheet of rows by cols filled cells, the settings put on it and the result expected. Where
// margins or columns are left empty, grid() supplies half an inch and 75 points, so a page holds
// seven rows and six columns unless the case changes that.
struct PagingCase {
    const char* name;
    int rows;
    int cols;
    SheetExtras extras;
    // The expected scale. Fitting rounds down to a whole percent and does not enlarge a small
    // sheet.
    double scale;
    // Repeated titles come first, as a span of their own: 1-2+8-12 is rows 1 and 2 again above
    // rows 8 to 12.
    const char* pages; // "rows;columns" of each page, spans joined by "+"
    int tallRow = 0;   // a row of 300 points
};

// Fitting one page wide: ten columns take 750 points, 523 / 750 = 0.697 becomes 0.69, and 770 / 69
// lets 11 rows on a page. Fitting all 20 rows: 770 / 2000 = 0.385 becomes 0.38, and the manual
// break is ignored. Titles use up room: two title rows leave 570 points, so five more rows fit.
// Landscape leaves 595 - 72 = 523 points of height, five rows. With 4-inch margins 266 points
// remain, two rows, and the 300-point row 5 still gets a page to itself.
const PagingCase kPaging[] = {
    {"plain", 20, 3, {}, 1, "1-7;1-3 | 8-14;1-3 | 15-20;1-3"},
    {"manual breaks after 3 and 12",
     20,
     3,
     {.rowBreaks = R"(<rowBreaks count="2" manualBreakCount="2"><brk id="3" max="16383" man="1"/>)"
                   R"(<brk id="12" max="16383" man="1"/></rowBreaks>)"},
     1,
     "1-3;1-3 | 4-10;1-3 | 11-12;1-3 | 13-19;1-3 | 20-20;1-3"},
    {"print area", 20, 3, {.printArea = "$A$5:$C$12"}, 1, "5-11;1-3 | 12-12;1-3"},
    {"two print areas", 20, 3, {.printArea = "$A$1:$C$2,'Лист1'!$B$10:$C$11"}, 1, "1-2;1-3 | 10-11;2-3"},
    {"whole columns as the area", 20, 3, {.printArea = "$A:$B"}, 1, "1-7;1-2 | 8-14;1-2 | 15-20;1-2"},
    {"title rows repeat",
     20,
     3,
     {.printTitles = "$1:$2"},
     1,
     "1-7;1-3 | 1-2+8-12;1-3 | 1-2+13-17;1-3 | 1-2+18-20;1-3"},
    {"title rows above the area",
     20,
     3,
     {.printArea = "$A$5:$C$20", .printTitles = "$1:$1"},
     1,
     "1-1+5-10;1-3 | 1-1+11-16;1-3 | 1-1+17-20;1-3"},
    {"landscape",
     20,
     3,
     {.pageSetup = R"(<pageSetup paperSize="9" orientation="landscape"/>)"},
     1,
     "1-5;1-3 | 6-10;1-3 | 11-15;1-3 | 16-20;1-3"},
    {"scale 50",
     20,
     3,
     {.pageSetup = R"(<pageSetup paperSize="9" scale="50"/>)"},
     0.5,
     "1-15;1-3 | 16-20;1-3"},
    {"wide, down then across",
     20,
     10,
     {},
     1,
     "1-7;1-6 | 8-14;1-6 | 15-20;1-6 | 1-7;7-10 | 8-14;7-10 | 15-20;7-10"},
    {"wide, across then down",
     20,
     10,
     {.pageSetup = R"(<pageSetup paperSize="9" pageOrder="overThenDown"/>)"},
     1,
     "1-7;1-6 | 1-7;7-10 | 8-14;1-6 | 8-14;7-10 | 15-20;1-6 | 15-20;7-10"},
    {"title columns repeat", 7, 10, {.printTitles = "$A:$A"}, 1, "1-7;1-6 | 1-7;1-1+7-10"},
    {"manual column break",
     7,
     3,
     {.colBreaks =
          R"(<colBreaks count="1" manualBreakCount="1"><brk id="1" max="1048575" man="1"/></colBreaks>)"},
     1,
     "1-7;1-1 | 1-7;2-3"},
    {"fit to one page wide",
     20,
     10,
     {.sheetPr = R"(<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>)",
      .pageSetup = R"(<pageSetup paperSize="9" fitToWidth="1" fitToHeight="0"/>)"},
     0.69,
     "1-11;1-10 | 12-20;1-10"},
    {"fit to one page, breaks give way",
     20,
     3,
     {.sheetPr = R"(<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>)",
      .pageSetup = R"(<pageSetup paperSize="9" fitToWidth="1" fitToHeight="1"/>)",
      .rowBreaks =
          R"(<rowBreaks count="1" manualBreakCount="1"><brk id="3" max="16383" man="1"/></rowBreaks>)"},
     0.38,
     "1-20;1-3"},
    {"a fitting scale that needs no shrinking",
     5,
     3,
     {.sheetPr = R"(<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>)",
      .pageSetup = R"(<pageSetup paperSize="9" scale="60" fitToWidth="1" fitToHeight="1"/>)"},
     1,
     "1-5;1-3"},
    {"a row taller than its page",
     10,
     3,
     {.pageMargins = R"(<pageMargins left="0.5" right="0.5" top="4" bottom="4" header="0" footer="0"/>)"},
     1,
     "1-2;1-3 | 3-4;1-3 | 5-5;1-3 | 6-7;1-3 | 8-9;1-3 | 10-10;1-3",
     5},
};

// Writes the pages in the layout's own order and in the notation of PagingCase::pages, so a wrong
// page order shows up as well as a wrong cut, and a failed comparison prints text that can be
// read.
QString describe(const SheetLayout& layout) {
    QStringList pages;
    auto spans = [](const QVector<SheetSpan>& list) {
        QStringList out;
        for (const SheetSpan& s : list)
            out.append(QStringLiteral("%1-%2").arg(s.first).arg(s.last));
        return out.join(QLatin1Char('+'));
    };
    for (const SheetPage& p : layout.pages())
        pages.append(spans(p.rows) + QLatin1Char(';') + spans(p.cols));
    return pages.join(QStringLiteral(" | "));
}

class TestSheetLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pages_data();
    void pages();
    void placedOnPaper_data();
    void placedOnPaper();
    void sizesInPoints_data();
    void sizesInPoints();
    void wrappedRowGrowsToItsText();
    void cellTexts_data();
    void cellTexts();
    void mergesAndStyles();
    void filledTemplateKeepsItsSetup();
    void brokenBookIsAClearError_data();
    void brokenBookIsAClearError();

private:
    QTemporaryDir m_dir;
    QString grid(const QString& name, int rows, int cols, const SheetExtras& extras, int tallRow = 0);
};

// Each cell gets a value, so the used range is exactly rows by cols, and each row an explicit
// height, so its text cannot change it. Calls with the same name overwrite the same file.
QString TestSheetLayout::grid(const QString& name, int rows, int cols, const SheetExtras& extras,
                              int tallRow) {
    WorkbookWriter w;
    for (int r = 1; r <= rows; ++r) {
        w.setRowHeight(r, r == tallRow ? 300 : 100);
        for (int c = 1; c <= cols; ++c)
            w.setValue(r, c, Value(QStringLiteral("R%1C%2").arg(r).arg(c)));
    }
    const QString path = m_dir.filePath(name + QStringLiteral(".xlsx"));
    w.save(path);
    SheetExtras x = extras;
    // Filling in an empty setting keeps the page at 523 x 770 points whatever margins the writer
    // itself puts into the sheet.
    if (x.pageMargins.isEmpty())
        x.pageMargins = kHalfInch;
    if (x.cols.isEmpty())
        x.cols = kCols75;
    test::addSheetExtras(path, x);
    return path;
}

void TestSheetLayout::pages_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < static_cast<int>(std::size(kPaging)); ++i)
        QTest::newRow(kPaging[i].name) << i;
}

// Catches a page cut in the wrong place: breaks, areas, titles, orientation, scale, fitting and page order.
void TestSheetLayout::pages() {
    QFETCH(int, index);
    const PagingCase& c = kPaging[index];
    const SheetLayout layout =
        SheetLayout::ofFile(grid(QStringLiteral("paging%1").arg(index), c.rows, c.cols, c.extras, c.tallRow));
    QCOMPARE(describe(layout), QString::fromUtf8(c.pages));
    QCOMPARE(layout.pageCount(), QString::fromUtf8(c.pages).count(QLatin1Char('|')) + 1);
    QCOMPARE(layout.scale(), c.scale);
    // The breaks down the sheet, whatever the pages across: the rows' distinct starts less one.
    QSet<QString> downs;
    // From 1-2+8-12;1-3 the first cut keeps 1-2+8-12 and the second 8-12, the rows without their
    // titles. The set merges pages that lie side by side: the sheet of 20 rows and 10 columns has
    // six pages but three row spans, hence two breaks.
    for (const QString& page : QString::fromUtf8(c.pages).split(QStringLiteral(" | ")))
        downs.insert(page.section(QLatin1Char(';'), 0, 0).section(QLatin1Char('+'), -1));
    QCOMPARE(layout.horizontalBreaks(), static_cast<int>(downs.size()) - 1);
}

void TestSheetLayout::placedOnPaper_data() {
    QTest::addColumn<QString>("printOptions");
    QTest::addColumn<QString>("pageSetup");
    QTest::addColumn<QRectF>("rect");
    // Three columns of 75 points and seven rows of 100 on the first page, half-inch margins on A4.
    QTest::newRow("at the margins") << QString() << QString() << QRectF(36, 36, 225, 700);
    // Half the free width, (523 - 225) / 2 = 149, and half the free height, (770 - 700) / 2 = 35,
    // put the corner at 185, 71.
    QTest::newRow("centred both ways")
        << R"(<printOptions horizontalCentered="1" verticalCentered="1"/>)" << QString()
        << QRectF(36 + (523 - 225) / 2.0, 36 + (770 - 700) / 2.0, 225, 700);
    // At half scale 15 rows of 50 points fit into 770, which makes 750, and the columns shrink to
    // 112.5. Centring has to use that scaled width: 36 + 205.25 = 241.25.
    QTest::newRow("centred at half scale")
        << R"(<printOptions horizontalCentered="1"/>)"
        << R"(<pageSetup paperSize="9" scale="50"/>)" << QRectF(36 + (523 - 112.5) / 2, 36, 112.5, 750);
    // A5 turned on its side is about 420 points high; less the margins some 348 are left, room for
    // three rows of 100.
    QTest::newRow("landscape A5") << QString() << R"(<pageSetup paperSize="11" orientation="landscape"/>)"
                                  << QRectF(36, 36, 225, 300);
}

// Catches margins, centring or the scale left out of where the cells go on the paper.
void TestSheetLayout::placedOnPaper() {
    QFETCH(QString, printOptions);
    QFETCH(QString, pageSetup);
    QFETCH(QRectF, rect);
    SheetExtras x;
    x.printOptions = printOptions;
    x.pageSetup = pageSetup;
    const SheetLayout layout = SheetLayout::ofFile(grid(QStringLiteral("placed"), 20, 3, x));
    QCOMPARE(layout.contentRect(0), rect);
}

void TestSheetLayout::sizesInPoints_data() {
    QTest::addColumn<QString>("cols");
    QTest::addColumn<QString>("sheetFormat");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // Widths are stored in characters of the default font with the cell's padding; a column shows whole
    // pixels of 0.75 points.
    QTest::newRow("no widths: 64 pixels") << QString() << QString() << 48.0 << 15.0;
    // The stored width counts 7 pixels a character and includes 5 of padding: 9.140625 * 7 rounds
    // to 64 pixels, or 48 points. In the same way 10.7109375 gives 75 pixels and 56.25 points.
    QTest::newRow("8.43 characters")
        << R"(<cols><col min="1" max="3" width="9.140625" customWidth="1"/></cols>)" << QString() << 48.0
        << 15.0;
    QTest::newRow("10 characters")
        << R"(<cols><col min="1" max="3" width="10.7109375" customWidth="1"/></cols>)" << QString() << 56.25
        << 15.0;
    QTest::newRow("hidden column") << R"(<cols><col min="1" max="3" width="10.7109375" hidden="1"/></cols>)"
                                   << QString() << 0.0 << 15.0;
    // 20.7109375 * 7 rounds to 145 pixels, or 108.75 points.
    QTest::newRow("sheet's default width and height")
        << QString() << R"(<sheetFormatPr defaultColWidth="20.7109375" defaultRowHeight="12.75"/>)" << 108.75
        << 12.75;
}

// Catches a unit mixed up: characters for points, pixels for points, a default ignored.
void TestSheetLayout::sizesInPoints() {
    QFETCH(QString, cols);
    QFETCH(QString, sheetFormat);
    QFETCH(double, width);
    QFETCH(double, height);
    WorkbookWriter w;
    // B1 is the one cell filled. Column 3 and row 3 lie outside the used cells, and their
    // positions must still be computed.
    w.setValue(1, 2, Value(QStringLiteral("x")));
    const QString path = m_dir.filePath(QStringLiteral("sizes.xlsx"));
    w.save(path);
    SheetExtras x;
    x.cols = cols;
    test::addSheetExtras(path, x);
    if (!sheetFormat.isEmpty()) {
        // The writer's own sheetFormatPr gives way to the one under test.
        XlsxPackage book = XlsxPackage::load(path);
        QByteArray sheet = book.entry(QStringLiteral("xl/worksheets/sheet1.xml"));
        // SheetExtras has no field for this element, so its text is replaced directly, from the
        // start of the tag through its closing />. The + 2 takes in those two characters.
        const qsizetype from = sheet.indexOf("<sheetFormatPr");
        QVERIFY(from >= 0);
        sheet.replace(from, sheet.indexOf("/>", from) + 2 - from, sheetFormat.toUtf8());
        book.setEntry(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
        book.save(path);
    }
    const SheetLayout layout = SheetLayout::ofFile(path);
    QCOMPARE(layout.columnWidth(2), width);
    // Positions must agree with widths: a hidden column takes up no room, so column 3 then starts
    // where column 2 does.
    QCOMPARE(layout.columnLeft(3) - layout.columnLeft(2), width);
    QCOMPARE(layout.rowHeight(1), height);
    QCOMPARE(layout.rowTop(3), 2 * height);
}

// Catches a wrapped text cut to one line, a height set by hand overridden, a merged text fitted.
void TestSheetLayout::wrappedRowGrowsToItsText() {
    const QString text = QStringLiteral("Длинный текст, который не помещается в одну строку узкой колонки");
    CellFormat wrap;
    wrap.wrap = true;
    WorkbookWriter w;
    w.setCell(1, 1, Value(text), wrap); // height left to the spreadsheet
    w.setCell(2, 1, Value(text), wrap); // height set by hand
    w.setRowHeight(2, 20);
    w.setCell(3, 1, Value(text), wrap); // merged: the spreadsheet never fits those
    w.merge(CellRange{3, 1, 3, 2});
    w.setCell(4, 1, Value(QStringLiteral("коротко")), wrap);
    const QString path = m_dir.filePath(QStringLiteral("wrap.xlsx"));
    w.save(path);
    const SheetLayout layout = SheetLayout::ofFile(path);
    // A lower bound, more than three lines of 15 points, because the exact number of lines depends
    // on the font's metrics.
    QVERIFY2(layout.rowHeight(1) > 3 * 15, qPrintable(QString::number(layout.rowHeight(1))));
    QCOMPARE(layout.rowHeight(2), 20.0);
    QCOMPARE(layout.rowHeight(3), 15.0);
    QCOMPARE(layout.rowHeight(4), 15.0);
}

void TestSheetLayout::cellTexts_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");
    // Thousands are separated by a no-break space. The format codes keep their own comma and point
    // whatever the output uses: #,##0.00 turns 1234.5 into 1 234,50.
    const QString nb = QString(QChar(0x00A0));
    QTest::newRow("general") << Value(1234.5) << QString() << QStringLiteral("1234,5");
    QTest::newRow("grouped") << Value(1234.5) << QStringLiteral("#,##0.00") << "1" + nb + "234,50";
    QTest::newRow("negative grouped") << Value(-1234.5) << QStringLiteral("#,##0.00") << "-1" + nb + "234,50";
    // The second section formats the absolute value, so its brackets take the place of the minus
    // sign.
    QTest::newRow("own negative section") << Value(-5.0) << QStringLiteral("0.00;(0.00)") << "(5,00)";
    // Sections stand for positive, negative and zero in that order, so 0 takes the third, a
    // literal dash.
    QTest::newRow("zero section") << Value(0.0) << QStringLiteral("0.00;-0.00;\"-\"") << "-";
    QTest::newRow("quoted suffix") << Value(5.0) << QStringLiteral("0.00\" руб.\"") << "5,00 руб.";
    QTest::newRow("percent") << Value(0.125) << QStringLiteral("0.0%") << "12,5%";
    // The colour adds no text, and _) leaves a gap as wide as a bracket, which is shown as one
    // blank.
    QTest::newRow("colour and padding") << Value(7.0) << QStringLiteral("[Red]0_)") << "7 ";
    QTest::newRow("date") << Value(DateTime::fromDate(2024, 3, 15)) << QStringLiteral("dd.mm.yyyy")
                          << "15.03.2024";
    QTest::newRow("date and time") << Value(DateTime::fromDate(2024, 3, 15, 9, 5))
                                   << QStringLiteral("dd.mm.yyyy hh:mm") << "15.03.2024 09:05";
    QTest::newRow("logical") << Value(true) << QString() << "ИСТИНА";
    QTest::newRow("text stays as typed") << Value(QStringLiteral("0012")) << QStringLiteral("@") << "0012";
}

// Catches a figure printed in another form than the screen shows it.
void TestSheetLayout::cellTexts() {
    QFETCH(Value, value);
    QFETCH(QString, format);
    QFETCH(QString, shown);
    WorkbookWriter w;
    CellFormat f;
    f.numberFormat = format;
    w.setCell(1, 1, value, f);
    const QString path = m_dir.filePath(QStringLiteral("texts.xlsx"));
    w.save(path);
    // The cell is read back from the saved file, so its number format has to survive being stored
    // in the book.
    const SheetContent sc = SheetContent::read(XlsxPackage::load(path));
    const SheetContent::Cell* cell = sc.findCell(1, 1);
    QVERIFY(cell);
    QCOMPARE(sc.displayText(*cell), shown);
}

// Catches a look lost on the way from the styles: the font, the fill, the borders, the alignment.
void TestSheetLayout::mergesAndStyles() {
    WorkbookWriter w;
    CellFormat f;
    f.fontName = QStringLiteral("Arial");
    f.fontSize = 14;
    f.bold = true;
    f.italic = true;
    f.fillColor = QColor(0xFF, 0xEE, 0x00);
    f.border = true;
    f.hAlign = HAlign::Center;
    f.vAlign = VAlign::Top;
    f.wrap = true;
    w.setCell(2, 2, Value(QStringLiteral("Заголовок")), f);
    w.merge(CellRange{2, 2, 3, 4});
    const QString path = m_dir.filePath(QStringLiteral("styles.xlsx"));
    w.save(path);
    const SheetLayout layout = SheetLayout::ofFile(path);
    const SheetContent& sc = layout.content();
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    QCOMPARE(sc.merges(), (QVector<CellRange>{CellRange{2, 2, 3, 4}}));
    // B2 alone was given a value; the merge down to D3 has to extend the used range.
    QCOMPARE(sc.lastRow(), 3);
    QCOMPARE(sc.lastColumn(), 4);
    const SheetContent::Look& look = sc.look(*sc.findCell(2, 2));
    QCOMPARE(look.fontName, QStringLiteral("Arial"));
    QCOMPARE(look.fontSize, 14.0);
    QVERIFY(look.bold && look.italic);
    QCOMPARE(look.fill, QColor(0xFF, 0xEE, 0x00));
    QCOMPARE(look.top.line, SheetContent::Line::Thin);
    QCOMPARE(look.right.line, SheetContent::Line::Thin);
    QCOMPARE(look.hAlign, HAlign::Center);
    QCOMPARE(look.vAlign, VAlign::Top);
    QVERIFY(look.wrap);
    QCOMPARE(layout.pageCount(), 1);
    // The page starts at row 1 and column 1, although the first filled cell is B2.
    QCOMPARE(layout.page(0).shownRows(layout), (QVector<int>{1, 2, 3}));
    QCOMPARE(layout.page(0).shownColumns(layout), (QVector<int>{1, 2, 3, 4}));
}

// Catches a template's print area and title rows left where they were before its line row was repeated:
// the pages of the filled sheet follow the rows as they now stand.
void TestSheetLayout::filledTemplateKeepsItsSetup() {
    WorkbookWriter w;
    w.setValue(1, 1, Value(QStringLiteral("Шапка")));
    w.setValue(2, 1, Value(QStringLiteral("^Line")));
    w.setValue(3, 1, Value(QStringLiteral("Итого")));
    // Row 5 lies below the print area, so it must not appear on a page, either before or after
    // rows are inserted.
    w.setValue(5, 1, Value(QStringLiteral("вне области печати")));
    for (int r = 1; r <= 5; ++r)
        w.setRowHeight(r, 100);
    const QString path = m_dir.filePath(QStringLiteral("template.xlsx"));
    w.save(path);
    SheetExtras x;
    x.pageMargins = kHalfInch;
    x.printArea = QStringLiteral("$A$1:$C$3");
    x.printTitles = QStringLiteral("$1:$1");
    x.rowBreaks =
        QStringLiteral(R"(<rowBreaks count="1" manualBreakCount="1"><brk id="2" man="1"/></rowBreaks>)");
    test::addSheetExtras(path, x);
    XlsxTemplate sheet(path);
    // The manual break after row 2 ends the first page, and title row 1 repeats above the total.
    QCOMPARE(describe(SheetLayout::of(sheet)), QStringLiteral("1-2;1-3 | 1-1+3-3;1-3"));
    for (int i = 0; i < 12; ++i)
        sheet.insertRowCopy(2); // thirteen line rows 2 to 14, the break after the last, the total row 15
    // The area now reaches row 15 and the break stands after row 14. Seven rows fill the first
    // page, then the title and six rows, 8 to 13, fill the second. Row 14 is left alone with the
    // title because of the break, and the total follows on its own page.
    QCOMPARE(describe(SheetLayout::of(sheet)),
             QStringLiteral("1-7;1-3 | 1-1+8-13;1-3 | 1-1+14-14;1-3 | 1-1+15-15;1-3"));
}

void TestSheetLayout::brokenBookIsAClearError_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a zip") << QStringLiteral("not_a_workbook.xlsx")
                               << QStringLiteral("не является книгой");
    QTest::newRow("damaged sheet") << QStringLiteral("broken_sheet.xlsx") << QStringLiteral("повреждена");
    QTest::newRow("missing") << QStringLiteral("no_such.xlsx") << QStringLiteral("не найден");
}

// Catches a damaged book laid out as an empty sheet instead of refused with its reason.
void TestSheetLayout::brokenBookIsAClearError() {
    QFETCH(QString, file);
    QFETCH(QString, message);
    try {
        // RAVEL_TEST_DATA must be a string literal, since it is joined with "/" at compile time.
        SheetLayout::ofFile(QStringLiteral(RAVEL_TEST_DATA "/") + file);
        // Reached if ofFile() returned normally. An exception other than SheetError is not caught
        // here, so it does not pass for the expected refusal.
        QFAIL("no error");
    } catch (const SheetError& e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

RAVEL_TEST_MAIN(TestSheetLayout)

} // namespace tst_sheetlayout

#include "tst_sheetlayout.moc"
