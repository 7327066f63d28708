#pragma once

#include "platform/data/Value.h"

#include <QPoint>
#include <QString>
#include <QVector>

namespace ravel {
class ClientDataSet;
class DataGrid;
class Field;
class StringGrid;
} // namespace ravel

// Shared services of the data grids: sums, copying, sorting by a column.

/// What a grid has selected. Rows are the dataset's visible rows; a rectangle's columns are display
/// positions (hidden columns count).
struct GridSelection {
    enum class Kind { None, Rect, Records, Columns, All };
    Kind kind = Kind::None;
    int top = -1, left = -1, bottom = -1, right = -1; // Rect
    QVector<int> rows;                                // Records, in the order of selection
    QVector<int> columns;                             // Columns
};
/// Rect for a rectangle of cells dragged in the grid, Records when several rows of a multi-select grid are
/// selected, else None.
GridSelection GridSelectionOf(const ravel::DataGrid* grid);

/// The sum of the selected numeric cells: the current cell without a selection, the cells of a rectangle
/// (Null when it takes in a visible non-numeric column, unless allowNonNumeric); Null for other kinds.
void EhGridColumnSum(ravel::DataGrid* grid, bool allowNonNumeric, ravel::Value& result);
void EhGridColumnSum(ravel::DataGrid* grid, const GridSelection& selection, bool allowNonNumeric,
                     ravel::Value& result);
/// The sum of the selected cells whose text reads as a number ("," taken for ".", blanks dropped).
double AdvGridColumnSum(const ravel::StringGrid* grid);

/// The selection as text: cells separated by tabs, rows by CR LF, each cell as the grid shows it.
QString GridToText(ravel::DataGrid* grid);
QString GridToText(ravel::DataGrid* grid, const GridSelection& selection);
/// GridToText for the clipboard; texts are Unicode throughout here, so the two agree.
QString GridToWideText(ravel::DataGrid* grid);

/// The distinct-values window of the field's column.
void ShowColumnValues(ravel::Field* field, const QString& caption);

/// 0: the dataset's current index is not on exactly this field; 1: it is, descending; 2: ascending.
int FieldSortState(const ravel::Field* field);
/// FieldSortState as a title marker: 0 none, 1 down, 2 up.
int FieldSortMarker(const ravel::Field* field);
/// Replaces the indexes by "ix" + field (case-insensitive): descending when the dataset is in that index
/// ascending, ascending otherwise. Errors are ignored.
void SortByField(ravel::ClientDataSet* ds, const QString& fieldName);
void SortByFieldClick(ravel::Field* field);
/// SortByField keeping the record of keyField current at the same line of the grid.
void SortCdsByField(ravel::ClientDataSet* ds, const QString& fieldName, ravel::DataGrid* grid,
                    const QString& keyField);
/// SortCdsByField on the column's field, then the column's sort marker.
void SortGridByColumn(ravel::DataGrid* grid, int column, const QString& keyField);

/// Brackets a bulk change of a grid: it repaints once at the end.
void BeginGridLayout(ravel::DataGrid* grid);
void EndGridLayout(ravel::DataGrid* grid);
/// The column and visible row under a point of the grid, both -1 when there is no cell.
void GridMouseCell(ravel::DataGrid* grid, int x, int y, int& column, int& row);
