/*
 * Drives two return wizards through their real windows, one for goods going back to a supplier and
 * one for shipped goods coming back, and then checks what reached the database. A test opens a
 * wizard on an existing operation, edits the form's model or its grid, and where it goes as far as
 * a run it clicks btnOk. Results are read back through the shared fixture as operations, lines,
 * stock and messages heard by the opener. Stock figures and the last operation's id have to be
 * taken before the click, since the expectations are computed from them. The refused runs are
 * checked for the opposite: the operation count has not moved and the same window is still open.
 */
#include "operations/model/OperTexts.h"
#include "operations/wizards/TWizBackFromCA.h"
#include "operations/wizards/TWizBackToCA.h"
#include "operations/wizards/TfWizBackFromCA.h"
#include "operations/wizards/TfWizBackToCA.h"
#include "operations/wizards/model/WizOper.h"
#include "operations/wizards/model/WizTexts.h"
#include "operations/wizards/uFormApi_Wiz.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WindowMessage.h"
#include "tests/operations/WizFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace tst_wizback {

using namespace ravel;
namespace T = WizTexts;
using Fx = test::WizFixture;

// The return-to-supplier and shipment return wizards through their windows against the stand-in server.
class tst_WizBack : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init and cleanup around every test function and every data row. Fixed figures
    // such as the 30 juice in stock hold only because one test's extra receipts do not carry over
    // to the next.
    void init() { m_fx.start(); }
    void cleanup() { m_fx.stopClosingWizards(); }
    void returnToSupplierRevaluesTheStockLeft();
    void returnToSupplierRefusedMidRunLeavesNothing();
    void returnInPacksRevaluesTheStockLeftInPieces();
    void returnChecks_data();
    void returnChecks();
    void wrongOperationOpensNoWindow_data();
    void wrongOperationOpensNoWindow();
    void shipmentReturnTakesWaresBackAtTheAveragePrice();
    void shipmentReturnIntoAWarehouseOfAnotherBusinessIsRefused();
    void quantityTypedInTheGridIsTheReturn();

private:
    /// A second receipt of juice (10 pieces at 110 unless told) through the wizards' own server calls.
    qint64 receiveJuice(qint64 measure = 99, double amount = 10, double price = 110);

    test::WizFixture m_fx;
};

// The header goes in first because addLine needs the id that addHeader returns. The receipt counts
// in the stock as soon as this returns: with the defaults, 30 juice become 40.
qint64 tst_WizBack::receiveJuice(qint64 measure, double amount, double price) {
    WizHeader h;
    h.id_business = Value(Fx::Trade);
    h.OperTypeIn = true;
    h.Id_CurrencyOper = Value(Fx::Rub);
    h.id_Repr = Value(Fx::Supplier);
    h.id_Warehouse = Value(Fx::Warehouse);
    h.Id_CurrencyInv = Value(Fx::Rub);
    h.OpComment = QStringLiteral("Закупка сока");
    const WizOper oper(*DM);
    const qint64 id = oper.addHeader(h, QStringLiteral("header"));
    oper.addLine(id, Value(Fx::Juice), Value(measure), amount, price, Value(), false, QStringLiteral("line"));
    return id;
}

