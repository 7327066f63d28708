#include "archive/frame/TfArcLite.h"
#include "budgets/TBJdet.h"
#include "common/Names.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/model/OptionFlags.h"
#include "costing/orders/OrderOpeners.h"
#include "costing/orders/TInvDet.h"
#include "costing/orders/TInvList.h"
#include "costing/orders/TInvMain.h"
#include "costing/orders/model/CostHours.h"
#include "platform/data/Field.h"
#include "platform/settings/UserStore.h"
#include "platform/sheet/SpreadsheetOpener.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/FlatStyle.h"
#include "platform/ui/editors/OptionalDateEdit.h"
#include "platform/ui/grid/StringGrid.h"
#include "platform/ui/WindowMessage.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/ClientCase.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"
#include "tests/support/WorkbookDump.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace tst_invwindows {

using namespace ravel;
using ravel::test::actionOf;
using ravel::test::child;

constexpr qint64 Costing = names::id::CostingBusiness;
const QDate OrderDay(2024, 6, 3);

// The window a costing window tells of its saves.
class SaveProbe : public WindowMessageTarget<QWidget> {
public:
    QList<QPair<int, qint64>> heard;

protected:
    void windowMessage(WindowMessage& m) override { heard.append({m.message(), m.wParam()}); }
};

// The order windows offscreen against one server with the demo costing rows: the costing window's new order,
// copy, read-only rules, header check, price question and refused save; the list's visas, deletion and
// return to a saved order. Each case makes its own orders.
class tst_InvWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void newOrderIsSavedAndOpensEqual();
    void copyHasNoVisasAndThePlanOnly();
    void whatMayBeChanged_data();
    void whatMayBeChanged();
    void headerCheck_data();
    void headerCheck();
    void planLineWithoutPriceStopsTheVisa();
    void refusedVisaKeepsTheSectionAndView();
    void closedOrderClosesWhateverTheAnswer();
    void refusedLinesLeaveTheWindowAndNoOrder();
    void wareTwiceAndClearingTheShownLines();
    void automaticModeVisasOnlyWhatItSaved();
    void visaAsksAboutUnsavedEdits_data();
    void visaAsksAboutUnsavedEdits();
    void costPagesLookAndKeepWhatWasComputed();
    void detailMenusOpenTheSectionsOperations();
    void reportPageReadBeforeItsExport();
    void listVisasAndDeletion();
    void listMovesToTheOrderSavedFromIt();
    void orderGoneMeanwhileIsSaid();
    void escapeCancelsLikeCancel();

private:
    qint64 addOrder(int number, bool planVisa, bool factVisa);
    void addLine(qint64 order, const QString& ware, double amountPlan, double pricePlan);
    qint64 ware(const QString& name) const;
    bool login(const QString& user);
    TInvMain* open(qint64 order, bool copy);
    static void fillHeader(TInvMain& w, const QString& number, const QString& amount);

    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<QTemporaryDir> m_store;
    SaveProbe m_probe;
};

void tst_InvWindows::initTestCase() {
    FlatStyle::install();
    m_server = std::make_unique<test::TestServer>();
    server::Database db;
    db.open(m_server->dbPath());
    server::DemoSeed::seedCosting(db);
    // The plain user sees the costing business without right 1001.
    db.execute(QStringLiteral("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (?, ?, 7)"),
               {server::DemoSeed::UserGroupId, Costing});
    RegisterOrderOpeners();
}

void tst_InvWindows::cleanupTestCase() {
    Openers::get().ShowInvMain.reset();
    Openers::get().command(MainCommand::aInvList).reset();
    m_server.reset();
}

void tst_InvWindows::init() {
    m_store = test::startWindowCase();
    m_probe.heard.clear();
    QVERIFY(login(QStringLiteral("admin")));
}

void tst_InvWindows::cleanup() {
    QList<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TInvMain*>(w) || qobject_cast<TInvList*>(w))
            open.append(w);
    for (const QPointer<QWidget>& w : open)
        delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Openers::get().SelectObject.reset();
    m_dm.reset();
    m_store.reset();
    setScriptFailureHandler({});
}

bool tst_InvWindows::login(const QString& user) {
    m_dm.reset();
    m_dm = std::make_unique<TDM>();
    return test::logIn(*m_dm, *m_server, user, user);
}

qint64 tst_InvWindows::addOrder(int number, bool planVisa, bool factVisa) {
    const qint64 day = DateTime::fromQDate(OrderDay).ms;
    m_server->execute(
        QStringLiteral(
            "INSERT INTO Inv_Project (id_business, id_User, PrjNum, PrjDate, DateCreate, Name, Amount1, "
            "CheckDate, id_Checker, CheckDateFact, id_CheckerFFF) VALUES (?, 1, ?, ?, ?, 'Заказ', 100, "
            "?, ?, ?, ?)"),
        {Costing, number, day, day, planVisa ? Value(day) : Value(), planVisa ? Value(1) : Value(),
         factVisa ? Value(day) : Value(), factVisa ? Value(1) : Value()});
    const qint64 id = m_server->scalar(QStringLiteral("SELECT MAX(id_Project) FROM Inv_Project")).toInt();
    const qint64 epoch = DateTime::fromOle(0).ms;
    m_server->execute(
        QStringLiteral("INSERT INTO Inv_TimeItem (id_Project, id_TimeDict, id_Lines, ExtID, ValPlan, "
                       "Val) SELECT ?, id_TimeDict, id_Lines, ExtID, ? + 7200000, ? + 3600000 "
                       "FROM Inv_TimeDict"),
        {id, epoch, epoch});
    return id;
}

qint64 tst_InvWindows::ware(const QString& name) const {
    return m_server->scalar(QStringLiteral("SELECT id_Goods FROM PL_Goods WHERE Name = ?"), {name}).toInt();
}

