#include "catalogs/base/TfGroupTree.h"
#include "catalogs/currencies/TfCurSelector.h"
#include "catalogs/places/TAccsFrame.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/TParamBlnc.h"
#include "core/model/TSelectedObj.h"
#include "operations/model/OperTexts.h"
#include "operations/wizards/model/MoneyWizTexts.h"
#include "operations/wizards/model/WizTexts.h"
#include "operations/wizards/money/TWizNoDeptAcc.h"
#include "operations/wizards/money/uFormApi_WizMoney.h"
#include "platform/data/ClientDataSet.h"
#include "tests/operations/WizMoneyFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace tst_wizmoneyacc {

using namespace ravel;
namespace T = MoneyWizTexts;
using Fx = test::WizMoneyFixture;

// The account-balance write-off through its window against the server: the operations a run stores
// against the balances the server computes before and after, the all-or-nothing save, the checks and a
// change of business.
class tst_WizMoneyAcc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fx.start(); }
    void cleanup() { m_fx.stop(); }
    void writeOff_data();
    void writeOff();
    void balancesThatCancelOutGetAnOffsetOfNothing();
    void refusedThirdOperationLeavesNothingAndTheWindowOpen();
    void checks_data();
    void checks();
    void closeAnswers_data();
    void closeAnswers();
    void anotherBusinessStartsAfresh();

private:
    TWizNoDeptAcc* open(qint64 business = Fx::Trade);
    /// The accounts of every group in the accounts frame.
    void showAll(TWizNoDeptAcc* w);
    void choose(TWizNoDeptAcc* w, qint64 acc);
    static TSelectedObj target(int kind, qint64 id, const QString& name);

    test::WizMoneyFixture m_fx;
};

TWizNoDeptAcc* tst_WizMoneyAcc::open(qint64 business) {
    TParamBlnc p;
    InitParamBlnc(p);
    ShowWizNoDeptAcc(p);
    auto* w = Fx::window<TWizNoDeptAcc>();
    if (w) {
        test::child<TfBsnSelector>(w, "fBsnSelector1")->SetID_Bsn(Value(business));
        showAll(w);
    }
    return w;
}

void tst_WizMoneyAcc::showAll(TWizNoDeptAcc* w) {
    QTreeWidget* tree = test::child<QTreeWidget>(test::child<TAccsFrame>(w, "AccsFrame1"), "OrgTreeView");
    const QList<QTreeWidgetItem*> all =
        tree->findItems(TxtFullListNode, Qt::MatchStartsWith | Qt::MatchRecursive);
    QVERIFY(!all.isEmpty());
    tree->setCurrentItem(all.first());
}

void tst_WizMoneyAcc::choose(TWizNoDeptAcc* w, qint64 acc) {
    QVERIFY(test::child<TAccsFrame>(w, "AccsFrame1")->rows().locate(QStringLiteral("id_Acc"), Value(acc)));
    QVERIFY(w->actions().aAddOne->isEnabled());
    w->actions().aAddOne->trigger();
}

TSelectedObj tst_WizMoneyAcc::target(int kind, qint64 id, const QString& name) {
    TSelectedObj o;
    o.id_Bsn = Fx::Trade;
    o.ID = id;
    o.Name = name;
    o.ObjType = static_cast<quint8>(kind);
    return o;
}

void tst_WizMoneyAcc::writeOff_data() {
    QTest::addColumn<QList<qint64>>("accounts");
    QTest::addColumn<int>("targetKind"); // 2 account, 7 representative
    QTest::addColumn<bool>("offset");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<double>("cashAfter");
    QTest::addColumn<double>("bankAfter");
    QTest::addColumn<double>("buyerDebtChange");
    QTest::addColumn<QString>("done");
    // "kind|in|sum|account|other account|representative|visaed|comment".
    const auto finance = [](const char* sum, const char* acc, const char* accExt,
                            const char* repr) -> QString {
        return "2|0|" + QString::fromLatin1(sum) + '|' + acc + '|' + accExt + '|' + repr + "|1|" +
               T::CommentAcc;
    };
    // The target account among the chosen ones is left alone; the bank's money goes to it.
    QTest::newRow("to an account") << QList<qint64>{Fx::Cash, Fx::Bank} << 2 << false
                                   << QStringList{finance("494000.0", "2", "1", "-")} << 496700.0 << 0.0
                                   << 0.0 << "Создано 1 операций";
    // Money handed to the buyer: he owes that much more.
    QTest::newRow("to a representative")
        << QList<qint64>{Fx::Cash} << 7 << false << QStringList{finance("2700.0", "1", "-", "1")} << 0.0
        << 494000.0 << -2700.0 << "Создано 1 операций";
    // The offset settles what the buyer came to owe: his debt is as before.
    QTest::newRow("to a representative with the offset")
        << QList<qint64>{Fx::Cash} << 7 << true
        << QStringList{finance("2700.0", "1", "-", "1"), "4|1|2700.0|-|-|1|1|" + T::CommentAccOffset} << 0.0
        << 494000.0 << 0.0 << "Создано 1 операций";
}

