#pragma once

#include <QDoubleSpinBox>

namespace ravel {

/// The spin box of every number a user types into one, fractions and whole numbers alike (no decimals: a
/// count, a day): it shows them as every grid does (`DisplayFormat`: a decimal comma, no-break spaces
/// between thousands when grouping is shown) and reads what is typed or pasted by `NumberParser` ("." and
/// "," both the decimal mark, blanks between thousands), whatever the locale. It has no prefix or suffix:
/// the whole text is the number. It keeps to `NumberField`'s rule: a key that no number takes is refused
/// with a note naming the field; a text that is no number ("1 23", "-", blank) or one out of the box's range
/// is never read as another number: Enter is refused and leaving the field keeps the text as typed, with a
/// note naming the field and the text (`problem`), and the value as it was before the visit. An OK asks
/// `NumberField::checkAll` before it reads `value()`.
class NumberSpinBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit NumberSpinBox(QWidget* parent = nullptr);

    /// The number format the value is shown in (`DisplayFormat`'s, e.g. ",0.##"); empty: by the decimals,
    /// grouped when the group separator is shown.
    void setDisplayFormat(const QString& format);
    const QString& displayFormat() const { return m_format; }
    /// The caption the refusal of a key names, without its colon; by default the label the window gives it.
    void setFieldName(const QString& name) { m_fieldName = name; }
    QString fieldName() const;
    /// "Поле «Курс»: "1 23" не является числом" while the text is no number, or is one out of range
    /// ("… вне допустимого диапазона"); empty while the text is the value.
    QString problem() const;

    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool whole() const { return decimals() == 0; }
    /// The text as a number in range.
    bool reads(const QString& text, double* value) const;

    QString m_format;
    QString m_fieldName;
    double m_entered = 0; // the value when the visit began
};

} // namespace ravel
