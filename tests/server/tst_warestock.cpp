#include "tests/server/OpSaveFixture.h"

#include <QtTest>
#include <atomic>
#include <thread>

using namespace ravel;
using namespace ravel::test;

// The stock rule every ware write keeps inside its own transaction: a warehouse never gives more of a ware
// than it holds less what reservations still hold there. Demo stock at the main warehouse: sugar 90 kg,
// juice 30 pieces (a box of juice holds 10).
namespace {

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

} // namespace

Q_DECLARE_METATYPE(QVector<Line>)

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

private:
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
    QTest::newRow("half a kilo more") << false << QVector<Line>{{Sugar, 90.5, Kg, 1}} << sugarShort + "0.5";
    QTest::newRow("two lines of one ware")
        << false << QVector<Line>{{Sugar, 50, Kg, 1}, {Sugar, 41, Kg, 1}} << sugarShort + "1";
    QTest::newRow("boxes hold ten pieces") << false << QVector<Line>{{Juice, 3, Box, 10}} << QString();
    QTest::newRow("one box too many")
        << false << QVector<Line>{{Juice, 4, Box, 10}}
        << QStringLiteral("Недостаточно товара «Сок яблочный» на складе «Основной "
                          "склад»: не хватает 10");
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
             QStringLiteral("Недостаточно товара «Сахар» на складе «Основной склад»: не хватает 10 "
                            "(в резерве 100)"));
    const qint64 sale = f.add(*c, wareArgs(false, Buyer));
    QVERIFY(sendLines(*c, sale, {{Sugar, 20, Kg, 1}}).contains("не хватает 10"));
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
    QCOMPARE(error,
             QStringLiteral("Недостаточно товара «Сок яблочный» на складе «Основной склад»: не хватает 15"));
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
    std::atomic<bool> secondStarted{false};
    QString secondRefusal;
    qint64 b = 0;
    std::thread second([&] {
        auto c = f.admin();
        secondStarted = true;
        c->call(names::method::BeginTruns, {});
        b = f.add(*c, wareArgs(false, Buyer));
        secondRefusal = sendLines(*c, b, {{Juice, 30, Piece, 1}});
        if (secondRefusal.isEmpty())
            c->call(names::method::CommitTrans, {});
        else
            c->call(names::method::RollbackTrans, {});
    });
    while (!secondStarted)
        QThread::msleep(10);
    QThread::msleep(200);
    first->call(names::method::CommitTrans, {});
    second.join();
    QVERIFY(secondRefusal.contains("не хватает 30"));
    QCOMPARE(f.count("SELECT COUNT(*) FROM op_OperWare WHERE id_Oper = ?", {a}), qint64(1));
    QCOMPARE(f.count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper = ?", {b}), qint64(0));
    QCOMPARE(stock(Juice), 0.0);
}

QTEST_GUILESS_MAIN(tst_WareStock)
#include "tst_warestock.moc"
