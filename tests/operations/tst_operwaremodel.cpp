#include "core/TDM.h"
#include "core/model/OptionFlags.h"
#include "operations/ware/model/OperWareLines.h"
#include "operations/ware/model/OperWareModel.h"
#include "operations/ware/model/WareTexts.h"
#include "tests/operations/OperFixture.h"
#include "tests/operations/WareCostFixture.h"
#include "tests/support/TestMain.h"

#include <QSet>
#include <QtTest>

namespace tst_operwaremodel {

using namespace ravel;
using namespace ravel::test;

// The ware operation without its window, against the stand-in server with the demo catalogs: stock at the
// main warehouse is sugar 90 kg, flour 200 kg, juice 30 pieces, water none; representative 2 is the
// supplier, 1 the buyer; currency 2 is the dollar.

constexpr qint64 Sugar = 1;
constexpr qint64 Flour = 2;
constexpr qint64 Juice = 3;
constexpr qint64 Water = 4;
constexpr qint64 Buyer = 1;
constexpr qint64 Supplier = 2;
constexpr qint64 Usd = 2;
constexpr qint64 Eur = 3;

TSelectedObj mainWarehouse() {
    TSelectedObj s;
    s.id_Bsn = Value(OperFixture::Trade);
    s.BsnName = QStringLiteral("Торговый дом");
    s.ID = Value(OperFixture::Warehouse);
    s.ObjType = 3;
    s.Name = QStringLiteral("Основной склад");
    return s;
}

TSelectedObj repr(qint64 id, bool withCounterparty = true) {
    TSelectedObj s;
    s.ID = Value(id);
    s.ObjType = 7;
    s.Name = id == Supplier ? QStringLiteral("ЗАО «Поставщик»") : QStringLiteral("ООО «Ромашка»");
    s.CAName = withCounterparty ? Value(s.Name) : Value();
    return s;
}

bool noQuestion(const QString&) {
    return false;
}

struct Ware {
    qint64 goods;
    const char* name;
    double amount;
    double price;
};

// A new ware operation of the main warehouse with a representative and lines, the currency chosen.
void fill(OperWareModel& m, bool incoming, qint64 other, const QVector<Ware>& wares, const Value& currency,
          const QString& currencyName) {
    TOperParamz p;
    m.LoadOper(p);
    m.setType(incoming ? 0 : 1);
    m.setOwnObject(mainWarehouse());
    bool ask = false;
    m.setOtherObject(repr(other), ask);
    OperWareLines rules(m);
    for (const Ware& w : wares) {
        rules.putWare(Value(w.goods), QString::fromUtf8(w.name), false);
        rules.setCell(QStringLiteral("AmountOper"), Value(w.amount));
        rules.setCell(QStringLiteral("PriceOper"), Value(w.price));
    }
    m.operCur = currency;
    m.operCurName = currencyName;
}

TSelectedObj riverside() {
    TSelectedObj s = mainWarehouse();
    s.ID = Value(9801);
    s.Name = QStringLiteral("Склад на Заречной");
    return s;
}

// A change made in a reopened receipt's editor.
using ReceiptEdit = std::function<void(OperWareModel&, OperWareLines&)>;

double serverStock(qint64 goods) {
    Value price, extra;
    double stock = 0;
    DM->GetDefPrice(goods, Value(OperFixture::Warehouse), price, extra, stock);
    return stock;
}

void openStored(OperWareModel& m, qint64 id) {
    TOperParamz p;
    p.id_Oper = static_cast<int>(id);
    m.LoadOper(p);
}

// «Себест.» of the current line, in cents.
QString shownCost(OperWareModel& m) {
    return warecost::cents(m.lines().fieldByName("PriceInv")->value());
}

class tst_OperWareModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void receiptInForeignCurrencySavedReopenedCopiedCorrected();
    void checkDataMessagesInOrder_data();
    void checkDataMessagesInOrder();
    void changeListNamesExactlyTheChangedFields();
    void saleRefusedByStockThenAcceptedAfterReceipt();
    void reservationAndItsShipment();
    void postingsEqualWhatTheEditorShowed();
    void saleLinesTakeTheCostOfTheirOwnWare();
    void emptyCoefficientCountsAsOne();
    void offsetPriceOfALineWithoutAmount();
    void oneWareIsCreatedWithTheSaveOnly();
    void lineSumsAsReadAndAsEdited();
    void addedWareShowsTheAmountItIsPricedFor();
    void extraValuesKeptWhenThePlaceStaysInItsBusiness();
    void correctedReceiptCostsItsNewPrice_data();
    void correctedReceiptCostsItsNewPrice();
    void storedSaleShowsItsCostTillItsLineIsEdited_data();
    void storedSaleShowsItsCostTillItsLineIsEdited();
    void saleMovedToAnotherWarehouseShowsWhatItIsStoredWith();
    void newSaleOnADayBackShowsThatDaysAverage();
    void receiptCostFollowsItsPriceAndCurrency();

private:
    OperFixture f;
};

