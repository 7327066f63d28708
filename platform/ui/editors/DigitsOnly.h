#pragma once

#include <QString>

class QLabel;
class QLineEdit;

namespace ravel {

/// Keeps a line edit to digits, as a number of a fixed kind is written (an account number, a taxpayer's or
/// a bank's code): a `TypingGuard` whose flaws are the characters that are not digits.
class DigitsOnly {
public:
    /// The guard lives as long as the edit; fieldName is the field's caption without its colon.
    static void attach(QLineEdit* edit, const QString& fieldName);
    /// The field holds digits only (an empty one too); otherwise the refusal is shown in a message box,
    /// the field takes the focus and the answer is false. For a value stored before the rule, at OK.
    static bool check(QLineEdit* edit);
    /// "В поле «ИНН» допускаются только цифры".
    static QString refusal(const QString& fieldName);
    /// The note of a refused character (`FieldNote`); nullptr until the first refusal.
    static QLabel* note(const QLineEdit* edit);
};

} // namespace ravel
