#include "core/TDM.h"
#include "operations/ware/model/OperWareFFFModel.h"
#include "operations/ware/model/OperWareLines.h"
#include "operations/ware/model/OperWareModel.h"
#include "tests/operations/OperFixture.h"
#include "tests/operations/WareCostFixture.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_operwaresaves {

using namespace ravel;
using namespace ravel::test;

// A stored ware operation reopened in the editor's model, changed and saved in its one exchange with the
// server ("BeginTruns", "OP_OperEdit_v2", the "dsOperWare" packet, "CommitTrans"), against the stand-in
// server: every change the server re-costs the lines on saves, each line with the cost worked by hand.
//
// Rye of its own: at the main warehouse 100 kg at 50, at the riverside one 100 kg at 80; oats at the main
// one 100 kg at 20. The sale: 10 kg of rye at 95 from the main warehouse to the buyer (cost 50). The
// receipt: 10 kg of rye at 40 into the main warehouse from the supplier (its price).

constexpr qint64 Rye = 9701;
constexpr qint64 Oats = 9702;
constexpr qint64 Bag = 9501; // 50 kg
constexpr qint64 Riverside = warecost::Riverside;
constexpr qint64 Buyer = 1;
constexpr qint64 Supplier = 2;
constexpr qint64 Rub = 1;
constexpr qint64 Usd = 2;

using warecost::warehouse;
constexpr auto repr = warecost::representative;

// A change made in the reopened editor.
using Change = std::function<void(OperWareModel&, OperWareLines&)>;

class tst_OperWareSaves : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { f.stop(); }

    void changeSavedWithItsLines_data();
    void changeSavedWithItsLines();
    void openingBalanceRateAndMeasureSavedTogether();

private:
    // A new operation of one line of goods at the warehouse, stored; its id.
    qint64 store(bool incoming, qint64 place, qint64 other, qint64 goods, double amount, double price,
                 bool dollars = false) {
        OperWareModel m(*DM);
        TOperParamz p;
        m.LoadOper(p);
        m.setType(incoming ? 0 : 1);
        m.setOwnObject(warehouse(place));
        bool ask = false;
        m.setOtherObject(repr(other), ask);
        OperWareLines rules(m);
        rules.putWare(Value(goods), goods == Oats ? QStringLiteral("Овёс") : QStringLiteral("Рожь"), false);
        rules.setCell(QStringLiteral("AmountOper"), Value(amount));
        rules.setCell(QStringLiteral("PriceOper"), Value(price));
        m.operCur = Value(dollars ? Usd : Rub);
        m.operCurName = dollars ? QStringLiteral("USD") : QStringLiteral("RUB");
        if (!m.StoreOper())
            return -1;
        return m.GetOperID();
    }
    // "unit cost/sum at cost" of the operation's archive row.
    QString stored(qint64 id) {
        return f.server
            ->scalar("SELECT PriceInv || '/' || CRN_OperSum_Inv FROM v_ArcRow WHERE id_Oper = ?", {Value(id)})
            .toString();
    }

    OperFixture f;
};

void tst_OperWareSaves::init() {
    f.start();
    f.server->execute("INSERT INTO PL_Measure (id_Measure, Name, NameKey, ShortName, id_BaseMeasure, Koef) "
                      "VALUES (9501, 'мешок', 'МЕШОК', 'меш', 1, 50)");
    f.server->execute("INSERT INTO PL_MeasureBsn (id_Measure, id_business) VALUES (9501, 1)");
    f.server->execute("INSERT INTO PL_Goods (id_Goods, id_business, id_Ctg_Goods, Name, NameKey, id_Measure) "
                      "VALUES (9701, 1, 2, 'Рожь', 'РОЖЬ', 1), (9702, 1, 2, 'Овёс', 'ОВЁС', 1)");
    f.server->execute("INSERT INTO WH_WareHouse (id_Warehouse, id_business, Name, NameKey) "
                      "VALUES (9801, 1, 'Склад на Заречной', 'СКЛАД НА ЗАРЕЧНОЙ')");
    QVERIFY(store(true, OperFixture::Warehouse, Supplier, Rye, 100, 50) > 0);
    QVERIFY(store(true, Riverside, Supplier, Rye, 100, 80) > 0);
    QVERIFY(store(true, OperFixture::Warehouse, Supplier, Oats, 100, 20) > 0);
}

