/*
 * Drives a live TfArc through clicks, menu actions and posted messages, then reads the outcome
 * back from its client dataset, grid and widgets, and in places from the server's database. For
 * each case init builds a settings store, a seeded server, a logged-in TDM and a host widget,
 * openFrame puts the frame into that host, and cleanup takes everything down from the windows back
 * to the server and the store. Options(), the PriceEditor counter and the UserStore directory are
 * shared by the whole process, so they are set anew each time. Answers to message boxes are queued
 * before the step that raises them.
 */
#include "archive/TArc.h"
#include "archive/TArcAnaliz.h"
#include "archive/TArcProp.h"
#include "archive/TArcSumm.h"
#include "archive/frame/ArcColumns.h"
#include "archive/frame/TfArc.h"
#include "archive/uFormApi_Arc.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "core/input/TPrgForm.h"
#include "core/model/OptionFlags.h"
#include "operations/model/OperCloseModel.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/FlowToolBar.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/WindowMessage.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/grid/TreeList.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/archive/ArcFrameHost.h"
#include "tests/archive/PriceEditor.h"
#include "tests/support/ClientCase.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace tst_arcwindow {

using namespace ravel;

// The archive's windows offscreen against the test server and the demo operations of the trade business
// (see tst_arcmodel). Operations open in PriceEditor, which saves the price it is told through
// SaveOperRecord; the closing cycle then tells its owner, the frame, with WM_USER+13.

class Host : public QWidget {
    Q_OBJECT
};

// The caller has to check the pointer: a double click that opened nothing must fail the case there
// and not crash it.
PriceEditor* openEditor() {
    return test::shownWindow<PriceEditor>();
}

class tst_ArcWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init and cleanup around each test function, and for a data-driven one around
    // each of its rows, so no case sees rows another has changed.
    void init();
    void cleanup();
    void openEditSaveAndSeeTheRowChange_data();
    void openEditSaveAndSeeTheRowChange();
    void operationSavedElsewhereReachesTheArchive();
    void changeOfAnotherClientAppearsAfterRefresh();
    void sortingTitleFiltersAndFooterSums();
    void analysisWindowAgreesWithTheSumsWindow();
    void analysisGroupsByTheVisaReadably();
    void analysisShowsMomentsWholeAndItsPasses();
    void narrowFrameWrapsItsBarsInsteadOfHidingCommands();
    void dateMenuMarksTheRefreshUntilTheRowsCome();
    void archiveNeedsItsRightAndTheBusiness();
    void settingsDialogChangesTheGridOnOkOnly();

private:
    TfArc* openFrame();

    // Declared before m_dm, so that destruction in reverse order also drops the client before the
    // server it talks to.
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
    // A plain pointer without a parent: made in init, deleted in cleanup.
    Host* m_host = nullptr;
    std::unique_ptr<QTemporaryDir> m_store;
};

void tst_ArcWindow::init() {
    // The frame keeps its layout, sort and title filters: each case starts from a store of its own.
    m_store = std::make_unique<QTemporaryDir>();
    // Must come before a frame is opened, and the directory object has to outlive the frame.
    UserStore::setCurrentDirectory(m_store->path());
    m_server = std::make_unique<test::TestServer>();
    test::seedOperations(*m_server);
    m_dm = std::make_unique<TDM>();
    // A failed login ends init here, and Qt Test then skips the body of the case.
    QVERIFY(test::logIn(*m_dm, *m_server, "admin", "admin"));
    // openEditSaveAndSeeTheRowChange switches FArcOptim, so the options go back to their defaults
    // before each case.
    Options() = OptionFlags{};
    PriceEditor::registerForAllKinds();
    PriceEditor::made() = 0;
    m_host = new Host;
}