void tst_InvWindows::addLine(qint64 order, const QString& wareName, double amountPlan, double pricePlan) {
    m_server->execute(
        QStringLiteral("INSERT INTO Inv_Ware (id_Project, id_Goods, id_Manufact, AmountPlan, "
                       "PricePlan_m4) SELECT ?, ?, id_Manufact, ?, ? FROM Inv_MN WHERE Code = 19"),
        {order, ware(wareName), amountPlan, qint64(pricePlan * 10000)});
}

TInvMain* tst_InvWindows::open(qint64 order, bool copy) {
    ShowInvMain(&m_probe, order, copy, false);
    return test::shownWindow<TInvMain>();
}

void tst_InvWindows::fillHeader(TInvMain& w, const QString& number, const QString& amount) {
    child<QLineEdit>(w, "edNum")->setText(number);
    child<OptionalDateEdit>(w, "DateEdit1")->setOptionalDate(OrderDay);
    child<QLineEdit>(w, "edName")->setText(QStringLiteral("Этикетка"));
    child<QLineEdit>(w, "edAmount1")->setText(amount);
}

void typeInto(ClientDataSet& ds, int recNo, const char* field, const Value& v) {
    ds.setRecNo(recNo);
    ds.edit();
    ds.fieldByName(QLatin1String(field))->setValue(v);
    ds.post();
}

Value fieldAt(ClientDataSet& ds, int recNo, const char* field) {
    ds.setRecNo(recNo);
    return ds.fieldByName(QLatin1String(field))->value();
}

template <class W> int alive() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<W*>(w) ? 1 : 0;
    return n;
}

// A new order with hours typed and a ware picked for the printing section is saved by OK, the list is told
// its id, and opened again it shows the same header, hours and line.
void tst_InvWindows::newOrderIsSavedAndOpensEqual() {
    TInvMain* w = open(-1, false);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), TInvMain::CaptionNewOrder);
    fillHeader(*w, QStringLiteral("801"), QStringLiteral("500"));
    // A new order's lines show their production line, action and hour price.
    QCOMPARE(fieldAt(w->model().times(), 3, "LName").toString(), QStringLiteral("Печатная машина"));
    QCOMPARE(fieldAt(w->model().times(), 3, "Name").toString(), QStringLiteral("Печать"));
    typeInto(w->model().times(), 3, "Val2", Value(1.5));
    QCOMPARE(fieldAt(w->model().times(), 3, "SummF").toDouble(), 1.5 * 1200);
    typeInto(w->model().times(), 3, "ValPlan2", Value(2.0));
    const qint64 film = ware(QStringLiteral("Пленка полипропиленовая"));
    Openers::get().SelectObject.set([&](QWidget*, int mask, const Value& bsn, TSelectedObj& o) {
        if (mask != 256 || bsn.toInt() != Costing)
            return false;
        o.ID = Value(film);
        o.Name = QStringLiteral("Пленка полипропиленовая");
        return true;
    });
    QAction* add = actionOf(*w, "aAddWare");
    QVERIFY(!add->isEnabled()); // no section chosen
    child<QComboBox>(*w, "cbMnList")->setCurrentIndex(2);
    QVERIFY(add->isEnabled());
    {
        MessageScript script; // the pick asks nothing and meets no error
        add->trigger();
        QCOMPARE(script.texts(), QStringList());
    }
    QCOMPARE(w->model().wares().recordCount(), 1);
    typeInto(w->model().wares(), 1, "AmountPlan", Value(90.0));
    typeInto(w->model().wares(), 1, "PricePlan", Value(210.0));
    const Value price = fieldAt(w->model().wares(), 1, "PricePlan");
    // Both costings over what was typed: the printing hours, and the planned unit cost of 500 pieces
    // ((90 × 210 + 2 × 1200) / 500 + the markup 0,52).
    child<QPushButton>(*w, "btnCalcInv")->click();
    auto* fact = child<StringGrid>(*w, "asgInv");
    const int hoursRow = fact->findRow(1, QStringLiteral("Время факт вып-я заказа (часов)"));
    QVERIFY(hoursRow > 0);
    QCOMPARE(fact->cell(3, hoursRow), QStringLiteral("1,50"));
    QCOMPARE(fact->cell(6, hoursRow), QStringLiteral("1,50"));
    auto* pages = child<QTabWidget>(*w, "PageControl1");
    pages->setCurrentWidget(child<QWidget>(*w, "tsPred"));
    auto* plan = child<StringGrid>(*w, "asgPrev");
    const int unitRow = plan->findRow(1, QStringLiteral("Итого стоимость единицы продукции"));
    QVERIFY(unitRow > 0);
    QCOMPARE(plan->cell(6, unitRow), QStringLiteral("43,12"));
    // Every label and section name, the bold ones too, is read whole in its column.
    for (StringGrid* g : {fact, plan}) {
        QFont bold = g->view()->font();
        bold.setBold(true);
        for (int c = 1; c < g->colCount(); ++c)
            for (int r = 0; r < g->rowCount(); ++r) {
                const QFontMetrics fm =
                    g->model()->look(c, r).bold ? QFontMetrics(bold) : g->view()->fontMetrics();
                QVERIFY2(fm.horizontalAdvance(g->cell(c, r)) < g->colWidth(c), qPrintable(g->cell(c, r)));
            }
    }
    QPointer<TInvMain> first(w);
    child<QPushButton>(*w, "btnOk")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QCOMPARE(m_probe.heard.size(), 1);
    QCOMPARE(m_probe.heard[0].first, WM_USER + 13);
    const qint64 id = m_probe.heard[0].second;
    QCOMPARE(
        m_server->scalar(QStringLiteral("SELECT PrjNum FROM Inv_Project WHERE id_Project = ?"), {id}).toInt(),
        801);

    TInvMain* back = open(id, false);
    QVERIFY(back);
    QCOMPARE(back->windowTitle(), TInvMain::CaptionOrder);
    QCOMPARE(child<QLineEdit>(*back, "edNum")->text(), QStringLiteral("801"));
    QCOMPARE(child<QLineEdit>(*back, "edName")->text(), QStringLiteral("Этикетка"));
    QCOMPARE(child<QLineEdit>(*back, "edAmount1")->text(), QStringLiteral("500,00"));
    QCOMPARE(child<OptionalDateEdit>(*back, "DateEdit1")->optionalDate(), OrderDay);
    QCOMPARE(fieldAt(back->model().times(), 3, "Val2").toDouble(), 1.5);
    QCOMPARE(fieldAt(back->model().times(), 3, "ValShown").toString(), QStringLiteral("01:30"));
    QCOMPARE(fieldAt(back->model().times(), 3, "ValPlan2").toDouble(), 2.0);
    QVERIFY(fieldAt(back->model().times(), 1, "Val").isNull());
    QCOMPARE(back->model().wares().recordCount(), 1);
    QCOMPARE(fieldAt(back->model().wares(), 1, "id_Goods").toInt(), film);
    QCOMPARE(fieldAt(back->model().wares(), 1, "AmountPlan").toDouble(), 90.0);
    QCOMPARE(fieldAt(back->model().wares(), 1, "PricePlan").toDouble(), price.toDouble());
}

