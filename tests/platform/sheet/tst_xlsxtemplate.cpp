/*
 * Edits template.xlsx through XlsxTemplate, saves copies to a temporary folder and checks them
 * through the raw XML, a second XlsxTemplate or SheetContent. The expected numbers follow from the
 * first sheet: a title in row 1, a line row 5 with B5:C5 merged, a total in row 6 and a last row
 * 9. insertRowCopy(r) leaves a copy at r and pushes the original and everything below it down by
 * one. After k inserts at the line row, the total is therefore in row 6 + k.
 */
#include "SheetTestUtil.h"
#include "platform/sheet/SheetContent.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/XlsxTemplate.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_xlsxtemplate {

using namespace ravel;

const QString kTemplate = QStringLiteral(RAVEL_TEST_DATA "/template.xlsx");

// Finds a cell by its reference, such as "D5", anywhere under sheetData. A missing cell gives a
// null node whose attributes and children read as empty, so an emptiness check alone does not tell
// a cleared cell from an absent one.
pugi::xml_node cellNode(pugi::xml_node ws, const char* ref) {
    return ws.child("sheetData").find_node([&](pugi::xml_node n) {
        return qstrcmp(n.name(), "c") == 0 && qstrcmp(n.attribute("r").value(), ref) == 0;
    });
}

QStringList mergeRefs(pugi::xml_node ws) {
    QStringList out;
    for (pugi::xml_node m : ws.child("mergeCells").children("mergeCell"))
        out.append(attr(m, "ref"));
    // The order of merges in the file has no meaning, so it is taken out of the comparison.
    // Sorting goes by text, which puts B10:C10 before B5:C5; expected lists must be in that order
    // too.
    out.sort();
    return out;
}

// Gives the reference text behind a defined name, or an empty string when the workbook has no such
// name. Of several entries with the same name the first one counts.
QString definedName(pugi::xml_node wb, const char* name) {
    return QString::fromUtf8(wb.child("workbook")
                                 .child("definedNames")
                                 .find_child_by_attribute("definedName", "name", name)
                                 .child_value());
}

// Everything of a sheet the printer reads, one line a row, a cell or a setting.
QStringList dump(const SheetContent& sc) {
    // Rows, cells and merges are listed in the order SheetContent holds them, so two dumps are
    // equal only if that order agrees too. Being a list of lines, a failed comparison can name the
    // first line that differs.
    QStringList out;
    const SheetContent::PageSetup& ps = sc.pageSetup();
    out << sc.sheetName() << QStringLiteral("last %1:%2").arg(sc.lastRow()).arg(sc.lastColumn());
    for (const CellRange& r : ps.printAreas)
        out << QStringLiteral("area ") + r.toString();
    out << QStringLiteral("titles %1-%2 / %3-%4")
               .arg(ps.titleFirstRow)
               .arg(ps.titleLastRow)
               .arg(ps.titleFirstCol)
               .arg(ps.titleLastCol);
    for (int b : ps.rowBreaks)
        out << QStringLiteral("break %1").arg(b);
    for (const CellRange& m : sc.merges())
        out << QStringLiteral("merge ") + m.toString();
    for (const SheetContent::Row& row : sc.rows()) {
        out << QStringLiteral("row %1 %2 %3 %4")
                   .arg(row.row)
                   .arg(row.height)
                   .arg(row.customHeight)
                   .arg(row.hidden);
        for (const SheetContent::Cell& c : row.cells) {
            // Of the cell's look, the number format and the font's name, size and boldness go into
            // the line.
            const SheetContent::Look& look = sc.look(c);
            // The call with three strings fills %2 to %4 in one pass, so a cell's own text is not
            // searched for the markers that follow it.
            out << QStringLiteral("  %1 %2 [%3] %4 %5 %6 %7")
                       .arg(c.col)
                       .arg(c.value.debugText(), sc.displayText(c), look.numberFormat)
                       .arg(look.fontName)
                       .arg(look.fontSize)
                       .arg(look.bold);
        }
    }
    return out;
}

class TestXlsxTemplate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findWholeCell_data();
    void findWholeCell();
    void valuesKeepTheirStyle();
    void dateGetsADateFormat();
    void insertRowCopyShiftsEverythingBelow();
    void insertedRowsRepeat();
    void fiftyLinesKeepTheLayout();
    void rowHeights();
    void widthsAndFonts();
    void corruptTemplate_data();
    void corruptTemplate();
    void templateIsNeverWritten();
    void contentInPlaceIsTheSavedSheets_data();
    void contentInPlaceIsTheSavedSheets();
    void rewrittenCellHoldsOnlyItsValue_data();
    void rewrittenCellHoldsOnlyItsValue();
    void filledLinesSaveAsWritten();
    void longSheetReadAsAStream();

