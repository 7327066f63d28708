/*
 * Gives the formula dialogs one kind of number box, limited to 1e12 either way, with a single
 * display format for its values.
 */
#include "autoposting/templates/FormulaNumberBox.h"

#include "platform/data/DisplayFormat.h"

FormulaNumberBox::FormulaNumberBox(QWidget* parent, const QString& name) : ravel::NumberSpinBox(parent) {
    setObjectName(name);
    setDecimals(6);
    setRange(-1e12, 1e12);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
}

QString FormulaNumberBox::textFromValue(double value) const {
    return ravel::DisplayFormat::formatFloat(value, QStringLiteral("#,##0.######"));
}
