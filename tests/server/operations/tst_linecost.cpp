#include "common/Names.h"
#include "common/PackedRecordLayouts.h"
#include "tests/support/OpSaveFixture.h"
#include "tests/support/TestMain.h"

namespace tst_linecost {

using namespace ravel;
using Fx = test::OpSaveFixture;

// A line's cost ("PriceInv") follows what its operation is made of, whoever saves it: a receipt corrected
// through the editor's own calls (its line read and sent back with the stored cost) or through its header
// alone, then a sale; every figure built on the cost is checked against one worked out by hand.

constexpr qint64 Rye = 9701;       // a ware of its own, so the demo's stock stays out of the figures
constexpr qint64 Oats = 9702;      // another
constexpr qint64 Bag = 9501;       // "мешок" of 50 kg
constexpr qint64 Riverside = 9801; // a second warehouse of the trade business
constexpr qint64 Buyer = 1;        // representative of the buyer
constexpr qint64 Supplier = 2;     // representative of the supplier
constexpr qint64 Kg = 1;
constexpr qint64 Day = 86400000;

using Edit = std::function<void(SocketConnection&, qint64)>;
// A header change sent by "OP_OperEdit_v2".
using HeadEdit = std::function<void(QVector<Value>&)>;
using Cells = QVector<std::pair<QString, Value>>;
// How a sale dated in the past reaches the server (the operation, its line).
using Road = std::function<qint64(SocketConnection&)>;

class tst_LineCost : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { fx.server.reset(); }

