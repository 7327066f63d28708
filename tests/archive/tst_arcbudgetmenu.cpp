/*
 * Drives the aSetBJItem action of a hosted TfArc and checks its effect in the server's tables.
 * Before a test, the settings are pointed at a temporary directory, the fixture is started and the
 * global options are reset. A test then opens the frame, sets the global SelectBJTreeNode hook or
 * leaves it unset, triggers the action and reads BJ_OperRel through SQL. The hook outlives a
 * single frame, so cleanup clears it first and then takes down the widgets, the fixture and the
 * store in that order.
 */
#include "archive/frame/ArcBudgetMenu.h"
#include "archive/frame/TfArc.h"
#include "core/Openers.h"
#include "core/model/OptionFlags.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "tests/archive/ArcFrameHost.h"
#include "tests/archive/ArcOperFixture.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace tst_arcbudgetmenu {

using namespace ravel;

// "Выбрать статью бюджета" of the archive frame over the trade business's two budgets (ArcOperFixture):
// its sub-items, and an item given to the finance operations of the current and the selected rows.

class Host : public QWidget {
    Q_OBJECT
};

// Gives the first visible row of an operation, or -1 when no row shows it. An operation can fill
// several rows, as the transfer does, so one call is not enough to select both of its sides.
int rowOf(ClientDataSet& ds, qint64 oper) {
    for (int row = 0; row < ds.visibleRowCount(); ++row)
        if (ds.valueAt(row, ds.fieldIndex("id_Oper")).toInt() == oper)
            return row;
    return -1;
}

class tst_ArcBudgetMenu : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void subItemsFollowTheBusinessBudgets();
    void itemGoesToTheFinanceOperationsOfTheRows_data();
    void itemGoesToTheFinanceOperationsOfTheRows();
    void withoutTheChooserNothingIsAsked();

private:
    TfArc* openFrame();
    // MAX over no lines is NULL, which COALESCE turns into 0, so 0 stands for an operation without
    // an item in that budget.
    qint64 itemOf(qint64 oper, qint64 budget) {
        return f.count("SELECT COALESCE(MAX(id_BJ_Item), 0) FROM BJ_OperRel "
                       "WHERE id_Oper = ? AND id_BJ_Obj = ?",
                       {oper, budget});
    }

    ArcOperFixture f;
    Host* m_host = nullptr;
    std::unique_ptr<QTemporaryDir> m_store;
};

void tst_ArcBudgetMenu::init() {
    // Layouts go to a store of the test's own.
    m_store = std::make_unique<QTemporaryDir>();
    UserStore::setCurrentDirectory(m_store->path());
    f.start();
    Options() = OptionFlags{};
    m_host = new Host;
}

void tst_ArcBudgetMenu::cleanup() {
    // The hook set by a test captures that test's local list by reference, so it must not outlive
    // the test. withoutTheChooserNothingIsAsked also needs it unset.
    Openers::get().SelectBJTreeNode.reset();
    delete m_host;
    f.stop();
    UserStore::setCurrentDirectory(QString());
    m_store.reset();
}

TfArc* tst_ArcBudgetMenu::openFrame() {
    return test::hostArcFrame(m_host);
}

void tst_ArcBudgetMenu::subItemsFollowTheBusinessBudgets() {
    TfArc* frame = openFrame();
    QAction* item = frame->actions().aSetBJItem;
    QVERIFY(item->isEnabled());
    QVERIFY(item->menu());
    QStringList captions;
    for (QAction* a : item->menu()->actions())
        captions << a->text();
    QCOMPARE(captions, (QStringList{"Бюджет года", "Бюджет проекта"}));
    // One budget: the item itself chooses it, without sub-items.
    f.server->exec("UPDATE BJ_Obj SET Disabled = 1 WHERE id_BJ_Obj = 2");
    // Setting the same business again makes the frame take in the budgets just changed on the
    // server.
    frame->SetBusiness(Value(ArcOperFixture::Trade));
    QVERIFY(!item->menu());
    QVERIFY(item->isEnabled());
    // None: nothing to choose.
    f.server->exec("UPDATE BJ_Obj SET Disabled = 1");
    frame->SetBusiness(Value(ArcOperFixture::Trade));
    QVERIFY(!item->isEnabled());
}

