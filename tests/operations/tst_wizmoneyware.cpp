#include "catalogs/wares/TfWare.h"
#include "core/Openers.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/TParamBlnc.h"
#include "core/model/TSelectedObj.h"
#include "operations/model/OperTexts.h"
#include "operations/wizards/model/MoneyWizTexts.h"
#include "operations/wizards/model/WizOper.h"
#include "operations/wizards/model/WizTexts.h"
#include "operations/wizards/money/TWizReplaceWare.h"
#include "operations/wizards/money/uFormApi_WizMoney.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WindowMessage.h"
#include "tests/operations/WizFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_wizmoneyware {

using namespace ravel;
namespace T = MoneyWizTexts;
using Fx = test::WizFixture;

// The ware transfer wizard through its window against the server: the stock the server computes before
// and after a transfer in both warehouses, the all-or-nothing run, refusals, the checks and a change of
// business. Warehouse 160 of the trade business is added empty.
class tst_WizMoneyWare : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void movesTheWholeStockOfTheChosenWares();
    void refusedLineLeavesNothingAndTheWindowOpen();
    void refusedOperationIsNotReportedAsNothingMoved();
    void refusedVisaLeavesNothing();
    void checks_data();
    void checks();
    void anotherBusinessStartsAfresh();
    void mainWindowCommandOpensTheWizard();

private:
    static constexpr qint64 Second = 160;
    static constexpr qint64 Water = 4;

    TWizReplaceWare* open();
    static TSelectedObj object(int kind, qint64 id, const QString& name);

    test::WizFixture m_fx;
};

void tst_WizMoneyWare::init() {
    m_fx.start();
    m_fx.server->execute("INSERT INTO WH_WareHouse (id_Warehouse, id_business, Name, NameKey) VALUES "
                         "(160, 1, 'Склад №2', 'СКЛАД №2')");
    RegisterMoneyWizards();
}

void tst_WizMoneyWare::cleanup() {
    m_fx.stopClosingWizards();
}

TWizReplaceWare* tst_WizMoneyWare::open() {
    TParamBlnc p;
    InitParamBlnc(p);
    ShowWizReplaceWare(p, m_fx.owner.get());
    auto* w = Fx::wizard<TWizReplaceWare>();
    if (w)
        test::child<TfBsnSelector>(w, "fBsnSelector1")->SetID_Bsn(Value(Fx::Trade));
    return w;
}

TSelectedObj tst_WizMoneyWare::object(int kind, qint64 id, const QString& name) {
    TSelectedObj o;
    o.id_Bsn = Fx::Trade;
    o.ID = id;
    o.Name = name;
    o.ObjType = static_cast<quint8>(kind);
    return o;
}

