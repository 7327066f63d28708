/*
 * Pins down the day arithmetic and the OLE conversion of DateTime, a count of milliseconds held in
 * a 64-bit integer. The supported range is the years 1 to 9999, yet the arithmetic must also give
 * defined results for values outside it, up to both ends of the integer. The tables hold input and
 * expected output, and the slots of the same name without the suffix compare them with what
 * DateTime returns.
 */
#include "platform/data/Value.h"
#include "tests/support/TestMain.h"

#include <QtTest>
#include <cmath>
#include <limits>

namespace tst_datetime {

using namespace ravel;

// The day arithmetic of DateTime at the ends of its range and of the 64-bit one: a wrapped day start was once
// stored as an archiving date, so every end is checked (the sanitizer build reports any overflow here).

constexpr qint64 Max = std::numeric_limits<qint64>::max();
constexpr qint64 Min = std::numeric_limits<qint64>::min();
constexpr qint64 Day = DateTime::MsPerDay;

class tst_DateTime : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rangeIsWhatAFourDigitYearShows();
    void dayBounds_data();
    void dayBounds();
    void oleDates_data();
    void oleDates();
};

void tst_DateTime::rangeIsWhatAFourDigitYearShows() {
    QCOMPARE(DateTime::fromDate(1, 1, 1).ms, DateTime::MinMs);
    QCOMPARE(DateTime::fromDate(9999, 12, 31, 23, 59, 59, 999).ms, DateTime::MaxMs);
    QCOMPARE(DateTime{DateTime::MinMs}.toQDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz")),
             QStringLiteral("01.01.0001 00:00:00.000"));
    QCOMPARE(DateTime{DateTime::MaxMs}.toQDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz")),
             QStringLiteral("31.12.9999 23:59:59.999"));
    QVERIFY(DateTime{DateTime::MinMs}.inRange());
    QVERIFY(DateTime{DateTime::MaxMs}.inRange());
    // Both limits belong to the range, so one millisecond beyond either must already be outside.
    QVERIFY(!DateTime{DateTime::MinMs - 1}.inRange());
    QVERIFY(!DateTime{DateTime::MaxMs + 1}.inRange());
    QVERIFY(!DateTime{Min}.inRange());
    QVERIFY(!DateTime{Max}.inRange());
}

void tst_DateTime::dayBounds_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<qint64>("day");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::newRow("epoch") << qint64(0) << qint64(0) << qint64(0) << Day - 1;
    // Days are counted by rounding down, not toward zero: -1 ms belongs to day -1, which runs from
    // -86400000 to -1. Plain division would put it in day 0.
    QTest::newRow("a moment before the epoch") << qint64(-1) << qint64(-1) << -Day << qint64(-1);
    // MinMs is a midnight, so the division leaves no remainder and needs no correction although
    // the value is negative.
    QTest::newRow("first moment of the range")
        << DateTime::MinMs << DateTime::MinMs / Day << DateTime::MinMs << DateTime::MinMs + Day - 1;
    QTest::newRow("last moment of the range")
        << DateTime::MaxMs << DateTime::MaxMs / Day << DateTime::MaxMs - Day + 1 << DateTime::MaxMs;
    // Past the 64-bit ends the day's bounds do not exist: they saturate there instead of wrapping.
    QTest::newRow("lowest 64-bit value") << Min << Min / Day - 1 << Min << Min;
    // The start, 9223372036828800000, still fits, but a full day later would be past Max, so the
    // end stops there.
    QTest::newRow("highest 64-bit value") << Max << Max / Day << Max / Day * Day << Max;
}

void tst_DateTime::dayBounds() {
    QFETCH(qint64, ms);
    QFETCH(qint64, day);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    const DateTime d{ms};
    QCOMPARE(d.day(), day);
    QCOMPARE(d.dayStart().ms, start);
    QCOMPARE(d.dayEnd().ms, end);
    // Must hold for the saturated rows too: a wrapped bound would land on the wrong side of ms.
    QVERIFY(d.dayStart().ms <= ms && ms <= d.dayEnd().ms);
}

void tst_DateTime::oleDates_data() {
    QTest::addColumn<double>("ole");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<bool>("inRange");
    QTest::newRow("the zero date 30.12.1899") << 0.0 << DateTime::fromDate(1899, 12, 30).ms << true;
    // An OLE date counts days from 30.12.1899 with the time as a fraction, so this noon is
    // 45352.5. The input comes from toOle(), which makes the row a round trip; the zero date above
    // fixes the absolute origin.
    QTest::newRow("noon of 01.03.2024")
        << DateTime::fromDate(2024, 3, 1, 12).toOle() << DateTime::fromDate(2024, 3, 1, 12).ms << true;
    QTest::newRow("01.01.0001") << DateTime{DateTime::MinMs}.toOle() << DateTime::MinMs << true;
    // Conversion does not clamp to the supported range: the first moment of year 10000 comes back
    // exactly, and only inRange() rejects it.
    QTest::newRow("01.01.10000") << DateTime{DateTime::MaxMs + 1}.toOle() << DateTime::MaxMs + 1 << false;
    // In C++, converting a double that does not fit the integer type is undefined, so these inputs
    // need a defined result: Max or Min by sign, and Min for NaN, which has no order to compare
    // by.
    QTest::newRow("huge") << 1e300 << Max << false;
    QTest::newRow("huge negative") << -1e300 << Min << false;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << Max << false;
    QTest::newRow("not a number") << std::nan("") << Min << false;
}

void tst_DateTime::oleDates() {
    QFETCH(double, ole);
    QFETCH(qint64, ms);
    QFETCH(bool, inRange);
    const DateTime d = DateTime::fromOle(ole);
    QCOMPARE(d.ms, ms);
    QCOMPARE(d.inRange(), inRange);
}

RAVEL_TEST_GUILESS_MAIN(tst_DateTime)

} // namespace tst_datetime

#include "tst_datetime.moc"
