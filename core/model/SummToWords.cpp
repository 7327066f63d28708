/*
 * Spells a string of decimal digits in Russian words in one pass from left to right. Each digit's
 * distance from the right end decides whether it is read from the hundreds, tens or units table,
 * and the last digit of a group of three also adds the group word in the matching grammatical
 * form. Two flags carry state from digit to digit: whether the group has had a nonzero digit, and
 * whether a teen has already used up the next one.
 */
#include "core/model/SummToWords.h"

namespace ravel {

namespace {

// Every word carries its trailing blank; the result is trimmed at the end.
const char* const kUnitsFeminine[10] = {"",      "одна ",  "две ",  "три ",    "четыре ",
                                        "пять ", "шесть ", "семь ", "восемь ", "девять "};
// Only one and two differ by gender, so three entries are enough: the units step reads this table
// only for d below 3.
const char* const kUnitsMasculine[3] = {"", "один ", "два "};
const char* const kTeens[10] = {"десять ",       "одиннадцать ", "двенадцать ",  "тринадцать ",
                                "четырнадцать ", "пятнадцать ",  "шестнадцать ", "семнадцать ",
                                "восемнадцать ", "девятнадцать "};
const char* const kTens[10] = {"",
                               "",
                               "двадцать ",
                               "тридцать ",
                               "сорок ",
                               "пятьдесят ",
                               "шестьдесят ",
                               "семьдесят ",
                               "восемьдесят ",
                               "девяносто "};
const char* const kHundreds[10] = {"",         "сто ",      "двести ",  "триста ",    "четыреста ",
                                   "пятьсот ", "шестьсот ", "семьсот ", "восемьсот ", "девятьсот "};
// By the number of digits after the group's units digit / 3 - 1: one, few, many.
const char* const kGroups[8][3] = {
    {"тысяча ", "тысячи ", "тысяч "},
    {"миллион ", "миллиона ", "миллионов "},
    {"миллиард ", "миллиарда ", "миллиардов "},
    {"триллион ", "триллиона ", "триллионов "},
    {"квадриллион ", "квадриллиона ", "квадриллионов "},
    {"квинтиллион ", "квинтиллиона ", "квинтиллинов "},
    {"секстиллион ", "секстиллиона ", "секстиллионов "},
    {"септиллион ", "септиллиона ", "септиллионов "},
};

} // namespace

void SummToWords(const QString& digits, QString& words) {
    const qsizetype n = digits.size();
    QString text;
    bool groupHasDigit = false;
    bool zeroNext = false;
    for (qsizetype p = 1; p <= n; ++p) {
        const QChar ch = digits[p - 1];
        // A non-digit becomes 0 but still holds its position, so a separator between digits moves
        // those before it one place up.
        int d = ch >= QLatin1Char('0') && ch <= QLatin1Char('9') ? ch.unicode() - u'0' : 0;
        // The units digit of a teen was spoken in the tens step. Read as 0 it adds no word and
        // selects the "many" form: 12000 gives "двенадцать тысяч".
        if (zeroNext) {
            d = 0;
            zeroNext = false;
        } else if (d != 0) {
            groupHasDigit = true;
        }
        const qsizetype after = n - p; // digits that follow this one
        switch ((n - p + 1) % 3) {
        case 0:
            text += QString::fromUtf8(kHundreds[d]);
            break;
        case 2:
            if (d == 1) {
                const QChar next = p < n ? digits[p] : QLatin1Char('0');
                const int nd =
                    next >= QLatin1Char('0') && next <= QLatin1Char('9') ? next.unicode() - u'0' : 0;
                text += QString::fromUtf8(kTeens[nd]);
                zeroNext = true;
            } else {
                text += QString::fromUtf8(kTens[d]);
            }
            break;
        default:
            // With three digits after it, d counts thousands, a feminine noun: 2000 takes "две",
            // 2000000 "два". From 3 up both genders share the word.
            if (d >= 3 || after == 3)
                text += QString::fromUtf8(kUnitsFeminine[d]);
            else
                text += QString::fromUtf8(kUnitsMasculine[d]);
            // A group of zeros stays silent: 1000000 has no "тысяч". The limit of 24 keeps the
            // index within kGroups, as 24 / 3 - 1 is its last row, 7.
            if (groupHasDigit && after >= 3 && after <= 24 && after % 3 == 0) {
                const int form = d == 1 ? 0 : (d >= 2 && d <= 4 ? 1 : 2);
                text += QString::fromUtf8(kGroups[after / 3 - 1][form]);
            }
            groupHasDigit = false;
            break;
        }
    }
    // Empty input and input of zeros alone add no words and so end as "ноль".
    text = text.trimmed();
    if (text.isEmpty())
        text = QStringLiteral("ноль");
    words = text.left(1).toUpper() + text.mid(1);
}

QString SummToWords(const QString& digits) {
    QString words;
    SummToWords(digits, words);
    return words;
}

} // namespace ravel
