#pragma once

#include <QDateEdit>

namespace ravel {

/// The date field of every window: dates read dd.MM.yyyy under every locale and are typed as in a masked
/// field. A digit typed at the caret overwrites the digit there and the caret moves on past the separators;
/// a date typed over a selection of more than one part (Ctrl+A, a double click) replaces it part by part;
/// a separator typed after a whole part is no second step to the next one, and after one digit makes it
/// the part's last ("5.3.2024"). A day typed before its month and year is kept when they make it a date:
/// 29.02.2024 typed over a date of 2026 stays the 29th, not the 28th the month of 2026 allowed.
class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    DateEdit(const QDate& date, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    /// A digit typed into a field that shows no date (an empty optional one) starts from today.
    virtual void startTyping() {}

private:
    bool overwriteAtCaret(const QString& digit);
    void typeDigit(QKeyEvent* event);
    void keepTypedDay();

    int m_typedDay = 0; // the day the user typed in this visit, 0 before he types one
};

} // namespace ravel
