/*
 * Checks the grid services that sort by a column, sum cells, turn a selection into text and find
 * the cell under the mouse. Most tests fill a client data set from the fixture, attach a grid and
 * call a service, either with a GridSelection built by hand or with the one the grid itself
 * reports. The kind of selection decides what a service reads: the current cell, a rectangle,
 * chosen records or the whole grid. Tests that depend on geometry or mouse events show the grid
 * and wait for its window before measuring anything.
 */
#include "core/grid/GridServices.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/grid/StringGrid.h"
#include "tests/core/GridFixture.h"
#include "tests/support/ShownNumber.h"
#include "tests/support/TestMain.h"

#include <QScrollBar>
#include <QTableView>
#include <QtTest>

namespace tst_gridservices {

using namespace ravel;
using test::gridColumn;

// Expected values rest on the fixture's default fill: rows 0 to 3 hold the names e, d, c, b with
// the sums 1.5, 3, 4.5, 6. Rows count from 0 but record numbers from 1, so setRecNo(2) means row
// 1, the record "d".
class tst_GridServices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void titleClicksToggleTheDirection();
    void sortStateOfATwoFieldIndexIsNone();
    void sortingACalculatedFieldDropsTheIndex();
    void sortGridByColumnKeepsTheRecordOnItsLine();

    void columnSum_data();
    void columnSum();
    void columnSumOfTheCurrentCell();

    void gridToText_data();
    void gridToText();
    void gridToTextOfEveryRecordWithFooters();
    void advGridSumReadsDecimalCommas();
    void mouseCell();
    void selectionOfAMultiSelectGrid();
    void draggedRectangle_data();
    void draggedRectangle();
};

// FieldSortState() gives 2 for ascending, 1 for descending and 0 for a field that does not order
// the set. The first click sorts upwards and further clicks alternate, hence 2, 1, 2. Sorting by
// another field replaces the index definition instead of adding one, so a single ixSumm remains.
void tst_GridServices::titleClicksToggleTheDirection() {
    ClientDataSet ds;
    test::fillOperations(ds);
    Field* name = ds.fieldByName("Name");
    QVector<int> states;
    for (int i = 0; i < 3; ++i) {
        SortByFieldClick(name);
        states << FieldSortState(name);
    }
    QCOMPARE(states, (QVector<int>{2, 1, 2}));
    ds.first();
    QCOMPARE(name->asString(), QStringLiteral("a"));
    Field* summ = ds.fieldByName("Summ");
    SortByFieldClick(summ);
    QCOMPARE(FieldSortState(summ), 2);
    QCOMPARE(FieldSortState(name), 0);
    QCOMPARE(ds.indexDefs().size(), 1);
    QCOMPARE(ds.indexDefs().first().name, QStringLiteral("ixSumm"));
    SortByFieldClick(nullptr); // harmless
}

void tst_GridServices::sortStateOfATwoFieldIndexIsNone() {
    ClientDataSet ds;
    test::fillOperations(ds);
    ds.addIndex("ix2", "Name;Summ");
    ds.setIndexName("ix2");
    // Name leads the index, but an index over two fields counts as no sort state for either title;
    // a null field also gives 0.
    QCOMPARE(FieldSortState(ds.fieldByName("Name")), 0);
    QCOMPARE(FieldSortState(nullptr), 0);
}

void tst_GridServices::sortingACalculatedFieldDropsTheIndex() {
    ClientDataSet ds;
    test::fillOperations(ds);
    SortByFieldClick(ds.fieldByName("Name"));
    // The earlier click leaves an index on Name, so an empty index name proves that it was
    // dropped. The controls must be enabled again on this path too, or the grid would stop
    // following the data set.
    SortByFieldClick(ds.fieldByName("Calc"));
    QVERIFY(ds.indexName().isEmpty());
    QVERIFY(!ds.controlsDisabled());
}

void tst_GridServices::sortGridByColumnKeepsTheRecordOnItsLine() {
    ClientDataSet ds;
    test::fillOperations(ds, 60);
    DataGrid grid;
    grid.resize(400, 300);
    grid.setDataSet(&ds);
    grid.setColumns(
        {gridColumn("id_Oper", "Код"), gridColumn("Name", "Название"), gridColumn("Summ", "Сумма")});
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    ds.setRecNo(30);
    grid.view()->verticalScrollBar()->setValue(29); // the record on the top line
    SortGridByColumn(&grid, 2, "id_Oper");
    QCOMPARE(ds.fieldByName("id_Oper")->asInteger(), 30);
    QCOMPARE(grid.view()->rowAt(0), ds.currentRow());
    QCOMPARE(grid.sortKeys(), (QVector<DataGridSortKey>{{2, false}}));
    // The second call reverses the order: of 60 records the one that stood 30th is now 60 - 30 + 1
    // = 31st. Its record number changes, yet it must stay current and on the top line.
    SortGridByColumn(&grid, 2, "id_Oper");
    QCOMPARE(ds.fieldByName("id_Oper")->asInteger(), 30);
    QCOMPARE(ds.recNo(), 31);
    QCOMPARE(grid.sortKeys(), (QVector<DataGridSortKey>{{2, true}}));
    QCOMPARE(grid.view()->rowAt(0), ds.currentRow());
}

