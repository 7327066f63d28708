/*
 * Opens the finance opening-balance editor, fills it through its widgets and compares the stored
 * row with the balances the fixture computes. The data-driven tests cover both sides of a balance
 * and the checks that stop a store; the last two expect ShowOperFin_FFF to throw, so no editor is
 * worked with there. Box answers are queued before the call that raises them, and results are read
 * after Fx::settle.
 */
#include "catalogs/currencies/TfCurSelector.h"
#include "operations/finance/TOperFin_FFF.h"
#include "operations/finance/TfOperFin_FFF.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/model/OperTexts.h"
#include "operations/uFormApi_Oper.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"
#include "tests/operations/MoneyFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_finfff {

using namespace ravel;
namespace F = FinTexts;
using Fx = test::MoneyFixture;

// The finance opening-balance editor through its window, as user/user of the trade business.
class tst_FinFFF : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row as well, so the balances a row starts from are not those left by
    // the row before.
    void init() { m_fx.start(QStringLiteral("user")); }
    void cleanup() { m_fx.stop(); }
    void openingBalances_data();
    void openingBalances();
    void checks_data();
    void checks();
    void otherKindIsRefused();
    void automaticVisaNeedsTheVisaRight();

private:
    // Opens the editor for a new opening balance; null if no such window is open.
    TOperFin_FFF* openNew();

    test::MoneyFixture m_fx;
};

TOperFin_FFF* tst_FinFFF::openNew() {
    ShowOperFin_FFF(m_fx.owner.get(), TOperParamz{});
    return Fx::editor<TOperFin_FFF>();
}

void tst_FinFFF::openingBalances_data() {
    QTest::addColumn<bool>("onAccount");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("stored"); // id_Acc|id_Repr|id_ContrAgent|OperTypeIn|PriceOper_m4
    // A dash marks a NULL column. The sum is stored in ten-thousandths: 1234.5 * 10000 = 12345000.
    QTest::newRow("cash desk holds 1234.5") << true << 0 << "1|-|-|1|12345000";
    // The two Sidorov rows differ only in the type index: index 0 is stored as OperTypeIn 1, index
    // 1 as OperTypeIn 0, and 700 becomes 7000000 in both.
    QTest::newRow("Sidorov owes 700") << false << 0 << "-|3|3|1|7000000";
    QTest::newRow("the business owes Sidorov 700") << false << 1 << "-|3|3|0|7000000";
}

// Catches an opening balance stored on the wrong object or side, and one the balances do not show.
void tst_FinFFF::openingBalances() {
    QFETCH(bool, onAccount);
    QFETCH(int, type);
    QFETCH(QString, stored);
    // Read before the editor opens, since the cash desk may already hold money and only the growth
    // by 1234.5 is checked.
    const double cashBefore = m_fx.accountBalance(Fx::Cash, Fx::Rub);
    TOperFin_FFF* e = openNew();
    QVERIFY(e);
    TfOperFin_FFF* f = test::child<TfOperFin_FFF>(e, "fOperFin_FFF1");
    test::child<QComboBox>(f, "cbType")->setCurrentIndex(type);
    f->applyObject(onAccount ? Fx::account(Fx::Cash, "Касса")
                             : Fx::repr(3, "Сидоров Семен Семенович", 3, "ИП Сидоров"));
    // A representative brings its counterparty into the box beside it, while an account must leave
    // that box empty.
    QCOMPARE(test::child<QLineEdit>(f, "edCounterparty")->text(),
             onAccount ? QString() : QStringLiteral("ИП Сидоров"));
    test::child<QLineEdit>(f, "edSum")->setText(onAccount ? "1234.5" : "700");
    test::child<TfCurSelector>(f, "fCurSelector1")->SetCurID(Fx::Rub);
    MessageScript boxes;
    boxes.answer(MessageButton::No); // the visa question after OK
    test::child<QPushButton>(e, "btnOk")->click();
    Fx::settle();
    QVERIFY(!Fx::editor<TOperFin_FFF>());
    QCOMPARE(boxes.log().size(), 1);
    const qint64 id = m_fx.lastOper();
    QCOMPARE(m_fx.column("OperVid", id), QStringLiteral("102"));
    // COALESCE is needed because an account row has no representative and a representative row no
    // account; a single NULL would turn the joined text into NULL.
    QCOMPARE(m_fx.column(
                 "COALESCE(id_Acc, '-') || '|' || COALESCE(id_Repr, '-') || '|' || COALESCE(id_ContrAgent, "
                 "'-') || '|' || OperTypeIn || '|' || PriceOper_m4",
                 id),
             stored);
    // A debt is negative when the counterparty owes the business and positive when the business
    // owes it. It is compared with 700 itself, not with a difference, so Sidorov must start with
    // no rouble debt.
    if (onAccount)
        QCOMPARE(m_fx.accountBalance(Fx::Cash, Fx::Rub), cashBefore + 1234.5);
    else
        QCOMPARE(m_fx.debt(3, Fx::Rub), type == 0 ? -700.0 : 700.0);
}