private:
    // Shared by the slots. Each edit test opens the template afresh and saves here, so no edit
    // carries over into another test.
    QTemporaryDir m_dir;
};

void TestXlsxTemplate::findWholeCell_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::newRow("shared string") << "^Title" << 1 << 1;
    QTest::newRow("any case") << "^TITLE" << 1 << 1;
    QTest::newRow("inline string") << "^Date" << 2 << 1;
    // Row 0 means "not found", since real rows count from 1. The marker is only part of "Итого:
    // ^Sum" in B2, and "^Summ" in D5 is a different text.
    QTest::newRow("embedded in a longer text") << "^Sum" << 0 << 0;
    QTest::newRow("number 2 missing") << "^Name2" << 0 << 0;
    QTest::newRow("number 3 present") << "^Name3" << 9 << 1;
    // The formula in D6 also has 1.25 as its last result, so this row shows that the earlier cell,
    // D2, is the one returned.
    QTest::newRow("number as stored") << "1.25" << 2 << 4;
}

void TestXlsxTemplate::findWholeCell() {
    QFETCH(QString, text);
    QFETCH(int, row);
    QFETCH(int, col);
    XlsxTemplate t(kTemplate);
    const auto found = t.findCell(text);
    if (row == 0) {
        QVERIFY(!found);
    } else {
        QVERIFY(found);
        // The pair is row first, then column.
        QCOMPARE(*found, std::make_pair(row, col));
    }
}

