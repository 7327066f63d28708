#pragma once

#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QTimer;

namespace ravel {

/// Keeps a line edit to digits, as a number of a fixed kind is written (an account number, a taxpayer's or
/// a bank's code). A typed, pasted or dropped text that brings in anything else is refused in place: the
/// field keeps what it held and a note under it names the field, without taking the focus, so that typing
/// goes on; removing what is not a digit is always allowed.
class DigitsOnly : public QObject {
    Q_OBJECT
public:
    /// The guard lives as long as the edit; fieldName is the field's caption without its colon.
    static void attach(QLineEdit* edit, const QString& fieldName);
    /// The field holds digits only (an empty one too); otherwise the refusal is shown in a message box,
    /// the field takes the focus and the answer is false. For a value stored before the rule, at OK.
    static bool check(QLineEdit* edit);
    /// "В поле «ИНН» допускаются только цифры".
    static QString refusal(const QString& fieldName);
    /// The note of a refused character, named "digitsNote"; nullptr until the first refusal.
    static QLabel* note(const QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DigitsOnly(QLineEdit* edit, const QString& fieldName);
    void edited(const QString& text);
    void showNote();
    void hideNote();

    QLineEdit* m_edit;
    QString m_fieldName;
    QString m_kept;
    QLabel* m_note = nullptr;
    QTimer* m_noteTimer = nullptr;
};

} // namespace ravel
