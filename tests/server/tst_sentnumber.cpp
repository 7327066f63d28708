/*
 * Checks how SentNumber turns texts and Values into whole numbers, doubles and money amounts, and
 * which inputs it refuses. Each table row pairs an input with the expected outcome, and the test
 * function of the same base name runs once per row. The readers that report a Status are given an
 * output preset to -99, so a refusal that still writes is noticed; whole() instead returns the
 * number or throws ServerFault. The text table also runs under two default locales, a process-wide
 * setting that has to be restored between rows.
 */
#include "server/main/service/ServerFault.h"
#include "server/main/service/packets/SentNumber.h"
#include "tests/support/TestMain.h"

#include <QLocale>
#include <QtTest>
#include <cmath>
#include <limits>

namespace tst_sentnumber {

using namespace ravel;
using namespace ravel::server;
using Status = SentNumber::Status;

// The server reads the same whatever the locale it runs under.
const QList<QLocale> Locales{QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia)};

// Max is 2^63 - 1, the last value a qint64 holds. AboveMax is 2^63, one too many for a qint64 but
// exact as a double, so the two separate the integer limit from the floating one.
const QString Max = QStringLiteral("9223372036854775807");
const QString AboveMax = QStringLiteral("9223372036854775808");

class tst_SentNumber : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after every row, also when a failed check leaves texts() in the middle of
    // its locale loop, so a changed default does not reach the next row.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void texts_data();
    void texts();
    void wholeValues_data();
    void wholeValues();
    void floatValues_data();
    void floatValues();
};

// One text is read three ways, and each reading has its own status and value. The value beside a
// status other than Number is a filler: texts() then expects -99 in the output. Money is counted
// in ten-thousandths, so 1234.56 is 12345600 units.
void tst_SentNumber::texts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Status>("whole");
    QTest::addColumn<qint64>("wholeValue");
    QTest::addColumn<Status>("fractional");
    QTest::addColumn<double>("floatValue");
    QTest::addColumn<Status>("money");
    QTest::addColumn<qint64>("units");

    QTest::newRow("grouped, decimal comma") << "1 234,56" << Status::NotANumber << qint64(0) << Status::Number
                                            << 1234.56 << Status::Number << qint64(12345600);
    QTest::newRow("decimal point") << "1234.56" << Status::NotANumber << qint64(0) << Status::Number
                                   << 1234.56 << Status::Number << qint64(12345600);
    QTest::newRow("no-break space thousands")
        << "1\u00a0234,56" << Status::NotANumber << qint64(0) << Status::Number << 1234.56 << Status::Number
        << qint64(12345600);
    QTest::newRow("negative fraction") << "-0,5" << Status::NotANumber << qint64(0) << Status::Number << -0.5
                                       << Status::Number << qint64(-5000);
    QTest::newRow("empty") << "" << Status::Empty << qint64(0) << Status::Empty << 0.0 << Status::Empty
                           << qint64(0);
    // A no-break space counts as blank here too, so the text is Empty rather than NotANumber.
    QTest::newRow("blanks") << " \u00a0" << Status::Empty << qint64(0) << Status::Empty << 0.0
                            << Status::Empty << qint64(0);
    QTest::newRow("letters") << "abc" << Status::NotANumber << qint64(0) << Status::NotANumber << 0.0
                             << Status::NotANumber << qint64(0);
    QTest::newRow("two commas") << "1,2,3" << Status::NotANumber << qint64(0) << Status::NotANumber << 0.0
                                << Status::NotANumber << qint64(0);
    QTest::newRow("id with blanks around") << " -13 " << Status::Number << qint64(-13) << Status::Number
                                           << -13.0 << Status::Number << qint64(-130000);
    QTest::newRow("plus sign") << "+4" << Status::Number << qint64(4) << Status::Number << 4.0
                               << Status::Number << qint64(40000);
    // Money is refused because 2^63 - 1 whole units times 10000 does not fit 64 bits. As a double
    // the number rounds to 2^63, so this row and the next expect the same float.
    QTest::newRow("largest id") << Max << Status::Number << std::numeric_limits<qint64>::max()
                                << Status::Number << 9223372036854775807.0 << Status::OutOfRange << qint64(0);
    QTest::newRow("beyond 64 bits") << AboveMax << Status::OutOfRange << qint64(0) << Status::Number
                                    << 9223372036854775808.0 << Status::OutOfRange << qint64(0);
    // The largest double is about 1.8e308, so the float reading knows the form but cannot hold the
    // value. The other two readings refuse the exponent itself, hence NotANumber and not
    // OutOfRange.
    QTest::newRow("beyond a double") << "1e400" << Status::NotANumber << qint64(0) << Status::OutOfRange
                                     << 0.0 << Status::NotANumber << qint64(0);
    // Texts that might mean another number are never ids.
    QTest::newRow("grouped whole") << "1 000" << Status::NotANumber << qint64(0) << Status::Number << 1000.0
                                   << Status::Number << qint64(10000000);
    QTest::newRow("whole with decimals") << "3.0" << Status::NotANumber << qint64(0) << Status::Number << 3.0
                                         << Status::Number << qint64(30000);
    QTest::newRow("exponent") << "1e3" << Status::NotANumber << qint64(0) << Status::Number << 1000.0
                              << Status::NotANumber << qint64(0);
    QTest::newRow("hexadecimal") << "0x10" << Status::NotANumber << qint64(0) << Status::NotANumber << 0.0
                                 << Status::NotANumber << qint64(0);
    // This is the Arabic-Indic digit three, which a Unicode digit test such as QChar::isDigit
    // would let through.
    QTest::newRow("other digits") << "\u0663" << Status::NotANumber << qint64(0) << Status::NotANumber << 0.0
                                  << Status::NotANumber << qint64(0);
    QTest::newRow("sign alone") << "-" << Status::NotANumber << qint64(0) << Status::NotANumber << 0.0
                                << Status::NotANumber << qint64(0);
    QTest::newRow("infinity") << "inf" << Status::NotANumber << qint64(0) << Status::NotANumber << 0.0
                              << Status::NotANumber << qint64(0);
}