// A receipt of three wares priced in dollars: what the editor stores is what it reads back, a copy is a new
// operation with the same lines, a correction carries the flag and the comment naming the source.
void tst_OperWareModel::receiptInForeignCurrencySavedReopenedCopiedCorrected() {
    qint64 id = -1;
    {
        OperWareModel m(*DM);
        fill(m, true, Supplier,
             {{Sugar, "Сахар", 10, 1.5},
              {Flour, "Мука пшеничная", 20, 0.75},
              {Juice, "Сок яблочный", 6, 2.25}},
             Value(Usd), QStringLiteral("USD"));
        QVERIFY(!OperWareModel::stops(m.CheckData(noQuestion)));
        QCOMPARE(m.GetPaySumm().toDouble(), 10 * 1.5 + 20 * 0.75 + 6 * 2.25);
        QVERIFY(m.StoreOper());
        id = m.GetOperID();
        QVERIFY(id > 0);
    }
    QCOMPARE(f.count("SELECT Id_CurrencyOper FROM op_Oper2 WHERE id_Oper = ?", {id}), Usd);
    QCOMPARE(f.count("SELECT COUNT(*) FROM op_OperWare WHERE id_Oper = ?", {id}), qint64(3));

    OperWareModel reopened(*DM);
    TOperParamz p;
    p.id_Oper = static_cast<int>(id);
    reopened.LoadOper(p);
    QCOMPARE(reopened.typeIndex, 0);
    QCOMPARE(reopened.operCur.toInt(), Usd);
    QCOMPARE(reopened.header("SrcName").toString(), QStringLiteral("Основной склад"));
    QCOMPARE(reopened.header("ReprName").toString(), QStringLiteral("ЗАО «Поставщик»"));
    QCOMPARE(reopened.lines().recordCount(), 3);
    QCOMPARE(reopened.GetPaySumm().toDouble(), 43.5);
    // Loading alone changes nothing: storing it sends nothing.
    QVERIFY(!reopened.IsModified());
    QVERIFY(!reopened.StoreOper());

    OperWareModel copy(*DM);
    p.IsCopy = true;
    copy.LoadOper(p);
    QCOMPARE(copy.GetOperID(), -1);
    QCOMPARE(copy.lines().recordCount(), 3);
    QVERIFY(copy.header("CheckDate").isNull());
    QVERIFY(copy.StoreOper());
    QVERIFY(copy.GetOperID() != id);
    QCOMPARE(f.count("SELECT COUNT(*) FROM op_OperWare WHERE id_Oper = ?", {copy.GetOperID()}), qint64(3));

    OperWareModel correction(*DM);
    p.IsCopy = false;
    p.Correct = true;
    correction.LoadOper(p);
    QVERIFY(correction.header("Correct").toBool());
    QCOMPARE(correction.header("OpComment").toString(),
             OperTexts::TxtCorrection + reopened.header("OperNum").toString());
    QVERIFY(correction.StoreOper());
    QCOMPARE(f.count("SELECT Correct FROM op_Oper2 WHERE id_Oper = ?", {correction.GetOperID()}), qint64(1));
    QCOMPARE(f.count("SELECT COUNT(*) FROM op_Oper2 WHERE OperVid = 1 AND id_Oper >= ?", {id}), qint64(3));
}

enum class Missing {
    Type,
    Own,
    Other,
    Counterparty,
    Lines,
    Currency,
    Price,
    Measure,
    OffsetSum,
    OffsetCurrency,
    ProfitOnTransfer,
    FormalDistrib,
    FuncDistrib
};

void tst_OperWareModel::checkDataMessagesInOrder_data() {
    QTest::addColumn<Missing>("missing");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("asked");
    const QString cap = OperTexts::CapNotAll;
    QTest::newRow("type") << Missing::Type << cap << OperTexts::TxtNoType << QString();
    QTest::newRow("own object") << Missing::Own << cap << WareTexts::TxtNoOwn << QString();
    QTest::newRow("other object") << Missing::Other << cap << WareTexts::TxtNoOther << QString();
    QTest::newRow("counterparty") << Missing::Counterparty << cap << OperTexts::TxtReprCA << QString();
    QTest::newRow("lines") << Missing::Lines << cap << OperTexts::TxtNoWares << QString();
    QTest::newRow("currency") << Missing::Currency << cap << OperTexts::TxtNoOperCur << QString();
    QTest::newRow("price") << Missing::Price << cap << WareTexts::TxtNoPrice << QString();
    QTest::newRow("measure") << Missing::Measure << cap << WareTexts::TxtNoMeasure << QString();
    QTest::newRow("offset sum") << Missing::OffsetSum << cap << WareTexts::TxtNoSummSys << QString();
    QTest::newRow("offset currency") << Missing::OffsetCurrency << cap << WareTexts::TxtNoSysCur << QString();
    QTest::newRow("profit on a transfer")
        << Missing::ProfitOnTransfer << OperTexts::CapError << WareTexts::TxtWHToWH << QString();
    // A profit without distributions asks for each; Yes ends the check at the combo to choose in.
    QTest::newRow("formal distribution")
        << Missing::FormalDistrib << QString() << QString() << WareTexts::TxtAskFormal;
    QTest::newRow("functional distribution")
        << Missing::FuncDistrib << QString() << QString() << WareTexts::TxtAskFunc;
}

