#include "tests/support/OpSaveFixture.h"
#include "tests/support/ShownNumber.h"
#include "tests/support/TestMain.h"

#include <QSet>
#include <QtTest>
#include <thread>

namespace tst_warestock {

using namespace ravel;
using namespace ravel::test;

// The stock rule every ware write keeps inside its own transaction: a warehouse never gives more of a ware
// than it holds less what reservations still hold there. Demo stock at the main warehouse: sugar 90 kg,
// juice 30 pieces (a box of juice holds 10).

constexpr qint64 Sugar = 1;
constexpr qint64 Juice = 3;
constexpr qint64 Water = 4;
constexpr qint64 Buyer = 1;
constexpr qint64 Supplier = 2;
constexpr qint64 Kg = 1;
constexpr qint64 Piece = 99;
constexpr qint64 Box = 100;

struct Line {
    qint64 goods;
    double amount;
    qint64 measure;
    double koef;
};

// A ware operation of the main warehouse with a representative: outgoing (a sale) or incoming (a receipt).
QVector<Value> wareArgs(bool incoming, qint64 repr, int kind = 1, const Value& parent = Value()) {
    QVector<Value> a = OpSaveFixture::addArgs();
    const Value none;
    a[0] = kind;
    a[3] = incoming;
    a[5] = none;
    a[10] = repr;
    a[11] = none;
    a[13] = OpSaveFixture::Warehouse;
    a[19] = 0;
    a[21] = parent;
    a[28] = QStringLiteral("Склад");
    return a;
}

// Sends the lines as one packet; the server's first refusal, empty when stored.
QString sendLines(SocketConnection& c, qint64 oper, const QVector<Line>& lines, int kind = 1) {
    ClientDataSet ds;
    OpSaveFixture::openLines(ds, c, oper,
                             kind == 201 ? QStringLiteral("dsOperWare201") : QStringLiteral("dsOperWare"));
    for (const Line& l : lines) {
        ds.append();
        ds.fieldByName("id_Oper")->setValue(Value(oper));
        ds.fieldByName("id_Goods")->setValue(Value(l.goods));
        ds.fieldByName("id_Measure")->setValue(Value(l.measure));
        ds.fieldByName("RealKoef")->setValue(Value(l.koef));
        ds.fieldByName("AmountOper")->setValue(Value(l.amount));
        ds.fieldByName("PriceOper")->setValue(Value(100.0));
        ds.post();
    }
    if (ds.applyUpdates(0) == 0)
        return {};
    const ApplyResult& r = ds.lastApplyResult();
    return r.errors.isEmpty() ? QStringLiteral("?") : r.errors.first().message;
}

class tst_WareStock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { f.start(); }
    void cleanup() { f.server.reset(); }

    void outgoingLinesAgainstStock_data();
    void outgoingLinesAgainstStock();
    void reservationsHoldWhatTheyReserve();
    void headerTurnedOutgoingIsCheckedToo();
    void twoClientsSellTheLastUnits();
    void writesThatTakeBackIssuedUnits_data();
    void writesThatTakeBackIssuedUnits();
    void headerAndLinesJudgedTogether_data();
    void headerAndLinesJudgedTogether();
    void defaultPricesOfManyWaresAtOnce();

private:
    // A second warehouse of the trade business, empty.
    qint64 addWarehouse() const {
        server::Database db;
        db.open(f.server->dbPath());
        db.execute("INSERT INTO WH_WareHouse (id_business, Name, NameKey) VALUES (?, 'Второй склад', "
                   "'ВТОРОЙ СКЛАД')",
                   {OpSaveFixture::Trade});
        return db.lastInsertId();
    }
    double stockAt(qint64 goods, qint64 warehouse) const {
        return f.server
            ->scalar("SELECT TOTAL(Qty) FROM v_PostWare WHERE id_Goods = ? AND ObjKind = 'W' AND ObjId = ?",
                     {Value(goods), Value(warehouse)})
            .toDouble();
    }

    double stock(qint64 goods) const {
        return f.server
            ->scalar("SELECT TOTAL(Qty) FROM v_PostWare WHERE id_Goods = ? AND ObjKind = 'W' AND ObjId = ?",
                     {Value(goods), Value(OpSaveFixture::Warehouse)})
            .toDouble();
    }
    OpSaveFixture f;
};