// Would catch a reading that follows the server's locale, takes "1 000" or "1e3" for an id, reads
// "1,2,3" as anything, stores something on a refusal, or lets a number overflow into another.
void tst_SentNumber::texts() {
    QFETCH(QString, text);
    QFETCH(Status, whole);
    QFETCH(qint64, wholeValue);
    QFETCH(Status, fractional);
    QFETCH(double, floatValue);
    QFETCH(Status, money);
    QFETCH(qint64, units);
    // A reader built on the default QLocale would see the comma as a group separator in one pass
    // and as the decimal mark in the other.
    for (const QLocale& locale : Locales) {
        QLocale::setDefault(locale);
        qint64 i = -99;
        QCOMPARE(SentNumber::readWhole(text, &i), whole);
        QCOMPARE(i, whole == Status::Number ? wholeValue : qint64(-99));
        double d = -99;
        QCOMPARE(SentNumber::readFloat(text, &d), fractional);
        // QCOMPARE compares doubles with a small relative tolerance, so 1234.56 need not match to
        // the last bit.
        QCOMPARE(d, fractional == Status::Number ? floatValue : -99.0);
        Currency c{-99};
        QCOMPARE(SentNumber::readMoney(text, &c), money);
        QCOMPARE(c.units, money == Status::Number ? units : qint64(-99));
        // A text value reads as the text does.
        qint64 fromValue = -99;
        QCOMPARE(SentNumber::wholeOf(Value(text), &fromValue), whole);
        // i has already been checked against the row, so this covers both the number read and the
        // untouched -99.
        QCOMPARE(fromValue, i);
    }
}