void tst_ArcWindow::cleanup() {
    // The windows a case opened are found by type among the top-level widgets, including those
    // left behind by a check that failed halfway. They go first, while the host, the client and
    // the server still exist.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<PriceEditor*>(w) || qobject_cast<TArcAnaliz*>(w) || qobject_cast<TArcSumm*>(w) ||
            qobject_cast<TArc*>(w))
            delete w;
    delete m_host;
    // The client is dropped while its server is still there to talk to.
    m_dm.reset();
    m_server.reset();
    // The store is pointed away from the temporary directory before m_store deletes that
    // directory.
    UserStore::setCurrentDirectory(QString());
    m_store.reset();
}

TfArc* tst_ArcWindow::openFrame() {
    return test::hostArcFrame(m_host);
}

// Both settings of optimised must give the same picture, which is why the payment appears twice
// with equal figures. The purchase line shows that the sum is recalculated and not copied from the
// price: 90 becomes 4500, fifty times as much.
void tst_ArcWindow::openEditSaveAndSeeTheRowChange_data() {
    QTest::addColumn<qint64>("oper");
    QTest::addColumn<bool>("optimised");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("summ");
    QTest::newRow("a payment, the whole archive read again") << qint64(4) << false << 4321.0 << 4321.0;
    QTest::newRow("a payment, its rows alone fetched") << qint64(4) << true << 4321.0 << 4321.0;
    QTest::newRow("a purchase line, its rows alone fetched") << qint64(3) << true << 90.0 << 4500.0;
}

void tst_ArcWindow::openEditSaveAndSeeTheRowChange() {
    QFETCH(qint64, oper);
    QFETCH(bool, optimised);
    QFETCH(double, price);
    QFETCH(double, summ);
    Options().FArcOptim = optimised;
    TfArc* frame = openFrame();
    ClientDataSet& ds = *frame->model().dataSet();
    const int rows = ds.recordCount();
    // Moves the dataset's cursor; the grid's current row is then read from it, so the click lands
    // on this operation.
    QVERIFY(ds.locate("id_Oper", Value(oper)));
    DataGrid* grid = test::child<DataGrid>(frame, "RxDBGrid1");
    const int current = grid->currentRow();
    QTableView* view = grid->view();
    // visualRect answers in viewport coordinates, and item views take their mouse events on the
    // viewport, so both the point and the target of the clicks below belong to it.
    const QRect cell = view->visualRect(view->model()->index(current, 4));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cell.center());
    PriceEditor* editor = openEditor();
    // On failure the message gives the number of editors made, which tells an editor that was
    // never created from one that was created but not shown.
    QVERIFY2(editor, qPrintable(QString::number(PriceEditor::made())));
    QCOMPARE(editor->params().id_Oper, int(oper));
    // The owner is where the closing cycle sends its message; with another owner the row below
    // would not be updated.
    QCOMPARE(editor->owner(), frame);

    // The price and the answer to the visa question must both be in place before closeWith, which
    // saves and asks.
    PriceEditor::newPrice() = price;
    MessageScript boxes;
    boxes.answer(MessageButton::No); // no visa after saving
    editor->closeWith(OperCloseModel::Ok);
    // The row changes through a message handled in the event loop, so the check has to keep that
    // loop running and retry until the new sum arrives.
    QTRY_COMPARE(test::summOfOperation(ds, oper), summ);
    // Nothing left in the script proves that the visa question was really asked.
    QCOMPARE(boxes.pending(), 0);
    // The changed operation replaces its old rows: none is doubled or lost, and the cursor still
    // stands on it.
    QCOMPARE(ds.recordCount(), rows);
    QCOMPARE(ds.fieldByName("id_Oper")->value().toInt(), oper);
    // Looks past the client into the database: a history record shows that the save reached the
    // server.
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM op_OperHist WHERE id_Oper = ?", {oper}).toInt() > 0,
             true);
}

