#pragma once

#include "platform/data/NumberParser.h"
#include "platform/data/Value.h"

#include <QString>
#include <QStringView>

namespace ravel::server {

/// The one reading of numbers that reach the server as text: method arguments, "@" parameters, the items
/// of id lists (IdList) and the cells of change packets. The same under every locale:
/// - a whole number (an id, a kind, a count): blanks around, then an optional "+" or "-" and ASCII digits,
///   within 64 bits; nothing else, so that no text that might mean another number becomes an id: "1 000",
///   "3.0", "1e3", "0x10" and other scripts' digits are not whole numbers;
/// - a fractional number (a quantity, a rate, a coefficient) and money: read as the client reads what
///   people type (NumberParser): "." or "," for decimals, thousands grouped by blanks or no-break spaces,
///   an exponent for fractional numbers only; money keeps four decimals and rounds the fifth half away
///   from zero; a fractional number must be finite;
/// - blank text is no number (Empty); text those rules do not read is NotANumber; a number the type cannot
///   hold is OutOfRange; nothing is stored on any of them.
/// A value sent as a number: an Integer is whole; a Float is whole when finite, without a fraction and
/// within 64 bits; Currency is whole without ten-thousandths.
/// Value::toInt and toDouble of a text give 0 for no number; a handler that must refuse such text reads it
/// here.
class SentNumber {
public:
    using Status = NumberParser::Status;

    static Status readWhole(QStringView text, qint64* out);
    static Status readFloat(QStringView text, double* out);
    static Status readMoney(QStringView text, Currency* out);

    /// A whole number held by a value of any kind; Null is Empty, Boolean, dates and bytes NotANumber.
    static Status wholeOf(const Value& v, qint64* out);
    /// A finite number held by an Integer, a Float, Currency or a text; Null is Empty.
    static Status floatOf(const Value& v, double* out);

    /// wholeOf, or a ServerFault "<what>: нужно целое число, получено "<value>"".
    static qint64 whole(const Value& v, const QString& what);

    /// A text a client sent, for a message: its start when it is long (a hostile one can be megabytes).
    static QString shown(const QString& text);
};

} // namespace ravel::server