// Catches stock left behind or moved twice, a ware without stock given a line or counted, a transfer
// written to the wrong side or at another price, the visa missing, the opener not told, and the caption
// borrowed from another wizard.
void tst_WizMoneyWare::movesTheWholeStockOfTheChosenWares() {
    const Fx::Stock sugar = m_fx.stock(Fx::Sugar);
    const Fx::Stock juice = m_fx.stock(Fx::Juice);
    const Fx::Stock flour = m_fx.stock(Fx::Flour);
    QVERIFY(sugar.amount > 0 && juice.amount > 0);
    QCOMPARE(m_fx.stock(Water).amount, 0.0);
    QCOMPARE(m_fx.stock(Fx::Sugar, Second).amount, 0.0);
    const qint64 mark = m_fx.lastOper();
    TWizReplaceWare* w = open();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), T::CapReplaceWare);
    QVERIFY(!test::child<QPushButton>(w, "btnOk")->isEnabled());
    for (qint64 ware : {Fx::Sugar, Fx::Juice, Water, Fx::Sugar})
        w->model().chosen.add(ware, QString::number(ware));
    w->updateChosenActions();
    QVERIFY(test::child<QPushButton>(w, "btnOk")->isEnabled());
    w->applySource(object(3, Fx::Warehouse, "Основной склад"));
    w->applyDestination(object(3, Second, "Склад №2"));
    MessageScript boxes;
    boxes.answer(MessageButton::Yes).answer(MessageButton::Ok);
    test::child<QPushButton>(w, "btnOk")->click();
    Fx::settle();
    QCOMPARE(boxes.texts(),
             (QStringList{MoneyWizTexts::AskAccsHead + "3" + T::AskWaresTail, "Переведено 2 товаров"}));
    QVERIFY(!Fx::wizard<TWizReplaceWare>());

    const QVector<qint64> ops = m_fx.written(mark);
    QCOMPARE(ops.size(), 1);
    const qint64 id = ops[0];
    QCOMPARE(
        m_fx.server
            ->scalar("SELECT OperVid || '|' || OperTypeIn || '|' || id_Warehouse || '|' || id_Warehouse_Ext "
                     "|| '|' || (CheckDate IS NOT NULL) || '|' || OpComment FROM op_Oper2 WHERE id_Oper = ?",
                     {id})
            .toString(),
        "1|0|151|160|1|" + T::CommentTransfer);
    QCOMPARE(m_fx.server->scalar("SELECT COUNT(*) FROM op_OperWare WHERE id_Oper = ?", {id}).toInt(), 2);
    QCOMPARE(m_fx.stock(Fx::Sugar).amount, 0.0);
    QCOMPARE(m_fx.stock(Fx::Juice).amount, 0.0);
    QCOMPARE(m_fx.stock(Fx::Sugar, Second).amount, sugar.amount);
    QCOMPARE(m_fx.stock(Fx::Juice, Second).amount, juice.amount);
    QCOMPARE(m_fx.stock(Fx::Sugar, Second).price, sugar.price);
    QCOMPARE(m_fx.stock(Fx::Juice, Second).price, juice.price);
    QCOMPARE(m_fx.stock(Fx::Flour).amount, flour.amount); // not chosen
    QCOMPARE(m_fx.stock(Water, Second).amount, 0.0);
    QCOMPARE(m_fx.owner->heard.size(), 1);
    QCOMPARE(m_fx.owner->heard[0].message, WM_USER + 13);
    QCOMPARE(m_fx.owner->heard[0].wParam, id);
}

// A reservation holds 10 of the sugar, so the server refuses the line that would move all of it, after
// the flour's line went in. Catches the operation kept with the lines added before the refusal (or
// visaed before them), the window closed on a failure, and a later close saving again without asking.
void tst_WizMoneyWare::refusedLineLeavesNothingAndTheWindowOpen() {
    WizHeader h;
    h.OperVid = 201;
    h.id_business = Value(Fx::Trade);
    h.Id_CurrencyOper = Value(Fx::Rub);
    h.id_Repr = Value(Fx::Buyer);
    h.id_Warehouse = Value(Fx::Warehouse);
    h.OpComment = QStringLiteral("Резерв сахара");
    const WizOper oper(*DM);
    const qint64 reserve = oper.addHeader(h, QStringLiteral("reserve"));
    oper.addLine(reserve, Value(Fx::Sugar), Value(), 10, 60, Value(), false, QStringLiteral("reserve"));
    const Fx::Stock sugar = m_fx.stock(Fx::Sugar);
    const Fx::Stock flour = m_fx.stock(Fx::Flour);
    const qint64 opers = m_fx.operCount();
    const qint64 lines = m_fx.lineCount();

    TWizReplaceWare* w = open();
    QVERIFY(w);
    for (qint64 ware : {Fx::Flour, Fx::Sugar, Fx::Juice})
        w->model().chosen.add(ware, QString::number(ware));
    w->updateChosenActions();
    w->applySource(object(3, Fx::Warehouse, "Основной склад"));
    w->applyDestination(object(3, Second, "Склад №2"));
    MessageScript boxes;
    boxes.answer(MessageButton::Yes).answer(MessageButton::Ok);
    test::child<QPushButton>(w, "btnOk")->click();
    Fx::settle();
    QCOMPARE(boxes.log().size(), 2);
    QCOMPARE(boxes.log()[1].kind, MessageKind::Error);
    const QString reason = boxes.log()[1].text;
    QVERIFY2(reason.startsWith(WizTexts::TxtBackLinesError) && reason.contains("«Сахар»") &&
                 reason.contains("в резерве 10"),
             qPrintable(reason));
    QCOMPARE(m_fx.operCount(), opers);
    QCOMPARE(m_fx.lineCount(), lines);
    QCOMPARE(m_fx.stock(Fx::Sugar).amount, sugar.amount);
    QCOMPARE(m_fx.stock(Fx::Flour).amount, flour.amount);
    QCOMPARE(m_fx.stock(Fx::Flour, Second).amount, 0.0);
    QCOMPARE(Fx::wizard<TWizReplaceWare>(), w);
    QCOMPARE(w->model().chosen.count(), 3);
    QCOMPARE(m_fx.owner->heard.size(), 0);

    MessageScript closing;
    closing.answer(MessageButton::No);
    w->close();
    Fx::settle();
    QCOMPARE(closing.texts(), QStringList{WizTexts::TxtSaveQuestion});
    QVERIFY(!Fx::wizard<TWizReplaceWare>());
    QCOMPARE(m_fx.operCount(), opers);
}