    void correctedReceiptCostsWhatItsPriceNowIs_data();
    void correctedReceiptCostsWhatItsPriceNowIs();
    void outgoingLineFollowsItsPlace();
    void movedOutgoingLineTakesTheAverageOfItsDay();
    void sentCostIsNeverKept();
    void savedWithItsLinesInOneExchange_data();
    void savedWithItsLinesInOneExchange();
    void saleDatedInThePastCostsItsDay_data();
    void saleDatedInThePastCostsItsDay();
    void anotherSessionsChangeIsNamed();
    void restoredLineKeepsItsArchivedCost();
    void laterSaleKeepsItsCostUntilItsLinesAreSaved();

private:
    static QVector<Value> wareArgs(bool in, qint64 warehouse, const Value& repr) {
        QVector<Value> a = Fx::addArgs();
        a[0] = 1;
        a[3] = in;
        a[5] = Value();
        a[10] = repr;
        a[11] = Value();
        a[13] = warehouse;
        a[19] = repr.isNull() ? Value(-1) : Value(0);
        a[28] = in ? "Закупка" : "Продажа";
        return a;
    }
    // Saved as the editor saves: header and lines in one held transaction.
    qint64 save(SocketConnection& c, const QVector<Value>& head, double amount, double price,
                const Value& cost = Value(), qint64 goods = Rye) {
        c.call("BeginTruns");
        const qint64 id = fx.add(c, head);
        ClientDataSet lines;
        Fx::openLines(lines, c, -1);
        Fx::appendLine(lines, id, goods, amount, price);
        if (!cost.isNull()) {
            lines.edit();
            lines.fieldByName("PriceInv")->setValue(cost);
            lines.post();
        }
        const int errors = lines.applyUpdates(0);
        c.call("CommitTrans");
        return errors == 0 ? id : -1;
    }
    // The line as the editor reads it, changed in the given cells and sent back with the cost it was read
    // with.
    static void editLine(SocketConnection& c, qint64 id,
                         const QVector<std::pair<const char*, Value>>& cells) {
        ClientDataSet lines;
        Fx::openLines(lines, c, id);
        const Value read = lines.fieldByName("PriceInv")->value();
        lines.edit();
        lines.fieldByName("PriceInv")->setValue(read);
        for (const auto& [name, v] : cells)
            lines.fieldByName(QString::fromLatin1(name))->setValue(v);
        lines.post();
        QCOMPARE(lines.applyUpdates(0), 0);
    }
    // The editor's price of a line going out of the warehouse: the average cost of one base unit there.
    static double defaultPrice(SocketConnection& c, qint64 warehouse) {
        QVector<Value> args{Rye, warehouse, Value(), Value(), 0.0};
        return c.call(names::method::PL_GetDefPriceGoods, args).toInt() == 1 ? args[2].toDouble() : -1;
    }
    static DataPacket open(SocketConnection& c, const QString& provider,
                           const QVector<std::pair<const char*, Value>>& p) {
        Params params;
        for (const auto& [name, v] : p)
            setParam(params, QString::fromLatin1(name), v);
        return c.openProvider(provider, params);
    }
    // The first balance row of that name.
    static double balanceRow(SocketConnection& c, const QString& name) {
        const DataPacket d = open(c, names::provider::dsBal_v2, {{"@id_business", Fx::Trade}});
        for (const Row& r : d.rows)
            if (r[d.fieldIndex("RowName")].toString() == name)
                return r[d.fieldIndex("OperSummSysCur")].toDouble();
        return 0;
    }
    static qint64 today() { return DateTime::now().dayStart().ms; }
    static bool moveTo(SocketConnection& c, qint64 id, qint64 moment) {
        return c.call("OP_ReplaceDate_CH", {Value(id), Value(DateTime{moment})}).toInt() == 1;
    }
    // Rye at the main warehouse: 100 kg at 50 two days back, 100 at 70 today (60 on average now, 50 until
    // today); at the riverside warehouse 100 kg at 80; oats at the main one 100 kg at 20.
    void ledger(SocketConnection& c) {
        const qint64 early = save(c, wareArgs(true, Fx::Warehouse, Supplier), 100, 50);
        QVERIFY(early > 0);
        QVERIFY(moveTo(c, early, today() - 2 * Day));
        QVERIFY(save(c, wareArgs(true, Fx::Warehouse, Supplier), 100, 70) > 0);
        QVERIFY(save(c, wareArgs(true, Riverside, Supplier), 100, 80) > 0);
        QVERIFY(save(c, wareArgs(true, Fx::Warehouse, Supplier), 100, 20, Value(), Oats) > 0);
    }
    static QString cost(const Value& v) { return QString::number(qRound64(v.toDouble() * 100) / 100.0); }
    // "unit cost/sum at cost" of the operation's archive row.
    static QString archived(SocketConnection& c, qint64 id) {
        const DataPacket d = open(c, names::provider::dsArcBy_Ones, {{"@id_OperList", QString::number(id)}});
        if (d.rows.size() != 1)
            return QStringLiteral("%1 rows").arg(d.rows.size());
        const Row& r = d.rows.first();
        return cost(r[d.fieldIndex("PriceInv")]) + '/' + cost(r[d.fieldIndex("CRN_OperSum_Inv")]);
    }
    // The ware's row of the goods movement at the warehouse today: opening, in, out, closing (amount/sum).
    static QString moved(SocketConnection& c, qint64 warehouse) {
        const QDate today = QDate::currentDate();
        const DataPacket d = open(
            c, names::provider::dsMovGoods,
            {{"@ID_Warehouse", warehouse},
             {"@ShowNull", false},
             {"@DateFrom", Value(DateTime::fromDate(today.year(), today.month(), today.day()).dayStart())},
             {"@DateTo", Value(DateTime::fromDate(today.year(), today.month(), today.day()).dayEnd())}});
        for (const Row& r : d.rows) {
            if (r[d.fieldIndex("Name")].toString() != u"Рожь")
                continue;
            const auto v = [&](const char* f) { return cost(r[d.fieldIndex(QLatin1String(f))]); };
            return QStringLiteral("%1/%2 %3/%4 %5/%6 %7/%8")
                .arg(v("TotalAmountOld"), v("TotalSumOld"), v("TotalAmountIn"), v("TotalSumIn"),
                     v("TotalAmountOut"), v("TotalSumOut"), v("TotalAmount"), v("TotalSum"));
        }
        return QStringLiteral("no row");
    }
    // "cost of the sales/their margin" of the ware in the result by wares, today.
    static QString profit(SocketConnection& c) {
        const QDate today = QDate::currentDate();
        const DataPacket d = open(
            c, names::provider::dsWarePrfLoss,
            {{"@id_business", Fx::Trade},
             {"@DateFrom", Value(DateTime::fromDate(today.year(), today.month(), today.day()).dayStart())},
             {"@DateTo", Value(DateTime::fromDate(today.year(), today.month(), today.day()).dayEnd())},
             {"@OnlyNotZerro", true},
             {"@id_User", Value()}});
        for (const Row& r : d.rows)
            if (r[d.fieldIndex("id_Goods")].toInt() == Rye)
                return cost(r[d.fieldIndex("InvSumm")]) + '/' + cost(r[d.fieldIndex("RealWareProff")]);
        return QStringLiteral("no row");
    }

    test::OpSaveFixture fx;
};