void tst_WareStock::outgoingLinesAgainstStock_data() {
    QTest::addColumn<bool>("incoming");
    QTest::addColumn<QVector<Line>>("lines");
    QTest::addColumn<QString>("refusal");
    const QString sugarShort =
        QStringLiteral("Недостаточно товара «Сахар» на складе «Основной склад»: не хватает ");
    QTest::newRow("the whole stock") << false << QVector<Line>{{Sugar, 90, Kg, 1}} << QString();
    // The quantity as a reader writes it, with the ware's unit: never "39.88" with a point and no unit.
    QTest::newRow("half a kilo more")
        << false << QVector<Line>{{Sugar, 90.5, Kg, 1}} << sugarShort + test::shown("0.5") + " кг";
    QTest::newRow("a fraction more") << false << QVector<Line>{{Sugar, 129.88, Kg, 1}}
                                     << sugarShort + test::shown("39.88") + " кг";
    QTest::newRow("thousands more") << false << QVector<Line>{{Sugar, 1340.125, Kg, 1}}
                                    << sugarShort + test::shown("1 250.125") + " кг";
    QTest::newRow("two lines of one ware")
        << false << QVector<Line>{{Sugar, 50, Kg, 1}, {Sugar, 41, Kg, 1}} << sugarShort + "1 кг";
    QTest::newRow("boxes hold ten pieces") << false << QVector<Line>{{Juice, 3, Box, 10}} << QString();
    // Stock is counted in the ware's own measure, whatever measure the line is in.
    QTest::newRow("one box too many")
        << false << QVector<Line>{{Juice, 4, Box, 10}}
        << QStringLiteral("Недостаточно товара «Сок яблочный» на складе «Основной "
                          "склад»: не хватает 10 шт");
    QTest::newRow("a receipt is never refused") << true << QVector<Line>{{Water, 500, Piece, 1}} << QString();
}

void tst_WareStock::outgoingLinesAgainstStock() {
    QFETCH(bool, incoming);
    QFETCH(QVector<Line>, lines);
    QFETCH(QString, refusal);
    auto c = f.admin();
    const qint64 id = f.add(*c, wareArgs(incoming, incoming ? Supplier : Buyer));
    QVERIFY(id > 0);
    QCOMPARE(sendLines(*c, id, lines), refusal);
    // A refused packet stores none of its lines, and the stock stays whole.
    QCOMPARE(f.count("SELECT COUNT(*) FROM op_OperWare WHERE id_Oper = ?", {id}),
             refusal.isEmpty() ? qint64(lines.size()) : 0);
    QVERIFY(stock(Sugar) >= 0);
    QVERIFY(stock(Juice) >= 0);
}

void tst_WareStock::reservationsHoldWhatTheyReserve() {
    auto c = f.admin();
    const qint64 rez = f.add(*c, wareArgs(false, Buyer, 201));
    QVERIFY(rez > 0);
    QCOMPARE(sendLines(*c, rez, {{Sugar, 80, Kg, 1}}, 201), QString());
    // What is reserved is gone for a second reservation and for a sale of somebody else.
    const qint64 rez2 = f.add(*c, wareArgs(false, Buyer, 201));
    QCOMPARE(sendLines(*c, rez2, {{Sugar, 20, Kg, 1}}, 201),
             QStringLiteral("Недостаточно товара «Сахар» на складе «Основной склад»: не хватает 10 кг "
                            "(в резерве 100 кг)"));
    const qint64 sale = f.add(*c, wareArgs(false, Buyer));
    QVERIFY(sendLines(*c, sale, {{Sugar, 20, Kg, 1}}).contains("не хватает 10 кг"));
    QCOMPARE(sendLines(*c, sale, {{Sugar, 10, Kg, 1}}), QString());
    // The reservation's own shipment takes from what it holds.
    const qint64 ship = f.add(*c, wareArgs(false, Buyer, 1, Value(rez)));
    QCOMPARE(sendLines(*c, ship, {{Sugar, 80, Kg, 1}}), QString());
    QCOMPARE(stock(Sugar), 0.0);
}

