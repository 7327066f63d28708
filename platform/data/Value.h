#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <variant>

namespace ravel {

/// Money as a fixed-point count of ten-thousandths; never a double on the way through. Every conversion
/// and operation that would leave the range (about +-922 337 203 685 477.5807) throws Error instead of
/// wrapping round.
struct Currency {
    qint64 units = 0; // value * 10000

    /// Rounded half away from zero to four decimals; throws Error on NaN, infinity or out of range.
    static Currency fromDouble(double v);
    /// Throws Error out of range.
    static Currency fromInteger(qint64 v);
    double toDouble() const { return static_cast<double>(units) / 10000.0; }
    /// Reads text by NumberParser's rules ("12.5", "12,5", "1 234,5"); false on blank text, on anything
    /// that is not a number and on a number out of range.
    static bool parse(const QString& text, Currency* out);
    QString toString() const; // shortest text: "12.5", "-0.0001", "3"
    auto operator<=>(const Currency&) const = default;

    // Checked arithmetic: Error naming the operation when the result is out of range.
    Currency operator+(Currency o) const;
    Currency operator-(Currency o) const;
    Currency operator-() const;
    Currency operator*(qint64 n) const;
    /// The product rounded half away from zero to four decimals (an amount times a rate or quantity).
    Currency operator*(Currency o) const;
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
};

/// Wall-clock date and time in milliseconds since 1970-01-01 00:00:00.000, no time zone.
/// The dates the system takes are those a four-digit year shows (dd.MM.yyyy), 01.01.0001 00:00:00.000 to
/// 31.12.9999 23:59:59.999; the server refuses any other. The day arithmetic below never overflows: beyond
/// the 64-bit ends it saturates there.
struct DateTime {
    qint64 ms = 0;

    static constexpr qint64 MinMs = -62135596800000; // 01.01.0001 00:00:00.000
    static constexpr qint64 MaxMs = 253402300799999; // 31.12.9999 23:59:59.999
    static constexpr qint64 MsPerDay = 86400000;
    bool inRange() const { return ms >= MinMs && ms <= MaxMs; }
    /// The texts of the range's ends, as the client shows dates.
    static QString rangeText();

    static DateTime fromDate(int year, int month, int day, int h = 0, int m = 0, int s = 0, int msec = 0);
    static DateTime fromQDateTime(const QDateTime& dt); // reads the wall-clock fields, ignores the zone
    static DateTime fromQDate(const QDate& d) { return fromDate(d.year(), d.month(), d.day()); }
    static DateTime now();         // local wall clock
    QDateTime toQDateTime() const; // a QDateTime in UTC carrying the wall-clock fields
    QDate date() const { return toQDateTime().date(); }
    QTime time() const { return toQDateTime().time(); }
    qint64 day() const; // floor(ms / 86400000)
    DateTime dayStart() const;
    DateTime dayEnd() const; // 23:59:59.999 of the same day
    /// OLE automation date (days since 1899-12-30, fraction = time of day); a NaN or one beyond the 64-bit
    /// range of milliseconds gives an end of that range.
    static DateTime fromOle(double ole);
    double toOle() const;
    auto operator<=>(const DateTime&) const = default;
};

/// The one cell value of datasets, provider parameters and method arguments.
/// Unassigned is the "never set" state of a variant argument; it differs from Null only where a server
/// method is told to keep what it has.
class Value {
public:
    enum class Kind { Unassigned, Null, Boolean, Integer, Float, Currency, DateTime, String, Bytes };

    Value() : m_v(Null{}) {}
    Value(std::nullptr_t) : m_v(Null{}) {}
    Value(bool b) : m_v(b) {}
    Value(int i) : m_v(static_cast<qint64>(i)) {}
    Value(qint64 i) : m_v(i) {}
    Value(long i) : m_v(static_cast<qint64>(i)) {}
    Value(unsigned int i) : m_v(static_cast<qint64>(i)) {}
    Value(double d) : m_v(d) {}
    Value(ravel::Currency c) : m_v(c) {}
    Value(ravel::DateTime d) : m_v(d) {}
    Value(const QString& s) : m_v(s) {}
    Value(const char* s) : m_v(QString::fromUtf8(s)) {}
    Value(const QByteArray& b) : m_v(b) {}

    static Value unassigned();
    static Value null() { return Value(); }

    Kind kind() const { return static_cast<Kind>(m_v.index()); }
    bool isNull() const { return kind() == Kind::Null || kind() == Kind::Unassigned; }
    bool isUnassigned() const { return kind() == Kind::Unassigned; }
    bool isNumeric() const;

    // Conversions in the manner of a variant: Null gives the zero value or the empty text.
    bool toBool() const;
    qint64 toInt() const;
    double toDouble() const;
    ravel::Currency toCurrency() const;
    ravel::DateTime toDateTime() const;
    QString toString() const;
    QByteArray toBytes() const;

    /// Raw access; callers check kind() first.
    bool asBool() const { return std::get<bool>(m_v); }
    qint64 asInt() const { return std::get<qint64>(m_v); }
    double asFloat() const { return std::get<double>(m_v); }
    ravel::Currency asCurrency() const { return std::get<ravel::Currency>(m_v); }
    ravel::DateTime asDateTime() const { return std::get<ravel::DateTime>(m_v); }
    const QString& asString() const { return std::get<QString>(m_v); }
    const QByteArray& asBytes() const { return std::get<QByteArray>(m_v); }

    QVariant toVariant() const;
    static Value fromVariant(const QVariant& v);

    /// Strict equality: same kind and same value (Integer 1 != Float 1.0).
    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }
    /// Total order for sorting: Null first, numbers compared by value across kinds, texts by TextOrder.
    static int compare(const Value& a, const Value& b, bool caseInsensitive = false);
    /// Equality as a user sees it: numbers across kinds, texts optionally without case.
    static bool sameValue(const Value& a, const Value& b, bool caseInsensitive = false);

    QString debugText() const; // kind and value, for test failure messages

private:
    struct Null {
        bool operator==(const Null&) const = default;
    };
    struct Unset {
        bool operator==(const Unset&) const = default;
    };
    // The order matches Kind.
    std::variant<Unset, Null, bool, qint64, double, ravel::Currency, ravel::DateTime, QString, QByteArray>
        m_v;
};

} // namespace ravel
