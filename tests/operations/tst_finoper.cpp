/*
 * Exercises the finance operation editor from typing to the stored row: conversion between
 * currencies, the question about a sum above the account's balance, the checks before a store, the
 * list of changes and the refusal of a save. Most tests call openNew and fill to get a complete
 * payment and then alter what they are about; the others open stored operation 4. Boxes and
 * dialogs are modal, so their answers are queued before the click or call that opens them.
 * Outcomes are read after Fx::settle from the window, the database, the balances and the messages
 * the owner heard.
 */
#include "catalogs/currencies/TfCurSelector.h"
#include "operations/TCrnRateSelector.h"
#include "operations/finance/TOperFin.h"
#include "operations/finance/TfOperFin.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/model/OperBudgetLinesModel.h"
#include "operations/model/OperTexts.h"
#include "operations/uFormApi_Oper.h"
#include "platform/data/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/editors/NumberField.h"
#include "tests/operations/MoneyFixture.h"
#include "tests/support/ShownNumber.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_finoper {

using namespace ravel;
namespace F = FinTexts;
using Fx = test::MoneyFixture;

// The finance operation editor driven through its window against the stand-in server.

enum class Break {
    // The values name what checks spoils in a payment that fill has made complete.
    Type,
    Account,
    Recipient,
    CounterpartyName,
    Sum,
    Currency,
    // A transfer is a payment whose recipient is one of the business's own accounts; the test
    // makes one by choosing the cash desk as recipient.
    OffsetOnTransfer,
    OffsetSum,
    OffsetCurrency,
    ProfitOnTransfer
};

class tst_FinOper : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Started without a user name, unlike the empty and opening-balance editor tests, which run as
    // user.
    void init() { m_fx.start(); }
    void cleanup() { m_fx.stop(); }
    void paymentInTwoCurrenciesWithBudgetLines();
    void paymentOverTheBalanceAsksFirst();
    void storedPaymentOverTheBalanceNamesTheBalanceWithoutIt();
    void checks_data();
    void checks();
    void changeListNamesAccountRecipientAndCurrency();
    void anotherAccountKeepsTheBudgetLines();
    void visaedOperationIsNotEditable();
    void paymentFromAnOffsetKeepsItsCents();
    void refusedSaveKeepsTheEditor();
    void typedSumReadsBackAsShown();
    void typedSumKeepsToANumber();

private:
    // Opens the editor for a new operation; null if no editor is open, which the tests also use to
    // see that a window has closed.
    TOperFin* openNew();
    /// A complete outgoing payment of sum roubles from the bank to the supplier.
    void fill(TfOperFin* f, const QString& sum);

    test::MoneyFixture m_fx;
};

TOperFin* tst_FinOper::openNew() {
    ShowOperFin(m_fx.owner.get(), TOperParamz{});
    return Fx::editor<TOperFin>();
}

void tst_FinOper::fill(TfOperFin* f, const QString& sum) {
    // Index 1 is the outgoing direction, stored as OperTypeIn 0.
    test::child<QComboBox>(f, "cbType")->setCurrentIndex(1);
    // The account is applied as an object, past the selection dialog, and so is the recipient.
    f->applyAccount(Fx::account(Fx::Bank, "Расчетный счет"));
    f->applyRecipient(Fx::supplier());
    test::child<QLineEdit>(f, "edSum")->setText(sum);
    test::child<TfCurSelector>(f, "fCurSelector1")->SetCurID(Fx::Rub);
}