void tst_LineCost::init() {
    fx.start();
    fx.server->exec(QStringLiteral(
        "INSERT INTO PL_Measure (id_Measure, Name, NameKey, ShortName, id_BaseMeasure, Koef) "
        "VALUES (9501, 'мешок', 'МЕШОК', 'меш', 1, 50);"
        "INSERT INTO PL_MeasureBsn (id_Measure, id_business) VALUES (9501, 1);"
        "INSERT INTO PL_Goods (id_Goods, id_business, id_Ctg_Goods, Name, NameKey, id_Measure) "
        "VALUES (9701, 1, 2, 'Рожь', 'РОЖЬ', 1), (9702, 1, 2, 'Овёс', 'ОВЁС', 1);"
        "INSERT INTO WH_WareHouse (id_Warehouse, id_business, Name, NameKey) "
        "VALUES (9801, 1, 'Склад на Заречной', 'СКЛАД НА ЗАРЕЧНОЙ');"));
}

void tst_LineCost::correctedReceiptCostsWhatItsPriceNowIs_data() {
    QTest::addColumn<QVector<Value>>("receipt");
    QTest::addColumn<double>("price");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("archivedLine");
    const Edit toFifty = [](SocketConnection& c, qint64 id) { editLine(c, id, {{"PriceOper", 50.0}}); };
    QTest::newRow("price 45,50 made 50")
        << wareArgs(true, Fx::Warehouse, Supplier) << 45.5 << toFifty << "50/5000";
    // Two bags of 50 kg at 2 500 a bag: 50 a kilogram.
    QTest::newRow("100 kg made 2 bags")
        << wareArgs(true, Fx::Warehouse, Supplier) << 45.5 << Edit([](SocketConnection& c, qint64 id) {
               editLine(
                   c, id,
                   {{"id_Measure", Bag}, {"RealKoef", 50.0}, {"AmountOper", 2.0}, {"PriceOper", 2500.0}});
           })
        << "2500/5000";
    // The editor saves a moved header and its repriced line together.
    QTest::newRow("moved to the main warehouse and repriced")
        << wareArgs(true, Riverside, Supplier) << 45.5 << Edit([this](SocketConnection& c, qint64 id) {
               QVector<Value> head = wareArgs(true, Fx::Warehouse, Supplier);
               c.call("BeginTruns");
               QCOMPARE(fx.edit(c, id, head), qint64(1));
               editLine(c, id, {{"PriceOper", 50.0}});
               c.call("CommitTrans");
           })
        << "50/5000";
    // 0,50 dollars at 91 are 45,50 roubles; the rate corrected to 100 in the header alone makes them 50.
    QVector<Value> dollars = wareArgs(true, Fx::Warehouse, Supplier);
    dollars[4] = Fx::Usd;
    dollars[6] = 91.0;
    QTest::newRow("dollar rate 91 made 100")
        << dollars << 0.5 << Edit([this, dollars](SocketConnection& c, qint64 id) {
               QVector<Value> head = dollars;
               head[6] = 100.0;
               QCOMPARE(fx.edit(c, id, head), qint64(1));
           })
        << "50/5000";
}

// Catches the cost of the first save kept through a correction (the archive's cost, the stock's value, the
// next sale's cost, the balance, the goods movement and the result by wares all built on it): 100 kg
// received, corrected to 50 a kilogram, then 30 kg sold at 95 from the main warehouse.
void tst_LineCost::correctedReceiptCostsWhatItsPriceNowIs() {
    QFETCH(QVector<Value>, receipt);
    QFETCH(double, price);
    QFETCH(Edit, edit);
    QFETCH(QString, archivedLine);
    auto c = fx.admin();
    const double goodsBefore = balanceRow(*c, "Товары на складах");
    const double marginBefore = balanceRow(*c, "Торговая наценка");
    const qint64 in = save(*c, receipt, 100, price);
    QVERIFY(in > 0);
    edit(*c, in);
    QCOMPARE(archived(*c, in), archivedLine);
    QCOMPARE(defaultPrice(*c, Fx::Warehouse), 50.0);

    // The sale as the editor prices it: its cost is the warehouse's average.
    const qint64 out =
        save(*c, wareArgs(false, Fx::Warehouse, Buyer), 30, 95, defaultPrice(*c, Fx::Warehouse));
    QVERIFY(out > 0);
    QCOMPARE(archived(*c, out), QStringLiteral("50/1500"));
    QCOMPARE(moved(*c, Fx::Warehouse), QStringLiteral("0/0 100/5000 30/1500 70/3500"));
    QCOMPARE(defaultPrice(*c, Fx::Warehouse), 50.0);
    // 5 000 received less 1 500 sold; the sale earns 2 850 - 1 500, the purchase nothing.
    QCOMPARE(balanceRow(*c, "Товары на складах") - goodsBefore, 3500.0);
    QCOMPARE(balanceRow(*c, "Торговая наценка") - marginBefore, 1350.0);
    QCOMPARE(profit(*c), QStringLiteral("1500/1350"));
}

