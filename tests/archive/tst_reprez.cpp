#include "archive/TArc201.h"
#include "archive/frame/TfArc.h"
#include "archive/model/RepRezModel.h"
#include "archive/reports/TRepRez.h"
#include "archive/reports/TfRepRez.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "platform/data/Field.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/WindowMessage.h"
#include "tests/support/DmFixture.h"
#include "tests/support/LoggedErrors.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace tst_reprez {

using namespace ravel;

// Reservation 20 sets aside 15 juice and 4 flour; a visaed shipment issues 10 juice and an unvisaed one
// writes out 3 more. Reservation 24 of 5 sugar is issued in full.
const char* const Reservations =
    "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, id_Warehouse, id_Repr, "
    "id_ContrAgent, CheckDate, Deleted, Id_CurrencyOper, RateOper, id_UserCreator) VALUES "
    "(20, 1, 201, 0, 1709000000000, 151, 1, 1, NULL, 0, 1, 1, 1), "
    "(21, 1, 1, 0, 1709100000000, 151, 1, 1, 1709100000000, 0, 1, 1, 1), "
    "(22, 1, 1, 0, 1709200000000, 151, 1, 1, NULL, 0, 1, 1, 1), "
    "(24, 1, 201, 0, 1709400000000, 151, 1, 1, NULL, 0, 1, 1, 1), "
    "(26, 1, 1, 0, 1709500000000, 151, 1, 1, 1709500000000, 0, 1, 1, 1);"
    "UPDATE op_Oper2 SET id_OperParent = 20 WHERE id_Oper IN (21, 22);"
    "UPDATE op_Oper2 SET id_OperParent = 24 WHERE id_Oper = 26;"
    "INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, AmountOperBaseMS, "
    "PriceOper_m4) VALUES "
    "(20, 3, 1, 1, 15, 15, 1200000), (20, 2, 1, 1, 4, 4, 400000), (21, 3, 1, 1, 10, 10, 1200000), "
    "(22, 3, 1, 1, 3, 3, 1200000), (24, 1, 1, 1, 5, 5, 950000), (26, 1, 1, 1, 5, 5, 950000);";

// id_Oper:id_Goods:AmountOper:Sended:WareDept of the loaded rows.
QStringList lines(ClientDataSet& ds) {
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << QStringLiteral("%1:%2:%3:%4:%5")
                   .arg(ds.fieldByName("id_Oper")->value().toInt())
                   .arg(ds.fieldByName("id_Goods")->value().toInt())
                   .arg(ds.fieldByName("AmountOper")->value().toDouble())
                   .arg(ds.fieldByName("Sended")->value().toDouble())
                   .arg(ds.fieldByName("WareDept")->value().toDouble());
    return out;
}

// The operations the archive of the window's box lists, in order, each once.
QList<int> boxOpers(TArc201& w) {
    QList<int> out;
    ClientDataSet& ds = test::child<TfArc>(w, "FArc")->model().cdsArc;
    for (int r = 0; ds.active() && r < ds.recordCount(); ++r) {
        const int id = static_cast<int>(ds.valueAt(r, ds.fieldIndex("id_Oper")).toInt());
        if (!out.contains(id))
            out << id;
    }
    std::sort(out.begin(), out.end());
    return out;
}

void loadFebruaryAndMarch(TArc201& w) {
    test::child<TfBsnSelector>(w, "fBsnSelector1")->SetID_Bsn(Value(1));
    test::child<QDateEdit>(w, "dtFrom")->setDate(QDate(2024, 2, 1));
    test::child<QDateEdit>(w, "dtTo")->setDate(QDate(2024, 3, 31));
    w.aXXXRExecute();
}

// The reservation frame and windows over the stand-in server.
class tst_RepRez : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void frameRowsAreTheStoredReservations();
    void shippedStateMenuFiltersOnRefreshOnly_data();
    void shippedStateMenuFiltersOnRefreshOnly();
    void recipientChooserOpensOnItsOwnId_data();
    void recipientChooserOpensOnItsOwnId();
    void wareWindowListsWhatIsLeftOfItsWare();
    void wareWindowThatCannotReadIsSaidAndLogged();
    void periodReadsAsOnePhrase();
    void operationsBoxFollowsTheCurrentReservation_data();
    void operationsBoxFollowsTheCurrentReservation();
    void windowStateIsReadBackOnTheNextOpen();
    void documentsMenuOpensForTheReservation();