// Each input left out in turn, everything before it filled: the check names exactly that one.
void tst_OperWareModel::checkDataMessagesInOrder() {
    QFETCH(Missing, missing);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, asked);
    const bool distrib = missing == Missing::FormalDistrib || missing == Missing::FuncDistrib;
    OperWareModel m(*DM);
    OperWareLines rules(m);
    TOperParamz p;
    m.LoadOper(p);
    // The distributions come with everything a plain sale needs.
    auto reached = [&](Missing step) { return distrib ? step < Missing::OffsetSum : missing > step; };
    if (reached(Missing::Type))
        m.setType(0);
    if (reached(Missing::Own))
        m.setOwnObject(mainWarehouse());
    bool ask = false;
    if (missing == Missing::ProfitOnTransfer) {
        TSelectedObj other = mainWarehouse();
        other.ObjType = 3;
        m.setOtherObject(other, ask);
    } else if (missing == Missing::Counterparty) {
        m.setOtherObject(repr(Supplier, false), ask);
    } else if (reached(Missing::Other)) {
        m.setOtherObject(repr(Supplier), ask);
    }
    if (reached(Missing::Lines)) {
        rules.putWare(Value(Sugar), QStringLiteral("Сахар"), false);
        rules.setCell(QStringLiteral("AmountOper"), Value(2.0));
        rules.setCell(QStringLiteral("PriceOper"), Value(3.0));
    }
    if (reached(Missing::Currency) || missing == Missing::ProfitOnTransfer) {
        m.operCur = Value(Usd);
        m.operCurName = QStringLiteral("USD");
    }
    if (missing == Missing::Currency)
        m.operCur = Value(); // adding a ware chose the business currency
    if (missing == Missing::Price)
        rules.setCell(QStringLiteral("PriceOper"), Value());
    if (missing == Missing::Measure)
        rules.setCell(QStringLiteral("id_Measure"), Value());
    if (missing == Missing::OffsetSum || missing == Missing::OffsetCurrency)
        m.setOffset(true);
    if (missing == Missing::OffsetCurrency)
        rules.setCell(QStringLiteral("SummSys"), Value(100.0));
    if (missing == Missing::ProfitOnTransfer || distrib)
        m.SetKoeff(1);
    if (missing == Missing::FuncDistrib)
        m.setFormal(m.cdsFormal.fieldByName("id_FormalDistrib")->value());
    QStringList questions;
    const ModelCheck c = m.CheckData([&](const QString& q) {
        questions << q;
        return true;
    });
    QCOMPARE(c.caption, caption);
    QCOMPARE(c.text, text);
    QCOMPARE(questions, asked.isEmpty() ? QStringList() : QStringList{asked});
    if (distrib)
        QCOMPARE(c.field, missing == Missing::FormalDistrib ? QStringLiteral("lcFormalDistrib")
                                                            : QStringLiteral("lcFuncDistrib"));
}

// The confirmation of an existing operation lists the changed fields only, in the editor's order, with
// values where the list shows them.
void tst_OperWareModel::changeListNamesExactlyTheChangedFields() {
    qint64 id;
    {
        OperWareModel m(*DM);
        fill(m, true, Supplier, {{Sugar, "Сахар", 1, 2}}, Value(Usd), QStringLiteral("USD"));
        QVERIFY(m.StoreOper());
        id = m.GetOperID();
    }
    OperWareModel m(*DM);
    TOperParamz p;
    p.id_Oper = static_cast<int>(id);
    m.LoadOper(p);
    m.StoreControls();
    QCOMPARE(m.changeList(), QStringList());
    OperWareLines(m).setCell(QStringLiteral("AmountOper"), Value(5.0));
    m.operCur = Value(Eur);
    m.operCurName = QStringLiteral("евро");
    m.SetKoeff(-1);
    m.setHeader("Contract", Value(QStringLiteral("Д-1")));
    m.setHeader("OpComment", Value(QStringLiteral("Другой")));
    m.postHeader();
    m.StoreControls();
    QCOMPARE(m.changeList(), QStringList({QStringLiteral("изменен список товаров"),
                                          QStringLiteral("изменено Валюта: \"долл.\" -> \"евро\""),
                                          QStringLiteral("изменено Суть операции"),
                                          QStringLiteral("изменено Договор: \"не задано\" -> \"Д-1\""),
                                          QStringLiteral("изменено Комментарии")}));
}

// An outgoing operation of more than the warehouse holds is refused by the editor's check and by the
// server; after a receipt the same sale passes both.
void tst_OperWareModel::saleRefusedByStockThenAcceptedAfterReceipt() {
    OperWareModel sale(*DM);
    fill(sale, false, Buyer, {{Juice, "Сок яблочный", 40, 100}}, Value(1), QStringLiteral("RUB"));
    double available = 0;
    double required = 0;
    QVERIFY(!sale.CheckAmount(&available, &required));
    QCOMPARE(available, 30.0);
    QCOMPARE(required, 40.0);
    QCOMPARE(sale.stockMessage(available, required),
             WareTexts::TxtStock1 + "\"Сок яблочный\" 30 шт\r\n" + WareTexts::TxtStock2 + "40 шт");
    QVERIFY_THROWS_EXCEPTION(Error, sale.StoreOper());
    QCOMPARE(sale.GetOperID(), -1);
    QCOMPARE(f.count("SELECT COUNT(*) FROM op_Oper2 WHERE OperVid = 1 AND OperTypeIn = 0 AND id_Oper > 9"),
             qint64(0));

    OperWareModel receipt(*DM);
    fill(receipt, true, Supplier, {{Juice, "Сок яблочный", 10, 80}}, Value(1), QStringLiteral("RUB"));
    QVERIFY(receipt.StoreOper());
    QVERIFY(sale.CheckAmount(&available, &required));
    QVERIFY(sale.StoreOper());
    QCOMPARE(serverStock(Juice), 0.0);
    // Saved and not visaed, the sale's own lines are not counted twice.
    QVERIFY(sale.CheckAmount(&available, &required));
}

