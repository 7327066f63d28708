#include "catalogs/admin/TfObjList.h"
#include "common/Names.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "costing/treereports/TCA_W.h"
#include "costing/treereports/TInv_Prft.h"
#include "costing/treereports/TPL_RR.h"
#include "costing/treereports/TPL_VSP.h"
#include "costing/treereports/TPL_W.h"
#include "costing/treereports/TWHAvg.h"
#include "costing/treereports/TfAvg_Goods.h"
#include "costing/treereports/TreeRptOpeners.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/grid/TreeList.h"
#include "tests/support/ClientCase.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QMenu>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

namespace tst_treerptwindows {

using namespace ravel;
using ravel::test::actionOf;
using ravel::test::child;

// The tree report windows offscreen against the server over the demo operations of the trade business: it
// sold 10 kg of sugar (Продукты / Бакалея) and 20 packs of juice (Продукты / Напитки) on 12.02.2024 to its
// buyer.

constexpr qint64 Trade = 1;
constexpr qint64 Sugar = 1;
constexpr qint64 Juice = 3;
constexpr qint64 Groceries = 2;

void closeAll() {
    QList<QPointer<QWidget>> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TreeRptWindow*>(w) || qobject_cast<TWHAvg*>(w))
            shown.append(w);
    for (const QPointer<QWidget>& w : shown)
        delete w.data();
}

TreeListNode* nodeOf(TreeList& tree, const char* field, qint64 id) {
    const int col = tree.columnByField(QLatin1String(field));
    return tree.findNode(
        [&](const TreeListNode* n) { return !n->value(col).isNull() && n->value(col).toInt() == id; });
}

QStringList visibleBands(const TreeList& tree) {
    QStringList out;
    for (int b = 0; b < tree.bandCount(); ++b)
        if (tree.band(b).visible && !tree.band(b).caption.isEmpty())
            out << tree.band(b).caption;
    return out;
}

class tst_TreeRptWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void mainCommandsOpenTheirWindows();
    void profitabilityReadsTheChosenBusiness();
    void rereadingKeepsTheWareOrTheCategory();
    void settingsAndOnlyNotZeroSurviveARestart();
    void monthBandsFollowThePeriod();
    void groupingFlattensTheCounterparties();
    void wareListNarrowsAndFollowsTheBusiness();
    void averageStockNeedsABusiness();
    void averageStockRefusedWithoutTheRight();

private:
    template <class W> W* reopen();
    void choose(QWidget& w, qint64 business, const QDate& from, const QDate& to);

    test::WindowCases m_cases;
};

void tst_TreeRptWindows::initTestCase() {
    m_cases.startClass();
    RegisterTreeReportOpeners();
}

void tst_TreeRptWindows::cleanupTestCase() {
    m_cases.endClass();
}

void tst_TreeRptWindows::init() {
    QVERIFY(m_cases.startCase());
}

void tst_TreeRptWindows::cleanup() {
    closeAll();
    m_cases.endCase();
}

// The window's business, period and "Перечитать", as the user sets them.
void tst_TreeRptWindows::choose(QWidget& w, qint64 business, const QDate& from, const QDate& to) {
    if (business)
        child<TfBsnSelector>(w, "fBsnSelector1")->SetID_Bsn(Value(business));
    child<QDateEdit>(w, "dtFrom")->setDate(from);
    child<QDateEdit>(w, "dtTo")->setDate(to);
    QTest::mouseClick(child<QPushButton>(w, "btnReread"), Qt::LeftButton);
}