// A copy of an order with both visas is a new order: no visas shown, only the planned line, no fact hours;
// saved, it is another order and the original keeps its lines.
void tst_InvWindows::copyHasNoVisasAndThePlanOnly() {
    const qint64 original = addOrder(802, true, true);
    addLine(original, QStringLiteral("Пленка полипропиленовая"), 50, 200);
    addLine(original, QStringLiteral("Краска триадная"), 0, 0);
    TInvMain* w = open(original, true);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), TInvMain::CaptionNewOrder);
    QCOMPARE(child<QLineEdit>(*w, "DBEdit15")->text(), QString());
    QCOMPARE(child<QLineEdit>(*w, "DBEdit18")->text(), QString());
    QVERIFY(actionOf(*w, "aVisa")->isEnabled());
    QVERIFY(actionOf(*w, "aVisaFact")->isEnabled());
    QVERIFY(!child<DataGrid>(*w, "grdTime")->readOnly());
    QCOMPARE(w->model().wares().recordCount(), 1);
    QCOMPARE(fieldAt(w->model().wares(), 1, "GName").toString(), QStringLiteral("Пленка полипропиленовая"));
    QCOMPARE(fieldAt(w->model().times(), 1, "LName").toString(), QStringLiteral("Формное оборудование"));
    for (int r = 1; r <= w->model().times().recordCount(); ++r)
        QVERIFY(fieldAt(w->model().times(), r, "Val").isNull());
    child<QLineEdit>(*w, "edNum")->setText(QStringLiteral("803"));
    child<QPushButton>(*w, "btnOk")->click();
    QCOMPARE(m_probe.heard.size(), 1);
    const qint64 copy = m_probe.heard[0].second;
    QVERIFY(copy != original);
    QCOMPARE(
        m_server
            ->scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM Inv_Ware WHERE id_Project = ?1) || '/' || "
                                    "(SELECT COUNT(*) FROM Inv_Ware WHERE id_Project = ?2) || '/' || "
                                    "(SELECT CheckDate IS NULL FROM Inv_Project WHERE id_Project = ?1)"),
                     {copy, original})
            .toString(),
        QStringLiteral("1/2/1"));
}

void tst_InvWindows::whatMayBeChanged_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("planVisa");
    QTest::addColumn<bool>("factVisa");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("planFrozen");
    QTest::addColumn<bool>("report");
    QTest::newRow("open order") << "admin" << false << false << false << false << true;
    QTest::newRow("plan visaed") << "admin" << true << false << false << true << true;
    QTest::newRow("fact visaed") << "admin" << true << true << true << true << true;
    QTest::newRow("without right 1001") << "user" << false << false << true << false << false;
}

// Would catch a closed order left editable, a user without the costing right changing an order or reading
// its accounting report, or an approved plan whose figures can still be typed over.
void tst_InvWindows::whatMayBeChanged() {
    QFETCH(QString, user);
    QFETCH(bool, planVisa);
    QFETCH(bool, factVisa);
    QFETCH(bool, readOnly);
    QFETCH(bool, planFrozen);
    QFETCH(bool, report);
    static int number = 810;
    const qint64 order = addOrder(++number, planVisa, factVisa);
    QVERIFY(login(user));
    TInvMain* w = open(order, false);
    QVERIFY(w);
    auto* grdTime = child<DataGrid>(*w, "grdTime");
    QCOMPARE(grdTime->readOnly(), readOnly);
    QCOMPARE(child<DataGrid>(*w, "grdRaw")->readOnly(), readOnly);
    QCOMPARE(child<QLineEdit>(*w, "edNum")->isReadOnly(), readOnly);
    QCOMPARE(child<QLineEdit>(*w, "edAmount1")->isReadOnly(), readOnly);
    QCOMPARE(child<QWidget>(*w, "DateEdit1")->isEnabled(), !readOnly);
    QCOMPARE(child<QPushButton>(*w, "btnCalcInv")->isEnabled(), !readOnly);
    QCOMPARE(child<QWidget>(*w, "DBMemo1")->isEnabled(), !readOnly);
    const int planHours = grdTime->columnOfField(QStringLiteral("ValPlan2"));
    const int factHours = grdTime->columnOfField(QStringLiteral("Val2"));
    QCOMPARE(grdTime->column(planHours).readOnly, planFrozen);
    QVERIFY(!grdTime->column(factHours).readOnly);
    auto* pages = child<QTabWidget>(*w, "PageControl1");
    QCOMPARE(pages->isTabVisible(pages->indexOf(child<QWidget>(*w, "tsBuh"))), report);
    QCOMPARE(actionOf(*w, "aVisa")->isEnabled(), !planVisa);
    QCOMPARE(actionOf(*w, "aVisaFact")->isEnabled(), !factVisa);
}