void tst_WareStock::headerTurnedOutgoingIsCheckedToo() {
    auto c = f.admin();
    QVector<Value> receipt = wareArgs(true, Supplier);
    const qint64 id = f.add(*c, receipt);
    QCOMPARE(sendLines(*c, id, {{Juice, 10, Piece, 1}}), QString());
    const qint64 sale = f.add(*c, wareArgs(false, Buyer));
    QCOMPARE(sendLines(*c, sale, {{Juice, 35, Piece, 1}}), QString());
    ClientDataSet header;
    OpSaveFixture::readHeader(header, *c, id);
    receipt[3] = false;
    QString error;
    try {
        f.edit(*c, id, receipt);
    } catch (const Error& e) {
        error = e.message();
    }
    QCOMPARE(error, QStringLiteral(
                        "Недостаточно товара «Сок яблочный» на складе «Основной склад»: не хватает 15 шт"));
    QCOMPARE(f.count("SELECT OperTypeIn FROM op_Oper2 WHERE id_Oper = ?", {id}), qint64(1));
    QCOMPARE(stock(Juice), 5.0);
}

// Two clients each take the last 30 pieces in a transaction of their own: the second waits for the
// first's lock, then finds the stock gone and is refused; the stock never goes below zero.
void tst_WareStock::twoClientsSellTheLastUnits() {
    auto first = f.admin();
    first->call(names::method::BeginTruns, {});
    const qint64 a = f.add(*first, wareArgs(false, Buyer));
    QCOMPARE(sendLines(*first, a, {{Juice, 30, Piece, 1}}), QString());
    QString secondRefusal;
    qint64 b = 0;
    std::thread second([&] {
        auto c = f.admin();
        c->call(names::method::BeginTruns, {});
        b = f.add(*c, wareArgs(false, Buyer));
        secondRefusal = sendLines(*c, b, {{Juice, 30, Piece, 1}});
        if (secondRefusal.isEmpty())
            c->call(names::method::CommitTrans, {});
        else
            c->call(names::method::RollbackTrans, {});
    });
    // The second's sale waits for the first's write turn, however long its login took.
    QTRY_COMPARE_WITH_TIMEOUT(f.server->writeGate().waiting(), 1, 30000);
    first->call(names::method::CommitTrans, {});
    second.join();
    QVERIFY(secondRefusal.contains("не хватает 30 шт"));
    QCOMPARE(f.count("SELECT COUNT(*) FROM op_OperWare WHERE id_Oper = ?", {a}), qint64(1));
    QCOMPARE(f.count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper = ?", {b}), qint64(0));
    QCOMPARE(stock(Juice), 0.0);
}

void tst_WareStock::writesThatTakeBackIssuedUnits_data() {
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("refusal");
    const QString juiceShort =
        QStringLiteral("Недостаточно товара «Сок яблочный» на складе «Основной склад»: не хватает ");
    QTest::newRow("the receipt deleted") << "delete" << juiceShort + "5 шт";
    QTest::newRow("its line cut below what was issued") << "cut to 4" << juiceShort + "1 шт";
    QTest::newRow("its line cut to what was issued") << "cut to 5" << QString();
    QTest::newRow("its line deleted") << "drop the line" << juiceShort + "5 шт";
    QTest::newRow("the receipt moved to another warehouse") << "move" << juiceShort + "5 шт";
    QTest::newRow("the receipt's price changed") << "reprice" << QString();
}

// A receipt of 10 pieces of juice, then a sale of 35 of the 40 there: every write that takes back more than
// the 5 left is refused in its own transaction with the ware named, and nothing of it is stored.
void tst_WareStock::writesThatTakeBackIssuedUnits() {
    QFETCH(QString, write);
    QFETCH(QString, refusal);
    const qint64 second = addWarehouse();
    auto c = f.admin();
    QVector<Value> receipt = wareArgs(true, Supplier);
    const qint64 id = f.add(*c, receipt);
    QCOMPARE(sendLines(*c, id, {{Juice, 10, Piece, 1}}), QString());
    const qint64 sale = f.add(*c, wareArgs(false, Buyer));
    QCOMPARE(sendLines(*c, sale, {{Juice, 35, Piece, 1}}), QString());
    QCOMPARE(stock(Juice), 5.0);

    QString error;
    try {
        if (write == u"delete") {
            QCOMPARE(c->call(names::method::OP_OperDel, {id}).toInt(), qint64(1));
        } else if (write == u"move") {
            receipt[13] = second;
            QCOMPARE(f.edit(*c, id, receipt), qint64(1));
        } else {
            ClientDataSet ds;
            OpSaveFixture::openLines(ds, *c, id);
            if (write == u"drop the line") {
                ds.deleteRecord();
            } else {
                ds.edit();
                if (write == u"reprice")
                    ds.fieldByName("PriceOper")->setValue(Value(7.5));
                else
                    ds.fieldByName("AmountOper")->setValue(Value(write == u"cut to 4" ? 4.0 : 5.0));
                ds.post();
            }
            if (ds.applyUpdates(0) != 0)
                error = ds.lastApplyResult().errors.value(0).message;
        }
    } catch (const Error& e) {
        error = e.message();
    }
    QCOMPARE(error, refusal);
    if (!refusal.isEmpty()) {
        QCOMPARE(stock(Juice), 5.0);
        QCOMPARE(f.count("SELECT Deleted FROM op_Oper2 WHERE id_Oper = ?", {id}), qint64(0));
        QCOMPARE(f.count("SELECT id_Warehouse FROM op_Oper2 WHERE id_Oper = ?", {id}),
                 OpSaveFixture::Warehouse);
        QCOMPARE(f.count("SELECT AmountOper FROM op_OperWare WHERE id_Oper = ?", {id}), qint64(10));
    }
    QVERIFY(stock(Juice) >= 0);
    // Once the sale is gone the receipt goes too.
    QCOMPARE(c->call(names::method::OP_OperDel, {sale}).toInt(), qint64(1));
    QCOMPARE(c->call(names::method::OP_OperDel, {id}).toInt(), qint64(1));
}

void tst_WareStock::headerAndLinesJudgedTogether_data() {
    QTest::addColumn<bool>("incoming");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("refusal");
    // A sale of 20 of the 30 pieces moved to a warehouse holding 12: it fits once its line is cut to 12.
    QTest::newRow("a sale moved with its line cut to fit") << false << 12.0 << QString();
    QTest::newRow("a sale moved with too large a line")
        << false << 13.0
        << QStringLiteral("Недостаточно товара «Сок яблочный» на складе «Второй склад»: не хватает 1 шт");
    // A receipt of 10 whose pieces were sold (30 + 10 - 35 = 5 left) moved away: the old warehouse is short.
    QTest::newRow("a receipt moved away from what it supplied")
        << true << 10.0
        << QStringLiteral("Недостаточно товара «Сок яблочный» на складе «Основной склад»: не хватает 5 шт");
}

// The editor saves the header and then the lines in one held transaction: a new warehouse with lines that fit
// it is a valid final state even though the header alone with the old lines would not be; the state the
// commit leaves is judged at the old warehouse and the new.
void tst_WareStock::headerAndLinesJudgedTogether() {
    QFETCH(bool, incoming);
    QFETCH(double, amount);
    QFETCH(QString, refusal);
    const qint64 second = addWarehouse();
    auto c = f.admin();
    // 12 pieces at the second warehouse.
    QVector<Value> stocked = wareArgs(true, Supplier);
    stocked[13] = second;
    const qint64 supply = f.add(*c, stocked);
    QCOMPARE(sendLines(*c, supply, {{Juice, 12, Piece, 1}}), QString());

    QVector<Value> args = wareArgs(incoming, incoming ? Supplier : Buyer);
    const qint64 id = f.add(*c, args);
    QCOMPARE(sendLines(*c, id, {{Juice, incoming ? 10.0 : 20.0, Piece, 1}}), QString());
    if (incoming) {
        const qint64 sale = f.add(*c, wareArgs(false, Buyer));
        QCOMPARE(sendLines(*c, sale, {{Juice, 35, Piece, 1}}), QString());
    }
    const double mainBefore = stock(Juice);

    c->call(names::method::BeginTruns, {});
    QString error;
    try {
        args[13] = second;
        QCOMPARE(f.edit(*c, id, args), qint64(1));
        ClientDataSet ds;
        OpSaveFixture::openLines(ds, *c, id);
        ds.edit();
        ds.fieldByName("AmountOper")->setValue(Value(amount));
        ds.post();
        if (ds.applyUpdates(0) != 0)
            throw Error(ds.lastApplyResult().errors.value(0).message);
        c->call(names::method::CommitTrans, {});
    } catch (const Error& e) {
        error = e.message();
        c->call(names::method::RollbackTrans, {});
    }
    QCOMPARE(error, refusal);
    const qint64 place = f.count("SELECT id_Warehouse FROM op_Oper2 WHERE id_Oper = ?", {id});
    if (refusal.isEmpty()) {
        QCOMPARE(place, second);
        QCOMPARE(stockAt(Juice, second), 0.0);
        QCOMPARE(stock(Juice), mainBefore + 20);
    } else {
        QCOMPARE(place, OpSaveFixture::Warehouse);
        QCOMPARE(stock(Juice), mainBefore);
        QCOMPARE(stockAt(Juice, second), 12.0);
    }
    QVERIFY(stock(Juice) >= 0);
    QVERIFY(stockAt(Juice, second) >= 0);
}

// Catches the batch of default prices answering other than the method does for each ware: another average
// or stock, a price for a ware or warehouse of a business the user does not see, a lost or doubled ware.
void tst_WareStock::defaultPricesOfManyWaresAtOnce() {
    auto c = f.admin();
    QVERIFY(c);
    auto user = f.login("user", "user");
    QVERIFY(user);
    const qint64 other = f.server->scalar("SELECT MIN(id_Goods) FROM PL_Goods WHERE id_business = ?",
                                          {OpSaveFixture::Production}).toInt();
    QVERIFY(other > 0);
    // Sugar and juice came in and went out, water never came in; 999999 does not exist.
    const QVector<qint64> goods{Juice, Sugar, Water, other, 999999, Sugar};
    QStringList list;
    for (qint64 g : goods)
        list << QString::number(g);
    auto batch = [&](SocketConnection& conn, const Value& warehouse) {
        ClientDataSet ds;
        ds.setProvider(&conn, "dsWareDefPrices");
        ds.setParam("@id_Warehouse", warehouse);
        ds.setParam("@id_GoodsList", list.join(','));
        ds.open();
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << QStringLiteral("%1:%2:%3:%4")
                       .arg(ds.fieldByName("id_Goods")->asInteger())
                       .arg(ds.fieldByName("Price")->value().toString(),
                            ds.fieldByName("Id_Currency")->value().toString())
                       .arg(ds.fieldByName("Amount")->value().toDouble());
        return out;
    };
    auto oneByOne = [&](SocketConnection& conn, const Value& warehouse) {
        QStringList out;
        QSet<qint64> asked;
        for (qint64 g : goods) {
            QVector<Value> args{g, warehouse, Value(), Value(), 0.0};
            if (asked.contains(g) || conn.call("PL_GetDefPriceGoods", args).toInt() != 1)
                continue;
            asked.insert(g);
            out << QStringLiteral("%1:%2:%3:%4").arg(g).arg(args[2].toString(), args[3].toString()).arg(
                       args[4].toDouble());
        }
        return out;
    };
    const QStringList atMain = batch(*c, OpSaveFixture::Warehouse);
    QCOMPARE(atMain.size(), 3);
    QCOMPARE(atMain, oneByOne(*c, OpSaveFixture::Warehouse));
    QVERIFY2(atMain.first().startsWith(QStringLiteral("3:")) && atMain.first().endsWith(QStringLiteral(":30")),
             qPrintable(atMain.first()));
    QCOMPARE(batch(*c, Value()).size(), 4);
    QCOMPARE(batch(*c, Value()), oneByOne(*c, Value()));
    const QStringList atRawStore = batch(*c, Value(152));
    QCOMPARE(atRawStore.size(), 1);
    QCOMPARE(atRawStore, oneByOne(*c, Value(152)));
    QCOMPARE(batch(*user, Value(152)), QStringList());
    QCOMPARE(batch(*user, Value()), oneByOne(*user, Value()));
}

RAVEL_TEST_GUILESS_MAIN(tst_WareStock)

} // namespace tst_warestock

#include "tst_warestock.moc"
