#pragma once

#include "platform/data/NumberParser.h"

#include <QString>

class QLabel;
class QLineEdit;

namespace ravel {

/// Keeps a line edit, a grid cell's editor or a spin box to a number as `NumberParser` reads it, from the
/// first key: blanks around, an optional sign, digits with blanks between thousands, one decimal separator
/// "," or "." (none in a whole number). A letter, a second separator or a sign after the digits is refused
/// in place with a note naming the field (`TypingGuard`, `FieldNote`). What may stand half typed ("-",
/// "1 23", "12,") is left to the reading at leaving or OK, which names the field too
/// (`NumberParser::message`).
class NumberField {
public:
    enum class Kind {
        Fraction,  // a sum, a price, a quantity, a rate
        Whole,     // a count, a day
        Expression // numbers joined by + - * /, as a calculator's display takes them
    };

    /// The guard lives as long as the edit; fieldName is the field's caption without its colon, empty for
    /// the label the window gives the field.
    static void attach(QLineEdit* edit, const QString& fieldName, Kind kind = Kind::Fraction);
    /// What stands in text against the rule of kind: each character no number has, and one more when the
    /// characters are out of a number's order. 0 for a number and for one still being typed.
    static int flaws(const QString& text, Kind kind);
    /// "В поле «Цена» допускается только число" (only a whole number for a whole one; without a field
    /// name "Допускается только число").
    static QString refusal(const QString& fieldName, Kind kind = Kind::Fraction);
    /// A guarded field holds a number or nothing; otherwise NumberParser's word naming the field is shown
    /// in a message box, the field takes the focus (its text kept) and the answer is false. For OK.
    static bool check(QLineEdit* edit);
    /// The note of a refused key (`FieldNote`); nullptr until the first refusal.
    static QLabel* note(const QLineEdit* edit);
};

} // namespace ravel
