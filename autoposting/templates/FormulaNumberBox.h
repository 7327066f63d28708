#pragma once

#include "platform/ui/editors/NumberSpinBox.h"

#include <QString>

/// A box for a sum formula's factor or addend: six decimals, any size a sum takes, no arrows, and the
/// number shown without the zeros after its last digit ("10", "2,5", "1 234,125").
class FormulaNumberBox : public ravel::NumberSpinBox {
public:
    FormulaNumberBox(QWidget* parent, const QString& name);

    QString textFromValue(double value) const override;
};