void tst_ArcWindow::operationSavedElsewhereReachesTheArchive() {
    TfArc* frame = openFrame();
    ClientDataSet& ds = *frame->model().dataSet();
    QVERIFY(ds.locate("id_Oper", Value(3)));
    // The price is changed straight in the database, so the client has no way of knowing yet: its
    // row still gives 300 until the message names operation 7.
    m_server->exec("UPDATE op_Oper2 SET PriceOper_m4 = 3330000 WHERE id_Oper = 7");
    QCOMPARE(test::summOfOperation(ds, 7), 300.0);
    // Plays the part of an editor that has just closed: the first argument is the operation's
    // number. The message is posted, so it is handled once the retrying check below runs the event
    // loop.
    postWindowMessage(frame, WM_USER + 13, 7, 0);
    QTRY_COMPARE(test::summOfOperation(ds, 7), 333.0);
    // The archive moves from operation 3, where the cursor stood, to the one that was saved.
    QCOMPARE(ds.fieldByName("id_Oper")->value().toInt(), qint64(7));
    QCOMPARE(frame->statusText(1), QString("Всего записей: 12"));
}

void tst_ArcWindow::changeOfAnotherClientAppearsAfterRefresh() {
    TfArc* frame = openFrame();
    ClientDataSet& ds = *frame->model().dataSet();
    QVERIFY(ds.locate("id_Oper", Value(4)));
    QVERIFY(!ds.fieldByName("HasViza")->value().toBool());

    // A second connection with its own login stands for another user's program; it shares the
    // server with m_dm but none of its datasets.
    SocketConnection other(names::MainObject);
    m_server->configure(other);
    other.open();
    QCOMPARE(other.call(names::method::DoLogin, {"user", "user"}).toInt(), qint64(1));
    QCOMPARE(other.call("OP_OperSetCheckDate_v2", {4, 2}).toInt(), qint64(1));

    // The visa is on the server by now, yet the frame holds its own copy of the rows and shows the
    // old state until it is refreshed.
    QVERIFY(!ds.fieldByName("HasViza")->value().toBool());
    frame->actions().aRefreshe->trigger();
    // A refresh reads the rows again but must come back to the operation the user was on.
    QCOMPARE(ds.fieldByName("id_Oper")->value().toInt(), qint64(4));
    QVERIFY(ds.fieldByName("HasViza")->value().toBool());
    QCOMPARE(ds.fieldByName("CheckerFIO")->value().toString(), QString("Петров Пётр Петрович"));
}

void tst_ArcWindow::sortingTitleFiltersAndFooterSums() {
    TfArc* frame = openFrame();
    DataGrid* grid = test::child<DataGrid>(frame, "RxDBGrid1");
    ClientDataSet& ds = *grid->dataSet();
    const int summ = grid->columnOfField("SummOper");
    const int counterparty = grid->columnOfField("ContrAgentName");
    QCOMPARE(grid->columnCount(), 83);
    // Taken before any filter, so it covers all the rows; the same footer is checked again below
    // over the filtered ones.
    QCOMPARE(grid->footerValue(summ, 0).toDouble(), ds.aggregate("SUM(SummOper)").toDouble());

    // The true in the key means descending, as the loop below requires.
    grid->setSortKeys({{summ, true}});
    // A bound above any real sum, so that the first row passes.
    double previous = 1e300;
    for (int row = 0; row < ds.visibleRowCount(); ++row) {
        const double v = ds.valueAt(row, ds.fieldIndex("SummOper")).toDouble();
        QVERIFY(v <= previous);
        previous = v;
    }
    // The filter text is taken from a seeded operation, so the case does not depend on how the
    // buyer is spelt.
    QVERIFY(ds.locate("id_Oper", Value(6)));
    const QString buyer = ds.fieldByName("ContrAgentName")->value().toString();
    grid->setFilterText(counterparty, buyer);
    QCOMPARE(ds.recordCount(), 3); // the sale's two lines and the payment
    // The footer follows the filter: 950 + 2400 + 1000 = 4350, not the sum of the whole archive.
    QCOMPARE(grid->footerValue(summ, 0).toDouble(), 950.0 + 2400.0 + 1000.0);
    // The user menu's filter stands beside the title filter.
    frame->actions().miSeted->trigger();
    frame->Refresh(-1, false);
    // Both filters hold at once: of the three rows left by the title filter, the user filter keeps
    // two.
    QCOMPARE(ds.recordCount(), 2);
    QCOMPARE(test::child<QToolButton>(frame, "btnUserFilter")->palette().color(QPalette::ButtonText),
             QColor(Qt::red));
}

