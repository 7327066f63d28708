#pragma once

#include <QDoubleSpinBox>

namespace ravel {

/// A spin box of fractional numbers that shows them as every grid does (`DisplayFormat`: a decimal comma,
/// no-break spaces between thousands when grouping is shown) and reads what is typed or pasted by
/// `NumberParser` ("." and "," both the decimal mark, blanks between thousands), whatever the locale.
/// It has no prefix or suffix: the whole text is the number. A key that no number takes is refused with
/// the note of `NumberField`, naming the field.
class NumberSpinBox : public QDoubleSpinBox {
public:
    explicit NumberSpinBox(QWidget* parent = nullptr);

    /// The number format the value is shown in (`DisplayFormat`'s, e.g. ",0.##"); empty: by the decimals,
    /// grouped when the group separator is shown.
    void setDisplayFormat(const QString& format);
    const QString& displayFormat() const { return m_format; }
    /// The caption the refusal of a key names, without its colon; by default the label the window gives it.
    void setFieldName(const QString& name) { m_fieldName = name; }

    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    QString m_format;
    QString m_fieldName;
};

} // namespace ravel
