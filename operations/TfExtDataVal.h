#pragma once

#include "operations/model/OperExtDataModel.h"

#include <QWidget>

class QAction;
class QMenu;
class QToolBar;
namespace ravel {
class DataGrid;
}

/// The extra-data values of an operation as a two-column list (parameter, value) inside the editors, with
/// editing, clearing and pasting of one value. The rows and their rules are the model's.
class TfExtDataVal : public QWidget {
    Q_OBJECT
public:
    explicit TfExtDataVal(QWidget* parent = nullptr);
    ~TfExtDataVal() override;

    /// The frame's own values (those it shows unless an editor hands it its own).
    OperExtDataModel& model() { return m_own; }

    void LoadExtDataVal(const ravel::Value& oper, const ravel::Value& business);
    /// Shows and edits an editor model's values instead of its own (the editor loads and saves them).
    void showModel(OperExtDataModel& shown);
    /// An editor that must not change the operation hides the tool bar and the edit and clear actions.
    void setEditable(bool on);
    /// The rows the list asks room for.
    void setRowsHint(int rows);

    void EditExecute();
    void ClearExecute();
    void PostExecute();

private:
    void updateActions();
    QString layoutKey() const;

    QToolBar* ToolBar1 = nullptr;
    QAction* aEdit = nullptr;
    QAction* Action1 = nullptr; // "Очистить"
    QAction* aPost = nullptr;   // "Вставить"
    ravel::DataGrid* grdExtData = nullptr;
    QMenu* pmExtData = nullptr;
    OperExtDataModel m_own;
    OperExtDataModel* m_model = &m_own;
    QMetaObject::Connection m_reset;
};
