#pragma once

#include "catalogs/counterparties/model/CounterpartyListModel.h"
#include "core/settings/SharedPaneSize.h"
#include "platform/data/Value.h"

#include <QVector>
#include <QWidget>
#include <functional>

class QGroupBox;
class QSplitter;
class TfCAGroupList;
class TfCntrAgentList;
class TfReprList;
namespace ravel {
class ClientDataSet;
}

/// The counterparty navigator: the group tree, the counterparties of the chosen group and the
/// representatives of the current counterparty, following one another.
class TfCaNavigator : public QWidget {
    Q_OBJECT
public:
    /// The counts of the lists shown, in the status bar.
    void showCounts();
    explicit TfCaNavigator(QWidget* parent = nullptr);
    ~TfCaNavigator() override;

    void InitByCA(const ravel::Value& counterparty, const ravel::Value& business,
                  const ravel::Value& disabled, const ravel::Value& ownFilter, bool readOnly,
                  bool showToolbar, int funcNumber, bool showAllRepr);
    void InitByRepr(const ravel::Value& repr, bool readOnly, bool showToolbar, int funcNumber,
                    bool showAllRepr);
    void LocateCA(const ravel::Value& counterparty);
    void LocateRepr(const ravel::Value& repr);
    ravel::Value GetCAID() const;
    QString GetCAName() const;
    ravel::Value GetReprID() const;
    QString GetReprName() const;
    bool IsReprShown() const;
    void SetReprVisible(bool visible);
    ravel::Value GetSelBsnID() const;

    void fCntrAgentList1dsCAgentDataChange();
    void fCAGroupList1OrgTreeViewChange();
    /// Selects the group's node in the tree.
    void SelectGroup(const ravel::Value& group);

    /// The counterparties of the chosen node and the representatives of the current one.
    ravel::ClientDataSet* counterparties() const;
    ravel::ClientDataSet* representatives() const;
    /// Whether the widget is the counterparty grid (or inside it).
    bool isCounterpartyGrid(const QWidget* widget) const;
    /// Whether the widget is the representative grid (or inside it).
    bool isReprGrid(const QWidget* widget) const;
    /// The rows marked in the counterparty grid.
    QVector<int> markedCounterparties() const;
    void setReprMaximumHeight(int height);
    /// A picker around the navigator: no tool bars, a double click on a counterparty runs pick instead of
    /// opening it, one on a representative does nothing.
    void usePicking(const std::function<void()>& pick);

Q_SIGNALS:
    /// The current counterparty changed (after the representatives followed it).
    void counterpartyChanged();

private:
    TfCAGroupList* fCAGroupList1 = nullptr;
    QSplitter* Splitter2 = nullptr;
    QWidget* Panel2 = nullptr;
    TfCntrAgentList* fCntrAgentList1 = nullptr;
    QSplitter* Splitter3 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    TfReprList* fReprList1 = nullptr;

    QString stateKey() const;

    ravel::Value m_disabled;
    ravel::Value m_ownFilter;
    bool m_readOnly = false;
    bool m_showToolbar = true;
    bool m_showAllRepr = false;
    CounterpartyListModel m_model;
    SharedPaneSize m_treeWidth;
    // The list is the taller pane, and the pickers cap the representatives' height themselves.
    SharedPaneSize m_listHeight{false};
};
