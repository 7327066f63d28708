/*
 * Implements exact money, zoneless date-times and a tagged value that converts between its kinds
 * and compares across them. An amount is a 64-bit count of ten-thousandths, and a date-time is a
 * count of milliseconds from 1970-01-01 in wall-clock terms. Money arithmetic throws an Error on
 * overflow, while the conversion from OLE days settles at the ends of the range. Value's
 * conversions switch on the stored kind and pass text through NumberParser for numbers; its
 * comparison relies on them when the two kinds differ.
 */
#include "platform/data/Value.h"

#include "platform/data/Error.h"
#include "platform/data/NumberParser.h"
#include "platform/data/TextOrder.h"

#include <QTimeZone>
#include <cmath>
#include <ctime>
#include <limits>

namespace ravel {

namespace {
constexpr qint64 kMsPerDay = 86400000;
// 1899-12-30 is 25569 days before 1970-01-01.
constexpr double kOleEpochOffsetDays = 25569.0;

// C++ division truncates towards zero, so a negative inexact quotient is lowered by one: -1 /
// 86400000 gives -1, not 0. Moments before 1970 thus fall in their own day.
qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

[[noreturn]] void outOfRange(const QString& what) {
    throw Error(QStringLiteral("Денежная сумма вне допустимого диапазона: %1").arg(what));
}

// Half away from zero, the way amounts have always been rounded here.
qint64 roundedQuotient(__int128 n, qint64 d, const QString& what) {
    // The remainder is doubled rather than d halved, which stays exact for an odd d. The sign
    // comes from n because q may be 0: -5000 / 10000 has q = 0 and rounds to -1. d must be
    // positive.
    __int128 q = n / d;
    const __int128 r = n % d;
    if (2 * (r < 0 ? -r : r) >= d)
        q += n < 0 ? -1 : 1;
    // Checked after rounding, since the rounding step itself can carry the quotient past the
    // 64-bit range.
    if (q < std::numeric_limits<qint64>::min() || q > std::numeric_limits<qint64>::max())
        outOfRange(what);
    return static_cast<qint64>(q);
}

} // namespace

Currency Currency::fromDouble(double v) {
    const double scaled = std::round(v * 10000.0);
    // 2^63 is exact in a double; every double below it converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    // Written as a negated test so that NaN, which fails both comparisons, is refused too. The
    // lower bound is included because -2^63 fits a qint64.
    if (!(scaled >= -limit && scaled < limit))
        outOfRange(QString::number(v, 'g', 17));
    return Currency{static_cast<qint64>(scaled)};
}

// Whole numbers up to 922337203685477 either side of zero fit; anything larger throws.
Currency Currency::fromInteger(qint64 v) {
    qint64 units = 0;
    if (__builtin_mul_overflow(v, qint64(10000), &units))
        outOfRange(QString::number(v));
    return Currency{units};
}

// False both for text that is no number and for an amount out of range; Value::toCurrency tells
// the two apart.
bool Currency::parse(const QString& text, Currency* out) {
    return NumberParser().readCurrency(text, out) == NumberParser::Status::Number;
}

Currency Currency::operator+(Currency o) const {
    Currency r;
    if (__builtin_add_overflow(units, o.units, &r.units))
        outOfRange(toString() + QStringLiteral(" + ") + o.toString());
    return r;
}

Currency Currency::operator-(Currency o) const {
    Currency r;
    if (__builtin_sub_overflow(units, o.units, &r.units))
        outOfRange(toString() + QStringLiteral(" - ") + o.toString());
    return r;
}

// Subtracting from zero goes through the overflow check, so negating the smallest amount throws
// instead of overflowing.
Currency Currency::operator-() const {
    return Currency{} - *this;
}

// A whole factor keeps the scale, so the product is exact and needs no rounding.
Currency Currency::operator*(qint64 n) const {
    Currency r;
    if (__builtin_mul_overflow(units, n, &r.units))
        outOfRange(toString() + QStringLiteral(" * ") + QString::number(n));
    return r;
}

Currency Currency::operator*(Currency o) const {
    // Both factors carry the scale of 10000, so the product carries it twice and is divided once:
    // 1.5 * 2.25 is 15000 * 22500 = 337500000, then 33750, or 3.375. The product of two 64-bit
    // counts needs the 128 bits.
    const __int128 product = static_cast<__int128>(units) * o.units;
    return Currency{roundedQuotient(product, 10000, toString() + QStringLiteral(" * ") + o.toString())};
}

QString Currency::toString() const {
    const bool neg = units < 0;
    // Adding one before negating keeps the smallest qint64 from overflowing, as its magnitude fits
    // only the unsigned type.
    const quint64 a = neg ? static_cast<quint64>(-(units + 1)) + 1 : static_cast<quint64>(units);
    QString s = QString::number(a / 10000);
    quint64 frac = a % 10000;
    if (frac != 0) {
        // Padding restores the zeros after the point before the trailing ones are cut: 10050 units
        // give 1 and 50, then "0050", then "1.005".
        QString f = QString::number(frac).rightJustified(4, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += QLatin1Char('.') + f;
    }
    return neg ? QLatin1Char('-') + s : s;
}

// The time parts are added without a range check, so hour 24 gives midnight of the next day.
DateTime DateTime::fromDate(int year, int month, int day, int h, int m, int s, int msec) {
    const QDate d(year, month, day);
    const qint64 days = QDate(1970, 1, 1).daysTo(d);
    return DateTime{days * kMsPerDay + ((h * 60 + m) * 60 + s) * 1000LL + msec};
}

// Takes the date and clock fields as they read and drops the zone: 10:00 stays 10:00 whatever the
// offset.
DateTime DateTime::fromQDateTime(const QDateTime& dt) {
    const QDate d = dt.date();
    const QTime t = dt.time();
    return fromDate(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
}

DateTime DateTime::now() {
    // localtime_r takes the zone once per process; the local QDateTime looks it up again on every call,
    // which a save stamping its history row pays each time.
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    if (!localtime_r(&ts.tv_sec, &local))
        return fromQDateTime(QDateTime::currentDateTime());
    // tm_gmtoff is the offset east of UTC in seconds, so adding it turns the UTC count into local
    // clock time: 12:00 UTC with 10800 gives 15:00. Nanoseconds are cut to whole milliseconds.
    return DateTime{(static_cast<qint64>(ts.tv_sec) + local.tm_gmtoff) * 1000 + ts.tv_nsec / 1000000};
}

// UTC serves only as a zone without shifts, so the fields read back exactly as stored.
QDateTime DateTime::toQDateTime() const {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

qint64 DateTime::day() const {
    return floorDiv(ms, kMsPerDay);
}

DateTime DateTime::dayStart() const {
    // The day of a moment within its first or last day of the 64-bit range starts or ends beyond it.
    qint64 start = 0;
    if (__builtin_mul_overflow(day(), kMsPerDay, &start))
        return DateTime{std::numeric_limits<qint64>::min()};
    return DateTime{start};
}

// The last millisecond of the day, not the start of the next: for a moment on 1970-01-01 it is
// 86399999.
DateTime DateTime::dayEnd() const {
    qint64 end = 0;
    if (__builtin_mul_overflow(day(), kMsPerDay, &end) || __builtin_add_overflow(end, kMsPerDay - 1, &end))
        return DateTime{ms < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max()};
    return DateTime{end};
}

QString DateTime::rangeText() {
    return QStringLiteral("01.01.0001 – 31.12.9999");
}

DateTime DateTime::fromOle(double ole) {
    // Rounding absorbs the error of fractional days in a double. 25569.5 becomes 0.5 * 86400000 =
    // 43200000, noon on 1970-01-01.
    const double ms = std::round((ole - kOleEpochOffsetDays) * kMsPerDay);
    // 2^63 as a double; a cast at or past it (or of a NaN) is undefined.
    constexpr double Limit = 9223372036854775808.0;
    if (std::isnan(ms) || ms < -Limit)
        return DateTime{std::numeric_limits<qint64>::min()};
    if (ms >= Limit)
        return DateTime{std::numeric_limits<qint64>::max()};
    return DateTime{static_cast<qint64>(ms)};
}

double DateTime::toOle() const {
    return static_cast<double>(ms) / kMsPerDay + kOleEpochOffsetDays;
}

Value Value::unassigned() {
    Value v;
    v.m_kind = Kind::Unassigned;
    return v;
}

bool Value::isNumeric() const {
    const Kind k = kind();
    return k == Kind::Integer || k == Kind::Float || k == Kind::Currency;
}

bool Value::toBool() const {
    switch (kind()) {
    case Kind::Boolean:
        return asBool();
    case Kind::Integer:
        return asInt() != 0;
    case Kind::Float:
        return asFloat() != 0.0;
    case Kind::Currency:
        return asCurrency().units != 0;
    // Text is true when it reads "true" in any case or is a number other than zero; other text,
    // such as "yes", is false.
    case Kind::String: {
        const QString s = asString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        double d = 0;
        return NumberParser().readDouble(s, &d) == NumberParser::Status::Number && d != 0.0;
    }
    default:
        return false;
    }
}

qint64 Value::toInt() const {
    switch (kind()) {
    case Kind::Boolean:
        return asBool() ? 1 : 0;
    case Kind::Integer:
        return asInt();
    case Kind::Float:
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        return static_cast<qint64>(std::llround(asFloat()));
    case Kind::Currency:
        return static_cast<qint64>(std::llround(asCurrency().toDouble()));
    case Kind::DateTime:
        return asDateTime().ms;
    case Kind::String: {
        const NumberParser parser;
        qint64 i = 0;
        // Tried as an integer first, because a double cannot hold every integer above 2^53 and
        // would change the last digits.
        if (parser.readInteger(asString(), &i) == NumberParser::Status::Number)
            return i;
        double d = 0;
        if (parser.readDouble(asString(), &d) != NumberParser::Status::Number)
            return 0;
        // Beyond the integer range a variant conversion has nothing sensible to give either.
        return std::fabs(d) < 9.2e18 ? static_cast<qint64>(std::llround(d)) : 0;
    }
    default:
        return 0;
    }
}

double Value::toDouble() const {
    switch (kind()) {
    case Kind::Boolean:
        return asBool() ? 1.0 : 0.0;
    case Kind::Integer:
        return static_cast<double>(asInt());
    case Kind::Float:
        return asFloat();
    case Kind::Currency:
        return asCurrency().toDouble();
    case Kind::DateTime:
        return asDateTime().toOle();
    case Kind::String: {
        double d = 0;
        return NumberParser().readDouble(asString(), &d) == NumberParser::Status::Number ? d : 0.0;
    }
    default:
        return 0.0;
    }
}

// Integer, Float and text amounts beyond the range throw; kinds with no amount, such as DateTime
// and Bytes, give zero.
Currency Value::toCurrency() const {
    switch (kind()) {
    case Kind::Currency:
        return asCurrency();
    case Kind::Integer:
        return Currency::fromInteger(asInt());
    case Kind::Boolean:
        // True is one whole unit of money, 10000 ten-thousandths.
        return Currency{asBool() ? 10000 : 0};
    case Kind::Float:
        return Currency::fromDouble(asFloat());
    case Kind::String: {
        // Text that is no number converts to zero as a variant would; a number too large is an error.
        const QString& text = asString();
        Currency c;
        const NumberParser::Status s = NumberParser().readCurrency(text, &c);
        if (s == NumberParser::Status::OutOfRange)
            outOfRange(text.trimmed());
        return s == NumberParser::Status::Number ? c : Currency{};
    }
    default:
        return Currency{};
    }
}

// The kind decides the unit: a Float counts OLE days, an Integer counts milliseconds from
// 1970-01-01.
DateTime Value::toDateTime() const {
    switch (kind()) {
    case Kind::DateTime:
        return asDateTime();
    case Kind::Float:
        return DateTime::fromOle(asFloat());
    case Kind::Integer:
        return DateTime{asInt()};
    case Kind::String: {
        const QString s = asString().trimmed();
        // The first format that fits the whole text wins, so a date-only format does not accept
        // text with a time. The one with a single H takes what toString() writes, such as
        // "05.01.2024 9:05:00".
        for (const char* fmt : {"dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy H:mm:ss", "dd.MM.yyyy HH:mm", "dd.MM.yyyy",
                                "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
            const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(fmt));
            if (dt.isValid())
                return DateTime::fromQDateTime(dt);
        }
        return DateTime{};
    }
    default:
        return DateTime{};
    }
}

QString Value::toString() const {
    switch (kind()) {
    case Kind::Boolean:
        return asBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Integer:
        return QString::number(asInt());
    case Kind::Float:
        // Fifteen significant digits hide binary noise, so 0.30000000000000004 reads "0.3"; the
        // text may not give back the same double.
        return QString::number(asFloat(), 'g', 15);
    case Kind::Currency:
        return asCurrency().toString();
    case Kind::DateTime: {
        const QDateTime dt = asDateTime().toQDateTime();
        // Only an exact midnight loses its time; half a second past it still shows 0:00:00.
        // Milliseconds are not written in either form.
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd.MM.yyyy"));
        return dt.toString(QStringLiteral("dd.MM.yyyy H:mm:ss"));
    }
    case Kind::String:
        return asString();
    case Kind::Bytes:
        return QString::fromLatin1(asBytes().toHex());
    default:
        return QString();
    }
}

// Text becomes its UTF-8 bytes and is not read as hex, although toString() writes Bytes as hex.
// Other kinds give an empty array.
QByteArray Value::toBytes() const {
    if (kind() == Kind::Bytes)
        return asBytes();
    if (kind() == Kind::String)
        return asString().toUtf8();
    return QByteArray();
}

QVariant Value::toVariant() const {
    switch (kind()) {
    case Kind::Boolean:
        return QVariant(asBool());
    case Kind::Integer:
        return QVariant(static_cast<qlonglong>(asInt()));
    case Kind::Float:
        return QVariant(asFloat());
    case Kind::Currency:
        // QVariant has no money type here, so an amount leaves as a double and fromVariant()
        // brings it back as a Float.
        return QVariant(asCurrency().toDouble());
    case Kind::DateTime:
        return QVariant(asDateTime().toQDateTime());
    case Kind::String:
        return QVariant(asString());
    case Kind::Bytes:
        return QVariant(asBytes());
    default:
        return QVariant();
    }
}

// An invalid or null variant becomes the default Value. Types not listed are kept as their text.
Value Value::fromVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return Value();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return Value(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return Value(static_cast<qint64>(v.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(v.toDouble());
    case QMetaType::QDateTime:
        return Value(DateTime::fromQDateTime(v.toDateTime()));
    case QMetaType::QDate:
        return Value(DateTime::fromQDate(v.toDate()));
    case QMetaType::QByteArray:
        return Value(v.toByteArray());
    default:
        return Value(v.toString());
    }
}

// Strict equality: the kinds must match, so Integer 1 differs from Float 1.0 and Null differs from
// Unassigned, though sameValue() treats both pairs as the same.
bool Value::operator==(const Value& o) const {
    if (m_kind != o.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Unassigned:
    case Kind::Null:
        return true;
    case Kind::Boolean:
        return m_bool == o.m_bool;
    case Kind::Integer:
        return m_int == o.m_int;
    case Kind::Float:
        return m_float == o.m_float;
    case Kind::Currency:
        return m_currency == o.m_currency;
    case Kind::DateTime:
        return m_date == o.m_date;
    case Kind::String:
        return m_string == o.m_string;
    case Kind::Bytes:
        return m_bytes == o.m_bytes;
    }
    return false;
}

namespace {
// Kinds with one rank compare by content; across ranks the order is the rank itself, except for
// the numeric conversions in compare(). Rank 0 puts Null and Unassigned before other values.
int rank(Value::Kind k) {
    switch (k) {
    case Value::Kind::Unassigned:
    case Value::Kind::Null:
        return 0;
    case Value::Kind::Boolean:
        return 1;
    case Value::Kind::Integer:
    case Value::Kind::Float:
    case Value::Kind::Currency:
        return 2;
    case Value::Kind::DateTime:
        return 3;
    case Value::Kind::String:
        return 4;
    case Value::Kind::Bytes:
        return 5;
    }
    return 6;
}

template <typename T> int cmp3(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}
} // namespace

int Value::compare(const Value& a, const Value& b, bool caseInsensitive) {
    const Kind ka = a.kind();
    const Kind kb = b.kind();
    const int ra = rank(ka);
    const int rb = rank(kb);
    if (ra != rb) {
        // A number against a date compares as OLE days, the way a variant does.
        if ((ra == 2 && rb == 3) || (ra == 3 && rb == 2))
            return cmp3(a.toDouble(), b.toDouble());
        // A number or date against text compares as doubles, so "10" is above 9. Text that is no
        // number counts as 0.0.
        if ((ra == 2 || ra == 3) && rb == 4)
            return cmp3(a.toDouble(), b.toDouble());
        if (ra == 4 && (rb == 2 || rb == 3))
            return cmp3(a.toDouble(), b.toDouble());
        // What remains, such as a Boolean against a number, is ordered by rank alone: True comes
        // before 0.
        return cmp3(ra, rb);
    }
    switch (ra) {
    case 0:
        return 0;
    case 1:
        return cmp3(a.asBool(), b.asBool());
    case 2:
        // Pairs of one exact kind are compared as integers, since doubles would merge large
        // neighbouring values.
        if (ka == Kind::Integer && kb == Kind::Integer)
            return cmp3(a.asInt(), b.asInt());
        if (ka == Kind::Currency && kb == Kind::Currency)
            return cmp3(a.asCurrency().units, b.asCurrency().units);
        // An Integer against a Currency compares in ten-thousandths: 3 against 3.0001 is 30000
        // against 30001.
        if (ka != Kind::Float && kb != Kind::Float)
            return cmp3(a.toCurrency().units, b.toCurrency().units);
        return cmp3(a.toDouble(), b.toDouble());
    case 3:
        return cmp3(a.asDateTime().ms, b.asDateTime().ms);
    case 4: {
        return TextOrder::compare(a.asString(), b.asString(),
                                  caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    case 5:
        return cmp3(a.asBytes(), b.asBytes());
    }
    return 0;
}

// Null and Unassigned match each other and nothing else. Other values match by content across
// kinds, and with caseInsensitive "A" matches "a".
bool Value::sameValue(const Value& a, const Value& b, bool caseInsensitive) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return compare(a, b, caseInsensitive) == 0;
}

QString Value::debugText() const {
    // Indexed by the numeric value of the kind, so the names must stay in the order of Value::Kind
    // and grow with it.
    static const char* names[] = {"Unassigned", "Null",     "Boolean", "Integer", "Float",
                                  "Currency",   "DateTime", "String",  "Bytes"};
    return QString::fromLatin1(names[static_cast<int>(kind())]) + QLatin1Char('(') + toString() +
           QLatin1Char(')');
}

} // namespace ravel