private:
    std::unique_ptr<QTemporaryDir> m_store;
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
};

void tst_RepRez::init() {
    m_store = std::make_unique<QTemporaryDir>();
    UserStore::setCurrentDirectory(m_store->path());
    m_server = std::make_unique<test::TestServer>();
    test::seedOperations(*m_server);
    m_server->exec(Reservations);
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "admin", "admin"));
}

void tst_RepRez::cleanup() {
    Openers::get().picker(MainPicker::SelectUnivObject).reset();
    m_dm.reset();
    m_server.reset();
}

// Catches a shipped quantity counted from unvisaed shipments, a "Готово" mark on lines still owed, a row
// action left on over an empty list and an editor's saved message that does not reload the rows.
void tst_RepRez::frameRowsAreTheStoredReservations() {
    TfRepRez frame(QStringLiteral("Кол-во|Выписано"));
    QVERIFY(!frame.actions().aProperty->isEnabled());
    TParamz201 p;
    InitParamz201(p);
    p.id_business = Value(1);
    frame.LoadReserves(p);
    QCOMPARE(lines(frame.model().cdsGoodsRez), QStringList({"20:3:15:10:5", "20:2:4:0:4", "24:1:5:5:0"}));
    // "Готово" is marked on the fully shipped line alone.
    DataGrid* grid = test::child<DataGrid>(frame, "RxDBGrid1");
    QAbstractItemModel* cells = grid->view()->model();
    const int done = grid->columnOfField("Done");
    QCOMPARE(grid->column(done).title, QString("Готово"));
    QList<int> marks;
    for (int r = 0; r < cells->rowCount(); ++r)
        marks << cells->data(cells->index(r, done), Qt::CheckStateRole).toInt();
    QCOMPARE(marks, QList<int>({Qt::Unchecked, Qt::Unchecked, Qt::Checked}));
    for (const char* a : {"aProperty", "aCopy", "aSend", "aDelete"})
        QVERIFY2(ravel::test::actionOf(frame, a)->isEnabled(), a);

    // The unvisaed shipment is visaed elsewhere; the editor's message reloads on the same reservation.
    frame.model().cdsGoodsRez.locate("id_Oper", Value(24));
    m_server->execute("UPDATE op_Oper2 SET CheckDate = DateCreate WHERE id_Oper = 22");
    sendWindowMessage(&frame, WM_USER + 13);
    QCOMPARE(lines(frame.model().cdsGoodsRez), QStringList({"20:3:15:13:2", "20:2:4:0:4", "24:1:5:5:0"}));
    QCOMPARE(frame.model().currentOper(), 24ll);

    p.id_business = Value(2);
    frame.LoadReserves(p);
    QVERIFY(!frame.actions().aSend->isEnabled());
}

void tst_RepRez::shippedStateMenuFiltersOnRefreshOnly_data() {
    QTest::addColumn<bool>("noDept");
    QTest::addColumn<bool>("dept");
    QTest::addColumn<QStringList>("opers");
    QTest::addColumn<bool>("red");
    QTest::newRow("both checked: every reservation")
        << true << true << QStringList({"20", "20", "24"}) << false;
    QTest::newRow("not fully shipped alone") << false << true << QStringList({"20", "20"}) << true;
    QTest::newRow("fully shipped alone") << true << false << QStringList({"24"}) << true;
    QTest::newRow("none checked: the fully shipped") << false << false << QStringList({"24"}) << true;
}

