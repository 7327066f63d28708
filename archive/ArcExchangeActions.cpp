/*
 * Connects the archive frame's export and import actions to their windows. The data set and the
 * selection are looked up at the moment of the click, and the frame is the connections' context,
 * so they end with it.
 */
#include "archive/ArcExchangeActions.h"

#include "archive/TfArc.h"
#include "archive/exchange/TOperExp.h"
#include "archive/exchange/TOperImp.h"
#include "platform/ui/DataGrid.h"

#include <QAction>

using namespace ravel;

void ArcExchangeActions::install(TfArc& frame) {
    QAction* all = frame.action(QStringLiteral("aExportAll"));
    QAction* selected = frame.action(QStringLiteral("aExportSelected"));
    QAction* import = frame.action(QStringLiteral("aImport"));
    QObject::connect(all, &QAction::triggered, &frame, [&frame] {
        ClientDataSet* ds = frame.model().dataSet();
        if (ds && ds->active())
            ShowOperExp(*ds, {});
    });
    QObject::connect(selected, &QAction::triggered, &frame, [&frame] {
        ClientDataSet* ds = frame.model().dataSet();
        QVector<int> rows = frame.RxDBGrid1->selectedRows();
        // With nothing selected the current row is exported. An empty list must not go further, as
        // that is what the export of everything passes.
        if (rows.isEmpty() && ds && ds->currentRow() >= 0)
            rows.push_back(ds->currentRow());
        if (ds && ds->active() && !rows.isEmpty())
            ShowOperExp(*ds, rows);
    });
    QObject::connect(import, &QAction::triggered, &frame, [&frame] { ShowOperImp(&frame, Value()); });
    // Enabled once the handlers are in place.
    for (QAction* a : {all, selected, import})
        a->setEnabled(true);
}
