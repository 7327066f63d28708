#include "costing/movement/model/MovRules.h"
#include "costing/movement/model/MovTexts.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "tests/costing/movement/model/MovPackets.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_movrules {

using namespace ravel;
using ravel::test::MovGoodsRow;

class tst_MovRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void filtersHideByFigures_data();
    void filtersHideByFigures();
    void remainingReserve_data();
    void remainingReserve();
    void redRows_data();
    void redRows();
    void keysOfARow_data();
    void keysOfARow();
};

void tst_MovRules::filtersHideByFigures_data() {
    QTest::addColumn<double>("value"); // put into every figure a box reads
    QTest::addColumn<bool>("exact");   // the list frame's rule
    QTest::addColumn<bool>("hidden");
    QTest::newRow("0.004 counts as zero") << 0.004 << false << true;
    QTest::newRow("-0.004 counts as zero") << -0.004 << false << true;
    QTest::newRow("0.005 does not") << 0.005 << false << false;
    QTest::newRow("-0.005 does not") << -0.005 << false << false;
    QTest::newRow("0.001 is movement in the list frame") << 0.001 << true << false;
    QTest::newRow("0 is none in the list frame") << 0.0 << true << true;
}

// Would catch a filter that compares with the tolerance the wrong way round, uses it in the list frame
// (where only zero is none) or forgets a figure of its box.
void tst_MovRules::filtersHideByFigures() {
    QFETCH(double, value);
    QFETCH(bool, exact);
    QFETCH(bool, hidden);
    const MovRules::Zero zero = exact ? MovRules::Zero::Exact : MovRules::Zero::BelowHalfCent;
    MovGoodsRow moved;
    moved.amountOut = value;
    moved.sumIn = value;
    MovGoodsRow rest;
    rest.amount = value;
    rest.sum = value;
    MovGoodsRow reserved;
    reserved.amountRez = Value(value);
    reserved.sumRez = Value(value);
    ClientDataSet ds;
    ds.setData(test::movGoodsPacket({moved, rest, reserved}));
    // Each row is judged by its own box only; the other boxes leave it.
    const MovFilters boxes[] = {{true, false, false}, {false, true, false}, {false, false, true}};
    for (int row = 0; row < 3; ++row) {
        ds.setCurrentRow(row);
        QCOMPARE(MovRules::hidden(ds, boxes[row], zero), hidden);
        QCOMPARE(MovRules::hidden(ds, {}, zero), false);
    }
    // A row with some movement is not hidden by a zero elsewhere in its box.
    ds.setCurrentRow(0);
    QCOMPARE(MovRules::hidden(ds, {false, true, true}, zero), true);
}

void tst_MovRules::remainingReserve_data() {
    QTest::addColumn<QVariant>("reserved");
    QTest::addColumn<QVariant>("issued");
    QTest::addColumn<QVariant>("remaining"); // invalid: empty
    QTest::newRow("10 and 4 give 6") << QVariant(10.0) << QVariant(4.0) << QVariant(6.0);
    QTest::newRow("4 and 10 leave it empty") << QVariant(4.0) << QVariant(10.0) << QVariant();
    QTest::newRow("5 and 5 give 0") << QVariant(5.0) << QVariant(5.0) << QVariant(0.0);
    QTest::newRow("no reserve gives 0") << QVariant() << QVariant() << QVariant(0.0);
}

// Would catch the difference taken the other way, or a negative rest shown where more was issued.
void tst_MovRules::remainingReserve() {
    QFETCH(QVariant, reserved);
    QFETCH(QVariant, issued);
    QFETCH(QVariant, remaining);
    QCOMPARE(MovRules::deltaRez(Value::fromVariant(reserved), Value::fromVariant(issued)).toVariant(),
             remaining);
}

void tst_MovRules::redRows_data() {
    QTest::addColumn<QVariant>("delta");
    QTest::addColumn<bool>("red");
    QTest::newRow("-50 draws normally") << QVariant(-50.0) << false;
    QTest::newRow("-50.01 draws red") << QVariant(-50.01) << true;
    QTest::newRow("empty draws normally") << QVariant() << false;
    QTest::newRow("50.01 draws normally") << QVariant(50.01) << false;
}

void tst_MovRules::redRows() {
    QFETCH(QVariant, delta);
    QFETCH(bool, red);
    QCOMPARE(MovRules::warns(Value::fromVariant(delta)), red);
}

void tst_MovRules::keysOfARow_data() {
    QTest::addColumn<QVariant>("ware");
    QTest::addColumn<QVariant>("category");
    QTest::addColumn<qint64>("wareKey");
    QTest::addColumn<qint64>("categoryKey");
    QTest::newRow("ware row under -1") << QVariant(15) << QVariant(-1) << qint64(15) << MovNodeKeys::None;
    QTest::newRow("category row") << QVariant() << QVariant(4) << MovNodeKeys::None << qint64(4);
    QTest::newRow("no row") << QVariant() << QVariant() << MovNodeKeys::None << MovNodeKeys::None;
}

// Would catch a category -1 taken as a key (it would find the first ware row of every loose ware) or a
// ware key that matches a category of the same number.
void tst_MovRules::keysOfARow() {
    QFETCH(QVariant, ware);
    QFETCH(QVariant, category);
    QFETCH(qint64, wareKey);
    QFETCH(qint64, categoryKey);
    const MovNodeKeys k = MovNodeKeys::of(Value::fromVariant(ware), Value::fromVariant(category));
    QCOMPARE(k.ware, wareKey);
    QCOMPARE(k.category, categoryKey);
    QVERIFY(!k.matches(Value(), Value(-1)));
    QVERIFY(!k.matches(Value(), Value(MovNodeKeys::None)));
    if (wareKey != MovNodeKeys::None) {
        QVERIFY(k.matches(Value(wareKey), Value(-1)));
        QVERIFY(!k.matches(Value(), Value(wareKey)));
    }
    if (categoryKey != MovNodeKeys::None)
        QVERIFY(k.matches(Value(), Value(categoryKey)));
}

RAVEL_TEST_GUILESS_MAIN(tst_MovRules)

} // namespace tst_movrules

#include "tst_movrules.moc"
