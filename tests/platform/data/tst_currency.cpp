/*
 * Pins down what money arithmetic does at the two ends of a qint64: a result that fits must be
 * exact, and one that does not must raise an error whose text shows the amounts. The operations
 * table pairs a closure with the units or the message it must give, and run() turns either ending
 * into one Outcome, so the same two comparisons serve both. Later tests send such limits through
 * Value, through SUM over a dataset and through text typed into a field, and the last compares
 * DateTime::now() with Qt's clock under several time zones.
 */
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSetError.h"
#include "platform/data/Error.h"
#include "platform/data/Value.h"
#include "tests/support/TestMain.h"

#include <QtTest>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>

namespace tst_currency {

using namespace ravel;

// Units are ten-thousandths, so this one reads 922337203685477.5807 in the messages.
constexpr qint64 Max = std::numeric_limits<qint64>::max();
// One unit further from zero than Max, hence without a positive counterpart: negating it or
// multiplying it by -1 has no answer that fits.
constexpr qint64 Min = std::numeric_limits<qint64>::min();

Currency c(qint64 units) {
    return Currency{units};
}

// The result, or the message of the error it threw.
struct Outcome {
    // Stays 0 when an error was thrown, which is why the failing rows of the table expect 0 units.
    qint64 units = 0;
    QString error;
};

// Takes a closure so that the operation runs inside the try; written straight into the table it
// would throw while the rows are still being built. An exception that is not an Error passes
// through.
Outcome run(const std::function<Currency()>& op) {
    try {
        return {op().units, QString()};
    } catch (const Error& e) {
        return {0, e.message()};
    }
}

class TestCurrency : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void operations_data();
    void operations();
    void valueConversionsRefuseOverflow();
    void sumOfAFieldRefusesOverflow();
    void typedAmountOutOfRangeIsRefused();
    void nowIsTheLocalWallClock_data();
    void nowIsTheLocalWallClock();
};

void TestCurrency::operations_data() {
    QTest::addColumn<std::function<Currency()>>("op");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("error"); // empty: no error

    const QString range = QStringLiteral("Денежная сумма вне допустимого диапазона: ");
    auto row = [](const char* name, std::function<Currency()> op, qint64 units, const QString& error) {
        QTest::newRow(name) << std::move(op) << units << error;
    };
    row(
        "sum up to the largest", [] { return c(Max - 1) + c(1); }, Max, QString());
    row(
        "sum one beyond", [] { return c(Max) + c(1); }, 0, range + "922337203685477.5807 + 0.0001");
    row(
        "sum of negatives beyond", [] { return c(Min) + c(-1); }, 0,
        range + "-922337203685477.5808 + -0.0001");
    row(
        "opposite ends", [] { return c(Min) + c(Max); }, -1, QString());
    row(
        "difference down to the smallest", [] { return c(Min + 1) - c(1); }, Min, QString());
    row(
        "difference beyond", [] { return c(Min) - c(1); }, 0, range + "-922337203685477.5808 - 0.0001");
    row(
        "zero minus the smallest", [] { return c(0) - c(Min); }, 0, range + "0 - -922337203685477.5808");
    row(
        "negated smallest", [] { return -c(Min); }, 0, range + "0 - -922337203685477.5808");
    row(
        "negated largest", [] { return -c(Max); }, -Max, QString());
    row(
        "times a count", [] { return c(125000) * qint64(3); }, 375000, QString());
    // Max / 2 + 1 is 2^62, so doubling gives 2^63, the first value past Max.
    row(
        "times a count beyond", [] { return c(Max / 2 + 1) * qint64(2); }, 0,
        range + "461168601842738.7904 * 2");
    row(
        "smallest times minus one", [] { return c(Min) * qint64(-1); }, 0,
        range + "-922337203685477.5808 * -1");
    // 1.5 times 2: the raw product 300000000 carries the scale twice and is divided by 10000 once,
    // giving 30000.
    row(
        "amount times rate", [] { return c(15000) * c(20000); }, 30000, QString());
    // 0.0001 times 0.5 is half a unit, 5000 / 10000, and goes up to 1.
    row(
        "product rounds half away from zero", [] { return c(1) * c(5000); }, 1, QString());
    row(
        "negative product rounds away from zero", [] { return c(-1) * c(5000); }, -1, QString());
    // The raw product Max * 10000 is far beyond 64 bits though the answer fits, so the range may
    // be judged only after the division.
    row(
        "largest times one", [] { return c(Max) * c(10000); }, Max, QString());
    row(
        "largest times 1.0001", [] { return c(Max) * c(10001); }, 0, range + "922337203685477.5807 * 1.0001");
    row(
        "from a double", [] { return Currency::fromDouble(-1234.56787109375); }, -12345679, QString());
    row(
        "from a large double", [] { return Currency::fromDouble(9.2e14); }, qint64(9200000000000000000),
        QString());
    row(
        "from a double beyond", [] { return Currency::fromDouble(1e15); }, 0, range + "1000000000000000");
    row(
        "from a negative double beyond", [] { return Currency::fromDouble(-9.3e14); }, 0,
        range + "-930000000000000");
    // Every ordered comparison with NaN is false, so a check of the form "below the least or above
    // the largest" would let it through.
    row(
        "from not a number", [] { return Currency::fromDouble(std::nan("")); }, 0, range + "nan");
    row(
        "from infinity", [] { return Currency::fromDouble(HUGE_VAL); }, 0, range + "inf");
    // 922337203685477 * 10000 is 5807 units short of Max; one more whole amount adds 10000 and no
    // longer fits.
    row(
        "from the largest integer", [] { return Currency::fromInteger(922337203685477); }, Max - 5807,
        QString());
    row(
        "from an integer beyond", [] { return Currency::fromInteger(922337203685478); }, 0,
        range + "922337203685478");
    row(
        "from an integer below", [] { return Currency::fromInteger(-922337203685478); }, 0,
        range + "-922337203685478");
}

