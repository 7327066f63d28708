/*
 * Turns text into a double, a 64-bit integer or a currency amount by one fixed grammar, whatever
 * the locale. split() checks the grammar and leaves the bare digits in a Parts; each reader then
 * converts those digits and makes its own range check. readDouble() first tries plainDouble(), a
 * shortcut for the simplest spelling, and falls back to split() when it declines. Readers store a
 * result only together with Status::Number and accept a null out. The parser holds no state, so
 * calls may come in any order.
 */
#include "platform/data/NumberParser.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ravel {

// Filled by split() and meaningful only when it returns Number, since a refused text leaves it
// half filled. "-1 234,5" gives negative, whole "1234", point and fraction "5".
struct NumberParser::Parts {
    bool negative = false;
    bool point = false;
    QString whole;    // digits only
    QString fraction; // digits only
    QString exponent; // sign and digits, empty without one
};

namespace {

// ASCII digits only, unlike QChar::isDigit(), because the conversions below subtract u'0' and need
// a result from 0 to 9.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The magnitude of digits scaled by 10^4 plus four decimals, or false beyond limit.
bool scaled(const QString& whole, const QString& fraction, quint64 limit, quint64* out) {
    // 128 bits are needed: a whole part just under a limit of 2^63 reaches about 9.2e22 once
    // multiplied by 10000.
    unsigned __int128 v = 0;
    for (const QChar c : whole) {
        v = v * 10 + static_cast<unsigned>(c.unicode() - u'0');
        // Checked at every digit so that v stays small however long the text is.
        if (v > limit)
            return false;
    }
    v *= 10000;
    // Missing decimals count as zeros, so a fraction of "5" gives 5000. For "12.34567" the first
    // four digits give 3456, the fifth rounds that to 3457, and the sum is 123457.
    unsigned __int128 frac = 0;
    for (int i = 0; i < 4; ++i)
        frac = frac * 10 + (i < fraction.size() ? static_cast<unsigned>(fraction[i].unicode() - u'0') : 0u);
    // Half away from zero on the fifth decimal, whatever follows it.
    if (fraction.size() > 4 && fraction[4] >= u'5')
        ++frac;
    // Rounding may have made frac 10000; plain addition carries it into the whole part, so
    // "1.99999" becomes 20000.
    v += frac;
    // The first check compared the unscaled whole part, so the scaled sum needs its own.
    if (v > limit)
        return false;
    *out = static_cast<quint64>(v);
    return true;
}

// A number as the server stores one and a format shows one without grouping ("-12.5", "7"): up to 24
// characters, so that it is neither zero nor beyond a double's normal range, read straight into *out,
// rounded to nearest as the general reading rounds it. False for anything else, and for nought (its sign).
bool plainDouble(QStringView text, double* out) {
    const qsizetype n = text.size();
    if (n == 0 || n > 24)
        return false;
    // No terminating zero is needed, as from_chars() is given the end of the text.
    char ascii[24];
    qsizetype i = 0;
    if (text[0] == u'-')
        ascii[i++] = '-';
    const qsizetype digitsFrom = i;
    qsizetype point = -1;
    // A second point, or one before any digit, fails the first test and then the digit test, so
    // "1.2.3" and ".5" are left to the general reading.
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.' && point < 0 && i > digitsFrom)
            point = i;
        else if (c < u'0' || c > u'9')
            return false;
        ascii[i] = static_cast<char>(c);
    }
    // Declining here is not a verdict: split() still accepts "12." and refuses "-".
    if (i == digitsFrom || point == n - 1)
        return false;
    double v = 0;
    const auto [end, ec] = std::from_chars(ascii, ascii + n, v);
    if (ec != std::errc() || end != ascii + n || v == 0)
        return false;
    *out = v;
    return true;
}

} // namespace

// Works strictly left to right with one index: blanks, sign, whole part, fraction, exponent.
// Whatever is left over at the end makes the text NotANumber.
NumberParser::Status NumberParser::split(QStringView text, bool allowExponent, Parts* p) const {
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && isBlank(text[i]))
        ++i;
    while (end > i && isBlank(text[end - 1]))
        --end;
    if (i == end)
        return Status::Empty;
    if (text[i] == u'+' || text[i] == u'-') {
        p->negative = text[i] == u'-';
        ++i;
    }
    // The whole part: groups of three after the first, each separator between digits.
    int group = 0;
    bool grouped = false;
    // group counts the digits since the last separator, and grouped tells whether there has been
    // one.
    while (i < end) {
        const QChar c = text[i];
        if (isDigit(c)) {
            p->whole += c;
            ++group;
            ++i;
            continue;
        }
        if (!isBlank(c))
            break;
        // The first group may have one to three digits, later ones exactly three: "1234 567" fails
        // with a group of 4, "1 23 456" at its second blank with a group of 2.
        if (group == 0 || (group > 3 && !grouped) || (grouped && group != 3))
            return Status::NotANumber;
        // Outer blanks are already trimmed, so a blank here must stand between digits; "1  234"
        // and "1 ,5" are refused.
        if (i + 1 >= end || !isDigit(text[i + 1]))
            return Status::NotANumber;
        grouped = true;
        group = 0;
        ++i;
    }
    // No separator follows the last group, so the loop has not checked it: "12 34" ends with a
    // group of 2.
    if (grouped && group != 3)
        return Status::NotANumber;
    // A comma is a decimal separator here and never groups thousands, so "1,234" reads as 1.234.
    if (i < end && (text[i] == u'.' || text[i] == u',')) {
        p->point = true;
        ++i;
        while (i < end && isDigit(text[i]))
            p->fraction += text[i++];
    }
    if (p->whole.isEmpty() && p->fraction.isEmpty())
        return Status::NotANumber;
    if (allowExponent && i < end && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < end && (text[i] == u'+' || text[i] == u'-'))
            p->exponent += text[i++];
        // Marks the place after the sign, so that "1e+" is refused for having no digits.
        const qsizetype digits = i;
        while (i < end && isDigit(text[i]))
            p->exponent += text[i++];
        if (i == digits)
            return Status::NotANumber;
    }
    return i == end ? Status::Number : Status::NotANumber;
}