// Would catch a command left unset or opening the wrong window, and a window that reads without a business.
void tst_TreeRptWindows::mainCommandsOpenTheirWindows() {
    const struct {
        MainCommand command;
        QString caption;
    } cases[] = {{MainCommand::aInvPrft, "Рентабельность по отгрузкам и заказам"},
                 {MainCommand::aCA_W, "Отгрузки по контрагентам"},
                 {MainCommand::aPL_W, "Отгрузки по товарам"},
                 {MainCommand::aPL_VSP, "Расход вспомогательных материалов"},
                 {MainCommand::aPL_RR, "Расход расходных материалов"},
                 {MainCommand::aWHAvg, "Средние остатки на складах"}};
    for (const auto& c : cases) {
        QVERIFY2(Openers::get().command(c.command), qPrintable(c.caption));
        Openers::get().command(c.command)(nullptr);
        QWidget* shown = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == c.caption)
                shown = w;
        QVERIFY2(shown, qPrintable(c.caption));
        if (auto* tree = shown->findChild<TreeList*>("dxDBTreeList1"))
            QCOMPARE(tree->topNodeCount(), 0);
        if (auto* bsn = shown->findChild<TfBsnSelector*>("fBsnSelector1"))
            QCOMPARE(bsn->GetID_Bsn().toInt(), -1);
        delete shown;
    }
}

// Would catch figures not reaching the tree, the first row left collapsed or unfocused, a ware without an
// order not painted red, or the preview lacking its handler.
void tst_TreeRptWindows::profitabilityReadsTheChosenBusiness() {
    ShowInvPrft(Value());
    auto* w = test::shownWindow<TInv_Prft>();
    QVERIFY(w);
    child<QDateEdit>(*w, "dtFrom")->setDate(QDate(2024, 2, 1));
    child<QDateEdit>(*w, "dtTo")->setDate(QDate(2024, 2, 29));
    w->LoadReport(Value(Trade));
    QCOMPARE(child<TfBsnSelector>(*w, "fBsnSelector1")->GetID_Bsn().toInt(), Trade);
    auto* tree = child<TreeList>(*w, "dxDBTreeList1");
    QCOMPARE(tree->topNodeCount(), 1);
    QCOMPARE(tree->currentNode(), tree->topNode(0));
    QVERIFY(tree->isExpanded(tree->topNode(0)));
    TreeListNode* sugar = nodeOf(*tree, "id_Goods", Sugar);
    QVERIFY(sugar);
    QCOMPARE(sugar->value(tree->columnByField("AmountOper2")).toDouble(), 10.0);
    QVERIFY(!tree->isExpanded(sugar->parentNode()));
    // No production order: the difference stays empty and the row is red, selected or not.
    const int deltaCol = tree->columnByField("Delta");
    QVERIFY(sugar->value(deltaCol).isNull());
    QCOMPARE(tree->cellLook(sugar, deltaCol, TreeListTarget::Screen).background, QColor(255, 0, 0));
    const double turnover = sugar->value(tree->columnByField("TotalS")).toDouble();
    QCOMPARE(turnover, sugar->value(tree->columnByField("InvSumm")).toDouble() +
                           sugar->value(tree->columnByField("RealWareProff")).toDouble());
    {
        ModalScript script;
        script.add([](QDialog& d) {
            QVERIFY(qobject_cast<QPrintPreviewDialog*>(&d));
            d.reject();
        });
        QTest::mouseClick(child<QPushButton>(*w, "btnPreview"), Qt::LeftButton);
        QCOMPARE(script.pending(), 0);
    }
    QVERIFY(tree->printSettings().title.startsWith(w->windowTitle()));

    // "Детализация" of the ware: its operations in the business, every kind, without asking for kinds.
    QString caption;
    TPL_DetailData sent;
    bool skipped = false;
    Openers::get().ShowCAPrfLossDet.set([&](const QString& c, const TPL_DetailData& d, bool skip) {
        caption = c;
        sent = d;
        skipped = skip;
    });
    tree->setCurrentNode(sugar);
    auto* detail = w->findChild<QAction*>(QStringLiteral("aDetail"));
    QVERIFY(detail && detail->isEnabled());
    detail->trigger();
    Openers::get().ShowCAPrfLossDet.reset();
    QCOMPARE(caption,
             w->windowTitle() + QStringLiteral(" - ") + sugar->value(tree->columnByField("Name")).toString());
    QCOMPARE(sent.id_business, Trade);
    QCOMPARE(sent.id_Goods.toInt(), Sugar);
    QVERIFY(sent.id_Oper.isNull() && sent.DateFrom.isNull() && sent.Date.isNull() && !sent.WareProff);
    QVERIFY(skipped);
    tree->setCurrentNode(sugar->parentNode());
    QVERIFY(!detail->isEnabled());
}