// A reservation holds its wares; opened in the ware editor it becomes the shipment of its remainders with
// the reservation as parent.
void tst_OperWareModel::reservationAndItsShipment() {
    qint64 rez;
    {
        OperWareModel m(*DM);
        TOperParamz p;
        p.IsRez = true;
        m.LoadOper(p);
        QCOMPARE(m.typeIndex, 1);
        QVERIFY(!m.typeEnabled);
        m.setOwnObject(mainWarehouse());
        bool ask = false;
        m.setOtherObject(repr(Buyer), ask);
        OperWareLines rules(m);
        rules.putWare(Value(Sugar), QStringLiteral("Сахар"), false);
        rules.setCell(QStringLiteral("AmountOper"), Value(50.0));
        rules.putWare(Value(Flour), QStringLiteral("Мука пшеничная"), false);
        rules.setCell(QStringLiteral("AmountOper"), Value(20.0));
        // A ware stands once in a reservation.
        QCOMPARE(rules.findDuplicate(Value(Sugar), false), OperWareLines::Duplicate::Refused);
        m.operCur = Value(1);
        m.operCurName = QStringLiteral("RUB");
        QVERIFY(!OperWareModel::stops(m.CheckData(noQuestion)));
        double a = 0, r = 0;
        QVERIFY(m.CheckAmount(&a, &r));
        QVERIFY(m.StoreOper());
        rez = m.GetOperID();
    }
    QCOMPARE(f.count("SELECT OperVid FROM op_Oper2 WHERE id_Oper = ?", {rez}), qint64(201));
    // What the reservation holds is not for sale to anybody else.
    OperWareModel other(*DM);
    fill(other, false, Supplier, {{Sugar, "Сахар", 41, 100}}, Value(1), QStringLiteral("RUB"));
    QVERIFY_THROWS_EXCEPTION(Error, other.StoreOper());

    OperWareModel ship(*DM);
    TOperParamz p;
    p.id_Oper = static_cast<int>(rez);
    ship.LoadOper(p);
    QCOMPARE(ship.GetOperID(), -1);
    QCOMPARE(ship.header("OperVid").toInt(), 1);
    QCOMPARE(ship.header("id_OperParent").toInt(), rez);
    QCOMPARE(ship.lines().recordCount(), 2);
    QCOMPARE(ship.lines().aggregate("SUM(AmountOper)").toDouble(), 70.0);
    ship.operCur = Value(1);
    ship.operCurName = QStringLiteral("RUB");
    QVERIFY(ship.StoreOper());
    ClientDataSet rezLines;
    rezLines.setProvider(DM->rsCA, "dsOperWare201");
    rezLines.setParam("@id_Oper", Value(rez));
    rezLines.setParam("@Mode", Value(0));
    rezLines.open();
    QCOMPARE(rezLines.aggregate("SUM(AmountOperBaseMS_2)").toDouble(), 70.0);
    QCOMPARE(serverStock(Sugar), 40.0);
}

// What the editor showed as the receipt's sum and as the stock it adds is what the server's postings hold.
void tst_OperWareModel::postingsEqualWhatTheEditorShowed() {
    const double before = serverStock(Water);
    OperWareModel m(*DM);
    fill(m, true, Supplier, {{Water, "Вода минеральная", 12, 35.5}, {Water, "Вода минеральная", 3, 30}},
         Value(1), QStringLiteral("RUB"));
    const double shownSum = m.GetPaySumm().toDouble();
    const double shownAmount = m.lines().aggregate("SUM(AmountOper)").toDouble();
    QVERIFY(m.StoreOper());
    QCOMPARE(serverStock(Water) - before, shownAmount);
    const double posted =
        f.server
            ->scalar("SELECT -TOTAL(Summ_m4) / 10000.0 FROM v_PostMoney WHERE id_Oper = ? AND ObjKind = 'C'",
                     {Value(m.GetOperID())})
            .toDouble();
    QCOMPARE(posted, shownSum);
}

// Catches the pass over a sale's lines giving a line another ware's cost, or none, now that the costs of
// every line come in one request.
void tst_OperWareModel::saleLinesTakeTheCostOfTheirOwnWare() {
    OperWareModel m(*DM);
    fill(m, false, Buyer,
         {{Juice, "Сок яблочный", 2, 120}, {Sugar, "Сахар", 3, 95}, {Juice, "Сок яблочный", 1, 120}},
         Value(1), QStringLiteral("RUB"));
    QVERIFY(m.StoreOper());
    OperWareModel again(*DM);
    TOperParamz p;
    p.id_Oper = static_cast<int>(m.GetOperID());
    again.LoadOper(p);
    ClientDataSet& ds = again.lines();
    QCOMPARE(ds.recordCount(), 3);
    QSet<double> costs;
    for (ds.first(); !ds.eof(); ds.next()) {
        Value price, extra;
        double stock = 0;
        QCOMPARE(DM->GetDefPrice(ds.fieldByName("id_Goods")->value().toInt(), Value(OperFixture::Warehouse),
                                 price, extra, stock),
                 1);
        QVERIFY(price.toDouble() > 0);
        QCOMPARE(ds.fieldByName("PriceInv")->value().toDouble(), price.toDouble());
        costs.insert(price.toDouble());
    }
    QCOMPARE(costs.size(), 2);
}