void tst_InvWindows::headerCheck_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("date");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("focus");
    QTest::newRow("no number") << "" << true << "Этикетка"
                               << "5"
                               << "Не введен номер заказа"
                               << "edNum";
    QTest::newRow("no date") << "821" << false << "Этикетка"
                             << "5"
                             << "Не введена дата"
                             << "DateEdit1";
    QTest::newRow("no name") << "822" << true << ""
                             << "5"
                             << "Не введено название заказа"
                             << "edName";
    QTest::newRow("0,004 pieces") << "823" << true << "Этикетка"
                                  << "0,004"
                                  << "Не введено количество"
                                  << "edAmount1";
    QTest::newRow("0.005 pieces") << "824" << true << "Этикетка"
                                  << "0.005"
                                  << ""
                                  << "";
}

// The header is checked in its order before anything is sent: a refusal names the first field missing,
// focuses it and keeps the window; half a hundredth of a piece is enough to be saved.
void tst_InvWindows::headerCheck() {
    QFETCH(QString, number);
    QFETCH(bool, date);
    QFETCH(QString, name);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TInvMain* w = open(-1, false);
    QVERIFY(w);
    child<QLineEdit>(*w, "edNum")->setText(number);
    if (date)
        child<OptionalDateEdit>(*w, "DateEdit1")->setOptionalDate(OrderDay);
    child<QLineEdit>(*w, "edName")->setText(name);
    child<QLineEdit>(*w, "edAmount1")->setText(amount);
    const int before = m_server->scalar(QStringLiteral("SELECT COUNT(*) FROM Inv_Project")).toInt();
    MessageScript script;
    if (!message.isEmpty())
        script.answer(MessageButton::Ok);
    child<QPushButton>(*w, "btnOk")->click();
    const int after = m_server->scalar(QStringLiteral("SELECT COUNT(*) FROM Inv_Project")).toInt();
    if (message.isEmpty()) {
        QCOMPARE(script.log().size(), 0);
        QCOMPARE(after, before + 1);
        QCOMPARE(m_probe.heard.size(), 1);
        return;
    }
    QCOMPARE(script.log().size(), 1);
    QCOMPARE(script.log()[0].caption, QStringLiteral("Не введены данные"));
    QCOMPARE(script.log()[0].text, message);
    QCOMPARE(script.log()[0].kind, MessageKind::Error);
    QCOMPARE(after, before);
    QVERIFY(m_probe.heard.isEmpty());
    QVERIFY(w->isVisible());
    QCOMPARE(w->focusWidget() ? w->focusWidget()->objectName() : QString(), focus);
}

// A planned line without a plan price stops the visa when the user answers to correct it, with the raw
// materials shown; answered "No", the visa goes on: the order is saved, its plan visaed and the list told.
void tst_InvWindows::planLineWithoutPriceStopsTheVisa() {
    const qint64 order = addOrder(830, false, false);
    addLine(order, QStringLiteral("Пленка полипропиленовая"), 10, 0);
    TInvMain* w = open(order, false);
    QVERIFY(w);
    {
        MessageScript script;
        script.answer(MessageButton::Yes);
        actionOf(*w, "aVisa")->trigger();
        QCOMPARE(script.texts(), QStringList{TInvMain::TxtNoPlanPrice});
        QCOMPARE(script.log()[0].caption, QStringLiteral("Не введена цена"));
    }
    QVERIFY(w->isVisible());
    QCOMPARE(child<QTabWidget>(*w, "PageControl1")->currentWidget(), child<QWidget>(*w, "tsWare"));
    QVERIFY(
        m_server->scalar(QStringLiteral("SELECT CheckDate FROM Inv_Project WHERE id_Project = ?"), {order})
            .isNull());
    MessageScript script;
    script.answer(MessageButton::No);
    actionOf(*w, "aVisa")->trigger();
    QCOMPARE(script.log().size(), 1);
    QVERIFY(
        !m_server->scalar(QStringLiteral("SELECT CheckDate FROM Inv_Project WHERE id_Project = ?"), {order})
             .isNull());
    QCOMPARE(m_probe.heard, (QList<QPair<int, qint64>>{{WM_USER + 13, order}}));
}

// A visa the server refuses (a user without the costing right) leaves the window as the user had it: the
// section and the plan-only view chosen, and the lines they show. Would catch a visa that resets both boxes
// while the lines stay unfiltered or filtered by the old choice.
void tst_InvWindows::refusedVisaKeepsTheSectionAndView() {
    const qint64 order = addOrder(834, false, false);
    addLine(order, QStringLiteral("Пленка полипропиленовая"), 50, 200);
    addLine(order, QStringLiteral("Краска триадная"), 0, 0);
    QVERIFY(login(QStringLiteral("user")));
    TInvMain* w = open(order, false);
    QVERIFY(w);
    auto* section = child<QComboBox>(*w, "cbMnList");
    auto* view = child<QComboBox>(*w, "cbFFF");
    section->setCurrentIndex(2);
    view->setCurrentIndex(1);
    QCOMPARE(w->model().wares().recordCount(), 1);
    MessageScript script;
    script.answer(MessageButton::Ok);
    actionOf(*w, "aVisa")->trigger();
    QCOMPARE(script.log().size(), 1);
    QVERIFY(w->isVisible());
    QCOMPARE(section->currentIndex(), 2);
    QCOMPARE(view->currentIndex(), 1);
    QCOMPARE(w->model().wares().recordCount(), 1);
    QVERIFY(m_probe.heard.isEmpty());
}