void tst_GridServices::columnSum_data() {
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<bool>("allowText");
    QTest::addColumn<bool>("nullSumm");
    QTest::addColumn<Value>("sum");
    // Display positions: 0 id_Oper, 1 Summ, 2 Name, 3 Summ (hidden); rows 1..3 hold keys 2..4.
    QTest::newRow("numbers") << 0 << 1 << false << false << Value(2 + 3 + 4 + 3.0 + 4.5 + 6.0);
    QTest::newRow("text column: null") << 1 << 2 << false << false << Value();
    QTest::newRow("text column skipped") << 1 << 2 << true << false << Value(13.5);
    QTest::newRow("hidden column skipped") << 1 << 3 << true << false << Value(13.5);
    // The sum is taken row by row: row 1 adds 3.0, its text and hidden columns are passed over,
    // and position 4 does not exist, which ends the whole sum. Going column by column would have
    // reached 13.5 first.
    QTest::newRow("beyond the columns keeps the sum so far") << 1 << 7 << true << false << Value(3.0);
    // Null values in a numeric column give 0, whereas a text column that is not allowed gives
    // null; callers can tell the two apart.
    QTest::newRow("all values null give 0") << 1 << 1 << false << true << Value(0.0);
}

void tst_GridServices::columnSum() {
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(bool, allowText);
    QFETCH(bool, nullSumm);
    QFETCH(Value, sum);
    ClientDataSet ds;
    test::fillOperations(ds);
    if (nullSumm) {
        for (ds.first(); !ds.eof(); ds.next()) {
            ds.edit();
            ds.fieldByName("Summ")->clear();
            ds.post();
        }
    }
    DataGrid grid;
    grid.setDataSet(&ds);
    DataGridColumn hidden = gridColumn("Summ", "Скрыто");
    hidden.visible = false;
    grid.setColumns({gridColumn("id_Oper"), gridColumn("Summ"), gridColumn("Name"), hidden});
    GridSelection rect;
    rect.kind = GridSelection::Kind::Rect;
    rect.top = 1;
    rect.bottom = 3;
    rect.left = left;
    rect.right = right;
    // Starts as text, so a service that returns without setting its result is noticed.
    Value result("stale");
    EhGridColumnSum(&grid, rect, allowText, result);
    // Nullness is compared as well, to keep a null result distinct from 0.0.
    QVERIFY2(Value::sameValue(result, sum) && result.isNull() == sum.isNull(),
             qPrintable(result.debugText()));
}

void tst_GridServices::columnSumOfTheCurrentCell() {
    ClientDataSet ds;
    test::fillOperations(ds);
    DataGrid grid;
    grid.setDataSet(&ds);
    grid.setColumns({gridColumn("Name"), gridColumn("Summ")});
    ds.setRecNo(2);
    grid.setCurrentColumn(1);
    Value v;
    // With no selection passed, the grid's own is used; nothing is selected here, so the current
    // cell is summed: 3.0 in row 1, and null once the text column is current.
    EhGridColumnSum(&grid, false, v);
    QCOMPARE(v.toDouble(), 3.0);
    grid.setCurrentColumn(0);
    EhGridColumnSum(&grid, false, v);
    QVERIFY(v.isNull());
    GridSelection records;
    // Selected records have no column range to add up, so the result is null even with text
    // columns allowed.
    records.kind = GridSelection::Kind::Records;
    records.rows = {0, 1};
    EhGridColumnSum(&grid, records, true, v);
    QVERIFY(v.isNull());
}

