/*
 * Fixes the text that DisplayFormat produces for floats, money and whole cell values. Each table
 * row gives a value, a format and the exact expected string, with a comma for decimals and a
 * no-break space between thousands. The float and money slots repeat each row under several
 * default locales, because the result must not depend on them. A last test compares differently
 * spelled grouping formats with one another instead of with fixed strings.
 */
#include "platform/data/DisplayFormat.h"
#include "tests/support/TestMain.h"

#include <QLocale>
#include <QtTest>
#include <limits>

namespace tst_displayformat {

using namespace ravel;

// The figures are written with "_" for the no-break space between thousands, which reads like nothing here.
QString figure(const char* text) {
    // Each underscore is replaced, so an expected text written through this helper cannot contain
    // a real one.
    return QString::fromUtf8(text).replace(u'_', QChar(0x00A0));
}

// The text must be the same whatever the locale the program runs under.
const QList<QLocale> Locales{QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia),
                             QLocale(QLocale::German, QLocale::Germany)};

class TestDisplayFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each data row, also after a failed one, so a locale set inside a
    // loop does not leak into the next test.
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void numbers_data();
    void numbers();
    void money_data();
    void money();
    void cellValues_data();
    void cellValues();
    void groupedFormatsAgree();
};

void TestDisplayFormat::numbers_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    QTest::newRow("grouping") << 1234567.891 << "#,##0.00" << figure("1_234_567,89");
    QTest::newRow("negative") << -1234.5 << "#,##0.00" << figure("-1_234,50");
    // Blanks between digit placeholders ask for grouping just as the comma does, and are not
    // copied as text.
    QTest::newRow("blanks between placeholders group")
        << 1234567.891 << "### ### ##0.00" << figure("1_234_567,89");
    // Unused groups leave nothing behind: no leading blanks for the empty placeholders.
    QTest::newRow("blanks, fewer digits than groups") << 12.5 << "### ### ### ### ##0.00"
                                                      << "12,50";
    // The pattern has places for only two groups, but neither digits nor separators may stop
    // there; grouping goes on by threes.
    QTest::newRow("blanks, more digits than groups")
        << 123456789.0 << "### ##0.00" << figure("123_456_789,00");
    QTest::newRow("zero") << 0.0 << "#,##0.00"
                          << "0,00";
    QTest::newRow("negative zero") << -0.0 << "0.00"
                                   << "0,00";
    // The sign has to be decided after rounding: -0.004 becomes 0.00 at two decimals, and a minus
    // kept from the input would show "-0,00".
    QTest::newRow("rounded to zero has no sign") << -0.004 << "0.00"
                                                 << "0,00";
    // Rounding gives 1000000.00, one digit more than the input had. Separators placed before the
    // carry would miss the new group.
    QTest::newRow("rounding carries into a new group") << 999999.996 << "#,##0.00" << figure("1_000_000,00");
    QTest::newRow("large") << 123456789012.34 << "#,##0.00" << figure("123_456_789_012,34");
    QTest::newRow("many decimals") << 3.14159265 << "0.########"
                                   << "3,14159265";
    // When all optional decimals fall away, the decimal comma goes with them.
    QTest::newRow("optional decimals dropped") << 3.0 << "0.##"
                                               << "3";
    QTest::newRow("optional decimals kept") << -2.5 << "0.##"
                                            << "-2,5";
    // Only a 0 placeholder forces a digit; with # the zero before the comma is left out.
    QTest::newRow("no whole digit") << 0.5 << "#.##"
                                    << ",5";
    // Semicolons separate the sections for positive, negative and zero values. The negative
    // section supplies its own marking, here the brackets, so no minus is added to the figure.
    QTest::newRow("negative section") << -5.0 << "0.00;(0.00)"
                                      << "(5,00)";
    // The third section applies to zero, and the quoted dash in it is literal text with no digits
    // at all.
    QTest::newRow("zero section") << 0.0 << "0.00;-0.00;'-'"
                                  << "-";
    // A comma before the first placeholder groups, it is no text of its own (",375,00" was the fault).
    QTest::newRow("leading comma groups") << 375.0 << ",0.00;-,0.00"
                                          << "375,00";
    QTest::newRow("leading comma, thousands") << 1200.0 << ",0.00;-,0.00" << figure("1_200,00");
    // The section contributes the minus and its comma turns grouping on, giving one sign and no
    // stray comma.
    QTest::newRow("leading comma, negative section") << -1234.5 << ",0.00;-,0.00" << figure("-1_234,50");
    QTest::newRow("leading comma, optional decimals") << 0.02 << ",0.##################"
                                                      << "0,02";
    // Quotes take away the comma's grouping meaning: the first comma in the result is this text,
    // the second the decimal separator.
    QTest::newRow("quoted comma stays text") << 5.0 << "','0.00"
                                             << ",5,00";
    QTest::newRow("text around keeps its blank") << 1234.0 << "#,##0' руб'" << figure("1_234 руб");
    QTest::newRow("general") << 1234.5 << ""
                             << "1234,5";
    // The sum is stored as 0.30000000000000004; fifteen significant digits hide that tail.
    QTest::newRow("general, fifteen digits") << 0.1 + 0.2 << ""
                                             << "0,3";
    QTest::newRow("general, negative zero") << -0.0 << ""
                                            << "0";
    QTest::newRow("general, integral") << -4000.0 << ""
                                       << "-4000";
}