void tst_OperWareSaves::changeSavedWithItsLines_data() {
    QTest::addColumn<bool>("incoming");
    QTest::addColumn<bool>("dollars");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("after");
    const Change riverside = [](OperWareModel& m, OperWareLines&) { m.setOwnObject(warehouse(Riverside)); };
    const Change turned = [](OperWareModel& m, OperWareLines&) { m.setType(m.typeIndex == 0 ? 1 : 0); };
    const Change rate = [](OperWareModel& m, OperWareLines&) {
        m.setHeader("RateOper", Value(100.0));
        m.postHeader();
    };
    // 0,50 dollars at the demo's 91 a dollar.
    const Change dollar = [](OperWareModel& m, OperWareLines& rules) {
        m.operCur = Value(Usd);
        m.operCurName = QStringLiteral("USD");
        rules.setCell(QStringLiteral("PriceOper"), Value(0.5));
    };
    const Change otherRepr = [](OperWareModel& m, OperWareLines&) {
        bool ask = false;
        m.setOtherObject(repr(m.typeIndex == 0 ? Buyer : Supplier), ask);
    };
    // Two tenths of a bag of 50 kg, at 2 000 a bag.
    const Change bags = [](OperWareModel&, OperWareLines& rules) {
        double price = 0;
        rules.setMeasure(Value(Bag), QStringLiteral("меш"), 50.0, price);
        rules.setCell(QStringLiteral("AmountOper"), Value(0.2));
        rules.setCell(QStringLiteral("PriceOper"), Value(2000.0));
    };
    const Change oats = [](OperWareModel&, OperWareLines& rules) {
        rules.putWare(Value(Oats), QStringLiteral("Овёс"), true);
        rules.setCell(QStringLiteral("PriceOper"), Value(45.0));
    };
    const Change price = [](OperWareModel&, OperWareLines& rules) {
        rules.setCell(QStringLiteral("PriceOper"), Value(45.0));
    };
    const Change amount = [](OperWareModel&, OperWareLines& rules) {
        rules.setCell(QStringLiteral("AmountOper"), Value(12.0));
    };
    QTest::newRow("place, sale") << false << false << riverside << "80.0/800.0";
    QTest::newRow("place, receipt") << true << false << riverside << "40.0/400.0";
    // A sale turned into a receipt costs its price; a receipt turned into a return the main warehouse's
    // average without it.
    QTest::newRow("direction, sale") << false << false << turned << "95.0/950.0";
    QTest::newRow("direction, receipt") << true << false << turned << "50.0/500.0";
    // Sold at 1 dollar, received at 0,50 at 91.
    QTest::newRow("rate, sale") << false << true << rate << "50.0/500.0";
    QTest::newRow("rate, receipt") << true << true << rate << "50.0/500.0";
    QTest::newRow("currency, sale") << false << false << dollar << "50.0/500.0";
    QTest::newRow("currency, receipt") << true << false << dollar << "45.5/455.0";
    QTest::newRow("representative, sale") << false << false << otherRepr << "50.0/500.0";
    QTest::newRow("representative, receipt") << true << false << otherRepr << "40.0/400.0";
    QTest::newRow("measure, sale") << false << false << bags << "2500.0/500.0";
    QTest::newRow("measure, receipt") << true << false << bags << "2000.0/400.0";
    QTest::newRow("ware, sale") << false << false << oats << "20.0/200.0";
    QTest::newRow("ware, receipt") << true << false << oats << "45.0/450.0";
    QTest::newRow("price, sale") << false << false << price << "50.0/500.0";
    QTest::newRow("price, receipt") << true << false << price << "45.0/450.0";
    QTest::newRow("amount, sale") << false << false << amount << "50.0/600.0";
    QTest::newRow("amount, receipt") << true << false << amount << "40.0/480.0";
    // Moved away and saved, then back and saved again: the main warehouse's average again.
    QTest::newRow("place and back, sale") << false << false << Change([](OperWareModel& m, OperWareLines&) {
        m.setOwnObject(warehouse(Riverside));
        QVERIFY(m.StoreOper());
        m.setOwnObject(warehouse(OperFixture::Warehouse));
    }) << "50.0/500.0";
}

