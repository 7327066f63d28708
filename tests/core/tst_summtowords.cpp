/*
 * Checks how a string of decimal digits is spelled out as a Russian number. A table of digit
 * strings and expected phrases feeds one test body, which Qt Test runs once per row. The body
 * calls both forms of SummToWords, the one that returns the text and the one that fills a QString,
 * and expects the same phrase from both. Many rows sit around groups of three digits, because
 * gender and plural form depend on the group.
 */
#include "core/model/SummToWords.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_summtowords {

using namespace ravel;

class TestSummToWords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void words_data();
    void words();
};

void TestSummToWords::words_data() {
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << "0"
                       << "Ноль";
    QTest::newRow("00") << "00"
                        << "Ноль";
    // An empty string and a string of zeros both give the word for zero, so the result is not
    // blank even without digits.
    QTest::newRow("empty") << ""
                           << "Ноль";
    // The leading zero must not show in the words. It also changes the length, so groups have to
    // be counted from the right: "01234" splits into 01 and 234.
    QTest::newRow("1") << "01"
                       << "Один";
    QTest::newRow("2") << "02"
                       << "Два";
    QTest::newRow("5") << "05"
                       << "Пять";
    QTest::newRow("10") << "010"
                        << "Десять";
    QTest::newRow("11") << "011"
                        << "Одиннадцать";
    QTest::newRow("12") << "012"
                        << "Двенадцать";
    QTest::newRow("14") << "014"
                        << "Четырнадцать";
    QTest::newRow("19") << "019"
                        << "Девятнадцать";
    QTest::newRow("21") << "021"
                        << "Двадцать один";
    QTest::newRow("40") << "040"
                        << "Сорок";
    QTest::newRow("112") << "0112"
                         << "Сто двенадцать";
    QTest::newRow("990") << "0990"
                         << "Девятьсот девяносто";
    QTest::newRow("1000") << "01000"
                          << "Одна тысяча";
    QTest::newRow("1234") << "01234"
                          << "Одна тысяча двести тридцать четыре";
    QTest::newRow("2000") << "02000"
                          << "Две тысячи";
    QTest::newRow("5000") << "05000"
                          << "Пять тысяч";
    // Eleven overrides the rule for a last digit of 1: 11000 takes "тысяч", while 21000 below
    // takes "одна тысяча".
    QTest::newRow("11000") << "011000"
                           << "Одиннадцать тысяч";
    QTest::newRow("12000") << "012000"
                           << "Двенадцать тысяч";
    QTest::newRow("21000") << "021000"
                           << "Двадцать одна тысяча";
    QTest::newRow("22000") << "022000"
                           << "Двадцать две тысячи";
    QTest::newRow("100000") << "0100000"
                            << "Сто тысяч";
    QTest::newRow("1000000") << "01000000"
                             << "Один миллион";
    QTest::newRow("1001000") << "01001000"
                             << "Один миллион одна тысяча";
    // The groups are 02, 000 and 001; the zero thousands group must leave out its word.
    QTest::newRow("2000001") << "02000001"
                             << "Два миллиона один";
    QTest::newRow("5000000") << "05000000"
                             << "Пять миллионов";
    QTest::newRow("11000000") << "011000000"
                              << "Одиннадцать миллионов";
    QTest::newRow("1000000000") << "01000000000"
                                << "Один миллиард";
    QTest::newRow("3000000000000") << "03000000000000"
                                   << "Три триллиона";
    QTest::newRow("quintillions keep the misspelt form") << "05000000000000000000"
                                                         << "Пять квинтиллинов";
    QTest::newRow("septillion") << "01000000000000000000000000"
                                << "Один септиллион";
    // The 1 falls in the tenth group from the right, which has no group word, so the digit stands
    // alone.
    QTest::newRow("beyond 27 digits no group word") << "01000000000000000000000000000"
                                                    << "Один";
    QTest::newRow("non-digit counts as 0") << "0x5"
                                           << "Пять";
    QTest::newRow("kopecks style two digits") << "07"
                                              << "Семь";
}

// Catches wrong gender in the thousands, wrong plural forms, and a group word for an all-zero group.
void TestSummToWords::words() {
    QFETCH(QString, digits);
    QFETCH(QString, expected);
    const QString words = SummToWords(digits);
    QCOMPARE(words, expected);
    // No blank may remain at either end, even where trailing zero groups add no words.
    QCOMPARE(words, words.trimmed());
    // The old content shows that this form replaces the string instead of appending to it.
    QString out = QStringLiteral("old");
    SummToWords(digits, out);
    QCOMPARE(out, expected);
}

RAVEL_TEST_GUILESS_MAIN(TestSummToWords)

} // namespace tst_summtowords

#include "tst_summtowords.moc"