// Would catch the current row lost on re-reading, or found by the -1 every ware row carries.
void tst_TreeRptWindows::rereadingKeepsTheWareOrTheCategory() {
    ShowInvPrft(Value());
    auto* w = test::shownWindow<TInv_Prft>();
    choose(*w, Trade, QDate(2024, 2, 1), QDate(2024, 2, 29));
    auto* tree = child<TreeList>(*w, "dxDBTreeList1");
    tree->expandAll();
    tree->setCurrentNode(nodeOf(*tree, "id_Goods", Juice));
    QTest::mouseClick(child<QPushButton>(*w, "btnReread"), Qt::LeftButton);
    QVERIFY(tree->currentNode());
    QCOMPARE(tree->currentNode()->value(tree->columnByField("id_Goods")).toInt(), Juice);
    QVERIFY(tree->currentNode()->isSelected());

    tree->setCurrentNode(nodeOf(*tree, "id_Ctg_Goods", Groceries));
    QTest::mouseClick(child<QPushButton>(*w, "btnReread"), Qt::LeftButton);
    QVERIFY(tree->currentNode());
    QCOMPARE(tree->currentNode()->value(tree->columnByField("id_Ctg_Goods")).toInt(), Groceries);

    // Another period without the juice: nothing is current.
    tree->setCurrentNode(nodeOf(*tree, "id_Goods", Juice));
    child<QDateEdit>(*w, "dtFrom")->setDate(QDate(2024, 3, 1));
    child<QDateEdit>(*w, "dtTo")->setDate(QDate(2024, 3, 31));
    QTest::mouseClick(child<QPushButton>(*w, "btnReread"), Qt::LeftButton);
    QVERIFY(!tree->currentNode());
}

template <class W> W* tst_TreeRptWindows::reopen() {
    closeAll();
    Openers::get().command(std::is_same_v<W, TInv_Prft> ? MainCommand::aInvPrft
                                                        : MainCommand::aCA_W)(nullptr);
    return test::shownWindow<W>();
}

// Would catch the settings menu or "Только ненулевые" forgotten on closing, or a pair of columns hidden
// apart.
void tst_TreeRptWindows::settingsAndOnlyNotZeroSurviveARestart() {
    auto* w = reopen<TInv_Prft>();
    auto* tree = child<TreeList>(*w, "dxDBTreeList1");
    QMenu* menu = child<QMenu>(*w, "pmSett");
    QAction* rent = actionOf(*menu, "miRent");
    QVERIFY(rent->isChecked());
    rent->trigger();
    QVERIFY(!tree->isColumnVisible(tree->columnByField("Rent")));
    QVERIFY(!tree->isColumnVisible(tree->columnByField("Prj_Rent")));
    QVERIFY(tree->isColumnVisible(tree->columnByField("InvSumm")));
    child<QCheckBox>(*w, "cbOnlyNotZerro")->setChecked(false);

    w = reopen<TInv_Prft>();
    tree = child<TreeList>(*w, "dxDBTreeList1");
    QVERIFY(!actionOf(*child<QMenu>(*w, "pmSett"), "miRent")->isChecked());
    QVERIFY(!tree->isColumnVisible(tree->columnByField("Rent")));
    QVERIFY(!tree->isColumnVisible(tree->columnByField("Prj_Rent")));
    QVERIFY(!child<QCheckBox>(*w, "cbOnlyNotZerro")->isChecked());

    // The counterparty report's measure column goes from every month band at once, without a read.
    auto* ca = reopen<TCA_W>();
    auto* caTree = child<TreeList>(*ca, "dxDBTreeList1");
    QVERIFY(caTree->columnByField("M1_MSName") >= 0);
    actionOf(*child<QMenu>(*ca, "pmSett"), "miMS")->trigger();
    for (int n = 1; n <= 18; ++n)
        QCOMPARE(caTree->columnByField(QStringLiteral("M%1_MSName").arg(n)), -1);
    QVERIFY(caTree->columnByField("M18_Amount") >= 0);
    ca = reopen<TCA_W>();
    QCOMPARE(child<TreeList>(*ca, "dxDBTreeList1")->columnByField("M1_MSName"), -1);
}