// An order with a fact visa sends only its record on OK and closes whatever the server answers: a refused
// comment is told first and not stored. Would catch a window left open on the refusal, or one that closes
// in silence.
void tst_InvWindows::closedOrderClosesWhateverTheAnswer() {
    const qint64 order = addOrder(836, true, true);
    QVERIFY(login(QStringLiteral("user")));
    TInvMain* w = open(order, false);
    QVERIFY(w);
    child<QPlainTextEdit>(*w, "DBMemo1")->setPlainText(QStringLiteral("принят"));
    MessageScript script;
    script.answer(MessageButton::Ok);
    child<QPushButton>(*w, "btnOk")->click();
    QCOMPARE(script.log().size(), 1);
    QVERIFY(!script.log().first().text.isEmpty());
    QCOMPARE(alive<TInvMain>(), 0);
    QVERIFY(m_server->scalar(QStringLiteral("SELECT Comment FROM Inv_Project WHERE id_Project = ?"), {order})
                .isNull());
}

// The server refuses the raw-material lines of a new order (a ware of another business): the user reads
// why, the window stays with what was typed, and no part of the order is stored.
void tst_InvWindows::refusedLinesLeaveTheWindowAndNoOrder() {
    TInvMain* w = open(-1, false);
    QVERIFY(w);
    fillHeader(*w, QStringLiteral("840"), QStringLiteral("10"));
    ClientDataSet& lines = w->model().wares();
    lines.append();
    lines.fieldByName(QStringLiteral("id_Goods"))->setValue(Value(1)); // the trading business's sugar
    lines.fieldByName(QStringLiteral("AmountPlan"))->setValue(Value(5.0));
    lines.post();
    MessageScript script;
    script.answer(MessageButton::Ok);
    child<QPushButton>(*w, "btnOk")->click();
    QCOMPARE(script.texts(), QStringList{InvOrderModel::TxtWaresRefused + QLatin1Char('.')});
    QVERIFY(w->isVisible());
    QVERIFY(m_probe.heard.isEmpty());
    QCOMPARE(child<QLineEdit>(*w, "edNum")->text(), QStringLiteral("840"));
    QCOMPARE(w->model().wares().recordCount(), 1);
    QCOMPARE(m_server->scalar(QStringLiteral("SELECT COUNT(*) FROM Inv_Project WHERE PrjNum = 840")).toInt(),
             0);
}

// A ware already on the order, answered "No", changes nothing and puts the user on that line's plan
// quantity; "Очистить" with only the planned lines shown removes those alone.
void tst_InvWindows::wareTwiceAndClearingTheShownLines() {
    const qint64 order = addOrder(875, false, false);
    addLine(order, QStringLiteral("Пленка полипропиленовая"), 50, 200);
    addLine(order, QStringLiteral("Краска триадная"), 0, 0);
    addLine(order, QStringLiteral("Пленка с печатью"), 3, 100);
    TInvMain* w = open(order, false);
    QVERIFY(w);
    const qint64 ink = ware(QStringLiteral("Краска триадная"));
    Openers::get().SelectObject.set([&](QWidget*, int, const Value&, TSelectedObj& o) {
        o.ID = Value(ink);
        o.Name = QStringLiteral("Краска триадная");
        return true;
    });
    child<QComboBox>(*w, "cbMnList")->setCurrentIndex(2);
    auto* grid = child<DataGrid>(*w, "grdRaw");
    grid->setCurrentRow(0);
    {
        MessageScript script;
        script.answer(MessageButton::No);
        actionOf(*w, "aAddWare")->trigger();
        QCOMPARE(script.log()[0].caption, QStringLiteral("Этот товар уже выбран"));
        QCOMPARE(script.log()[0].defaultButton, MessageButton::No);
    }
    QCOMPARE(w->model().wares().recordCount(), 3);
    QCOMPARE(grid->currentRow(), 1);
    QCOMPARE(grid->currentColumn(), grid->columnOfField(QStringLiteral("AmountPlan")));

    child<QComboBox>(*w, "cbMnList")->setCurrentIndex(0);
    child<QComboBox>(*w, "cbFFF")->setCurrentIndex(1); // only the plan
    QCOMPARE(w->model().wares().recordCount(), 2);
    QVERIFY(!grid->isColumnVisible(grid->columnOfField(QStringLiteral("Summ"))));
    {
        MessageScript script;
        script.answer(MessageButton::Yes);
        actionOf(*w, "aClearWare")->trigger();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Очистить перечень товаров?")});
    }
    child<QComboBox>(*w, "cbFFF")->setCurrentIndex(0);
    QCOMPARE(w->model().wares().recordCount(), 1);
    QCOMPARE(fieldAt(w->model().wares(), 1, "id_Goods").toInt(), ink);
    QVERIFY(grid->isColumnVisible(grid->columnOfField(QStringLiteral("Summ"))));
}

// The background mode saves the order with its planned figures and visas its plan, showing and telling
// nothing; when the save is refused (a user without the costing right) no visa is set and the caller hears
// why instead of a visa over a record that was never stored.
void tst_InvWindows::automaticModeVisasOnlyWhatItSaved() {
    const qint64 order = addOrder(870, false, false);
    ShowInvMain(&m_probe, order, false, true);
    QCOMPARE(alive<TInvMain>(), 0);
    QVERIFY(m_probe.heard.isEmpty());
    QCOMPARE(
        m_server
            ->scalar(QStringLiteral("SELECT (CheckDate IS NOT NULL) || '/' || (KL_PRev_m4 IS NOT NULL) FROM "
                                    "Inv_Project WHERE id_Project = ?"),
                     {order})
            .toString(),
        QStringLiteral("1/1"));

    const qint64 refused = addOrder(871, false, false);
    QVERIFY(login(QStringLiteral("user")));
    QVERIFY_THROWS_EXCEPTION(Error, ShowInvMain(&m_probe, refused, false, true));
    QCOMPARE(alive<TInvMain>(), 0);
    QVERIFY(
        m_server->scalar(QStringLiteral("SELECT CheckDate FROM Inv_Project WHERE id_Project = ?"), {refused})
            .isNull());
}

