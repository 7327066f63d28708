#include "operations/model/OperTexts.h"
#include "operations/wizards/TWizReVal.h"
#include "operations/wizards/TfWizReVal.h"
#include "operations/wizards/model/WizTexts.h"
#include "operations/wizards/uFormApi_Wiz.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/WindowMessage.h"
#include "tests/operations/WizFixture.h"
#include "tests/support/LoggedErrors.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_wizreval {

using namespace ravel;
namespace T = WizTexts;
using Fx = test::WizFixture;

TfWizReVal* page(TWizReVal* w) {
    return test::child<TfWizReVal>(w, "fWizReVal1");
}

// The revaluation wizard and the window cycle it shares with the other ware wizards, driven through the
// real window against the stand-in server.
class tst_WizReVal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fx.start(); }
    void cleanup() { m_fx.stopClosingWizards(); }
    void loweringAndRaisingPricesWritesThreeVisaedOperations();
    void openedWithWareRefusesAnUnchangedPrice();
    void nothingChosenRefusesWaresAndRepresentative();
    void differencesCancellingOutLeaveNothing();
    void stockShortfallMidSaveLeavesNothingAndKeepsTheWindow();
    void closingAfterAFailedSaveAsksAgain();
    void lostServerIsToldAsSuchAndLogged();
    void closeQuestion_data();
    void closeQuestion();
    void anotherWarehouseStartsTheListAfresh();
    void newSumGivesThePrice();
    void priceTypedInTheGridIsSaved();

private:
    /// The wizard on the main warehouse with sugar, the supplier's representative chosen.
    TWizReVal* open(qint64 ware = Fx::Sugar);
    static void setPrice(TfWizReVal* f, qint64 goods, double price);

    test::WizFixture m_fx;
};

TWizReVal* tst_WizReVal::open(qint64 ware) {
    try {
        ShowWizReVal(m_fx.owner.get(), Value(Fx::Warehouse), false, ware);
    } catch (const Error& e) {
        qWarning("%s", qPrintable(e.message()));
        return nullptr;
    }
    auto* w = Fx::wizard<TWizReVal>();
    if (w) {
        page(w)->model().setRepr(Fx::supplier());
        page(w)->showChoices();
    }
    return w;
}

void tst_WizReVal::setPrice(TfWizReVal* f, qint64 goods, double price) {
    QVERIFY(f->model().locateWare(Value(goods)));
    f->model().setNewPrice(price);
}

// Catches a wrong direction or sum of the offset, lines at the wrong prices or amounts, a missing visa, and
// stock that does not end at the new prices; the opener learns of the offset, not of id 0.
void tst_WizReVal::loweringAndRaisingPricesWritesThreeVisaedOperations() {
    const qint64 mark = m_fx.lastOper();
    TWizReVal* w = open();
    QVERIFY(w);
    TfWizReVal* f = page(w);
    QCOMPARE(test::child<QLineEdit>(f, "edWH")->text(), QStringLiteral("Основной склад"));
    f->model().AddWare(Value(Fx::Juice), QStringLiteral("Сок яблочный"));
    setPrice(f, Fx::Sugar, 50); // 90 down by 10
    setPrice(f, Fx::Juice, 90); // 30 up by 10
    QCOMPARE(f->model().totalDelta(), -600.0);
    QPointer<TWizReVal> alive(w);
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    test::child<QPushButton>(w, "btnOk")->click();
    Fx::settle();
    QVERIFY(!alive);

    const QVector<qint64> ops = m_fx.written(mark);
    QCOMPARE(ops.size(), 3);
    // The window closed without a word; now it names what it created, in the order written.
    QCOMPARE(boxes.log().size(), 1);
    QCOMPARE(boxes.log()[0].kind, MessageKind::Information);
    QCOMPARE(boxes.log()[0].caption, QStringLiteral("Переоценка"));
    QCOMPARE(boxes.log()[0].text, QStringLiteral("Переоценка проведена. Созданы и завизированы операции:\r\n"
                                                 "№ %1 - списание по прежним ценам,\r\n"
                                                 "№ %2 - приход по новым ценам,\r\n"
                                                 "№ %3 - взаимозачет разницы.")
                                      .arg(ops[0])
                                      .arg(ops[1])
                                      .arg(ops[2]));
    const auto col = [&](const char* c, int i) { return m_fx.column(QString::fromLatin1(c), ops[i]); };
    QCOMPARE(col("OperVid", 0), QStringLiteral("1"));
    QCOMPARE(col("OperTypeIn", 0).toInt(), 0);
    QCOMPARE(col("OperTypeIn", 1).toInt(), 1);
    QCOMPARE(col("OperVid", 2), QStringLiteral("4"));
    QCOMPARE(col("OperTypeIn", 2).toInt(), 1); // the stock lost value: the offset comes in
    QCOMPARE(m_fx.server->scalar("SELECT PriceOper_m4 FROM op_Oper2 WHERE id_Oper = ?", {ops[2]}).toInt(),
             6000000ll);
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(!col("CheckDate", i).isEmpty(), "every operation of the run is visaed");
        QCOMPARE(col("id_Repr", i).toInt(), Fx::Supplier);
    }
    QCOMPARE(col("OpComment", 0), T::CmtReVal);
    QCOMPARE(col("OpComment", 2), T::CmtOffset);
    QCOMPARE(m_fx.lineSum(ops[0], "AmountOper"), 120.0);
    QCOMPARE(m_fx.lineSum(ops[0], "AmountOper * PriceOper_m4") / 10000, 90 * 60.0 + 30 * 80.0);
    QCOMPARE(m_fx.lineSum(ops[1], "AmountOper * PriceOper_m4") / 10000, 90 * 50.0 + 30 * 90.0);

    const Fx::Stock sugar = m_fx.stock(Fx::Sugar);
    const Fx::Stock juice = m_fx.stock(Fx::Juice);
    QCOMPARE(sugar.amount, 90.0);
    QCOMPARE(sugar.price, 50.0);
    QCOMPARE(juice.amount, 30.0);
    QCOMPARE(juice.price, 90.0);
    QCOMPARE(m_fx.owner->heard.size(), 1);
    QCOMPARE(m_fx.owner->heard[0].message, WM_USER + 13);
    QCOMPARE(m_fx.owner->heard[0].wParam, ops[2]);
}

