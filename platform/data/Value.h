#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <new>
#include <utility>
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

    Value() noexcept : m_kind(Kind::Null), m_word(0) {}
    Value(std::nullptr_t) noexcept : m_kind(Kind::Null), m_word(0) {}
    Value(bool b) noexcept : m_kind(Kind::Boolean), m_word(0) { m_bool = b; }
    Value(int i) noexcept : m_kind(Kind::Integer), m_int(i) {}
    Value(qint64 i) noexcept : m_kind(Kind::Integer), m_int(i) {}
    Value(long i) noexcept : m_kind(Kind::Integer), m_int(static_cast<qint64>(i)) {}
    Value(unsigned int i) noexcept : m_kind(Kind::Integer), m_int(static_cast<qint64>(i)) {}
    Value(double d) noexcept : m_kind(Kind::Float), m_float(d) {}
    Value(ravel::Currency c) noexcept : m_kind(Kind::Currency), m_currency(c) {}
    Value(ravel::DateTime d) noexcept : m_kind(Kind::DateTime), m_date(d) {}
    Value(const QString& s) : m_kind(Kind::String), m_string(s) {}
    Value(QString&& s) noexcept : m_kind(Kind::String), m_string(std::move(s)) {}
    Value(const char* s) : m_kind(Kind::String), m_string(QString::fromUtf8(s)) {}
    Value(const QByteArray& b) : m_kind(Kind::Bytes), m_bytes(b) {}
    Value(QByteArray&& b) noexcept : m_kind(Kind::Bytes), m_bytes(std::move(b)) {}

    // Cells are copied and moved all the time and are mostly numbers and dates: those go as one word,
    // without a dispatch on the kind.
    Value(const Value& o) : m_kind(o.m_kind) {
        if (o.holdsShared())
            copyShared(o);
        else
            m_word = o.m_word;
    }
    Value(Value&& o) noexcept : m_kind(o.m_kind) {
        if (o.holdsShared())
            moveShared(std::move(o));
        else
            m_word = o.m_word;
    }
    Value& operator=(const Value& o) {
        if (this == &o)
            return *this;
        if (holdsShared())
            dropShared();
        m_kind = o.m_kind;
        if (o.holdsShared())
            copyShared(o);
        else
            m_word = o.m_word;
        return *this;
    }
    Value& operator=(Value&& o) noexcept {
        if (this == &o)
            return *this;
        if (holdsShared())
            dropShared();
        m_kind = o.m_kind;
        if (o.holdsShared())
            moveShared(std::move(o));
        else
            m_word = o.m_word;
        return *this;
    }
    ~Value() {
        if (holdsShared())
            dropShared();
    }

    static Value unassigned();
    static Value null() { return Value(); }

    Kind kind() const { return m_kind; }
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
    bool asBool() const { return as(Kind::Boolean, m_bool); }
    qint64 asInt() const { return as(Kind::Integer, m_int); }
    double asFloat() const { return as(Kind::Float, m_float); }
    ravel::Currency asCurrency() const { return as(Kind::Currency, m_currency); }
    ravel::DateTime asDateTime() const { return as(Kind::DateTime, m_date); }
    const QString& asString() const { return as(Kind::String, m_string); }
    const QByteArray& asBytes() const { return as(Kind::Bytes, m_bytes); }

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
    bool holdsShared() const { return m_kind == Kind::String || m_kind == Kind::Bytes; }
    void copyShared(const Value& o) {
        if (o.m_kind == Kind::String)
            new (&m_string) QString(o.m_string);
        else
            new (&m_bytes) QByteArray(o.m_bytes);
    }
    void moveShared(Value&& o) noexcept {
        if (o.m_kind == Kind::String)
            new (&m_string) QString(std::move(o.m_string));
        else
            new (&m_bytes) QByteArray(std::move(o.m_bytes));
    }
    void dropShared() noexcept {
        if (m_kind == Kind::String)
            m_string.~QString();
        else
            m_bytes.~QByteArray();
    }
    // The raw accessors' contract: the asked kind or std::bad_variant_access, as a variant would.
    template <typename T> const T& as(Kind k, const T& member) const {
        if (m_kind != k)
            throw std::bad_variant_access();
        return member;
    }

    Kind m_kind;
    union {
        qint64 m_word; // the bits of whichever scalar is held, copied as one
        bool m_bool;
        qint64 m_int;
        double m_float;
        ravel::Currency m_currency;
        ravel::DateTime m_date;
        QString m_string;
        QByteArray m_bytes;
    };
};

} // namespace ravel