void tst_InvWindows::visaAsksAboutUnsavedEdits_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QList<MessageButton>>("answers");
    QTest::addColumn<bool>("visaed");
    QTest::addColumn<bool>("stored"); // the hours typed reached the server
    QTest::newRow("untouched: no question") << 881 << false << QList<MessageButton>{} << true << false;
    QTest::newRow("cancel: nothing sent")
        << 882 << true << QList<MessageButton>{MessageButton::Cancel} << false << false;
    QTest::newRow("no: the stored order visaed")
        << 883 << true << QList<MessageButton>{MessageButton::No} << true << false;
    QTest::newRow("yes: saved with the edits")
        << 884 << true << QList<MessageButton>{MessageButton::Yes} << true << true;
}

// A visa saves and closes the order: fact hours typed a moment before go only when the user says so. Would
// catch a visa that stores unsaved edits without asking, a "Нет" that stores them all the same, a cancel
// that sends anything or drops what was typed, and a question put over an order nothing was changed in.
void tst_InvWindows::visaAsksAboutUnsavedEdits() {
    QFETCH(int, number);
    QFETCH(bool, edited);
    QFETCH(QList<MessageButton>, answers);
    QFETCH(bool, visaed);
    QFETCH(bool, stored);
    const qint64 order = addOrder(number, false, false);
    addLine(order, QStringLiteral("Пленка полипропиленовая"), 10, 210);
    TInvMain* w = open(order, false);
    QVERIFY(w);
    QPointer<TInvMain> window(w);
    const qint64 epoch = DateTime::fromOle(0).ms;
    const auto factHours = [&] {
        return m_server
            ->scalar(QStringLiteral("SELECT SUM(Val - ?) / 3600000.0 FROM Inv_TimeItem WHERE id_Project = ?"),
                     {epoch, order})
            .toDouble();
    };
    const double hoursBefore = factHours();
    if (edited)
        typeInto(w->model().times(), 1, "Val2", Value(4.0)); // 1 hour stored
    MessageScript script;
    for (MessageButton b : answers)
        script.answer(b);
    actionOf(*w, "aVisa")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (answers.isEmpty()) {
        QCOMPARE(script.texts(), QStringList());
    } else {
        QCOMPARE(script.texts(), QStringList{TInvMain::TxtSaveBeforeVisa});
        QCOMPARE(script.log()[0].caption, QStringLiteral("Данные не были сохранены"));
        QVERIFY(script.log()[0].buttons == (MessageButton::Yes | MessageButton::No | MessageButton::Cancel));
    }
    QCOMPARE(window.isNull(), visaed);
    if (!visaed)
        QCOMPARE(fieldAt(w->model().times(), 1, "Val2").toDouble(), 4.0);
    QCOMPARE(
        !m_server->scalar(QStringLiteral("SELECT CheckDate FROM Inv_Project WHERE id_Project = ?"), {order})
             .isNull(),
        visaed);
    QCOMPARE(factHours(), hoursBefore + (stored ? 3.0 : 0.0));
    QCOMPARE(m_probe.heard.size(), visaed ? 1 : 0);
}

// The costing pages: labels right-aligned below the centred title row; a refresh keeps the rows in view; a
// tariff that cannot be read ("Затраты") leaves the hours computed before it shown, and new hour prices
// that cannot be read ("Обновить тарифы") run no costing over the old ones. Would catch an error that
// throws away the whole costing, or one costing run after another failed.
void tst_InvWindows::costPagesLookAndKeepWhatWasComputed() {
    const qint64 order = addOrder(892, false, false);
    TInvMain* w = open(order, false);
    QVERIFY(w);
    w->resize(700, 330);
    child<QTabWidget>(*w, "PageControl1")->setCurrentWidget(child<QWidget>(*w, "tsTab"));
    auto* fact = child<StringGrid>(*w, "asgInv");
    QCoreApplication::processEvents();
    const auto aligned = [&](int col, int row) {
        return Qt::Alignment(fact->model()->index(row, col).data(Qt::TextAlignmentRole).toInt()) &
               Qt::AlignHorizontal_Mask;
    };
    QCOMPARE(fact->cell(1, 0), QStringLiteral("Параметр"));
    QVERIFY(aligned(1, 0) == Qt::AlignHCenter);
    QVERIFY(aligned(2, 0) == Qt::AlignHCenter);
    const int hoursRow = fact->findRow(1, QStringLiteral("Время факт вып-я заказа (часов)"));
    QVERIFY(hoursRow > 0);
    for (int row : {1, hoursRow, fact->rowCount() - 1})
        for (int col : {1, 2, 6})
            QVERIFY2(aligned(col, row) == Qt::AlignRight,
                     qPrintable(QStringLiteral("%1/%2").arg(col).arg(row)));

    QScrollBar* scroll = fact->view()->verticalScrollBar();
    QVERIFY2(scroll->maximum() >= 4, "the fact table fits without scrolling: the window is too tall");
    fact->setCurrentCell(2, 1); // the cell clicked, then scrolled away from
    scroll->setValue(4);
    child<QPushButton>(*w, "btnCalcInv")->click();
    QCOMPARE(scroll->value(), 4);
    const QString before = fact->cell(2, hoursRow); // the plate-making section's work hours

    // The tariffs cannot be read while their table is away.
    m_server->execute(QStringLiteral("ALTER TABLE Inv_Form RENAME TO Inv_Form_away"));
    auto back = qScopeGuard(
        [&] { m_server->execute(QStringLiteral("ALTER TABLE Inv_Form_away RENAME TO Inv_Form")); });
    typeInto(w->model().times(), 1, "Val2", Value(5.0));
    {
        MessageScript script;
        script.answer(MessageButton::Ok).answer(MessageButton::Ok);
        child<QPushButton>(*w, "Button6")->click();
        QCOMPARE(script.log().size(), 1);
        QCOMPARE(fact->cell(2, hoursRow), before);
    }
    {
        MessageScript script;
        script.answer(MessageButton::Ok).answer(MessageButton::Ok);
        child<QPushButton>(*w, "btnCalcInv")->click();
        QCOMPARE(script.log().size(), 1);
        QCOMPARE(fact->cell(2, hoursRow), QStringLiteral("5,00"));
    }
}