// Returning 20 of the 50 juice received at 80 while the stock's average is above it: the return at the
// receipt price, the stock left revalued so that its value drops by what the return took out at the
// average, and an outgoing offset of the difference; all visaed, the opener told of the offset.
void tst_WizBack::returnToSupplierRevaluesTheStockLeft() {
    receiveJuice();
    const Fx::Stock before = m_fx.stock(Fx::Juice);
    QCOMPARE(before.amount, 40.0);
    // Taken after the extra receipt, so that written(mark) lists the wizard's own operations and
    // not the one receiveJuice made.
    const qint64 mark = m_fx.lastOper();
    ShowWizBackToCA(m_fx.owner.get(), Fx::Receipt);
    auto* w = Fx::wizard<TWizBackToCA>();
    QVERIFY(w);
    TfWizBackToCA* f = test::child<TfWizBackToCA>(w, "fWizBackToCA1");
    WizBackToCAModel& m = f->model();
    QCOMPARE(m.cdsOperWare.recordCount(), 1);
    QCOMPARE(m.cdsOperWare.fieldByName("BackAmount")->value().toDouble(), 50.0);
    QCOMPARE(test::child<QLineEdit>(f, "SrcName")->text(), QStringLiteral("Основной склад"));
    m.setBackAmount(20);
    // FRepr is a plain field of the model, so assigning it is followed by showRepr() to bring the
    // form in line before OK is pressed.
    m.FRepr = Fx::supplier();
    f->showRepr();
    // Has to exist before the click to record the boxes the run brings up. It is given no answers
    // here, as a successful run must show none; the texts become the failure message if one
    // appears.
    MessageScript boxes;
    test::child<QPushButton>(w, "btnOk")->click();
    Fx::settle();
    QVERIFY2(boxes.log().isEmpty(), qPrintable(boxes.texts().join('\n')));

    // The order of the ids is the order of the run: the return at 0, the revaluation of the stock
    // left from 1, the offset last at 3.
    const QVector<qint64> ops = m_fx.written(mark);
    QCOMPARE(ops.size(), 4);
    const auto col = [&](const char* c, int i) { return m_fx.column(QString::fromLatin1(c), ops[i]); };
    QCOMPARE(col("OpComment", 0), T::CmtBackToCA);
    QCOMPARE(col("Correct", 0).toInt(), 1);
    QCOMPARE(col("OperTypeIn", 0).toInt(), 0);
    QCOMPARE(m_fx.lineSum(ops[0], "AmountOper"), 20.0);
    // Columns ending in _m4 hold the value times 10000, so 20 pieces at 80 are stored as 16000000
    // and compared as 1600.
    QCOMPARE(m_fx.lineSum(ops[0], "AmountOper * PriceOper_m4") / 10000, 1600.0);
    QCOMPARE(col("OpComment", 1), T::CmtBackToCAReVal);
    QCOMPARE(col("OperVid", 3), QStringLiteral("4"));
    const double a = before.price;
    // The difference between what 20 pieces are worth at the average and at the receipt price.
    // With an average of 87.5 it would be 20 * 7.5 = 150, an outgoing offset; an average below 80
    // would turn the sign and make it incoming.
    const double d = 20 * (a - 80);
    QCOMPARE(col("OperTypeIn", 3).toInt(), d < 0 ? 1 : 0);
    // The offset's sum is read from the operation itself, not from its lines. It is stored without
    // a sign, the direction being in OperTypeIn, hence the absolute value.
    QCOMPARE(m_fx.server->scalar("SELECT PriceOper_m4 FROM op_Oper2 WHERE id_Oper = ?", {ops[3]}).toDouble() /
                 10000,
             std::abs(d));
    for (int i = 0; i < 4; ++i)
        QVERIFY2(!col("CheckDate", i).isEmpty(), "every operation of the run is visaed");
    const Fx::Stock after = m_fx.stock(Fx::Juice);
    QCOMPARE(after.amount, 20.0);
    // The last 20 is the stock left, the other two are the quantity returned. With an average of
    // 87.5 the new price is 87.5 - (1600 - 1750) / 20 = 95, and 20 * 95 = 1900 is just the former
    // 40 * 87.5 = 3500 less the 1600 returned.
    QCOMPARE(after.price, a - (80 * 20 - a * 20) / 20);
    QCOMPARE(m_fx.owner->heard.size(), 1);
    // The opener is told the id of the offset, the last operation of the run, and not that of the
    // return.
    QCOMPARE(m_fx.owner->heard[0].wParam, ops[3]);
}

