#include "platform/ui/editors/NumberSpinBox.h"

#include "platform/data/DisplayFormat.h"
#include "platform/data/NumberParser.h"
#include "platform/ui/editors/FieldNote.h"
#include "platform/ui/editors/NumberField.h"

#include <QLineEdit>

namespace ravel {

NumberSpinBox::NumberSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {}

void NumberSpinBox::setDisplayFormat(const QString& format) {
    m_format = format;
    lineEdit()->setText(textFromValue(value()));
}

QString NumberSpinBox::textFromValue(double value) const {
    if (!m_format.isEmpty())
        return DisplayFormat::formatFloat(value, m_format);
    QString format = isGroupSeparatorShown() ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals() > 0)
        format += QLatin1Char('.') + QString(decimals(), QLatin1Char('0'));
    return DisplayFormat::formatFloat(value, format);
}

double NumberSpinBox::valueFromText(const QString& text) const {
    double v = 0;
    if (NumberParser().readDouble(text, &v) != NumberParser::Status::Number)
        return value();
    return qBound(minimum(), v, maximum());
}

QValidator::State NumberSpinBox::validate(QString& input, int& /*pos*/) const {
    if (NumberField::flaws(input, NumberField::Kind::Fraction) > 0) {
        // Only a key of the user's is refused aloud; the box checks its own texts too.
        if (hasFocus())
            FieldNote::show(
                const_cast<NumberSpinBox*>(this),
                NumberField::refusal(m_fieldName.isEmpty() ? FieldNote::captionOf(this) : m_fieldName));
        return QValidator::Invalid;
    }
    double v = 0;
    if (NumberParser().readDouble(input, &v) != NumberParser::Status::Number)
        return QValidator::Intermediate;
    return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void NumberSpinBox::fixup(QString& input) const {
    double v = 0;
    if (NumberParser().readDouble(input, &v) == NumberParser::Status::Number)
        input = textFromValue(qBound(minimum(), v, maximum()));
}

} // namespace ravel