// Catches an outgoing line left at the average of the place it no longer leaves: a write-off from the
// riverside warehouse (60 a kilogram there, 50 at the main one, 70 in the shop) moved by its header alone.
void tst_LineCost::outgoingLineFollowsItsPlace() {
    auto c = fx.admin();
    QVERIFY(save(*c, wareArgs(true, Fx::Warehouse, Supplier), 100, 50) > 0);
    QVERIFY(save(*c, wareArgs(true, Riverside, Supplier), 100, 60) > 0);
    QVector<Value> intoShop = wareArgs(true, Fx::Shop, Supplier);
    intoShop[13] = Value();
    intoShop[15] = Fx::Shop;
    QVERIFY(save(*c, intoShop, 100, 70) > 0);
    const qint64 off = save(*c, wareArgs(false, Riverside, Value()), 10, 0);
    QVERIFY(off > 0);
    QCOMPARE(archived(*c, off), QStringLiteral("60/600"));
    QCOMPARE(fx.edit(*c, off, wareArgs(false, Fx::Warehouse, Value())), qint64(1));
    QCOMPARE(archived(*c, off), QStringLiteral("50/500"));
    // Its quantity changed: the average it takes leaves its own old line out.
    editLine(*c, off, {{"AmountOper", 20.0}});
    QCOMPARE(archived(*c, off), QStringLiteral("50/1000"));
    QCOMPARE(defaultPrice(*c, Fx::Warehouse), 50.0);
    // A manufacture is a place of its own, not the warehouse of the same number.
    QVector<Value> shop = wareArgs(false, Fx::Shop, Value());
    shop[13] = Value();
    shop[15] = Fx::Shop;
    QCOMPARE(fx.edit(*c, off, shop), qint64(1));
    QCOMPARE(archived(*c, off), QStringLiteral("70/1400"));
}

// Catches an outgoing line left at the average of the day it was moved from: the main warehouse holds
// 100 kg at 50 from two days back and 100 at 70 from today; a write-off of 10 today costs 60, moved to
// yesterday 50.
void tst_LineCost::movedOutgoingLineTakesTheAverageOfItsDay() {
    auto c = fx.admin();
    const qint64 early = save(*c, wareArgs(true, Fx::Warehouse, Supplier), 100, 50);
    QVERIFY(early > 0);
    const qint64 today =
        DateTime{fx.count("SELECT DateCreate FROM op_Oper2 WHERE id_Oper = ?", {Value(early)})}.dayStart().ms;
    const qint64 day = 86400000;
    QCOMPARE(c->call("OP_ReplaceDate_CH", {Value(early), Value(DateTime{today - 2 * day})}).toInt(),
             qint64(1));
    QVERIFY(save(*c, wareArgs(true, Fx::Warehouse, Supplier), 100, 70) > 0);
    const qint64 off = save(*c, wareArgs(false, Fx::Warehouse, Value()), 10, 0);
    QVERIFY(off > 0);
    QCOMPARE(archived(*c, off), QStringLiteral("60/600"));
    QCOMPARE(c->call("OP_ReplaceDate_CH", {Value(off), Value(DateTime{today - day})}).toInt(), qint64(1));
    QCOMPARE(archived(*c, off), QStringLiteral("50/500"));
}

// Catches a cost the client sends kept: the editor prices a sale to a representative at the warehouse's
// average now and carries the cost it read through every edit; the server costs the line itself, at 50 a
// kilogram, 2 500 a bag of 50 kg.
void tst_LineCost::sentCostIsNeverKept() {
    auto c = fx.admin();
    QVERIFY(save(*c, wareArgs(true, Fx::Warehouse, Supplier), 100, 50) > 0);
    const qint64 sale = save(*c, wareArgs(false, Fx::Warehouse, Buyer), 10, 95, 48.0);
    QVERIFY(sale > 0);
    QCOMPARE(archived(*c, sale), QStringLiteral("50/500"));
    editLine(*c, sale, {{"PriceInv", 49.0}});
    QCOMPARE(archived(*c, sale), QStringLiteral("50/500"));
    ClientDataSet lines;
    Fx::openLines(lines, *c, sale);
    lines.edit();
    lines.fieldByName("id_Measure")->setValue(Value(Bag));
    lines.fieldByName("RealKoef")->setValue(Value(50.0));
    lines.fieldByName("AmountOper")->setValue(Value(0.2));
    lines.fieldByName("PriceInv")->setValue(Value(49.0));
    lines.post();
    QCOMPARE(lines.applyUpdates(0), 0);
    QCOMPARE(archived(*c, sale), QStringLiteral("2500/500"));
    const qint64 inner = save(*c, wareArgs(false, Fx::Warehouse, Value()), 5, 0, 1.0);
    QCOMPARE(archived(*c, inner), QStringLiteral("50/250"));
}