// A return in packs of juice kept in pieces: the stock left is revalued in pieces, the measure its stock
// and average count in (in packs the write-off would take ten times the stock, and the run be refused),
// by what the pack's ten pieces took out at the average.
void tst_WizBack::returnInPacksRevaluesTheStockLeftInPieces() {
    // A pack is ten pieces, so this adds 20 pieces at 110 each and brings the stock from 30 to 50.
    const qint64 receipt = receiveJuice(100, 2, 1100); // two packs
    const Fx::Stock before = m_fx.stock(Fx::Juice);
    const double stockBefore = before.amount;
    const qint64 mark = m_fx.lastOper();
    ShowWizBackToCA(m_fx.owner.get(), receipt);
    auto* w = Fx::wizard<TWizBackToCA>();
    QVERIFY(w);
    TfWizBackToCA* f = test::child<TfWizBackToCA>(w, "fWizBackToCA1");
    WizBackToCAModel& m = f->model();
    // The quantity is in the receipt's own measure: 1 means one pack, which the stock check below
    // sees as ten pieces.
    m.setBackAmount(1);
    m.FRepr = Fx::supplier();
    f->showRepr();
    MessageScript boxes;
    test::child<QPushButton>(w, "btnOk")->click();
    Fx::settle();
    QVERIFY2(boxes.log().isEmpty(), qPrintable(boxes.texts().join('\n')));
    const Fx::Stock after = m_fx.stock(Fx::Juice);
    QCOMPARE(after.amount, stockBefore - 10);
    // The stock's value drops by what the pack cost, whatever the average took out with it.
    const double drop = before.amount * before.price - after.amount * after.price;
    // A tolerance is used because the drop is computed from two per-piece averages, which need not
    // multiply back to exactly 1100.
    QVERIFY2(std::abs(drop - 1100) < 0.01, qPrintable(QString::number(drop, 'f', 4)));
    // Joins measure and base quantity of each revaluation line written after the mark. Two lines
    // are expected, the write-off and the receipt that puts the stock back. Both give the same
    // text, so the order in which GROUP_CONCAT takes them does not matter.
    const QString revalued = QStringLiteral(
        "SELECT GROUP_CONCAT(w.id_Measure || '/' || w.AmountOperBaseMS) FROM op_OperWare w JOIN op_Oper2 o "
        "ON o.id_Oper = w.id_Oper WHERE o.id_Oper > ? AND o.OpComment = ?");
    // One decimal, because the query turns a real number into text: 50 pieces less 10 must read
    // 40.0, giving 99/40.0,99/40.0.
    const QString left = QString::number(stockBefore - 10, 'f', 1);
    QCOMPARE(m_fx.server->scalar(revalued, {Value(mark), Value(T::CmtBackToCAReVal)}).toString(),
             QStringLiteral("99/%1,99/%1").arg(left));
}

// The revaluation of the stock left names a representative of another business: its write-off header is
// refused after the return was written and visaed; none of the run stays and the window keeps its data.
void tst_WizBack::returnToSupplierRefusedMidRunLeavesNothing() {
    const qint64 opers = m_fx.operCount();
    const qint64 lines = m_fx.lineCount();
    ShowWizBackToCA(m_fx.owner.get(), Fx::Receipt);
    auto* w = Fx::wizard<TWizBackToCA>();
    QVERIFY(w);
    WizBackToCAModel& m = test::child<TfWizBackToCA>(w, "fWizBackToCA1")->model();
    m.setBackAmount(5);
    m.FRepr = Fx::repr(4, QStringLiteral("ООО «Снаб»"), 4, QStringLiteral("ООО «Снаб»"));
    // The quantity and the representative pass the window's own checks; this business is what
    // makes the run fail later, once the return is already written.
    m.FRepr.id_Bsn = Value(2);
    test::child<TfWizBackToCA>(w, "fWizBackToCA1")->showRepr();
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    test::child<QPushButton>(w, "btnOk")->click();
    Fx::settle();
    QCOMPARE(boxes.log().size(), 1);
    QVERIFY2(boxes.log()[0].text.startsWith(T::TxtReValError), qPrintable(boxes.log()[0].text));
    QCOMPARE(m_fx.operCount(), opers);
    // Lines are counted apart from operations, so that a rollback which removed the headers but
    // left their lines would be noticed.
    QCOMPARE(m_fx.lineCount(), lines);
    QVERIFY(Fx::wizard<TWizBackToCA>() == w);
    QCOMPARE(m.cdsOperWare.fieldByName("BackAmount")->value().toDouble(), 5.0);
    QCOMPARE(m_fx.stock(Fx::Juice).amount, 30.0);
    QCOMPARE(m_fx.owner->heard.size(), 0);
}

// Each row breaks one rule and keeps the rest valid, so the expected text can come from that rule
// alone. 0 and 51 sit right at the edges of the range allowed for the 50 received. Amounts are
// written as doubles because Qt Test requires a cell to have its column's type.
void tst_WizBack::returnChecks_data() {
    QTest::addColumn<bool>("repr");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::newRow("no representative") << false << 5.0 << OperTexts::TxtNoRepr << OperTexts::CapNotAll;
    QTest::newRow("nothing returned") << true << 0.0 << T::TxtBackNotPositive << T::CapDataError;
    QTest::newRow("more than received") << true << 51.0 << T::TxtBackTooMuch << T::CapDataError;
}