void tst_ArcBudgetMenu::itemGoesToTheFinanceOperationsOfTheRows_data() {
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("confirmed") << true;
    QTest::newRow("declined") << false;
}

void tst_ArcBudgetMenu::itemGoesToTheFinanceOperationsOfTheRows() {
    QFETCH(bool, confirmed);
    TfArc* frame = openFrame();
    DataGrid* grid = test::child<DataGrid>(frame, "RxDBGrid1");
    ClientDataSet& ds = *grid->dataSet();
    QList<qint64> asked;
    Openers::get().SelectBJTreeNode.set([&asked](Value& node, QString& name, qint64 budget, const Value&) {
        asked << budget;
        node = Value(qint64(2));
        name = QStringLiteral("Зарплата");
        return true;
    });
    // The current row a payment (4), selected: the expense (7), the purchase (3, a ware operation), the
    // transfer's two sides (8).
    grid->setCurrentRow(rowOf(ds, 4));
    QVector<int> selected{rowOf(ds, 7), rowOf(ds, 3)};
    // rowOf would give only one side of the transfer. The loop adds both, so operation 8 is
    // selected twice and must still be handled once.
    for (int row = 0; row < ds.visibleRowCount(); ++row)
        if (ds.valueAt(row, ds.fieldIndex("id_Oper")).toInt() == 8)
            selected << row;
    grid->selectRows(selected);
    const qint64 linesBefore = f.count("SELECT COUNT(*) FROM BJ_OperRel");

    MessageScript boxes;
    // The answer is queued before the trigger, because the question is asked and answered within
    // trigger().
    boxes.answer(confirmed ? MessageButton::Yes : MessageButton::No);
    frame->actions().aSetBJItem->menu()->actions().first()->trigger();
    QCOMPARE(asked, QList<qint64>{1});
    QCOMPARE(boxes.log().size(), 1);
    QCOMPARE(boxes.log().first().caption, QString("Подтвердите действие"));
    QCOMPARE(boxes.log().first().text, QString("Назначить финансовым операциям статью \"Зарплата\"?"));
    for (qint64 oper : {4, 7, 8})
        QCOMPARE(itemOf(oper, 1), confirmed ? qint64(2) : qint64(0));
    QCOMPARE(itemOf(3, 1), qint64(0));
    // Budget 2 gets nothing: the item goes only to the budget whose sub-item was triggered.
    QCOMPARE(itemOf(4, 2), qint64(0));
    // When confirmed, the rows of four operations give three new lines: 4, 7 and 8 get one each,
    // with the transfer's two rows sharing one, and purchase 3 gets none. When declined, the count
    // stays as it was.
    QCOMPARE(f.count("SELECT COUNT(*) FROM BJ_OperRel"), linesBefore + (confirmed ? 3 : 0));
}

// A program without the budgets' chooser used to call it unset and end on std::bad_function_call.
void tst_ArcBudgetMenu::withoutTheChooserNothingIsAsked() {
    TfArc* frame = openFrame();
    QVERIFY(!Openers::get().SelectBJTreeNode);
    const qint64 linesBefore = f.count("SELECT COUNT(*) FROM BJ_OperRel");
    MessageScript boxes;
    frame->actions().aSetBJItem->menu()->actions().first()->trigger();
    QVERIFY(boxes.log().isEmpty());
    QCOMPARE(f.count("SELECT COUNT(*) FROM BJ_OperRel"), linesBefore);
}

RAVEL_TEST_MAIN(tst_ArcBudgetMenu)

} // namespace tst_arcbudgetmenu

#include "tst_arcbudgetmenu.moc"
