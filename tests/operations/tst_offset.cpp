#include "catalogs/currencies/TfCurSelector.h"
#include "operations/finance/TOperFin.h"
#include "operations/finance/TOperOffset.h"
#include "operations/finance/TfOperFin.h"
#include "operations/finance/TfOperOffset.h"
#include "operations/finance/model/FinTexts.h"
#include "operations/model/OperTexts.h"
#include "operations/uFormApi_Oper.h"
#include "platform/data/Error.h"
#include "platform/ui/DialogService.h"
#include "tests/operations/MoneyFixture.h"
#include "tests/support/ShownNumber.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_offset {

using namespace ravel;
namespace F = FinTexts;
using Fx = test::MoneyFixture;

// The offset editor through its window: the sum from a counterparty's debt, the same-day offset of a
// payment and the payment of an offset. Sidorov (counterparty and representative 3) has no operations
// until a test gives him an opening balance.
class tst_Offset : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fx.start(); }
    void cleanup() { m_fx.stop(); }
    void sumFromDebt_data();
    void sumFromDebt();
    void sameDayOffsetAndItsPaymentKeepTheCents();
    void sameDayOffsetIntoAClosedDayIsNotStored();
    void checks_data();
    void checks();

private:
    /// Sidorov's opening balance: incoming means he owes the business.
    void openingOfSidorov(bool in, qint64 sumM4);
    TOperOffset* openNew();

    test::MoneyFixture m_fx;
};

void tst_Offset::openingOfSidorov(bool in, qint64 sumM4) {
    m_fx.server->execute(
        "INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, Id_CurrencyOper, "
        "PriceOper_m4, RateOper, RateMain, id_Repr, id_ContrAgent) VALUES (1, 102, ?, ?, 1, ?, 1, 1, "
        "3, 3)",
        {in ? 1 : 0, DateTime::fromDate(2024, 1, 10).ms, sumM4});
}

TOperOffset* tst_Offset::openNew() {
    ShowOperOffset(m_fx.owner.get(), TOperParamz{});
    return Fx::editor<TOperOffset>();
}

void tst_Offset::sumFromDebt_data() {
    QTest::addColumn<bool>("owesBusiness");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("sum"); // the sum written; -1: none, a message instead
    QTest::addColumn<QString>("message");
    QTest::newRow("he owes 250, incoming") << true << 0 << 250.0 << QString();
    QTest::newRow("he owes 250, outgoing") << true << 1 << -1.0 << F::TxtNoDebts + "руб.";
    QTest::newRow("the business owes 80, outgoing") << false << 1 << 80.0 << QString();
    QTest::newRow("the business owes 80, incoming") << false << 0 << -1.0 << F::TxtNoDebtsTo + "руб.";
}

// Catches the debt read with the wrong sign or currency, a sum written where the message is due, and a
// stored offset that does not settle the debt.
void tst_Offset::sumFromDebt() {
    QFETCH(bool, owesBusiness);
    QFETCH(int, type);
    QFETCH(double, sum);
    QFETCH(QString, message);
    openingOfSidorov(owesBusiness, owesBusiness ? 2500000 : 800000);
    TOperOffset* e = openNew();
    QVERIFY(e);
    TfOperOffset* f = test::child<TfOperOffset>(e, "fOperOffset1");
    f->applyRepr(Fx::repr(3, "Сидоров Семен Семенович", 3, "ИП Сидоров"));
    test::child<QComboBox>(f, "cbType")->setCurrentIndex(type);
    test::child<TfCurSelector>(f, "fCurSelector1")->SetCurID(Fx::Rub);
    MessageScript boxes;
    if (!message.isEmpty())
        boxes.answer(MessageButton::Ok);
    f->SumFromDebt();
    QCOMPARE(boxes.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (sum < 0) {
        QVERIFY(f->model().value("PriceOper").isNull());
        return;
    }
    QCOMPARE(f->model().value("PriceOper").toDouble(), sum);
    boxes.answer(MessageButton::No); // the visa question after OK
    test::child<QPushButton>(e, "btnOk")->click();
    Fx::settle();
    QVERIFY(!Fx::editor<TOperOffset>());
    QCOMPARE(m_fx.debt(3, Fx::Rub), 0.0);
}

// Catches the same-day date shared by every editor or silently lost, and a payment rounded to whole units.
void tst_Offset::sameDayOffsetAndItsPaymentKeepTheCents() {
    // A payment of 99.60 from the buyer into the cash desk on 13 February (operation 6, changed).
    m_fx.server->execute("UPDATE op_Oper2 SET PriceOper_m4 = 996000 WHERE id_Oper = 6");
    const double debtBefore = m_fx.debt(Fx::Buyer, Fx::Rub);
    TOperParamz p;
    p.id_Oper = 6;
    ShowOperFin(m_fx.owner.get(), p);
    TOperFin* fin = Fx::editor<TOperFin>();
    QVERIFY(fin);
    fin->offSameDayClicked();
    TOperOffset* e = Fx::editor<TOperOffset>();
    QVERIFY(e);
    TfOperOffset* f = test::child<TfOperOffset>(e, "fOperOffset1");
    QCOMPARE(f->GetOperID(), -1);
    QCOMPARE(test::child<QComboBox>(f, "cbType")->currentIndex(),
             1); // the payment came in: the offset goes out
    QVERIFY(f->model().value("id_Acc").isNull());
    QCOMPARE(f->model().value("PriceOper").toDouble(), 99.6);
    {
        MessageScript boxes;
        boxes.answer(MessageButton::No); // the visa question after OK
        test::child<QPushButton>(e, "btnOk")->click();
        Fx::settle();
    }
    QVERIFY(!Fx::editor<TOperOffset>());
    const qint64 id = m_fx.lastOper();
    QCOMPARE(m_fx.column(
                 "OperVid || '|' || OperTypeIn || '|' || COALESCE(id_Acc, '-') || '|' || PriceOper_m4", id),
             QStringLiteral("4|0|-|996000"));
    QCOMPARE(m_fx.column("day_of(DateCreate)", id), m_fx.column("day_of(DateCreate)", 6));
    QCOMPARE(m_fx.debt(Fx::Buyer, Fx::Rub), debtBefore - 99.6);

    TOperParamz saved;
    saved.id_Oper = static_cast<int>(id);
    ShowOperOffset(m_fx.owner.get(), saved);
    TOperOffset* opened = Fx::editor<TOperOffset>();
    QVERIFY(opened);
    opened->updateMenu();
    QCOMPARE(opened->actions().aPay->text(),
             OperTexts::MnuPayPrefix + OperTexts::TypeIn + " " + test::shown("99.60") + " руб.");
    opened->payClicked();
    TOperFin* pay = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<TOperFin*>(w); candidate && candidate != fin)
            pay = candidate;
    QVERIFY(pay);
    TfOperFin* payment = test::child<TfOperFin>(pay, "fOperFin1");
    QCOMPARE(payment->model().value("PriceOper").toDouble(), 99.6);
    QCOMPARE(test::child<QComboBox>(payment, "cbType")->currentIndex(), 0);
}

