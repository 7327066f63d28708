#pragma once

#include "catalogs/counterparties/model/ReprListModel.h"
#include "platform/data/Value.h"

#include <QWidget>

class QAction;
class QMenu;
class QToolBar;

namespace ravel {
class ClientDataSet;
class DataGrid;
} // namespace ravel

/// The representatives selector frame of the representative selection dialog.
class TfRepSelector : public QWidget {
    Q_OBJECT
public:
    explicit TfRepSelector(QWidget* parent = nullptr);
    ~TfRepSelector() override;

    void Init(int repr, const ravel::Value& locate);
    void newRepr();
    void editRepr();
    void refresh();
    ravel::Value currentId() const;
    /// The representatives offered, positioned on the current one.
    ravel::ClientDataSet& representatives() const { return *cdsReprSelector; }

Q_SIGNALS:
    /// A row was double-clicked or entered.
    void rowActivated(int row);

private:
    ravel::ClientDataSet* cdsReprSelector = nullptr;
    QToolBar* ToolBar1 = nullptr;
    ravel::DataGrid* grid = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* aNew = nullptr;
    QAction* aProperty = nullptr;
    QAction* aRefreshe = nullptr;

    void updateActions();
    QString stateKey() const;
    bool m_stateLoaded = false;
    ReprListModel m_model;
};
