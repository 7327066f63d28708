/*
 * Creates a number box owned by its parent, limited to a trillion either side of zero.
 */
#include "autoposting/FormulaNumberBox.h"

#include "platform/ui/NumberSpinBox.h"

ravel::NumberSpinBox* newFormulaNumberBox(QWidget* parent, const QString& name) {
    auto* box = new ravel::NumberSpinBox(parent);
    box->setObjectName(name);
    box->setDecimals(6);
    box->setRange(-1e12, 1e12);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}