NumberParser::Status NumberParser::readDouble(QStringView text, double* out) const {
    double plain = 0;
    if (plainDouble(text, &plain)) {
        if (out)
            *out = plain;
        return Status::Number;
    }
    Parts p;
    const Status s = split(text, true, &p);
    if (s != Status::Number)
        return s;
    QString c = p.negative ? QStringLiteral("-") : QString();
    c += p.whole.isEmpty() ? QStringLiteral("0") : p.whole;
    if (!p.fraction.isEmpty())
        c += u'.' + p.fraction;
    if (!p.exponent.isEmpty())
        c += u'e' + p.exponent;
    bool ok = false;
    const double v = c.toDouble(&ok);
    // The text was read by the rules, so a refusal here can only be a magnitude a double cannot hold.
    if (!std::isfinite(v) || (!ok && v != 0))
        return Status::OutOfRange;
    // A magnitude too small for a double counts as zero, so "1e-400" gives 0.0 while "1e400" is
    // OutOfRange.
    if (out)
        *out = ok ? v : 0.0;
    return Status::Number;
}

NumberParser::Status NumberParser::readInteger(QStringView text, qint64* out) const {
    Parts p;
    const Status s = split(text, false, &p);
    if (s != Status::Number)
        return s;
    // Tests the separator rather than the fraction, so "12." is refused as well.
    if (p.point)
        return Status::NotANumber;
    // The negative side reaches one further, to -2^63.
    const quint64 limit = p.negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    quint64 v = 0;
    for (const QChar c : p.whole) {
        const unsigned d = c.unicode() - u'0';
        // Tests v * 10 + d > limit without overflowing. With the positive limit and v =
        // 922337203685477580, a d of 7 passes and a d of 8 is refused.
        if (v > (limit - d) / 10)
            return Status::OutOfRange;
        v = v * 10 + d;
    }
    // Negated while unsigned, because 2^63 has no positive qint64.
    if (out)
        *out = p.negative ? static_cast<qint64>(0 - v) : static_cast<qint64>(v);
    return Status::Number;
}

NumberParser::Status NumberParser::readCurrency(QStringView text, Currency* out) const {
    Parts p;
    const Status s = split(text, false, &p);
    if (s != Status::Number)
        return s;
    // The limit applies to ten-thousandths, so the largest amount is 922337203685477.5807.
    const quint64 limit = p.negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    quint64 v = 0;
    if (!scaled(p.whole, p.fraction, limit, &v))
        return Status::OutOfRange;
    if (out)
        out->units = p.negative ? static_cast<qint64>(0 - v) : static_cast<qint64>(v);
    return Status::Number;
}

// A line break is not a blank, so a number followed by one is refused.
bool NumberParser::isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == QChar(0x00A0) || c == QChar(0x202F) || c == QChar(0x2007);
}

bool NumberParser::isNumber(QStringView text) const {
    return readDouble(text, nullptr) == Status::Number;
}

QString NumberParser::message(Status status, const QString& text) {
    switch (status) {
    case Status::Number:
        return QString();
    case Status::Empty:
        return QStringLiteral("Не введено число");
    case Status::NotANumber:
        return QStringLiteral("\"%1\" не является числом").arg(text.trimmed());
    case Status::OutOfRange:
        return QStringLiteral("Число \"%1\" вне допустимого диапазона").arg(text.trimmed());
    }
    return QString();
}

QString NumberParser::message(Status status, const QString& text, const QString& fieldName) {
    QString said = message(status, text);
    // Also keeps said[0] below from touching an empty string.
    if (fieldName.isEmpty() || said.isEmpty())
        return said;
    said[0] = said[0].toLower();
    // Both values go in with one arg() call, so a "%2" inside the field name is not taken for a
    // placeholder.
    return QStringLiteral("Поле «%1»: %2").arg(fieldName, said);
}

} // namespace ravel
