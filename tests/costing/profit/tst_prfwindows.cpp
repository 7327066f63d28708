#include "common/Names.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/GridLayout.h"
#include "costing/profit/TCAByDateLastBay.h"
#include "costing/profit/TCAPrfLoss.h"
#include "costing/profit/TCAPrfLoss_Det.h"
#include "costing/profit/TCAPrfLoss_Det_Prop.h"
#include "costing/profit/TWarePrfLoss.h"
#include "costing/profit/model/PrfTexts.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/grid/TreeList.h"
#include "tests/support/ClientCase.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

namespace tst_prfwindows {

using namespace ravel;
using ravel::test::child;

// The profit and loss windows offscreen against the server over the demo operations of the trade business,
// which sold sugar and juice from its main warehouse to its first buyer on 12.02.2024.

constexpr qint64 Trade = 1;
constexpr qint64 Buyer = 1;
constexpr qint64 Sugar = 1;

TreeListNode* prfNode(TreeList& tree, const char* field, qint64 id) {
    const int col = tree.columnByField(QString::fromLatin1(field));
    return tree.findNode(
        [&](const TreeListNode* n) { return n->value(col).toInt() == id && !n->value(col).isNull(); });
}

double prfCell(TreeList& tree, const TreeListNode* node, const char* field) {
    return node->value(tree.columnByField(QString::fromLatin1(field))).toDouble();
}

double prfColumnSum(ClientDataSet& rows, const char* field) {
    double sum = 0;
    for (rows.first(); !rows.eof(); rows.next())
        sum += rows.fieldByName(QString::fromLatin1(field))->value().toDouble();
    return sum;
}

class tst_PrfWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void menuOpensAnEmptyReport();
    void counterpartyDrillDownSumsToTheRow();
    void kindsDialogCases();
    void wareDrillDownSkipsTheDialog();
    void eachDetailKeepsItsOwnLayout();
    void rereadKeepsTheWare();
    void operationNumberReadsWithoutABusiness();
    void onlyNotZeroSurvivesARestart();
    void previewShowsTheTree_data();
    void previewShowsTheTree();
    void openingErrorIsShown();
    void lastShipmentSettlementsOnItsDay();

private:
    template <class W> W* openReport(void (*show)(const Value&), const Value& business);

    test::WindowCases m_cases;
};

void tst_PrfWindows::initTestCase() {
    m_cases.startClass();
}

void tst_PrfWindows::cleanupTestCase() {
    m_cases.endClass();
}

void tst_PrfWindows::init() {
    QVERIFY(m_cases.startCase());
}

void tst_PrfWindows::cleanup() {
    test::deleteWindows<TCAPrfLoss_Det>();
    test::deleteWindows<TCAPrfLoss>();
    test::deleteWindows<TWarePrfLoss>();
    test::deleteWindows<TCAByDateLastBay>();
    Openers::get().ShowBalance.reset();
    m_cases.endCase();
}

// The window opened as the main window does, then read for the business over January and February.
template <class W> W* tst_PrfWindows::openReport(void (*show)(const Value&), const Value& business) {
    show(Value());
    W* w = test::shownWindow<W>();
    if (!w)
        return nullptr;
    if (auto* from = w->template findChild<QCheckBox*>(QStringLiteral("cbFrom")))
        from->setChecked(true);
    child<QDateEdit>(w, "dtFrom")->setDate(QDate(2024, 1, 1));
    child<QDateEdit>(w, "dtTo")->setDate(QDate(2024, 2, 29));
    if (!business.isNull())
        w->LoadReport(business);
    return w;
}

// Opened from the menu the report reads nothing until a business is chosen.
void tst_PrfWindows::menuOpensAnEmptyReport() {
    ShowCAPrfLoss(Value());
    auto* w = test::shownWindow<TCAPrfLoss>();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), prftext::CAPrfLossCaption);
    QCOMPARE(child<TreeList>(w, "dxDBTreeList1")->topNodeCount(), 0);
    QVERIFY(!w->model().rows().active());
    QVERIFY(!child<QCheckBox>(w, "cbFrom")->isChecked());
}

