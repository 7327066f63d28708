/*
 * Tests TGridDate, a model of a grid's columns, and TASGProp, the dialog that lets the user order
 * and hide them. The model keeps its columns by ColNum and derives VisibleColumns from them;
 * currency columns follow the lead columns in pairs. Layouts are written to and read from
 * UserStore, which init points at a temporary directory. Dialog tests queue a script first,
 * because ShowASGProp returns only after the dialog has closed.
 */
#include "core/grid/TASGProp.h"
#include "core/grid/TGridDate.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/grid/StringGrid.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace tst_tgriddate {

using namespace ravel;
using ravel::test::child;

const QString kKey = QStringLiteral("\\Test\\TAccCard\\grd");

QStringList names(const QVector<TColObj*>& cols) {
    QStringList out;
    for (const TColObj* c : cols)
        out << c->Name;
    return out;
}

QVector<int> numbers(const TGridDate& m) {
    QVector<int> out;
    for (const auto& c : m.Columns)
        out << c->ColNum;
    return out;
}

class tst_TGridDate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void currencyColumns();
    void addColumnNumbers();
    void layoutRoundTrip();
    void loadOfAnEmptyKeyRebuildsTheVisibleList();
    void dialogRenumbersInTheOrderShown();
    void dialogCancelChangesNothing();

private:
    // Each test gets its own directory, so a layout saved by one cannot be loaded by another.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_TGridDate::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    UserStore::setCurrentDirectory(m_dir->path());
}

void tst_TGridDate::cleanup() {
    // The store is pointed away before the directory is deleted, so it does not keep a path that
    // no longer exists.
    UserStore::setCurrentDirectory(QString());
    m_dir.reset();
}

void tst_TGridDate::currencyColumns() {
    TGridDate m;
    m.LastLeadCol = 3;
    m.AddCurrency(643, "RUB", {}, {}, {}, {});
    m.AddCurrency(840, "USD", {}, {}, {}, {});
    // The first currency starts right after the lead columns, at 3 + 1 = 4, and takes two columns:
    // true asks for the first, false for the second. The next currency therefore has 6 and 7, and
    // an unknown id gives -1.
    QCOMPARE(m.CurrencyColIndex(643, true), 4);
    QCOMPARE(m.CurrencyColIndex(643, false), 5);
    QCOMPARE(m.CurrencyColIndex(840, true), 6);
    QCOMPARE(m.CurrencyColIndex(840, false), 7);
    QCOMPARE(m.CurrencyColIndex(978, true), -1);
    m.AddCurrency(643, "RUB2", {}, {}, {}, {});
    QCOMPARE(m.CurrencyColIndex(643, true), 8); // the last one with the id
    m.AddColumn(-1, "a", "A", true);
    m.AddColumn(-1, "b", "B", false);
    // One visible column plus two for each of three currencies makes 7; the hidden column is not
    // counted.
    QCOMPARE(m.ColumnCount(), 1 + 2 * 3);
    m.Clear();
    QCOMPARE(m.CurrencyCount(), 0);
    QCOMPARE(m.ColumnCount(), 0);
}

void tst_TGridDate::addColumnNumbers() {
    TGridDate m;
    m.AddColumn(7, "a", "A", true);
    m.AddColumn(2, "b", "B", true);
    m.AddColumn(5, "c", "C", false);
    // A number of -1 asks the model to choose. With three columns present it gives 4, not one past
    // the highest number, and the column is sorted in between 2 and 5.
    TColObj* d = m.AddColumn(-1, "d", "D", true);
    QCOMPARE(d->ColNum, 4);
    QCOMPARE(d->Owner, &m);
    QCOMPARE(numbers(m), (QVector<int>{2, 4, 5, 7}));
    QVERIFY(m.IsColumnVisible("d"));
    QVERIFY(!m.IsColumnVisible("C"));
    QVERIFY(!m.IsColumnVisible("Z"));
}

