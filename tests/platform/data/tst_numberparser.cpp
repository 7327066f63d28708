/*
 * Pins down which typed texts count as a number, how they are read as a double, an integer or a
 * currency, and what is said about the rest. Each reading test takes a text, the expected status
 * and the expected value from its table and repeats the reading under every locale in Locales,
 * with that locale set as the program's default. The output variable starts at -99, so the tests
 * also see whether a refused text left it alone. A further test closes the circle: what
 * DisplayFormat writes must be read back to the same value.
 */
#include "platform/data/DisplayFormat.h"
#include "platform/data/NumberParser.h"
#include "tests/support/TestMain.h"

#include <QLocale>
#include <QtTest>
#include <cmath>

namespace tst_numberparser {

using namespace ravel;
using Status = NumberParser::Status;

// Both characters look like a plain blank on the screen, so the tables spell them by name.
const QString Nbsp = QStringLiteral("\u00A0");
const QString NarrowNbsp = QStringLiteral("\u202F");

// The parser must read the same whatever the locale the program runs under.
const QList<QLocale> Locales{QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia)};

class TestNumberParser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this after every test function and every data row, also when a failed
    // comparison has left the locale loop early, so a locale set by one test does not reach the
    // next.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void readDouble_data();
    void readDouble();
    void readInteger_data();
    void readInteger();
    void readCurrency_data();
    void readCurrency();
    void displayedTextReadsBack_data();
    void displayedTextReadsBack();
    void messagesNameTheText();
};

// Comma and point are both decimal marks, and only blanks separate thousands: one blank at a time,
// one to three digits in the first group and exactly three in the others. So "1 234,56" is read,
// while "1,234.56" has two decimal marks and is refused.
void TestNumberParser::readDouble_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Status>("status");
    QTest::addColumn<double>("value");

    QTest::newRow("point") << "1234.56" << Status::Number << 1234.56;
    QTest::newRow("comma") << "1234,56" << Status::Number << 1234.56;
    QTest::newRow("space thousands") << "1 234,56" << Status::Number << 1234.56;
    QTest::newRow("no-break space thousands") << "1" + Nbsp + "234,56" << Status::Number << 1234.56;
    QTest::newRow("narrow no-break space") << "12" + NarrowNbsp + "345" << Status::Number << 12345.0;
    QTest::newRow("millions") << "-1 234 567.5" << Status::Number << -1234567.5;
    QTest::newRow("blanks around") << " \t-12,5" + Nbsp + " " << Status::Number << -12.5;
    QTest::newRow("plus sign") << "+7" << Status::Number << 7.0;
    QTest::newRow("negative fraction") << "-0,5" << Status::Number << -0.5;
    QTest::newRow("no whole part") << ",5" << Status::Number << 0.5;
    QTest::newRow("no decimals") << "12." << Status::Number << 12.0;
    QTest::newRow("exponent") << "1.5E+10" << Status::Number << 1.5e10;
    QTest::newRow("text of a tiny float") << "1e-300" << Status::Number << 1e-300;

    // Nothing but blanks is Empty rather than NotANumber, which lets a caller tell a field left
    // blank from a mistyped one.
    QTest::newRow("empty") << "" << Status::Empty << 0.0;
    QTest::newRow("blanks") << " " + Nbsp + "\t" << Status::Empty << 0.0;

    QTest::newRow("letters") << "abc" << Status::NotANumber << 0.0;
    QTest::newRow("two commas") << "1,2,3" << Status::NotANumber << 0.0;
    QTest::newRow("two points") << "1.2.3" << Status::NotANumber << 0.0;
    QTest::newRow("comma thousands with a point") << "1,234.56" << Status::NotANumber << 0.0;
    QTest::newRow("group of two") << "12 34" << Status::NotANumber << 0.0;
    QTest::newRow("first group of four") << "1234 567" << Status::NotANumber << 0.0;
    QTest::newRow("double blank inside") << "1  234" << Status::NotANumber << 0.0;
    QTest::newRow("blank in decimals") << "1,234 5" << Status::NotANumber << 0.0;
    QTest::newRow("trailing letters") << "12abc" << Status::NotANumber << 0.0;
    QTest::newRow("two signs") << "--1" << Status::NotANumber << 0.0;
    QTest::newRow("sign alone") << "-" << Status::NotANumber << 0.0;
    QTest::newRow("separator alone") << "," << Status::NotANumber << 0.0;
    QTest::newRow("exponent without digits") << "1e" << Status::NotANumber << 0.0;
    // C's strtod reads this as 16 and "inf" as infinity, so a text handed straight to such a
    // function would be let through.
    QTest::newRow("hexadecimal") << "0x10" << Status::NotANumber << 0.0;
    QTest::newRow("infinity") << "inf" << Status::NotANumber << 0.0;
    // Decimal digits outside ASCII, which QChar::isDigit() accepts; the parser takes 0 to 9 only.
    QTest::newRow("other digits") << QStringLiteral("\u0661\u0662") << Status::NotANumber << 0.0;

    // Well formed, but past the largest double, about 1.8e308, so the status differs from that of
    // a malformed text.
    QTest::newRow("beyond a double") << "1e400" << Status::OutOfRange << 0.0;
}

