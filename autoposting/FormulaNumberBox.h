#pragma once

#include <QString>

class QWidget;
namespace ravel {
class NumberSpinBox;
}

/// A box for a sum formula's factor or addend: six decimals, any size a sum takes, no arrows.
ravel::NumberSpinBox* newFormulaNumberBox(QWidget* parent, const QString& name);
