/*
 * Fills string grids for the currency windows: one function lays out a table taken from a
 * downloaded page, the other writes a cell and widens its column to fit.
 */
#include "catalogs/currencies/CrnCommon.h"

#include "platform/ui/grid/StringGrid.h"

#include <QFontMetrics>

using namespace ravel;

bool ShowTableInGrid(const QStringList& page, int tableNumber, StringGrid& grid) {
    if (tableNumber < 1)
        return false;
    const TTableGrid table = ExtractTable(tableNumber, page);
    grid.clearMerges();
    if (!table) {
        grid.setFixedRows(0);
        grid.setFixedCols(0);
        grid.setColCount(1);
        grid.setRowCount(1);
        grid.setCell(0, 0, TxtTableUnreadable);
        grid.setColWidth(0, 120);
        return false;
    }
    const int cols = table->isEmpty() ? 0 : static_cast<int>(table->first().size());
    grid.setFixedCols(0);
    grid.setColCount(cols);
    // One spare row follows the data: a table of 10 rows gives 11 grid rows, and the last is
    // hidden below by zero height. Code that walks the grid must stop before it.
    grid.setRowCount(static_cast<int>(table->size()) + 1);
    grid.setFixedRows(table->isEmpty() ? 0 : 1);
    grid.clearCells();
    for (int r = 0; r < table->size(); ++r)
        for (int c = 0; c < cols; ++c)
            grid.setCell(c, r, table->at(r).at(c));
    grid.setRowHeight(grid.rowCount() - 1, 0);
    return true;
}

void AutoSizeGridCols(StringGrid& grid, int col, int row, int limit, const QString& value) {
    grid.setCell(col, row, value);
    const int width = grid.fontMetrics().horizontalAdvance(value);
    // Columns grow and do not shrink. A text 50 wide in a column of 40 gives 60 with limit -1, and
    // 45 with limit 45.
    if (grid.colWidth(col) < width)
        grid.setColWidth(col, limit >= 0 && limit < width ? limit : width + 10);
}
