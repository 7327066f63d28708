#include "platform/ui/editors/NumberSpinBox.h"

#include "platform/data/DisplayFormat.h"
#include "platform/data/NumberParser.h"
#include "platform/ui/editors/FieldNote.h"
#include "platform/ui/editors/NumberField.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace ravel {

NumberSpinBox::NumberSpinBox(QWidget* parent) : QDoubleSpinBox(parent) {}

void NumberSpinBox::setDisplayFormat(const QString& format) {
    m_format = format;
    lineEdit()->setText(textFromValue(value()));
}

QString NumberSpinBox::fieldName() const {
    return m_fieldName.isEmpty() ? FieldNote::captionOf(this) : m_fieldName;
}

QString NumberSpinBox::textFromValue(double value) const {
    if (!m_format.isEmpty())
        return DisplayFormat::formatFloat(value, m_format);
    QString format = isGroupSeparatorShown() ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals() > 0)
        format += QLatin1Char('.') + QString(decimals(), QLatin1Char('0'));
    return DisplayFormat::formatFloat(value, format);
}

bool NumberSpinBox::reads(const QString& text, double* value) const {
    double v = 0;
    if (NumberParser().readDouble(text, &v) != NumberParser::Status::Number || v < minimum() || v > maximum())
        return false;
    if (value)
        *value = v;
    return true;
}

double NumberSpinBox::valueFromText(const QString& text) const {
    double v = 0;
    return reads(text, &v) ? v : value();
}

QString NumberSpinBox::problem() const {
    const QString text = lineEdit()->text();
    if (reads(text, nullptr))
        return {};
    const NumberParser numbers;
    NumberParser::Status status =
        whole() ? numbers.readInteger(text, nullptr) : numbers.readDouble(text, nullptr);
    // A number the box cannot hold is out of its range as much as one too large for the type.
    if (status == NumberParser::Status::Number)
        status = NumberParser::Status::OutOfRange;
    return NumberParser::message(status, text, fieldName());
}

QValidator::State NumberSpinBox::validate(QString& input, int& /*pos*/) const {
    const NumberField::Kind kind = whole() ? NumberField::Kind::Whole : NumberField::Kind::Fraction;
    if (NumberField::flaws(input, kind) > 0) {
        // Only a key of the user's is refused aloud; the box checks its own texts too.
        if (hasFocus())
            FieldNote::show(const_cast<NumberSpinBox*>(this), NumberField::refusal(fieldName(), kind));
        return QValidator::Invalid;
    }
    return reads(input, nullptr) ? QValidator::Acceptable : QValidator::Intermediate;
}

void NumberSpinBox::fixup(QString& /*input*/) const {
    // A text that is no number, or one out of range, is kept as typed: the box never makes another number
    // of it (the toolkit would take the range's end or the value before the typing, without a word).
}

void NumberSpinBox::focusInEvent(QFocusEvent* event) {
    if (problem().isEmpty())
        m_entered = value();
    QDoubleSpinBox::focusInEvent(event);
}

void NumberSpinBox::focusOutEvent(QFocusEvent* event) {
    const QString typed = lineEdit()->text();
    const QString said = isReadOnly() ? QString() : problem();
    if (said.isEmpty())
        return QDoubleSpinBox::focusOutEvent(event);
    {
        // The toolkit would put the value's text back and say the editing is finished.
        const QSignalBlocker quiet(this);
        QDoubleSpinBox::focusOutEvent(event);
    }
    // What was read of the text on the way ("1" of "1 23") goes: the value is the one before the visit.
    if (value() != m_entered)
        setValue(m_entered);
    lineEdit()->setText(typed);
    const Qt::FocusReason why = event->reason();
    if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
        FieldNote::show(this, said);
}

void NumberSpinBox::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !isReadOnly()) {
        // Taken by the dialog's default button, the value would be read from a text that is no number.
        if (const QString said = problem(); !said.isEmpty()) {
            FieldNote::show(this, said);
            event->accept();
            return;
        }
    }
    QDoubleSpinBox::keyPressEvent(event);
}

} // namespace ravel

#include "moc_NumberSpinBox.cpp"