// Catches a wrong conversion (rate ratio, rounding), a payment stored with the wrong sides or currencies,
// budget lines lost, and balances that do not move by the operation's sums.
void tst_FinOper::paymentInTwoCurrenciesWithBudgetLines() {
    // The supplier's debt is read first, because it need not be zero and only its change is
    // checked.
    const double debtBefore = m_fx.debt(Fx::Supplier, Fx::Rub);
    TOperFin* e = openNew();
    QVERIFY(e && e->isVisible());
    TfOperFin* f = test::child<TfOperFin>(e, "fOperFin1");
    fill(f, "100");
    // Replaces the roubles set by fill: the payment leaves the account in dollars and settles the
    // supplier's debt in roubles.
    test::child<TfCurSelector>(f, "fCurSelector1")->SetCurID(Fx::Usd);
    test::child<QCheckBox>(f, "chkOtherCurrency")->setChecked(true);
    test::child<TfCurSelector>(f, "fCurSelector2")->SetCurID(Fx::Rub);
    {
        // The script must exist before ConvertSums, which opens the rate dialog and does not
        // return until it is closed.
        ModalScript rates;
        rates.add([](QDialog& d) {
            // The cast is unchecked and holds because ConvertSums opens the rate selector; another
            // dialog queued here would need a different type.
            auto& r = static_cast<TCrnRateSelector&>(d);
            test::child<QDoubleSpinBox>(&r, "edOperRate")->setValue(91.37);
            test::child<QDoubleSpinBox>(&r, "edSysRate")->setValue(1);
            r.accept();
        });
        // With the rates typed above the result is 100 * 91.37 / 1 = 9137.
        f->ConvertSums(0);
    }
    QCOMPARE(f->model().value("SummSys").toDouble(), 9137.0);
    OperBudgetLinesModel& bj = f->budgetLines();
    // locate makes the line of budget object 1 current, and setItem then writes to the current
    // line, so the order matters.
    QVERIFY(bj.cdsBJ_ByOper.locate("id_BJ_Obj", Value(1)));
    bj.setItem(Value(2), "Зарплата");

    MessageScript boxes; // the dollars are not on the account: no visa question
    test::child<QPushButton>(e, "btnOk")->click();
    Fx::settle();
    // No answer was queued, and the empty log proves that none was needed.
    QCOMPARE(boxes.log().size(), 0);
    QVERIFY(!Fx::editor<TOperFin>());
    const qint64 id = m_fx.lastOper();
    // Reads as kind 2, outgoing, account 2, representative 2, counterparty 2, then currency 2 with
    // 100 * 10000 = 1000000 and currency 1 with 9137 * 10000 = 91370000.
    QCOMPARE(
        m_fx.column(
            "OperVid || '|' || OperTypeIn || '|' || id_Acc || '|' || id_Repr || '|' || id_ContrAgent || "
            "'|' || Id_CurrencyOper || '|' || PriceOper_m4 || '|' || Id_CurrencySys || '|' || SummSys_m4",
            id),
        QStringLiteral("2|0|2|2|2|2|1000000|1|91370000"));
    // The budget line lives in a table of its own, so the operation's row alone would not show
    // that it was lost.
    QCOMPARE(
        m_fx.server->scalar("SELECT id_BJ_Item FROM BJ_OperRel WHERE id_Oper = ? AND id_BJ_Obj = 1", {id})
            .toInt(),
        2ll);
    QCOMPARE(m_fx.owner->messages(), QList<int>{WM_USER + 13});
    // The account held no dollars, so the payment takes it to -100; a sum over the balance can be
    // stored.
    QCOMPARE(m_fx.accountBalance(Fx::Bank, Fx::Usd), -100.0);
    // The debt moves by the converted rouble sum, not by the 100 dollars paid.
    QCOMPARE(m_fx.debt(Fx::Supplier, Fx::Rub), debtBefore - 9137.0);
}

// Catches the visa of a sum above the balance without the question, the question's words, the owner not
// told of a refusal, and an operation stored while the user chose to correct it.
void tst_FinOper::paymentOverTheBalanceAsksFirst() {
    const double held = m_fx.accountBalance(Fx::Bank, Fx::Rub);
    // Pins the starting figure, as the question's text below repeats it literally.
    QCOMPARE(held, 494000.0);
    TOperFin* e = openNew();
    fill(test::child<TfOperFin>(e, "fOperFin1"), "600000");
    const qint64 before = m_fx.lastOper();
    // The balance appears in the box with a no-break space between thousands and a decimal comma,
    // so an ordinary space would not match.
    const QString question = F::TxtOverBalance.arg("Расчетный счет", "494\u00A0000,00");
    {
        MessageScript boxes;
        // Yes means going back to the sum: nothing is stored, the same window stays open, and the
        // owner gets one WM_USER + 14.
        boxes.answer(MessageButton::Yes); // correct the sum
        test::child<QPushButton>(e, "btnVisa")->click();
        Fx::settle();
        QCOMPARE(boxes.texts(), QStringList{question});
    }
    QCOMPARE(Fx::editor<TOperFin>(), e);
    QCOMPARE(m_fx.lastOper(), before);
    QCOMPARE(m_fx.owner->heard.size(), 1);
    QCOMPARE(m_fx.owner->heard[0].message, WM_USER + 14);
    {
        // The first script has gone out of scope, so this box is answered and logged by a script
        // of its own. The same question must come again, since the sum was not changed.
        MessageScript boxes;
        boxes.answer(MessageButton::No); // visa it all the same
        test::child<QPushButton>(e, "btnVisa")->click();
        Fx::settle();
        QCOMPARE(boxes.texts(), QStringList{question});
    }
    QVERIFY(!Fx::editor<TOperFin>());
    const qint64 id = m_fx.lastOper();
    QVERIFY(id > before);
    // The visa sets CheckDate, so a value there shows that the operation was visaed and not just
    // stored.
    QVERIFY(!m_fx.server->scalar("SELECT CheckDate FROM op_Oper2 WHERE id_Oper = ?", {id}).isNull());
    // 494000 - 600000 leaves -106000 on the account.
    QCOMPARE(m_fx.accountBalance(Fx::Bank, Fx::Rub), held - 600000);
}