// Every ware of the business to a representative of another business: the server refuses the operation
// itself. Catches the refusal reported as "Переведено 0 товаров" and the window closed on it.
void tst_WizMoneyWare::refusedOperationIsNotReportedAsNothingMoved() {
    const qint64 opers = m_fx.operCount();
    TWizReplaceWare* w = open();
    QVERIFY(w);
    test::child<QComboBox>(w, "cbG")->setCurrentIndex(ReplaceWareModel::AllWares);
    QVERIFY(test::child<QPushButton>(w, "btnOk")->isEnabled());
    w->applySource(object(3, Fx::Warehouse, "Основной склад"));
    w->applyDestination(object(7, 4, "ООО «Снаб»"));
    QVERIFY(w->model().dstWH().isNull());
    MessageScript boxes;
    boxes.answer(MessageButton::Yes).answer(MessageButton::Ok);
    test::child<QPushButton>(w, "btnOk")->click();
    Fx::settle();
    QCOMPARE(boxes.log().size(), 2);
    QCOMPARE(boxes.log()[0].text, T::AskAllWares + QStringLiteral("Торговый дом?"));
    QCOMPARE(boxes.log()[1].kind, MessageKind::Error);
    QVERIFY2(boxes.log()[1].text.startsWith(T::TxtHeaderRefused), qPrintable(boxes.log()[1].text));
    QCOMPARE(m_fx.operCount(), opers);
    QCOMPARE(Fx::wizard<TWizReplaceWare>(), w);
}

// A user who may write ware operations but not visa incoming ones: the visa, the last step, is refused.
// Catches the operation and its lines kept unvisaed while the run reports success.
void tst_WizMoneyWare::refusedVisaLeavesNothing() {
    m_fx.stop();
    m_fx.start(QStringLiteral("user"));
    m_fx.server->execute("INSERT INTO WH_WareHouse (id_Warehouse, id_business, Name, NameKey) VALUES "
                         "(160, 1, 'Склад №2', 'СКЛАД №2')");
    m_fx.server->execute("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = 17");
    const Fx::Stock sugar = m_fx.stock(Fx::Sugar);
    const qint64 opers = m_fx.operCount();
    const qint64 lines = m_fx.lineCount();
    TWizReplaceWare* w = open();
    QVERIFY(w);
    w->model().chosen.add(Fx::Sugar, QStringLiteral("Сахар"));
    w->updateChosenActions();
    w->applySource(object(3, Fx::Warehouse, "Основной склад"));
    w->applyDestination(object(3, Second, "Склад №2"));
    MessageScript boxes;
    boxes.answer(MessageButton::Yes).answer(MessageButton::Ok);
    test::child<QPushButton>(w, "btnOk")->click();
    Fx::settle();
    QCOMPARE(boxes.log().size(), 2);
    QVERIFY2(boxes.log()[1].text.startsWith(T::TxtVisaFailed), qPrintable(boxes.log()[1].text));
    QCOMPARE(m_fx.operCount(), opers);
    QCOMPARE(m_fx.lineCount(), lines);
    QCOMPARE(m_fx.stock(Fx::Sugar).amount, sugar.amount);
    QCOMPARE(Fx::wizard<TWizReplaceWare>(), w);
}

