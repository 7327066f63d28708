/*
 * Builds and wires the common parts of list and property windows: OK and "Отмена" under a frame,
 * toolbar, filter line, grid behaviour, stored layout, delete question. The functions keep no
 * state; the widgets they make belong to the parent passed in, and some come back through
 * reference parameters. setupListGrid switches the grid's own sorting off, and connectGridActions
 * supplies the title click that sorts the dataset instead, so a list needs both. loadListState and
 * saveListState must be given the same key to find each other's values.
 */
#include "catalogs/counterparties/CaFormCommon.h"

#include "catalogs/base/model/CaTexts.h"
#include "core/export/ExcelExport.h"
#include "core/grid/GridServices.h"
#include "core/settings/GridLayout.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/NamedAction.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;

namespace CaForm {

// Installs the top-level layout on dlg, so dlg must not have a layout yet. Both buttons become
// children of dlg, and ok and cancel are overwritten with them. The frame takes all spare height
// through its stretch of 1.
void addOkCancel(QDialog* dlg, QWidget* frame, QPushButton*& ok, QPushButton*& cancel) {
    ok = new QPushButton(QStringLiteral("OK"), dlg);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Отмена"), dlg);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(dlg);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);
    // accept() is virtual: the dialog's own check and save run.
    connectGuarded(ok, &QPushButton::clicked, dlg, &QDialog::accept);
    connectGuarded(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
}

// A null failure shows nothing, so a save that returned false without keeping an exception ends
// silently here.
void reportSaveError(const std::exception_ptr& failure, QWidget* parent) {
    if (failure)
        ravel::GuardedApplication::reportException(failure, [parent](const QString& message) {
            ravel::DialogService::error(message, QString(), parent);
        });
}

QAction* makeAction(QObject* owner, const char* name, const QString& caption, bool enabled) {
    QAction* a = ravel::namedAction(owner, name, caption);
    a->setEnabled(enabled);
    return a;
}

// The shortcut works while the focus is in owner or one of its children, which lets two lists in
// one window each keep their own Ctrl+A. Without addAction the owner would not know the action and
// the keys would do nothing.
void addSelectAllShortcut(QWidget* owner, QAction* selectAll) {
    selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    selectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(selectAll);
}

QToolBar* listToolBar(QWidget* parent, QAction* aNew, QAction* aProperty, QAction* aDelete,
                      QAction* aRefresh) {
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addAction(aNew);
    bar->addAction(aProperty);
    bar->addSeparator();
    bar->addAction(aDelete);
    bar->addSeparator();
    bar->addAction(aRefresh);
    return bar;
}

// The panel owns the line edit; edit is just the caller's way to reach it and dies with the panel.
QWidget* filterPanel(QWidget* parent, QLineEdit*& edit) {
    auto* panel = new QWidget(parent);
    edit = new QLineEdit(panel);
    edit->setObjectName(QStringLiteral("FilterEdit"));
    auto* fl = new QHBoxLayout(panel);
    fl->setContentsMargins(2, 2, 2, 2);
    fl->addWidget(new QLabel(QStringLiteral("Наименование:"), panel));
    fl->addWidget(edit, 1);
    return panel;
}

void setupListGrid(ravel::DataGrid* grid, ravel::ClientDataSet* ds, const QString& keyField) {
    grid->setObjectName(QStringLiteral("RxDBGrid1"));
    grid->setReadOnly(true);
    grid->setMultiSelect(true);
    // Row order comes from the dataset's index, which the title click in connectGridActions
    // changes.
    grid->setAutoSort(false);
    grid->setKeyField(keyField);
    grid->setDataSet(ds);
}

void popupMenuOnGrid(QWidget* owner, ravel::DataGrid* grid, QMenu* menu) {
    // Qt emits customContextMenuRequested under this policy alone; with the default one the menu
    // would not open.
    grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(grid->view(), &QWidget::customContextMenuRequested, owner,
                   [grid, menu](const QPoint& p) { menu->popup(grid->view()->viewport()->mapToGlobal(p)); });
}

// Everything the handlers need is captured by value, edit and excelCaption included, so the caller
// may pass temporaries. The grid is captured as a bare pointer and has to live as long as the
// connections.
void connectGridActions(QWidget* owner, ravel::DataGrid* grid, QAction* aSelAll, QAction* aExcelExp,
                        const QString& excelCaption, QAction* aProperty, const std::function<void()>& edit) {
    connectGuarded(aSelAll, &QAction::triggered, owner, [grid] { grid->selectAllRows(); });
    connectGuarded(aExcelExp, &QAction::triggered, owner,
                   [grid, excelCaption] { ravel::ExportRxGridToExcel(*grid, excelCaption); });
    connectGuarded(grid, &ravel::DataGrid::rowActivated, owner, [aProperty, edit](int) {
        // Activating a row bypasses the action, so its enabled state is asked here; otherwise a
        // row could be opened while "properties" is switched off.
        if (aProperty->isEnabled())
            edit();
    });
    connectGuarded(grid, &ravel::DataGrid::titleClicked, owner, [grid](int column, Qt::KeyboardModifiers) {
        ravel::Field* f = grid->columnField(column);
        // A column may have no field, and byte fields are not sorted. The markers are read back
        // from the index, so they are updated after the sort has changed it.
        if (f && f->dataType() != ravel::FieldType::Bytes) {
            SortByFieldClick(f);
            grid->sortMarkersFromIndex();
        }
    });
}

// Restores the height and leaves the width alone. Without a stored "Height" the list keeps its
// present size.
void loadListState(QWidget* list, ravel::DataGrid* grid, const QString& key) {
    LoadGridLayout(grid, key);
    ravel::RegistryKey reg(key, true);
    if (reg.valueExists(QStringLiteral("Height")))
        list->resize(list->width(), static_cast<int>(reg.readInteger(QStringLiteral("Height"))));
}

// Both writes share one try: if the grid layout fails, the height is not written either.
// Exceptions not derived from std::exception still pass through.
void saveListState(QWidget* list, ravel::DataGrid* grid, const QString& key) {
    try {
        SaveGridLayout(grid, key);
        ravel::RegistryKey reg(key, true);
        reg.writeInteger(QStringLiteral("Height"), list->height());
    } catch (const std::exception&) {
        // The layout is a convenience; a store that cannot be written loses it.
    }
}

// A count of 0 or 1 gives the singular text without a number; 3 gives "Удалить 3 " followed by
// many and the question mark. Every answer except Yes counts as a refusal.
bool confirmDelete(int marked, const QString& one, const QString& many) {
    const QString text = QStringLiteral("Удалить ") +
                         (marked <= 1 ? one : QString::number(marked) + QLatin1Char(' ') + many) +
                         QLatin1Char('?');
    return ravel::DialogService::show(ravel::MessageKind::Confirmation, CaTexts::CapConfirmDelete, text,
                                      ravel::MessageButton::Yes | ravel::MessageButton::No) ==
           ravel::MessageButton::Yes;
}

// A call may fail after earlier ones have already changed data, so the list is reread before the
// original exception goes on. If refresh throws inside the handler, its exception replaces the
// first one.
void refreshAfter(const std::function<void()>& calls, const std::function<void()>& refresh) {
    try {
        calls();
    } catch (...) {
        refresh();
        throw;
    }
    // Stays outside the try, so that a failing refresh is not caught and run a second time.
    refresh();
}

} // namespace CaForm