void tst_LineCost::savedWithItsLinesInOneExchange_data() {
    QTest::addColumn<bool>("incoming");
    QTest::addColumn<bool>("dollars");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<HeadEdit>("header");
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<QString>("stored");
    const HeadEdit same = [](QVector<Value>&) {};
    const HeadEdit riverside = [](QVector<Value>& h) { h[13] = Riverside; };
    const HeadEdit turned = [](QVector<Value>& h) { h[3] = !h[3].toBool(); };
    const HeadEdit rate = [](QVector<Value>& h) { h[6] = 100.0; };
    // The rate sent is the old currency's: the server takes the dollar's, 91.
    const HeadEdit dollar = [](QVector<Value>& h) { h[4] = Fx::Usd; };
    const HeadEdit otherRepr = [](QVector<Value>& h) { h[10] = h[10].toInt() == Buyer ? Supplier : Buyer; };
    const Cells none;
    const Cells bags = {{"id_Measure", Value(Bag)}, {"RealKoef", Value(50.0)}, {"AmountOper", Value(0.2)}};
    // A sale of 10 kg at 95 from the main warehouse costs 60 (80 at the riverside one, 50 yesterday, 20 a
    // kilogram of oats), a receipt of 10 kg at 40 (0,50 dollars at 91) its price.
    QTest::newRow("place, sale") << false << false << false << riverside << none << "80/800";
    QTest::newRow("place, receipt") << true << false << false << riverside << none << "40/400";
    QTest::newRow("direction, sale") << false << false << false << turned << none << "95/950";
    QTest::newRow("direction, receipt") << true << false << false << turned << none << "60/600";
    QTest::newRow("date, sale") << false << false << true << same << none << "50/500";
    QTest::newRow("date, receipt") << true << false << true << same << none << "40/400";
    QTest::newRow("rate, sale") << false << true << false << rate << none << "60/600";
    QTest::newRow("rate, receipt") << true << true << false << rate << none << "50/500";
    QTest::newRow("currency, sale") << false << false << false << dollar << none << "60/600";
    QTest::newRow("currency, receipt")
        << true << false << false << dollar << Cells{{"PriceOper", Value(0.5)}} << "45.5/455";
    QTest::newRow("representative, sale") << false << false << false << otherRepr << none << "60/600";
    QTest::newRow("representative, receipt") << true << false << false << otherRepr << none << "40/400";
    QTest::newRow("measure, sale") << false << false << false << same << bags << "3000/600";
    QTest::newRow("measure, receipt")
        << true << false << false << same << (bags + Cells{{"PriceOper", Value(2000.0)}}) << "2000/400";
    QTest::newRow("ware, sale") << false << false << false << same << Cells{{"id_Goods", Value(Oats)}}
                                << "20/200";
    QTest::newRow("ware, receipt") << true << false << false << same << Cells{{"id_Goods", Value(Oats)}}
                                   << "40/400";
    QTest::newRow("price, sale") << false << false << false << same << Cells{{"PriceOper", Value(99.0)}}
                                 << "60/600";
    QTest::newRow("price, receipt") << true << false << false << same << Cells{{"PriceOper", Value(45.0)}}
                                    << "45/450";
    QTest::newRow("amount and place, sale")
        << false << false << false << riverside << Cells{{"AmountOper", Value(12.0)}} << "80/960";
}

