/*
 * Builds small workbooks with WorkbookWriter and inspects them by the shortest way that shows the
 * result: values through SheetReader, formatting through the raw XML parts, print settings through
 * SheetLayout. The auto-fit and merge tests ask the writer itself and save nothing. Rows and
 * columns count from 1 in the writer but from 0 in the rows the reader returns, so the writer's
 * cell (2, 4) is rows[1][3].
 */
#include "SheetTestUtil.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetLayout.h"
#include "platform/sheet/SheetReader.h"
#include "platform/sheet/WorkbookWriter.h"
#include "tests/support/TestMain.h"

#include <QTemporaryDir>
#include <QtTest>

namespace tst_workbookwriter {

using namespace ravel;

class TestWorkbookWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valuesRoundTrip();
    void formatsReachTheFile();
    void autoFitIsCapped();
    void mergeReplacesOverlappingMerge();
    void unwritablePathIsAClearError();
    void printTitlesReachTheFile();

private:
    // Removes its files together with the test object. The slots share the folder, so each one
    // saves under a name of its own.
    QTemporaryDir m_dir;
};

// Catches a kind written as the wrong cell type (a currency as text, a date without its date format).
void TestWorkbookWriter::valuesRoundTrip() {
    WorkbookWriter w;
    w.setValue(1, 1, Value(12.5));
    w.setValue(1, 2, Value(qint64(7)));
    // Currency counts ten-thousandths: 12345678 stands for 1234.5678, which the reader gives back
    // as a plain number.
    w.setValue(1, 3, Value(Currency{12345678}));
    w.setValue(1, 4, Value(QStringLiteral("Привет, мир")));
    w.setValue(2, 1, Value(DateTime::fromDate(2024, 3, 15)));
    w.setValue(2, 2, Value(DateTime::fromDate(2024, 3, 15, 10, 30)));
    w.setValue(2, 3, Value(true));
    w.format(2, 4).bold = true; // a formatted cell without a value stays empty
    // Digits handed over as text must stay text; turned into a number they would come back as 12.
    w.setValue(3, 1, Value(QStringLiteral("0012")));
    const QString path = m_dir.filePath(QStringLiteral("values.xlsx"));
    w.save(path);

    const QVector<Row> rows = SheetReader::read(path);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].size(), 4);
    QCOMPARE(rows[0][0], Value(12.5));
    // A numeric cell does not record that it was an integer, so 7 is read back as the double 7.0.
    QCOMPARE(rows[0][1], Value(7.0));
    QCOMPARE(rows[0][2], Value(1234.5678));
    QCOMPARE(rows[0][3], Value(QStringLiteral("Привет, мир")));
    QCOMPARE(rows[1][0], Value(DateTime::fromDate(2024, 3, 15)));
    QCOMPARE(rows[1][1], Value(DateTime::fromDate(2024, 3, 15, 10, 30)));
    QCOMPARE(rows[1][2], Value(true));
    QVERIFY(rows[1][3].isNull());
    QCOMPARE(rows[2][0], Value(QStringLiteral("0012")));
    // Row 3 was given only its first cell. Indexing the second relies on the reader filling rows
    // up to the width of the sheet.
    QVERIFY(rows[2][1].isNull());
}