// Refusals made before anything is written: exactly one box with the row's text and caption, the
// same window still open, and no new operation.
void tst_WizBack::returnChecks() {
    QFETCH(bool, repr);
    QFETCH(double, amount);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    const qint64 opers = m_fx.operCount();
    ShowWizBackToCA(m_fx.owner.get(), Fx::Receipt);
    auto* w = Fx::wizard<TWizBackToCA>();
    QVERIFY(w);
    WizBackToCAModel& m = test::child<TfWizBackToCA>(w, "fWizBackToCA1")->model();
    m.setBackAmount(amount);
    // Without this the model keeps the representative the window opened with, which has to count
    // as none chosen.
    if (repr)
        m.FRepr = Fx::supplier();
    test::child<TfWizBackToCA>(w, "fWizBackToCA1")->showRepr();
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    test::child<QPushButton>(w, "btnOk")->click();
    Fx::settle();
    QCOMPARE(boxes.texts(), QStringList{text});
    QCOMPARE(boxes.log()[0].caption, caption);
    QVERIFY(Fx::wizard<TWizBackToCA>() == w);
    QCOMPARE(m_fx.operCount(), opers);
}

// Both wizards are given operations of the wrong kind. The bare ids are cast to qint64 because the
// column has that type and Qt Test does not convert an int.
void tst_WizBack::wrongOperationOpensNoWindow_data() {
    QTest::addColumn<bool>("toSupplier");
    QTest::addColumn<qint64>("oper");
    QTest::addColumn<QString>("text");
    QTest::newRow("return of a sale") << true << Fx::Sale << T::TxtNotReceipt;
    QTest::newRow("return of a payment") << true << qint64(4) << T::TxtNotReceipt;
    QTest::newRow("shipment return of a receipt") << false << Fx::Receipt << T::TxtNotShipment;
    QTest::newRow("shipment return of the opening stock") << false << qint64(2) << T::TxtNotShipment;
}

// The refusal is an Error thrown to the caller, not a message box. If nothing is thrown, raised
// stays empty and the comparison with the expected text fails.
void tst_WizBack::wrongOperationOpensNoWindow() {
    QFETCH(bool, toSupplier);
    QFETCH(qint64, oper);
    QFETCH(QString, text);
    QString raised;
    try {
        if (toSupplier)
            ShowWizBackToCA(m_fx.owner.get(), oper);
        else
            ShowWizBackFromCA(m_fx.owner.get(), oper);
    } catch (const Error& e) {
        raised = e.message();
    }
    QCOMPARE(raised, text);
    Fx::settle();
    // Both window types are looked for, so a call that opened the other wizard would be caught
    // too.
    QVERIFY(!Fx::wizard<TWizBackToCA>());
    QVERIFY(!Fx::wizard<TWizBackFromCA>());
}

// 3 of the 10 sugar sold at 95 come back at the warehouse's average of 60 with the returned sum 285, as a
// visaed incoming correction in the buyer's name; the dropped juice line is not returned.
void tst_WizBack::shipmentReturnTakesWaresBackAtTheAveragePrice() {
    const Fx::Stock before = m_fx.stock(Fx::Sugar);
    const qint64 mark = m_fx.lastOper();
    ShowWizBackFromCA(m_fx.owner.get(), Fx::Sale);
    auto* w = Fx::wizard<TWizBackFromCA>();
    QVERIFY(w);
    WizBackFromCAModel& m = test::child<TfWizBackFromCA>(w, "fWizBackFromCA1")->model();
    QCOMPARE(m.cdsOperWare.recordCount(), 2);
    // Neither deleteCurrent nor setBackAmount names a line, so the cursor is placed first, and
    // placed again after the deletion has moved it.
    QVERIFY(m.cdsOperWare.locate("id_Goods", Value(Fx::Juice)));
    m.deleteCurrent();
    QVERIFY(m.cdsOperWare.locate("id_Goods", Value(Fx::Sugar)));
    m.setBackAmount(3);
    // The sum follows the sale price, 3 * 95 = 285, while the stock takes the goods in at its
    // average of 60.
    QCOMPARE(m.backTotal(), 285.0);
    MessageScript boxes;
    test::child<QPushButton>(w, "btnOk")->click();
    Fx::settle();
    QVERIFY2(boxes.log().isEmpty(), qPrintable(boxes.texts().join('\n')));

    const QVector<qint64> ops = m_fx.written(mark);
    QCOMPARE(ops.size(), 1);
    const auto col = [&](const char* c) { return m_fx.column(QString::fromLatin1(c), ops[0]); };
    QCOMPARE(col("OpComment"), T::CmtBackFromCA);
    QCOMPARE(col("Correct").toInt(), 1);
    QCOMPARE(col("OperTypeIn").toInt(), 1);
    QCOMPARE(col("id_Repr").toInt(), Fx::Buyer);
    QCOMPARE(col("id_Warehouse").toInt(), Fx::Warehouse);
    QVERIFY(!col("CheckDate").isEmpty());
    QCOMPARE(m_fx.lineSum(ops[0], "AmountOper"), 3.0);
    // A sum of prices equals one price only while the operation has a single line; a juice line
    // left in would break this check as well.
    QCOMPARE(m_fx.lineSum(ops[0], "PriceOper_m4") / 10000, before.price);
    QCOMPARE(m_fx.lineSum(ops[0], "SummSys_m4") / 10000, 285.0);
    const Fx::Stock after = m_fx.stock(Fx::Sugar);
    QCOMPARE(after.amount, before.amount + 3);
    // Goods taken in at the average leave it where it was, whatever the quantity.
    QCOMPARE(after.price, before.price);
    QCOMPARE(m_fx.owner->heard.size(), 1);
    QCOMPARE(m_fx.owner->heard[0].message, WM_USER + 13);
    QCOMPARE(m_fx.owner->heard[0].wParam, ops[0]);
}