// Catches a same-day offset stored on today's date when its source's day is closed.
void tst_Offset::sameDayOffsetIntoAClosedDayIsNotStored() {
    TOperParamz p;
    p.id_Oper = 6;
    ShowOperFin(m_fx.owner.get(), p);
    Fx::editor<TOperFin>()->offSameDayClicked();
    TOperOffset* e = Fx::editor<TOperOffset>();
    QVERIFY(e);
    // The source's day (13 February) is closed once the offset is open.
    m_fx.server->execute("INSERT INTO DD_Day (id_business, DayDate, State) VALUES (1, ?, 2)",
                         {DateTime::fromDate(2024, 2, 13).ms});
    const qint64 before = m_fx.lastOper();
    test::child<TfOperOffset>(e, "fOperOffset1")->StoreControls();
    QVERIFY_THROWS_EXCEPTION(Error, e->SaveProp());
    QCOMPARE(m_fx.lastOper(), before);
    QCOMPARE(e->GetID_Oper(), -1);
}

void tst_Offset::checks_data() {
    QTest::addColumn<int>("broken");
    QTest::addColumn<QString>("text");
    QTest::newRow("no type") << 0 << OperTexts::TxtNoType;
    QTest::newRow("no representative") << 1 << OperTexts::TxtNoRepr;
    QTest::newRow("representative without counterparty") << 2 << OperTexts::TxtReprCA;
    QTest::newRow("no sum") << 3 << F::TxtNoSum;
    QTest::newRow("no currency") << 4 << OperTexts::TxtNoOperCur;
}

// Catches a check missing, out of its order or with other words, and anything stored past it.
void tst_Offset::checks() {
    QFETCH(int, broken);
    QFETCH(QString, text);
    TOperOffset* e = openNew();
    TfOperOffset* f = test::child<TfOperOffset>(e, "fOperOffset1");
    f->applyRepr(Fx::buyer());
    test::child<QComboBox>(f, "cbType")->setCurrentIndex(broken == 0 ? -1 : 0);
    test::child<QLineEdit>(f, "edSum")->setText(broken == 3 ? QString() : QStringLiteral("10"));
    test::child<TfCurSelector>(f, "fCurSelector1")->SetCurID(broken == 4 ? Value() : Value(Fx::Rub));
    if (broken == 1)
        f->model().set({{"ReprName", Value()}});
    if (broken == 2)
        f->model().set({{"ContrAgentName", Value()}});
    const qint64 before = m_fx.lastOper();
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    test::child<QPushButton>(e, "btnOk")->click();
    Fx::settle();
    QCOMPARE(boxes.log().size(), 1);
    QCOMPARE(boxes.log()[0].caption, OperTexts::CapNotAll);
    QCOMPARE(boxes.log()[0].text, text);
    QCOMPARE(m_fx.lastOper(), before);
}

RAVEL_TEST_MAIN(tst_Offset)

} // namespace tst_offset

#include "tst_offset.moc"
