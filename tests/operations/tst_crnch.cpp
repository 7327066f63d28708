/*
 * Drives the rate-difference editor from opening to saving, with its operations written straight
 * into the server's database by SQL. Each test opens the editor through ShowOperCrnCh, finds its
 * controls by object name, and then checks the widgets, the message boxes, the stored rows and
 * what the owner window was told. Message answers are queued before the step that raises the box.
 * QtTest runs init and cleanup around every test function and data row, so each one starts with
 * two newly inserted operations.
 */
#include "operations/finance/TOperCrnCh.h"
#include "operations/finance/TfOperCrnCh.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/model/OperBudgetLinesModel.h"
#include "operations/model/OperTexts.h"
#include "operations/uFormApi_Oper.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"
#include "tests/operations/MoneyFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_crnch {

using namespace ravel;
namespace F = FinTexts;
using Fx = test::MoneyFixture;

// The rate-difference editor through its window. Two rate differences are added: on the buyer and on the
// bank account.
class tst_CrnCh : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { m_fx.stop(); }
    void opensReadOnlyButForItsComment_data();
    void opensReadOnlyButForItsComment();
    void commentAndBudgetLineAreStored();
    void nothingToFillIsRefused_data();
    void nothingToFillIsRefused();

private:
    TOperCrnCh* open(qint64 id);

    test::MoneyFixture m_fx;
    qint64 m_onBuyer = 0;
    qint64 m_onBank = 0;
};

void tst_CrnCh::init() {
    m_fx.start();
    // One statement serves both rows: the placeholders are the date, account, representative and
    // counterparty, and the rest is shared. The sum is in ten-thousandths, so 12500 is 1.25 in
    // currency 2.
    const QString sql = QStringLiteral("INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, "
                                       "Id_CurrencyOper, PriceOper_m4, RateOper, "
                                       "RateMain, id_Acc, id_Repr, id_ContrAgent, AutoGen, OpComment) VALUES "
                                       "(1, -1, 1, ?, 2, 12500, 91, 1, ?, ?, ?, 1, "
                                       "'Закрытие периода')");
    const qint64 at = DateTime::fromDate(2024, 2, 29, 23).ms;
    m_fx.server->execute(sql, {at, Value(), Fx::Buyer, Fx::Buyer});
    // Read before the second insert, after which the last operation is the one on the bank
    // account.
    m_onBuyer = m_fx.lastOper();
    m_fx.server->execute(sql, {at, Fx::Bank, Value(), Value()});
    m_onBank = m_fx.lastOper();
}

// Opens an existing operation with the copy and correction flags left at their defaults. The
// result comes from a search for the editor after the call, so callers verify it before use.
TOperCrnCh* tst_CrnCh::open(qint64 id) {
    TOperParamz p;
    p.id_Oper = static_cast<int>(id);
    ShowOperCrnCh(m_fx.owner.get(), p);
    return Fx::editor<TOperCrnCh>();
}

void tst_CrnCh::opensReadOnlyButForItsComment_data() {
    QTest::addColumn<bool>("onAccount");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("object");
    QTest::newRow("on a counterparty") << false << OperTexts::LblCA << "ООО «Ромашка»";
    QTest::newRow("on an account") << true << OperTexts::LblAccount << "Расчетный счет";
}

// Catches figures of a rate difference open to editing, and the object shown under the wrong label.
void tst_CrnCh::opensReadOnlyButForItsComment() {
    QFETCH(bool, onAccount);
    QFETCH(QString, label);
    QFETCH(QString, object);
    TOperCrnCh* e = open(onAccount ? m_onBank : m_onBuyer);
    QVERIFY(e);
    TfOperCrnCh* f = test::child<TfOperCrnCh>(e, "fOperCrnCh1");
    // Disabling a panel disables the controls inside it, so checking the two panels covers their
    // fields.
    QVERIFY(!test::child<QWidget>(f, "pnlHeader")->isEnabled());
    QVERIFY(!test::child<QWidget>(f, "pnlSum")->isEnabled());
    auto* comment = test::child<QPlainTextEdit>(f, "memComment");
    // Both conditions matter: a text box can be enabled and still refuse typing because it is
    // read-only.
    QVERIFY(comment->isEnabled() && !comment->isReadOnly());
    QCOMPARE(test::child<QLabel>(f, "lblObject")->text(), label);
    QCOMPARE(test::child<QLineEdit>(f, "edObject")->text(), object);
    QCOMPARE(e->windowTitle(), F::CapCrnCh);
}

// Catches the budget line of a rate difference never stored, and a comment change without its question.
void tst_CrnCh::commentAndBudgetLineAreStored() {
    TOperCrnCh* e = open(m_onBuyer);
    QVERIFY(e);
    TfOperCrnCh* f = test::child<TfOperCrnCh>(e, "fOperCrnCh1");
    test::child<QPlainTextEdit>(f, "memComment")->setPlainText("Закрытие февраля");
    OperBudgetLinesModel& bj = f->budgetLines();
    // Selects the line that setItem then changes; the query at the end looks for item 3 on this
    // same object 2.
    QVERIFY(bj.cdsBJ_ByOper.locate("id_BJ_Obj", Value(2)));
    bj.setItem(Value(3), "Подряд");
    MessageScript boxes;
    boxes.answer(MessageButton::Yes);
    test::child<QPushButton>(e, "btnOk")->click();
    Fx::settle();
    // Exactly one box is expected, and it names only the comment although the budget line was
    // changed as well.
    QCOMPARE(boxes.texts(), QStringList{F::TxtChanged + "\nизменено " + OperTexts::ChgComment});
    QVERIFY(!Fx::editor<TOperCrnCh>());
    QCOMPARE(m_fx.column("OpComment", m_onBuyer), QStringLiteral("Закрытие февраля"));
    QCOMPARE(
        m_fx.server
            ->scalar("SELECT id_BJ_Item FROM BJ_OperRel WHERE id_Oper = ? AND id_BJ_Obj = 2", {m_onBuyer})
            .toInt(),
        3ll);
    // Comparing the whole list also proves that the owner was told once, not once per stored
    // change.
    QCOMPARE(m_fx.owner->messages(), QList<int>{WM_USER + 13});
}

// Each row sets a single flag, so every refusal is tested by itself.
void tst_CrnCh::nothingToFillIsRefused_data() {
    QTest::addColumn<bool>("fresh");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("correct");
    QTest::newRow("new") << true << false << false;
    QTest::newRow("copy") << false << true << false;
    QTest::newRow("correction") << false << false << true;
}

// Catches an editor opened that cannot be filled, or a copy whose save would change the original.
void tst_CrnCh::nothingToFillIsRefused() {
    QFETCH(bool, fresh);
    QFETCH(bool, copy);
    QFETCH(bool, correct);
    TOperParamz p;
    // An id of -1 asks for a new operation; the copy and correction rows use the existing one on
    // the buyer.
    p.id_Oper = fresh ? -1 : static_cast<int>(m_onBuyer);
    p.IsCopy = copy;
    p.Correct = correct;
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    // The refusal arrives as an exception after its box is answered, so the call does not return
    // normally.
    QVERIFY_THROWS_EXCEPTION(SilentAbort, ShowOperCrnCh(m_fx.owner.get(), p));
    QCOMPARE(boxes.texts(), QStringList{F::TxtNewRateDifference});
    // The refusal must also leave no editor behind.
    QVERIFY(!Fx::editor<TOperCrnCh>());
}

RAVEL_TEST_MAIN(tst_CrnCh)

} // namespace tst_crnch

#include "tst_crnch.moc"