// Catches a balance moved in the wrong direction or to the wrong side, the target written off into itself,
// an operation left unvisaed, an offset that does not settle, and the count including offsets.
void tst_WizMoneyAcc::writeOff() {
    QFETCH(QList<qint64>, accounts);
    QFETCH(int, targetKind);
    QFETCH(bool, offset);
    QFETCH(QStringList, stored);
    QFETCH(double, cashAfter);
    QFETCH(double, bankAfter);
    QFETCH(double, buyerDebtChange);
    QFETCH(QString, done);
    QCOMPARE(m_fx.balance(Fx::Cash, Fx::Rub), 2700.0);
    QCOMPARE(m_fx.balance(Fx::Bank, Fx::Rub), 494000.0);
    const double debtBefore = m_fx.debt(1);
    const qint64 last = m_fx.lastOper();

    TWizNoDeptAcc* w = open();
    QVERIFY(w);
    for (qint64 acc : accounts)
        choose(w, acc);
    w->applyTarget(targetKind == 2 ? target(2, Fx::Cash, "Касса") : target(7, 1, "ООО «Ромашка»"));
    QCOMPARE(test::child<QCheckBox>(w, "CheckBox1")->isEnabled(), targetKind == 7);
    test::child<QCheckBox>(w, "CheckBox1")->setChecked(offset);
    test::child<TfCurSelector>(w, "fCurSelector1")->SetCurID(Value(Fx::Rub));
    MessageScript boxes;
    boxes.answer(MessageButton::Yes).answer(MessageButton::Ok);
    test::child<QPushButton>(w, "btnOk")->click();
    Fx::settle();
    QCOMPARE(boxes.texts(),
             (QStringList{T::AskAccsHead + QString::number(accounts.size()) + T::AskAccsTail, done}));
    QVERIFY(!Fx::window<TWizNoDeptAcc>());

    QCOMPARE(m_fx.opersAfter(last), stored);
    QCOMPARE(m_fx.balance(Fx::Cash, Fx::Rub), cashAfter);
    QCOMPARE(m_fx.balance(Fx::Bank, Fx::Rub), bankAfter);
    QCOMPARE(m_fx.debt(1), debtBefore + buyerDebtChange);
}

// Catches the offset of a currency whose balances cancel out left out, a left-over of half a hundredth
// written off, a negative balance written off in the wrong direction, and the currency filter ignored.
void tst_WizMoneyAcc::balancesThatCancelOutGetAnOffsetOfNothing() {
    m_fx.server->execute(
        "INSERT INTO Acc_Acc (id_Acc, id_business, Name, NameKey) VALUES (10, 1, 'Сейф', 'СЕЙФ')");
    m_fx.addMoney(102, true, Fx::Usd, 1000000, Fx::Cash, Value(), Value());  // +100 dollars
    m_fx.addMoney(102, false, Fx::Usd, 1000000, Fx::Bank, Value(), Value()); // -100 dollars
    m_fx.addMoney(102, true, Fx::Usd, 50, 10, Value(), Value());             // 0.005 dollars: too little
    const double debtBefore = m_fx.debt(1, Fx::Usd);
    const qint64 last = m_fx.lastOper();
    TWizNoDeptAcc* w = open();
    QVERIFY(w);
    w->actions().aAddAll->trigger();
    QCOMPARE(w->model().chosen.count(), 3);
    w->applyTarget(target(7, 1, "ООО «Ромашка»"));
    test::child<QCheckBox>(w, "CheckBox1")->setChecked(true);
    test::child<TfCurSelector>(w, "fCurSelector1")->SetCurID(Value(Fx::Usd));
    MessageScript boxes;
    boxes.answer(MessageButton::Yes).answer(MessageButton::Ok);
    test::child<QPushButton>(w, "btnOk")->click();
    Fx::settle();
    QCOMPARE(boxes.texts().value(1), QStringLiteral("Создано 2 операций"));
    const QString tail = "|1|" + T::CommentAcc;
    QCOMPARE(m_fx.opersAfter(last), (QStringList{"2|0|100.0|1|-|1" + tail, "2|1|100.0|2|-|1" + tail,
                                                 "4|0|0.0|-|-|1|1|" + T::CommentAccOffset}));
    QCOMPARE(m_fx.balance(Fx::Cash, Fx::Usd), 0.0);
    QCOMPARE(m_fx.balance(Fx::Bank, Fx::Usd), 0.0);
    QCOMPARE(m_fx.balance(10, Fx::Usd), 0.005);
    QCOMPARE(m_fx.debt(1, Fx::Usd), debtBefore);
    QCOMPARE(m_fx.balance(Fx::Cash, Fx::Rub), 2700.0); // another currency than the chosen one stays
}