// The fact page's items open the budget detail of their section (mode 2 to 4) for the number typed; the
// products' item and the raw-material page's items open the cost detail of the saved order.
void tst_InvWindows::detailMenusOpenTheSectionsOperations() {
    const qint64 order = addOrder(880, false, false);
    TInvMain* w = open(order, false);
    QVERIFY(w);
    QStringList asked;
    Openers::get().ShowBJdetForInv.set(
        [&](const QString& caption, const QString& number, qint64 bsn, int mode) {
            asked << QStringLiteral("%1/%2/%3/%4").arg(caption, number).arg(bsn).arg(mode);
        });
    const QList<QAction*> items = w->factDetailMenu()->actions();
    QCOMPARE(items.size(), 5);
    for (int i = 0; i < 3; ++i)
        items[i]->trigger();
    Openers::get().ShowBJdetForInv.reset();
    QCOMPARE(asked, (QStringList{QStringLiteral("Детализация № 2 Уч. Печати/880/24/2"),
                                 QStringLiteral("Детализация № 3 Уч. Ламинир./880/24/3"),
                                 QStringLiteral("Детализация № 4 Уч. Резки/880/24/4")}));
    QCOMPARE(items[4]->text(), TInvMain::TxtProducts);
    items[4]->trigger();
    auto* products = test::shownWindow<TInvDet>();
    QVERIFY(products);
    QCOMPARE(products->windowTitle(), QStringLiteral("Готовая продукция"));
    QCOMPARE(paramValue(products->model().rows().params(), QStringLiteral("@Mode")).toInt(), -126);
    delete products;
    w->rawDetailMenu()->actions()[1]->trigger();
    auto* section = test::shownWindow<TInvDet>();
    QVERIFY(section);
    QCOMPARE(section->windowTitle(), QStringLiteral("Детализация № 2 Уч. Печати"));
    QCOMPARE(paramValue(section->model().rows().params(), QStringLiteral("@id_Manufact")).toInt(),
             m_server->scalar(QStringLiteral("SELECT id_Manufact FROM Inv_MN WHERE Code = 19")).toInt());
    delete section;

    // The budget detail over the section's costs, as the balances give it.
    TBJdet* det =
        ShowBJdetForInv(QStringLiteral("Детализация № 2 Уч. Печати"), QStringLiteral("880"), Costing, 2);
    QVERIFY(det);
    QCOMPARE(det->windowTitle(), QStringLiteral("Детализация № 2 Уч. Печати"));
    auto* grid = child<DataGrid>(det->frame(), "RxDBGrid1");
    const int sum = grid->columnOfField(QStringLiteral("WORKSUM"));
    QVERIFY(sum >= 0);
    QCOMPARE(grid->column(sum).title, QStringLiteral("Сумма"));
    QCOMPARE(grid->column(sum).footers.size(), 1);
    QCOMPARE(paramValue(det->orderCosts().params(), QStringLiteral("@Mode")).toInt(), 2);
    QCOMPARE(paramValue(det->orderCosts().params(), QStringLiteral("@OPComment")).toString(),
             QStringLiteral("880"));
    delete det;
}

// "В Excel" of the report page asks for "Пересчитать" first; after it the materials and products are read
// and the four figures shown.
void tst_InvWindows::reportPageReadBeforeItsExport() {
    const qint64 order = addOrder(890, false, false);
    TInvMain* w = open(order, false);
    QVERIFY(w);
    {
        MessageScript script;
        script.answer(MessageButton::Ok);
        child<QPushButton>(*w, "BitBtn5")->click();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Сначала нажмите \"Пересчитать\"")});
    }
    child<QPushButton>(*w, "Button5")->click();
    QVERIFY(w->model().buh().active());
    QVERIFY(w->model().buhProducts().active());
    // Money as the costing shows it, grouped and with no stray comma before it (",0,00").
    for (const char* e : {"ceKlishe_Inv", "cePlenka_Inv", "ceKlishe_price", "cePlenka_price"}) {
        const QString text = child<QLineEdit>(*w, e)->text();
        QVERIFY2(
            QRegularExpression(QStringLiteral("^-?\\d{1,3}(\u00A0\\d{3})*,\\d{2}$")).match(text).hasMatch(),
            qPrintable(text));
    }

    // Then "В Excel" writes the order's material norms and opens them.
    QTemporaryDir docs;
    QStringList opened;
    SpreadsheetOpener::setDocumentsFolder(docs.path());
    SpreadsheetOpener::setAvailableOverride(true);
    SpreadsheetOpener::setOpenHook([&](const QString& path) { opened.append(path); });
    child<QPushButton>(*w, "BitBtn5")->click();
    SpreadsheetOpener::setOpenHook({});
    SpreadsheetOpener::setAvailableOverride(std::nullopt);
    SpreadsheetOpener::setDocumentsFolder({});
    QCOMPARE(opened.size(), 1);
    const QString all = test::sheetTextLines(opened.first()).join('\n');
    QVERIFY2(all.contains(QStringLiteral("Нормы расхода сырья на заказ №890")), qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("Стоимость клише")), qPrintable(all));
}

