/*
 * Wires three commands to one grid. Each handler asks the grid, and for the value list also
 * column(), at the moment of the click, so nothing is remembered between clicks.
 */
#include "archive/frame/ArcGridCommands.h"

#include "archive/model/ArcTexts.h"
#include "core/grid/GridServices.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>

using namespace ravel;

void connectArcGridCommands(QObject* owner, DataGrid* grid, QAction* valList, QAction* copySel,
                            QAction* selectAll, std::function<int()> column) {
    connectGuarded(valList, &QAction::triggered, owner, [grid, column = std::move(column)] {
        const int c = column();
        // Columns count from 1 here and from 0 in the grid: of 5 columns, 5 reads index 4, while 0
        // and 6 return.
        if (c <= 0 || c > grid->columnCount())
            return;
        if (Field* f = grid->columnField(c - 1))
            ShowColumnValues(f, TxtColumnValues + QLatin1Char('"') + grid->columnTitle(c - 1) +
                                    QLatin1Char('"'));
    });
    connectGuarded(copySel, &QAction::triggered, owner,
                   [grid] { QApplication::clipboard()->setText(GridToWideText(grid)); });
    connectGuarded(selectAll, &QAction::triggered, owner, [grid] { grid->selectAllRows(); });
}