void tst_ArcWindow::analysisWindowAgreesWithTheSumsWindow() {
    TfArc* frame = openFrame();
    frame->actions().aShowArcAnaliz->trigger();
    frame->actions().Action1->trigger();
    TArcAnaliz* analysis = nullptr;
    TArcSumm* sums = nullptr;
    // The two windows are opened by separate commands and found by type. Both are needed: each
    // column's total is compared between them.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* a = qobject_cast<TArcAnaliz*>(w))
            analysis = a;
        if (auto* s = qobject_cast<TArcSumm*>(w))
            sums = s;
    }
    QVERIFY(analysis && sums);
    analysis->setGrouping({"OperVid"});
    QCOMPARE(analysis->statusText(), QString("Всего записей: 12"));
    auto* tree = test::child<TreeList>(analysis, "dxDBGrid1");
    for (const char* field : {"SummOper", "AmountOper", "SummSys"}) {
        const int col = tree->columnByField(field);
        double groups = 0;
        for (int i = 0; i < tree->topNodeCount(); ++i)
            groups += tree->topNode(i)->value(col).toDouble();
        // If no total carries this column's title, NaN stays here and the comparison with the
        // finite group sum fails, where a 0 could have matched by chance.
        double total = std::nan("");
        DataGrid* grid = test::child<DataGrid>(frame, "RxDBGrid1");
        // The sums window knows its totals by title alone, so the field name is first turned into
        // the grid's column title.
        const QString title = grid->columnTitle(grid->columnOfField(field));
        for (const ArcSummModel::ColumnTotal& t : sums->totals())
            if (t.title == title)
                total = t.sum;
        // QCOMPARE allows for rounding in doubles, so adding by groups and adding row by row may
        // differ in the last digits.
        QCOMPARE(groups, total);
        QCOMPARE(tree->footerValue(col).toDouble(), total);
    }
    QCOMPARE(test::child<QTableWidget>(sums, "grdTotals")->rowCount(), int(sums->totals().size()));
}

// Grouped by the visa, the archive's first column: each group row reads the visa in words over the whole row
// (in the narrow visa column it was cut to "…"), and every column shows its caption and its total whole.
void tst_ArcWindow::analysisGroupsByTheVisaReadably() {
    TfArc* frame = openFrame();
    frame->actions().aShowArcAnaliz->trigger();
    TArcAnaliz* analysis = test::shownWindow<TArcAnaliz>();
    QVERIFY(analysis);
    analysis->setGrouping({"OperState"});
    auto* tree = test::child<TreeList>(analysis, "dxDBGrid1");
    QCOMPARE(tree->column(0).fieldName, QString("OperState"));
    QStringList groups;
    for (int i = 0; i < tree->topNodeCount(); ++i) {
        TreeListNode* group = tree->topNode(i);
        QVERIFY(group->isFirstColumnSpanned());
        // Keeps the first two words, "Виза: Нет" out of "Виза: Нет [Кол-во=...", so the order of
        // groups can be checked apart from their figures.
        groups << tree->cellText(group, 0).section(QLatin1Char(' '), 0, 1);
        QVERIFY2(tree->cellText(group, 0).contains(" [Кол-во="), qPrintable(tree->cellText(group, 0)));
    }
    // "Нет" comes before "Да", which is not alphabetical order. The sum checked next is 950 + 2400
    // = 3350, written with a no-break space after the 3; a plain space would not match.
    QCOMPARE(groups, (QStringList{"Виза: Нет", "Виза: Да"}));
    // The sale, the one visaed operation, in two lines of 950 and 2400.
    QVERIFY2(tree->cellText(tree->topNode(1), 0).contains("Сумма=3\u00A0350,00"),
             qPrintable(tree->cellText(tree->topNode(1), 0)));
    QCOMPARE(tree->topNode(1)->childCount(), 2);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(tree->cellText(tree->topNode(1)->childNode(i), 0), QString("Да"));

    const QFontMetrics fm = tree->view()->fontMetrics();
    // A leaf's visa stands two steps of branches to the right (it showed as "…").
    QVERIFY(tree->columnWidth(0) > tree->view()->indentation() * 2 + fm.horizontalAdvance("Нет"));
    for (int col : tree->visibleColumns()) {
        const QString caption = tree->column(col).caption;
        QVERIFY2(tree->columnWidth(col) > fm.horizontalAdvance(caption), qPrintable(caption));
        // Columns without a footer are checked for their caption alone.
        if (tree->column(col).footer != TreeListColumn::Footer::None)
            QVERIFY2(tree->columnWidth(col) > fm.horizontalAdvance(tree->footerText(col)),
                     qPrintable(caption + " " + tree->footerText(col)));
    }
}

