/*
 * Turns a single cell between the form a client sends, the form its column keeps and the form the
 * answer carries. On the way in, a value goes through declared() and then stored(), which relies
 * on the first having settled the kind; wire() takes the stored cell back out. The helpers above
 * them use an unassigned Value as their sign of failure, which declared() turns into an error text
 * for its caller to refuse the row with. Nothing here keeps state between calls.
 */
#include "server/main/service/packets/PacketValue.h"

#include "server/main/service/packets/ArgValue.h"
#include "server/main/service/packets/SentNumber.h"

#include <cmath>
#include <limits>

namespace ravel::server {

namespace {

// Beyond this a double no longer fits a 64-bit integer.
constexpr double IntegerLimit = 9.2e18;
// Money is counted in whole ten-thousandths, so 12.5 is 125000 units.
constexpr qint64 UnitsPerMoney = 10000;

Value toInteger(const Value& v) {
    if (v.kind() == Value::Kind::Boolean)
        return Value(qint64(v.asBool() ? 1 : 0));
    qint64 i = 0;
    return SentNumber::wholeOf(v, &i) == SentNumber::Status::Number ? Value(i) : Value::unassigned();
}

Value toFloat(const Value& v) {
    double d = 0;
    return SentNumber::floatOf(v, &d) == SentNumber::Status::Number ? Value(d) : Value::unassigned();
}

Value toCurrency(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Currency:
        return v;
    case Value::Kind::Integer:
        return std::abs(v.asInt()) <= std::numeric_limits<qint64>::max() / UnitsPerMoney
                   ? Value(Currency{v.asInt() * UnitsPerMoney})
                   : Value::unassigned();
    case Value::Kind::Float: {
        const double d = v.asFloat();
        // The scaled amount is tested, since that is what has to fit 64 bits: 9.2e14 times 10000
        // reaches the limit and is refused. NaN and infinity fail the first test.
        return std::isfinite(d) && std::abs(d * UnitsPerMoney) < IntegerLimit ? Value(Currency::fromDouble(d))
                                                                              : Value::unassigned();
    }
    case Value::Kind::String: {
        Currency c;
        return SentNumber::readMoney(v.asString(), &c) == SentNumber::Status::Number ? Value(c)
                                                                                     : Value::unassigned();
    }
    default:
        return Value::unassigned();
    }
}

// A whole number or a text is not read as a date, and a date of the right kind still has to lie in
// range.
Value toDateTime(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::DateTime:
        return v.asDateTime().inRange() ? v : Value::unassigned();
    case Value::Kind::Float: { // an OLE date
        const DateTime d = DateTime::fromOle(v.asFloat());
        return d.inRange() ? Value(d) : Value::unassigned();
    }
    default:
        return Value::unassigned();
    }
}

// Strict on purpose of not losing data: 2 is refused rather than taken as true, and so is a Float,
// even 1.0. Text may have outer spaces and any letter case, so " TRUE " passes.
Value toBoolean(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Boolean:
        return v;
    case Value::Kind::Integer:
        return v.asInt() == 0 || v.asInt() == 1 ? Value(v.asInt() == 1) : Value::unassigned();
    case Value::Kind::String: {
        const QString t = v.asString().trimmed();
        for (const char* yes : {"true", "1"})
            if (t.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
                return Value(true);
        for (const char* no : {"false", "0"})
            if (t.compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
                return Value(false);
        return Value::unassigned();
    }
    default:
        return Value::unassigned();
    }
}

// The tail of the message declared() builds, placed after the field's name and the value sent.
QString refusal(FieldType type) {
    switch (type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QStringLiteral("не целое число");
    case FieldType::Float:
    case FieldType::Currency:
        return QStringLiteral("не число");
    case FieldType::DateTime:
        return QStringLiteral("не дата в диапазоне %1").arg(DateTime::rangeText());
    case FieldType::Boolean:
        return QStringLiteral("не логическое значение");
    case FieldType::String:
        return QStringLiteral("не текст");
    case FieldType::Bytes:
        return QStringLiteral("не двоичные данные");
    }
    return QString();
}

} // namespace

// On success *error is left untouched, and PacketRow and PacketRun take a non-empty text as the
// only sign of failure, so they pass a fresh string for each call.
Value PacketValue::declared(const Value& sent, const SqlField& field, QString* error) {
    if (sent.isNull())
        return field.type == FieldType::Boolean ? Value(false) : Value();
    // Mostly a whole number or a finite one sent for a field of its kind: taken as it came.
    if ((sent.kind() == Value::Kind::Integer &&
         (field.type == FieldType::Integer || field.type == FieldType::AutoInc)) ||
        (sent.kind() == Value::Kind::Float && field.type == FieldType::Float &&
         std::isfinite(sent.asFloat())))
        return sent;
    Value out;
    switch (field.type) {
    case FieldType::Integer:
    case FieldType::AutoInc:
        out = toInteger(sent);
        break;
    case FieldType::Float:
        out = toFloat(sent);
        break;
    case FieldType::Currency:
        out = toCurrency(sent);
        break;
    case FieldType::DateTime:
        out = toDateTime(sent);
        break;
    case FieldType::Boolean:
        out = toBoolean(sent);
        break;
    case FieldType::String:
        out = sent.kind() == Value::Kind::Bytes ? Value::unassigned()
                                                : Value(arg::cut(sent.toString(), field.size));
        break;
    case FieldType::Bytes:
        out = sent.kind() == Value::Kind::Bytes || sent.kind() == Value::Kind::String ? Value(sent.toBytes())
                                                                                      : Value::unassigned();
        break;
    }
    // Null is a legitimate result, so failure needs the separate unassigned mark.
    if (!out.isUnassigned())
        return out;
    if (error)
        *error =
            QStringLiteral("Поле \"%1\": \"%2\" %3").arg(field.name, sent.toString(), refusal(field.type));
    return Value();
}

// Chosen by the value's kind, not the field's type, so pass it what declared() returned. Only a
// Float needs the field and m4: 12.5 becomes 125000 in an m4 column and stays 12.5 elsewhere.
Value PacketValue::stored(const Value& declared, const SqlField& field, bool m4) {
    if (declared.isNull())
        return Value();
    switch (declared.kind()) {
    case Value::Kind::Boolean:
        return Value(qint64(declared.asBool() ? 1 : 0));
    case Value::Kind::Currency:
        return Value(declared.asCurrency().units);
    case Value::Kind::DateTime:
        return Value(declared.asDateTime().ms);
    case Value::Kind::Float:
        return m4 && field.type == FieldType::Float ? Value(Currency::fromDouble(declared.asFloat()).units)
                                                    : declared;
    default:
        return declared;
    }
}

Value PacketValue::wire(const Value& stored, const SqlField& field, bool m4) {
    // Must come before wireValue, which is given only the type and cannot tell that 125000 here
    // means 12.5. As only four decimals survive, a sent 0.12345 comes back different, and the
    // answer then carries the stored value.
    if (m4 && field.type == FieldType::Float && !stored.isNull())
        return Value(Currency{stored.toInt()}.toDouble());
    return wireValue(stored, field.type);
}

bool PacketValue::isMoneyColumn(const QString& column) {
    return column.endsWith(QLatin1String("_m4"), Qt::CaseInsensitive);
}

} // namespace ravel::server
