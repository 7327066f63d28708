/*
 * Drives the filter window through its own actions and child widgets and compares what comes back
 * with SQL written by hand over the same rows. A typical case opens a window from the shared
 * fixture, picks a business, fills general conditions and sets, then triggers the search; the
 * result frame ends up with a list of operations, or with a tree of totals when groups were added.
 * Dialogs and message boxes block the action that raises them, so their answers are queued in a
 * ModalScript or MessageScript before that action is triggered. The scripts live in narrow scopes,
 * so that one step's answers don't serve the next.
 */
#include "archive/frame/TfArc.h"
#include "common/Names.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/input/TPrgForm.h"
#include "core/input/TfBsnSelector.h"
#include "core/mainwindow/TMainForm.h"
#include "core/model/RegKeyPath.h"
#include "filter/FilterOpeners.h"
#include "filter/TFltList.h"
#include "filter/TUFForm.h"
#include "filter/TfFltList.h"
#include "filter/TfFltTree.h"
#include "filter/model/UFFilterList.h"
#include "filter/model/UFFormModel.h"
#include "platform/data/ClientDataSet.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/grid/TreeList.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/filter/FailAtCall.h"
#include "tests/filter/UFFormCase.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_ufform {

using namespace ravel;
using namespace filterwin;
using server::DemoSeed;
using test::child;
namespace method = names::method;

// The universal filter window offscreen against the test server with the demo operations of the trade
// business: what its searches find against queries written by hand over the archive rows, the result
// tree's totals and branches, the boxes of conditions, grouping and aggregates with their messages, files,
// the main window's command and the sizes kept.

class tst_UFForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each test function, and around each data row of a
    // data-driven one, so windows and server state don't carry over from case to case.
    void init() { QVERIFY(c.start()); }
    void cleanup() { c.stop(); }
    void composedFilterFindsWhatAHandWrittenQueryFinds();
    void groupedTotalsRollUpOverTheRowsBehind();
    void operationsOfABranchListThatBranchOnly_data();
    void operationsOfABranchListThatBranchOnly();
    void groupingAndAggregateBoxes();
    void setCommandsFollowTheSets();
    void clearingGeneralConditionsAsks();
    void withoutBusinessNothingIsEditedOrSearched();
    void fileWrittenByOneWindowLoadsIntoAnother();
    void mainWindowOpensANewFilter();
    void sizesAreKept();
    void aSearchSaysWhatItWaitsFor();
    void aConditionOnTheOperationItselfSearches();

private:
    UFFormCase c;
};

// General conditions are joined to the sets by AND, while the sets are joined to each other by OR.
// An operation of 150 with a counterparty but no visa is found; one of 50 with both is not.
void tst_UFForm::composedFilterFindsWhatAHandWrittenQueryFinds() {
    TUFForm* form = c.open();
    QCOMPARE(form->windowTitle(), QStringLiteral("Создание фильтра"));
    auto* pages = child<QTabWidget>(*form, "PageControl1");
    // The second page holds the results and stays disabled until a search has run.
    QVERIFY(!pages->isTabEnabled(1));
    c.chooseBusiness(*form);
    c.setGeneral(*form, {{PathSumm, condcode::GreaterOrEqual, "100"}});
    // In archive terms a counterparty name that is not empty means id_ContrAgent is set, and a
    // visa that is true means CheckDate is set; the hand-written query below relies on both.
    c.newSet(*form, {{PathCAName, condcode::NotEmpty, ""}});
    c.newSet(*form, {{PathVisa, condcode::IsTrue, ""}});
    QCOMPARE(child<QTableWidget>(*form, "grdSets")->rowCount(), 2);
    QVERIFY(child<QTableWidget>(*form, "grdGeneral")->item(0, 0)->text().contains("100"));

    form->actions().aFind->trigger();
    QVERIFY(pages->isTabEnabled(1));
    QCOMPARE(pages->currentIndex(), 1);
    QVERIFY(form->actions().aFind->isEnabled());
    ClientDataSet* found = form->resultFrame()->arc()->model().dataSet();
    const QStringList expected =
        c.handWritten("a.SummOper >= 100 AND (a.id_ContrAgent IS NOT NULL OR a.CheckDate IS NOT NULL)");
    // The expected list must be neither empty nor the whole archive, otherwise a search that found
    // nothing, or one that ignored its conditions, could pass the comparison.
    QVERIFY(!expected.isEmpty());
    QVERIFY(expected.size() < c.handWritten("1=1").size());
    QCOMPARE(rowIds(*found), expected);
}

