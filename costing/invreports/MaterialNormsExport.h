#pragma once

#include "costing/invreports/model/MaterialNorms.h"

class QWidget;

/// The order window's "В Excel" of its page "Отчет": refuses before "Пересчитать" has read the report and
/// without a spreadsheet program, else writes the material norms and opens them.
void ShowMaterialNorms(const MaterialNormsInput& in, QWidget* parent);

inline const QString TxtRecalculateFirst = QStringLiteral("Сначала нажмите \"Пересчитать\"");
