/*
 * Checks the helpers that get currency rates from a web page: putting a date into an address
 * template, reading one HTML table by its number, counting tables and showing one in a grid. The
 * page is handed over as a list of strings and its tables are numbered from 1. Most cases are data
 * rows, and the expected results also fix how odd templates and broken markup are treated.
 */
#include "catalogs/currencies/CrnCommon.h"
#include "platform/ui/grid/StringGrid.h"
#include "platform/web/THyperParse.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_crncommon {

using namespace ravel;

class tst_CrnCommon : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buildRateURL_data();
    void buildRateURL();
    void extractTable_data();
    void extractTable();
    void countTablesCountsNestedOnes();
    void showTableInGrid();
};

void tst_CrnCommon::buildRateURL_data() {
    QTest::addColumn<QString>("urlTemplate");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("url");
    QTest::newRow("dd.mm.yyyy") << "http://x/?date=*dd.*mm.*yyyy" << QDate(2007, 3, 5)
                                << "http://x/?date=05.03.2007";
    QTest::newRow("dd/mm/yy") << "*dd/*mm/*yy" << QDate(2007, 3, 5) << "05/03/07";
    // A single letter gives only the last digit, so day 12 becomes 2.
    QTest::newRow("single d") << "*d" << QDate(2007, 5, 12) << "2";
    // The same rule for month and year: 12 gives 2 and 2009 gives 9.
    QTest::newRow("single m in December") << "*m-*y" << QDate(2009, 12, 1) << "2-9";
    QTest::newRow("year first") << "*yyyy*mm*dd" << QDate(2024, 1, 9) << "20240109";
    QTest::newRow("upper case comes out lower")
        << "HTTP://X/Rates?D=*DD" << QDate(2024, 1, 9) << "http://x/rates?d=09";
    // Each token is replaced once; the second *dd stays in the result as it was.
    QTest::newRow("only the first occurrence") << "*dd-*dd" << QDate(2024, 1, 9) << "09-*dd";
    QTest::newRow("no tokens") << "http://x/daily" << QDate(2024, 1, 9) << "http://x/daily";
}

void tst_CrnCommon::buildRateURL() {
    QFETCH(QString, urlTemplate);
    QFETCH(QDate, date);
    QFETCH(QString, url);
    QCOMPARE(BuildRateURL(urlTemplate, date), url);
}

void tst_CrnCommon::extractTable_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("cells"); // rows joined by "/", cells by "|"; "-" when unreadable

    const QString two = "<table><tr><td>a</td><td>b</td></tr><tr><td>1</td><td>2</td></tr></table>";
    QTest::newRow("plain") << two << 1 << "a|b/1|2";
    QTest::newRow("no such table") << two << 2 << "-";
    // Two cells, then one: a closed row of another width makes the whole table unreadable, not
    // just that row.
    QTest::newRow("rows of different widths")
        << "<table><tr><td>a</td><td>b</td></tr><tr><td>1</td></tr></table>" << 1 << "-";
    // Without the closing tag each row ends up with an empty second cell, hence the trailing "|".
    QTest::newRow("rows without /TR are not compared")
        << "<table><tr><td>a</td><tr><td>1</td></table>" << 1 << "a|/1|";
    QTest::newRow("nested table cannot be read")
        << "<table><tr><td><table><tr><td>x</td></tr></table></td></tr></table>" << 1 << "-";
    // Tables are numbered by their opening tags, so the inner one is 2 although it closes first.
    QTest::newRow("the nested table itself can")
        << "<table><tr><td><table><tr><td>x</td></tr></table></td></tr></table>" << 2 << "x";
    // The pieces " 1 ", "234" and ",5 " are trimmed one by one and then joined, which also removes
    // the space inside the number.
    QTest::newRow("pieces of a cell joined trimmed")
        << "<table><tr><td> 1 <b>234</b>,5 </td></tr></table>" << 1 << "1234,5";
    // The header cell does not count towards the width either: both rows have one cell and the
    // table stays readable.
    QTest::newRow("header cells are not cells")
        << "<table><tr><th>h</th><td>a</td></tr><tr><td>1</td></tr></table>" << 1 << "a/1";
    QTest::newRow("second table") << "<table><tr><td>q</td></tr></table>" + two << 2 << "a|b/1|2";
    // An empty string is not "-": a table has to be returned, but without the text "a".
    QTest::newRow("without /TABLE keeps empty cells") << "<table><tr><td>a</td></tr>" << 1 << "";
    QTest::newRow("text before the first row") << "<table><td>x</td><tr><td>a</td></tr></table>" << 1 << "-";
    QTest::newRow("no table at all") << "<p>nothing</p>" << 1 << "-";
    QTest::newRow("tags in any case") << "<TABLE><Tr><tD>a</Td></tR></table>" << 1 << "a";
}

void tst_CrnCommon::extractTable() {
    QFETCH(QString, html);
    QFETCH(int, number);
    QFETCH(QString, cells);
    const TTableGrid t = ExtractTable(number, QStringList{html});
    // "-" stands for a result without a value, which differs from a table whose cells are empty.
    if (cells == QLatin1String("-")) {
        QVERIFY(!t.has_value());
        return;
    }
    QVERIFY(t.has_value());
    QStringList rows;
    for (const QStringList& r : *t)
        rows << r.join(QLatin1Char('|'));
    QCOMPARE(rows.join(QLatin1Char('/')), cells);
}

void tst_CrnCommon::countTablesCountsNestedOnes() {
    // Counts the outer table, the upper-case nested one and the one with a space inside its tag.
    QCOMPARE(CountTables(QStringList{"<table><tr><td><TABLE></table></td></tr></table><table >x</table>"}),
             3);
    QCOMPARE(CountTables(QStringList{"<p>none</p>"}), 0);
}

void tst_CrnCommon::showTableInGrid() {
    StringGrid grid;
    const QStringList page{
        "<table><tr><td>Код</td><td>Курс</td></tr><tr><td>USD</td><td>92,5</td></tr></table>"
        "<table><tr><td>a</td><td>b</td></tr><tr><td>1</td></tr></table>"};
    // Numbering starts at 1, so 0 finds no table.
    QVERIFY(!ShowTableInGrid(page, 0, grid));
    QVERIFY(ShowTableInGrid(page, 1, grid));
    QCOMPARE(grid.colCount(), 2);
    // Two rows of data plus one extra row, which the height of 0 checked below keeps out of sight.
    QCOMPARE(grid.rowCount(), 3);
    QCOMPARE(grid.fixedRows(), 1);
    QCOMPARE(grid.cell(1, 1), QStringLiteral("92,5"));
    QCOMPARE(grid.rowHeight(2), 0);
    // The second table has rows of 2 and 1 cells. The grid must drop the first table's contents
    // and shrink to one cell with the message.
    QVERIFY(!ShowTableInGrid(page, 2, grid));
    QCOMPARE(grid.colCount(), 1);
    QCOMPARE(grid.cell(0, 0), TxtTableUnreadable);
    QCOMPARE(grid.colWidth(0), 120);
}

RAVEL_TEST_MAIN(tst_CrnCommon)

} // namespace tst_crncommon

#include "tst_crncommon.moc"