// Catches the question naming the balance with the stored operation already taken off (494 000,00 less
// 600 000,00): the figure the sum exceeds is the balance without it.
void tst_FinOper::storedPaymentOverTheBalanceNamesTheBalanceWithoutIt() {
    TOperFin* e = openNew();
    fill(test::child<TfOperFin>(e, "fOperFin1"), "600000");
    {
        // An empty script: OK stores the sum above the balance without asking, and the size of the
        // log confirms it.
        MessageScript boxes;
        test::child<QPushButton>(e, "btnOk")->click();
        Fx::settle();
        QCOMPARE(boxes.log().size(), 0);
    }
    QVERIFY(!Fx::editor<TOperFin>());
    const qint64 id = m_fx.lastOper();
    // The stored operation counts in the balance even before its visa, which is why the account
    // now shows -106000.
    QCOMPARE(m_fx.accountBalance(Fx::Bank, Fx::Rub), 494000.0 - 600000);
    // The operation is opened again from the database, so the balance in the question has to be
    // worked out for a row that is already counted in it.
    TOperParamz p;
    p.id_Oper = static_cast<int>(id);
    ShowOperFin(m_fx.owner.get(), p);
    e = Fx::editor<TOperFin>();
    QVERIFY(e);
    MessageScript boxes;
    boxes.answer(MessageButton::Yes); // correct the sum
    test::child<QPushButton>(e, "btnVisa")->click();
    Fx::settle();
    // The balance without this operation is -106000 + 600000 = 494000, the same figure as before
    // it was stored.
    QCOMPARE(boxes.texts(), QStringList{F::TxtOverBalance.arg("Расчетный счет", "494\u00A0000,00")});
    QCOMPARE(boxes.log().value(0).kind, MessageKind::Error);
    // Choosing to correct the sum leaves the stored operation without a visa.
    QVERIFY(m_fx.server->scalar("SELECT CheckDate FROM op_Oper2 WHERE id_Oper = ?", {id}).isNull());
}

void tst_FinOper::checks_data() {
    // The caption is a column because it varies: missing input uses CapNotAll, while a combination
    // that is not allowed on a transfer uses CapError.
    QTest::addColumn<Break>("broken");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    const QString all = OperTexts::CapNotAll;
    QTest::newRow("no type") << Break::Type << all << OperTexts::TxtNoType;
    QTest::newRow("no account") << Break::Account << all << F::TxtNoAccount;
    QTest::newRow("no recipient") << Break::Recipient << all << F::TxtNoRecipient;
    // Here the representative is kept and only the counterparty's name is removed, which has a
    // message of its own.
    QTest::newRow("representative without counterparty")
        << Break::CounterpartyName << all << OperTexts::TxtReprCA;
    QTest::newRow("no sum") << Break::Sum << all << F::TxtNoSum;
    QTest::newRow("no currency") << Break::Currency << all << OperTexts::TxtNoOperCur;
    QTest::newRow("offset currency on a transfer")
        << Break::OffsetOnTransfer << OperTexts::CapError << F::TxtOffsetBetweenOwn;
    QTest::newRow("no offset sum") << Break::OffsetSum << all << F::TxtNoSum;
    QTest::newRow("no offset currency") << Break::OffsetCurrency << all << OperTexts::TxtNoOperCur;
    QTest::newRow("profit on a transfer")
        << Break::ProfitOnTransfer << OperTexts::CapError << F::TxtKoeffBetweenOwn;
}