// 15 March to 10 May shows three bands; 24 months show the first 18, and the period sum still adds every
// month of a row.
void tst_TreeRptWindows::monthBandsFollowThePeriod() {
    ShowPL_W(Value(-1));
    auto* w = test::shownWindow<TPL_W>();
    auto* tree = child<TreeList>(*w, "dxDBTreeList1");
    choose(*w, Trade, QDate(2024, 3, 15), QDate(2024, 5, 10));
    QCOMPARE(visibleBands(*tree), (QStringList{"03.2024", "04.2024", "05.2024"}));
    QCOMPARE(tree->bandCount(), 19);
    choose(*w, 0, QDate(2023, 1, 20), QDate(2024, 12, 31));
    QCOMPARE(visibleBands(*tree).size(), 18);
    QCOMPARE(visibleBands(*tree).last(), QStringLiteral("06.2024"));
    TreeListNode* sugar = nodeOf(*tree, "id_Goods", Sugar);
    QVERIFY(sugar);
    double months = 0;
    for (int n = 1; n <= 18; ++n)
        months += sugar->value(tree->columnByField(QStringLiteral("M%1_CRN_OperSum").arg(n))).toDouble();
    QVERIFY(months > 0);
    QCOMPARE(sugar->value(tree->columnByField("SSS")).toDouble(), months);

    // The materials window: a quantity column per month in "Расход", the later ones hidden.
    ShowPL_RR();
    auto* rr = test::shownWindow<TPL_RR>();
    auto* rrTree = child<TreeList>(*rr, "dxDBTreeList1");
    choose(*rr, 0, QDate(2024, 3, 15), QDate(2024, 5, 10));
    QVERIFY(rrTree->isColumnVisible(rrTree->columnByField("M3_Amount")));
    QVERIFY(!rrTree->isColumnVisible(rrTree->columnByField("M4_Amount")));
    QCOMPARE(rrTree->column(rrTree->columnByField("M1_Amount")).caption, QStringLiteral("03.2024"));
    QVERIFY(rrTree->columnByField("D_Amount") >= 0);
}

// Unchecked, "Группировать" leaves the counterparties alone as a flat list without the group colours, and
// "Взаиморасчеты" follows the current row.
void tst_TreeRptWindows::groupingFlattensTheCounterparties() {
    ShowCA_W(Value(-1));
    auto* w = test::shownWindow<TCA_W>();
    choose(*w, Trade, QDate(2024, 1, 1), QDate(2024, 2, 29));
    auto* tree = child<TreeList>(*w, "dxDBTreeList1");
    QVERIFY(tree->topNodeCount() > 0);
    const int caCol = tree->columnByField("id_ContrAgent");
    tree->expandAll();
    QVERIFY(tree->findNode([&](const TreeListNode* n) { return n->value(caCol).isNull(); }));
    tree->setCurrentNode(tree->findNode([&](const TreeListNode* n) { return !n->value(caCol).isNull(); }));
    QVERIFY(w->caActions().aBalance->isEnabled());
    child<QCheckBox>(*w, "cbGrp")->setChecked(false);
    QTRY_VERIFY(!tree->findNode([&](const TreeListNode* n) { return n->value(caCol).isNull(); }));
    for (int i = 0; i < tree->topNodeCount(); ++i) {
        QCOMPARE(tree->topNode(i)->childCount(), 0);
        QVERIFY(!tree->cellLook(tree->topNode(i), 0, TreeListTarget::Screen).background.isValid());
    }
}