// Catches the shipped-state items read the wrong way round and a filter that reloads before "Обновить".
void tst_RepRez::shippedStateMenuFiltersOnRefreshOnly() {
    QFETCH(bool, noDept);
    QFETCH(bool, dept);
    QFETCH(QStringList, opers);
    QFETCH(bool, red);
    TArc201 w;
    auto* rez = test::child<TfRepRez>(w, "fRepRez");
    test::child<TfBsnSelector>(w, "fBsnSelector1")->SetID_Bsn(Value(1));
    test::child<QDateEdit>(w, "dtFrom")->setDate(QDate(2024, 2, 1));
    test::child<QDateEdit>(w, "dtTo")->setDate(QDate(2024, 3, 31));
    w.aXXXRExecute();
    QCOMPARE(rez->model().cdsGoodsRez.recordCount(), 3);
    w.actions().miNoDept->setChecked(noDept);
    w.actions().miDept->setChecked(dept);
    QCOMPARE(test::child<QToolButton>(w, "btnOperTypes")->styleSheet().contains("red"), red);
    QCOMPARE(rez->model().cdsGoodsRez.recordCount(), 3);
    rez->actions().aRefreshe->trigger();
    QStringList got;
    ClientDataSet& ds = rez->model().cdsGoodsRez;
    for (ds.first(); !ds.eof(); ds.next())
        got << QString::number(ds.fieldByName("id_Oper")->value().toInt());
    QCOMPARE(got, opers);
}

void tst_RepRez::recipientChooserOpensOnItsOwnId_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("opensOn");
    QTest::newRow("representative") << 0 << 128 << 7;
    QTest::newRow("counterparty") << 1 << 32 << 9;
}

// Catches the recipient chooser opened on the other kind's id, and a choice stored as the other kind.
void tst_RepRez::recipientChooserOpensOnItsOwnId() {
    QFETCH(int, kind);
    QFETCH(int, mask);
    QFETCH(int, opensOn);
    QCOMPARE(RepRezModel::recipientPick(kind, Value(7), Value(9)).kindMask, mask);
    TArc201 w;
    test::child<TfBsnSelector>(w, "fBsnSelector1")->SetID_Bsn(Value(1));
    w.FID_Repr = Value(7);
    w.FID_ContrAgent = Value(9);
    test::child<QComboBox>(w, "cbType")->setCurrentIndex(kind);
    QList<int> asked;
    Openers::get()
        .picker(MainPicker::SelectUnivObject)
        .set([&asked](QWidget*, int arg, const Value&, int& id, QString& name) {
            asked << arg << id;
            id = 1;
            name = QStringLiteral("Покупатель");
            return true;
        });
    test::child<QToolButton>(w, "BitBtn4")->click();
    QCOMPARE(asked, QList<int>({mask, opensOn}));
    QCOMPARE(test::child<QLineEdit>(w, "edCA")->text(), QString("Покупатель"));
    QCOMPARE(w.FID_Repr, kind == 0 ? Value(1) : Value());
    QCOMPARE(w.FID_ContrAgent, kind == 1 ? Value(1) : Value());
}

// Catches the ware window listing other wares, fully shipped reservations or a caption without the name.
void tst_RepRez::wareWindowListsWhatIsLeftOfItsWare() {
    TRepRez w;
    w.load(3, Value(151));
    QVERIFY(w.windowTitle().startsWith("Резерв товара"));
    QVERIFY(w.windowTitle().size() > QString("Резерв товара").size());
    QCOMPARE(test::child<QLineEdit>(w, "edGoods")->text(),
             w.windowTitle().mid(QString("Резерв товара").size()));
    QCOMPARE(lines(w.model().cdsGoodsRez), QStringList({"20:3:15:10:5"}));
    TRepRez sugar;
    sugar.load(1, Value(151));
    QCOMPARE(sugar.model().cdsGoodsRez.recordCount(), 0);
}

// Would catch the ware's reservations window going away without a word and without its "Error.log" line
// when it cannot read them.
void tst_RepRez::wareWindowThatCannotReadIsSaidAndLogged() {
    test::LoggedErrors errors(m_dm->FIO);
    QVERIFY(errors.installed());
    const QString lost =
        QStringLiteral("Соединение с сервером приложений 127.0.0.1:%1 потеряно (сервер закрыл соединение)")
            .arg(m_server->port());
    m_server->stopListening();
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    ShowRepRez(3, Value(151));
    QCOMPARE(boxes.texts(), QStringList{"Ошибка связи с сервером\r\n" + lost});
    QCOMPARE(errors.entries(), QStringList{"ESocketError - " + m_dm->FIO + " - " + lost});
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TRepRez*>(w));
}