void tst_TGridDate::layoutRoundTrip() {
    StringGrid grid;
    grid.setColCount(8);
    grid.setFixedCols(1);
    {
        TGridDate m;
        m.Grid = &grid;
        m.LastLeadCol = 1;
        m.AddColumn(0, "Приход", "In", true)->GridColumn = 4;
        m.AddColumn(1, "Расход", "Out", true);
        m.AddColumn(2, "Остаток", "Rest", true);
        grid.setColWidth(1, 77);
        grid.setColWidth(4, 66);
        // These are plain field assignments, so the columns keep their places until SaveLayout
        // sorts them; Column(2) on the next line is still "Rest".
        m.Column(0)->ColNum = 2;
        m.Column(2)->ColNum = 0;
        m.Column(1)->Visible = false;
        m.SaveLayout(kKey);
        QCOMPARE(names(m.VisibleColumns), (QStringList{"Rest", "In"}));
    }
    // Flushing and reloading make the second model read what was written out, not what the store
    // still held in memory.
    QVERIFY(UserStore::current().flush());
    UserStore::current().reload();
    // The widths are spoiled on purpose, so 77 and 66 can only return through LoadLayout.
    grid.setColWidth(1, 10);
    grid.setColWidth(4, 10);
    TGridDate m;
    m.Grid = &grid;
    m.LastLeadCol = 1;
    // The second model starts with the default order and visibility, so the order Rest, In and the
    // hidden Out below must come from the saved layout.
    m.AddColumn(0, "Приход", "In", true)->GridColumn = 4;
    m.AddColumn(1, "Расход", "Out", true);
    m.AddColumn(2, "Остаток", "Rest", true);
    QVERIFY(m.LoadLayout(kKey));
    QCOMPARE(grid.colWidth(1), 77);
    QCOMPARE(grid.colWidth(4), 66);
    QCOMPARE(names(m.VisibleColumns), (QStringList{"Rest", "In"}));
    QCOMPARE(m.VisibleColumnCount(), 2);
    QCOMPARE(m.Column(0)->Name, QStringLiteral("Rest"));
}

void tst_TGridDate::loadOfAnEmptyKeyRebuildsTheVisibleList() {
    TGridDate m;
    m.AddColumn(1, "b", "B", true);
    m.AddColumn(0, "a", "A", true);
    // Emptied by hand to show that LoadLayout rebuilds the list in ColNum order and reports
    // success even when nothing was saved under the key.
    m.VisibleColumns.clear();
    QVERIFY(m.LoadLayout(kKey + "\\Empty"));
    QCOMPARE(names(m.VisibleColumns), (QStringList{"A", "B"}));
}

void tst_TGridDate::dialogRenumbersInTheOrderShown() {
    TGridDate m;
    m.AddColumn(10, "Первая", "A", true);
    m.AddColumn(20, "Вторая", "B", false);
    m.AddColumn(30, "Третья", "C", true);
    ModalScript script;
    QStringList shown;
    bool topEnabledAtFirst = true;
    script.add([&](QDialog& d) {
        auto* dlg = qobject_cast<TASGProp*>(&d);
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Колонки"));
        QListWidget* list = child<QListWidget>(dlg, "ListBox1");
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text() + (list->item(i)->checkState() ? "+" : "-");
        list->setCurrentRow(0);
        topEnabledAtFirst = child<QToolButton>(dlg, "sbtTop")->isEnabled();
        // The button is disabled for the first row, so this click must not move anything.
        child<QToolButton>(dlg, "sbtTop")->click(); // nothing above the first
        child<QToolButton>(dlg, "sbtDown")->click();
        // Two steps down turn Первая, Вторая, Третья into Вторая, Третья, Первая, and the
        // selection follows the moved row to index 2.
        child<QToolButton>(dlg, "sbtDown")->click(); // "Первая" is last now
        QVERIFY(!child<QToolButton>(dlg, "sbtDown")->isEnabled());
        QCOMPARE(list->currentRow(), 2);
        child<QPushButton>(dlg, "btnCheckAll")->click();
        child<QPushButton>(dlg, "btnOk")->click();
    });
    QVERIFY(ShowASGProp(&m, "Колонки"));
    QCOMPARE(shown, (QStringList{"Первая+", "Вторая-", "Третья+"}));
    QVERIFY(!topEnabledAtFirst);
    // OK replaces 10, 20 and 30 with the positions in the list. Check all has also made B visible,
    // so the visible order is B, C, A.
    QCOMPARE(numbers(m), (QVector<int>{0, 1, 2}));
    QCOMPARE(names(m.VisibleColumns), (QStringList{"B", "C", "A"}));
}

void tst_TGridDate::dialogCancelChangesNothing() {
    TGridDate m;
    m.AddColumn(5, "a", "A", true);
    m.AddColumn(9, "b", "B", false);
    ModalScript script;
    script.add([](QDialog& d) {
        auto* dlg = qobject_cast<TASGProp*>(&d);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Настройка"));
        child<QPushButton>(dlg, "btnUncheckAll")->click();
        child<QPushButton>(dlg, "btnCancel")->click();
    });
    // An empty title makes the dialog use its own, "Настройка", which the script checks.
    QVERIFY(!ShowASGProp(&m, QString()));
    // Neither the numbers nor the visibility may change before OK: A stays visible although the
    // dialog had unchecked it.
    QCOMPARE(numbers(m), (QVector<int>{5, 9}));
    QVERIFY(m.IsColumnVisible("A"));
}

RAVEL_TEST_MAIN(tst_TGridDate)

} // namespace tst_tgriddate

#include "tst_tgriddate.moc"