// Two barriers are tried with the same warehouse 152. The model itself throws when the last
// argument is 8 and keeps the former warehouse; with 3 it accepts the choice, and the refusal
// comes only when OK runs the return, leaving no operation behind.
void tst_WizBack::shipmentReturnIntoAWarehouseOfAnotherBusinessIsRefused() {
    const qint64 opers = m_fx.operCount();
    ShowWizBackFromCA(m_fx.owner.get(), Fx::Sale);
    auto* w = Fx::wizard<TWizBackFromCA>();
    QVERIFY(w);
    WizBackFromCAModel& m = test::child<TfWizBackFromCA>(w, "fWizBackFromCA1")->model();
    QVERIFY_THROWS_EXCEPTION(Error, m.setWarehouse(Value(152), QStringLiteral("Склад сырья"), 8));
    QCOMPARE(m.header("id_Warehouse").toInt(), Fx::Warehouse);
    m.setWarehouse(Value(152), QStringLiteral("Склад сырья"), 3);
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    test::child<QPushButton>(w, "btnOk")->click();
    Fx::settle();
    QCOMPARE(boxes.log().size(), 1);
    QVERIFY2(boxes.log()[0].text.startsWith(T::TxtBackError), qPrintable(boxes.log()[0].text));
    QCOMPARE(m_fx.operCount(), opers);
    QVERIFY(Fx::wizard<TWizBackFromCA>() == w);
}

// Catches a return quantity typed in the grid's cell that the calculation puts back to the former one.
void tst_WizBack::quantityTypedInTheGridIsTheReturn() {
    ShowWizBackToCA(m_fx.owner.get(), Fx::Receipt);
    auto* w = Fx::wizard<TWizBackToCA>();
    QVERIFY(w);
    TfWizBackToCA* f = test::child<TfWizBackToCA>(w, "fWizBackToCA1");
    QAbstractItemModel* grid = test::child<DataGrid>(f, "DBGridEh1")->model();
    const QModelIndex cell =
        grid->index(0, test::child<DataGrid>(f, "DBGridEh1")->columnOfField(QStringLiteral("BackAmount")));
    // The cell must be editable for the user as well, which a direct setData call alone would not
    // prove.
    QVERIFY(grid->flags(cell) & Qt::ItemIsEditable);
    // The value goes in as text under EditRole, the way a cell editor hands over what was typed.
    QVERIFY(grid->setData(cell, QStringLiteral("7"), Qt::EditRole));
    ClientDataSet& ds = test::child<TfWizBackToCA>(w, "fWizBackToCA1")->model().cdsOperWare;
    // The edit may leave the record open; posting it makes the check look at the stored value.
    // Post is called only in the Edit state, since the grid may have posted already.
    if (ds.state() == DataSetState::Edit)
        ds.post();
    QCOMPARE(ds.fieldByName("BackAmount")->value().toDouble(), 7.0);
    // The sum must follow the typed quantity: at the receipt price of 80 it is 7 * 80 = 560.
    QCOMPARE(ds.fieldByName("BackSumm")->value().toDouble(),
             7 * ds.fieldByName("PriceOper")->value().toDouble());
}

RAVEL_TEST_MAIN(tst_WizBack)

} // namespace tst_wizback

#include "tst_wizback.moc"
