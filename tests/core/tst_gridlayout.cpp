/*
 * Checks that grid layouts written to the user settings store come back into a newly built grid:
 * widths, visibility, order, sorting and frozen columns. The tests configure a grid over the
 * fixture's rows, save it, and load it into another grid, or they write the stored values by hand
 * through RegistryKey to set up cases that a save would not produce. Where a restart matters, the
 * store is flushed and reloaded between the two halves. The store and the designated layout host
 * outlive a single test, so init() and cleanup() give each test its own directory and clear the
 * host.
 */
#include "core/TDM.h"
#include "core/grid/GridServices.h"
#include "core/settings/GridLayout.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/grid/StringGrid.h"
#include "tests/core/GridFixture.h"
#include "tests/support/TestMain.h"

#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_gridlayout {

using namespace ravel;
using test::gridColumn;

// Shared by all the tests here, so nothing but the fresh directory from init() keeps one test's
// values out of the next.
const QString kKey = QStringLiteral("\\Test\\TArcList\\grdList");

// Flushing has to come first: reload() rereads the store, and values not yet written would be
// missing. A failed QVERIFY returns from this helper alone, so the calling test is marked as
// failed but still runs on.
void restart() {
    QVERIFY(UserStore::current().flush());
    UserStore::current().reload();
}

// Tests address these columns by index: 0 is the key, 1 the name, 2 the sum, 3 the date. Captions
// matter as well as field names, because the Eh layout stores its values under the caption
// (Column_Сумма) and the plain layout under the field (Column_Summ).
QVector<DataGridColumn> operationColumns() {
    return {gridColumn("id_Oper", "Код", 50), gridColumn("Name", "Название", 120),
            gridColumn("Summ", "Сумма", 80), gridColumn("DateOper", "Дата", 90)};
}

class tst_GridLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void ehLayoutSurvivesARestart();
    void storedWidthOfAFittedColumnStillWidens();
    void ehLayoutOfRepeatedCaptionsIsShared();
    void laterColumnTakesASharedPosition();
    void plainLayoutRestoresTheLastUsableIndex();
    void ehLayoutKeyOfTheDesignatedHost();
    void ehLayoutKeepsTheFrozenCount_data();
    void ehLayoutKeepsTheFrozenCount();
    void stringGridWidths();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// QtTest runs this before every test function and every data row, so a row that saves nothing
// starts from an empty directory.
void tst_GridLayout::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    UserStore::setCurrentDirectory(m_dir->path());
}

// The store is pointed away from the directory before m_dir.reset() deletes it. The host is
// cleared because a name left set could change the key used by later tests.
void tst_GridLayout::cleanup() {
    UserStore::setCurrentDirectory(QString());
    SetEhGridLayoutHost(QString());
    m_dir.reset();
}

void tst_GridLayout::ehLayoutSurvivesARestart() {
    {
        ClientDataSet ds;
        test::fillOperations(ds);
        DataGrid grid;
        grid.setDataSet(&ds);
        grid.setColumns(operationColumns());
        grid.setColumnWidth(1, 211);
        grid.setColumnVisible(0, false);
        // The order becomes date, key, name, sum. The hidden key column still counts, which is why
        // its position is expected to be 1 after the load.
        grid.moveColumn(3, 0); // the date first
        SortByFieldClick(ds.fieldByName("Summ"));
        SortByFieldClick(ds.fieldByName("Summ")); // descending
        SaveEhGridLayout(&grid, kKey);
    }
    restart();
    ClientDataSet ds;
    test::fillOperations(ds);
    DataGrid grid;
    grid.setDataSet(&ds);
    grid.setColumns(operationColumns());
    LoadEhGridLayout(&grid, kKey);
    QCOMPARE(grid.columnWidth(1), 211);
    QVERIFY(!grid.isColumnVisible(0));
    QCOMPARE(grid.columnPosition(3), 0);
    QCOMPARE(grid.columnPosition(0), 1);
    QCOMPARE(ds.indexName(), QStringLiteral("ixSumm"));
    // State 1 means descending and 2 ascending, so the first record must then be the one with the
    // largest sum, key 5. In the sort key below, 2 is the column index and true means descending.
    QCOMPARE(FieldSortState(ds.fieldByName("Summ")), 1);
    ds.first();
    QCOMPARE(ds.fieldByName("id_Oper")->asInteger(), 5);
    QCOMPARE(grid.sortKeys(), (QVector<DataGridSortKey>{{2, true}}));
}