// A line without a coefficient holds one base unit: its default price is the base unit's, not 0.
void tst_OperWareModel::emptyCoefficientCountsAsOne() {
    OperWareModel m(*DM);
    TOperParamz p;
    m.LoadOper(p);
    m.setType(1);
    m.setOwnObject(mainWarehouse());
    TSelectedObj other = mainWarehouse();
    bool ask = false;
    m.setOtherObject(other, ask); // a transfer: an inner move at default prices
    OperWareLines rules(m);
    rules.putWare(Value(Sugar), QStringLiteral("Сахар"), false);
    rules.setCell(QStringLiteral("RealKoef"), Value());
    m.LinePrice(false);
    QVERIFY(m.FInnerMove);
    QCOMPARE(m.lines().fieldByName("PriceOper")->value().toDouble(), 60.0);
}

// "Рассчитать сумму операции" on a line without an amount gives the line the sum as its price instead of
// dividing by zero.
void tst_OperWareModel::offsetPriceOfALineWithoutAmount() {
    OperWareModel m(*DM);
    fill(m, true, Supplier, {{Sugar, "Сахар", 0, 1}, {Flour, "Мука пшеничная", 4, 1}}, Value(Usd),
         QStringLiteral("USD"));
    OperWareLines rules(m);
    m.lines().first();
    rules.setCell(QStringLiteral("SummSys"), Value(25.0));
    m.lines().last();
    rules.setCell(QStringLiteral("SummSys"), Value(25.0));
    // Settlement rate 2, offset rate 4: k = 0.5; a line's price = round(SummSys / k) / amount.
    rules.calcOffsetAll(0.5, true);
    m.lines().first();
    QCOMPARE(m.lines().fieldByName("PriceOper")->value().toDouble(), 50.0);
    m.lines().last();
    QCOMPARE(m.lines().fieldByName("PriceOper")->value().toDouble(), 12.5);
    // And the other way, halves to even: 0.25 * 0.5 = 0.125 -> 0.12.
    rules.setCell(QStringLiteral("PriceOper"), Value(0.0625));
    rules.calcOffsetLine(0.5, false);
    QCOMPARE(m.lines().fieldByName("SummSys")->value().toDouble(), 0.12);
}

// "Отоварить" loads without writing; the ware is made with the save, in its transaction, and a refused
// save leaves no ware behind.
void tst_OperWareModel::oneWareIsCreatedWithTheSaveOnly() {
    const qint64 wares = f.count("SELECT COUNT(*) FROM PL_Goods");
    auto load = [](OperWareModel& m) {
        TOperParamz p;
        p.id_Oper = 4; // the payment to the supplier, 40 roubles
        p.IsCopy = true;
        p.OneWare = true;
        m.LoadOper(p);
    };
    {
        OperWareModel m(*DM);
        load(m);
        QCOMPARE(f.count("SELECT COUNT(*) FROM PL_Goods"), wares);
        QCOMPARE(m.lines().recordCount(), 1);
        QCOMPARE(m.header("id_Warehouse").toInt(), OperFixture::Warehouse);
        // The server refuses a line whose ware belongs to another business: nothing stays.
        m.oneWare.WareCategory = 4;
        QVERIFY_THROWS_EXCEPTION(Error, m.StoreOper());
        QCOMPARE(f.count("SELECT COUNT(*) FROM PL_Goods"), wares);
        QVERIFY(m.lines().fieldByName("id_Goods")->value().isNull());
    }
    OperWareModel m(*DM);
    load(m);
    QVERIFY(m.StoreOper());
    QCOMPARE(f.count("SELECT COUNT(*) FROM PL_Goods"), wares + 1);
    QCOMPARE(f.count("SELECT COUNT(*) FROM op_OperWare w JOIN PL_Goods g ON g.id_Goods = w.id_Goods "
                     "WHERE w.id_Oper = ? AND g.id_Ctg_Goods = 3756 AND g.id_Measure = 99",
                     {m.GetOperID()}),
             qint64(1));
}

// A line's sum, computed for every line read and again for a line edited: amount times price, the price
// alone where the amount is none or nought, none without a price; a reservation's line shows what is still
// to be written out of it. Catches the calculation reading another field's or another line's cells.
// A sale line just added with «Добавить товар» showed its price as its sum and in the total under an empty
// amount; it shows the one unit it is priced for, and another ware put over it keeps the amount typed.
void tst_OperWareModel::addedWareShowsTheAmountItIsPricedFor() {
    OperWareModel m(*DM);
    TOperParamz p;
    m.LoadOper(p);
    m.setType(1);
    m.setOwnObject(mainWarehouse());
    bool ask = false;
    m.setOtherObject(repr(Buyer), ask);
    OperWareLines rules(m);
    rules.putWare(Value(Sugar), QStringLiteral("Сахар"), false);
    ClientDataSet& ds = m.lines();
    const double price = ds.fieldByName("PriceOper")->value().toDouble();
    QVERIFY(price > 0);
    QCOMPARE(ds.fieldByName("AmountOper")->value().toDouble(), 1.0);
    QCOMPARE(ds.fieldByName("SummOper2")->value().toDouble(), price);
    QCOMPARE(m.GetPaySumm().toDouble(), price);
    rules.setCell(QStringLiteral("AmountOper"), Value(3.0));
    rules.putWare(Value(Juice), QStringLiteral("Сок яблочный"), true);
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.fieldByName("AmountOper")->value().toDouble(), 3.0);
    QCOMPARE(ds.fieldByName("SummOper2")->value().toDouble(),
             3.0 * ds.fieldByName("PriceOper")->value().toDouble());
}