// Would catch the chosen wares not sent, or a list kept for another business (its ids would name nothing
// there) or emptied when the same business is chosen again.
void tst_TreeRptWindows::wareListNarrowsAndFollowsTheBusiness() {
    ShowInvPrft(Value());
    auto* w = test::shownWindow<TInv_Prft>();
    auto* bsn = child<TfBsnSelector>(*w, "fBsnSelector1");
    bsn->SetID_Bsn(Value(Trade));
    auto* wares = child<TfObjList>(*w, "fObjListWare");
    QCOMPARE(wares->business().toInt(), Trade);
    wares->model().addChosen(8, Value(Sugar), QStringLiteral("Сахар"));
    choose(*w, 0, QDate(2024, 2, 1), QDate(2024, 2, 29));
    auto* tree = child<TreeList>(*w, "dxDBTreeList1");
    tree->expandAll();
    QVERIFY(nodeOf(*tree, "id_Goods", Sugar));
    QVERIFY(!nodeOf(*tree, "id_Goods", Juice));
    bsn->SetID_Bsn(Value(Trade));
    QCOMPARE(wares->Count(), 1);
    bsn->SetID_Bsn(Value(2));
    QCOMPARE(wares->Count(), 0);
    QCOMPARE(wares->business().toInt(), 2);
}

// Refresh without a business shows the message and reads nothing; with one it reads, and the preview title is
// set afresh each time instead of growing.
void tst_TreeRptWindows::averageStockNeedsABusiness() {
    ShowWHAvg();
    auto* w = test::shownWindow<TWHAvg>();
    QVERIFY(w);
    auto* refresh = child<QToolButton>(*w, "btnRefresh");
    {
        MessageScript script;
        script.answer(MessageButton::Ok);
        QTest::mouseClick(refresh, Qt::LeftButton);
        QCOMPARE(script.log().size(), 1);
        QCOMPARE(script.log().first().text, QStringLiteral("Не выбран бизнес"));
        QCOMPARE(script.log().first().caption, QStringLiteral("Выберите бизнес"));
        QCOMPARE(script.log().first().kind, MessageKind::Confirmation);
    }
    QVERIFY(!w->frame().model().rows().active());
    child<TfBsnSelector>(*w, "fBsnSelector1")->SetID_Bsn(Value(Trade));
    // The lists take the business chosen at opening.
    QCOMPARE(child<TfObjList>(*w, "fObjListWH")->business().toInt(), Trade);
    child<QDateEdit>(w->frame(), "dtFrom")->setDate(QDate(2024, 2, 1));
    child<QDateEdit>(w->frame(), "dtTo")->setDate(QDate(2024, 2, 29));
    QTest::mouseClick(refresh, Qt::LeftButton);
    auto* tree = child<TreeList>(w->frame(), "dxDBTreeList1");
    tree->expandAll();
    TreeListNode* sugar = nodeOf(*tree, "id_Goods", Sugar);
    QVERIFY(sugar);
    QVERIFY(sugar->value(tree->columnByField("TotalAmountOld")).toDouble() > 0);
    for (int i = 0; i < 2; ++i) {
        ModalScript script;
        script.add([](QDialog& d) { d.reject(); });
        w->frame().actions().aPreview->trigger();
        QCOMPARE(tree->printSettings().title, QStringLiteral("\r\n"));
    }
    // The revaluation asks for a ware row: a category row has none.
    tree->setCurrentNode(sugar->parentNode());
    QTest::qWait(0);
    QVERIFY(!w->frame().actions().aReVal->isEnabled());
}

// Would catch the window opened for a user without the right. Runs last: it takes the right away.
void tst_TreeRptWindows::averageStockRefusedWithoutTheRight() {
    m_cases.server->execute("DELETE FROM Usr_GroupRight WHERE id_Func = 2010 AND id_Group = 2");
    QVERIFY(m_cases.logInAs("user"));
    MessageScript script;
    script.answer(MessageButton::Ok);
    QVERIFY_THROWS_EXCEPTION(SilentAbort, ShowWHAvg());
    QCOMPARE(script.log().size(), 1);
    QVERIFY2(script.log().first().text.startsWith(QStringLiteral("У вас нет прав на операцию ")),
             qPrintable(script.log().first().text));
    QVERIFY(!test::shownWindow<TWHAvg>());
}

RAVEL_TEST_MAIN(tst_TreeRptWindows)

} // namespace tst_treerptwindows

#include "tst_treerptwindows.moc"