// Catches a check missing, out of its order or with other words, and anything stored past a failed check.
void tst_FinOper::checks() {
    QFETCH(Break, broken);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    TOperFin* e = openNew();
    TfOperFin* f = test::child<TfOperFin>(e, "fOperFin1");
    // The payment is complete at this point and would be stored, so the box that follows is due to
    // the single change made in the switch.
    fill(f, "100");
    switch (broken) {
    case Break::Type:
        test::child<QComboBox>(f, "cbType")->setCurrentIndex(-1);
        break;
    case Break::Account:
        // The name is emptied directly in the model. The id is not touched here, so the check has
        // to notice the missing name.
        f->model().set({{"SrcName", Value()}});
        break;
    case Break::Recipient:
        f->model().set({{"ReprName", Value()}});
        break;
    case Break::CounterpartyName:
        f->model().set({{"ContrAgentName", Value()}});
        break;
    case Break::Sum:
        test::child<QLineEdit>(f, "edSum")->clear();
        break;
    case Break::Currency:
        // A null value takes the currency away again after fill has set it.
        test::child<TfCurSelector>(f, "fCurSelector1")->SetCurID(Value());
        break;
    case Break::OffsetOnTransfer:
        // Ticking the box leaves the offset sum and currency unset too, yet only the transfer
        // message is expected, so that check has to come before the other two.
        f->applyRecipient(Fx::account(Fx::Cash, "Касса"));
        test::child<QCheckBox>(f, "chkOtherCurrency")->setChecked(true);
        break;
    case Break::OffsetSum:
        test::child<QCheckBox>(f, "chkOtherCurrency")->setChecked(true);
        // The currency is given and the sum left out; the next case does the reverse, so the two
        // messages cannot stand in for each other.
        test::child<TfCurSelector>(f, "fCurSelector2")->SetCurID(Fx::Usd);
        break;
    case Break::OffsetCurrency:
        test::child<QCheckBox>(f, "chkOtherCurrency")->setChecked(true);
        test::child<QLineEdit>(f, "edSysSum")->setText("5");
        break;
    case Break::ProfitOnTransfer:
        f->applyRecipient(Fx::account(Fx::Cash, "Касса"));
        // Any recipient other than an own account would make this choice acceptable to the check
        // under test, so the recipient is switched first.
        test::child<QComboBox>(f, "cbKoeff")->setCurrentIndex(1);
        break;
    }
    const qint64 before = m_fx.lastOper();
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    test::child<QPushButton>(e, "btnOk")->click();
    Fx::settle();
    // One box only: the first failed check ends the store and later ones are not reported.
    QCOMPARE(boxes.log().size(), 1);
    QCOMPARE(boxes.log()[0].caption, caption);
    QCOMPARE(boxes.log()[0].text, text);
    QCOMPARE(Fx::editor<TOperFin>(), e);
    QCOMPARE(m_fx.lastOper(), before);
}

// Catches changes of the account, the recipient and the currency left out of the confirmation.
void tst_FinOper::changeListNamesAccountRecipientAndCurrency() {
    // Operation 4 is a stored payment of 4000 roubles from account 2 to the supplier; changes are
    // listed against those values.
    TOperParamz p;
    p.id_Oper = 4;
    ShowOperFin(m_fx.owner.get(), p);
    TOperFin* e = Fx::editor<TOperFin>();
    QVERIFY(e);
    TfOperFin* f = test::child<TfOperFin>(e, "fOperFin1");
    f->applyAccount(Fx::account(Fx::Cash, "Касса"));
    f->applyRecipient(Fx::buyer());
    // The currency is set before the sum but listed after it: the order of the list does not
    // follow the order of the edits.
    test::child<TfCurSelector>(f, "fCurSelector1")->SetCurID(Fx::Usd);
    test::child<QLineEdit>(f, "edSum")->setText("4500");
    MessageScript boxes;
    boxes.answer(MessageButton::No); // the changes are not confirmed
    test::child<QPushButton>(e, "btnOk")->click();
    Fx::settle();
    QCOMPARE(boxes.log().size(), 1);
    QCOMPARE(boxes.log()[0].caption, OperTexts::CapConfirm);
    QCOMPARE(boxes.log()[0].text, F::TxtChanged +
                                      "\nизменено Счет: \"Расчетный счет\" -> \"Касса\""
                                      "\nизменено Получатель: \"ЗАО «Поставщик»\" -> \"ООО «Ромашка»\""
                                      "\nизменено Сумма: 4000 -> 4500"
                                      "\nизменено Валюта: \"руб.\" -> \"долл.\"");
    QCOMPARE(Fx::editor<TOperFin>(), e);
    // Answering No leaves the row as it was: account 2 and 4000 * 10000 = 40000000.
    QCOMPARE(m_fx.column("id_Acc || '|' || PriceOper_m4", 4), QStringLiteral("2|40000000"));
}

