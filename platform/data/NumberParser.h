#pragma once

#include "platform/data/Value.h"

#include <QChar>
#include <QString>
#include <QStringView>

namespace ravel {

/// The one reading of numbers that people type, paste or see on the client, the same under every locale:
/// - blanks around the number are ignored (space, tab, no-break spaces);
/// - an optional sign, "+" or "-", comes first;
/// - the whole part may be grouped by thousands with a space or a no-break space ("1 234 567"); every
///   group after the first has exactly three digits;
/// - one decimal separator, "." or ",", whichever the keyboard gives; either part may be missing but not
///   both (",5", "12.");
/// - an exponent ("1.5E+10") only where a floating number is read;
/// - nothing else: "abc", "1,2,3", "1.2.3", "1,234.56", "12 34", "--1" and blank text are not numbers.
/// Every number `DisplayFormat` shows reads back by these rules.
class NumberParser {
public:
    enum class Status {
        Number,     // the text is a number in range; the value was stored
        Empty,      // blank text: no number given
        NotANumber, // text that the rules above do not read
        OutOfRange  // a number too large for the type read
    };

    NumberParser() = default;

    Status readDouble(QStringView text, double* out) const;
    /// No decimal separator and no exponent.
    Status readInteger(QStringView text, qint64* out) const;
    /// Four decimals; a fifth rounds half away from zero, later ones are ignored.
    Status readCurrency(QStringView text, Currency* out) const;
    bool isNumber(QStringView text) const;
    /// A blank the rules above take around a number and between its thousands: space, tab, no-break spaces.
    static bool isBlank(QChar c);

    /// A short Russian sentence for a status other than Number, naming the text.
    static QString message(Status status, const QString& text);
    /// The same, naming the field the text was typed into: "Поле «Цена»: "1 23" не является числом"
    /// (without a name as above; empty for a number).
    static QString message(Status status, const QString& text, const QString& fieldName);

private:
    struct Parts;
    Status split(QStringView text, bool allowExponent, Parts* parts) const;
};

} // namespace ravel
