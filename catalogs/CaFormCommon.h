#pragma once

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

// --- property frames ---

/// The datasets as they were before a save, put back when the save is rolled back, so that the user's
/// edits survive it.
struct Snapshot {
    explicit Snapshot(const QList<ravel::ClientDataSet*>& sets);
    void restore();
    QList<ravel::ClientDataSet*> sets;
    QList<QByteArray> bytes;
};

ravel::Value trimmedOrNull(const ravel::Value& v);
/// The field of the current record; Null on a closed or empty dataset.
ravel::Value fieldValue(const ravel::ClientDataSet* ds, const QString& name);
/// Writes the field, appending the record to an empty dataset and editing a browsed one.
void setField(ravel::ClientDataSet* ds, const QString& name, const ravel::Value& v);
/// Writes only what differs (a blank over Null is no difference), so that an untouched field stays out
/// of the change list.
void putChanged(ravel::ClientDataSet* ds, const QString& name, const ravel::Value& v);
/// Reopens the comments and contacts of the owner sent in the parameter.
void reopenOwned(std::initializer_list<ravel::ClientDataSet*> sets, const QString& ownerParam, int id);
/// Adds the comment and contact lines of the change list.
void appendPageChanges(ravel::ClientDataSet* comments, ravel::ClientDataSet* contacts, QStringList& lines);
/// Asks to confirm the listed changes; no changes need no confirmation.
bool confirmChanges(const QStringList& lines);
/// Sends the comments and contacts stamped with the owner; throws on a refusal.
void applyOwned(ravel::ClientDataSet* comments, ravel::ClientDataSet* contacts, const QString& ownerColumn,
                int id);
QString errorText(const std::exception& e);
/// Saves the record through saveRecord (it sets id and throws on a refusal), then the comments and
/// contacts stamped with the owner, in one server transaction. False after a rollback: the datasets and
/// id are as before the save and error holds the text of the step that failed.
bool saveWithPages(ravel::ClientDataSet* record, ravel::ClientDataSet* comments,
                   ravel::ClientDataSet* contacts, const QString& ownerColumn, int& id, QString& error,
                   const std::function<void()>& saveRecord);

// --- property windows ---

/// Lays the frame out above OK and "Отмена"; OK runs the dialog's accept(), "Отмена" reject().
void addOkCancel(QDialog* dlg, QWidget* frame, QPushButton*& ok, QPushButton*& cancel);

void showSaveError(const QString& text, QWidget* parent);

/// Checks, confirms and saves the frame; false (the window stays open with the edits) otherwise. Saved
/// before closing, so that a refusal leaves the user's edits in front of him.
template <class Frame> bool checkAndSave(Frame* frame, QWidget* parent) {
    if (!frame->CheckAndConfirm())
        return false;
    if (!frame->Save()) {
        showSaveError(frame->lastError(), parent);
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
/// Calls the method for every id, refreshing the list afterwards, also when a call throws.
void callForEach(const QString& method, const QVector<ravel::Value>& ids,
                 const std::function<void()>& refresh);

} // namespace CaForm