// Catches the budget lines wiped by the choice of another account of the same business.
void tst_FinOper::anotherAccountKeepsTheBudgetLines() {
    TOperFin* e = openNew();
    TfOperFin* f = test::child<TfOperFin>(e, "fOperFin1");
    fill(f, "100");
    OperBudgetLinesModel& bj = f->budgetLines();
    QVERIFY(bj.cdsBJ_ByOper.locate("id_BJ_Obj", Value(1)));
    // The item is set on the line that locate has just made current.
    bj.setItem(Value(1), "Аренда");
    // The cash desk belongs to the same business as the bank account, so the budget objects stay
    // valid and the chosen item has to survive.
    f->applyAccount(Fx::account(Fx::Cash, "Касса"));
    // Located again, since the change of account may have moved the current line.
    QVERIFY(bj.cdsBJ_ByOper.locate("id_BJ_Obj", Value(1)));
    QCOMPARE(bj.currentItem().toInt(), 1ll);
    QCOMPARE(f->model().text("ReprName"), QStringLiteral("ЗАО «Поставщик»"));
}

// Catches a visaed operation whose sum, sides and nature can still be edited.
void tst_FinOper::visaedOperationIsNotEditable() {
    // Done before the window opens: the editor decides from the stored CheckDate what can be
    // edited.
    m_fx.server->execute("UPDATE op_Oper2 SET CheckDate = DateCreate, id_UserChecker = 1 WHERE id_Oper = 4");
    TOperParamz p;
    p.id_Oper = 4;
    ShowOperFin(m_fx.owner.get(), p);
    TOperFin* e = Fx::editor<TOperFin>();
    QVERIFY(e);
    QVERIFY(test::child<QPushButton>(e, "btnVisa")->isHidden());
    TfOperFin* f = test::child<TfOperFin>(e, "fOperFin1");
    // Whole panels are checked, as a disabled parent also disables the inputs inside it.
    QVERIFY(!test::child<QWidget>(f, "pnlHeader")->isEnabled());
    QVERIFY(!test::child<QWidget>(f, "pnlSum")->isEnabled());
    QVERIFY(!test::child<QComboBox>(f, "cbKoeff")->isEnabled());
    // The actions are brought up to date first; their state is read right after it. Removing the
    // visa must be possible, marking must not.
    e->updateMenu();
    QVERIFY(e->actions().aUnvisa->isEnabled());
    QVERIFY(!e->actions().aMark->isEnabled());
}

// Catches a payment editor freed after the server refused its save (its day closed meanwhile): the refusal
// is shown, the editor stays with the sum as typed, nothing is stored and the owner hears nothing.
void tst_FinOper::refusedSaveKeepsTheEditor() {
    TOperParamz p;
    p.id_Oper = 4;
    ShowOperFin(m_fx.owner.get(), p);
    TOperFin* e = Fx::editor<TOperFin>();
    QVERIFY(e);
    TfOperFin* f = test::child<TfOperFin>(e, "fOperFin1");
    test::child<QLineEdit>(f, "edSum")->setText("4500");
    // Runs with the editor already open, so the refusal comes on saving. The row is dated to the
    // day number after that of DateCreate, turned into milliseconds with 86400000 to a day.
    m_fx.server->execute("INSERT INTO DD_Day (id_business, DayDate, State) SELECT id_business, "
                         "(day_of(DateCreate) + 1) * 86400000, 2 FROM op_Oper2 WHERE id_Oper = 4");
    MessageScript boxes;
    boxes.answer(MessageButton::Yes).answer(MessageButton::Ok); // the change confirmed, the refusal read
    test::child<QPushButton>(e, "btnOk")->click();
    Fx::settle();
    QCOMPARE(boxes.texts().size(), 2);
    // The second box is the refusal; the first is the confirmation of the change from 4000 to
    // 4500.
    QCOMPARE(boxes.texts()[1], DialogService::withFullStop(OperTexts::TxtOperClosed));
    QCOMPARE(Fx::editor<TOperFin>(), e);
    QVERIFY(e->isVisible());
    QCOMPARE(test::child<QLineEdit>(f, "edSum")->text(), QStringLiteral("4500"));
    // The window keeps 4500 while the database still has 4000, that is 40000000 ten-thousandths.
    QCOMPARE(m_fx.column("PriceOper_m4", 4), QStringLiteral("40000000"));
    QVERIFY(m_fx.owner->messages().isEmpty());
}