// Catches a format property dropped on the way to the styles part.
void TestWorkbookWriter::formatsReachTheFile() {
    WorkbookWriter w;
    w.setValue(1, 1, Value(QStringLiteral("Заголовок")));
    CellFormat& title = w.format(1, 1);
    title.bold = true;
    title.fontSize = 14;
    title.fontName = QStringLiteral("Arial");
    // The four numbers are first row, first column, last row and last column, so this is A1:C1.
    w.merge({1, 1, 1, 3});
    w.setValue(2, 1, Value(1.5));
    // Covers A2:B3, where only A2 holds a value. B3 is looked up further down, so a cell that has
    // a format and no value must reach the file as well.
    w.formatRange({2, 1, 3, 2}, [](CellFormat& f) {
        f.border = true;
        f.numberFormat = QStringLiteral("# ##0,00");
    });
    w.setValue(2, 3, Value(QStringLiteral("вверх")));
    // format returns a reference to the format kept for the cell, so these separate calls add up
    // on C2.
    w.format(2, 3).rotation = 90;
    w.format(2, 3).fillColor = QColor(0xC0, 0xC0, 0xC0);
    w.format(2, 3).hAlign = HAlign::Center;
    w.format(2, 3).vAlign = VAlign::Center;
    w.format(2, 3).wrap = true;
    w.format(2, 3).italic = true;
    w.format(2, 3).fontColor = QColor(0xFF, 0, 0);
    w.setRowHeight(2, 30);
    w.setColumnWidth(1, 25);
    const QString path = m_dir.filePath(QStringLiteral("formats.xlsx"));
    w.save(path);

    auto sheet = xmlPart(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    auto styles = xmlPart(path, QStringLiteral("xl/styles.xml"));
    pugi::xml_node ws = sheet->child("worksheet");
    QCOMPARE(attr(ws.child("mergeCells").child("mergeCell"), "ref"), QStringLiteral("A1:C1"));
    QCOMPARE(attr(ws.child("sheetData").find_child_by_attribute("row", "r", "2"), "ht"),
             QStringLiteral("30"));
    // The stored width is 0.7109375 above the one asked for, so 25 goes into the file as
    // 25.7109375.
    QCOMPARE(attr(ws.child("cols").child("col"), "width").toDouble(), 25.0 + 0.7109375);

    // A cell's s attribute is a position in cellXfs, and fontId and fillId are positions in their
    // own lists. Copying the nodes into vectors allows looking them up by index.
    std::vector<pugi::xml_node> xfs(styles->child("styleSheet").child("cellXfs").children("xf").begin(),
                                    styles->child("styleSheet").child("cellXfs").children("xf").end());
    std::vector<pugi::xml_node> fonts(styles->child("styleSheet").child("fonts").children("font").begin(),
                                      styles->child("styleSheet").child("fonts").children("font").end());
    // Goes from a cell reference to the cell's format record. A cell that is not in the file gives
    // a null node, whose s reads as 0, so the first record comes back instead of an error. An
    // index past the end makes at() throw.
    auto xfOf = [&](const char* ref) {
        pugi::xml_node c = ws.child("sheetData").find_node([&](pugi::xml_node n) {
            return qstrcmp(n.name(), "c") == 0 && qstrcmp(n.attribute("r").value(), ref) == 0;
        });
        return xfs.at(c.attribute("s").as_uint());
    };
    pugi::xml_node titleFont = fonts.at(xfOf("A1").attribute("fontId").as_uint());
    QVERIFY(titleFont.child("b"));
    QCOMPARE(attr(titleFont.child("sz"), "val"), QStringLiteral("14"));
    QCOMPARE(attr(titleFont.child("name"), "val"), QStringLiteral("Arial"));

    pugi::xml_node number = xfOf("B3");
    // numFmtId is a key and not a position, so the format code is found by matching the attribute.
    const QString fmtId = attr(number, "numFmtId");
    pugi::xml_node numFmt = styles->child("styleSheet")
                                .child("numFmts")
                                .find_child_by_attribute("numFmt", "numFmtId", fmtId.toUtf8());
    QCOMPARE(attr(numFmt, "formatCode"), QStringLiteral("# ##0,00"));
    // Above 0 means that the cell points past the first border entry.
    QVERIFY(attr(number, "borderId").toInt() > 0);

    pugi::xml_node rotated = xfOf("C2");
    QCOMPARE(attr(rotated.child("alignment"), "textRotation"), QStringLiteral("90"));
    QCOMPARE(attr(rotated.child("alignment"), "horizontal"), QStringLiteral("center"));
    QCOMPARE(attr(rotated.child("alignment"), "vertical"), QStringLiteral("center"));
    QCOMPARE(attr(rotated.child("alignment"), "wrapText"), QStringLiteral("1"));
    std::vector<pugi::xml_node> fills(styles->child("styleSheet").child("fills").children("fill").begin(),
                                      styles->child("styleSheet").child("fills").children("fill").end());
    // In a solid pattern the foreground colour is the one that fills the cell. Colours are stored
    // with alpha first, so opaque C0C0C0 becomes FFC0C0C0.
    pugi::xml_node fill = fills.at(rotated.attribute("fillId").as_uint()).child("patternFill");
    QCOMPARE(attr(fill, "patternType"), QStringLiteral("solid"));
    QCOMPARE(attr(fill.child("fgColor"), "rgb"), QStringLiteral("FFC0C0C0"));
    pugi::xml_node rotatedFont = fonts.at(rotated.attribute("fontId").as_uint());
    QVERIFY(rotatedFont.child("i"));
    QCOMPARE(attr(rotatedFont.child("color"), "rgb"), QStringLiteral("FFFF0000"));
}

// Catches an unbounded fit, and a merged title widening its first column.
void TestWorkbookWriter::autoFitIsCapped() {
    WorkbookWriter w;
    // These 300 letters end up in the merged A1:C1, so only "short" may count when column 1 is
    // fitted.
    w.setValue(1, 1, Value(QString(300, QLatin1Char('x'))));
    w.merge({1, 1, 1, 3});
    w.setValue(2, 1, Value(QStringLiteral("short")));
    w.setValue(2, 2, Value(QString(300, QLatin1Char('y'))));
    w.setValue(2, 3, Value(QStringLiteral("две\nстроки")));
    w.autoFitColumn(1, 100);
    w.autoFitColumn(2, 100);
    w.autoFitColumn(3, 100);
    w.autoFitColumn(4, 100);
    QVERIFY(w.columnWidth(1) < 10);
    // Another 300 letters, this time in an unmerged cell: the fit wants far more than the limit
    // passed in and gets exactly 100.
    QCOMPARE(w.columnWidth(2), 100.0);
    QVERIFY(w.columnWidth(3) < 10);  // the longer of the two lines counts
    QCOMPARE(w.columnWidth(4), 0.0); // an empty column is left alone
}

void TestWorkbookWriter::mergeReplacesOverlappingMerge() {
    WorkbookWriter w;
    w.merge({1, 1, 1, 2});
    // B1:C2 shares B1 with the A1:B1 merged before. Merged areas of a sheet may not overlap, so
    // the earlier one has to go.
    w.merge({1, 2, 2, 3});
    w.merge({5, 5, 5, 5}); // one cell is no merge
    QCOMPARE(w.merges(), (QVector<CellRange>{{1, 2, 2, 3}}));
}

void TestWorkbookWriter::unwritablePathIsAClearError() {
    WorkbookWriter w;
    w.setValue(1, 1, Value(1.0));
    const QString path = QStringLiteral("/nonexistent-folder/sub/out.xlsx");
    try {
        w.save(path);
        // Reached only when save returns normally, which would mean that the missing output went
        // unreported.
        QFAIL("no error");
    } catch (const SheetError& e) {
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
    }
}

// Catches the rows to repeat atop every page lost on the way to the file: a long table's later pages would
// print without its head.
void TestWorkbookWriter::printTitlesReachTheFile() {
    WorkbookWriter w;
    w.setValue(1, 1, Value(QStringLiteral("Заголовок")));
    w.setValue(3, 1, Value(QStringLiteral("Наименование")));
    // Enough rows to run past the first page; on a single page a repeated row could not show.
    for (int r = 4; r <= 200; ++r)
        w.setValue(r, 1, Value(r));
    WorkbookWriter::PageSetup page;
    page.printArea = {1, 1, 200, 1};
    page.titleFirstRow = page.titleLastRow = 3;
    w.setPageSetup(page);
    const QString path = m_dir.filePath(QStringLiteral("titles.xlsx"));
    w.save(path);

    const SheetLayout layout = SheetLayout::ofFile(path);
    QCOMPARE(layout.content().pageSetup().titleFirstRow, 3);
    QCOMPARE(layout.content().pageSetup().titleLastRow, 3);
    QVERIFY(layout.pageCount() > 1);
    // Pages count from 0, so this is the second one, and its first row must be the title row 3.
    // value(0) gives 0 for an empty list instead of reading out of range.
    QCOMPARE(layout.page(1).shownRows(layout).value(0), 3);
}

RAVEL_TEST_GUILESS_MAIN(TestWorkbookWriter)

} // namespace tst_workbookwriter

#include "tst_workbookwriter.moc"