// The list over the orders' days: an unvisaed order in bold and not deletable; its plan visa (asked first)
// lifts both and opens the fact visa; the visa is cleared again; a visaed order is deleted.
void tst_InvWindows::listVisasAndDeletion() {
    const qint64 order = addOrder(850, false, false);
    ShowInvList();
    auto* list = test::shownWindow<TInvList>();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Список заказов"));
    child<QDateEdit>(*list, "dtFrom")->setDate(OrderDay);
    child<QDateEdit>(*list, "dtTo")->setDate(OrderDay);
    actionOf(*list, "aRefreshe")->trigger();
    auto* grid = child<DataGrid>(*list, "RxDBGrid1");
    QVERIFY(grid->locateKey(Value(order)));
    QVERIFY(grid->model()->rowBold(grid->currentRow()));
    QVERIFY(!actionOf(*list, "aDelete")->isEnabled());
    QVERIFY(!actionOf(*list, "aVisaFact")->isEnabled());
    QVERIFY(actionOf(*list, "aVisaPlan")->isEnabled());
    const auto planVisa = [&] {
        return m_server->scalar(QStringLiteral("SELECT CheckDate FROM Inv_Project WHERE id_Project = ?"),
                                {order});
    };
    {
        MessageScript script;
        script.answer(MessageButton::No);
        actionOf(*list, "aVisaPlan")->trigger();
        QCOMPARE(script.log()[0].caption, QStringLiteral("Подтвердите визирование"));
        QCOMPARE(script.log()[0].text, QStringLiteral("Завизировать?"));
        QCOMPARE(script.log()[0].defaultButton, MessageButton::No);
        QVERIFY(planVisa().isNull());
        script.answer(MessageButton::Yes);
        actionOf(*list, "aVisaPlan")->trigger();
    }
    QVERIFY(!planVisa().isNull());
    QCOMPARE(grid->currentKey().toInt(), order);
    QVERIFY(!grid->model()->rowBold(grid->currentRow()));
    QVERIFY(actionOf(*list, "aDelete")->isEnabled());
    QVERIFY(actionOf(*list, "aVisaFact")->isEnabled());
    {
        MessageScript script;
        script.answer(MessageButton::Yes);
        actionOf(*list, "aUnvisaPlan")->trigger();
        QCOMPARE(script.texts(), QStringList{QStringLiteral("Снять визирование?")});
    }
    QVERIFY(planVisa().isNull());
    QVERIFY(grid->model()->rowBold(grid->currentRow()));
    QVERIFY(!actionOf(*list, "aDelete")->isEnabled());
    {
        MessageScript script;
        script.answer(MessageButton::Yes).answer(MessageButton::Yes);
        actionOf(*list, "aVisaPlan")->trigger();
        actionOf(*list, "aDelete")->trigger();
        QCOMPARE(script.log()[1].caption, QStringLiteral("Подтвердите удаление"));
        QCOMPARE(script.log()[1].text, QStringLiteral("Удалить заказ?"));
    }
    QVERIFY(!grid->locateKey(Value(order)));
}

// "Создать" from the list opens a costing window told to notify the list; once OK saved the order, the
// list reads itself again and stands on it.
void tst_InvWindows::listMovesToTheOrderSavedFromIt() {
    addOrder(860, false, false);
    ShowInvList();
    auto* list = test::shownWindow<TInvList>();
    QVERIFY(list);
    child<QDateEdit>(*list, "dtFrom")->setDate(OrderDay.addDays(-1));
    child<QDateEdit>(*list, "dtTo")->setDate(OrderDay.addDays(1));
    actionOf(*list, "aRefreshe")->trigger();
    QVERIFY(actionOf(*list, "aNew")->isEnabled());
    actionOf(*list, "aNew")->trigger();
    TInvMain* w = test::shownWindow<TInvMain>();
    QVERIFY(w);
    fillHeader(*w, QStringLiteral("861"), QStringLiteral("20"));
    child<QPushButton>(*w, "btnOk")->click();
    const qint64 saved =
        m_server->scalar(QStringLiteral("SELECT id_Project FROM Inv_Project WHERE PrjNum = 861")).toInt();
    QVERIFY(saved > 0);
    QCOMPARE(list->model().currentOrder(), saved);
    QCOMPARE(child<DataGrid>(*list, "RxDBGrid1")->currentKey().toInt(), saved);
}

// An order deleted by someone else after the list was read: "Редактировать" says so and leaves no empty
// window behind, where a new order would otherwise have opened in its place.
void tst_InvWindows::orderGoneMeanwhileIsSaid() {
    const qint64 order = addOrder(865, false, false);
    ShowInvList();
    auto* list = test::shownWindow<TInvList>();
    QVERIFY(list);
    child<QDateEdit>(*list, "dtFrom")->setDate(OrderDay);
    child<QDateEdit>(*list, "dtTo")->setDate(OrderDay);
    actionOf(*list, "aRefreshe")->trigger();
    QVERIFY(child<DataGrid>(*list, "RxDBGrid1")->locateKey(Value(order)));
    m_server->execute(QStringLiteral("DELETE FROM Inv_TimeItem WHERE id_Project = ?"), {order});
    m_server->execute(QStringLiteral("DELETE FROM Inv_Project WHERE id_Project = ?"), {order});
    MessageScript script;
    script.answer(MessageButton::Ok);
    actionOf(*list, "aEdit")->trigger();
    QCOMPARE(script.texts(), QStringList{InvOrderModel::TxtNoOrder.arg(order) + QLatin1Char('.')});
    QCOMPARE(alive<TInvMain>(), 0);
}

// Would catch the order editor deaf to Escape, which closes the other editors, or an Escape that stores
// what was typed: it closes as «Отмена» does, with no question and nothing saved.
void tst_InvWindows::escapeCancelsLikeCancel() {
    const qint64 before = m_server->scalar(QStringLiteral("SELECT COUNT(*) FROM Inv_Project")).toInt();
    TInvMain* w = open(-1, false);
    QVERIFY(w);
    fillHeader(*w, QStringLiteral("850"), QStringLiteral("10"));
    MessageScript script;
    auto* number = child<QLineEdit>(*w, "edNum");
    number->setFocus();
    QTest::keyClick(number, Qt::Key_Escape);
    QCOMPARE(script.log().size(), 0);
    QCOMPARE(alive<TInvMain>(), 0);
    QCOMPARE(m_server->scalar(QStringLiteral("SELECT COUNT(*) FROM Inv_Project")).toInt(), before);
    QVERIFY(m_probe.heard.isEmpty());
}

RAVEL_TEST_MAIN(tst_InvWindows)

} // namespace tst_invwindows

#include "tst_invwindows.moc"