// The archive stored its columns as fitted to a period without offsets ("Зачтено|Сумма" 65 px wide); read
// back over rows that have them, the column kept 65 px and showed "10 000…".
void tst_GridLayout::storedWidthOfAFittedColumnStillWidens() {
    {
        RegistryKey key(kKey, true);
        key.writeInteger("Column_Название", 40);
        key.writeInteger("Column_Сумма", 60);
    }
    ClientDataSet ds;
    test::fillOperations(ds);
    DataGrid grid;
    grid.setDataSet(&ds);
    // The name column is given no width of its own, while the sum column asks for 80. Only the
    // first has to outgrow its stored 40 to show its text; the second must merely not fall below
    // the stored 60.
    grid.setColumns(
        {gridColumn("id_Oper", "Код"), gridColumn("Name", "Название"), gridColumn("Summ", "Сумма", 80)});
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    LoadEhGridLayout(&grid, kKey);
    const QFontMetrics fm = grid.view()->fontMetrics();
    QVERIFY(grid.columnWidth(1) > fm.horizontalAdvance(ds.fieldByName("Name")->asString()));
    // The window's own width, stored narrower: where the column starts, widened to its sums if need be.
    QVERIFY(grid.columnWidth(2) >= 60);

    // A record added after the load must widen the column again, so the stored width may not
    // become a fixed one.
    const QString longer = QStringLiteral("ООО «Торговый дом на Заречной»");
    ds.append();
    ds.fieldByName("Name")->setValue(longer);
    ds.post();
    QVERIFY(grid.columnWidth(1) > fm.horizontalAdvance(longer));
}

void tst_GridLayout::ehLayoutOfRepeatedCaptionsIsShared() {
    ClientDataSet ds;
    test::fillOperations(ds);
    DataGrid grid;
    grid.setDataSet(&ds);
    // Equal captions give one value name, Column_Сумма, for both columns: 50 is written first and
    // 90 replaces it.
    grid.setColumns({gridColumn("id_Oper", "Сумма", 50), gridColumn("Summ", "Сумма", 90)});
    SaveEhGridLayout(&grid, kKey);
    QCOMPARE(RegistryKey(kKey, false).readInteger("Column_Сумма"), 90); // the last written wins

    // Widths unlike the stored one, so that 90 in both columns can come only from the load.
    grid.setColumnWidth(0, 10);
    grid.setColumnWidth(1, 20);
    LoadEhGridLayout(&grid, kKey);
    QCOMPARE(grid.columnWidth(0), 90);
    QCOMPARE(grid.columnWidth(1), 90);
}

void tst_GridLayout::laterColumnTakesASharedPosition() {
    {
        RegistryKey key(kKey, true);
        // Both columns claim position 0, and the sum column, later in the grid, must end up there.
        // The date column keeps position 3.
        key.writeInteger("IndexColumn_Название", 0);
        key.writeInteger("IndexColumn_Сумма", 0);
        key.writeInteger("IndexColumn_Дата", 99); // beyond the columns: ignored
    }
    ClientDataSet ds;
    test::fillOperations(ds);
    DataGrid grid;
    grid.setDataSet(&ds);
    grid.setColumns(operationColumns());
    LoadEhGridLayout(&grid, kKey);
    QCOMPARE(grid.columnPosition(2), 0);
    QCOMPARE(grid.columnPosition(3), 3);
}

