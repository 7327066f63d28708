/*
 * Connects three actions to the frame's model and places them in a shared submenu of the grid
 * menu. Adding and removing both take their rows from chosenRows, and update derives the enabled
 * states from whether the data set has rows. install should run once per frame, because each call
 * connects the actions again, while the menu entries are added only when absent.
 */
#include "archive/frame/ArcBuffActions.h"

#include "archive/frame/TfArc.h"
#include "common/Names.h"
#include "operations/TBuffSelector.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QMenu>

using namespace ravel;

namespace {

const QString ExtraMenu = QStringLiteral("Дополнительно");

// The rows an action works on: the selected ones, else the current one.
QVector<int> chosenRows(TfArc& frame) {
    ClientDataSet* ds = frame.model().dataSet();
    if (!ds->active() || ds->isEmpty())
        return {};
    QVector<int> rows = frame.selectedRows();
    // With nothing selected and current row 4 the result is {4}; with current row -1 it stays
    // empty.
    if (rows.isEmpty() && ds->currentRow() >= 0)
        rows.append(ds->currentRow());
    return rows;
}

// Found by its caption, so an existing submenu of that title is reused and a second one is not
// created.
QMenu* extraMenu(QMenu* grid) {
    for (QAction* a : grid->actions())
        if (a->menu() && a->text() == ExtraMenu)
            return a->menu();
    return grid->addMenu(ExtraMenu);
}

} // namespace

void ArcBuffActions::AddToBuffer(TfArc& frame, qint64 id_Buff) {
    frame.model().addToBuffer(chosenRows(frame), id_Buff);
}

void ArcBuffActions::install(TfArc& frame, QMenu& gridMenu) {
    QAction* local = frame.actions().aLCBuffAdd;
    QAction* server = frame.actions().aBuffAdd;
    QAction* remove = frame.actions().aBuffDel;
    connectGuarded(local, &QAction::triggered, &frame,
                   [&frame] { AddToBuffer(frame, names::id::LocalBuffer); });
    connectGuarded(server, &QAction::triggered, &frame, [&frame] {
        qint64 id = -1;
        QString name;
        if (SelectBuff(id, name))
            AddToBuffer(frame, id);
    });
    connectGuarded(remove, &QAction::triggered, &frame, [&frame] {
        // The rows must be read before the selection is cleared, or only the current row would be
        // removed.
        frame.model().deleteFromBuffer(chosenRows(frame));
        frame.clearSelection();
    });
    QMenu* extra = extraMenu(&gridMenu);
    if (!extra->actions().contains(local)) {
        // An empty submenu yields null here, and Qt then appends; otherwise the three actions and
        // a separator go before the first entry.
        QAction* first = extra->actions().value(0);
        extra->insertActions(first, {local, server, remove});
        extra->insertSeparator(first);
    }
    update(frame);
}

void ArcBuffActions::update(TfArc& frame) {
    ClientDataSet* ds = frame.model().dataSet();
    const bool rows = ds->active() && !ds->isEmpty();
    const TfArc::Actions& a = frame.actions();
    for (QAction* buffer : {a.aLCBuffAdd, a.aBuffAdd, a.aBuffDel})
        buffer->setEnabled(rows);
}