// Would catch a moment shown as its time alone ("10:15"), a midnight without its time, seconds shown, and a
// copy that runs without telling its passes.
void tst_ArcWindow::analysisShowsMomentsWholeAndItsPasses() {
    TfArc* frame = openFrame();
    QStringList passes;
    QTimer watch;
    // With an interval of 0 the timer fires whenever the event loop gets a turn, so it sees each
    // pass as long as the copy processes events while it runs.
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&passes] {
        if (PrgForm()) {
            const QString text = ravel::test::child<QLabel>(PrgForm(), "Label1")->text();
            // The same text is met many times during one pass; it is noted just when it differs
            // from the last.
            if (passes.isEmpty() || passes.last() != text)
                passes << text;
        }
    });
    // Started before the command, because the whole copy runs inside trigger and is over when it
    // returns.
    watch.start();
    frame->actions().aShowArcAnaliz->trigger();
    watch.stop();
    QCOMPARE(passes, (QStringList{"Копирование структуры данных", "Копирование данных",
                                  "Форматирование данных", "Создание таблицы"}));
    QVERIFY(!PrgForm());
    TArcAnaliz* analysis = test::shownWindow<TArcAnaliz>();
    QVERIFY(analysis);
    auto* tree = test::child<TreeList>(analysis, "dxDBGrid1");
    const int created = tree->columnByField("DateCreate");
    QVERIFY(created >= 0);
    // Anchored at both ends: "01.02.2024 00:00" passes, while "10:15", "01.02.2024" and
    // "01.02.2024 10:15:30" all fail.
    const QRegularExpression moment(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$"));
    for (TreeListNode* node : tree->allNodes())
        QVERIFY2(moment.match(tree->cellText(node, created)).hasMatch(),
                 qPrintable(tree->cellText(node, created)));
}

// Would catch the last commands of the tool bar («Настройка», «Параметры», «В начало», «ГЕНЕРАЦИЯ»)
// hidden behind an overflow arrow when the window is narrower than the bars' row, down to half a screen.
void tst_ArcWindow::narrowFrameWrapsItsBarsInsteadOfHidingCommands() {
    TfArc* frame = openFrame();
    auto* bar = test::child<FlowToolBar>(frame, "ToolBar1");
    const TfArc::Actions& a = frame->actions();
    for (int width : {1600, 1100, 800}) {
        m_host->resize(width, 600);
        // Lets the resize reach the layouts; without it the checks would read the positions of the
        // previous width.
        QCoreApplication::processEvents();
        for (QAction* command : {a.aSettings, a.aParams, a.aFirst, a.aGen}) {
            QWidget* button = bar->widgetForAction(command);
            QVERIFY(button);
            const QString at = QString::number(width) + QLatin1Char(' ') + command->text();
            QVERIFY2(button->isVisible(), qPrintable(at));
            // Two checks, as the button may lie inside the bar while the bar itself runs past the
            // frame. The button's geometry is relative to the bar, so its corner is mapped before
            // it is compared with the frame.
            QVERIFY2(bar->rect().contains(button->geometry()), qPrintable(at));
            QVERIFY2(frame->rect().contains(button->mapTo(frame, button->rect().bottomRight())),
                     qPrintable(at));
        }
        for (const char* name : {"pnDate", "ToolBar2"})
            QVERIFY2(frame->rect().contains(test::child<QWidget>(frame, name)->geometry()), name);
    }
    // Read after the loop, so at its last width, 800.
    const int oneRow = test::child<QWidget>(frame, "ToolBar2")->y();
    QVERIFY(oneRow > bar->y()); // at 1,100 px the filters went onto a row of their own
}