void tst_FinFFF::checks_data() {
    QTest::addColumn<int>("broken");
    QTest::addColumn<QString>("text");
    // The number picks the one input that checks leaves out: 0 type, 1 object, 2 sum, 3 currency.
    // The other three are filled, so just one check can fail.
    QTest::newRow("no type") << 0 << OperTexts::TxtNoType;
    QTest::newRow("no object") << 1 << F::TxtNoAccount;
    QTest::newRow("no sum") << 2 << F::TxtNoSum;
    QTest::newRow("no currency") << 3 << OperTexts::TxtNoOperCur;
}

// Catches a check missing or with other words, and anything stored past it.
void tst_FinFFF::checks() {
    QFETCH(int, broken);
    QFETCH(QString, text);
    TOperFin_FFF* e = openNew();
    TfOperFin_FFF* f = test::child<TfOperFin_FFF>(e, "fOperFin_FFF1");
    // Index -1 leaves the combo box with nothing chosen.
    test::child<QComboBox>(f, "cbType")->setCurrentIndex(broken == 0 ? -1 : 0);
    if (broken != 1)
        f->applyObject(Fx::account(Fx::Cash, "Касса"));
    test::child<QLineEdit>(f, "edSum")->setText(broken == 2 ? QString() : QStringLiteral("5"));
    if (broken != 3)
        test::child<TfCurSelector>(f, "fCurSelector1")->SetCurID(Fx::Rub);
    const qint64 before = m_fx.lastOper();
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    test::child<QPushButton>(e, "btnOk")->click();
    Fx::settle();
    // Comparing the full list also proves that no second box followed the first.
    QCOMPARE(boxes.texts(), QStringList{text});
    QCOMPARE(boxes.log()[0].caption, OperTexts::CapNotAll);
    QCOMPARE(m_fx.lastOper(), before);
}

// Catches a payment opened, and then stored, as an opening balance.
void tst_FinFFF::otherKindIsRefused() {
    TOperParamz p;
    // Operation 4 is a payment, so the editor must throw before a window is left open.
    p.id_Oper = 4;
    QVERIFY_THROWS_EXCEPTION(std::exception, ShowOperFin_FFF(m_fx.owner.get(), p));
    QVERIFY(!Fx::editor<TOperFin_FFF>());
}

// Catches the automatic visa of an opening balance by a user without its visa right.
void tst_FinFFF::automaticVisaNeedsTheVisaRight() {
    // The right is removed before the call because the automatic visa runs inside ShowOperFin_FFF.
    m_fx.server->execute("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = 23");
    TOperParamz p;
    p.id_Oper = 1;
    p.AutoViza = true;
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    // The refusal is shown in a box first and SilentAbort then ends the call, so the box is
    // answered inside it and its text can be checked afterwards.
    QVERIFY_THROWS_EXCEPTION(SilentAbort, ShowOperFin_FFF(m_fx.owner.get(), p));
    // The message names the operation and why.
    QCOMPARE(boxes.texts(),
             QStringList{QStringLiteral("Невозможно завизировать операцию № 01-1 от 10.01.2024.\r\n"
                                        "Нет прав на визирование операции")});
    QCOMPARE(boxes.log().first().caption, OperTexts::CapVisaImpossible);
    // An empty CheckDate means the operation is still without a visa.
    QVERIFY(m_fx.server->scalar("SELECT CheckDate FROM op_Oper2 WHERE id_Oper = 1").isNull());
}

RAVEL_TEST_MAIN(tst_FinFFF)

} // namespace tst_finfff

#include "tst_finfff.moc"