// Catches a run that keeps the operations stored before the refusal, a refusal reported as success, a
// window that closes or forgets its choices, a later close that runs again without asking, and the wait
// cursor missing during the run or left after it.
void tst_WizMoneyAcc::refusedThirdOperationLeavesNothingAndTheWindowOpen() {
    m_fx.addMoney(102, true, Fx::Usd, 1000000, Fx::Cash, Value(), Value());
    m_fx.server->execute(
        "INSERT INTO Acc_Acc (id_Acc, id_business, Name, NameKey) VALUES (10, 1, 'Сейф', 'СЕЙФ')");
    const qint64 count = m_fx.operCount();
    TWizNoDeptAcc* w = open();
    QVERIFY(w);
    choose(w, Fx::Cash);
    choose(w, Fx::Bank);
    w->applyTarget(target(2, 10, "Сейф"));
    test::child<TfCurSelector>(w, "fCurSelector1")->SetCurID(Value());
    m_fx.refuseOperation(3); // cash in roubles, cash in dollars, then the bank
    {
        MessageScript boxes;
        boxes.answer(MessageButton::Yes).answer(MessageButton::Ok);
        test::child<QPushButton>(w, "btnOk")->click();
        Fx::settle();
        QCOMPARE(boxes.log().size(), 2);
        QCOMPARE(boxes.log()[1].kind, MessageKind::Error);
        QCOMPARE(boxes.log()[1].text, DialogService::withFullStop(T::TxtRunFailed + T::TxtOperRefused));
    }
    // The hourglass through the run, gone once it failed.
    QCOMPARE(m_fx.cursorAtWrite(), int(Qt::WaitCursor));
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(m_fx.operCount(), count);
    QCOMPARE(m_fx.balance(Fx::Cash, Fx::Rub), 2700.0);
    QCOMPARE(m_fx.balance(Fx::Cash, Fx::Usd), 100.0);
    QCOMPARE(Fx::window<TWizNoDeptAcc>(), w);
    QCOMPARE(w->model().chosen.count(), 2);
    QCOMPARE(test::child<QLineEdit>(w, "edName")->text(), QStringLiteral("Сейф"));

    m_fx.refuseOperation(0);
    MessageScript boxes;
    boxes.answer(MessageButton::No);
    w->close();
    Fx::settle();
    QCOMPARE(boxes.texts(), QStringList{WizTexts::TxtSaveQuestion});
    QCOMPARE(boxes.log()[0].caption, OperTexts::CapSaveQuestion);
    QVERIFY(!Fx::window<TWizNoDeptAcc>());
    QCOMPARE(m_fx.operCount(), count);
}

void tst_WizMoneyAcc::checks_data() {
    QTest::addColumn<bool>("withTarget");
    QTest::addColumn<bool>("withAccount");
    QTest::addColumn<QString>("text");
    QTest::newRow("no target") << false << true << T::TxtNoTarget;
    QTest::newRow("no target and no account") << false << false << T::TxtNoTarget;
    QTest::newRow("no account") << true << false << T::TxtNoAccounts;
}

// Catches a check out of its order, the missing accounts called counterparties, and a run past a check.
void tst_WizMoneyAcc::checks() {
    QFETCH(bool, withTarget);
    QFETCH(bool, withAccount);
    QFETCH(QString, text);
    TWizNoDeptAcc* w = open();
    QVERIFY(w);
    if (withAccount)
        choose(w, Fx::Bank);
    if (withTarget)
        w->applyTarget(target(2, Fx::Cash, "Касса"));
    const qint64 count = m_fx.operCount();
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    w->btnOkClick();
    Fx::settle();
    QCOMPARE(boxes.texts(), QStringList{text});
    QCOMPARE(boxes.log()[0].caption, OperTexts::CapNotAll);
    QCOMPARE(m_fx.operCount(), count);
    QCOMPARE(w->cycle().result(), int(WizCycle::None));
    QCOMPARE(Fx::window<TWizNoDeptAcc>(), w);
}

