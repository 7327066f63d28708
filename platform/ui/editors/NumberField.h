#pragma once

#include "platform/data/NumberParser.h"

#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace ravel {

/// Keeps a line edit, a grid cell's editor or a spin box to a number as `NumberParser` reads it: a key no
/// number has (a letter, a "%", a separator in a whole number) is refused in place with a note naming the
/// field (`TypingGuard`, `FieldNote`). Digits, blanks, signs and separators are let in as typed, in any
/// order: a text they make that is no number ("-", "1 23", "1,2,3") is kept as typed and named with the field
/// and the text (`NumberParser::message`) when the field is left, in a note, and at OK, in a box; it is never
/// taken for the number part of it makes ("1,23" of "1,2,3"). `NumberSpinBox` keeps to the same rule, and
/// `check` and `checkAll` ask both kinds of field alike.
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
    /// What stands in text against the rule of kind: each character no number of kind has. 0 for a number,
    /// for one still being typed and for digits and marks out of a number's order, which the reading names.
    static int flaws(const QString& text, Kind kind);
    /// "В поле «Цена» допускается только число" (only a whole number for a whole one; without a field
    /// name "Допускается только число").
    static QString refusal(const QString& fieldName, Kind kind = Kind::Fraction);
    /// "Поле «Цена»: "1 23" не является числом" for what a guarded line edit or a `NumberSpinBox` holds;
    /// empty for a number (and for nothing in a line edit, which sends none), and for any other widget.
    static QString problem(const QWidget* field);
    /// A guarded field holds a number or nothing; otherwise its `problem` is shown in a message box, the
    /// field takes the focus (its text kept) and the answer is false. For OK.
    static bool check(QWidget* field);
    /// `check` of every number field within that the user can reach (shown, enabled, not read-only), in the
    /// order of the focus chain, up to the first that holds no number; an `OpenEntry` within is settled
    /// first. Every OK, save and print that reads a window's fields asks it first.
    static bool checkAll(QWidget* within);
    /// The note of a refused key (`FieldNote`); nullptr until the first refusal.
    static QLabel* note(const QLineEdit* edit);
};

/// What a window holds typed but not yet taken into its value: a grid cell's editor still open, or one whose
/// text its field refused a moment ago, by a click on OK that took the focus from it. `checkAll` settles it
/// before the OK reads the values, so that the OK never goes on with the value before the text.
class OpenEntry : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    /// Takes what is typed in; false when it is refused: the refusal is said, the entry is open again with
    /// the text as typed and takes the focus.
    virtual bool settle() = 0;
};

} // namespace ravel