// Would catch the period's two dates spread over the window's width, "по" and the second date far to the
// right of the first.
void tst_RepRez::periodReadsAsOnePhrase() {
    TArc201 w;
    w.resize(1400, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* from = test::child<QDateEdit>(w, "dtFrom");
    auto* to = test::child<QDateEdit>(w, "dtTo");
    QCOMPARE(from->width(), from->sizeHint().width());
    QCOMPARE(to->width(), to->sizeHint().width());
    const int gap = to->geometry().left() - from->geometry().right();
    QVERIFY2(gap < 3 * from->fontMetrics().horizontalAdvance(QStringLiteral("по")) + 40, qPrintable(QString::number(gap)));
}

void tst_RepRez::operationsBoxFollowsTheCurrentReservation_data() {
    QTest::addColumn<QList<int>>("reservations");
    QTest::addColumn<QList<QList<int>>>("opers");
    QTest::newRow("first row, then the other") << QList<int>({20, 24}) << QList<QList<int>>({{21, 22}, {26}});
    QTest::newRow("the other, then the first row")
        << QList<int>({24, 20}) << QList<QList<int>>({{26}, {21, 22}});
    QTest::newRow("back and forth") << QList<int>({24, 20, 24}) << QList<QList<int>>({{26}, {21, 22}, {26}});
}

// Catches a box that keeps the operations of the reservation it was first opened on, one made anew on
// each showing, a parent the frame would not give to an operation created there, and a reload that leaves
// the box on the rows of the reservation before it.
void tst_RepRez::operationsBoxFollowsTheCurrentReservation() {
    QFETCH(QList<int>, reservations);
    QFETCH(QList<QList<int>>, opers);
    TArc201 w;
    auto* rez = test::child<TfRepRez>(w, "fRepRez");
    auto* box = test::child<QGroupBox>(w, "GroupBox1");
    auto* showOper = test::child<QCheckBox>(w, "cbShowOper");
    loadFebruaryAndMarch(w);
    QVERIFY(!w.findChild<TfArc*>("FArc"));
    QVERIFY(box->isHidden());
    rez->model().cdsGoodsRez.locate("id_Oper", Value(reservations.first()));
    showOper->click();
    QVERIFY(w.findChild<TfArc*>("FArc"));
    QVERIFY(!box->isHidden());
    TfArc* const made = test::child<TfArc>(w, "FArc");
    QVERIFY(test::child(made, "ToolBar1")->isHidden());
    QVERIFY(test::child(made, "pnDate")->isHidden());
    for (int i = 0; i < reservations.size(); ++i) {
        rez->model().cdsGoodsRez.locate("id_Oper", Value(reservations[i]));
        QCOMPARE(boxOpers(w), opers[i]);
        QCOMPARE(test::child<TfArc>(w, "FArc")->model().FParentOper, Value(reservations[i]));
    }

    showOper->click();
    QVERIFY(box->isHidden());
    showOper->click();
    QCOMPARE(test::child<TfArc>(w, "FArc"), made);
    QCOMPARE(boxOpers(w), opers.last());

    // A shipment against the reservation made elsewhere shows after "Обновить", on the same row.
    const QString shipment = QStringLiteral(
        "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, id_Warehouse, "
        "id_Repr, id_ContrAgent, Deleted, Id_CurrencyOper, RateOper, id_UserCreator, id_OperParent) VALUES "
        "(30, 1, 1, 0, 1709600000000, 151, 1, 1, 0, 1, 1, 1, %1);"
        "INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, AmountOperBaseMS, "
        "PriceOper_m4) VALUES (30, 3, 1, 1, 1, 1, 1200000);");
    m_server->exec(shipment.arg(reservations.last()));
    rez->actions().aRefreshe->trigger();
    QCOMPARE(rez->model().currentOper(), qint64(reservations.last()));
    QList<int> more = opers.last();
    more << 30;
    QCOMPARE(boxOpers(w), more);
}

// Catches window settings written under one key and read under another: the box, its height and the
// shipped-state items of the reservations window, the reservation grid's column widths kept per window,
// and the ware window's placement.
void tst_RepRez::windowStateIsReadBackOnTheNextOpen() {
    int width = 0;
    {
        TArc201 w;
        w.resize(900, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        test::child<QCheckBox>(w, "cbShowOper")->click();
        w.actions().miDept->setChecked(false);
        test::child<QSplitter>(w, "Splitter1")->setSizes({400, 180});
        QCOMPARE(test::child<QGroupBox>(w, "GroupBox1")->height(), 180);
        DataGrid* grid = test::child<DataGrid>(test::child<TfRepRez>(w, "fRepRez"), "RxDBGrid1");
        width = grid->columnWidth(grid->columnOfField("WareName")) + 57;
        grid->setColumnWidth(grid->columnOfField("WareName"), width);
    }
    {
        TArc201 w;
        QVERIFY(test::child<QCheckBox>(w, "cbShowOper")->isChecked());
        QVERIFY(w.findChild<TfArc*>("FArc"));
        QVERIFY(w.actions().miNoDept->isChecked());
        QVERIFY(!w.actions().miDept->isChecked());
        QVERIFY(test::child<QToolButton>(w, "btnOperTypes")->styleSheet().contains("red"));
        w.resize(900, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_COMPARE(test::child<QGroupBox>(w, "GroupBox1")->height(), 180);
        DataGrid* grid = test::child<DataGrid>(test::child<TfRepRez>(w, "fRepRez"), "RxDBGrid1");
        QCOMPARE(grid->columnWidth(grid->columnOfField("WareName")), width);
    }
    // The ware window keeps its own grid widths apart from the reservations window.
    const QRect placed(120, 90, 640, 420);
    {
        TRepRez w;
        DataGrid* grid = test::child<DataGrid>(w, "RxDBGrid1");
        QVERIFY(grid->columnWidth(grid->columnOfField("WareName")) != width);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setGeometry(placed);
    }
    TRepRez w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.geometry().size(), placed.size());
    QCOMPARE(w.geometry().topLeft(), placed.topLeft());
}

// The documents menu hands the current reservation to the cash receipt order's opener and, with no
// business, to the document list's.
void tst_RepRez::documentsMenuOpensForTheReservation() {
    QList<qint64> opened;
    QList<Value> listed;
    Openers& o = Openers::get();
    o.ShowPayInForOper.set(
        [&](QWidget*, const TDocPrintParams& p, ClientDataSet*, ClientDataSet*) { opened << p.id_Oper; });
    o.OpenDocList.set([&](const Value& oper, const Value& business) { listed << oper << business; });
    const auto unset = qScopeGuard([&o] {
        o.ShowPayInForOper.reset();
        o.OpenDocList.reset();
    });
    TfRepRez frame(QStringLiteral("Кол-во|Выписано"));
    TParamz201 p;
    InitParamz201(p);
    p.id_business = Value(1);
    frame.LoadReserves(p);
    const auto item = [&frame](const QString& text) -> QAction* {
        for (QAction* a : frame.findChildren<QAction*>())
            if (a->text() == text)
                return a;
        return nullptr;
    };
    QAction* payIn = item(QStringLiteral("Приходный кассовый ордер"));
    QAction* list = item(QStringLiteral("Список документов по операции"));
    QVERIFY(payIn && list);
    QVERIFY(frame.model().cdsGoodsRez.locate("id_Oper", Value(24)));
    QVERIFY(payIn->isEnabled());
    QVERIFY(list->isEnabled());
    payIn->trigger();
    list->trigger();
    QCOMPARE(opened, QList<qint64>{24});
    QCOMPARE(listed, (QList<Value>{Value(24), Value()}));
}

RAVEL_TEST_RUN(tst_RepRez, ravel::GuardedApplication)

} // namespace tst_reprez

#include "tst_reprez.moc"