// Would catch the drill-down losing the counterparty, the period or the kinds: its rows must add up to the
// figures of the row clicked.
void tst_PrfWindows::counterpartyDrillDownSumsToTheRow() {
    auto* w = openReport<TCAPrfLoss>(ShowCAPrfLoss, Value(Trade));
    QVERIFY(w);
    TreeList& tree = *child<TreeList>(w, "dxDBTreeList1");
    TreeListNode* buyer = prfNode(tree, "id_ContrAgent", Buyer);
    QVERIFY(buyer);
    QVERIFY(prfCell(tree, buyer, "WareProff") > 0);
    // Its profitability to the hundredth, as the sums beside it, not every digit of the ratio.
    const QString rent = tree.cellText(buyer, tree.columnByField("Rent"));
    QVERIFY2(QRegularExpression(QStringLiteral("^-?[0-9\\s]+[.,][0-9]{2}$")).match(rent).hasMatch(),
             qPrintable(rent));
    // The business chosen is read from its start.
    QCOMPARE(child<QLineEdit>(w, "Edit1")->cursorPosition(), 0);
    tree.setCurrentNode(buyer);
    QVERIFY(w->actions().aDetail->isEnabled());
    ModalScript kinds;
    kinds.accept();
    w->actions().aDetail->trigger();
    QCOMPARE(kinds.pending(), 0);
    auto* det = test::shownWindow<TCAPrfLoss_Det>();
    QVERIFY(det);
    QCOMPARE(det->windowTitle(),
             prftext::CAPrfLossCaption + " - " + buyer->value(tree.columnByField("Name")).toString());
    ClientDataSet& rows = det->model().rows();
    QVERIFY(!rows.isEmpty());
    for (const char* f :
         {"WareProff", "WareLoss", "FinProff", "FinLoss", "OffProff", "OffLoss", "CurProff", "CurLoss"})
        QVERIFY2(qAbs(prfColumnSum(rows, f) - prfCell(tree, buyer, f)) < 0.005, f);
    // A group row has no counterparty to drill into.
    TreeListNode* group = tree.findNode(
        [&](const TreeListNode* n) { return n->value(tree.columnByField("id_ContrAgent")).isNull(); });
    if (group) {
        tree.setCurrentNode(group);
        QVERIFY(!w->actions().aDetail->isEnabled());
        QVERIFY(!w->actions().aBalance->isEnabled());
    }
}

// The dialog opens with every box checked whatever the record held; OK with none refuses and keeps it open;
// Cancel opens no window.
void tst_PrfWindows::kindsDialogCases() {
    TPL_DetailData d;
    d.WareProff = false;
    ModalScript script;
    MessageScript messages;
    messages.answer(MessageButton::Ok);
    bool allChecked = true;
    script.add([&](QDialog& dlg) {
        for (QCheckBox* box : dlg.findChildren<QCheckBox*>())
            allChecked = allChecked && box->isChecked();
        for (QCheckBox* box : dlg.findChildren<QCheckBox*>())
            box->setChecked(false);
        child<QPushButton>(&dlg, "btnOk")->click();
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.focusWidget() == nullptr || dlg.focusWidget()->objectName() == "cbWareProff");
        child<QCheckBox>(&dlg, "cbCurLoss")->setChecked(true);
        child<QPushButton>(&dlg, "btnOk")->click();
    });
    QVERIFY(SelectPrfLossTypes(d));
    QVERIFY(allChecked);
    QCOMPARE(messages.texts(), QStringList{prftext::NoKindChosen});
    QVERIFY(d.CurLoss && !d.WareProff && !d.FinProff && !d.OffLoss);

    ModalScript cancel;
    cancel.reject();
    TPL_DetailData none;
    none.id_business = Trade;
    ShowCAPrfLossDet(QStringLiteral("x"), none, false);
    QVERIFY(!test::shownWindow<TCAPrfLoss_Det>());
}

// The ware report's drill-down asks no kinds, lists the ware's lines with the ware kinds and drops the
// finance and offset columns.
void tst_PrfWindows::wareDrillDownSkipsTheDialog() {
    auto* w = openReport<TWarePrfLoss>(ShowWarePrfLoss, Value(Trade));
    QVERIFY(w);
    TreeList& tree = *child<TreeList>(w, "dxDBTreeList1");
    QVERIFY(!w->actions().aBalance);
    TreeListNode* sugar = prfNode(tree, "id_Goods", Sugar);
    QVERIFY(sugar);
    tree.setCurrentNode(sugar);
    ModalScript noDialog; // a kinds dialog here has no answer and fails the case
    w->actions().aDetail->trigger();
    QCOMPARE(noDialog.log(), QStringList{});
    auto* det = test::shownWindow<TCAPrfLoss_Det>();
    QVERIFY(det);
    const TPL_DetailData& sent = det->model().record();
    QVERIFY(sent.WareProff && sent.WareLoss && !sent.FinProff && !sent.CurProff);
    QCOMPARE(sent.id_Goods.toInt(), Sugar);
    auto* grid = child<DataGrid>(det, "RxDBGrid1");
    QCOMPARE(grid->columnOfField("FinProff"), -1);
    QCOMPARE(grid->columnOfField("OffLoss"), -1);
    QVERIFY(grid->isColumnVisible(grid->columnOfField("WareProff")));
    ClientDataSet& rows = det->model().rows();
    QVERIFY(!rows.isEmpty());
    QVERIFY(qAbs(prfColumnSum(rows, "WareProff") - prfCell(tree, sugar, "WareProff")) < 0.005);
    QVERIFY(qAbs(prfColumnSum(rows, "WareLoss") - prfCell(tree, sugar, "WareLoss")) < 0.005);
}