// Groups by counterparty and then by date with two aggregates over the amount, and checks the
// upper level of the tree against an SQL grouping by counterparty alone. The amounts of a
// counterparty's days must therefore add up to its own total.
void tst_UFForm::groupedTotalsRollUpOverTheRowsBehind() {
    TUFForm* form = c.open();
    c.chooseBusiness(*form);
    // This condition has to let through the whole demo archive: the hand-written "where" below
    // leaves it out, so an operation with a negative number would upset the comparison.
    c.setGeneral(*form, {{PathIdOper, condcode::GreaterOrEqual, "0"}});
    c.newSet(*form, {{PathSumm, condcode::GreaterOrEqual, "100"}});
    c.newSet(*form, {{PathVisa, condcode::IsTrue, ""}});
    {
        // The picks are used in order, one for each trigger: two for the groups, two for the
        // aggregates. The amount is picked twice on purpose, since an aggregate may repeat a
        // property where a group may not.
        ModalScript modal;
        pickProperty(modal, PathCA);
        pickProperty(modal, PathDate);
        pickProperty(modal, PathSumm);
        pickProperty(modal, PathSumm);
        form->actions().aAddGrp->trigger();
        form->actions().aAddGrp->trigger();
        form->actions().aAddAgg->trigger();
        form->actions().aAddAgg->trigger();
        // Nothing left in the script proves that all four triggers really opened their dialog.
        QCOMPARE(modal.pending(), 0);
    }
    auto* functions = child<QComboBox>(*form, "cbAggFunc");
    // The function box works on the current aggregate, which is the one added last. The second
    // aggregate becomes a count and is read from cells[1]; the first keeps its sum in cells[0].
    const int count = functions->findText("Кол-во");
    QVERIFY(count >= 0);
    functions->setCurrentIndex(count);
    // QComboBox emits activated() when the user chooses an item, not when code calls
    // setCurrentIndex(), so the signal is sent by hand to reach the window's handler.
    Q_EMIT functions->activated(count);
    form->actions().aFind->trigger();

    // Per counterparty: the sum of the rows found, over however many days they fall, and the count of its
    // days (a branch counts its child nodes); "Все операции" counts the counterparties.
    const QString where = "(a.SummOper >= 100 OR a.CheckDate IS NOT NULL)";
    QMap<QString, QPair<double, qint64>> expected;
    double allSum = 0;
    qint64 allCount = 0;
    // TOTAL gives 0.0 where SUM would give NULL for a group without amounts. Grouping is by the
    // displayed name, with operations lacking a counterparty under '<пусто>', so the keys of the
    // map can be looked up by node text.
    for (const Row& r :
         c.query("SELECT COALESCE(c.Name, '<пусто>'), TOTAL(a.SummOper), COUNT(a.SummOper) "
                 "FROM v_ArcRow a LEFT JOIN CA_ContrAgent c ON c.id_ContrAgent = a.id_ContrAgent "
                 "WHERE a.id_business = 1 AND a.id_Arc IS NULL AND " +
                 where + " GROUP BY 1")) {
        expected[r[0].toString()] = {r[1].toDouble(), r[2].toInt()};
        allSum += r[1].toDouble();
        allCount += r[2].toInt();
    }
    QVERIFY(expected.size() >= 2);
    const UFResultTree& tree = form->resultFrame()->result();
    // One more than the counterparties, because the node for all operations stands beside them at
    // the top level rather than above them.
    QCOMPARE(tree.TopLevel().size(), expected.size() + 1);
    bool severalDays = false;
    for (int top : tree.TopLevel()) {
        const UFTreeNode& n = tree.Nodes()[top];
        // A branch whose name the query doesn't know gets the pair -1, -1, and the check that
        // want.second is positive then fails.
        const QPair<double, qint64> want =
            n.all ? qMakePair(allSum, allCount) : expected.value(n.text, qMakePair(-1.0, qint64(-1)));
        // Both sides add doubles, possibly in a different order, so the sums are compared to
        // within half a hundredth rather than exactly.
        QVERIFY2(qAbs(n.cells[0].toDouble() - want.first) < 0.005, qPrintable(n.text));
        const qint64 children = n.all ? qint64(expected.size()) : qint64(n.children.size());
        QCOMPARE(n.cells[1].toInt(), children);
        QVERIFY(want.second > 0);
        // At least one counterparty must have operations on more than one date. With a single
        // child under each, a tree that merely copied the child's values upwards would look right
        // too.
        severalDays = severalDays || n.children.size() > 1;
    }
    QVERIFY(severalDays);
    QCOMPARE(tree.Nodes()[tree.AllNode()].text, QStringLiteral("Все операции"));
    // "Операции" on "Все операции" lists every row the filter finds.
    auto* view = child<TreeList>(*form, "dxTreeList");
    // The total is the last top node of the view, and the command that lists operations works from
    // the current node.
    view->setCurrentNode(view->topNode(view->topNodeCount() - 1));
    form->resultFrame()->actions().aGetArc->trigger();
    QCOMPARE(rowIds(*form->resultFrame()->arc()->model().dataSet()), c.handWritten(where));
    // Sum and average are never offered for a date.
    ModalScript modal;
    // The new aggregate becomes current, so the function box is refilled for a date and shows the
    // function a date starts with.
    pickProperty(modal, PathDate);
    form->actions().aAddAgg->trigger();
    QCOMPARE(functions->currentText(), QStringLiteral("Мин."));
    QCOMPARE(functions->findText("Сумма"), -1);
    QCOMPARE(functions->findText("Среднее"), -1);
}