// Catches a sum left as typed ("7200,5") where every window shows the figure formatted.
void tst_FinOper::typedSumReadsBackAsShown() {
    TOperFin* e = openNew();
    QVERIFY(e);
    auto* sum = test::child<QLineEdit>(test::child<TfOperFin>(e, "fOperFin1"), "edSum");
    // Focus is given first, since the sum is typed key by key here and not set with setText.
    sum->setFocus();
    QTest::keyClicks(sum, QStringLiteral("7200,5"));
    // Return ends the input and has it formatted: "7200,5" gains its thousands separator and
    // second decimal.
    QTest::keyClick(sum, Qt::Key_Return);
    QCOMPARE(sum->text(), test::shown("7 200.50"));
    // Selecting everything makes the next keys replace the old figure instead of adding to it.
    sum->selectAll();
    // A space between thousands is accepted as typed, so the shown form can be entered again.
    QTest::keyClicks(sum, QStringLiteral("7 200"));
    QTest::keyClick(sum, Qt::Key_Return);
    QCOMPARE(sum->text(), test::shown("7 200.00"));
}

// Catches letters taken into the sum until it is left ("2x1a00"), and a sum half typed put back to the
// stored one, or refused without naming the field.
void tst_FinOper::typedSumKeepsToANumber() {
    TOperFin* e = openNew();
    QVERIFY(e);
    auto* sum = test::child<QLineEdit>(test::child<TfOperFin>(e, "fOperFin1"), "edSum");
    sum->setFocus();
    // Letters are dropped key by key while digits stay, so "2x1a00" reads 2100 before the field is
    // left.
    QTest::keyClicks(sum, QStringLiteral("2x1a00"));
    QCOMPARE(sum->text(), QStringLiteral("2100"));
    const QLabel* note = NumberField::note(sum);
    QVERIFY(note && note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("В поле «Сумма» допускается только число"));
    sum->selectAll();
    // These characters are all allowed singly, so typing does not stop them; only Return finds
    // that "1 23" has a wrong group of digits.
    QTest::keyClicks(sum, QStringLiteral("1 23"));
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    QTest::keyClick(sum, Qt::Key_Return);
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Поле «Сумма»: \"1 23\" не является числом")});
    // The text stays as typed, so the user can correct it after reading the message.
    QCOMPARE(sum->text(), QStringLiteral("1 23"));
}

// Catches a payment built from another operation that loses the payment's sum, currency or direction.
void tst_FinOper::paymentFromAnOffsetKeepsItsCents() {
    TOperParamz p;
    p.id_Oper = 4;
    // A copy starts as a new operation, which is why GetOperID gives -1 below although id_Oper is
    // 4.
    p.IsCopy = true;
    p.MakePay = true;
    // These three values take the place of what operation 4 holds: dollars for roubles, 99.6 for
    // 4000, and the incoming direction, index 0 in the combo box.
    p.PayCurrency = Fx::Usd;
    p.PaySumm = 99.6;
    p.PayTypeIn = true;
    ShowOperFin(m_fx.owner.get(), p);
    TOperFin* e = Fx::editor<TOperFin>();
    QVERIFY(e);
    TfOperFin* f = test::child<TfOperFin>(e, "fOperFin1");
    QCOMPARE(f->GetOperID(), -1);
    QCOMPARE(test::child<QComboBox>(f, "cbType")->currentIndex(), 0);
    QCOMPARE(test::child<TfCurSelector>(f, "fCurSelector1")->GetCurID().toInt(), Fx::Usd);
    // 99.6 has a fraction, so a sum cut or rounded to whole units on the way would show here.
    QCOMPARE(f->model().value("PriceOper").toDouble(), 99.6);
    QVERIFY(!test::child<QCheckBox>(f, "chkOtherCurrency")->isChecked());
    // The supplier is not among the parameters, so it can only have come from operation 4.
    QCOMPARE(f->model().text("ReprName"), QStringLiteral("ЗАО «Поставщик»"));
}

RAVEL_TEST_MAIN(tst_FinOper)

} // namespace tst_finoper

#include "tst_finoper.moc"
