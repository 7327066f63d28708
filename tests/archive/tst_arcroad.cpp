#include "archive/TArc.h"
#include "archive/frame/TfArc.h"
#include "archive/uFormApi_Arc.h"
#include "common/Names.h"
#include "core/mainwindow/TMainForm.h"
#include "core/model/OptionFlags.h"
#include "operations/ware/model/OperWareLines.h"
#include "operations/uFormApi_Oper.h"
#include "operations/ware/TOperWare.h"
#include "operations/ware/TfOperWare.h"
#include "operations/ware/WareEditors.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "tests/archive/ArcFrameHost.h"
#include "tests/archive/ArcOperFixture.h"
#include "tests/support/ClientCase.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace tst_arcroad {

using namespace ravel;

// The road of one request with the real ware editor, offscreen against the stand-in server: the archive
// opens the purchase of juice (operation 3: 50 pieces at 80), the price becomes 90 in the editor's line,
// OK saves it (the change confirmed, no visa), and the archive's rows show 4500 with the operation still
// the current row.

class Host : public QWidget {
    Q_OBJECT
};

constexpr qint64 Purchase = 3;
constexpr double NewSumm = 4500.0;

TOperWare* wareEditor() {
    return test::shownWindow<TOperWare>();
}

double summOfOthers(ClientDataSet& ds, qint64 oper) {
    return ds.aggregate("SUM(SummOper)").toDouble() - test::summOfOperation(ds, oper);
}

// The price of the editor's first line becomes 90; OK confirms the change and declines the visa.
void savePriceOf90(TOperWare* editor) {
    auto* frame = test::child<TfOperWare>(editor, "fOperWare1");
    frame->model().lines().first();
    frame->rules().setCell("PriceOper", Value(90.0));
    MessageScript boxes;
    boxes.answer(MessageButton::Yes).answer(MessageButton::No);
    test::child<QPushButton>(editor, "btnOk")->click();
    QTRY_VERIFY(!wareEditor());
    QCOMPARE(boxes.pending(), 0);
}

class tst_ArcRoad : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { RegisterWareEditors(); }
    void init();
    void cleanup();
    void doubleClickEditSaveAndTheRowStaysCurrent_data();
    void doubleClickEditSaveAndTheRowStaysCurrent();
    void editorOfTheMainWindowReachesTheArchive();
    void anotherClientsSaveAppearsAfterRefresh();

private:
    TfArc* openFrame(SocketConnection* over = nullptr);

    ArcOperFixture f;
    Host* m_host = nullptr;
    std::unique_ptr<QTemporaryDir> m_store;
};

void tst_ArcRoad::init() {
    // Layouts go to a store of the test's own.
    m_store = std::make_unique<QTemporaryDir>();
    UserStore::setCurrentDirectory(m_store->path());
    f.start();
    Options() = OptionFlags{};
    m_host = new Host;
}

void tst_ArcRoad::cleanup() {
    delete TArc::instance();
    QList<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TOperWare*>(w) || qobject_cast<TArc*>(w) || qobject_cast<TMainForm*>(w))
            open.append(w);
    qDeleteAll(open);
    delete m_host;
    f.stop();
    UserStore::setCurrentDirectory(QString());
    m_store.reset();
}

TfArc* tst_ArcRoad::openFrame(SocketConnection* over) {
    auto* frame = new TfArc(m_host);
    auto* layout = new QVBoxLayout(m_host);
    layout->addWidget(frame);
    m_host->resize(1200, 600);
    m_host->show();
    if (over) {
        frame->model().cdsArc.setProvider(over, names::provider::dsArc2);
        frame->model().cdsArcBy_Ones.setProvider(over, names::provider::dsArcBy_Ones);
    }
    frame->SetParams(test::yearOfTrade());
    frame->Refresh(-1, false);
    return frame;
}

void tst_ArcRoad::doubleClickEditSaveAndTheRowStaysCurrent_data() {
    QTest::addColumn<bool>("optimised");
    QTest::newRow("the whole archive read again") << false;
    QTest::newRow("the operation's rows alone fetched") << true;
}