// The branch word chooses both the node to look for and the SQL condition that describes it. A new
// row needs a matching case in the test below, otherwise no node is found and the test stops at
// node >= 0.
void tst_UFForm::operationsOfABranchListThatBranchOnly_data() {
    QTest::addColumn<QStringList>("groupBy");
    QTest::addColumn<QString>("branch"); // "null", "date" or "object"
    QTest::newRow("an empty counterparty") << PathCA << "null";
    QTest::newRow("a day with its time") << PathDate << "date";
    QTest::newRow("a counterparty") << PathCA << "object";
    // Kinds showed as their codes (0, 2, 101 ...); the nodes read as the archive's kinds, and drill by code.
    QTest::newRow("a kind") << QStringList{"Операция", "Вид операции"} << "kind";
}

// Groups by one property, takes the first top-level node of the wanted sort and builds the
// expected SQL from that node's own value. Listing the operations of the node must then give the
// same rows as that SQL.
void tst_UFForm::operationsOfABranchListThatBranchOnly() {
    QFETCH(QStringList, groupBy);
    QFETCH(QString, branch);
    TUFForm* form = c.open();
    c.chooseBusiness(*form);
    c.setGeneral(*form, {{PathIdOper, condcode::GreaterOrEqual, "0"}});
    {
        ModalScript modal;
        pickProperty(modal, groupBy);
        form->actions().aAddGrp->trigger();
    }
    form->actions().aFind->trigger();
    const UFResultTree& result = form->resultFrame()->result();
    int node = -1;
    QString condition;
    for (int top : result.TopLevel()) {
        const UFTreeNode& n = result.Nodes()[top];
        // The total is passed over, and once a node has been taken the remaining ones are ignored,
        // so node and condition stay a matching pair.
        if (n.all || node >= 0)
            continue;
        if (branch == "null" && n.group.isNull()) {
            node = top;
            condition = "a.id_ContrAgent IS NULL";
        } else if (branch == "object" && !n.group.isNull()) {
            node = top;
            // IN rather than equality, because several counterparties may share one name, and the
            // node is matched by the name it shows.
            condition =
                "a.id_ContrAgent IN (SELECT id_ContrAgent FROM CA_ContrAgent WHERE Name = '" + n.text + "')";
        } else if (branch == "date" && !n.group.isNull()) {
            node = top;
            // The full stored value is compared, time included. Of two operations created on one
            // day at 10:00 and 10:05, a branch for the first must not list the second.
            condition = "a.DateCreate = " + QString::number(n.group.asDateTime().ms);
        } else if (branch == "kind" && !n.group.isNull()) {
            node = top;
            condition = "a.OperVid = " + QString::number(n.group.toInt());
        }
    }
    QVERIFY(node >= 0);
    if (branch == "kind") {
        // Both lists are sorted before they are compared, so this checks which kinds appear and
        // how they are named, not the order of the branches. The subquery keeps to kinds that
        // occur in the unarchived operations of the business.
        QStringList shown, archive;
        for (int top : result.TopLevel())
            if (!result.Nodes()[top].all)
                shown << result.Nodes()[top].text;
        for (const Row& r : c.query("SELECT v.OperVidName FROM op_Vid v WHERE v.OperVid IN (SELECT OperVid "
                                    "FROM v_ArcRow WHERE id_business = 1 AND id_Arc IS NULL) ORDER BY 1"))
            archive << r[0].toString();
        shown.sort();
        QVERIFY(archive.size() >= 2);
        QCOMPARE(shown, archive);
        auto* view = child<TreeList>(*form, "dxTreeList");
        // Compares the view with the result tree as well, since the names above were read from the
        // tree's data and not from what is displayed.
        QCOMPARE(view->topNode(0)->value(0).toString(), result.Nodes()[result.TopLevel().first()].text);
    }
    // A view node carries in its user data the index of its node in result.Nodes(). The wanted
    // branch is found through that index, so the test doesn't depend on the position of rows in
    // the view.
    auto* tree = child<TreeList>(*form, "dxTreeList");
    for (int i = 0; i < tree->topNodeCount(); ++i)
        if (tree->topNode(i)->userData().toInt() == node)
            tree->setCurrentNode(tree->topNode(i));
    form->resultFrame()->actions().aGetArc->trigger();
    const QStringList expected = c.handWritten(condition);
    QVERIFY(!expected.isEmpty());
    // A branch has to be a real part of the archive; if it covered everything, a listing that
    // ignored the current node would go unnoticed.
    QVERIFY(expected.size() < c.handWritten("1=1").size());
    QCOMPARE(rowIds(*form->resultFrame()->arc()->model().dataSet()), expected);

    // "Все операции" lists everything the filter finds.
    tree->setCurrentNode(tree->topNode(tree->topNodeCount() - 1));
    form->resultFrame()->actions().aGetArc->trigger();
    QCOMPARE(rowIds(*form->resultFrame()->arc()->model().dataSet()), c.handWritten("a.id_Oper >= 0"));
}

