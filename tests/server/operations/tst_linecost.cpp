#include "common/Names.h"
#include "tests/support/OpSaveFixture.h"
#include "tests/support/TestMain.h"

namespace tst_linecost {

using namespace ravel;
using Fx = test::OpSaveFixture;

// A line's cost ("PriceInv") follows what its operation is made of, whoever saves it: a receipt corrected
// through the editor's own calls (its line read and sent back with the stored cost) or through its header
// alone, then a sale; every figure built on the cost is checked against one worked out by hand.

constexpr qint64 Rye = 9701;       // a ware of its own, so the demo's stock stays out of the figures
constexpr qint64 Bag = 9501;       // "мешок" of 50 kg
constexpr qint64 Riverside = 9801; // a second warehouse of the trade business
constexpr qint64 Buyer = 1;        // representative of the buyer
constexpr qint64 Supplier = 2;     // representative of the supplier
constexpr qint64 Kg = 1;

using Edit = std::function<void(SocketConnection&, qint64)>;

class tst_LineCost : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { fx.server.reset(); }

    void correctedReceiptCostsWhatItsPriceNowIs_data();
    void correctedReceiptCostsWhatItsPriceNowIs();
    void outgoingLineFollowsItsPlace();
    void movedOutgoingLineTakesTheAverageOfItsDay();
    void costSetOnPurposeIsKeptOnlyWhileItsLineStays();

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
                const Value& cost = Value()) {
        c.call("BeginTruns");
        const qint64 id = fx.add(c, head);
        ClientDataSet lines;
        Fx::openLines(lines, c, -1);
        Fx::appendLine(lines, id, Rye, amount, price);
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
        "VALUES (9701, 1, 2, 'Рожь', 'РОЖЬ', 1);"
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

// Catches the client's deliberate cost of a sale to a representative overridden, and a cost carried back
// over a line that changed its ware or measure kept: the carried cost stays only while the line does.
void tst_LineCost::costSetOnPurposeIsKeptOnlyWhileItsLineStays() {
    auto c = fx.admin();
    QVERIFY(save(*c, wareArgs(true, Fx::Warehouse, Supplier), 100, 50) > 0);
    const qint64 sale = save(*c, wareArgs(false, Fx::Warehouse, Buyer), 10, 95, 48.0);
    QVERIFY(sale > 0);
    QCOMPARE(archived(*c, sale), QStringLiteral("48/480"));
    editLine(*c, sale, {{"PriceOper", 99.0}});
    QCOMPARE(archived(*c, sale), QStringLiteral("48/480"));
    editLine(*c, sale, {{"PriceInv", 49.0}});
    QCOMPARE(archived(*c, sale), QStringLiteral("49/490"));
    // A bag is 50 kg at 50: the carried 49 a kilogram is no cost of a bag.
    ClientDataSet lines;
    Fx::openLines(lines, *c, sale);
    lines.edit();
    lines.fieldByName("id_Measure")->setValue(Value(Bag));
    lines.fieldByName("RealKoef")->setValue(Value(50.0));
    lines.fieldByName("AmountOper")->setValue(Value(0.2));
    lines.post();
    QCOMPARE(lines.applyUpdates(0), 0);
    QCOMPARE(archived(*c, sale), QStringLiteral("2500/500"));
    // A sale without a representative is costed here whatever it is sent with.
    const qint64 inner = save(*c, wareArgs(false, Fx::Warehouse, Value()), 5, 0, 1.0);
    QCOMPARE(archived(*c, inner), QStringLiteral("50/250"));
}

RAVEL_TEST_GUILESS_MAIN(tst_LineCost)

} // namespace tst_linecost

#include "tst_linecost.moc"
