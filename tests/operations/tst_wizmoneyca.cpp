#include "catalogs/counterparties/TfCAGroupList.h"
#include "catalogs/counterparties/TfCaNavigator.h"
#include "catalogs/counterparties/TfCntrAgentList.h"
#include "catalogs/currencies/TfCurSelector.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/TParamBlnc.h"
#include "operations/model/OperTexts.h"
#include "operations/wizards/model/MoneyWizTexts.h"
#include "operations/wizards/model/WizTexts.h"
#include "operations/wizards/money/TWizNoDeptCA.h"
#include "operations/wizards/money/uFormApi_WizMoney.h"
#include "platform/data/ClientDataSet.h"
#include "tests/operations/WizMoneyFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace tst_wizmoneyca {

using namespace ravel;
namespace T = MoneyWizTexts;
using Fx = test::WizMoneyFixture;

// The counterparty settling wizard through its window against the server: offsets that settle every
// chosen debt, the all-or-nothing save, a counterparty with nobody to write to, the payment-offset mode
// and a change of business. Debts: the buyer (1) owes 2350; with the rows added here Sidorov (3) owes 700
// and the business owes the supplier (2) 500.
class tst_WizMoneyCA : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { m_fx.stop(); }
    void settlesEveryChosenDebt();
    void refusedThirdOffsetLeavesNothingAndTheWindowOpen();
    void counterpartyWithoutRepresentativeStopsTheRun();
    void paymentsOffsetFromTheBalanceRow();
    void noCounterpartyIsRefused();
    void closeAnswers_data();
    void closeAnswers();
    void anotherBusinessStartsAfresh();

private:
    TWizNoDeptCA* open(qint64 business = Fx::Trade);
    void choose(TWizNoDeptCA* w, qint64 ca);

    test::WizMoneyFixture m_fx;
};

void tst_WizMoneyCA::init() {
    m_fx.start();
    m_fx.addMoney(102, true, Fx::Rub, 7000000, Value(), 3, 3);  // Sidorov owes 700
    m_fx.addMoney(102, false, Fx::Rub, 5000000, Value(), 2, 2); // the business owes the supplier 500
}

TWizNoDeptCA* tst_WizMoneyCA::open(qint64 business) {
    TParamBlnc p;
    InitParamBlnc(p);
    ShowWizNoDeptCA(p, false);
    auto* w = Fx::window<TWizNoDeptCA>();
    if (w)
        test::child<TfBsnSelector>(w, "fBsnSelector1")->SetID_Bsn(Value(business));
    return w;
}

void tst_WizMoneyCA::choose(TWizNoDeptCA* w, qint64 ca) {
    auto* navigator = test::child<TfCaNavigator>(w, "fCaNavigator1");
    auto* groups = test::child<TfCAGroupList>(navigator, "fCAGroupList1");
    QTreeWidget* tree = test::child<QTreeWidget>(groups, "OrgTreeView");
    QTreeWidgetItem* all = groups->findNode(TfCAGroupList::FullList);
    QVERIFY(all);
    if (tree->currentItem() != all)
        tree->setCurrentItem(all);
    ClientDataSet* list = navigator->counterparties();
    QVERIFY(list->locate(QStringLiteral("id_ContrAgent"), Value(ca)));
    QVERIFY(w->actions().aAddOne->isEnabled());
    w->actions().aAddOne->trigger();
}

// Catches an offset in the wrong direction or on the wrong representative, a debt left, a settled
// counterparty given an offset of nothing, and an offset left unvisaed.
void tst_WizMoneyCA::settlesEveryChosenDebt() {
    QCOMPARE(m_fx.debt(1), -2350.0);
    QCOMPARE(m_fx.debt(2), 500.0);
    QCOMPARE(m_fx.debt(3), -700.0);
    const qint64 last = m_fx.lastOper();
    TWizNoDeptCA* w = open();
    QVERIFY(w);
    for (qint64 ca : {1, 2, 3})
        choose(w, ca);
    choose(w, 1); // once only
    QCOMPARE(w->model().chosen.count(), 3);
    MessageScript boxes;
    boxes.answer(MessageButton::Yes).answer(MessageButton::Ok);
    test::child<QPushButton>(w, "btnOk")->click();
    Fx::settle();
    QCOMPARE(boxes.texts(), (QStringList{T::AskCAHead + "3" + T::AskCATail, "Создано 3 зачетных операций"}));
    QVERIFY(!Fx::window<TWizNoDeptCA>());
    const QString tail = "|1|" + T::CommentCA;
    QCOMPARE(m_fx.opersAfter(last),
             (QStringList{"4|1|2350.0|-|-|1" + tail, "4|0|500.0|-|-|2" + tail, "4|1|700.0|-|-|3" + tail}));
    for (qint64 ca : {1, 2, 3})
        QCOMPARE(m_fx.debt(ca), 0.0);
}