// The date menu sets the dates only, the rows of the new period coming with "Обновить": nothing told the
// user so, and "Все время" seemed to leave the archive empty. "Обновить" stands out until the rows come.
void tst_ArcWindow::dateMenuMarksTheRefreshUntilTheRowsCome() {
    TfArc* frame = openFrame();
    ClientDataSet& ds = *frame->model().dataSet();
    auto* refresh = test::child<QToolButton>(frame, "btnRefreshe");
    const QColor plain = refresh->palette().color(QPalette::ButtonText);
    // If the button were red from the start, the later checks for red would prove nothing.
    QVERIFY(plain != QColor(Qt::red));

    QMenu* dates = test::child<QToolButton>(frame, "btnDate")->menu();
    QCOMPARE(dates->actions().first()->text(), QString("Все время"));
    dates->actions().first()->trigger();
    QCOMPARE(test::child<QDateEdit>(frame, "dtFrom")->date(), QDate(1900, 1, 1));
    QCOMPARE(test::child<QDateEdit>(frame, "dtTo")->date(), QDate::currentDate());
    // The query still holds the start of the period that is on the screen: the menu changed the
    // date boxes and not the parameter.
    QCOMPARE(ds.param("@DateFrom").toDateTime(), DateTime::fromDate(2024, 1, 1));
    QCOMPARE(refresh->palette().color(QPalette::ButtonText), QColor(Qt::red));
    QCOMPARE(refresh->toolTip(), QString("Период изменен: операции за него будут показаны после «Обновить»"));

    frame->actions().aRefreshe->trigger();
    QCOMPARE(ds.param("@DateFrom").toDateTime(), DateTime::fromDate(1900, 1, 1));
    QCOMPARE(refresh->palette().color(QPalette::ButtonText), plain);
    QCOMPARE(refresh->toolTip(), QString("Обновить"));
    // Dates typed back to the period shown need no refresh either.
    test::child<QDateEdit>(frame, "dtTo")->setDate(QDate::currentDate().addDays(-1));
    QCOMPARE(refresh->palette().color(QPalette::ButtonText), QColor(Qt::red));
    // The mark depends on whether the boxes differ from the period shown, so going back to it
    // clears the colour without a refresh.
    test::child<QDateEdit>(frame, "dtTo")->setDate(QDate::currentDate());
    QCOMPARE(refresh->palette().color(QPalette::ButtonText), plain);
}

