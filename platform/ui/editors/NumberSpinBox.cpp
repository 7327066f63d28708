#include "platform/ui/editors/NumberSpinBox.h"

#include "platform/data/DisplayFormat.h"
#include "platform/data/NumberParser.h"

#include <QLineEdit>

namespace ravel {

namespace {

// What can stand in a number being typed; anything else is refused as it is typed.
bool numberCharacter(QChar c) {
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'-' || c == u'+' || c == u' ' ||
           c == DisplayFormat::GroupMark || c == QChar(0x202F);
}

} // namespace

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
    for (const QChar c : input)
        if (!numberCharacter(c))
            return QValidator::Invalid;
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