void tst_GridServices::gridToText_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<QVector<int>>("rows");
    QTest::addColumn<QString>("text");
    const int rect = int(GridSelection::Kind::Rect);
    const int records = int(GridSelection::Kind::Records);
    // Columns: Name, Summ, hidden id_Oper; the current cell is Summ of the second row.
    QTest::newRow("current cell") << int(GridSelection::Kind::None) << 0 << 0 << QVector<int>{}
                                  << test::shown("3.00");
    QTest::newRow("rectangle") << rect << 0 << 1 << QVector<int>{}
                               << "d\t" + test::shown("3.00") + "\r\nc\t" + test::shown("4.50");
    // A hidden column gives no text, but the tab after Summ stays, since Summ is not the right
    // edge of the rectangle. A hidden column between two shown ones adds no second tab, as
    // draggedRectangle() shows.
    QTest::newRow("rectangle with a hidden rightmost column")
        << rect << 0 << 2 << QVector<int>{}
        << "d\t" + test::shown("3.00") + "\t\r\nc\t" + test::shown("4.50") + "\t";
    // Row 3 comes before row 0 because the given order is kept, not the grid's. Each record ends
    // with a line break, while a rectangle has breaks only between its lines.
    QTest::newRow("records in the order of selection")
        << records << 0 << 0 << QVector<int>{3, 0}
        << "b\t" + test::shown("6.00") + "\r\ne\t" + test::shown("1.50") + "\r\n";
}

void tst_GridServices::gridToText() {
    QFETCH(int, kind);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(QVector<int>, rows);
    QFETCH(QString, text);
    ClientDataSet ds;
    test::fillOperations(ds);
    ds.fieldByName("Summ")->setDisplayFormat("0.00");
    DataGrid grid;
    grid.setDataSet(&ds);
    DataGridColumn hidden = gridColumn("id_Oper");
    hidden.visible = false;
    grid.setColumns({gridColumn("Name"), gridColumn("Summ"), hidden});
    ds.setRecNo(2);
    grid.setCurrentColumn(1);
    GridSelection s;
    // The kind travels through the test table as an int and is cast back here.
    s.kind = GridSelection::Kind(kind);
    s.top = 1;
    s.bottom = 2;
    s.left = left;
    s.right = right;
    s.rows = rows;
    QCOMPARE(GridToText(&grid, s), text);
    // Rows other than the current one were read, so the data set must be back on its record.
    QCOMPARE(ds.recNo(), 2);
}

// A whole-grid copy adds a caption line above the records and the footer line below. Name has no
// footer, so the last line opens with a tab before 1.5 + 3 = 4.5.
void tst_GridServices::gridToTextOfEveryRecordWithFooters() {
    ClientDataSet ds;
    test::fillOperations(ds, 2);
    DataGrid grid;
    grid.setDataSet(&ds);
    DataGridColumn summ = gridColumn("Summ", "Сумма");
    summ.footers = {DataGridFooterCell{DataGridFooterCell::Kind::Sum, {}, {}, "0.0"}};
    grid.setColumns({gridColumn("Name", "Название"), summ});
    grid.setFooterRowCount(1);
    GridSelection all;
    all.kind = GridSelection::Kind::All;
    // Values without a format in the general form, the footer in its display format: both as shown.
    QCOMPARE(GridToText(&grid, all), QStringLiteral("Название\tСумма\r\nb\t") + test::shown("1.5") +
                                         "\r\na\t3\r\n\t" + test::shown("4.5") + "\r\n");
}

void tst_GridServices::advGridSumReadsDecimalCommas() {
    StringGrid grid;
    grid.setColCount(2);
    grid.setRowCount(3);
    grid.setCell(0, 0, "1 234,5");
    grid.setCell(1, 0, "0.25");
    grid.setCell(0, 1, "abc");
    grid.setCell(1, 1, "2,25");
    grid.setCell(0, 2, "100");
    // Takes in columns 0 and 1 of rows 0 and 1, so the 100 in row 2 stays out. Cells are set by
    // column, then row. The text "abc" adds nothing, a space may group digits, and both comma and
    // point serve as the decimal mark: 1237 in all.
    grid.selectRect(QRect(0, 0, 2, 2));
    QCOMPARE(AdvGridColumnSum(&grid), 1234.5 + 0.25 + 2.25);
}

void tst_GridServices::mouseCell() {
    ClientDataSet ds;
    test::fillOperations(ds);
    DataGrid grid;
    grid.resize(400, 300);
    grid.setDataSet(&ds);
    grid.setColumns({gridColumn("Name"), gridColumn("Summ")});
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTableView* view = grid.view();
    const QRect cell = view->visualRect(grid.model()->index(2, 1));
    // visualRect() answers in viewport coordinates, but GridMouseCell() expects those of the grid
    // widget, which also holds the title row.
    const QPoint inGrid = view->viewport()->mapTo(&grid, cell.center());
    int column = -5, row = -5;
    GridMouseCell(&grid, inGrid.x(), inGrid.y(), column, row);
    QCOMPARE(column, 1);
    QCOMPARE(row, 2);
    // The last pixel of the 400 by 300 grid lies on no cell, and both outputs must be set to -1
    // instead of keeping the earlier 1 and 2.
    GridMouseCell(&grid, 399, 299, column, row);
    QCOMPARE(column, -1);
    QCOMPARE(row, -1);
}