// A ware's detail (no kinds asked, no finance or offset columns) and a counterparty's each come back as
// they were left, also after the other was closed; a layout stored while both shared one, with the
// finance columns hidden, hides nothing. Would catch one layout for both kinds of window, a removed column
// that a stored layout brings back, or one the counterparty's window must show left hidden.
void tst_PrfWindows::eachDetailKeepsItsOwnLayout() {
    const QStringList finOff{"FinProff", "FinLoss", "OffProff", "OffLoss"};
    {
        RegistryKey old(EhGridLayoutKey(RegKeyPath() + QStringLiteral("\\TCAPrfLoss_Det")), true);
        for (const QString& title : {QStringLiteral("Финансы|Прибыль"), QStringLiteral("Зачеты|Затраты")})
            old.writeBool(QStringLiteral("VisibleColumn_") + title, false);
        old.closeKey();
    }
    TPL_DetailData data;
    data.id_business = Trade;
    data.id_Goods = Value(Sugar);
    const auto open = [&](bool ware) -> DataGrid* {
        ModalScript kinds;
        if (!ware)
            kinds.accept();
        ShowCAPrfLossDet(QStringLiteral("Детализация"), data, ware);
        auto* det = test::shownWindow<TCAPrfLoss_Det>();
        return det ? child<DataGrid>(det, "RxDBGrid1") : nullptr;
    };
    const auto wareWidth = [](DataGrid* g) { return g->columnWidth(g->columnOfField("WareProff")); };
    DataGrid* ware = open(true);
    QVERIFY(ware);
    ware->setColumnWidth(ware->columnOfField("WareProff"), 222);
    test::deleteWindows<TCAPrfLoss_Det>();
    DataGrid* counterparty = open(false);
    QVERIFY(counterparty);
    for (const QString& f : finOff)
        QVERIFY2(counterparty->isColumnVisible(counterparty->columnOfField(f)), qPrintable(f));
    QVERIFY(wareWidth(counterparty) != 222);
    counterparty->setColumnWidth(counterparty->columnOfField("WareProff"), 111);
    test::deleteWindows<TCAPrfLoss_Det>();
    ware = open(true);
    QVERIFY(ware);
    QCOMPARE(wareWidth(ware), 222);
    for (const QString& f : finOff)
        QCOMPARE(ware->columnOfField(f), -1);
    test::deleteWindows<TCAPrfLoss_Det>();
    counterparty = open(false);
    QVERIFY(counterparty);
    QCOMPARE(wareWidth(counterparty), 111);
    for (const QString& f : finOff)
        QVERIFY2(counterparty->isColumnVisible(counterparty->columnOfField(f)), qPrintable(f));
}

// Would catch "Перечитать" reading another business than the one chosen or losing the focused ware.
void tst_PrfWindows::rereadKeepsTheWare() {
    auto* w = openReport<TWarePrfLoss>(ShowWarePrfLoss, Value(Trade));
    QVERIFY(w);
    TreeList& tree = *child<TreeList>(w, "dxDBTreeList1");
    TreeListNode* sugar = prfNode(tree, "id_Goods", Sugar);
    QVERIFY(sugar);
    tree.setCurrentNode(sugar);
    child<QPushButton>(w, "btnReread")->click();
    QCOMPARE(paramValue(w->model().rows().params(), QStringLiteral("@id_business")).toInt(), Trade);
    TreeListNode* current = tree.currentNode();
    QVERIFY(current);
    QCOMPARE(current->value(tree.columnByField("id_Goods")).toInt(), Sugar);
    QVERIFY(current->isSelected());
}

// With an operation number the chooser shows no business and the report still reads that operation alone.
void tst_PrfWindows::operationNumberReadsWithoutABusiness() {
    const qint64 sale =
        m_cases.server
            ->scalar("SELECT MIN(o.id_Oper) FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = "
                     "o.id_Oper WHERE o.id_business = ? AND o.OperVid = 1 AND o.OperTypeIn = 0 "
                     "AND o.id_ContrAgent = ? AND o.Deleted = 0",
                     {Trade, Buyer})
            .toInt();
    QVERIFY(sale > 0);
    auto* w = openReport<TCAPrfLoss>(ShowCAPrfLoss, Value());
    QVERIFY(w);
    child<QLineEdit>(w, "ceOper")->setText(QString::number(sale));
    child<QPushButton>(w, "btnReread")->click();
    const Params& sent = w->model().rows().params();
    QCOMPARE(paramValue(sent, QStringLiteral("@id_Oper")).toInt(), sale);
    QCOMPARE(paramValue(sent, QStringLiteral("@id_business")).toInt(), -1);
    TreeList& tree = *child<TreeList>(w, "dxDBTreeList1");
    TreeListNode* buyer = prfNode(tree, "id_ContrAgent", Buyer);
    QVERIFY(buyer);
    int leaves = 0;
    for (const TreeListNode* n : tree.allNodes())
        leaves += n->value(tree.columnByField("id_ContrAgent")).isNull() ? 0 : 1;
    QCOMPARE(leaves, 1);
}