void tst_UFForm::groupingAndAggregateBoxes() {
    TUFForm* form = c.open();
    c.chooseBusiness(*form);
    const TUFForm::Actions& a = form->actions();
    // With no rows in either box there is nothing to delete or move.
    QVERIFY(!a.aDelGrp->isEnabled() && !a.aGrpUp->isEnabled() && !a.aGrpDown->isEnabled());
    QVERIFY(!a.aDelAgg->isEnabled());
    {
        ModalScript modal;
        pickProperty(modal, PathCA);
        pickProperty(modal, PathDate);
        // The third pick repeats the first. It must end in the warning answered below and leave
        // the two groups as they were.
        pickProperty(modal, PathCA);
        MessageScript messages;
        messages.answer(MessageButton::Ok);
        a.aAddGrp->trigger();
        a.aAddGrp->trigger();
        a.aAddGrp->trigger();
        QCOMPARE(messages.texts(),
                 QStringList{"Этот параметр уже выбран. Нельзя выбрать один и тот же параметр дважды"});
        QCOMPARE(messages.log().first().caption, QStringLiteral("Этот параметр уже выбран"));
        QCOMPARE(messages.log().first().kind, MessageKind::Warning);
    }
    ClientDataSet& groups = form->model().Groups();
    QCOMPARE(groups.recordCount(), 2);
    // The last row added is current: up, not down.
    QVERIFY(a.aDelGrp->isEnabled() && a.aGrpUp->isEnabled() && !a.aGrpDown->isEnabled());
    // The date, added second, moves above the counterparty and stays the current row. Being first
    // of two, it can now go down but not up.
    a.aGrpUp->trigger();
    QCOMPARE(groups.fieldByName("GrpText")->asString(), QStringLiteral("Дата"));
    QVERIFY(!a.aGrpUp->isEnabled() && a.aGrpDown->isEnabled());

    MessageScript messages;
    // The answers are used in order: the first deletion is refused and leaves both rows, the
    // second is confirmed. Both questions name the date, as the refusal doesn't change the current
    // row.
    messages.answer(MessageButton::No).answer(MessageButton::Yes);
    a.aDelGrp->trigger();
    QCOMPARE(groups.recordCount(), 2);
    a.aDelGrp->trigger();
    QCOMPARE(groups.recordCount(), 1);
    QCOMPARE(messages.texts(), QStringList(2, "Удалить параметр \"Дата\"?"));
    QCOMPARE(messages.log().first().caption, QStringLiteral("Подтвердите удаление"));
    QCOMPARE(messages.log().first().defaultButton, MessageButton::No);

    auto* grid = child<DataGrid>(*form, "grdAggs");
    QCOMPARE(grid->view()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Параметр"));
    QCOMPARE(grid->view()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Функция"));
    {
        ModalScript modal;
        pickProperty(modal, PathSumm);
        a.aAddAgg->trigger();
    }
    QCOMPARE(form->model().Aggs().fieldByName("CondName")->asString(), QStringLiteral("Сумма"));
    // A number is offered five functions, sum and average among them; a date lacks those two.
    QCOMPARE(child<QComboBox>(*form, "cbAggFunc")->count(), 5);
    QVERIFY(a.aDelAgg->isEnabled());
}

// Follows the set commands as the list grows from none to eleven: which of them are enabled, what
// each adds or removes, and how the rows are numbered.
void tst_UFForm::setCommandsFollowTheSets() {
    TUFForm* form = c.open();
    c.chooseBusiness(*form);
    const TUFForm::Actions& a = form->actions();
    auto* grid = child<QTableWidget>(*form, "grdSets");
    QVERIFY(a.aNewCond->isEnabled());
    QVERIFY(!a.aCopyCond->isEnabled() && !a.aEditCond->isEnabled() && !a.aDelCond->isEnabled());
    // The header is hidden while there are no sets and appears with the first one.
    QVERIFY(grid->horizontalHeader()->isHidden());

    // "Копировать" opens with the set's conditions; the copy is appended as edited, the set stays.
    c.newSet(*form, {{PathSumm, condcode::Less, "5"}, {PathVisa, condcode::IsTrue, ""}});
    QVERIFY(a.aCopyCond->isEnabled() && a.aEditCond->isEnabled() && a.aDelCond->isEnabled());
    QVERIFY(!grid->horizontalHeader()->isHidden());
    QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Условия"));
    const QString first = grid->item(0, 1)->text();
    {
        ModalScript modal;
        // This runs while the dialog is open. It checks that both conditions of the source set
        // were carried over, changes the first value from 5 to 9 and confirms.
        modal.add([](QDialog& d) {
            QCOMPARE(child<QTableWidget>(d, "CondGrid")->rowCount(), 2);
            child<QLineEdit>(d, "edPar1")->setText("9");
            child<QPushButton>(d, "btnOk")->click();
        });
        grid->setCurrentCell(0, 1);
        a.aCopyCond->trigger();
    }
    QCOMPARE(grid->rowCount(), 2);
    // The source row must read as before. If the copy shared its conditions with the original, the
    // 9 would show up here as well.
    QCOMPARE(grid->item(0, 1)->text(), first);
    QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("2"));
    QVERIFY(grid->item(1, 1)->text().contains("9"));
    // Cancelled, neither a new set nor a copy is added.
    {
        ModalScript modal;
        // The first entry fills in the dialog for a new set and cancels it, the second rejects the
        // dialog for the copy, in the order of the two triggers below.
        conditionsDialog(modal, {{PathSumm, condcode::Less, "1"}}, false);
        modal.reject();
        a.aNewCond->trigger();
        grid->setCurrentCell(0, 1);
        a.aCopyCond->trigger();
    }
    QCOMPARE(grid->rowCount(), 2);

    // "Новый" stops at ten sets, "Копировать" does not.
    while (form->model().SetCount() < 10)
        c.newSet(*form, {{PathSumm, condcode::Less, QString::number(form->model().SetCount())}});
    QVERIFY(!a.aNewCond->isEnabled());
    QVERIFY(a.aCopyCond->isEnabled());
    {
        ModalScript modal;
        modal.accept();
        a.aCopyCond->trigger();
    }
    QCOMPARE(grid->rowCount(), 11);

    MessageScript messages;
    messages.answer(MessageButton::Yes);
    grid->setCurrentCell(0, 1);
    a.aDelCond->trigger();
    QCOMPARE(messages.texts(), QStringList{"Удалить условия?"});
    QCOMPARE(messages.log().first().caption, QStringLiteral("Подтвердите удаление"));
    QCOMPARE(grid->rowCount(), 10);
    // Row 1 was the copy edited to 9. Once the first set is deleted it moves up to row 0, which
    // shows that the chosen set was removed and not another.
    QVERIFY(grid->item(0, 1)->text().contains("9"));
}

void tst_UFForm::clearingGeneralConditionsAsks() {
    TUFForm* form = c.open();
    c.chooseBusiness(*form);
    c.setGeneral(*form, {{PathSumm, condcode::Less, "5"}});
    // The cell is kept and read again after each command, so clearing has to empty the text of
    // this same item; replacing the item would leave the pointer dangling.
    auto* cell = child<QTableWidget>(*form, "grdGeneral")->item(0, 0);
    QVERIFY(!cell->text().isEmpty());
    MessageScript messages;
    messages.answer(MessageButton::No).answer(MessageButton::Yes);
    form->actions().aClearGeneral->trigger();
    QVERIFY(!cell->text().isEmpty());
    // Entering the conditions may have marked the filter as modified already. Resetting the flag
    // here makes the later check show that clearing sets it by itself.
    form->model().filter().Modified = false;
    form->actions().aClearGeneral->trigger();
    QVERIFY(cell->text().isEmpty());
    QVERIFY(!form->model().HasGeneral());
    QVERIFY(form->model().filter().Modified);
    QCOMPARE(messages.texts(), QStringList(2, "Удалить условия?"));
    QCOMPARE(messages.log().first().kind, MessageKind::Warning);
    QCOMPARE(messages.log().first().defaultButton, MessageButton::No);
}

void tst_UFForm::withoutBusinessNothingIsEditedOrSearched() {
    TUFForm* form = c.open();
    // An empty value takes the business away, so the test doesn't depend on what the selector
    // holds when the window opens.
    child<TfBsnSelector>(*form, "fBsnSelector1")->SetID_Bsn(Value());
    QVERIFY(!form->model().HasBusiness());
    MessageScript messages;
    // One answer for each of the three commands. No dialog is scripted, as each command must stop
    // at the warning before it opens one.
    messages.answer(MessageButton::Ok).answer(MessageButton::Ok).answer(MessageButton::Ok);
    form->actions().aEditGeneral->trigger();
    form->actions().aNewCond->trigger();
    form->actions().aFind->trigger();
    QCOMPARE(messages.texts(), QStringList(3, "Не выбран бизнес"));
    QCOMPARE(messages.log().first().caption, QStringLiteral("Выберите бизнес"));
    QCOMPARE(messages.log().first().kind, MessageKind::Warning);
    QCOMPARE(form->model().SetCount(), 0);
    // The data set was never opened, so the search ended before it asked the server for rows.
    QVERIFY(!form->model().Data().active());
}

// One window saves a filter and two others load it: the first shows that loading leaves nothing to
// confirm on closing, the second that the business, sets and texts come back.
void tst_UFForm::fileWrittenByOneWindowLoadsIntoAnother() {
    QTemporaryDir dir;
    const QString path = dir.filePath("продажи.fds");
    TUFForm* writer = c.open();
    // The business is part of what is saved: the reader starts from the helper's default choice
    // and is expected to hold this one after loading.
    c.chooseBusiness(*writer, DemoSeed::ProductionBusinessId);
    c.newSet(*writer, {{PathSumm, condcode::Less, "5"}});
    c.newSet(*writer, {{PathVisa, condcode::IsTrue, ""}});
    {
        ModalScript modal;
        modal.add([&](QDialog& d) {
            auto& dialog = static_cast<QFileDialog&>(d);
            QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
            dialog.selectFile(path);
            // QFileDialog declares accept() as protected, while QDialog has it public. Calling it
            // through the QDialog reference compiles and still reaches the file dialog's own
            // version, since the function is virtual.
            d.accept();
        });
        writer->actions().aSave->trigger();
    }
    QVERIFY(QFile::exists(path));

    // A business picked and a file loaded are no change of the user's: closing asks nothing.
    {
        TUFForm* untouched = c.open();
        c.chooseBusiness(*untouched);
        ModalScript modal;
        modal.add([&](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(path);
            d.accept();
        });
        untouched->actions().aLoad->trigger();
        QCOMPARE(untouched->model().SetTexts(), writer->model().SetTexts());
        QVERIFY(!untouched->model().filter().Modified);
        // No answers are queued; the script is there for its log, which must still be empty after
        // the window has closed.
        MessageScript none;
        QVERIFY(untouched->close());
        QVERIFY(none.log().isEmpty());
    }

    TUFForm* reader = c.open();
    c.chooseBusiness(*reader);
    // The name is typed before loading and must survive it: the file replaces the business and the
    // sets, not this field.
    child<QLineEdit>(*reader, "edName")->setText("Свой");
    {
        ModalScript modal;
        modal.add([&](QDialog& d) {
            static_cast<QFileDialog&>(d).selectFile(path);
            d.accept();
        });
        reader->actions().aLoad->trigger();
    }
    // A filter without general conditions comes back whole: business, both sets, their texts.
    QCOMPARE(reader->model().Business(), DemoSeed::ProductionBusinessId);
    QCOMPARE(child<TfBsnSelector>(*reader, "fBsnSelector1")->GetID_Bsn().toInt(),
             DemoSeed::ProductionBusinessId);
    QCOMPARE(reader->model().SetTexts(), writer->model().SetTexts());
    QCOMPARE(child<QTableWidget>(*reader, "grdSets")->rowCount(), 2);
    QVERIFY(!reader->model().HasGeneral());
    QVERIFY(!reader->model().filter().Modified);
    QCOMPARE(child<QLineEdit>(*reader, "edName")->text(), QStringLiteral("Свой"));
}

void tst_UFForm::mainWindowOpensANewFilter() {
    // The registry of openers is shared, so it is emptied first to make sure that the links
    // checked below come from this registration, and emptied again at the end for the tests that
    // follow.
    Openers::get().clear();
    RegisterFilterOpeners();
    QVERIFY(Openers::get().isLinked(Subsystem::Filter));
    QVERIFY(!Openers::get().missing().contains("aUFForm"));
    TMainForm mainForm;
    QAction* action = test::actionOf(mainForm, "aUFForm");
    QCOMPARE(action->text(), QStringLiteral("Поиск операций"));
    QVERIFY(action->isEnabled());
    // Triggered twice to show that each call opens a window of its own instead of raising the one
    // already there.
    action->trigger();
    action->trigger();
    const QList<TUFForm*> opened = openForms();
    QCOMPARE(opened.size(), 2);
    for (TUFForm* f : opened) {
        QCOMPARE(f->windowTitle(), QStringLiteral("Создание фильтра"));
        QVERIFY(f->isVisible());
        // Without a parent widget each filter is an independent top-level window, not one tied to
        // the main form.
        QVERIFY(!f->parentWidget());
    }
    Openers::get().clear();
}

void tst_UFForm::sizesAreKept() {
    TUFForm* form = c.open();
    form->resize(720, 520);
    form->show();
    // The splitters can only share out real widths and heights once the window is laid out on
    // screen, so the sizes are set after it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(form));
    child<QSplitter>(*form, "BoxSplitter")->setSizes({260, 440});
    child<QSplitter>(*form, "AggSplitter")->setSizes({200, 240});
    child<QSplitter>(*form, "Panel1Splitter")->setSizes({330, 200});
    // QSplitter adjusts the requested sizes to the space it has, so the widths actually reached
    // are measured and used as the expected values instead of the 260 and 200 asked for.
    const int general = child<QWidget>(*form, "GroupBox3")->width();
    const int aggregates = child<QWidget>(*form, "GroupBox4")->width();
    const int panel = child<QWidget>(*form, "BoxSplitter")->height();
    // The sizes must be in the settings once the window is destroyed, so the key is read after the
    // delete and not before.
    delete form;
    RegistryKey key(RegKeyPath() + "\\TUFForm", false);
    QVERIFY(key.isOpen());
    QCOMPARE(key.readInteger("GroupBox3Width"), qint64(general));
    QCOMPARE(key.readInteger("GroupBox4Width"), qint64(aggregates));
    QCOMPARE(key.readInteger("Panel1Height"), qint64(panel));
    // The window's own size is kept under a different key from the sizes of its panels.
    QVERIFY(RegistryKey("\\SOFTWARE\\QD\\Krvx2\\UFForm", false).valueExists("Width"));

    // The next window comes back with them, and where the last one was.
    TUFForm* again = c.open();
    QVERIFY(QTest::qWaitForWindowExposed(again));
    QCOMPARE(again->size(), QSize(720, 520));
    // The panels may settle a little after the window is exposed. QTRY_COMPARE keeps processing
    // events and repeats the comparison until it holds or the time runs out.
    QTRY_COMPARE(child<QWidget>(*again, "GroupBox3")->width(), general);
    QTRY_COMPARE(child<QWidget>(*again, "GroupBox4")->width(), aggregates);
    QTRY_COMPARE(child<QWidget>(*again, "BoxSplitter")->height(), panel);
}

// A long search showed nothing but the cursor: while the server works the progress window says
// "Получение данных", for the operations and for the grouped totals alike, and it is gone afterwards.
void tst_UFForm::aSearchSaysWhatItWaitsFor() {
    // Wraps the filter's server object and is handed to the window in its place. Only its onOpen
    // hook is used here, to look at the progress window at the moment a data set is being opened.
    FailAtCall watched(*c.dm().rsFlt);
    QStringList seen;
    watched.onOpen = [&seen](const QString& provider) {
        QStringList texts;
        // The progress window may not exist or may be hidden. The entry then has the provider's
        // name and no texts, which cannot satisfy the search for the waiting message.
        if (TPrgForm* w = PrgForm(); w && w->isVisible())
            for (const QLabel* l : w->findChildren<QLabel*>())
                if (!l->text().isEmpty())
                    texts << l->text();
        seen << provider + ": " + texts.join(u'|');
    };
    TUFForm* form = c.open(-1, false, &watched);
    c.chooseBusiness(*form);
    c.setGeneral(*form, {{PathSumm, condcode::GreaterOrEqual, "100"}});
    // Opening the window and choosing a business may have called the server too; from here on the
    // list holds the calls of the search alone.
    seen.clear();
    form->actions().aFind->trigger();
    QVERIFY(form->model().Data().active());
    const auto waited = [&seen](const QString& provider) {
        // The colon is part of the prefix, so a provider whose name merely begins with the one
        // asked for is not mistaken for it.
        for (const QString& s : seen)
            if (s.startsWith(provider + ':') && s.contains(QStringLiteral("Получение данных")))
                return true;
        return false;
    };
    QVERIFY2(waited(names::provider::dsGetData2), qPrintable(seen.join('\n')));
    // Either outcome will do once the search is over: the progress window destroyed, or still
    // there but hidden.
    QVERIFY(!PrgForm() || !PrgForm()->isVisible());

    {
        ModalScript modal;
        pickProperty(modal, PathCA);
        form->actions().aAddGrp->trigger();
    }
    seen.clear();
    form->actions().aFind->trigger();
    // With a group added, the same command asks another provider for the totals, and that call
    // must show the message as well.
    QVERIFY2(waited(names::provider::dsGetDataTree), qPrintable(seen.join('\n')));
    QVERIFY(!PrgForm() || !PrgForm()->isVisible());
}

// "Операция" "Не пустое" named a table "T0" the server refused: the root is compared by its own key.
void tst_UFForm::aConditionOnTheOperationItselfSearches() {
    TUFForm* form = c.open();
    c.chooseBusiness(*form);
    // The path has one step and ends at the operation itself. An operation is never empty, so the
    // condition holds for each row and the expected list is the whole archive.
    c.setGeneral(*form, {{{QStringLiteral("Операция")}, condcode::NotEmpty, ""}});
    MessageScript none;
    form->actions().aFind->trigger();
    QVERIFY(none.log().isEmpty());
    QCOMPARE(rowIds(form->model().Data()), c.handWritten("1=1"));
}

// The class with Q_OBJECT is declared in this source file, so the output of moc has to be included
// after it, as the last line does; without it the class's meta-object would be undefined at link
// time.
RAVEL_TEST_MAIN(tst_UFForm)

} // namespace tst_ufform

#include "tst_ufform.moc"
