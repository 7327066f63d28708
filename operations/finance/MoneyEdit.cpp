/*
 * Colours a required control and runs the money edit: typed text is parsed, rewritten in the
 * common layout when editing ends, and read back as a number or Null.
 */
#include "operations/finance/MoneyEdit.h"

#include "operations/EditorParts.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/NumberParser.h"
#include "platform/ui/editors/NumberField.h"

#include <QPalette>

using namespace ravel;

void paintRequired(QWidget* control, bool missing) {
    QPalette p = control->palette();
    // A fresh QPalette gives back the application's base colour, whatever was painted here before.
    p.setColor(QPalette::Base, missing ? RequiredFieldColor : QPalette().color(QPalette::Base));
    control->setPalette(p);
    control->setAutoFillBackground(missing);
}

MoneyEdit::MoneyEdit(const QString& fieldName, QWidget* parent) : QLineEdit(parent), m_fieldName(fieldName) {
    NumberField::attach(this, fieldName);
    // What was typed reads back as every window shows the figure ("7200" becomes "7 200,00").
    connect(this, &QLineEdit::editingFinished, this, [this] {
        Value v;
        // Text that is not a number is left as typed; a blank reads as Null and stays blank.
        if (!isReadOnly() && readValue(v))
            setValue(v);
    });
}

void MoneyEdit::setValue(const Value& v) {
    setText(v.isNull() || v.isUnassigned()
                ? QString()
                : DisplayFormat::formatFloat(v.toDouble(), QStringLiteral("#,##0.00")));
}

bool MoneyEdit::readValue(Value& value) const {
    double d = 0;
    switch (NumberParser().readDouble(text(), &d)) {
    case NumberParser::Status::Empty:
        value = Value();
        return true;
    case NumberParser::Status::Number:
        value = Value(d);
        return true;
    default:
        return false;
    }
}

void MoneyEdit::setRequired(bool missing) {
    paintRequired(this, missing);
}

// A click into the sum selects it, ready to be typed over.
void MoneyEdit::mousePressEvent(QMouseEvent* event) {
    // The base class handles the click first; selecting before it would be undone when the click
    // places the cursor.
    QLineEdit::mousePressEvent(event);
    selectAll();
}

#include "moc_MoneyEdit.cpp"