void tst_WizReVal::openedWithWareRefusesAnUnchangedPrice() {
    TWizReVal* w = open();
    QVERIFY(w);
    const ClientDataSet& ds = page(w)->model().cdsOperWare;
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.fieldByName("AmountOper")->value().toDouble(), 90.0);
    QCOMPARE(ds.fieldByName("SSPrice")->value().toDouble(), 60.0);
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    test::child<QPushButton>(w, "btnOk")->click();
    Fx::settle();
    QCOMPARE(boxes.texts(), QStringList{T::TxtPriceUnchanged});
    QCOMPARE(boxes.log()[0].caption, T::CapDataError);
    QCOMPARE(boxes.log()[0].kind, MessageKind::Error);
    QVERIFY(Fx::wizard<TWizReVal>() == w);
}

void tst_WizReVal::nothingChosenRefusesWaresAndRepresentative() {
    ShowWizReVal(m_fx.owner.get(), Value(), false, 0);
    TWizReVal* w = Fx::wizard<TWizReVal>();
    QVERIFY(w);
    TfWizReVal* f = page(w);
    QVERIFY(!f->actions().aAddWare->isEnabled());
    MessageScript boxes;
    boxes.answer(MessageButton::Ok).answer(MessageButton::Ok).answer(MessageButton::Ok);
    f->aAddWareExecute();
    f->BitBtn4Click();
    test::child<QPushButton>(w, "btnOk")->click();
    QCOMPARE(boxes.texts(), (QStringList{T::TxtNoWH, T::TxtNoWH, T::TxtNoWH}));
    QCOMPARE(boxes.log()[0].caption, OperTexts::CapNoOwn);
    QCOMPARE(boxes.log()[2].caption, OperTexts::CapNotAll);
}

// Two lines whose differences cancel: the run is refused after the write-off and receipt are on the
// server inside its transaction, and none of it stays.
void tst_WizReVal::differencesCancellingOutLeaveNothing() {
    const qint64 opers = m_fx.operCount();
    const qint64 lines = m_fx.lineCount();
    TWizReVal* w = open();
    QVERIFY(w);
    TfWizReVal* f = page(w);
    f->model().AddWare(Value(Fx::Juice), QStringLiteral("Сок яблочный"));
    setPrice(f, Fx::Sugar, 61); // +90 over 90
    setPrice(f, Fx::Juice, 77); // -90 over 30
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    test::child<QPushButton>(w, "btnOk")->click();
    Fx::settle();
    QCOMPARE(boxes.log().size(), 1);
    QVERIFY(boxes.log()[0].text.startsWith(T::TxtReValZero));
    QCOMPARE(m_fx.operCount(), opers);
    QCOMPARE(m_fx.lineCount(), lines);
    QVERIFY(Fx::wizard<TWizReVal>() == w);
    QCOMPARE(f->model().cdsOperWare.recordCount(), 2);
    QCOMPARE(m_fx.stock(Fx::Sugar).price, 60.0);
}