void tst_GridLayout::plainLayoutRestoresTheLastUsableIndex() {
    ClientDataSet ds;
    test::fillOperations(ds);
    DataGrid grid;
    grid.setDataSet(&ds);
    grid.setColumns(operationColumns());
    grid.setColumnWidth(2, 133);
    // The third argument names the descending fields. Definitions are numbered from 0 in the order
    // added, so ixTwo is stored as IndexDefs_Fields3 and ixCalc as number 1.
    ds.addIndex("ixName", "Name", "Name");
    ds.addIndex("ixCalc", "Calc");
    ds.addIndex("ixGone", "Gone");
    ds.addIndex("ixTwo", "Name;Summ");
    SaveGridLayout(&grid, kKey);
    {
        RegistryKey key(kKey, false);
        QCOMPARE(key.readInteger("Column_Summ"), 133);
        QCOMPARE(key.readString("IndexDefs_Fields3"), QStringLiteral("Name;Summ"));
        QVERIFY(!key.readBool("IndexDefs_Descending1"));
    }
    restart();

    ClientDataSet other;
    test::fillOperations(other);
    other.addIndex("ixKept", "Summ");
    DataGrid grid2;
    grid2.setDataSet(&other);
    grid2.setColumns(operationColumns());
    LoadGridLayout(&grid2, kKey);
    QCOMPARE(grid2.columnWidth(2), 133);
    // A calculated, missing or two-field index is skipped; the name index replaces every definition.
    QCOMPARE(other.indexDefs().size(), 1);
    QCOMPARE(other.indexName(), QStringLiteral("ixName"));
    // ixName sorts its field downwards and comes back so.
    QCOMPARE(FieldSortState(other.fieldByName("Name")), 1);

    // Only unusable indexes saved: the current index stays.
    {
        RegistryKey key(kKey + "\\Other", true);
        key.writeString("IndexDefs_Fields0", "Calc");
    }
    // The index is deselected before its definition is cleared, then ixKept is made current, so a
    // load that finds nothing usable has something to preserve.
    other.setIndexName("");
    other.clearIndexes();
    other.addIndex("ixKept", "Summ");
    other.setIndexName("ixKept");
    LoadGridLayout(&grid2, kKey + "\\Other");
    QCOMPARE(other.indexName(), QStringLiteral("ixKept"));
}

void tst_GridLayout::ehLayoutKeepsTheFrozenCount_data() {
    QTest::addColumn<bool>("saved");
    QTest::newRow("layout moves the columns") << true;
    QTest::newRow("no layout saved") << false;
}

// Would catch a load that leaves the grid unfrozen, or frozen over the columns that stood first before
// the move.
void tst_GridLayout::ehLayoutKeepsTheFrozenCount() {
    QFETCH(bool, saved);
    if (saved) {
        RegistryKey key(kKey, true);
        key.writeInteger("IndexColumn_Дата", 0);
        key.writeInteger("IndexColumn_Сумма", 1);
    }
    ClientDataSet ds;
    test::fillOperations(ds);
    DataGrid grid;
    grid.setDataSet(&ds);
    grid.setColumns(operationColumns());
    grid.setFrozenColumns(2);
    LoadEhGridLayout(&grid, kKey);
    QCOMPARE(grid.frozenColumns(), 2);
    QTableView* frozen = grid.frozenView();
    QVERIFY(frozen);
    QVector<int> shown;
    // The loop asks by column index, not by position, so the list is ascending: with the date
    // first and the sum second it reads {2, 3}, not {3, 2}.
    for (int c = 0; c < grid.columnCount(); ++c) {
        if (!frozen->isColumnHidden(c))
            shown.append(c);
    }
    QCOMPARE(shown, saved ? (QVector<int>{2, 3}) : (QVector<int>{0, 1}));
}

void tst_GridLayout::ehLayoutKeyOfTheDesignatedHost() {
    TDM dm;
    // The key function is not handed dm, yet it follows the HostName set on it at the time of each
    // call. Host names match regardless of case, and the upper-case name is appended with no
    // separator.
    dm.settings.HostName = "Srv-Main";
    QCOMPARE(EhGridLayoutKey(kKey), kKey); // no designated host
    SetEhGridLayoutHost("srv-main");
    QCOMPARE(EhGridLayoutKey(kKey), kKey + "SRV-MAIN");
    dm.settings.HostName = "other";
    QCOMPARE(EhGridLayoutKey(kKey), kKey);
}

void tst_GridLayout::stringGridWidths() {
    {
        StringGrid grid;
        grid.setColCount(3);
        grid.setColWidth(0, 40);
        grid.setColWidth(2, 140);
        SaveGridColWidths(&grid, kKey);
    }
    restart();
    StringGrid grid;
    // One column more than was saved: column 3 has no stored width and must keep its 55.
    grid.setColCount(4);
    grid.setColWidth(3, 55);
    LoadGridColWidths(&grid, kKey);
    QCOMPARE(grid.colWidth(0), 40);
    QCOMPARE(grid.colWidth(2), 140);
    QCOMPARE(grid.colWidth(3), 55);
}

RAVEL_TEST_MAIN(tst_GridLayout)

} // namespace tst_gridlayout

#include "tst_gridlayout.moc"