void tst_ArcWindow::archiveNeedsItsRightAndTheBusiness() {
    // The administrator's client is dropped before the next one is built; assigning straight away
    // would have both alive for a moment.
    m_dm.reset();
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "user", "user"));
    // Business 2 is not the plain user's: nothing of it opens.
    {
        MessageScript boxes;
        boxes.answer(MessageButton::Ok);
        TParamBlnc other = test::yearOfTrade();
        other.id_business = 2;
        // The refusal shows its box first and then leaves by SilentAbort, so the answer must
        // already be queued.
        QVERIFY_THROWS_EXCEPTION(SilentAbort, ShowArcWithParams(other));
        QCOMPARE(boxes.log().first().caption, QString("Нет прав!!!"));
        QVERIFY(!TArc::instance());
    }
    // With the right in his business the archive opens on it at once, its rows only his business's.
    ShowArcWithParams(test::yearOfTrade());
    QVERIFY(TArc::instance());
    ClientDataSet& ds = *test::child<TfArc>(TArc::instance(), "fArc1")->model().dataSet();
    QCOMPARE(ds.recordCount(), 12);
    // The smallest and the largest business both being 1 means that every row belongs to it.
    QCOMPARE(ds.aggregate("MIN(id_business)").toInt(), qint64(1));
    QCOMPARE(ds.aggregate("MAX(id_business)").toInt(), qint64(1));
    delete TArc::instance();
    QVERIFY(!TArc::instance());
    // Without the archive right the command says so and opens nothing.
    m_server->exec("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = 7");
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    QVERIFY_THROWS_EXCEPTION(SilentAbort, ShowArc(Value(), Value()));
    QVERIFY(boxes.log().first().text.startsWith("У вас нет прав на операцию "));
    QVERIFY(!TArc::instance());
    // The first answer is used up by ShowArc; the second way into the archive raises its own box
    // and needs another.
    boxes.answer(MessageButton::Ok);
    QVERIFY_THROWS_EXCEPTION(SilentAbort, ShowArcWithParams(test::yearOfTrade()));
    QVERIFY(!TArc::instance());
}

void tst_ArcWindow::settingsDialogChangesTheGridOnOkOnly() {
    TfArc* frame = openFrame();
    DataGrid* grid = test::child<DataGrid>(frame, "RxDBGrid1");
    TArcProp dialog;
    dialog.LoadColumns(*grid);
    QCOMPARE(test::child<QListWidget>(dialog, "ListBox1")->count(), 83);
    // Three frozen columns are shown in bold, which is items 0 to 2; item 3 is the first normal
    // one.
    test::child<QDoubleSpinBox>(dialog, "spFrozen")->setValue(3);
    QVERIFY(test::child<QListWidget>(dialog, "ListBox1")->item(2)->font().bold());
    QVERIFY(!test::child<QListWidget>(dialog, "ListBox1")->item(3)->font().bold());
    test::child<QListWidget>(dialog, "ListBox1")->item(0)->setSelected(true);
    // With the first item selected there is nowhere higher to go, so the button is off.
    QVERIFY(!test::child<QToolButton>(dialog, "sbtTop")->isEnabled());
    test::child<QListWidget>(dialog, "ListBox1")->item(2)->setSelected(true);
    // Items 0 and 2 each move down by one: "Виза", "Тип", "Автомат." become "Тип", "Виза", another
    // column, "Автомат.". That leaves "Тип" at index 0, where it is unchecked below.
    dialog.moveSelected(1);
    QCOMPARE(test::child<QListWidget>(dialog, "ListBox1")->item(1)->text(), QString("Виза"));
    QCOMPARE(test::child<QListWidget>(dialog, "ListBox1")->item(3)->text(), QString("Автомат."));
    test::child<QListWidget>(dialog, "ListBox1")->item(0)->setCheckState(Qt::Unchecked); // "Тип"
    // Nothing reaches the grid before OK.
    QCOMPARE(grid->columnPosition(grid->columnOfField("OperState")), 0);
    QVERIFY(grid->isColumnVisible(grid->columnOfField("OperVidName")));
    test::child<QDoubleSpinBox>(dialog, "spFrozen")->setValue(-1);
    QCOMPARE(dialog.ApplyToGrid(*grid), 0);
    // The order, the hidden column and the frozen count reach the grid together through
    // ApplyToGrid; with -1 set in the box the grid ends up with 0 frozen columns.
    QCOMPARE(grid->columnPosition(grid->columnOfField("OperState")), 1);
    QVERIFY(!grid->isColumnVisible(grid->columnOfField("OperVidName")));
    QCOMPARE(grid->frozenColumns(), 0);
}

RAVEL_TEST_MAIN(tst_ArcWindow)

} // namespace tst_arcwindow

#include "tst_arcwindow.moc"
