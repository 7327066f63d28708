#include "common/Names.h"
#include "tests/support/OpSaveFixture.h"
#include "tests/support/TestMain.h"

namespace tst_costfigure {

using namespace ravel;
using Fx = test::OpSaveFixture;

// The figure the ware editor shows as an outgoing line's cost ("dsWareDefPrices" asked with "@id_Oper") is
// the one the save stores: the average at the line's place on the operation's day, its own lines left out;
// not the average now.

constexpr qint64 Rye = 9701;       // a ware of its own, so the demo's stock stays out of the figures
constexpr qint64 Riverside = 9801; // a second warehouse of the trade business
constexpr qint64 Supplier = 2;
constexpr qint64 DayMs = 86400000;

class tst_CostFigure : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { fx.server.reset(); }

    void storedWriteOffIsShownWhatItIsCostedAt_data();
    void storedWriteOffIsShownWhatItIsCostedAt();
    void newOperationOnAnOpenDayBackIsShownThatDaysAverage();
    void figureLeavesTheOperationsOwnLinesOut();
    void operationOfAnotherBusinessGetsNoFigure();

private:
    static QVector<Value> wareArgs(bool in, qint64 warehouse, const Value& manufact = Value()) {
        QVector<Value> a = Fx::addArgs();
        a[0] = 1;
        a[3] = in;
        a[5] = Value();
        a[10] = in ? Value(Supplier) : Value();
        a[11] = Value();
        a[13] = warehouse == 0 ? Value() : Value(warehouse);
        a[15] = manufact;
        a[19] = in ? Value(0) : Value(-1);
        a[28] = in ? "Закупка" : "Списание";
        return a;
    }
    // Header and one line of rye in one held transaction, as the editor saves; dated days back.
    qint64 save(SocketConnection& c, const QVector<Value>& head, double amount, double price, int daysBack) {
        c.call("BeginTruns");
        const qint64 id = fx.add(c, head);
        ClientDataSet lines;
        Fx::openLines(lines, c, -1);
        Fx::appendLine(lines, id, Rye, amount, price);
        const int errors = lines.applyUpdates(0);
        c.call("CommitTrans");
        if (errors != 0 || id <= 0)
            return -1;
        if (daysBack > 0 &&
            c.call("OP_ReplaceDate_CH", {Value(id), Value(DateTime{m_today - daysBack * DayMs + 3600000})})
                    .toInt() != 1)
            return -1;
        return id;
    }
    // What the editor is shown: the unit figure at the place for that operation (-1 a new one), Null when
    // the server gives no row.
    static Value figure(SocketConnection& c, const char* placeParam, qint64 place, qint64 oper) {
        Params params;
        setParam(params, QString::fromLatin1(placeParam), Value(place));
        setParam(params, QStringLiteral("@id_Oper"), Value(oper));
        setParam(params, QStringLiteral("@id_GoodsList"), Value(QString::number(Rye)));
        const DataPacket d = c.openProvider(names::provider::dsWareDefPrices, params);
        return d.rows.size() == 1 ? d.rows.first()[d.fieldIndex("Price")] : Value();
    }
    // Today's figure at the warehouse, as every other window asks it.
    static double now(SocketConnection& c, qint64 warehouse) {
        QVector<Value> args{Rye, warehouse, Value(), Value(), 0.0};
        return c.call(names::method::PL_GetDefPriceGoods, args).toInt() == 1 ? args[2].toDouble() : -1;
    }
    static QString money(const Value& v) {
        return v.isNull() ? QStringLiteral("Null") : QString::number(qRound64(v.toDouble() * 100) / 100.0);
    }
    // The unit cost the archive holds for the operation's line.
    QString stored(qint64 id) const {
        return money(
            fx.server->scalar("SELECT PriceInv_m4 / 10000.0 FROM op_OperWare WHERE id_Oper = ?", {id}));
    }

    test::OpSaveFixture fx;
    qint64 m_today = 0;
};

// Rye three days back: 100 kg at 50 at the main warehouse, 100 at 60 at the riverside one, 100 at 90 in
// the shop (a manufacture); today 100 more at 70, 80 and 110 there.
void tst_CostFigure::init() {
    fx.start();
    fx.server->exec(QStringLiteral(
        "INSERT INTO PL_Goods (id_Goods, id_business, id_Ctg_Goods, Name, NameKey, id_Measure) "
        "VALUES (9701, 1, 2, 'Рожь', 'РОЖЬ', 1);"
        "INSERT INTO WH_WareHouse (id_Warehouse, id_business, Name, NameKey) "
        "VALUES (9801, 1, 'Склад на Заречной', 'СКЛАД НА ЗАРЕЧНОЙ');"));
    m_today = DateTime::now().dayStart().ms;
    auto c = fx.admin();
    QVERIFY(save(*c, wareArgs(true, Fx::Warehouse), 100, 50, 3) > 0);
    QVERIFY(save(*c, wareArgs(true, Riverside), 100, 60, 3) > 0);
    QVERIFY(save(*c, wareArgs(true, 0, Fx::Shop), 100, 90, 3) > 0);
    QVERIFY(save(*c, wareArgs(true, Fx::Warehouse), 100, 70, 0) > 0);
    QVERIFY(save(*c, wareArgs(true, Riverside), 100, 80, 0) > 0);
    QVERIFY(save(*c, wareArgs(true, 0, Fx::Shop), 100, 110, 0) > 0);
}