// Another session sells sugar after the wizard read the stock: the write-off line is refused once both
// headers are on the server; nothing of the run stays, the window keeps its lines and shows the reason,
// which goes into the log too.
void tst_WizReVal::stockShortfallMidSaveLeavesNothingAndKeepsTheWindow() {
    test::LoggedErrors errors;
    QVERIFY(errors.installed());
    const qint64 opers = m_fx.operCount();
    TWizReVal* w = open();
    QVERIFY(w);
    TfWizReVal* f = page(w);
    setPrice(f, Fx::Sugar, 70);
    m_fx.server->execute("UPDATE op_OperWare SET AmountOper = 50, AmountOperBaseMS = 50 "
                         "WHERE id_Oper = 5 AND id_Goods = 1");
    const qint64 opersNow = m_fx.operCount();
    QCOMPARE(opersNow, opers);
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    test::child<QPushButton>(w, "btnOk")->click();
    Fx::settle();
    const QString reason =
        QStringLiteral("Ошибка при создании переоценки - списание:\nНедостаточно товара «Сахар» "
                       "на складе «Основной склад»: не хватает 40 кг");
    QCOMPARE(boxes.texts(), QStringList{reason + "."});
    // The log keeps a line of its own for each line of the message.
    QCOMPARE(errors.entries(),
             QStringList{"EServerError - Иванов Иван Иванович - " + QString(reason).replace("\n", "\r\n")});
    QCOMPARE(m_fx.operCount(), opers);
    QVERIFY(Fx::wizard<TWizReVal>() == w);
    QCOMPARE(f->model().cdsOperWare.fieldByName("SSPrice")->value().toDouble(), 70.0);
    QCOMPARE(m_fx.owner->heard.size(), 0);
}

// A window left open after a failed save does not save again silently when closed: it asks first.
void tst_WizReVal::closingAfterAFailedSaveAsksAgain() {
    const qint64 opers = m_fx.operCount();
    TWizReVal* w = open();
    QVERIFY(w);
    m_fx.server->execute("UPDATE op_OperWare SET AmountOper = 50, AmountOperBaseMS = 50 "
                         "WHERE id_Oper = 5 AND id_Goods = 1");
    setPrice(page(w), Fx::Sugar, 70);
    MessageScript boxes;
    boxes.answer(MessageButton::Ok).answer(MessageButton::No);
    test::child<QPushButton>(w, "btnOk")->click();
    QPointer<TWizReVal> alive(w);
    w->close();
    Fx::settle();
    QCOMPARE(boxes.log().size(), 2);
    QCOMPARE(boxes.log()[1].text, T::TxtSaveQuestion);
    QVERIFY(!alive);
    QCOMPARE(m_fx.operCount(), opers);
}

// Catches a server gone mid-save told as the save's refusal, without the words that say the connection
// failed, or kept out of the log.
void tst_WizReVal::lostServerIsToldAsSuchAndLogged() {
    test::LoggedErrors errors;
    TWizReVal* w = open();
    QVERIFY(w);
    setPrice(page(w), Fx::Sugar, 70);
    m_fx.server->stopListening();
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    test::child<QPushButton>(w, "btnOk")->click();
    Fx::settle();
    const QString lost =
        QStringLiteral("Соединение с сервером приложений 127.0.0.1:%1 потеряно (сервер закрыл соединение)")
            .arg(m_fx.server->port());
    QCOMPARE(boxes.texts(), QStringList{"Ошибка связи с сервером\r\n" + lost});
    QCOMPARE(errors.entries(), QStringList{"ESocketError - Иванов Иван Иванович - " + lost});
    QVERIFY(Fx::wizard<TWizReVal>() == w);
    m_fx.server->listenAgain();
}

enum class Data { Valid, Invalid };

void tst_WizReVal::closeQuestion_data() {
    QTest::addColumn<MessageButton>("answer");
    QTest::addColumn<Data>("data");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("written");
    QTest::addColumn<QString>("secondBox"); // "%1 %2 %3": the report of the operations written
    QTest::newRow("yes saves valid data")
        << MessageButton::Yes << Data::Valid << true << 3 << T::TxtReValDone;
    QTest::newRow("yes checks invalid data")
        << MessageButton::Yes << Data::Invalid << false << 0 << T::TxtPriceUnchanged;
    QTest::newRow("no closes without saving") << MessageButton::No << Data::Valid << true << 0 << QString();
    QTest::newRow("cancel keeps the window")
        << MessageButton::Cancel << Data::Valid << false << 0 << QString();
}