void tst_OperWareModel::lineSumsAsReadAndAsEdited() {
    OperWareModel m(*DM);
    fill(m, true, Supplier,
         {{Sugar, "Сахар", 2, 1.5},
          {Flour, "Мука пшеничная", 0, 4},
          {Juice, "Сок яблочный", 3, 2},
          {Water, "Вода минеральная", 5, 7}},
         Value(1), QStringLiteral("RUB"));
    QVERIFY(m.StoreOper());
    const qint64 id = m.GetOperID();
    f.server->execute("UPDATE op_OperWare SET AmountOper = NULL WHERE id_Oper = ? AND id_Goods = ?",
                      {Value(id), Value(Water)});
    f.server->execute("UPDATE op_OperWare SET PriceOper_m4 = NULL WHERE id_Oper = ? AND id_Goods = ?",
                      {Value(id), Value(Juice)});

    OperWareModel again(*DM);
    TOperParamz p;
    p.id_Oper = static_cast<int>(id);
    again.LoadOper(p);
    ClientDataSet& ds = again.lines();
    const auto rowOf = [&ds](qint64 goods) {
        for (int r = 0; r < ds.visibleRowCount(); ++r)
            if (ds.valueAt(r, ds.fieldIndex("id_Goods")).toInt() == goods)
                return r;
        return -1;
    };
    const auto sum = [&](qint64 goods) { return ds.valueAt(rowOf(goods), ds.fieldIndex("SummOper2")); };
    QCOMPARE(ds.recordCount(), 4);
    QCOMPARE(sum(Sugar).toDouble(), 3.0);
    QCOMPARE(sum(Flour).toDouble(), 4.0);
    QVERIFY(sum(Juice).isNull());
    QCOMPARE(sum(Water).toDouble(), 7.0);

    const auto edit = [&](qint64 goods, const char* field, const Value& v) {
        ds.setCurrentRow(rowOf(goods));
        ds.edit();
        ds.fieldByName(field)->setValue(v);
        ds.post();
    };
    edit(Juice, "PriceOper", Value(2.5));
    edit(Sugar, "AmountOper", Value());
    edit(Flour, "AmountOper", Value(2.0));
    QCOMPARE(sum(Juice).toDouble(), 7.5);
    QCOMPARE(sum(Sugar).toDouble(), 1.5);
    QCOMPARE(sum(Flour).toDouble(), 8.0);
    QCOMPARE(again.GetPaySumm().toDouble(), 7.5 + 1.5 + 8.0 + 7.0);

    OperWareModel rez(*DM);
    TOperParamz r;
    r.IsRez = true;
    rez.LoadOper(r);
    rez.setOwnObject(mainWarehouse());
    bool ask = false;
    rez.setOtherObject(repr(Buyer), ask);
    OperWareLines rules(rez);
    rules.putWare(Value(Flour), QStringLiteral("Мука пшеничная"), false);
    rules.setCell(QStringLiteral("AmountOper"), Value(20.0));
    rules.setCell(QStringLiteral("PriceOper"), Value(3.0));
    rez.operCur = Value(1);
    rez.operCurName = QStringLiteral("RUB");
    QVERIFY(rez.StoreOper());
    OperWareModel shown(*DM);
    r.id_Oper = static_cast<int>(rez.GetOperID());
    shown.LoadOper(r);
    QCOMPARE(shown.lines().recordCount(), 1);
    QCOMPARE(shown.lines().fieldByName("SummOper2")->value().toDouble(), 60.0);
    QCOMPARE(shown.lines().fieldByName("delta")->value().toDouble(), 20.0);
}

// The operation's extra values are read before its header: a place of the same business picked afterwards
// (the frame loads the business's values then) keeps them, not the business's empty ones.
void tst_OperWareModel::extraValuesKeptWhenThePlaceStaysInItsBusiness() {
    f.server->execute("INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, StrVal) VALUES (3, 2, 1, ?)",
                      {QStringLiteral("Договор 5")});
    OperWareModel m(*DM);
    TOperParamz p;
    p.id_Oper = 3;
    m.LoadOper(p);
    ClientDataSet& ext = m.ext.cdsExtData;
    const auto contract = [&ext] {
        return ext.locate("Type;NumPrm", {2, 1}) ? ext.fieldByName("StrVal")->value() : Value();
    };
    QCOMPARE(contract().toString(), QStringLiteral("Договор 5"));
    m.ext.LoadExtDataVal(Value(), m.header("id_business"));
    QCOMPARE(contract().toString(), QStringLiteral("Договор 5"));
}

