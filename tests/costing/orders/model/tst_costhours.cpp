#include "costing/orders/model/BusyGuard.h"
#include "costing/orders/model/CostHours.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_costhours {

using namespace ravel;

// Durations read as hours and written back, and the re-entry count of the computations.
class tst_CostHours : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hoursOfADuration_data();
    void hoursOfADuration();
    void hoursBackToADuration();
    void guardCountsOutWhateverHappens();
};

// Every whole day counts, from the first to the thirty-fifth and on: a rule that dropped the days of long
// durations would cost a month's work as a few hours.
void tst_CostHours::hoursOfADuration_data() {
    QTest::addColumn<double>("days");
    QTest::addColumn<double>("hours");
    QTest::newRow("six and a half hours") << 6.5 / 24 << 6.5;
    QTest::newRow("one day six hours") << 1.25 << 30.0;
    QTest::newRow("34 days") << 34.0 << 816.0;
    QTest::newRow("35 days") << 35.0 << 840.0;
    QTest::newRow("100 days 1 hour") << 100.0 + 1.0 / 24 << 2401.0;
    QTest::newRow("nothing") << 0.0 << 0.0;
}

void tst_CostHours::hoursOfADuration() {
    QFETCH(double, days);
    QFETCH(double, hours);
    const CostNum fromDate = costhours::hoursOf(Value(DateTime::fromOle(days)));
    QVERIFY(fromDate);
    QVERIFY2(std::fabs(*fromDate - hours) < 1e-6, qPrintable(QString::number(*fromDate, 'f', 9)));
    QVERIFY(std::fabs(*costhours::hoursOf(Value(days)) - hours) < 1e-6);
}

// 1.5 hours typed is the duration 01:30; none is Null both ways; a long duration survives the round trip.
void tst_CostHours::hoursBackToADuration() {
    QCOMPARE(costhours::durationOf(1.5).toDateTime(), DateTime::fromOle(1.5 / 24));
    QCOMPARE(costhours::durationOf(1.5).toDateTime().ms - DateTime::fromOle(0).ms, qint64(5400000));
    QVERIFY(costhours::durationOf({}).isNull());
    QVERIFY(!costhours::hoursOf(Value()));
    QCOMPARE(*costhours::hoursOf(costhours::durationOf(1000.25)), 1000.25);
}

// A computation that finds another running stops at once; the count is back to 0 after it, also after an
// error, so the next computation runs.
void tst_CostHours::guardCountsOutWhateverHappens() {
    BusyCount busy;
    int ran = 0;
    auto compute = [&](bool fail) {
        BusyGuard guard(busy);
        if (!guard.alone())
            return;
        if (fail)
            throw std::runtime_error("server gone");
        ++ran;
    };
    {
        BusyGuard outer(busy);
        QVERIFY(outer.alone());
        compute(false); // skipped: the outer one runs
        QCOMPARE(ran, 0);
    }
    QCOMPARE(busy.depth(), 0);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, compute(true));
    QCOMPARE(busy.depth(), 0);
    compute(false);
    QCOMPARE(ran, 1);
}

RAVEL_TEST_GUILESS_MAIN(tst_CostHours)

} // namespace tst_costhours

#include "tst_costhours.moc"