// Catches a save refused with «Ошибка при сохранении перечня товаров: Запись изменена или удалена другим
// пользователем.» though no one else touched the operation (the server re-costed the lines for the new
// header and then found its own cost where the editor's read one stood), and a line stored with the cost
// the editor showed instead of the server's.
void tst_OperWareSaves::changeSavedWithItsLines() {
    QFETCH(bool, incoming);
    QFETCH(bool, dollars);
    QFETCH(Change, change);
    QFETCH(QString, after);
    const qint64 id =
        incoming ? store(true, OperFixture::Warehouse, Supplier, Rye, 10, dollars ? 0.5 : 40, dollars)
                 : store(false, OperFixture::Warehouse, Buyer, Rye, 10, dollars ? 1 : 95, dollars);
    QVERIFY(id > 0);
    QCOMPARE(stored(id), incoming ? (dollars ? QStringLiteral("45.5/455.0") : QStringLiteral("40.0/400.0"))
                                  : QStringLiteral("50.0/500.0"));
    OperWareModel m(*DM);
    TOperParamz p;
    p.id_Oper = static_cast<int>(id);
    m.LoadOper(p);
    OperWareLines rules(m);
    change(m, rules);
    try {
        QVERIFY(m.StoreOper());
    } catch (const Error& e) {
        QFAIL(qPrintable(e.message()));
    }
    QCOMPARE(stored(id), after);
}

// Catches the same refusal in the opening balance's editor, whose lines keep their stored cost: the rate
// saved first re-costs the line, whose cost the new measure then sends scaled from the one read. 10 kg at
// 0,50 dollars at 91 made two tenths of a bag at 25 dollars at 100: 2 500 a bag.
void tst_OperWareSaves::openingBalanceRateAndMeasureSavedTogether() {
    qint64 id = -1;
    {
        OperWareFFFModel m(*DM);
        m.LoadOper(TOperParamz());
        m.setWarehouse(warehouse(OperFixture::Warehouse));
        QVERIFY(m.putWare(Value(Rye), QStringLiteral("Рожь"), false));
        m.setCell(QStringLiteral("AmountOper"), Value(10.0));
        m.setCell(QStringLiteral("PriceOper"), Value(0.5));
        m.operCur = Value(Usd);
        m.operCurName = QStringLiteral("USD");
        QVERIFY(m.StoreOper());
        id = m.GetOperID();
    }
    QVERIFY(id > 0);
    QCOMPARE(stored(id), QStringLiteral("45.5/455.0"));
    OperWareFFFModel m(*DM);
    TOperParamz p;
    p.id_Oper = static_cast<int>(id);
    m.LoadOper(p);
    m.setHeader("RateOper", Value(100.0));
    if (m.setMeasure(Value(Bag), QStringLiteral("меш"), 50.0))
        m.applyMeasureRatio();
    m.setCell(QStringLiteral("AmountOper"), Value(0.2));
    try {
        QVERIFY(m.StoreOper());
    } catch (const Error& e) {
        QFAIL(qPrintable(e.message()));
    }
    QCOMPARE(stored(id), QStringLiteral("2500.0/500.0"));
}

RAVEL_TEST_GUILESS_MAIN(tst_OperWareSaves)

} // namespace tst_operwaresaves

#include "tst_operwaresaves.moc"
