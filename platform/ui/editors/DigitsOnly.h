#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

namespace ravel {

/// Keeps a line edit to digits, as a number of a fixed kind is written (an account number, a taxpayer's or
/// a bank's code). A typed, pasted or dropped text that brings in anything else is refused with a message
/// naming the field, and the field keeps what it held; removing what is not a digit is always allowed.
class DigitsOnly : public QObject {
    Q_OBJECT
public:
    /// The guard lives as long as the edit; fieldName is the field's caption without its colon.
    static void attach(QLineEdit* edit, const QString& fieldName);
    /// The field holds digits only (an empty one too); otherwise the refusal is shown, the field takes
    /// the focus and the answer is false. For a value stored before the rule.
    static bool check(QLineEdit* edit);
    /// "В поле «ИНН» допускаются только цифры".
    static QString refusal(const QString& fieldName);

private:
    DigitsOnly(QLineEdit* edit, const QString& fieldName);
    void edited(const QString& text);

    QLineEdit* m_edit;
    QString m_fieldName;
    QString m_kept;
};

} // namespace ravel
