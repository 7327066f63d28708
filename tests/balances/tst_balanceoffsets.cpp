#include "balances/TBalanceBsn.h"
#include "balances/model/BalanceRow.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "operations/wizards/money/TWizNoDeptCA.h"
#include "operations/wizards/money/uFormApi_WizMoney.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/grid/TreeList.h"
#include "tests/support/ClientCase.h"
#include "tests/support/OpSaveFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace tst_balanceoffsets {

using namespace ravel;
using Fx = test::OpSaveFixture;

// The offsets of payments made from the business balance: «Зачесть платежи теми же днями» on the
// counterparty's row opens the settling wizard in its payment-offset mode, whose run leaves each payment an
// offset «Зачет платежа - авт.»; the offset then follows its payment as the payment is corrected. The
// payment is OpSaveFixture's: 100 roubles from the bank to the supplier (counterparty 2), saved today.

constexpr qint64 Supplier = 2;
const QString OffsetComment = QStringLiteral("Зачет платежа - авт.");

// How a case corrects the payment, or the offset before the payment.
enum Correction { Edited, Moved, Deleted, VisaedThenEdited, ClosedThenEdited, ClosedThenDeleted };

class tst_BalanceOffsets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void offsetMadeFromTheBalanceFollowsItsPayment_data();
    void offsetMadeFromTheBalanceFollowsItsPayment();

private:
    /// Runs «Зачесть платежи теми же днями» on the supplier's row of the trade balance through the wizard.
    void offsetFromTheBalance();
    /// "direction/currency/sum/deleted/at the payment's moment/visaed" of the offset.
    QString offsetFigures(qint64 offset) const {
        return m_fx.server
            ->scalar("SELECT c.OperTypeIn || '/' || c.Id_CurrencyOper || '/' || c.PriceOper_m4 || '/' || "
                     "c.Deleted || '/' || (c.DateCreate = p.DateCreate) || '/' || (c.CheckDate IS NOT NULL) "
                     "FROM op_Oper2 c JOIN op_Oper2 p ON p.id_Oper = c.id_OperParent WHERE c.id_Oper = ?",
                     {Value(offset)})
            .toString();
    }
    qint64 dateOf(qint64 oper) const {
        return m_fx.count("SELECT DateCreate FROM op_Oper2 WHERE id_Oper = ?", {Value(oper)});
    }

    Fx m_fx;
    std::unique_ptr<SocketConnection> m_c;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<QTemporaryDir> m_store;
};

void tst_BalanceOffsets::init() {
    m_store = test::startWindowCase();
    m_fx.start();
    m_c = m_fx.admin();
    QVERIFY(m_c);
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_fx.server, "admin", "admin"));
    RegisterMoneyWizards();
}

void tst_BalanceOffsets::cleanup() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TBalanceBsn*>(w) || qobject_cast<TWizNoDeptCA*>(w))
            windows.append(w);
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    Openers::get().clear();
    m_dm.reset();
    m_c.reset();
    m_fx.server.reset();
    m_store.reset();
    setScriptFailureHandler({});
}

void tst_BalanceOffsets::offsetFromTheBalance() {
    ShowBalanceBsn(Value(Fx::Trade), Value(), 0);
    auto* balance = test::shownWindow<TBalanceBsn>();
    QVERIFY(balance);
    auto* tree = test::child<TreeList>(*balance, "dxDBTreeList1");
    TreeListNode* row = tree->findNode([&](const TreeListNode* n) {
        return balance->rowOf(n).ca.toInt() == Supplier && balance->rowOf(n).ord == 70;
    });
    QVERIFY2(row, "the supplier owes the paid 100 among the debtors");
    tree->setCurrentNode(row);
    QVERIFY(balance->actions().aOffPayment->isEnabled());
    balance->actions().aOffPayment->trigger();

    auto* wizard = test::shownWindow<TWizNoDeptCA>();
    QVERIFY(wizard);
    QCOMPARE(test::child<TfBsnSelector>(wizard, "fBsnSelector1")->GetID_Bsn().toInt(), Fx::Trade);
    QCOMPARE(wizard->model().chosen.count(), 1);
    QCOMPARE(wizard->model().chosen.entries().first().first, Supplier);
    QVERIFY(wizard->model().offPayment());
    MessageScript boxes;
    boxes.answer(MessageButton::Yes).answer(MessageButton::Ok);
    test::child<QPushButton>(wizard, "btnOk")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(boxes.texts(), (QStringList{"Сгенерировать зачетные операции по 1 контрагентам?",
                                         "Создано 1 зачетных операций"}));
}

