/*
 * Turns text or a typed value into a whole number, a float or money, and reports how the reading
 * went as a status instead of throwing. Text goes through NumberParser; wholeOf and floatOf switch
 * on the value's kind and hand strings to the text readers, so both routes follow the same rules.
 * Only whole() throws, turning every status but Number into a ServerFault. No state is kept
 * between calls.
 */
#include "server/main/service/packets/SentNumber.h"

#include "server/main/service/ServerFault.h"

#include <algorithm>
#include <cmath>

namespace ravel::server {

SentNumber::Status SentNumber::readWhole(QStringView text, qint64* out) {
    qint64 v = 0;
    const Status s = NumberParser().readInteger(text, &v);
    // The groups of thousands people type are no part of an id: "3 700" must not become 3700.
    const QStringView t = text.trimmed();
    // Only inner blanks refuse the text, since the ends are trimmed first: " 42 " passes. This
    // also overrides OutOfRange when the digits are grouped.
    if (s != Status::Empty && std::any_of(t.begin(), t.end(), [](QChar c) { return c.isSpace(); }))
        return Status::NotANumber;
    if (s == Status::Number && out)
        *out = v;
    return s;
}

SentNumber::Status SentNumber::readFloat(QStringView text, double* out) {
    return NumberParser().readDouble(text, out);
}

SentNumber::Status SentNumber::readMoney(QStringView text, Currency* out) {
    return NumberParser().readCurrency(text, out);
}

SentNumber::Status SentNumber::wholeOf(const Value& v, qint64* out) {
    if (v.isNull())
        return Status::Empty;
    qint64 whole = 0;
    switch (v.kind()) {
    case Value::Kind::Integer:
        whole = v.asInt();
        break;
    case Value::Kind::Float: {
        // Casting a fraction, an infinity or anything beyond 2^63 to an integer is undefined: check first.
        const double d = v.asFloat();
        if (!std::isfinite(d) || std::trunc(d) != d)
            return Status::NotANumber;
        // The bounds differ because -2^63 fits in a qint64 while 2^63 is one past its maximum.
        if (d < -0x1p63 || d >= 0x1p63)
            return Status::OutOfRange;
        whole = static_cast<qint64>(d);
        break;
    }
    case Value::Kind::Currency:
        // Units are ten-thousandths: 35000 (3.5) leaves 5000 and is refused, 30000 gives 3.
        if (v.asCurrency().units % 10000 != 0)
            return Status::NotANumber;
        whole = v.asCurrency().units / 10000;
        break;
    case Value::Kind::String:
        return readWhole(v.asString(), out);
    default:
        return Status::NotANumber;
    }
    if (out)
        *out = whole;
    return Status::Number;
}

SentNumber::Status SentNumber::floatOf(const Value& v, double* out) {
    if (v.isNull())
        return Status::Empty;
    double d = 0;
    switch (v.kind()) {
    case Value::Kind::Integer:
        // Integers beyond 2^53 may round to the nearest double here.
        d = static_cast<double>(v.asInt());
        break;
    case Value::Kind::Float:
        d = v.asFloat();
        if (!std::isfinite(d))
            return Status::NotANumber;
        break;
    case Value::Kind::Currency:
        d = v.asCurrency().toDouble();
        break;
    case Value::Kind::String:
        return readFloat(v.asString(), out);
    default:
        return Status::NotANumber;
    }
    if (out)
        *out = d;
    return Status::Number;
}

qint64 SentNumber::whole(const Value& v, const QString& what) {
    qint64 out = 0;
    // Null and blank text come back as Empty, so they throw too.
    if (wholeOf(v, &out) == Status::Number)
        return out;
    throw ServerFault(
        QStringLiteral("%1: нужно целое число, получено \"%2\"").arg(what, shown(v.toString())));
}

QString SentNumber::shown(const QString& text) {
    constexpr int MaxShown = 40;
    return text.size() <= MaxShown ? text : text.left(MaxShown) + QStringLiteral("…");
}

} // namespace ravel::server