// Catches offsets kept from before the refusal, a refusal reported as success and a window that closes.
void tst_WizMoneyCA::refusedThirdOffsetLeavesNothingAndTheWindowOpen() {
    const qint64 count = m_fx.operCount();
    TWizNoDeptCA* w = open();
    QVERIFY(w);
    for (qint64 ca : {1, 2, 3})
        choose(w, ca);
    m_fx.refuseOperation(3);
    MessageScript boxes;
    boxes.answer(MessageButton::Yes).answer(MessageButton::Ok);
    test::child<QPushButton>(w, "btnOk")->click();
    Fx::settle();
    QCOMPARE(boxes.log().size(), 2);
    QCOMPARE(boxes.log()[1].kind, MessageKind::Error);
    QCOMPARE(boxes.log()[1].text, DialogService::withFullStop(T::TxtRunFailed + T::TxtOperRefused));
    QCOMPARE(m_fx.operCount(), count);
    QCOMPARE(m_fx.debt(1), -2350.0);
    QCOMPARE(m_fx.debt(2), 500.0);
    QCOMPARE(Fx::window<TWizNoDeptCA>(), w);
    QCOMPARE(w->model().chosen.count(), 3);
    QCOMPARE(w->cycle().result(), int(WizCycle::None));
}

// Catches an offset written without a representative (it would settle nothing) and the offsets of the
// other counterparties kept meanwhile.
void tst_WizMoneyCA::counterpartyWithoutRepresentativeStopsTheRun() {
    m_fx.server->execute("INSERT INTO CA_ContrAgent (id_ContrAgent, id_business, Name, NameKey) VALUES "
                         "(20, 1, 'ООО «Одиночка»', 'ООО «ОДИНОЧКА»')");
    m_fx.addMoney(102, true, Fx::Rub, 1000000, Value(), Value(), 20);
    const qint64 count = m_fx.operCount();
    TWizNoDeptCA* w = open();
    QVERIFY(w);
    choose(w, 1);
    choose(w, 20);
    MessageScript boxes;
    boxes.answer(MessageButton::Yes).answer(MessageButton::Ok);
    test::child<QPushButton>(w, "btnOk")->click();
    Fx::settle();
    const QString reason = T::TxtNoReprHead + QStringLiteral("ООО «Одиночка»") + T::TxtNoReprTail;
    QCOMPARE(boxes.texts().value(1), DialogService::withFullStop(T::TxtRunFailed + reason));
    QCOMPARE(m_fx.operCount(), count);
    QCOMPARE(Fx::window<TWizNoDeptCA>(), w);
}

// Catches the row's counterparty or business lost on opening, the currency offered where it means
// nothing, and the count of a payment-offset run.
void tst_WizMoneyCA::paymentsOffsetFromTheBalanceRow() {
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = Fx::Trade;
    p.id_ContrAgent = 1;
    ShowWizNoDeptCA(p, true);
    TWizNoDeptCA* w = Fx::window<TWizNoDeptCA>();
    QVERIFY(w);
    QCOMPARE(test::child<TfBsnSelector>(w, "fBsnSelector1")->GetID_Bsn().toInt(), Fx::Trade);
    QCOMPARE(Fx::entries(w->model().chosen), QStringList{"1:ООО «Ромашка»"});
    QVERIFY(test::child<TfCurSelector>(w, "fCurSelector1")->isHidden());
    const double before = m_fx.debt(1);
    MessageScript boxes;
    boxes.answer(MessageButton::Yes).answer(MessageButton::Ok);
    test::child<QPushButton>(w, "btnOk")->click();
    Fx::settle();
    QCOMPARE(boxes.texts(), (QStringList{T::AskCAHead + "1" + T::AskCATail, "Создано 1 зачетных операций"}));
    QCOMPARE(
        m_fx.server->scalar("SELECT COUNT(*) FROM op_Oper2 WHERE id_OperParent = 6 AND OperVid = 4").toInt(),
        1);
    QCOMPARE(m_fx.debt(1), before - 1000); // the payment of 1000 counts no more
}