// Would catch a parser that follows the locale, drops blanks anywhere, or reads "1,2,3" as something.
void TestNumberParser::readDouble() {
    QFETCH(QString, text);
    QFETCH(Status, status);
    QFETCH(double, value);
    for (const QLocale& locale : Locales) {
        QLocale::setDefault(locale);
        // A value no row expects, so any write to it shows.
        double out = -99;
        QCOMPARE(NumberParser().readDouble(text, &out), status);
        if (status == Status::Number)
            QCOMPARE(out, value);
        else
            QCOMPARE(out, -99.0); // nothing stored on refusal
        // isNumber() must agree with readDouble(): Empty and OutOfRange count as no number too.
        QCOMPARE(NumberParser().isNumber(text), status == Status::Number);
    }
}

void TestNumberParser::readInteger_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Status>("status");
    QTest::addColumn<qint64>("value");

    QTest::newRow("plain") << "42" << Status::Number << qint64(42);
    QTest::newRow("grouped, blanks around") << " -1 000 " << Status::Number << qint64(-1000);
    QTest::newRow("largest") << "9 223 372 036 854 775 807" << Status::Number
                             << std::numeric_limits<qint64>::max();
    // The smallest value has no positive counterpart in 64 bits, so it cannot be built as a
    // positive number and then negated.
    QTest::newRow("smallest") << "-9223372036854775808" << Status::Number
                              << std::numeric_limits<qint64>::min();
    QTest::newRow("one above") << "9223372036854775808" << Status::OutOfRange << qint64(0);
    QTest::newRow("one below") << "-9223372036854775809" << Status::OutOfRange << qint64(0);
    QTest::newRow("decimals") << "12,5" << Status::NotANumber << qint64(0);
    // 1e3 is a whole number, yet the exponent form is refused here although readDouble() takes it.
    QTest::newRow("exponent") << "1e3" << Status::NotANumber << qint64(0);
    QTest::newRow("empty") << "" << Status::Empty << qint64(0);
}

void TestNumberParser::readInteger() {
    QFETCH(QString, text);
    QFETCH(Status, status);
    QFETCH(qint64, value);
    for (const QLocale& locale : Locales) {
        QLocale::setDefault(locale);
        qint64 out = -99;
        QCOMPARE(NumberParser().readInteger(text, &out), status);
        // One check for both cases: the value on success, the untouched -99 on refusal.
        QCOMPARE(out, status == Status::Number ? value : qint64(-99));
    }
}

void TestNumberParser::readCurrency_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Status>("status");
    QTest::addColumn<qint64>("units");

    // Units are ten-thousandths: 12,5 * 10000 = 125000.
    QTest::newRow("comma") << "12,5" << Status::Number << qint64(125000);
    QTest::newRow("grouped") << "1" + Nbsp + "000 000.01" << Status::Number << qint64(10000000100);
    // Half a unit, decided by the fifth decimal and rounded away from zero, in the next row for a
    // negative amount as well.
    QTest::newRow("fifth decimal rounds up") << "0.00005" << Status::Number << qint64(1);
    QTest::newRow("negative rounds away from zero") << "-0,00005" << Status::Number << qint64(-1);
    // The fifth decimal is 4, so the amount goes down to 0. The 9 behind it must not lift it
    // first, or rounding twice would give 1.
    QTest::newRow("fifth decimal below half") << "0.000049" << Status::Number << qint64(0);
    QTest::newRow("largest") << "922337203685477.5807" << Status::Number
                             << std::numeric_limits<qint64>::max();
    // The last 4 is below half a unit and is dropped, which leaves the largest value itself.
    QTest::newRow("largest, sixth decimal ignored")
        << "922 337 203 685 477,58074" << Status::Number << std::numeric_limits<qint64>::max();
    QTest::newRow("smallest") << "-922337203685477.5808" << Status::Number
                              << std::numeric_limits<qint64>::min();
    QTest::newRow("one unit above") << "922337203685477.5808" << Status::OutOfRange << qint64(0);
    // The digits before rounding fit, but the fifth decimal, 5, lifts .5807 to .5808, one unit
    // past the largest value. The range has to hold after rounding.
    QTest::newRow("rounding leaves the range") << "922337203685477,58075" << Status::OutOfRange << qint64(0);
    QTest::newRow("one unit below") << "-922337203685477.5809" << Status::OutOfRange << qint64(0);
    QTest::newRow("whole part too long") << "922337203685478" << Status::OutOfRange << qint64(0);
    QTest::newRow("many digits") << "123456789012345678901234567890" << Status::OutOfRange << qint64(0);
    // Far more digits than a 64-bit number has, yet the value is 1: the range is judged by value,
    // not by the length of the text.
    QTest::newRow("leading zeros") << "00000000000000000000001" << Status::Number << qint64(10000);
    QTest::newRow("exponent") << "1e3" << Status::NotANumber << qint64(0);
    QTest::newRow("two commas") << "1,2,3" << Status::NotANumber << qint64(0);
}