void tst_OperWareModel::correctedReceiptCostsItsNewPrice_data() {
    QTest::addColumn<bool>("dollars");
    QTest::addColumn<bool>("atRiverside");
    QTest::addColumn<ReceiptEdit>("edit");
    QTest::addColumn<QString>("corrected");
    QTest::newRow("price") << false << false << ReceiptEdit([](OperWareModel&, OperWareLines& rules) {
        rules.setCell(QStringLiteral("PriceOper"), Value(50.0));
    }) << "50.0/5000.0";
    // Ten packs of ten at 500 a pack.
    QTest::newRow("measure") << false << false << ReceiptEdit([](OperWareModel&, OperWareLines& rules) {
        double price = 0;
        rules.setMeasure(Value(100), QStringLiteral("упак"), 10.0, price);
        rules.setCell(QStringLiteral("AmountOper"), Value(10.0));
        rules.setCell(QStringLiteral("PriceOper"), Value(500.0));
    }) << "500.0/5000.0";
    QTest::newRow("warehouse") << false << true << ReceiptEdit([](OperWareModel& m, OperWareLines& rules) {
        m.setOwnObject(mainWarehouse());
        rules.setCell(QStringLiteral("PriceOper"), Value(50.0));
    }) << "50.0/5000.0";
    // 0,50 dollars at the demo's 91 are 45,50 roubles; at 100, 50.
    QTest::newRow("rate") << true << false << ReceiptEdit([](OperWareModel& m, OperWareLines&) {
        m.setHeader("RateOper", Value(100.0));
        m.postHeader();
    }) << "50.0/5000.0";
}

// Catches a reopened receipt saved with the cost of its first save: 100 pieces of water at 45,50 corrected
// to 50 a piece; the archive then costs it 5 000, the editor of the next sale shows 50 and stores 30 pieces
// at 1 500, and 70 pieces at 50 are left.
void tst_OperWareModel::correctedReceiptCostsItsNewPrice() {
    QFETCH(bool, dollars);
    QFETCH(bool, atRiverside);
    QFETCH(ReceiptEdit, edit);
    QFETCH(QString, corrected);
    f.server->execute("INSERT INTO WH_WareHouse (id_Warehouse, id_business, Name, NameKey) "
                      "VALUES (9801, 1, 'Склад на Заречной', 'СКЛАД НА ЗАРЕЧНОЙ')");
    qint64 id = -1;
    {
        OperWareModel m(*DM);
        fill(m, true, Supplier, {{Water, "Вода минеральная", 100, dollars ? 0.5 : 45.5}},
             Value(dollars ? Usd : 1), dollars ? QStringLiteral("USD") : QStringLiteral("RUB"));
        if (atRiverside)
            m.setOwnObject(riverside());
        QVERIFY(m.StoreOper());
        id = m.GetOperID();
    }
    const QString stored =
        QStringLiteral("SELECT PriceInv || '/' || CRN_OperSum_Inv FROM v_ArcRow WHERE id_Oper = ?");
    QCOMPARE(f.server->scalar(stored, {Value(id)}).toString(), QStringLiteral("45.5/4550.0"));
    {
        OperWareModel m(*DM);
        TOperParamz p;
        p.id_Oper = static_cast<int>(id);
        m.LoadOper(p);
        OperWareLines rules(m);
        edit(m, rules);
        QVERIFY(m.StoreOper());
    }
    QCOMPARE(f.server->scalar(stored, {Value(id)}).toString(), corrected);

    OperWareModel sale(*DM);
    fill(sale, false, Buyer, {{Water, "Вода минеральная", 30, 95}}, Value(1), QStringLiteral("RUB"));
    QCOMPARE(sale.lines().fieldByName("PriceInv")->value(), Value(50.0));
    QVERIFY(sale.StoreOper());
    QCOMPARE(f.server->scalar(stored, {Value(sale.GetOperID())}).toString(), QStringLiteral("50.0/1500.0"));
    Value price, extra;
    double stock = 0;
    DM->GetDefPrice(Water, Value(OperFixture::Warehouse), price, extra, stock);
    QCOMPARE(stock, 70.0);
    QCOMPARE(price.toDouble(), 50.0);
}

using SaleEdit = std::function<void(OperWareModel&)>;

void tst_OperWareModel::storedSaleShowsItsCostTillItsLineIsEdited_data() {
    QTest::addColumn<SaleEdit>("edit");
    QTest::newRow("amount 10 made 12") << SaleEdit(
        [](OperWareModel& m) { OperWareLines(m).setCell(QStringLiteral("AmountOper"), Value(12.0)); });
    QTest::newRow("price") << SaleEdit(
        [](OperWareModel& m) { OperWareLines(m).setCell(QStringLiteral("PriceOper"), Value(99.0)); });
    QTest::newRow("currency") << SaleEdit(
        [](OperWareModel& m) { m.setOperCurrency(Value(Usd), QStringLiteral("USD")); });
    QTest::newRow("another buyer") << SaleEdit([](OperWareModel& m) {
        bool ask = false;
        m.setOtherObject(repr(Supplier), ask);
    });
}

// Catches a stored sale's «Себест.» shown as the warehouse's average now (82,11) instead of the cost the
// archive holds (40), and an edited sale showing a cost other than the one its save stores: water came in at
// 40 three days back and 10 left in a sale two days back; today 100 more came in at 120. A receipt of 100 at
// 200 dated three days back then makes the sale's day 120 a piece: the sale keeps its 40 till it is edited,
// and the save costs its edited line 120.
void tst_OperWareModel::storedSaleShowsItsCostTillItsLineIsEdited() {
    QFETCH(SaleEdit, edit);
    using namespace warecost;
    QVERIFY(storeWater(true, OperFixture::Warehouse, 100, 40, 3) > 0);
    const qint64 sale = storeWater(false, OperFixture::Warehouse, 10, 95, 2);
    QVERIFY(sale > 0);
    QVERIFY(storeWater(true, OperFixture::Warehouse, 100, 120, 0) > 0);
    QCOMPARE(archivedCost(*f.server, sale), QStringLiteral("40"));
    Value price, extra;
    double stock = 0;
    DM->GetDefPrice(Water, Value(OperFixture::Warehouse), price, extra, stock);
    QCOMPARE(cents(price), QStringLiteral("82.11"));
    QVERIFY(storeWater(true, OperFixture::Warehouse, 100, 200, 3) > 0);
    QCOMPARE(archivedCost(*f.server, sale), QStringLiteral("40"));
    {
        OperWareModel m(*DM);
        openStored(m, sale);
        QCOMPARE(shownCost(m), QStringLiteral("40"));
        QCOMPARE(m.lines().changeCount(), 0);
        edit(m);
        QCOMPARE(shownCost(m), QStringLiteral("120"));
        QVERIFY(m.StoreOper());
    }
    QCOMPARE(archivedCost(*f.server, sale), QStringLiteral("120"));
    OperWareModel again(*DM);
    openStored(again, sale);
    QCOMPARE(shownCost(again), QStringLiteral("120"));
}