void tst_BalanceOffsets::offsetMadeFromTheBalanceFollowsItsPayment_data() {
    QTest::addColumn<int>("correction");
    QTest::addColumn<QString>("offset"); // direction/currency/sum/deleted/at the payment's moment/visaed
    QTest::newRow("payment's sum edited") << int(Edited) << "1/1/1500000/0/1/0";
    QTest::newRow("payment moved to the next day") << int(Moved) << "1/1/1000000/0/1/0";
    QTest::newRow("payment deleted") << int(Deleted) << "1/1/1000000/1/1/0";
    // A visaed offset is the user's, and a closed day keeps what it holds.
    QTest::newRow("offset visaed, payment edited") << int(VisaedThenEdited) << "1/1/1000000/0/1/1";
    QTest::newRow("offset in a closed day, payment edited") << int(ClosedThenEdited) << "1/1/1000000/0/0/0";
    QTest::newRow("offset in a closed day, payment deleted") << int(ClosedThenDeleted) << "1/1/1000000/0/0/0";
}

// Catches the balance's payment offset made in the settling mode (a plain offset of the debt, which no
// correction of the payment reaches), and an offset left with the payment's first figures after the payment
// is edited, moved or deleted, or one changed although visaed or in a closed day.
void tst_BalanceOffsets::offsetMadeFromTheBalanceFollowsItsPayment() {
    QFETCH(int, correction);
    QFETCH(QString, offset);
    QVector<Value> a = Fx::addArgs();
    a[6] = 0.0;
    const qint64 payment = m_fx.add(*m_c, a);
    QVERIFY(payment > 0);

    offsetFromTheBalance();
    if (QTest::currentTestFailed())
        return;
    const qint64 child = m_fx.count("SELECT id_Oper FROM op_Oper2 WHERE id_OperParent = ? AND OperVid = 4 "
                                    "AND OpComment = ?",
                                    {Value(payment), Value(OffsetComment)});
    QVERIFY(child > 0);
    QCOMPARE(offsetFigures(child), QStringLiteral("1/1/1000000/0/1/0"));

    const qint64 day = 86400000;
    switch (correction) {
    case Edited:
        a[5] = 150.0;
        QCOMPARE(m_fx.edit(*m_c, payment, a), qint64(1));
        break;
    case Moved:
        QCOMPARE(
            m_c->call("OP_ReplaceDate_CH", {Value(payment), Value(DateTime{dateOf(payment) + day})}).toInt(),
            qint64(1));
        break;
    case Deleted:
        QCOMPARE(m_c->call("OP_OperDel", {Value(payment)}).toInt(), qint64(1));
        break;
    case VisaedThenEdited:
        QCOMPARE(m_c->call("OP_OperSetCheckDate_v2", {Value(child), Value()}).toInt(), qint64(1));
        a[5] = 150.0;
        QCOMPARE(m_fx.edit(*m_c, payment, a), qint64(1));
        break;
    case ClosedThenEdited:
    case ClosedThenDeleted: {
        // The offset put on the day before, which is then closed; the payment's day stays open.
        const qint64 before = dateOf(child) - day;
        QCOMPARE(m_c->call("OP_ReplaceDate_CH", {Value(child), Value(DateTime{before})}).toInt(), qint64(1));
        m_fx.server->execute("INSERT INTO DD_Day (id_business, DayDate, State) VALUES (?, ?, 2)",
                             {Value(Fx::Trade), Value(DateTime{before}.dayStart().ms)});
        if (correction == ClosedThenEdited) {
            a[5] = 150.0;
            QCOMPARE(m_fx.edit(*m_c, payment, a), qint64(1));
        } else {
            QCOMPARE(m_c->call("OP_OperDel", {Value(payment)}).toInt(), qint64(1));
        }
        break;
    }
    }
    QCOMPARE(offsetFigures(child), offset);
    // Where the offset followed, the payment and it leave nothing owed between the business and the supplier.
    if (correction == Edited || correction == Moved || correction == Deleted)
        QCOMPARE(m_fx.server
                     ->scalar("SELECT TOTAL(Summ_m4) FROM v_Post WHERE ObjKind = 'C' AND id_Oper IN (?, ?)",
                              {Value(payment), Value(child)})
                     .toDouble(),
                 0.0);
}

RAVEL_TEST_MAIN(tst_BalanceOffsets)

} // namespace tst_balanceoffsets

#include "tst_balanceoffsets.moc"
