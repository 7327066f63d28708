/*
 * Connects the export and import actions to their windows and enables them. Both exports pass the
 * frame's live data set with a list of rows, and the list alone tells them apart.
 */
#include "archive/frame/ArcExchangeActions.h"

#include "archive/exchange/TOperExp.h"
#include "archive/exchange/TOperImp.h"
#include "archive/frame/ArcCellDelegate.h"
#include "archive/frame/TfArc.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QTableView>

using namespace ravel;

namespace {

// The export list shows its rows with the archive's icons and marks.
void exportWindow(const ClientDataSet& ds, const QVector<int>& rows) {
    TOperExp* w = ShowOperExp(ds, rows);
    // Here the kind's icon goes into the OperVid column instead of the delegate's default one. The
    // grid is also the parent, so it deletes the delegate.
    w->setRowDelegate(
        [](DataGrid& grid) { return new ArcCellDelegate(&grid, &grid, QStringLiteral("OperVid")); });
}

} // namespace

void ArcExchangeActions::install(TfArc& frame) {
    QAction* all = frame.actions().aExportAll;
    QAction* selected = frame.actions().aExportSelected;
    QAction* import = frame.actions().aImport;
    connectGuarded(all, &QAction::triggered, &frame, [&frame] {
        ClientDataSet* ds = frame.model().dataSet();
        // An empty list stands for all rows.
        if (ds && ds->active())
            exportWindow(*ds, {});
    });
    connectGuarded(selected, &QAction::triggered, &frame, [&frame] {
        ClientDataSet* ds = frame.model().dataSet();
        QVector<int> rows = frame.selectedRows();
        if (rows.isEmpty() && ds && ds->currentRow() >= 0)
            rows.push_back(ds->currentRow());
        // The list must not be empty here, or the call would be the same as exporting everything.
        if (ds && ds->active() && !rows.isEmpty())
            exportWindow(*ds, rows);
    });
    connectGuarded(import, &QAction::triggered, &frame, [&frame] { ShowOperImp(&frame, Value()); });
    for (QAction* a : {all, selected, import})
        a->setEnabled(true);
}