// Catches a sale moved to another warehouse showing a figure its save does not store: at the riverside
// warehouse 50 came in at 60 three days back and 50 at 100 today, so the sale of two days back moved there
// costs 60, the average of its day without its own line, not today's 80; reopened it shows the same.
void tst_OperWareModel::saleMovedToAnotherWarehouseShowsWhatItIsStoredWith() {
    using namespace warecost;
    addRiverside(*f.server);
    QVERIFY(storeWater(true, OperFixture::Warehouse, 100, 40, 3) > 0);
    QVERIFY(storeWater(true, Riverside, 50, 60, 3) > 0);
    const qint64 sale = storeWater(false, OperFixture::Warehouse, 10, 95, 2);
    QVERIFY(sale > 0);
    QVERIFY(storeWater(true, Riverside, 50, 100, 0) > 0);
    {
        OperWareModel m(*DM);
        openStored(m, sale);
        QCOMPARE(shownCost(m), QStringLiteral("40"));
        m.setOwnObject(warehouse(Riverside));
        QCOMPARE(shownCost(m), QStringLiteral("60"));
        QVERIFY(m.StoreOper());
    }
    QCOMPARE(archivedCost(*f.server, sale), QStringLiteral("60"));
    OperWareModel again(*DM);
    openStored(again, sale);
    QCOMPARE(shownCost(again), QStringLiteral("60"));
}

// Catches a new sale on an operating day two days back shown today's average (80) where the save stores
// that day's (40): water came in at 40 three days back and at 120 today. A copy of the stored sale is a new
// operation of the same day.
void tst_OperWareModel::newSaleOnADayBackShowsThatDaysAverage() {
    using namespace warecost;
    QVERIFY(storeWater(true, OperFixture::Warehouse, 100, 40, 3) > 0);
    QVERIFY(storeWater(true, OperFixture::Warehouse, 100, 120, 0) > 0);
    openDayBack(*f.server, 2);
    OperWareModel m(*DM);
    fill(m, false, Buyer, {{Water, "Вода минеральная", 10, 95}}, Value(1), QStringLiteral("RUB"));
    QCOMPARE(shownCost(m), QStringLiteral("40"));
    QVERIFY(m.StoreOper());
    QCOMPARE(archivedCost(*f.server, m.GetOperID()), QStringLiteral("40"));
    OperWareModel copy(*DM);
    TOperParamz p;
    p.id_Oper = static_cast<int>(m.GetOperID());
    p.IsCopy = true;
    copy.LoadOper(p);
    QCOMPARE(shownCost(copy), QStringLiteral("40"));
}

// Catches a receipt's «Себест.» left at the cost it was stored with after its price or currency changed:
// the save costs an incoming line its price at the operation's rate (0,50 dollars at the demo's 91 are
// 45,50; 0,60 are 54,60), and a currency whose rate only the save takes shows none.
void tst_OperWareModel::receiptCostFollowsItsPriceAndCurrency() {
    using warecost::archivedCost;
    qint64 id = -1;
    {
        OperWareModel m(*DM);
        fill(m, true, Supplier, {{Water, "Вода минеральная", 100, 0.5}}, Value(Usd), QStringLiteral("USD"));
        QVERIFY(m.StoreOper());
        id = m.GetOperID();
    }
    QCOMPARE(archivedCost(*f.server, id), QStringLiteral("45.5"));
    {
        OperWareModel m(*DM);
        openStored(m, id);
        QCOMPARE(shownCost(m), QStringLiteral("45.5"));
        OperWareLines(m).setCell(QStringLiteral("PriceOper"), Value(0.6));
        QCOMPARE(shownCost(m), QStringLiteral("54.6"));
        QVERIFY(m.StoreOper());
    }
    QCOMPARE(archivedCost(*f.server, id), QStringLiteral("54.6"));
    OperWareModel m(*DM);
    openStored(m, id);
    QCOMPARE(shownCost(m), QStringLiteral("54.6"));
    m.setOperCurrency(Value(Eur), QStringLiteral("EUR"));
    QCOMPARE(shownCost(m), QStringLiteral("Null"));
    m.setOperCurrency(Value(1), QStringLiteral("RUB"));
    QCOMPARE(shownCost(m), QStringLiteral("0.6"));
    QVERIFY(m.StoreOper());
    QCOMPARE(archivedCost(*f.server, id), QStringLiteral("0.6"));
}

RAVEL_TEST_GUILESS_MAIN(tst_OperWareModel)

} // namespace tst_operwaremodel

#include "tst_operwaremodel.moc"