void tst_PrfWindows::onlyNotZeroSurvivesARestart() {
    ShowCAPrfLoss(Value());
    auto* w = test::shownWindow<TCAPrfLoss>();
    QVERIFY(w);
    QVERIFY(child<QCheckBox>(w, "cbOnlyNotZerro")->isChecked());
    child<QCheckBox>(w, "cbOnlyNotZerro")->setChecked(false);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!test::shownWindow<TCAPrfLoss>());
    ShowCAPrfLoss(Value());
    w = test::shownWindow<TCAPrfLoss>();
    QVERIFY(w);
    QVERIFY(!child<QCheckBox>(w, "cbOnlyNotZerro")->isChecked());
    // The other report keeps its own.
    ShowWarePrfLoss(Value());
    QVERIFY(child<QCheckBox>(test::shownWindow<TWarePrfLoss>(), "cbOnlyNotZerro")->isChecked());
}

void tst_PrfWindows::previewShowsTheTree_data() {
    QTest::addColumn<int>("report");
    QTest::newRow("by counterparty") << 0;
    QTest::newRow("by ware") << 1;
    QTest::newRow("last shipments") << 2;
}

// Would catch "Просмотр" doing nothing: it previews the tree as shown, titled with the business.
void tst_PrfWindows::previewShowsTheTree() {
    QFETCH(int, report);
    QWidget* w = report == 0 ? static_cast<QWidget*>(openReport<TCAPrfLoss>(ShowCAPrfLoss, Value(Trade)))
                 : report == 1
                     ? static_cast<QWidget*>(openReport<TWarePrfLoss>(ShowWarePrfLoss, Value(Trade)))
                     : static_cast<QWidget*>(openReport<TCAByDateLastBay>(ShowCAByDateLastBay, Value(Trade)));
    QVERIFY(w);
    ModalScript script;
    bool preview = false;
    script.add([&](QDialog& dlg) {
        preview = qobject_cast<QPrintPreviewDialog*>(&dlg) != nullptr;
        dlg.reject();
    });
    child<QPushButton>(w, "btnPreview")->click();
    QVERIFY(preview);
    TreeList& tree = *child<TreeList>(w, "dxDBTreeList1");
    QVERIFY(!tree.printSettings().title.isEmpty());
    QVERIFY(!tree.printSettings().title.contains('\n'));
}

// Would catch a refused report dropping its window without a word: the user is told why.
void tst_PrfWindows::openingErrorIsShown() {
    QVERIFY(m_cases.logInAs("user"));
    MessageScript messages;
    messages.answer(MessageButton::Ok);
    ShowCAPrfLoss(Value(Trade));
    QCOMPARE(messages.log().size(), 1);
    QVERIFY2(messages.texts().first().contains("Недостаточно прав"), qPrintable(messages.texts().first()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!test::shownWindow<TCAPrfLoss>());
}

// "Взаиморасчеты" is offered on counterparties only and opens the settlements on the last shipment's day.
void tst_PrfWindows::lastShipmentSettlementsOnItsDay() {
    auto* w = openReport<TCAByDateLastBay>(ShowCAByDateLastBay, Value(Trade));
    QVERIFY(w);
    TreeList& tree = *child<TreeList>(w, "dxDBTreeList1");
    TreeListNode* buyer = prfNode(tree, "id_ContrAgent", Buyer);
    QVERIFY(buyer);
    TParamBlnc opened;
    bool called = false;
    Openers::get().ShowBalance.set([&](const TParamBlnc& p) {
        opened = p;
        called = true;
    });
    tree.setCurrentNode(buyer);
    QVERIFY(w->actions().aBalance->isVisible());
    w->actions().aBalance->trigger();
    QVERIFY(called);
    QCOMPARE(opened.id_ContrAgent.toInt(), Buyer);
    QCOMPARE(opened.DateFrom.toDateTime().toQDateTime().date(), QDate(2024, 2, 12));
    QCOMPARE(opened.DateTo, opened.DateFrom);
    QVERIFY(opened.id_business.isNull());
    if (buyer->parentNode()) {
        tree.setCurrentNode(buyer->parentNode());
        QVERIFY(!w->actions().aBalance->isVisible());
    }
}

RAVEL_TEST_MAIN(tst_PrfWindows)

} // namespace tst_prfwindows

#include "tst_prfwindows.moc"