void tst_WizMoneyAcc::closeAnswers_data() {
    QTest::addColumn<bool>("byCancel");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("withTarget");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("stays");
    QTest::addColumn<int>("stored");
    const int yes = int(MessageButton::Yes), no = int(MessageButton::No);
    const int cancel = int(MessageButton::Cancel), ok = int(MessageButton::Ok);
    const QString ask = T::AskAccsHead + "1" + T::AskAccsTail;
    for (bool byCancel : {false, true}) {
        const char* via = byCancel ? "Отмена, " : "close box, ";
        QTest::addRow("%sYes runs", via)
            << byCancel << true << true << QList<int>{yes, yes, ok}
            << QStringList{WizTexts::TxtSaveQuestion, ask, "Создано 1 операций"} << false << 1;
        QTest::addRow("%sYes with a failed check stays", via)
            << byCancel << true << false << QList<int>{yes, ok}
            << QStringList{WizTexts::TxtSaveQuestion, T::TxtNoTarget} << true << 0;
        QTest::addRow("%sYes, then No to the run stays", via)
            << byCancel << true << true << QList<int>{yes, no} << QStringList{WizTexts::TxtSaveQuestion, ask}
            << true << 0;
        QTest::addRow("%sNo closes unsaved", via) << byCancel << true << true << QList<int>{no}
                                                  << QStringList{WizTexts::TxtSaveQuestion} << false << 0;
        QTest::addRow("%sCancel stays", via) << byCancel << true << true << QList<int>{cancel}
                                             << QStringList{WizTexts::TxtSaveQuestion} << true << 0;
        QTest::addRow("%snothing chosen closes without asking", via)
            << byCancel << false << true << QList<int>{} << QStringList{} << false << 0;
    }
}

// Catches a close that saves without asking, a Yes that skips the check or the confirmation, a window
// that closes on Cancel or loses its choices, and a window that no longer asks once it stayed.
void tst_WizMoneyAcc::closeAnswers() {
    QFETCH(bool, byCancel);
    QFETCH(bool, chosen);
    QFETCH(bool, withTarget);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, texts);
    QFETCH(bool, stays);
    QFETCH(int, stored);
    TWizNoDeptAcc* w = open();
    QVERIFY(w);
    if (chosen)
        choose(w, Fx::Bank);
    if (withTarget)
        w->applyTarget(target(2, Fx::Cash, "Касса"));
    const qint64 count = m_fx.operCount();
    QCOMPARE(Fx::closeWith(w, byCancel, answers), texts);
    QCOMPARE(m_fx.operCount(), count + stored);
    QCOMPARE(Fx::window<TWizNoDeptAcc>(), stays ? w : nullptr);
    if (!stays)
        return;
    QCOMPARE(w->model().chosen.count(), 1);
    QCOMPARE(Fx::closeWith(w, false, {int(MessageButton::No)}), QStringList{WizTexts::TxtSaveQuestion});
    QVERIFY(!Fx::window<TWizNoDeptAcc>());
    QCOMPARE(m_fx.operCount(), count);
}

// Catches accounts and a target of the former business written off in the new one.
void tst_WizMoneyAcc::anotherBusinessStartsAfresh() {
    TWizNoDeptAcc* w = open();
    QVERIFY(w);
    w->actions().aAddAll->trigger();
    w->applyTarget(target(7, 1, "ООО «Ромашка»"));
    test::child<QCheckBox>(w, "CheckBox1")->setChecked(true);
    QCOMPARE(w->model().chosen.count(), 2);
    test::child<TfBsnSelector>(w, "fBsnSelector1")->SetID_Bsn(Value(Fx::Production));
    showAll(w);
    QCOMPARE(w->model().chosen.count(), 0);
    QVERIFY(test::child<QLineEdit>(w, "edName")->text().isEmpty());
    QVERIFY(w->model().reprTo().isNull());
    QVERIFY(!test::child<QCheckBox>(w, "CheckBox1")->isEnabled());
    QVERIFY(!test::child<QPushButton>(w, "btnOk")->isEnabled());
    w->actions().aAddAll->trigger();
    QCOMPARE(Fx::entries(w->model().chosen), QStringList{"3:Расчетный счет производства"});
    // Choosing the same business again keeps the choices.
    test::child<TfBsnSelector>(w, "fBsnSelector1")->SetID_Bsn(Value(Fx::Production));
    QCOMPARE(w->model().chosen.count(), 1);
}

RAVEL_TEST_MAIN(tst_WizMoneyAcc)

} // namespace tst_wizmoneyacc

#include "tst_wizmoneyacc.moc"
