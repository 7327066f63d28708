#pragma once

#include "catalogs/counterparties/model/ReprListModel.h"
#include "platform/data/Value.h"

#include <QWidget>
#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class QToolBar;

namespace ravel {
class ClientDataSet;
class DataGrid;
} // namespace ravel

/// The representatives of one counterparty, of a business, or those without a counterparty.
class TfReprList : public QWidget {
    Q_OBJECT
public:
    explicit TfReprList(QWidget* parent = nullptr);
    ~TfReprList() override;

    void Init(const ravel::Value& locate, const ravel::Value& counterparty, const ravel::Value& disabled,
              const ravel::Value& business, bool readOnly, bool showToolbar);
    void LocateRepr(const ravel::Value& id);
    ravel::Value GetReprID() const;
    QString GetReprName() const;
    void dsCAgentDataChange();

    void newRepr();
    void editRepr();
    void refresh();
    void deleteRepr();
    const ravel::Value& counterparty() const { return m_counterparty; }

    /// Whether the widget is the list's grid (or inside it).
    bool isListGrid(const QWidget* widget) const;
    /// A picker's list: no tool bar, a double click runs pick (when given) instead of opening the
    /// representative.
    void usePicking(const std::function<void()>& pick);
    /// A list inside a counterparty's dialog keeps its count out of the main window's status bar, where it
    /// would stand beside the catalog's own list.
    void keepCountOutOfStatus() { m_countInStatus = false; }

    /// The representatives the list shows.
    ravel::ClientDataSet& representatives() const { return *cdsPepr; }

    /// The list's commands, each named as its object.
    struct Actions {
        QAction* aNew = nullptr;
        QAction* aProperty = nullptr;
        QAction* aDelete = nullptr;
        QAction* aRefreshe = nullptr;
        QAction* aExcelExp = nullptr;
        QAction* aSelAll = nullptr;
    };
    const Actions& actions() const { return m_actions; }

private:
    ravel::ClientDataSet* cdsPepr = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QWidget* FilterPanel = nullptr;
    QLineEdit* FilterEdit = nullptr;
    ravel::DataGrid* RxDBGrid1 = nullptr;
    QMenu* PopupMenu = nullptr;
    Actions m_actions;

    QString stateKey() const;

    ravel::Value m_counterparty;
    ravel::Value m_disabled;
    bool m_readOnly = false;
    bool m_countInStatus = true;
    bool m_showToolbar = true;
    QString m_filter;
    bool m_stateLoaded = false;
    ReprListModel m_model;
};