// Would catch a separator taken from the locale, a group mark in one grouped format and not the other, a
// sign on a zero, or grouping done before rounding.
void TestDisplayFormat::numbers() {
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    for (const QLocale& locale : Locales) {
        // Has to be set before each call, since code that picks up the default locale would do so
        // while formatting.
        QLocale::setDefault(locale);
        QCOMPARE(DisplayFormat::formatFloat(value, format), expected);
    }
}

void TestDisplayFormat::money_data() {
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    // Money is counted in ten-thousandths, so 12345678900 units are 1234567.89.
    QTest::newRow("grouping") << qint64(12345678900) << "#,##0.00" << figure("1_234_567,89");
    QTest::newRow("blanks group alike") << qint64(12345678900) << "### ### ##0.00" << figure("1_234_567,89");
    // 150 units are 0.0150, exactly between 0.01 and 0.02; the tie goes to the larger figure, and
    // for -150 below to the more negative one.
    QTest::newRow("half a kopeck rounds up") << qint64(150) << "0.00"
                                             << "0,02";
    QTest::newRow("half a kopeck rounds away from zero") << qint64(-150) << "0.00"
                                                         << "-0,02";
    // -49 units are -0.0049, less than half a kopeck, so nothing remains that could carry a sign.
    QTest::newRow("rounded to zero has no sign") << qint64(-49) << "0.00"
                                                 << "0,00";
    // All 19 digits must survive, which is more than a double can hold.
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "#,##0.0000"
                             << figure("922_337_203_685_477,5807");
    // The magnitude of the smallest value does not fit a signed 64-bit integer, so simply negating
    // it before formatting would overflow.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "#,##0.0000"
                              << figure("-922_337_203_685_477,5808");
    // -123450 units are -12.3450: without a format the trailing zero is dropped but no other
    // decimal is rounded away.
    QTest::newRow("no format: every decimal held") << qint64(-123450) << ""
                                                   << "-12,345";
    QTest::newRow("no format, whole") << qint64(40000000) << ""
                                      << "4000";
}

// Would catch money formatted through a double (the extremes), or rounding half to even.
void TestDisplayFormat::money() {
    QFETCH(qint64, units);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    for (const QLocale& locale : Locales) {
        QLocale::setDefault(locale);
        QCOMPARE(DisplayFormat::formatCurrency(Currency{units}, format), expected);
    }
}

void TestDisplayFormat::cellValues_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    // A null gives empty text even with a numeric format, so that it is not mistaken for a zero.
    QTest::newRow("null") << Value() << "#,##0.00"
                          << "";
    QTest::newRow("integer without a format") << Value(1234567) << ""
                                              << "1234567";
    QTest::newRow("integer in a format") << Value(1234567) << "#,##0" << figure("1_234_567");
    QTest::newRow("float without a format") << Value(-0.5) << ""
                                            << "-0,5";
    QTest::newRow("money") << Value(Currency{10500000}) << "#,##0.00" << figure("1_050,00");
    // In these formats mm is the month and nn the minutes, so 5 March 07:08 shows "03" and "08" in
    // different places.
    QTest::newRow("date") << Value(DateTime::fromDate(2024, 3, 5, 7, 8)) << "dd.mm.yyyy hh:nn"
                          << "05.03.2024 07:08";
    // Would catch "05.03.2024 7:08:09" beside "05.03.2024 07:08" in other windows.
    QTest::newRow("date and time without a format") << Value(DateTime::fromDate(2024, 3, 5, 7, 8, 9)) << ""
                                                    << "05.03.2024 07:08";
    // At midnight the time part is left out, while the row above with a time shows hours and
    // minutes but no seconds.
    QTest::newRow("date without a format") << Value(DateTime::fromDate(2024, 3, 5)) << ""
                                           << "05.03.2024";
    // A numeric format does not apply to text, even when the text looks like a number: the point
    // stays a point.
    QTest::newRow("text stays as it is") << Value(QStringLiteral("1.5")) << "0.00"
                                         << "1.5";
}

// Would catch a kind of value that reaches the screen by its own conversion instead of the rule.
void TestDisplayFormat::cellValues() {
    QFETCH(Value, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat::formatValue(value, format), expected);
}

// The archive's "### ### ##0.00", the editors' "#,##0.00" and the sums window's wider blank format show
// one figure as one text.
void TestDisplayFormat::groupedFormatsAgree() {
    // The expected text is whatever the first format returns, so it does not matter which way
    // 999.995 rounds in binary; all three formats only have to agree. The other values cover a
    // sign, two separators, zero and a figure too short to group.
    for (const double v : {1050.0, -1234567.891, 999.995, 0.0, 12.3}) {
        const QString editors = DisplayFormat::formatFloat(v, QStringLiteral("#,##0.00"));
        QCOMPARE(DisplayFormat::formatFloat(v, QStringLiteral("### ### ##0.00")), editors);
        QCOMPARE(DisplayFormat::formatFloat(v, QStringLiteral("### ### ### ### ##0.00")), editors);
    }
}

RAVEL_TEST_GUILESS_MAIN(TestDisplayFormat)

} // namespace tst_displayformat

#include "tst_displayformat.moc"
