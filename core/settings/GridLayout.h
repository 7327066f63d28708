#pragma once

#include <QString>

class QTableView;

namespace ravel {
class DataGrid;
class StringGrid;
} // namespace ravel

// Grid layouts in the per-user store, under the full key path the window passes.

/// The value that keeps how many leading columns of a grid stay frozen.
inline const QString FrozenColCntValue = QStringLiteral("FrozenColCnt");

/// "Column_" + field name: the width of each column; then the dataset's index definitions as
/// "IndexDefs_Fields" + n and "IndexDefs_Descending" + n. Store errors reach the caller.
void SaveGridLayout(ravel::DataGrid* grid, const QString& keyPath);
/// Applies the widths found and restores the last saved index that names a data field of the dataset
/// (as the toggled index "ix" + field). Errors are ignored.
void LoadGridLayout(ravel::DataGrid* grid, const QString& keyPath);

/// Width, visibility and position of every column under its title caption ("Column_", "VisibleColumn_",
/// "IndexColumn_" + caption), then the index definitions as SaveGridLayout. Store errors reach the caller.
void SaveEhGridLayout(ravel::DataGrid* grid, const QString& keyPath);
/// Restores what SaveEhGridLayout wrote and shows the sort marker of a restored single-field index.
/// Errors are ignored.
void LoadEhGridLayout(ravel::DataGrid* grid, const QString& keyPath);
/// The sort part of LoadEhGridLayout alone, for a grid laid out before its dataset was bound.
void LoadEhGridSort(ravel::DataGrid* grid, const QString& keyPath);
/// The key the two routines above use: keyPath, followed by the designated host name in upper case when
/// the configured server host is that host.
QString EhGridLayoutKey(const QString& keyPath);
/// The server host whose layouts are kept apart (compared in upper case); empty: none (the default).
void SetEhGridLayoutHost(const QString& host);

/// "Column_" + column index: the width of every column of a string grid, or of any table view.
void SaveGridColWidths(ravel::StringGrid* grid, const QString& keyPath);
void LoadGridColWidths(ravel::StringGrid* grid, const QString& keyPath);
void SaveGridColWidths(QTableView* view, const QString& keyPath);
void LoadGridColWidths(QTableView* view, const QString& keyPath);