void tst_WizMoneyWare::checks_data() {
    QTest::addColumn<int>("broken");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("no source") << 0 << OperTexts::CapNotAll << T::TxtNoSource;
    QTest::newRow("no destination") << 1 << OperTexts::CapNotAll << T::TxtNoTarget;
    QTest::newRow("the same warehouse") << 2 << T::CapError << T::TxtSameWarehouse;
    QTest::newRow("no wares") << 3 << OperTexts::CapNotAll << OperTexts::TxtNoWares;
}

// Catches a check missing or out of its order and a run past it.
void tst_WizMoneyWare::checks() {
    QFETCH(int, broken);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    TWizReplaceWare* w = open();
    QVERIFY(w);
    if (broken != 3)
        w->model().chosen.add(Fx::Sugar, QStringLiteral("Сахар"));
    w->updateChosenActions();
    if (broken != 0)
        w->applySource(object(3, Fx::Warehouse, "Основной склад"));
    if (broken == 2)
        w->applyDestination(object(3, Fx::Warehouse, "Основной склад"));
    else if (broken != 1)
        w->applyDestination(object(4, 1, "Цех №1"));
    const qint64 opers = m_fx.operCount();
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    test::child<QPushButton>(w, "btnOk")
        ->setEnabled(true); // "OK" is off with no wares; the check stands behind it all the same
    test::child<QPushButton>(w, "btnOk")->click();
    Fx::settle();
    QCOMPARE(boxes.texts(), QStringList{text});
    QCOMPARE(boxes.log()[0].caption, caption);
    QCOMPARE(m_fx.operCount(), opers);
    QCOMPARE(Fx::wizard<TWizReplaceWare>(), w);
}

// Catches wares, source and destination of the former business moved in the new one.
void tst_WizMoneyWare::anotherBusinessStartsAfresh() {
    TWizReplaceWare* w = open();
    QVERIFY(w);
    w->model().chosen.add(Fx::Sugar, QStringLiteral("Сахар"));
    w->updateChosenActions();
    w->applySource(object(3, Fx::Warehouse, "Основной склад"));
    w->applyDestination(object(3, Second, "Склад №2"));
    test::child<TfBsnSelector>(w, "fBsnSelector1")->SetID_Bsn(Value(server::DemoSeed::ProductionBusinessId));
    QCOMPARE(w->model().chosen.count(), 0);
    QVERIFY(test::child<QLineEdit>(w, "edName")->text().isEmpty());
    QVERIFY(test::child<QLineEdit>(w, "edName2")->text().isEmpty());
    QVERIFY(w->model().srcWH().isNull());
    QVERIFY(w->model().dstWH().isNull());
    QVERIFY(!test::child<QPushButton>(w, "btnOk")->isEnabled());
    QCOMPARE(test::child<TfWare>(w, "fWare1")->GetBusiness().toInt(), server::DemoSeed::ProductionBusinessId);
    // The same business again keeps what was chosen since.
    w->model().chosen.add(5, QStringLiteral("Картон"));
    test::child<TfBsnSelector>(w, "fBsnSelector1")->SetID_Bsn(Value(server::DemoSeed::ProductionBusinessId));
    QCOMPARE(w->model().chosen.count(), 1);
}

void tst_WizMoneyWare::mainWindowCommandOpensTheWizard() {
    const auto& command = Openers::get().command(MainCommand::aWizReplaceWare);
    QVERIFY(command.isSet());
    QWidget mainWindow;
    command(&mainWindow);
    QVERIFY(Fx::wizard<TWizReplaceWare>());
}

RAVEL_TEST_MAIN(tst_WizMoneyWare)

} // namespace tst_wizmoneyware

#include "tst_wizmoneyware.moc"
