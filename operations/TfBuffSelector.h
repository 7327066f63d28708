#pragma once

#include "operations/model/BuffListModel.h"

#include <QWidget>

class QAction;
class QToolBar;
namespace ravel {
class DataGrid;
}

/// The buffer list of the chooser: the temporary buffer and the user's server buffers, with adding,
/// renaming, deleting and rereading them. A view over BuffListModel.
class TfBuffSelector : public QWidget {
    Q_OBJECT
public:
    explicit TfBuffSelector(QWidget* parent = nullptr);
    ~TfBuffSelector() override;

    BuffListModel& model() { return m_model; }

    struct Actions {
        QAction* aAdd = nullptr;
        QAction* aEdit = nullptr;
        QAction* aDel = nullptr;
        QAction* aRefresh = nullptr;
    };
    const Actions& actions() const { return m_actions; }

    void Refresh(qint64 standOn);
    void updateActions();

Q_SIGNALS:
    /// A row double-clicked or entered: the chooser takes it.
    void rowActivated();

private:
    QString layoutKey() const;

    BuffListModel m_model;
    Actions m_actions;
    ravel::DataGrid* grid = nullptr;
    QToolBar* ToolBar1 = nullptr;
};