void tst_SentNumber::wholeValues_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("id");
    QTest::newRow("integer") << Value(qint64(42)) << true << qint64(42);
    QTest::newRow("whole float") << Value(5.0) << true << qint64(5);
    // -2^63 is a power of two, exact as a double and equal to the smallest qint64, so the lower
    // bound is inclusive.
    QTest::newRow("lowest float") << Value(-0x1p63) << true << std::numeric_limits<qint64>::min();
    QTest::newRow("text with spaces") << Value(" 12 ") << true << qint64(12);
    // 30000 units are exactly 3; the 30001 further down is 3.0001 and leaves a remainder, so it is
    // refused.
    QTest::newRow("whole money") << Value(Currency{30000}) << true << qint64(3);
    QTest::newRow("fraction") << Value(5.5) << false << qint64(0);
    // The upper bound is exclusive. The largest qint64 becomes 2^63 when converted to double, so a
    // check with <= against it would let this value reach the cast.
    QTest::newRow("float at 2^63") << Value(0x1p63) << false << qint64(0);
    QTest::newRow("huge float") << Value(1e300) << false << qint64(0);
    QTest::newRow("not a number") << Value(std::nan("")) << false << qint64(0);
    QTest::newRow("infinity") << Value(std::numeric_limits<double>::infinity()) << false << qint64(0);
    QTest::newRow("money with cents") << Value(Currency{30001}) << false << qint64(0);
    QTest::newRow("text not a number") << Value("12a") << false << qint64(0);
    // Text follows the stricter id rule: "12.0" is refused although the float 5.0 is taken.
    QTest::newRow("text of a whole float") << Value("12.0") << false << qint64(0);
    QTest::newRow("null") << Value() << false << qint64(0);
    QTest::newRow("boolean") << Value(true) << false << qint64(0);
}

// A float is checked before it is cast: a fraction or a value beyond 64 bits is refused, never truncated
// into some other id; the refusal names what was expected.
void tst_SentNumber::wholeValues() {
    QFETCH(Value, value);
    QFETCH(bool, ok);
    QFETCH(qint64, id);
    try {
        const qint64 got = SentNumber::whole(value, QStringLiteral("Операция"));
        QVERIFY2(ok, "a value that is no whole number was taken");
        QCOMPARE(got, id);
    } catch (const ServerFault& e) {
        QVERIFY2(!ok, qPrintable(e.message()));
        // The label passed to whole() opens the message, which is how the refused value is
        // identified.
        QVERIFY2(e.message().startsWith(QStringLiteral("Операция: нужно целое число")),
                 qPrintable(e.message()));
        // Written out in full, 1e300 alone has 301 digits, so the message must keep the value it
        // quotes short.
        QVERIFY(e.message().size() < 200);
    }
}

void tst_SentNumber::floatValues_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<Status>("status");
    QTest::addColumn<double>("number");
    QTest::newRow("integer") << Value(qint64(-3)) << Status::Number << -3.0;
    QTest::newRow("float") << Value(2.25) << Status::Number << 2.25;
    QTest::newRow("money") << Value(Currency{12345}) << Status::Number << 1.2345;
    QTest::newRow("typed text") << Value("1 234,5") << Status::Number << 1234.5;
    // An infinite float is NotANumber, unlike the text "1e400", which is OutOfRange.
    QTest::newRow("infinity") << Value(std::numeric_limits<double>::infinity()) << Status::NotANumber << 0.0;
    QTest::newRow("not a number") << Value(std::nan("")) << Status::NotANumber << 0.0;
    // Null has a status of its own here, while whole() refuses it like any other value that is no
    // whole number.
    QTest::newRow("null") << Value() << Status::Empty << 0.0;
    QTest::newRow("boolean") << Value(true) << Status::NotANumber << 0.0;
}

// Would catch an infinity or NaN let into a column, or a typed text read by another rule than the client's.
void tst_SentNumber::floatValues() {
    QFETCH(Value, value);
    QFETCH(Status, status);
    QFETCH(double, number);
    double d = -99;
    QCOMPARE(SentNumber::floatOf(value, &d), status);
    QCOMPARE(d, status == Status::Number ? number : -99.0);
}

RAVEL_TEST_GUILESS_MAIN(tst_SentNumber)

} // namespace tst_sentnumber

#include "tst_sentnumber.moc"
