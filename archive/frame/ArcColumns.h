#pragma once

#include "platform/ui/grid/DataGridColumn.h"

#include <QVector>

/// The archive grid's 83 columns in their default order: fields, two-level titles, widths, hidden
/// columns, the footer sums and the vertical titles of the narrow flag columns.
QVector<ravel::DataGridColumn> ArcColumns();

/// Whether a column is an extra-data column (its title holds "Бюджет|").
bool IsExtColumn(const ravel::DataGridColumn& column);
