#pragma once

#include "catalogs/currencies/model/RateSources.h"

#include <QString>
#include <QStringList>

namespace ravel {
class StringGrid;
} // namespace ravel

/// Puts the table into the grid, its first row fixed as the title row; false (and "Разбор невозможен")
/// when it cannot be read, false at once for a number below 1.
bool ShowTableInGrid(const QStringList& page, int tableNumber, ravel::StringGrid& grid);
/// Writes the value into the cell and widens its column to the text plus 10 pixels, or to limit when limit
/// is at least 0 and narrower than the text.
void AutoSizeGridCols(ravel::StringGrid& grid, int col, int row, int limit, const QString& value);

inline const QString TxtTableUnreadable = QStringLiteral("Разбор невозможен");