void tst_GridServices::selectionOfAMultiSelectGrid() {
    ClientDataSet ds;
    test::fillOperations(ds);
    DataGrid grid;
    grid.setDataSet(&ds);
    grid.setColumns({gridColumn("Name"), gridColumn("Summ")});
    grid.setMultiSelect(true);
    grid.selectRows({1});
    // Record 2 is row 1, the very row selected. One selected row that is also current is treated
    // as no selection, so the copy gives the current cell and not the record.
    ds.setRecNo(2);
    grid.setCurrentColumn(0);
    QCOMPARE(GridSelectionOf(&grid).kind, GridSelection::Kind::None); // the clicked row alone
    QCOMPARE(GridToText(&grid), QStringLiteral("d"));
    grid.selectRows({0, 3});
    QCOMPARE(GridToText(&grid), "e\t" + test::shown("1.5") + "\r\nb\t6\r\n");
    // Begins as 1, so the null must come from the call.
    Value sum(1);
    EhGridColumnSum(&grid, true, sum);
    QVERIFY(sum.isNull());
}

void tst_GridServices::draggedRectangle_data() {
    QTest::addColumn<bool>("multiSelect");
    QTest::newRow("single-select grid") << false;
    QTest::newRow("multi-select grid") << true;
}

// Would catch a dragged rectangle that the services read as records or as the current cell, a hidden
// column inside it that adds a cell, or a click that leaves it in force.
void tst_GridServices::draggedRectangle() {
    QFETCH(bool, multiSelect);
    ClientDataSet ds;
    test::fillOperations(ds);
    DataGrid grid;
    grid.resize(500, 300);
    grid.setDataSet(&ds);
    DataGridColumn hidden = gridColumn("id_Oper");
    hidden.visible = false;
    grid.setColumns({gridColumn("Name"), hidden, gridColumn("Summ"), gridColumn("DateOper")});
    grid.setMultiSelect(multiSelect);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTableView* view = grid.view();
    QWidget* vp = view->viewport();
    // Gives the centre of a cell in viewport coordinates, which is where the mouse events are
    // sent. The column is the model index, so hidden column 1 is counted.
    const auto cell = [&](int row, int column) {
        return view->visualRect(grid.model()->index(row, column)).center();
    };

    // The drag runs from the lower right to the upper left, so the service must put the edges in
    // order: left 0, top 1, right 2, bottom 2.
    QTest::mousePress(vp, Qt::LeftButton, {}, cell(2, 2));
    QTest::mouseMove(vp, cell(1, 2));
    QTest::mouseMove(vp, cell(1, 0));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, cell(1, 0));
    const GridSelection s = GridSelectionOf(&grid);
    QCOMPARE(int(s.kind), int(GridSelection::Kind::Rect));
    QCOMPARE(QRect(QPoint(s.left, s.top), QPoint(s.right, s.bottom)), QRect(QPoint(0, 1), QPoint(2, 2)));
    // A drag must not select records in a multi-select grid either, or the services would copy
    // whole rows.
    QVERIFY(grid.selectedRows().isEmpty());
    QVERIFY(grid.selectedKeys().isEmpty());
    QCOMPARE(GridToText(&grid), "d\t3\r\nc\t" + test::shown("4.5"));
    Value sum;
    EhGridColumnSum(&grid, true, sum);
    // Rows 1 and 2 give 3 + 4.5; the names are skipped because text is allowed.
    QCOMPARE(sum.toDouble(), 7.5);
    EhGridColumnSum(&grid, false, sum);
    QVERIFY(sum.isNull()); // the name column is text

    // A plain click drops the rectangle. In the multi-select grid too, the clicked row alone
    // counts as the current cell, so only "b" is copied.
    QTest::mouseClick(vp, Qt::LeftButton, {}, cell(3, 0));
    QCOMPARE(int(GridSelectionOf(&grid).kind), int(GridSelection::Kind::None));
    QCOMPARE(GridToText(&grid), QStringLiteral("b"));
    if (!multiSelect)
        return;
    // Ctrl adds row 0 to row 3, already selected by the click before. The rows are reported in
    // grid order, 0 then 3, not in the order clicked, and whole records are copied, dates
    // included.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, cell(0, 2));
    const GridSelection records = GridSelectionOf(&grid);
    QCOMPARE(int(records.kind), int(GridSelection::Kind::Records));
    QCOMPARE(records.rows, (QVector<int>{0, 3}));
    QCOMPARE(GridToText(&grid), "e\t" + test::shown("1.5") + "\t01.01.2024\r\nb\t6\t04.01.2024\r\n");
}

RAVEL_TEST_MAIN(tst_GridServices)

} // namespace tst_gridservices

#include "tst_gridservices.moc"