// Catches a save refused as another user's change ("Запись изменена или удалена другим пользователем") where
// the only change since the line was read is the server's own: the editor's exact exchange ("BeginTruns",
// the header by "OP_OperEdit_v2" or the day moved, the "dsOperWare" packet, "CommitTrans") over a line read
// with its cost overwritten by the average now, as the editor did on load, and sent with the figure it
// showed after the change. Each save stores the cost worked by hand over the ledger.
void tst_LineCost::savedWithItsLinesInOneExchange() {
    QFETCH(bool, incoming);
    QFETCH(bool, dollars);
    QFETCH(bool, moved);
    QFETCH(HeadEdit, header);
    QFETCH(Cells, cells);
    QFETCH(QString, stored);
    auto c = fx.admin();
    ledger(*c);
    QVector<Value> head = wareArgs(incoming, Fx::Warehouse, incoming ? Supplier : Buyer);
    if (dollars) {
        head[4] = Fx::Usd;
        head[6] = 91.0;
    }
    const double price = incoming ? (dollars ? 0.5 : 40.0) : (dollars ? 1.0 : 95.0);
    const qint64 id = save(*c, head, 10, price);
    QVERIFY(id > 0);
    ClientDataSet lines;
    Fx::openLines(lines, *c, id);
    lines.edit();
    lines.fieldByName("PriceInv")->setValue(Value(defaultPrice(*c, Fx::Warehouse)));
    lines.post();
    lines.mergeChangeLog();

    c->call("BeginTruns");
    if (moved)
        QVERIFY(moveTo(*c, id, today() - Day));
    header(head);
    QCOMPARE(fx.edit(*c, id, head), qint64(1));
    lines.edit();
    lines.fieldByName("PriceInv")
        ->setValue(head[3].toBool() ? Value() : Value(defaultPrice(*c, head[13].toInt())));
    for (const auto& [name, v] : cells)
        lines.fieldByName(name)->setValue(v);
    lines.post();
    const int errors = lines.applyUpdates(0);
    c->call("CommitTrans");
    QVERIFY2(errors == 0, qPrintable(lines.lastApplyResult().errors.value(0).message));
    QCOMPARE(archived(*c, id), stored);
}

void tst_LineCost::saleDatedInThePastCostsItsDay_data() {
    QTest::addColumn<Road>("road");
    QTest::addColumn<QString>("stored");
    // The editor sends the average now with the line, a copy the cost of the sale it copies (saved today).
    const auto newSale = [this](SocketConnection& c, const Value& cost) {
        return save(c, wareArgs(false, Fx::Warehouse, Buyer), 5, 150, cost);
    };
    QTest::newRow("editor") << Road([this, newSale](SocketConnection& c) {
        return newSale(c, defaultPrice(c, Fx::Warehouse));
    }) << "115/575";
    QTest::newRow("copy") << Road([this, newSale](SocketConnection& c) {
        if (c.call("DD_Cancel", {Fx::Trade}).toInt() != 1)
            return qint64(-1);
        const qint64 source = newSale(c, Value());
        const Value cost = fx.server->scalar(
            "SELECT PriceInv_m4 / 10000.0 FROM op_OperWare WHERE id_Oper = ?", {Value(source)});
        if (c.call("DD_DayOpen", {Fx::Trade, Value(DateTime{today() - 6 * Day})}).toInt() != 1)
            return qint64(-1);
        return newSale(c, cost);
    }) << "115/575";
    // A sale stored on its day, its amount made 6 in one exchange with the average now carried.
    QTest::newRow("one exchange") << Road([this, newSale](SocketConnection& c) {
        const qint64 id = newSale(c, Value());
        ClientDataSet lines;
        Fx::openLines(lines, c, id);
        lines.edit();
        lines.fieldByName("PriceInv")->setValue(Value(defaultPrice(c, Fx::Warehouse)));
        lines.post();
        lines.mergeChangeLog();
        c.call("BeginTruns");
        if (fx.edit(c, id, wareArgs(false, Fx::Warehouse, Buyer)) != 1)
            return qint64(-1);
        lines.edit();
        lines.fieldByName("AmountOper")->setValue(Value(6.0));
        lines.post();
        const int errors = lines.applyUpdates(0);
        c.call("CommitTrans");
        return errors == 0 ? id : qint64(-1);
    }) << "115/690";
    QTest::newRow("wizard line") << Road([this](SocketConnection& c) {
        const qint64 id = fx.add(c, wareArgs(false, Fx::Warehouse, Buyer));
        return c.call("OP_OperWareAdd_BackToCA", {id, Rye, Kg, 5.0, 150.0, Value(), false}).toInt() > 0
                   ? id
                   : qint64(-1);
    }) << "115/575";
    QTest::newRow("generated line") << Road([this](SocketConnection& c) {
        const qint64 id = fx.add(c, wareArgs(false, Fx::Warehouse, Buyer));
        fx.server->execute("UPDATE op_Oper2 SET AutoGen = 1 WHERE id_Oper = ?", {Value(id)});
        return c.call("OP_OperWareAdd_BackToCA", {id, Rye, Kg, 5.0, Value(), Value(), false}).toInt() > 0
                   ? id
                   : qint64(-1);
    }) << "115/575";
    QTest::newRow("imported line") << Road([this](SocketConnection& c) {
        const qint64 id = fx.add(c, wareArgs(false, Fx::Warehouse, Buyer));
        return c.call("DCh_OperWare", {id, Value(), QStringLiteral("Рожь"),
                                       fx.server->scalar("SELECT Name FROM PL_Measure WHERE id_Measure = 1"),
                                       5.0, 150.0, Value()})
                           .toInt() > 0
                   ? id
                   : qint64(-1);
    }) << "115/575";
    // Saved today with the day open a week back, then moved to that day by «Перенос операции».
    QTest::newRow("moved there") << Road([this, newSale](SocketConnection& c) {
        if (c.call("DD_Cancel", {Fx::Trade}).toInt() != 1)
            return qint64(-1);
        const qint64 id = newSale(c, Value());
        return moveTo(c, id, today() - 6 * Day) ? id : qint64(-1);
    }) << "115/575";
    // The same sale saved today costs the average now: 4 300 / 30.
    QTest::newRow("saved today") << Road([this, newSale](SocketConnection& c) {
        return c.call("DD_Cancel", {Fx::Trade}).toInt() == 1 ? newSale(c, Value()) : qint64(-1);
    }) << "143.33/716.67";
}

