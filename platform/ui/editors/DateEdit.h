#pragma once

#include <QDateEdit>

namespace ravel {

/// The date field of every window: dates read dd.MM.yyyy under every locale and are typed as in a masked
/// field. A digit typed at the caret overwrites the digit there and the caret moves on past the separators;
/// a date typed over a selection of more than one part (Ctrl+A, a double click) replaces it part by part;
/// a separator typed after a whole part is no second step to the next one, and after one digit makes it
/// the part's last ("5.3.2024"). A day typed before its month and year is kept when they make it a date:
/// 29.02.2024 typed over a date of 2026 stays the 29th, not the 28th the month of 2026 allowed.
/// A date that is none is never taken in its place: where the toolkit would cut the day to the month
/// ("31.02.2026" to the 28th) the text stays as typed and the date as it was, and a note under the field
/// names it (`FieldNote`, `problem`); Enter is then refused, and leaving the field puts back the date it
/// held before the typing.
class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    DateEdit(const QDate& date, QWidget* parent = nullptr);

    /// The caption a refusal names, without its colon; by default the label the window gives the field.
    void setFieldName(const QString& name) { m_fieldName = name; }
    QString fieldName() const;
    /// "Поле «Дата с»: "31.02.2026" не является датой".
    static QString problem(const QString& fieldName, const QString& text);

    QValidator::State validate(QString& input, int& pos) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    /// A digit typed into a field that shows no date (an empty optional one) starts from today.
    virtual void startTyping() {}

private:
    bool overwriteAtCaret(const QString& digit);
    void typeDigit(QKeyEvent* event);
    void keepTypedDay();
    /// The text in the field is a whole date that is none ("31.02.2026").
    bool holdsNoDate() const;
    void selectPart(int part);

    int m_typedDay = 0; // the day the user typed in this visit, 0 before he types one
    QDate m_entered;    // the date when the visit began
    QString m_fieldName;
};

} // namespace ravel
