#pragma once

#include <QString>

// A total of quantities adds only lines of one measure: grams and kilograms added make a figure of neither.
// Where the lines differ in measure a grid's total stays blank and says why when the mouse rests on it.
namespace QuantityTotal {

/// The field of a line that names its measure, in the archive's and the ware editor's lines.
inline const QString MeasureField = QStringLiteral("MeasureName");
/// "%1": the measures met, by commas.
inline const QString TipUnlike =
    QStringLiteral("Количество не суммируется: строки в разных единицах измерения (%1)");

} // namespace QuantityTotal