// "Отмена" asks "Сохранить данные?" (Yes, No, Cancel; Cancel the default); each answer and what follows.
void tst_WizReVal::closeQuestion() {
    QFETCH(MessageButton, answer);
    QFETCH(Data, data);
    QFETCH(bool, closes);
    QFETCH(int, written);
    QFETCH(QString, secondBox);
    const qint64 mark = m_fx.lastOper();
    TWizReVal* w = open();
    QVERIFY(w);
    if (data == Data::Valid)
        setPrice(page(w), Fx::Sugar, 65);
    QPointer<TWizReVal> alive(w);
    MessageScript boxes;
    boxes.answer(answer);
    if (!secondBox.isEmpty())
        boxes.answer(MessageButton::Ok);
    test::child<QPushButton>(w, "btnCancel")->click();
    Fx::settle();
    QCOMPARE(boxes.log()[0].text, T::TxtSaveQuestion);
    QCOMPARE(boxes.log()[0].caption, OperTexts::CapSaveQuestion);
    QCOMPARE(boxes.log()[0].buttons, MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
    QCOMPARE(boxes.log()[0].defaultButton, MessageButton::Cancel);
    QCOMPARE(boxes.log().size(), secondBox.isEmpty() ? 1 : 2);
    const QVector<qint64> ops = m_fx.written(mark);
    QCOMPARE(ops.size(), written);
    if (written == 3)
        secondBox = secondBox.arg(ops[0]).arg(ops[1]).arg(ops[2]);
    if (!secondBox.isEmpty())
        QCOMPARE(boxes.log()[1].text, secondBox);
    QCOMPARE(alive.isNull(), closes);
    QCOMPARE(m_fx.owner->heard.size(), written > 0 ? 1 : 0);
}

// The lines hold the stock and prices of their warehouse: another warehouse starts them afresh, and a
// representative of another business goes with the former one.
void tst_WizReVal::anotherWarehouseStartsTheListAfresh() {
    TWizReVal* w = open();
    QVERIFY(w);
    TfWizReVal* f = page(w);
    TSelectedObj wh;
    wh.ID = Value(152);
    wh.id_Bsn = Value(2);
    wh.Name = QStringLiteral("Склад сырья");
    f->model().setWarehouse(wh);
    f->showChoices();
    QCOMPARE(f->model().cdsOperWare.recordCount(), 0);
    QCOMPARE(test::child<QLineEdit>(f, "edWH")->text(), QStringLiteral("Склад сырья"));
    QCOMPARE(test::child<QLineEdit>(f, "edRepr")->text().trimmed(), QString());
    QVERIFY(!f->actions().aDelWare->isEnabled());
}

void tst_WizReVal::newSumGivesThePrice() {
    TWizReVal* w = open(Fx::Juice);
    QVERIFY(w);
    WizReValModel& m = page(w)->model();
    QVERIFY(m.setNewSum(1500));
    QCOMPARE(m.cdsOperWare.fieldByName("SSPrice")->value().toDouble(), 50.0);
    QCOMPARE(m.cdsOperWare.fieldByName("Delta")->value().toDouble(), 1500.0 - 2400.0);
}

// Catches a price typed in the grid's cell that the line's figures or the save do not take.
void tst_WizReVal::priceTypedInTheGridIsSaved() {
    const qint64 mark = m_fx.lastOper();
    TWizReVal* w = open(Fx::Juice);
    QVERIFY(w);
    TfWizReVal* f = page(w);
    QAbstractItemModel* grid = test::child<DataGrid>(f, "DBGridEh1")->model();
    const QModelIndex cell =
        grid->index(0, test::child<DataGrid>(f, "DBGridEh1")->columnOfField(QStringLiteral("SSPrice")));
    QVERIFY(grid->flags(cell) & Qt::ItemIsEditable);
    QVERIFY(grid->setData(cell, QStringLiteral("50"), Qt::EditRole));
    ClientDataSet& ds = f->model().cdsOperWare;
    if (ds.state() == DataSetState::Edit)
        ds.post();
    QCOMPARE(ds.fieldByName("SSPrice")->value().toDouble(), 50.0);
    QCOMPARE(ds.fieldByName("Delta")->value().toDouble(), 30 * 50.0 - 2400.0);
    QPointer<TWizReVal> alive(w);
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    test::child<QPushButton>(w, "btnOk")->click();
    Fx::settle();
    // The report of what was created, nothing else.
    QVERIFY2(boxes.log().size() == 1 && boxes.log()[0].kind == MessageKind::Information,
             qPrintable(boxes.texts().join('\n')));
    QVERIFY(!alive);
    const QVector<qint64> ops = m_fx.written(mark);
    QCOMPARE(ops.size(), 3);
    QCOMPARE(m_fx.lineSum(ops[1], "AmountOper * PriceOper_m4") / 10000, 30 * 50.0);
    QCOMPARE(m_fx.stock(Fx::Juice).price, 50.0);
}

RAVEL_TEST_RUN(tst_WizReVal, ravel::GuardedApplication)

} // namespace tst_wizreval

#include "tst_wizreval.moc"