// Catches a sale entered today but dated a week back costed at today's average (the figure the editor
// sends): rye received at the main warehouse 10 kg at 100 ten days back, 10 at 130 eight days back and 10
// at 200 three days back; 5 kg sold on the day six days back cost 2 300 / 20 = 115 whatever road brings
// the sale, and the stock keeps the figures worked by hand.
void tst_LineCost::saleDatedInThePastCostsItsDay() {
    QFETCH(Road, road);
    QFETCH(QString, stored);
    auto c = fx.admin();
    for (const auto& [daysBack, price] : {std::pair{10, 100.0}, {8, 130.0}, {3, 200.0}}) {
        const qint64 in = save(*c, wareArgs(true, Fx::Warehouse, Supplier), 10, price);
        QVERIFY(in > 0);
        QVERIFY(moveTo(*c, in, today() - daysBack * Day));
    }
    QCOMPARE(defaultPrice(*c, Fx::Warehouse), 4300.0 / 30);
    QCOMPARE(c->call("DD_DayOpen", {Fx::Trade, Value(DateTime{today() - 6 * Day})}).toInt(), qint64(1));
    const qint64 sale = road(*c);
    QVERIFY(sale > 0);
    QCOMPARE(archived(*c, sale), stored);
    const qint64 day =
        DateTime{fx.count("SELECT DateCreate FROM op_Oper2 WHERE id_Oper = ?", {Value(sale)})}.dayStart().ms;
    QCOMPARE((today() - day) / Day, stored.startsWith(QLatin1String("143")) ? qint64(0) : qint64(6));
}

// Catches a refusal that blames another user without saying what he did, and one that takes the server's
// own cost for his change: two sessions read a sale's line (the second as a client that logged in again
// reads it, the header unread); the first makes 10 kg 11, the second's 12 is refused naming «Кол-во»; its
// price alone goes through; the line deleted, the second's change is told so.
void tst_LineCost::anotherSessionsChangeIsNamed() {
    auto first = fx.admin();
    auto second = fx.admin();
    QVERIFY(save(*first, wareArgs(true, Fx::Warehouse, Supplier), 100, 50) > 0);
    const qint64 sale = save(*first, wareArgs(false, Fx::Warehouse, Buyer), 10, 95);
    QVERIFY(sale > 0);
    auto third = fx.admin();
    ClientDataSet theirs;
    Fx::openLines(theirs, *second, sale);
    ClientDataSet late;
    Fx::openLines(late, *third, sale);
    const auto sendFrom = [](ClientDataSet& lines, const Cells& cells) {
        lines.edit();
        for (const auto& [name, v] : cells)
            lines.fieldByName(name)->setValue(v);
        lines.post();
        lines.applyUpdates(0);
        return lines.lastApplyResult().errors.value(0).message;
    };
    const auto send = [&](const Cells& cells) { return sendFrom(theirs, cells); };
    editLine(*first, sale, {{"AmountOper", 11.0}});
    QCOMPARE(send({{"AmountOper", Value(12.0)}, {"PriceInv", Value(1.0)}}),
             QStringLiteral("Запись изменена или удалена другим пользователем: изменено «Кол-во»"));
    theirs.cancelUpdates();
    QCOMPARE(send({{"PriceOper", Value(99.0)}, {"PriceInv", Value(1.0)}}), QString());
    QCOMPARE(archived(*first, sale), QStringLiteral("50/550"));
    QCOMPARE(fx.count("SELECT AmountOper * 10 + PriceOper_m4 / 10000 FROM op_OperWare WHERE id_Oper = ?",
                      {Value(sale)}),
             qint64(209));

    // The first reads the operation again (the second's price is news to it) and deletes the line.
    ClientDataSet head;
    Fx::readHeader(head, *first, sale);
    ClientDataSet mine;
    Fx::openLines(mine, *first, sale);
    mine.deleteRecord();
    QCOMPARE(mine.applyUpdates(0), 0);
    QCOMPARE(sendFrom(late, {{"AmountOper", Value(13.0)}}),
             QStringLiteral("Запись изменена или удалена другим пользователем: запись удалена"));
}

