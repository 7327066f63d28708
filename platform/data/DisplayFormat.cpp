/*
 * Turns numbers, money and dates into the text a user reads, driven by format strings. formatValue
 * picks the formatter by the value's kind. For numbers, readNumberFormat splits the format into
 * sections and parses each into a pattern, the formatter rounds the value to digit strings and
 * chooses a section, and render lays the digits into it. Dates take a separate path:
 * formatDateTime walks its format from left to right and writes as it goes. The parsed number
 * formats are the one state kept between calls, held per thread, so no lock is needed.
 */
#include "platform/data/DisplayFormat.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>

namespace ravel {

namespace {

bool isPlaceholder(QChar c) {
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// Splits "pos;neg;zero" at the semicolons outside quotes.
QStringList sections(const QString& format) {
    QStringList out;
    QString cur;
    // Holds the quote character that opened the current text and is null outside quotes, so a
    // different quote character inside is plain text. Quotes stay in the pieces because
    // parsePattern still needs them: "0;'a;b'" gives "0" and "'a;b'".
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last piece is added even when empty, so the result has at least one section and "0;"
    // gives two.
    out << cur;
    return out;
}

// One section after parsing. fracDigits is the most decimals shown and the precision to round to;
// fracForced is how many of them stay even when they are zeros. "0.00##" gives 4 and 2.
struct NumberPattern {
    QString prefix, suffix;
    QString intPart; // placeholders and the literals between them
    int minInt = 0;
    bool grouping = false;
    bool hasDot = false;
    int fracDigits = 0;
    int fracForced = 0;
};

// Everything from the first to the last placeholder or dot is the body; what lies outside it
// becomes prefix and suffix, without its quotes. "#,##0.00" gives the intPart "###0", minInt 1,
// grouping, and two decimals, both forced.
NumberPattern parsePattern(const QString& section) {
    NumberPattern p;
    int first = -1;
    int last = -1;
    for (int i = 0; i < section.size(); ++i)
        if (isPlaceholder(section[i]) || section[i] == QLatin1Char('.')) {
            if (first < 0)
                first = i;
            last = i;
        }
    auto literal = [](const QString& s) {
        QString out = s;
        out.remove(QLatin1Char('"'));
        out.remove(QLatin1Char('\''));
        return out;
    };
    // With no placeholder the whole section is text. In a zero section this shows the text alone,
    // since render drops the lone "0": "0;-0;'none'" shows zero as "none".
    if (first < 0) {
        p.prefix = literal(section);
        return p;
    }
    // A comma just before the first placeholder (",0.00", "-,0.00") groups too: it is no text of its own.
    int before = first;
    while (before > 0 && section[before - 1] == QLatin1Char(','))
        --before;
    // An odd number of quotes before the commas means they stand inside quoted text, so they stay
    // in the prefix and do not group. In "-,0.00" the counts are even, so the prefix is "-" and
    // grouping is on.
    if (before < first && section.left(before).count(QLatin1Char('"')) % 2 == 0 &&
        section.left(before).count(QLatin1Char('\'')) % 2 == 0)
        p.grouping = true;
    else
        before = first;
    p.prefix = literal(section.left(before));
    p.suffix = literal(section.mid(last + 1));
    const QString body = section.mid(first, last - first + 1);
    const int dot = static_cast<int>(body.indexOf(QLatin1Char('.')));
    const QString intBody = dot < 0 ? body : body.left(dot);
    for (const QChar c : intBody) {
        // A blank between placeholders ("### ##0.00") groups like a comma, however many digits come.
        if (c == QLatin1Char(',') || c == QLatin1Char(' '))
            p.grouping = true;
        else
            p.intPart += c;
        if (c == QLatin1Char('0'))
            ++p.minInt;
    }
    if (dot >= 0) {
        p.hasDot = true;
        const QString frac = body.mid(dot + 1);
        for (const QChar c : frac)
            if (isPlaceholder(c)) {
                ++p.fracDigits;
                // The position of the last 0 counts, not the number of zeros: "0.#0" forces two
                // decimals.
                if (c == QLatin1Char('0'))
                    p.fracForced = p.fracDigits;
            }
    }
    return p;
}

// A number format read once into its sections' patterns: a grid shows the same few formats in every cell it
// paints or fits, so the last ones read are kept, per thread.
struct ReadNumberFormat {
    QString text;
    // Tells a filled slot from an unused one, whose blank text would otherwise match an empty
    // format.
    bool valid = false;
    int count = 0;
    std::array<NumberPattern, 3> patterns;
    std::array<bool, 3> empty{};
};

// The reference points into a slot that is overwritten once four further formats have been read on
// this thread, so use it at once and do not store it. Slots are replaced in turn, whether or not a
// format was used recently.
const ReadNumberFormat& readNumberFormat(const QString& format) {
    thread_local std::array<ReadNumberFormat, 4> recent;
    thread_local size_t next = 0;
    for (const ReadNumberFormat& f : recent)
        if (f.valid && f.text == format)
            return f;
    ReadNumberFormat& f = recent[next];
    next = (next + 1) % recent.size();
    const QStringList secs = sections(format);
    f.text = format;
    // Sections past the third are ignored. Slots beyond count may still hold patterns of an
    // earlier format, so callers must test count before they look at section 1 or 2.
    f.count = static_cast<int>(std::min<qsizetype>(secs.size(), 3));
    for (int i = 0; i < f.count; ++i) {
        f.patterns[static_cast<size_t>(i)] = parsePattern(secs[i]);
        f.empty[static_cast<size_t>(i)] = secs[i].isEmpty();
    }
    f.valid = true;
    return f;
}

// intDigits and fracDigits are already rounded to p.fracDigits decimals.
QString render(const NumberPattern& p, bool negative, QString intDigits, QString fracDigits) {
    // A whole part of zero is emptied first, so that minInt alone decides whether it shows: 0.5 is
    // "0,5" under "0.##" and ",5" under "#.##".
    if (intDigits == QLatin1String("0"))
        intDigits.clear();
    while (intDigits.size() < p.minInt)
        intDigits.prepend(QLatin1Char('0'));
    // Optional decimals go from the right while they are zeros, down to the forced ones: under
    // "0.00##" the digits "5080" become "508" and "0000" becomes "00".
    while (fracDigits.size() > p.fracForced && fracDigits.endsWith(QLatin1Char('0')))
        fracDigits.chop(1);

    QString intText;
    if (p.grouping) {
        for (int i = 0; i < intDigits.size(); ++i) {
            // A mark goes before a digit when the digits left, this one included, are a multiple
            // of three. For "1234567" that is at i = 1 and i = 4.
            if (i > 0 && (intDigits.size() - i) % 3 == 0)
                intText += DisplayFormat::GroupMark;
            intText += intDigits[i];
        }
    } else {
        // Digits fill the placeholders from the right, so literals keep their place relative to
        // the last digit: 1234 under "00-00" gives "12-34", while 12 under "##-##" gives "12", as
        // no digit is left for the front of the dash.
        int di = static_cast<int>(intDigits.size()) - 1;
        for (int t = static_cast<int>(p.intPart.size()) - 1; t >= 0; --t) {
            const QChar c = p.intPart[t];
            if (isPlaceholder(c)) {
                if (di >= 0)
                    intText.prepend(intDigits[di--]);
            } else if (di >= 0 && c != QLatin1Char('"') && c != QLatin1Char('\'')) {
                intText.prepend(c); // a literal between digits stays only when digits precede it
            }
        }
        // Digits beyond the placeholders go in front instead of being lost: 123 under "0" places
        // the 3, then prepends "12".
        if (di >= 0)
            intText.prepend(intDigits.left(di + 1));
    }
    QString out = p.prefix + intText;
    if (!fracDigits.isEmpty())
        out += DisplayFormat::DecimalMark + fracDigits;
    out += p.suffix;
    // The minus goes before the prefix, not between the prefix and the digits.
    return negative ? QLatin1Char('-') + out : out;
}

} // namespace

QString DisplayFormat::formatFloat(double v, const QString& format) {
    if (std::isnan(v) || std::isinf(v))
        return QString::number(v);
    if (format.isEmpty()) {
        if (v == 0)
            return QStringLiteral("0"); // also -0
        // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 shows as "0,3".
        QString out = QString::number(v, 'g', 15);
        out.replace(QLatin1Char('.'), DecimalMark);
        return out;
    }
    const ReadNumberFormat& read = readNumberFormat(format);
    size_t section = 0;
    bool negative = v < 0;
    // A negative section supplies its own sign, so the minus is dropped: -5 under "0.00;(0.00)" is
    // "(5,00)". An empty one falls back to the first section with a minus.
    if (negative && read.count > 1 && !read.empty[1]) {
        section = 1;
        negative = false;
    }
    const NumberPattern& p = read.patterns[section];
    const QString digits = QString::number(std::fabs(v), 'f', p.fracDigits);
    const int dot = static_cast<int>(digits.indexOf(QLatin1Char('.')));
    const QString intDigits = dot < 0 ? digits : digits.left(dot);
    const QString fracDigits = dot < 0 ? QString() : digits.mid(dot + 1);
    // Zero is judged on the rounded digits, not on v, so -0.004 under "0.00" gives "0,00" without
    // a minus.
    const bool zero = intDigits.count(QLatin1Char('0')) == intDigits.size() &&
                      fracDigits.count(QLatin1Char('0')) == fracDigits.size();
    if (zero && read.count > 2 && !read.empty[2]) {
        const NumberPattern& z = read.patterns[2];
        return render(z, false, QStringLiteral("0"), QString(z.fracDigits, QLatin1Char('0')));
    }
    return render(p, negative && !zero, intDigits, fracDigits);
}

// Chooses the section as formatFloat does for a nonzero number and returns the upper limit,
// optional decimals included: "0.00##" gives 4.
int DisplayFormat::shownDecimals(const QString& format, bool negative) {
    if (format.isEmpty())
        return -1;
    const ReadNumberFormat& read = readNumberFormat(format);
    const size_t section = negative && read.count > 1 && !read.empty[1] ? 1 : 0;
    return read.patterns[section].fracDigits;
}

QString DisplayFormat::formatCurrency(Currency v, const QString& format) {
    if (format.isEmpty())
        return formatCurrency(v, QStringLiteral("0.####"));
    const ReadNumberFormat& read = readNumberFormat(format);
    bool negative = v.units < 0;
    size_t section = 0;
    if (negative && read.count > 1 && !read.empty[1]) {
        section = 1;
        negative = false;
    }
    const NumberPattern& p = read.patterns[section];
    // Rounded in integers, half away from zero, so that money never passes through a double here.
    quint64 a = v.units < 0 ? static_cast<quint64>(-(v.units + 1)) + 1 : static_cast<quint64>(v.units);
    // units counts ten-thousandths, so rounding has at most four decimals to work with; a format
    // that asks for more gets zeros appended below.
    const int d = std::min(p.fracDigits, 4);
    quint64 scale = 1;
    for (int i = d; i < 4; ++i)
        scale *= 10;
    // Adding half the scale before the integer division rounds the magnitude. With two decimals
    // the scale is 100: 12345 units (1.2345) become 123, and 12350 become 124. With four decimals
    // the scale is 1 and nothing changes.
    a = (a + scale / 2) / scale;
    quint64 pow = 1;
    for (int i = 0; i < d; ++i)
        pow *= 10;
    // Splits the rounded amount at the decimal mark: 105 with pow 100 gives "1" and a remainder of
    // 5, which must be padded to "05".
    const QString intDigits = QString::number(a / pow);
    QString fracDigits = d > 0 ? QString::number(a % pow).rightJustified(d, QLatin1Char('0')) : QString();
    while (fracDigits.size() < p.fracDigits)
        fracDigits += QLatin1Char('0');
    const bool zero = a == 0;
    if (zero && read.count > 2 && !read.empty[2]) {
        const NumberPattern& z = read.patterns[2];
        return render(z, false, QStringLiteral("0"), QString(z.fracDigits, QLatin1Char('0')));
    }
    return render(p, negative && !zero, intDigits, fracDigits);
}

QString DisplayFormat::formatDateTime(DateTime v, const QString& format) {
    const QDateTime dt = v.toQDateTime();
    const QDate date = dt.date();
    const QTime time = dt.time();
    // Day and month names speak the client's language (the default locale), not the system's.
    const QLocale loc;
    QString out;
    // True from an hour field until the next field that is not an hour; it makes "m" and "mm" mean
    // minutes. Literals and quoted text leave it as it is.
    bool afterHour = false;
    int i = 0;
    const int n = static_cast<int>(format.size());
    // Counts how often the letter repeats from i on, in either case; that length selects the form
    // of the field.
    auto run = [&](QChar c) {
        int k = 0;
        while (i + k < n && format[i + k].toLower() == c)
            ++k;
        return k;
    };
    while (i < n) {
        const QChar c = format[i].toLower();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const QChar q = format[i];
            int j = i + 1;
            while (j < n && format[j] != q)
                out += format[j++];
            // Skips the closing quote. Without one, the text runs to the end of the format and i
            // passes n, which ends the loop.
            i = j + 1;
            continue;
        }
        int k = 0;
        if (c == QLatin1Char('d')) {
            k = run(c);
            if (k == 1)
                out += QString::number(date.day());
            else if (k == 2)
                out += QString::number(date.day()).rightJustified(2, QLatin1Char('0'));
            else if (k == 3)
                out += loc.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                out += loc.dayName(date.dayOfWeek(), QLocale::LongFormat);
        } else if (c == QLatin1Char('m')) {
            k = run(c);
            // Three or more letters still give a month name, even after an hour.
            if (afterHour && k <= 2) {
                out += k == 1 ? QString::number(time.minute())
                              : QString::number(time.minute()).rightJustified(2, QLatin1Char('0'));
            } else if (k == 1) {
                out += QString::number(date.month());
            } else if (k == 2) {
                out += QString::number(date.month()).rightJustified(2, QLatin1Char('0'));
            } else if (k == 3) {
                out += loc.monthName(date.month(), QLocale::ShortFormat);
            } else {
                out += loc.monthName(date.month(), QLocale::LongFormat);
            }
        } else if (c == QLatin1Char('y')) {
            k = run(c);
            out += k <= 2 ? QString::number(date.year() % 100).rightJustified(2, QLatin1Char('0'))
                          : QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
        } else if (c == QLatin1Char('h')) {
            k = run(c);
            out += k == 1 ? QString::number(time.hour())
                          : QString::number(time.hour()).rightJustified(2, QLatin1Char('0'));
            // Advances and continues here, because the common end of the loop would clear
            // afterHour.
            i += k;
            afterHour = true;
            continue;
        } else if (c == QLatin1Char('n')) {
            k = run(c);
            out += k == 1 ? QString::number(time.minute())
                          : QString::number(time.minute()).rightJustified(2, QLatin1Char('0'));
        } else if (c == QLatin1Char('s')) {
            k = run(c);
            out += k == 1 ? QString::number(time.second())
                          : QString::number(time.second()).rightJustified(2, QLatin1Char('0'));
        } else if (c == QLatin1Char('z')) {
            k = run(c);
            out += k < 3 ? QString::number(time.msec())
                         : QString::number(time.msec()).rightJustified(3, QLatin1Char('0'));
        } else {
            // Copies the character from the format itself, since c has been lowercased.
            out += format[i];
            ++i;
            continue; // literals keep a pending hour, so "hh:mm" reads minutes
        }
        afterHour = false;
        i += k;
    }
    return out;
}

QString DisplayFormat::formatValue(const Value& v, const QString& format) {
    if (v.isNull())
        return QString();
    switch (v.kind()) {
    case Value::Kind::Integer:
        // Without a format the integer is written directly, so it keeps all its digits instead of
        // passing through a double.
        return format.isEmpty() ? QString::number(v.asInt())
                                : formatFloat(static_cast<double>(v.asInt()), format);
    case Value::Kind::Float:
        return formatFloat(v.asFloat(), format);
    case Value::Kind::Currency:
        return formatCurrency(v.asCurrency(), format);
    case Value::Kind::DateTime:
        // A time of exactly midnight counts as no time. Thirty seconds past midnight still shows
        // the hour and minute, as "00:00".
        if (!format.isEmpty())
            return formatDateTime(v.asDateTime(), format);
        // The one form of a date a user reads: no seconds, no hour without its leading zero.
        return formatDateTime(v.asDateTime(), v.asDateTime().toQDateTime().time() == QTime(0, 0)
                                                  ? QStringLiteral("dd.mm.yyyy")
                                                  : QStringLiteral("dd.mm.yyyy hh:nn"));
    default:
        return v.toString();
    }
}

} // namespace ravel