// Would catch money read through a double, a wrapped sum beyond the range, or the old "blanks anywhere".
void TestNumberParser::readCurrency() {
    QFETCH(QString, text);
    QFETCH(Status, status);
    QFETCH(qint64, units);
    for (const QLocale& locale : Locales) {
        QLocale::setDefault(locale);
        Currency out{-99};
        QCOMPARE(NumberParser().readCurrency(text, &out), status);
        QCOMPARE(out.units, status == Status::Number ? units : qint64(-99));
        Currency parsed{-99};
        // The yes or no of Currency::parse() has to match the status; the amount it reads is not
        // compared here.
        QCOMPARE(Currency::parse(text, &parsed), status == Status::Number);
    }
}

// Each value has no more decimals than its format shows; otherwise the text would be rounded and
// could not read back equal.
void TestNumberParser::displayedTextReadsBack_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");

    // The parser takes a comma as a decimal mark, so the text shown for this format cannot have
    // commas between thousands: "1,234,567.5" would be refused.
    QTest::newRow("grouped by a comma") << 1234567.5 << "#,##0.0";
    QTest::newRow("grouped by blanks") << -1234567.25 << "### ### ### ##0.00";
    QTest::newRow("blanks, one group") << 1050.0 << "### ##0.00";
    // The format shows two groups but the value has nine digits. The extra ones must be grouped by
    // three as well, since a first group such as "123456" would not be read back.
    QTest::newRow("blanks, more digits than groups") << 123456789.0 << "### ##0.00";
    QTest::newRow("plain decimals") << 0.125 << "0.000";
    QTest::newRow("optional decimals") << 12.5 << "0.##";
    // May be shown without a digit before the decimal mark, a form readDouble() accepts, as with
    // ",5".
    QTest::newRow("no whole digit") << 0.5 << "#.##";
    QTest::newRow("negative below one") << -0.75 << "#,##0.00";
    QTest::newRow("large") << 123456789012.5 << "#,##0.00";
    QTest::newRow("many decimals") << 3.14159265 << "0.########";
    QTest::newRow("general form") << -1234.0625 << "";
}

// Would catch a footer or a grid text that the export, the column sum or an editor cannot read back.
void TestNumberParser::displayedTextReadsBack() {
    QFETCH(double, value);
    QFETCH(QString, format);
    for (const QLocale& locale : Locales) {
        QLocale::setDefault(locale);
        const QString shown = DisplayFormat::formatFloat(value, format);
        double back = 0;
        QCOMPARE(NumberParser().readDouble(shown, &back), Status::Number);
        QCOMPARE(back, value);
        Currency money;
        QCOMPARE(NumberParser().readCurrency(shown, &money), Status::Number);
        // Money keeps four decimals, so the expected value is rounded the same way, halves away
        // from zero: 3.14159265 becomes 3.1416.
        QCOMPARE(money.toDouble(), std::round(value * 10000) / 10000);
    }
}

void TestNumberParser::messagesNameTheText() {
    QCOMPARE(NumberParser::message(Status::Empty, QString()), QStringLiteral("Не введено число"));
    // The text is quoted without the blanks around it.
    QCOMPARE(NumberParser::message(Status::NotANumber, QStringLiteral(" 1,2,3 ")),
             QStringLiteral("\"1,2,3\" не является числом"));
    QCOMPARE(NumberParser::message(Status::OutOfRange, QStringLiteral("1e400")),
             QStringLiteral("Число \"1e400\" вне допустимого диапазона"));
    QCOMPARE(NumberParser::message(Status::Number, QStringLiteral("1")), QString());
    // Named with the field it was typed into, the sentence goes on after the name; a number is no message.
    const QString price = QStringLiteral("Цена");
    QCOMPARE(NumberParser::message(Status::NotANumber, QStringLiteral("1 23"), price),
             QStringLiteral("Поле «Цена»: \"1 23\" не является числом"));
    // After the field's name the sentence continues, so it starts with a small letter, unlike the
    // same message without a field.
    QCOMPARE(NumberParser::message(Status::Empty, QString(), price),
             QStringLiteral("Поле «Цена»: не введено число"));
    QCOMPARE(NumberParser::message(Status::Number, QStringLiteral("1"), price), QString());
    // An empty field name counts as none: the message has no "Поле" part.
    QCOMPARE(NumberParser::message(Status::NotANumber, QStringLiteral("x"), QString()),
             QStringLiteral("\"x\" не является числом"));
}

RAVEL_TEST_GUILESS_MAIN(TestNumberParser)

} // namespace tst_numberparser

#include "tst_numberparser.moc"