// Catches an archive restore costed as a line saved now: the cost the archived sale was stored with (48 a
// kilogram) is put back, though the main warehouse's average is 50 on the sale's day and 60 now.
void tst_LineCost::restoredLineKeepsItsArchivedCost() {
    auto c = fx.admin();
    const qint64 early = save(*c, wareArgs(true, Fx::Warehouse, Supplier), 100, 50);
    QVERIFY(moveTo(*c, early, today() - 2 * Day));
    QVERIFY(save(*c, wareArgs(true, Fx::Warehouse, Supplier), 100, 70) > 0);
    const qint64 restored = fx.add(*c, wareArgs(false, Fx::Warehouse, Buyer));
    QVERIFY(moveTo(*c, restored, today() - Day));
    fx.server->execute("UPDATE op_Oper2 SET id_old_Oper = 777 WHERE id_Oper = ?", {Value(restored)});
    const PackedLayout& layout = arcOperWareLayout();
    QByteArray line = layout.blank();
    const std::pair<const char*, Value> cells[] = {{"id_OperWare", 1},          {"id_Oper", 777},
                                                   {"id_Goods", Value(Rye)},    {"id_Measure", Value(Kg)},
                                                   {"AmountOper", Value(10.0)}, {"PriceOper", Value(95.0)},
                                                   {"PriceInv", Value(48.0)}};
    for (const auto& [name, v] : cells)
        layout.set(line, QString::fromLatin1(name), v);
    QVERIFY(c->call("Arc_OP_OperWareAdd", {PackedLayout::pack(line), Value(restored)}).toInt() > 0);
    QCOMPARE(archived(*c, restored), QStringLiteral("48/480"));
    QCOMPARE(defaultPrice(*c, Fx::Warehouse), (5000.0 + 7000.0 - 480.0) / 190);
}

// Catches a corrected receipt re-costing the sale saved after it, and a sale saved again that keeps its first
// cost: 100 kg received at 50, 10 sold, the receipt corrected to 60. The sale keeps 50 through an edit of
// its comment; its amount made 12, it takes 60, the average of its moment as the ledger stands now.
void tst_LineCost::laterSaleKeepsItsCostUntilItsLinesAreSaved() {
    auto c = fx.admin();
    const qint64 in = save(*c, wareArgs(true, Fx::Warehouse, Supplier), 100, 50);
    QVERIFY(in > 0);
    QVector<Value> head = wareArgs(false, Fx::Warehouse, Buyer);
    const qint64 sale = save(*c, head, 10, 95);
    QVERIFY(sale > 0);
    editLine(*c, in, {{"PriceOper", 60.0}});
    QCOMPARE(archived(*c, in), QStringLiteral("60/6000"));
    QCOMPARE(archived(*c, sale), QStringLiteral("50/500"));
    head[28] = "Продажа по счету 12";
    QCOMPARE(fx.edit(*c, sale, head), qint64(1));
    QCOMPARE(archived(*c, sale), QStringLiteral("50/500"));
    editLine(*c, sale, {{"AmountOper", 12.0}});
    QCOMPARE(archived(*c, sale), QStringLiteral("60/720"));
}

RAVEL_TEST_GUILESS_MAIN(tst_LineCost)

} // namespace tst_linecost

#include "tst_linecost.moc"