void tst_ArcRoad::doubleClickEditSaveAndTheRowStaysCurrent() {
    QFETCH(bool, optimised);
    Options().FArcOptim = optimised;
    TfArc* frame = openFrame();
    ClientDataSet& ds = *frame->model().dataSet();
    const int rows = ds.recordCount();
    const double others = summOfOthers(ds, Purchase);
    QCOMPARE(test::summOfOperation(ds, Purchase), 4000.0);
    QVERIFY(ds.locate("id_Oper", Value(Purchase)));
    DataGrid* grid = test::child<DataGrid>(frame, "RxDBGrid1");
    QTableView* view = grid->view();
    const QRect cell = view->visualRect(view->model()->index(grid->currentRow(), 4));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cell.center());
    TOperWare* editor = wareEditor();
    QVERIFY(editor);
    QCOMPARE(test::child<TfOperWare>(editor, "fOperWare1")->model().lines().recordCount(), 1);

    savePriceOf90(editor);
    QTRY_COMPARE(test::summOfOperation(ds, Purchase), NewSumm);
    QCOMPARE(ds.recordCount(), rows);
    QCOMPARE(summOfOthers(ds, Purchase), others);
    QCOMPARE(ds.fieldByName("id_Oper")->value().toInt(), Purchase);
    QCOMPARE(ds.fieldByName("PriceOper")->value().toDouble(), 90.0);
    QCOMPARE(grid->footerValue(grid->columnOfField("SummOper"), 0).toDouble(),
             others + NewSumm);
    // It stays current: a refresh of the whole archive reads the same.
    frame->actions().aRefreshe->trigger();
    QCOMPARE(test::summOfOperation(ds, Purchase), NewSumm);
    QCOMPARE(ds.fieldByName("id_Oper")->value().toInt(), Purchase);
}

// An editor the main window owns: its WM_USER+13 reaches the open archive window through the main
// window, which reopens the archive on the saved operation.
void tst_ArcRoad::editorOfTheMainWindowReachesTheArchive() {
    auto* main = new TMainForm;
    RegisterArchiveOpeners();
    ShowArcWithParams(test::yearOfTrade());
    QVERIFY(TArc::instance());
    ClientDataSet& ds = *test::child<TfArc>(TArc::instance(), "fArc1")->model().dataSet();
    QVERIFY(ds.locate("id_Oper", Value(9)));
    const double others = summOfOthers(ds, Purchase);

    TOperParamz p;
    p.id_Oper = Purchase;
    ShowOperWare(main, p);
    TOperWare* editor = wareEditor();
    QVERIFY(editor);
    savePriceOf90(editor);
    QTRY_COMPARE(test::summOfOperation(ds, Purchase), NewSumm);
    QCOMPARE(summOfOthers(ds, Purchase), others);
    QCOMPARE(ds.fieldByName("id_Oper")->value().toInt(), Purchase);
}

// The archive reads over a session of its own, as another client's would; the editor saves on the data
// module's. Nothing tells the archive, which shows the old sum until its refresh.
void tst_ArcRoad::anotherClientsSaveAppearsAfterRefresh() {
    SocketConnection other(names::MainObject);
    f.server->configure(other);
    other.open();
    QCOMPARE(other.call(names::method::DoLogin, {"admin", "admin"}).toInt(), qint64(1));
    TfArc* frame = openFrame(&other);
    ClientDataSet& ds = *frame->model().dataSet();
    QVERIFY(ds.locate("id_Oper", Value(Purchase)));

    TOperParamz p;
    p.id_Oper = Purchase;
    ShowOperWare(nullptr, p);
    TOperWare* editor = wareEditor();
    QVERIFY(editor);
    savePriceOf90(editor);
    QCOMPARE(f.server->scalar("SELECT PriceOper_m4 FROM op_OperWare WHERE id_Oper = 3").toInt(), 900000);
    QCOMPARE(test::summOfOperation(ds, Purchase), 4000.0);
    frame->actions().aRefreshe->trigger();
    QCOMPARE(test::summOfOperation(ds, Purchase), NewSumm);
    QCOMPARE(ds.fieldByName("id_Oper")->value().toInt(), Purchase);
}

RAVEL_TEST_MAIN(tst_ArcRoad)

} // namespace tst_arcroad

#include "tst_arcroad.moc"