void tst_CostFigure::storedWriteOffIsShownWhatItIsCostedAt_data() {
    QTest::addColumn<qint64>("warehouse");
    QTest::addColumn<qint64>("manufact");
    QTest::addColumn<QString>("shown");
    QTest::newRow("its own warehouse") << Fx::Warehouse << qint64(0) << "50";
    QTest::newRow("moved to another warehouse") << Riverside << qint64(0) << "60";
    QTest::newRow("moved to a manufacture") << qint64(0) << Fx::Shop << "90";
}

// Catches the editor of a write-off dated two days back shown the average now (60,53 at the main warehouse,
// 70 at the riverside one, 100 in the shop) where the archive holds, and a move stores, its day's.
void tst_CostFigure::storedWriteOffIsShownWhatItIsCostedAt() {
    QFETCH(qint64, warehouse);
    QFETCH(qint64, manufact);
    QFETCH(QString, shown);
    auto c = fx.admin();
    const qint64 off = save(*c, wareArgs(false, Fx::Warehouse), 10, 0, 2);
    QVERIFY(off > 0);
    QCOMPARE(stored(off), QStringLiteral("50"));
    QCOMPARE(money(now(*c, Fx::Warehouse)), QStringLiteral("60.53"));
    const Value figureThere = manufact != 0 ? figure(*c, "@id_Manufact", manufact, off)
                                            : figure(*c, "@id_Warehouse", warehouse, off);
    QCOMPARE(money(figureThere), shown);
    if (warehouse != Fx::Warehouse)
        QCOMPARE(fx.edit(*c, off, wareArgs(false, warehouse, manufact == 0 ? Value() : Value(manufact))),
                 qint64(1));
    QCOMPARE(stored(off), shown);
}

// Catches a new operation's lines shown today's average while the business's open day, and so the day the
// operation is dated, lies two days back.
void tst_CostFigure::newOperationOnAnOpenDayBackIsShownThatDaysAverage() {
    auto c = fx.admin();
    fx.server->execute("DELETE FROM DD_Day WHERE id_business = 1 AND State = 1");
    fx.server->execute("INSERT INTO DD_Day (id_business, DayDate, State) VALUES (1, ?, 1)",
                       {Value(DateTime{m_today - 2 * DayMs})});
    QCOMPARE(money(figure(*c, "@id_Warehouse", Fx::Warehouse, -1)), QStringLiteral("50"));
    QCOMPARE(money(figure(*c, "@id_Warehouse", Riverside, -1)), QStringLiteral("60"));
    const qint64 off = save(*c, wareArgs(false, Fx::Warehouse), 10, 0, 0);
    QVERIFY(off > 0);
    QCOMPARE(stored(off), QStringLiteral("50"));
    // Without an operation the figure is today's, as before.
    Params params;
    setParam(params, QStringLiteral("@id_Warehouse"), Value(Fx::Warehouse));
    setParam(params, QStringLiteral("@id_GoodsList"), Value(QString::number(Rye)));
    const DataPacket d = c->openProvider(names::provider::dsWareDefPrices, params);
    QCOMPARE(money(d.rows.first()[d.fieldIndex("Price")]), money(now(*c, Fx::Warehouse)));
}

// Catches the operation's own stored line counted in its figure: a write-off two days back costed 50, then
// 100 kg at 200 received before it make its day's average 125; with its own 10 kg at 50 counted it would be
// 128,95. Its amount changed, the save stores the figure shown.
void tst_CostFigure::figureLeavesTheOperationsOwnLinesOut() {
    auto c = fx.admin();
    const qint64 off = save(*c, wareArgs(false, Fx::Warehouse), 10, 0, 2);
    QVERIFY(off > 0);
    QVERIFY(save(*c, wareArgs(true, Fx::Warehouse), 100, 200, 3) > 0);
    QCOMPARE(stored(off), QStringLiteral("50"));
    QCOMPARE(money(figure(*c, "@id_Warehouse", Fx::Warehouse, off)), QStringLiteral("125"));
    ClientDataSet lines;
    Fx::openLines(lines, *c, off);
    lines.edit();
    lines.fieldByName("AmountOper")->setValue(Value(12.0));
    lines.post();
    QCOMPARE(lines.applyUpdates(0), 0);
    QCOMPARE(stored(off), QStringLiteral("125"));
}

// Catches one business's operation dating another's figure: the main warehouse with an operation of the
// production business gives no row, nor does an operation that does not exist; a new one gets today's
// while no operating day is open.
void tst_CostFigure::operationOfAnotherBusinessGetsNoFigure() {
    auto c = fx.admin();
    const qint64 other = save(*c, wareArgs(false, Fx::Warehouse), 1, 0, 2);
    QVERIFY(other > 0);
    QCOMPARE(money(figure(*c, "@id_Warehouse", Fx::Warehouse, other)), QStringLiteral("50"));
    fx.server->execute("UPDATE op_Oper2 SET id_business = ? WHERE id_Oper = ?", {Fx::Production, other});
    QVERIFY(figure(*c, "@id_Warehouse", Fx::Warehouse, other).isNull());
    QVERIFY(figure(*c, "@id_Warehouse", Fx::Warehouse, 999999).isNull());
    QCOMPARE(money(figure(*c, "@id_Warehouse", Fx::Warehouse, -1)), money(now(*c, Fx::Warehouse)));
}

RAVEL_TEST_GUILESS_MAIN(tst_CostFigure)

} // namespace tst_costfigure

#include "tst_costfigure.moc"
