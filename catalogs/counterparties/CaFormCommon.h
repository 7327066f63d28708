#pragma once

#include "catalogs/counterparties/model/CaPropData.h"
#include "platform/data/Value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <exception>
#include <functional>
#include <initializer_list>

class QAction;
class QDialog;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolBar;
class QWidget;

namespace ravel {
class ClientDataSet;
class DataGrid;
} // namespace ravel

/// What the counterparty and representative lists, property frames and windows share.
namespace CaForm {

// --- property windows (the frames' data side is in CaPropData.h; their change confirmation is
// ConfirmCatalogChanges, catalogs/base/ConfirmChanges.h) ---

/// Lays the frame out above OK and "Отмена"; OK runs the dialog's accept(), "Отмена" reject().
void addOkCancel(QDialog* dlg, QWidget* frame, QPushButton*& ok, QPushButton*& cancel);

/// Tells the error that stopped a save through the one error dispatch (logged, a lost connection said as
/// one), in a box over parent.
void reportSaveError(const std::exception_ptr& failure, QWidget* parent);

/// Checks, confirms and saves the frame; false (the window stays open with the edits) otherwise. Saved
/// before closing, so that a refusal leaves the user's edits in front of him.
template <class Frame> bool checkAndSave(Frame* frame, QWidget* parent) {
    if (!frame->CheckAndConfirm())
        return false;
    if (!frame->Save()) {
        reportSaveError(frame->failure(), parent);
        return false;
    }
    return true;
}
// --- lists ---

QAction* makeAction(QObject* owner, const char* name, const QString& caption, bool enabled);
/// "Выбрать все" style action: Ctrl+A within the widget.
void addSelectAllShortcut(QWidget* owner, QAction* selectAll);
QToolBar* listToolBar(QWidget* parent, QAction* aNew, QAction* aProperty, QAction* aDelete,
                      QAction* aRefresh);
/// The "Наименование:" filter line.
QWidget* filterPanel(QWidget* parent, QLineEdit*& edit);
/// A read-only, multi-select grid sorted by the dataset, not by itself.
void setupListGrid(ravel::DataGrid* grid, ravel::ClientDataSet* ds, const QString& keyField);
void popupMenuOnGrid(QWidget* owner, ravel::DataGrid* grid, QMenu* menu);
/// Select-all, export to a workbook, opening a row and sorting by a title click.
void connectGridActions(QWidget* owner, ravel::DataGrid* grid, QAction* aSelAll, QAction* aExcelExp,
                        const QString& excelCaption, QAction* aProperty, const std::function<void()>& edit);
void loadListState(QWidget* list, ravel::DataGrid* grid, const QString& key);
/// The layout is a convenience; a store that cannot be written loses it.
void saveListState(QWidget* list, ravel::DataGrid* grid, const QString& key);
/// "Удалить <one>?" or "Удалить N <many>?".
bool confirmDelete(int marked, const QString& one, const QString& many);
/// Runs the model's calls, refreshing the list afterwards, also when a call throws.
void refreshAfter(const std::function<void()>& calls, const std::function<void()>& refresh);

} // namespace CaForm