// Catches an edit that drops the cell's style (borders, number format) along with the old value.
void TestXlsxTemplate::valuesKeepTheirStyle() {
    XlsxTemplate t(kTemplate);
    // The spaces at both ends belong to the value and must come back with it.
    t.setText(5, 1, QStringLiteral(" 1 "));
    t.setNumber(5, 4, 1234.5);
    // Quotes, the ampersand and angle brackets have a meaning of their own in XML, so this text
    // survives only if it is escaped on writing and restored on reading.
    t.setText(5, 2, QStringLiteral("Товар \"А\" & <Б>"));
    t.clear(8, 1);
    t.setText(3, 7, QStringLiteral("новая")); // a cell of a row that did not exist
    t.setValue(9, 2, Value());
    const QString path = m_dir.filePath(QStringLiteral("styles.xlsx"));
    t.save(path);

    auto sheet = xmlPart(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    pugi::xml_node ws = sheet->child("worksheet");
    // The numbers are positions in the style table as the template has them. The same number after
    // the edit means the cell kept its whole look.
    QCOMPARE(attr(cellNode(ws, "A5"), "s"), QStringLiteral("3"));
    QCOMPARE(attr(cellNode(ws, "D5"), "s"), QStringLiteral("4"));
    QCOMPARE(attr(cellNode(ws, "B5"), "s"), QStringLiteral("2"));
    QCOMPARE(QString::fromUtf8(cellNode(ws, "D5").child_value("v")), QStringLiteral("1234.5"));
    // The element may stay behind to carry the style, but no value, formula or text may be left
    // inside it.
    QVERIFY(cellNode(ws, "A8").first_child().empty());

    XlsxTemplate back(path);
    QCOMPARE(back.cellText(5, 1), QStringLiteral(" 1 "));
    QCOMPARE(back.cellValue(5, 4), Value(1234.5));
    QCOMPARE(back.cellText(5, 2), QStringLiteral("Товар \"А\" & <Б>"));
    QCOMPARE(back.cellText(3, 7), QStringLiteral("новая"));
    QVERIFY(back.cellValue(8, 1).isNull());
    QVERIFY(back.cellValue(9, 2).isNull());
    QCOMPARE(back.numberFormat(5, 4), QStringLiteral("#,##0.00"));
}

// Catches a date written as a bare serial number that the reader then sees as 45366.
void TestXlsxTemplate::dateGetsADateFormat() {
    XlsxTemplate t(kTemplate);
    QCOMPARE(t.cellValue(2, 3), Value(DateTime::fromDate(2023, 3, 15, 12)));
    // A2 held the text "^Date" and had no date format, so setDate has to bring one along. The file
    // stores 15 March 2024 as 45366, and only the number format makes a reader see a date.
    t.setDate(2, 1, DateTime::fromDate(2024, 3, 15));
    t.setDate(2, 3, DateTime::fromDate(2024, 3, 16)); // already a date style: kept
    const QString path = m_dir.filePath(QStringLiteral("date.xlsx"));
    t.save(path);

    XlsxTemplate back(path);
    QCOMPARE(back.cellValue(2, 1), Value(DateTime::fromDate(2024, 3, 15)));
    QCOMPARE(back.numberFormat(2, 1), QStringLiteral("dd.mm.yyyy"));
    QCOMPARE(back.cellValue(2, 3), Value(DateTime::fromDate(2024, 3, 16)));
    auto sheet = xmlPart(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    // C2 already showed dates, so it must keep style 5 and not be given the default date format.
    QCOMPARE(attr(cellNode(sheet->child("worksheet"), "C2"), "s"), QStringLiteral("5"));
}

// Catches anything left behind when a row is inserted: merges, names, print area, formulas, dimension.
void TestXlsxTemplate::insertRowCopyShiftsEverythingBelow() {
    XlsxTemplate t(kTemplate);
    // The copy takes row 5 and the original moves to row 6, so whatever referred to row 5 must now
    // name row 6.
    t.insertRowCopy(5);
    const QString path = m_dir.filePath(QStringLiteral("inserted.xlsx"));
    t.save(path);

    auto sheet = xmlPart(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    pugi::xml_node ws = sheet->child("worksheet");
    // The title's merge stays, the total's A6:C6 moves to row 7, and B5:C5 is there twice, once
    // for the copy and once for the original.
    QCOMPARE(mergeRefs(ws), (QStringList{"A1:D1", "A7:C7", "B5:C5", "B6:C6"}));
    QCOMPARE(attr(ws.child("mergeCells"), "count"), QStringLiteral("4"));
    QCOMPARE(attr(ws.child("dimension"), "ref"), QStringLiteral("A1:D10"));
    // The sum follows the original from D5 to D6 and does not widen over the copy. D$2 stays
    // because row 2 lies above the insert, and Other!A5 stays because it belongs to another sheet,
    // though it names row 5 as well.
    QCOMPARE(QString::fromUtf8(cellNode(ws, "D7").child_value("f")),
             QStringLiteral("SUM(D6:D6)+Other!A5+D$2"));
    QCOMPARE(attr(ws.child("conditionalFormatting"), "sqref"), QStringLiteral("D6:D7"));
    // The attribute holds a list of areas separated by spaces, and each of them has to move.
    QCOMPARE(attr(ws.child("dataValidations").child("dataValidation"), "sqref"), QStringLiteral("A6 C10"));
    QCOMPARE(attr(ws.child("rowBreaks").child("brk"), "id"), QStringLiteral("8"));
    for (const char* ref : {"A5", "A6"})
        QCOMPARE(attr(cellNode(ws, ref), "s"), QStringLiteral("3"));

    auto wb = xmlPart(path, QStringLiteral("xl/workbook.xml"));
    QCOMPARE(definedName(*wb, "_xlnm.Print_Area"), QStringLiteral("'Лист1'!$A$1:$D$10"));
    // Row 4 is above the insert, so the repeated head must not move.
    QCOMPARE(definedName(*wb, "_xlnm.Print_Titles"), QStringLiteral("'Лист1'!$4:$4"));
    QCOMPARE(definedName(*wb, "Lines"), QStringLiteral("Лист1!$A$6:$D$6"));
    // This name points into the other sheet. Its rows 1 to 9 span the inserted row number and
    // still must not change.
    QCOMPARE(definedName(*wb, "OtherArea"), QStringLiteral("Other!$A$1:$A$9"));
    // Results stored next to the formulas may no longer fit after the insert, so the workbook asks
    // for a full recalculation on opening.
    QCOMPARE(attr(wb->child("workbook").child("calcPr"), "fullCalcOnLoad"), QStringLiteral("1"));

    // The stale calculation chain goes, with its relationship and content type.
    const XlsxPackage pkg = XlsxPackage::load(path);
    QVERIFY(!pkg.has(QStringLiteral("xl/calcChain.xml")));
    QVERIFY(!pkg.entry(QStringLiteral("xl/_rels/workbook.xml.rels")).contains("calcChain"));
    QVERIFY(!pkg.entry(QStringLiteral("[Content_Types].xml")).contains("calcChain"));

    XlsxTemplate back(path);
    // Copy and original must be alike here: the same markers and the same height.
    for (int row : {5, 6}) {
        QCOMPARE(back.cellText(row, 1), QStringLiteral("^Numb"));
        QCOMPARE(back.cellText(row, 2), QStringLiteral("^WareName"));
        QCOMPARE(back.cellText(row, 4), QStringLiteral("^Summ"));
        QCOMPARE(back.rowHeight(row), 15.0);
    }
    QCOMPARE(back.cellText(7, 1), QStringLiteral("^Total"));
    QCOMPARE(back.cellText(10, 1), QStringLiteral("^Name3"));
    QCOMPARE(back.cellValue(10, 2), Value(true));
}

// Catches a copy that takes later edits of the template row or lands in the wrong order.
void TestXlsxTemplate::insertedRowsRepeat() {
    XlsxTemplate t(kTemplate);
    for (int i = 1; i <= 3; ++i) {
        const int row = 4 + i;
        if (i < 3)
            t.insertRowCopy(row);
        t.setNumber(row, 1, i);
        t.setText(row, 2, QStringLiteral("Товар %1").arg(i));
    }
    QCOMPARE(t.cellValue(5, 1), Value(1.0));
    QCOMPARE(t.cellValue(6, 1), Value(2.0));
    QCOMPARE(t.cellValue(7, 1), Value(3.0));
    QCOMPARE(t.cellText(7, 2), QStringLiteral("Товар 3"));
    // Column 4 was not filled, so its marker must still be there after two moves.
    QCOMPARE(t.cellText(7, 4), QStringLiteral("^Summ"));
    QCOMPARE(t.cellText(8, 1), QStringLiteral("^Total"));
    // Any cell inside a merge gives the whole area, here asked through its right-hand cell; column
    // 4 lies outside and gives none.
    QCOMPARE(t.mergedArea(6, 3), (CellRange{6, 2, 6, 3}));
    QCOMPARE(t.mergedArea(8, 2), (CellRange{8, 1, 8, 3}));
    QVERIFY(!t.mergedArea(6, 4));
}

// Catches drift that only shows after many inserts: a merge of the line row or the one below that stops
// moving, doubles or widens, a dimension, print area or name that falls behind, a formula that loses its row.
// The line row is copied the way the document lines are filled: always at the original, which moves down.
void TestXlsxTemplate::fiftyLinesKeepTheLayout() {
    XlsxTemplate t(kTemplate);
    for (int k = 1; k <= 50; ++k) {
        t.insertRowCopy(4 + k);
        t.setNumber(4 + k, 1, k);
        // The sheet is saved and compared at 10, 20, 30, 40 and 50 lines only. Filling then goes
        // on with the same object, so a save must not disturb it.
        if (k % 10 != 0)
            continue;
        const QString path = m_dir.filePath(QStringLiteral("lines%1.xlsx").arg(k));
        t.save(path);
        auto sheet = xmlPart(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        pugi::xml_node ws = sheet->child("worksheet");
        // At k = 10 these are the title's merge, the total's A16:C16 and eleven line merges from
        // B5:C5 to B15:C15, the last being the original's: 13 in all.
        QStringList merges{QStringLiteral("A1:D1"), QStringLiteral("A%1:C%1").arg(6 + k)};
        for (int row = 5; row <= 5 + k; ++row)
            merges.append(QStringLiteral("B%1:C%1").arg(row));
        merges.sort();
        QCOMPARE(mergeRefs(ws), merges);
        QCOMPARE(attr(ws.child("mergeCells"), "count"), QString::number(merges.size()));
        QCOMPARE(attr(ws.child("dimension"), "ref"), QStringLiteral("A1:D%1").arg(9 + k));
        // At k = 10 cell D16 must hold SUM(D15:D15)+Other!A5+D$2: the sum still follows the
        // original line row and nothing else has moved.
        QCOMPARE(
            QString::fromUtf8(cellNode(ws, qPrintable(QStringLiteral("D%1").arg(6 + k))).child_value("f")),
            QStringLiteral("SUM(D%1:D%1)+Other!A5+D$2").arg(5 + k));
        QCOMPARE(attr(ws.child("rowBreaks").child("brk"), "id"), QString::number(7 + k));

        auto wb = xmlPart(path, QStringLiteral("xl/workbook.xml"));
        QCOMPARE(definedName(*wb, "_xlnm.Print_Area"), QStringLiteral("'Лист1'!$A$1:$D$%1").arg(9 + k));
        QCOMPARE(definedName(*wb, "_xlnm.Print_Titles"), QStringLiteral("'Лист1'!$4:$4"));
        QCOMPARE(definedName(*wb, "Lines"), QStringLiteral("Лист1!$A$%1:$D$%1").arg(5 + k));
        QCOMPARE(definedName(*wb, "OtherArea"), QStringLiteral("Other!$A$1:$A$9"));

        XlsxTemplate back(path);
        // Rows 5 to 4 + k are the filled copies; the original below them is checked on its own.
        for (int row = 5; row < 5 + k; ++row) {
            QCOMPARE(back.cellValue(row, 1), Value(double(row - 4)));
            QCOMPARE(back.cellText(row, 4), QStringLiteral("^Summ"));
            QCOMPARE(back.rowHeight(row), 15.0);
        }
        // The original must still hold its markers, because the next copy is taken from it.
        QCOMPARE(back.cellText(5 + k, 2), QStringLiteral("^WareName"));
        QCOMPARE(back.cellText(6 + k, 1), QStringLiteral("^Total"));
        QCOMPARE(back.cellText(9 + k, 1), QStringLiteral("^Name3"));
        QCOMPARE(back.mergedArea(1, 4), (CellRange{1, 1, 1, 4}));
    }
}

void TestXlsxTemplate::rowHeights() {
    XlsxTemplate t(kTemplate);
    QCOMPARE(t.rowHeight(5), 15.0);
    QCOMPARE(t.rowHeight(3), 12.75); // the sheet's default
    // raiseRowHeight only ever enlarges: 10 is below the present 15 and changes nothing, while
    // 38.25 takes effect.
    t.raiseRowHeight(5, 10);
    QCOMPARE(t.rowHeight(5), 15.0);
    t.raiseRowHeight(5, 38.25);
    QCOMPARE(t.rowHeight(5), 38.25);
    t.setRowHeight(20, 12.75);
    const QString path = m_dir.filePath(QStringLiteral("heights.xlsx"));
    t.save(path);
    XlsxTemplate back(path);
    QCOMPARE(back.rowHeight(5), 38.25);
    QCOMPARE(back.rowHeight(20), 12.75);
}

void TestXlsxTemplate::widthsAndFonts() {
    XlsxTemplate t(kTemplate);
    QCOMPARE(t.columnWidthPoints(1), 30.0);
    QCOMPARE(t.columnWidthPoints(2), 108.75);
    // One pixel counts as 0.75 point here, so 64 pixels give 48.
    QCOMPARE(t.columnWidthPoints(5), 48.0); // the default column of 64 pixels
    const auto title = t.cellFont(1, 1);
    QCOMPARE(title.name, QStringLiteral("Arial"));
    QCOMPARE(title.size, 12.0);
    QVERIFY(title.bold);
    const auto ware = t.cellFont(5, 2);
    QCOMPARE(ware.name, QStringLiteral("Times New Roman"));
    QCOMPARE(ware.size, 8.0);
    QVERIFY(ware.italic && !ware.bold);
    // There is no cell this far out, yet a usable font has to come back.
    QCOMPARE(t.cellFont(30, 30).name, QStringLiteral("Arial"));
    QCOMPARE(t.sheetNames(), (QStringList{"Лист1", "Other"}));
}

void TestXlsxTemplate::corruptTemplate_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("missing") << "no-such-file.xlsx";
    QTest::newRow("not a zip") << "not_a_workbook.xlsx";
    QTest::newRow("truncated zip") << "truncated.xlsx";
    QTest::newRow("sheet not well-formed") << "broken_sheet.xlsx";
    // A file in the old binary format is no zip package, so it must fail at opening like the
    // others.
    QTest::newRow("old binary format") << "damaged.xls";
}

void TestXlsxTemplate::corruptTemplate() {
    QFETCH(QString, file);
    const QString path = QStringLiteral(RAVEL_TEST_DATA "/") + file;
    const QByteArray before = fileHash(path);
    // Opening alone must throw. No cell is asked for, so damage in a sheet may not wait until the
    // first reading.
    QVERIFY_THROWS_EXCEPTION(SheetError, XlsxTemplate{path});
    QCOMPARE(fileHash(path), before);
}

void TestXlsxTemplate::templateIsNeverWritten() {
    const QByteArray before = fileHash(kTemplate);
    XlsxTemplate t(kTemplate);
    t.insertRowCopy(5);
    t.setText(1, 1, QStringLiteral("Счет"));
    t.save(m_dir.filePath(QStringLiteral("copy.xlsx")));
    // A save that fails must report it, and the hash below is taken after both the good and the
    // failed save.
    QVERIFY_THROWS_EXCEPTION(SheetError, t.save(QStringLiteral("/nonexistent-folder/out.xlsx")));
    QCOMPARE(fileHash(kTemplate), before);
}

void TestXlsxTemplate::contentInPlaceIsTheSavedSheets_data() {
    QTest::addColumn<int>("sheet");
    QTest::addColumn<bool>("fill");
    QTest::newRow("as opened") << 0 << false;
    QTest::newRow("filled") << 0 << true;
    QTest::newRow("second sheet filled") << 1 << true;
}

// Catches the printer's in-place reading of a filled sheet drifting from what the saved workbook holds:
// moved merges, names and breaks, a date style added on the way, new and cleared values, row heights.
void TestXlsxTemplate::contentInPlaceIsTheSavedSheets() {
    QFETCH(int, sheet);
    QFETCH(bool, fill);
    XlsxTemplate t(kTemplate);
    if (fill) {
        // Lines filled into the first sheet, then the other worked on when it is the one compared.
        for (int k = 1; k <= 3; ++k) {
            t.insertRowCopy(4 + k);
            t.setNumber(4 + k, 1, k);
            t.setText(4 + k, 2, QStringLiteral("Товар <%1> & \"ещё\"").arg(k));
            t.setValue(4 + k, 4, Value(Currency::fromDouble(12.5 * k)));
        }
        t.setDate(2, 2, DateTime::fromDate(2026, 3, 12));
        t.setBool(3, 3, true);
        t.clear(9, 1);
        t.raiseRowHeight(6, 40);
        t.setRowHeight(30, 20);
        // The lines filled into the first sheet stay in the workbook while the second is edited.
        // content() gives the selected sheet, so the reading after the save has to use the same
        // index.
        if (sheet == 1) {
            t.selectSheet(1);
            t.setText(2, 1, QStringLiteral("Другой лист"));
            t.insertRowCopy(1);
        }
    } else if (sheet == 1) {
        t.selectSheet(1);
    }
    // Taken before the save, so that nothing the save may do to the object can make the two
    // readings agree.
    const QStringList inPlace = dump(t.content());
    // The two numbers keep the data rows apart: content00, content01 and content11.
    const QString path = m_dir.filePath(QStringLiteral("content%1%2.xlsx").arg(sheet).arg(fill));
    t.save(path);
    // Compares the object in memory with its file after a full round trip through the package.
    QCOMPARE(inPlace, dump(SheetContent::read(XlsxPackage::load(path), sheet)));
    QCOMPARE(dump(t.content()), inPlace); // reading it changed nothing
}

void TestXlsxTemplate::rewrittenCellHoldsOnlyItsValue_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("then");
    const struct {
        const char* name;
        // B5 holds a text, D6 a formula with its last result, and E20 lies in a row the template
        // does not have.
        int row, col;
    } cells[] = {{"marker", 5, 2}, {"formula", 6, 4}, {"new cell", 20, 5}};
    const char* kinds[] = {"none", "number", "text", "bool", "clear"};
    // Three cells, five first writes and four second ones make 60 rows. "none" occurs only as the
    // first write: it leaves the cell as the template has it, so the second write meets the
    // marker, the formula or no cell at all.
    for (const auto& cell : cells)
        for (const char* first : kinds)
            for (const char* then : kinds)
                if (qstrcmp(then, "none") != 0)
                    QTest::addRow("%s, %s then %s", cell.name, first, then)
                        << cell.row << cell.col << QString::fromLatin1(first) << QString::fromLatin1(then);
}

// Catches a value that takes over a cell's old one leaving a part of it behind: a formula, a shared
// text's index, a rich run, the old kind.
void TestXlsxTemplate::rewrittenCellHoldsOnlyItsValue() {
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, first);
    QFETCH(QString, then);
    XlsxTemplate t(kTemplate);
    // k tells the two writes apart. The first leaves 12.5, <1> or true, the second 25, <2> or
    // false, so a leftover of the first cannot pass for the second.
    const auto write = [&](const QString& kind, int k) {
        if (kind == QLatin1String("number"))
            t.setNumber(row, col, 12.5 * k);
        else if (kind == QLatin1String("text"))
            t.setText(row, col, QStringLiteral(" Товар <%1> ").arg(k));
        else if (kind == QLatin1String("bool"))
            t.setBool(row, col, k == 1);
        else if (kind == QLatin1String("clear"))
            t.clear(row, col);
    };
    write(first, 1);
    write(then, 2);
    // All data rows save under this one name, so each save has to replace the file of the row
    // before.
    const QString path = m_dir.filePath(QStringLiteral("rewritten.xlsx"));
    t.save(path);
    auto sheet = xmlPart(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    const pugi::xml_node c = cellNode(sheet->child("worksheet"), qPrintable(CellRef::make(row, col)));
    QStringList shape; // the cell's kind, then every element inside it with its attributes and text
    shape << attr(c, "t");
    // Steps down from first child to first child, because a properly written cell has a single
    // child at each level. Whatever is left beside it is not followed but still shows as
    // "+sibling" and breaks the comparison.
    for (pugi::xml_node n = c.first_child(); n; n = n.first_child()) {
        if (n.type() != pugi::node_element)
            continue;
        QString e = QString::fromUtf8(n.name());
        for (pugi::xml_attribute a : n.attributes())
            e += QStringLiteral(" %1=%2").arg(QString::fromUtf8(a.name()), QString::fromUtf8(a.value()));
        // The text is noted with the element around it, which is why the loop passes over the text
        // node itself.
        if (n.first_child().type() == pugi::node_pcdata)
            e += QStringLiteral(" '%1'").arg(QString::fromUtf8(n.child_value()));
        if (n.next_sibling())
            e += QStringLiteral(" +sibling");
        shape << e;
    }
    // A text must be stored inline, with its outer spaces marked to be kept. A cleared cell has
    // neither kind nor content, so its shape is one empty string. The style is not part of the
    // shape.
    const QStringList expected =
        then == QLatin1String("number") ? QStringList{QString(), QStringLiteral("v '25'")}
        : then == QLatin1String("text") ? QStringList{QStringLiteral("inlineStr"), QStringLiteral("is"),
                                                      QStringLiteral("t xml:space=preserve ' Товар <2> '")}
        : then == QLatin1String("bool") ? QStringList{QStringLiteral("b"), QStringLiteral("v '0'")}
                                        : QStringList{QString()};
    QCOMPARE(shape, expected);
    XlsxTemplate back(path);
    const Value want = then == QLatin1String("number") ? Value(25.0)
                       : then == QLatin1String("text") ? Value(QStringLiteral(" Товар <2> "))
                       : then == QLatin1String("bool") ? Value(false)
                                                       : Value();
    QCOMPARE(back.cellValue(row, col), want);
}

// Catches the lines held as values drifting from the workbook written of them: every copied line at its
// row with its styles, merge and height, values written into lines already filled and a cell added to one,
// a row inserted above them all afterwards (everything moves), the formula below them, the sheet the
// printer reads.
void TestXlsxTemplate::filledLinesSaveAsWritten() {
    XlsxTemplate t(kTemplate);
    constexpr int lines = 40;
    for (int k = 1, row = 5; k <= lines; ++k, ++row) {
        // Forty lines need 39 inserts, as the last line fills the original. After the loop line k
        // is in row 4 + k, the total in row 45 and the last row is 48.
        if (k < lines)
            t.insertRowCopy(row);
        t.setRowHeight(row, 12.75);
        t.setNumber(row, 1, k);
        t.setText(row, 2, QStringLiteral("Товар <%1> & \"ещё\"").arg(k));
        t.setValue(row, 4, Value(Currency::fromDouble(12.5 * k)));
    }
    t.setText(4 + 3, 1, QStringLiteral("переписано"));
    t.clear(4 + 4, 4);
    t.setBool(4 + 5, 3, true);
    t.setNumber(4 + 6, 6, 99); // a column the line row has no cell in
    t.raiseRowHeight(4 + 7, 40);
    // Leaves a copy in row 2, moves the original to row 3 and pushes all the rest one further.
    // From here on line k is in row 5 + k, so the edits made above must have moved along with
    // their lines.
    t.insertRowCopy(2);
    QCOMPARE(t.cellValue(5 + 3, 1), Value(QStringLiteral("переписано")));
    const QStringList inPlace = dump(t.content());
    const QString path = m_dir.filePath(QStringLiteral("lines.xlsx"));
    t.save(path);
    QCOMPARE(dump(SheetContent::read(XlsxPackage::load(path), 0)), inPlace);

    XlsxTemplate back(path);
    auto sheet = xmlPart(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    const pugi::xml_node ws = sheet->child("worksheet");
    const QStringList merges = mergeRefs(ws);
    for (int k = 1; k <= lines; ++k) {
        const int row = 5 + k;
        const QString line = QStringLiteral("line %1").arg(k);
        QCOMPARE(back.cellValue(row, 1), k == 3 ? Value(QStringLiteral("переписано")) : Value(double(k)));
        QCOMPARE(back.cellText(row, 2), QStringLiteral("Товар <%1> & \"ещё\"").arg(k));
        QCOMPARE(back.cellValue(row, 3), k == 5 ? Value(true) : Value());
        QCOMPARE(back.cellValue(row, 4), k == 4 ? Value() : Value(12.5 * k));
        QCOMPARE(back.cellValue(row, 6), k == 6 ? Value(99.0) : Value());
        QCOMPARE(back.rowHeight(row), k == 7 ? 40.0 : 12.75);
        QVERIFY2(merges.contains(QStringLiteral("B%1:C%1").arg(row)), qPrintable(line));
        // Read from the raw XML, since order matters here: the cells of a row have to stand in
        // column order, and a value lookup would not notice a wrong one.
        QStringList cells; // in the row's order, with their styles
        for (pugi::xml_node c : ws.child("sheetData")
                                    .find_child_by_attribute("row", "r", qPrintable(QString::number(row)))
                                    .children("c"))
            cells << attr(c, "r") + QLatin1Char('/') + attr(c, "s");
        QStringList want{QStringLiteral("A%1/3"), QStringLiteral("B%1/2"), QStringLiteral("C%1/3"),
                         QStringLiteral("D%1/4")};
        if (k == 6)
            want << QStringLiteral("F%1/");
        for (QString& w : want)
            w = w.arg(row);
        QCOMPARE(cells, want);
    }
    QCOMPARE(back.cellText(3, 1), QStringLiteral("^Date")); // the row copied last, moved down
    QCOMPARE(back.cellText(2, 1), QStringLiteral("^Date"));
    // The total is in row 6 + 39 + 1 = 46. D$2 has become D$3 because the last insert was at row 2
    // and moved that row itself, while Other!A5 still stands.
    QCOMPARE(QString::fromUtf8(cellNode(ws, "D46").child_value("f")),
             QStringLiteral("SUM(D45:D45)+Other!A5+D$3"));
    QCOMPARE(back.cellText(49, 1), QStringLiteral("^Name3"));
    QCOMPARE(attr(ws.child("dimension"), "ref"), QStringLiteral("A1:F49"));
    // One merge for each line, plus the title's and the total's; the copied date row adds none.
    QCOMPARE(merges.size(), lines + 2);
}

// A sheet of more than a megabyte is written into the file as it is produced and read back a piece at a
// time. Catches a piece lost or doubled at a seam, the printer's reading and the template's drifting from
// what was written, a book that cannot be written again from such a reading, and damage deep in the part
// going unnoticed because it is read only later.
void TestXlsxTemplate::longSheetReadAsAStream() {
    XlsxTemplate t(kTemplate);
    constexpr int lines = 4000;
    const QString tail =
        QStringLiteral(" — позиция накладной, описанная достаточно длинно, чтобы лист вышел за мегабайт");
    for (int k = 1, row = 5; k <= lines; ++k, ++row) {
        if (k < lines)
            t.insertRowCopy(row);
        // The number differs on each line and is repeated at the start of the text, so a lost or
        // doubled piece shows up as a line out of step.
        t.setNumber(row, 1, k);
        t.setText(row, 2, QString::number(k) + tail);
    }
    const QStringList inPlace = dump(t.content());
    const QString path = m_dir.filePath(QStringLiteral("long.xlsx"));
    t.save(path);
    const QString sheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
    const QByteArray written = XlsxPackage::load(path).entry(sheetPart);
    // Makes sure that the sheet really is longer than 1048576 bytes; a shorter one would prove
    // nothing about long sheets.
    QVERIFY(written.size() > (1 << 20));
    QVERIFY(written.endsWith("</worksheet>"));
    // 3999 rows were inserted, and the template itself brings seven row elements, which makes
    // 4006. A piece repeated or dropped at a seam would change the count.
    QCOMPARE(written.count("<row "), lines + 6);
    QCOMPARE(dump(SheetContent::read(XlsxPackage::load(path), 0)), inPlace);

    XlsxTemplate back(path);
    // The template's last row 9 moves down by the 3999 inserts to 4008.
    QCOMPARE(back.lastRow(), lines + 8);
    // Samples the first line, two on the way and the last, each of which is in row 4 + k.
    for (int k : {1, 777, 2048, lines}) {
        QCOMPARE(back.cellValue(4 + k, 1), Value(double(k)));
        QCOMPARE(back.cellText(4 + k, 2), QString::number(k) + tail);
    }
    const QString again = m_dir.filePath(QStringLiteral("long-again.xlsx"));
    // Nothing is edited between loading and saving, so the part must come out byte for byte the
    // same, long as it is.
    XlsxPackage::load(path).save(again);
    QCOMPARE(XlsxPackage::load(again).entry(sheetPart), written);

    // Bytes spoiled in the middle of the file, inside the sheet's compressed text.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray file = f.readAll();
    f.close();
    // Inverting changes each of the 64 bytes whatever it held, where a fixed filler could happen
    // to match some of them.
    for (qsizetype i = file.size() / 2; i < file.size() / 2 + 64; ++i)
        file[i] = static_cast<char>(~file[i]);
    const QString spoiled = m_dir.filePath(QStringLiteral("long-spoiled.xlsx"));
    QFile out(spoiled);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    // Tries both ways of reading in turn. Loading and reading are one statement, so the error may
    // come from either step, but it has to be a SheetError that says the part is damaged.
    for (int reader = 0; reader < 2; ++reader) {
        try {
            if (reader == 0)
                SheetContent::read(XlsxPackage::load(spoiled), 0);
            else
                XlsxTemplate{spoiled};
            // Getting here means the spoiled bytes were taken for good content.
            QFAIL("a spoiled sheet was read");
        } catch (const SheetError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("повреждена")), qPrintable(e.message()));
        }
    }
}

RAVEL_TEST_GUILESS_MAIN(TestXlsxTemplate)

} // namespace tst_xlsxtemplate

#include "tst_xlsxtemplate.moc"