// Would catch any operation that wraps round instead of refusing, or a message that hides the amounts.
void TestCurrency::operations() {
    QFETCH(std::function<Currency()>, op);
    QFETCH(qint64, units);
    QFETCH(QString, error);
    const Outcome got = run(op);
    QCOMPARE(got.error, error);
    QCOMPARE(got.units, units);
}

void TestCurrency::valueConversionsRefuseOverflow() {
    QCOMPARE(Value(qint64(922337203685477)).toCurrency(), Currency{Max - 5807});
    QVERIFY_THROWS_EXCEPTION(Error, Value(qint64(922337203685478)).toCurrency());
    QVERIFY_THROWS_EXCEPTION(Error, Value(1e300).toCurrency());
    QVERIFY_THROWS_EXCEPTION(Error, Value(QStringLiteral("1 000 000 000 000 000")).toCurrency());
    // The digits alone, 9223372036854775808 units, exceed Max, so the sign has to count before the
    // range is judged.
    QCOMPARE(Value(QStringLiteral("-922 337 203 685 477,5808")).toCurrency(), Currency{Min});
    // Text that is no number converts to zero as a variant does; only a number too large is an error.
    QCOMPARE(Value(QStringLiteral("abc")).toCurrency(), Currency{});
    QCOMPARE(Value(QStringLiteral("1 234,5")).toCurrency(), Currency{12345000});
}

// Would catch a footer total that wraps round to a negative amount.
void TestCurrency::sumOfAFieldRefusesOverflow() {
    ClientDataSet ds;
    ds.addField(QStringLiteral("Summ"), FieldType::Currency);
    ds.addField(QStringLiteral("Qty"), FieldType::Integer);
    ds.createDataSet();
    // Max is odd, so its half taken twice gives Max - 1 and leaves room for one more unit.
    for (const qint64 units : {Max / 2, Max / 2}) {
        ds.append();
        ds.field(0)->setValue(Currency{units});
        ds.field(1)->setValue(Value(Max / 2));
        ds.post();
    }
    QCOMPARE(ds.aggregate(QStringLiteral("SUM(Summ)")), Value(Currency{Max - 1}));
    ds.append();
    ds.field(0)->setValue(Currency{1});
    // Brings Qty to Max + 1 while Summ lands exactly on Max.
    ds.field(1)->setValue(Value(qint64(2)));
    ds.post();
    QCOMPARE(ds.aggregate(QStringLiteral("SUM(Summ)")), Value(Currency{Max}));
    ds.append();
    ds.field(0)->setValue(Currency{1});
    ds.post();
    try {
        ds.aggregate(QStringLiteral("SUM(Summ)"));
        QFAIL("the sum wrapped round");
    } catch (const Error& e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Денежная сумма вне допустимого диапазона: 922337203685477.5807 + 0.0001"));
    }
    try {
        ds.aggregate(QStringLiteral("SUM(Qty)"));
        QFAIL("the sum wrapped round");
    } catch (const DataSetError& e) {
        QCOMPARE(e.message(), QStringLiteral("Сумма поля 'Qty' вне допустимого диапазона"));
    }
}

// Would catch a typed amount that wraps round or turns into zero instead of a message.
void TestCurrency::typedAmountOutOfRangeIsRefused() {
    ClientDataSet ds;
    ds.addField(QStringLiteral("Summ"), FieldType::Currency);
    ds.createDataSet();
    ds.append();
    ds.field(0)->setAsString(QStringLiteral("1 000,5"));
    QCOMPARE(ds.field(0)->value(), Value(Currency{10005000}));
    try {
        ds.field(0)->setAsString(QStringLiteral("922 337 203 685 478"));
        QFAIL("an amount out of range was taken");
    } catch (const DataSetError& e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Значение '922 337 203 685 478' поля 'Summ' вне допустимого диапазона"));
    }
    QCOMPARE(ds.field(0)->value(), Value(Currency{10005000})); // the earlier value stays
}

void TestCurrency::nowIsTheLocalWallClock_data() {
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("UTC") << QByteArrayLiteral("UTC");
    QTest::newRow("east of UTC") << QByteArrayLiteral("Asia/Vladivostok");
    QTest::newRow("west of UTC") << QByteArrayLiteral("America/New_York");
    QTest::newRow("half hours") << QByteArrayLiteral("Asia/Kolkata");
}

// Would catch a clock read in UTC, or with the zone's offset taken the wrong way round.
void TestCurrency::nowIsTheLocalWallClock() {
    QFETCH(QByteArray, zone);
    const QByteArray was = qgetenv("TZ");
    qputenv("TZ", zone);
    tzset();
    const DateTime ours = DateTime::now();
    const DateTime qts = DateTime::fromQDateTime(QDateTime::currentDateTime());
    // Restored before the check, since a failing QVERIFY2 returns at once and would leave the
    // later rows in a foreign zone. A null array means TZ was not set, an empty one that it was
    // set to nothing.
    if (was.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", was);
    tzset();
    // The clocks are read one after the other, so a few milliseconds may differ; an offset mistake
    // of even half an hour is 1800000.
    QVERIFY2(std::abs(qts.ms - ours.ms) < 5000, qPrintable(QString::number(qts.ms - ours.ms)));
}

RAVEL_TEST_GUILESS_MAIN(TestCurrency)

} // namespace tst_currency

#include "tst_currency.moc"