// Catches a run with nothing chosen.
void tst_WizMoneyCA::noCounterpartyIsRefused() {
    TWizNoDeptCA* w = open();
    QVERIFY(w);
    const qint64 count = m_fx.operCount();
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    w->btnOkClick();
    Fx::settle();
    QCOMPARE(Fx::window<TWizNoDeptCA>(), w);
    QCOMPARE(boxes.texts(), QStringList{T::TxtNoCounterparties});
    QCOMPARE(boxes.log()[0].caption, OperTexts::CapNotAll);
    QCOMPARE(m_fx.operCount(), count);
}

void tst_WizMoneyCA::closeAnswers_data() {
    QTest::addColumn<bool>("byCancel");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("stays");
    QTest::addColumn<int>("stored");
    const int yes = int(MessageButton::Yes), no = int(MessageButton::No);
    const int cancel = int(MessageButton::Cancel), ok = int(MessageButton::Ok);
    const QString ask = T::AskCAHead + "1" + T::AskCATail;
    for (bool byCancel : {false, true}) {
        const char* via = byCancel ? "Отмена, " : "close box, ";
        QTest::addRow("%sYes runs", via)
            << byCancel << true << QList<int>{yes, yes, ok}
            << QStringList{WizTexts::TxtSaveQuestion, ask, "Создано 1 зачетных операций"} << false << 1;
        QTest::addRow("%sYes, then No to the run stays", via)
            << byCancel << true << QList<int>{yes, no} << QStringList{WizTexts::TxtSaveQuestion, ask} << true
            << 0;
        QTest::addRow("%sNo closes unsaved", via)
            << byCancel << true << QList<int>{no} << QStringList{WizTexts::TxtSaveQuestion} << false << 0;
        QTest::addRow("%sCancel stays", via)
            << byCancel << true << QList<int>{cancel} << QStringList{WizTexts::TxtSaveQuestion} << true << 0;
        QTest::addRow("%snothing chosen closes without asking", via)
            << byCancel << false << QList<int>{} << QStringList{} << false << 0;
    }
}

// Catches a close that settles without asking, a Yes that skips the confirmation, a window that closes
// on Cancel or loses its choices, and a window that no longer asks once it stayed.
void tst_WizMoneyCA::closeAnswers() {
    QFETCH(bool, byCancel);
    QFETCH(bool, chosen);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, texts);
    QFETCH(bool, stays);
    QFETCH(int, stored);
    TWizNoDeptCA* w = open();
    QVERIFY(w);
    if (chosen)
        choose(w, 3);
    const qint64 count = m_fx.operCount();
    QCOMPARE(Fx::closeWith(w, byCancel, answers), texts);
    QCOMPARE(m_fx.operCount(), count + stored);
    QCOMPARE(Fx::window<TWizNoDeptCA>(), stays ? w : nullptr);
    if (stored)
        QCOMPARE(m_fx.debt(3), 0.0);
    if (!stays)
        return;
    QCOMPARE(w->model().chosen.count(), 1);
    QCOMPARE(Fx::closeWith(w, false, {int(MessageButton::No)}), QStringList{WizTexts::TxtSaveQuestion});
    QVERIFY(!Fx::window<TWizNoDeptCA>());
    QCOMPARE(m_fx.operCount(), count);
}

// Catches counterparties of the former business settled in the new one.
void tst_WizMoneyCA::anotherBusinessStartsAfresh() {
    TWizNoDeptCA* w = open();
    QVERIFY(w);
    choose(w, 1);
    choose(w, 3);
    test::child<TfBsnSelector>(w, "fBsnSelector1")->SetID_Bsn(Value(Fx::Production));
    QCOMPARE(w->model().chosen.count(), 0);
    QVERIFY(!test::child<QPushButton>(w, "btnOk")->isEnabled());
    QCOMPARE(test::child<TfCntrAgentList>(w, "fCntrAgentList1")->business().toInt(), Fx::Production);
    choose(w, 4);
    QCOMPARE(w->model().chosen.count(), 1);
}

RAVEL_TEST_MAIN(tst_WizMoneyCA)

} // namespace tst_wizmoneyca

#include "tst_wizmoneyca.moc"
