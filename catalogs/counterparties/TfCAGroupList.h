#pragma once

#include "catalogs/counterparties/model/CounterpartyListModel.h"
#include "common/Names.h"
#include "core/model/TDBObj.h"
#include "platform/data/Value.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TfCntrAgentList;

namespace ravel {
class ClientDataSet;
}

/// The counterparty group tree: the groups of one business, or of every business of the user under
/// business nodes, with the fixed nodes of counterparties without a group, the full list, all
/// representatives and representatives without a counterparty. Counterparties dropped on a group move
/// into it.
class TfCAGroupList : public QWidget {
    Q_OBJECT
public:
    /// The data of a group node or fixed node.
    struct TNodeObj {
        int id = -1;
        QString name; // without the count
        int count = 0;
        ravel::Value business;
        bool showInRoot = false;
    };
    static constexpr int NoGroup = ravel::names::id::NoGroup;
    static constexpr int FullList = ravel::names::id::FullListNode;
    static constexpr int AllRepr = ravel::names::id::AllRepresentativesNode;
    static constexpr int Undefined = ravel::names::id::NoGroupNode;

    /// changeDelayMs: how long a selection change waits before selectionChanged (0: at once).
    explicit TfCAGroupList(QWidget* parent = nullptr, int changeDelayMs = 50);
    ~TfCAGroupList() override;

    void Init(const ravel::Value& group, const ravel::Value& business, const ravel::Value& ownFilter,
              bool readOnly, bool showToolbar, bool showFullList, bool showNoGroup, bool showUndefined,
              int funcNumber, bool showAllRepr);
    void AddGroups(QTreeWidgetItem* parent, const ravel::Value& business, const ravel::Value& ownFilter);
    void SelectGroup(const ravel::Value& group);
    ravel::Value GetSelectedGroupId() const;
    QString GetSelectedGroupName() const;
    int GetSelBsnID() const;

    static std::optional<TNodeObj> nodeObj(const QTreeWidgetItem* item);
    static std::optional<TBsnObj> bsnObj(const QTreeWidgetItem* item);
    static bool isGroupNode(const QTreeWidgetItem* item);
    QTreeWidgetItem* selectedItem() const;
    /// The first node (depth first) carrying the id.
    QTreeWidgetItem* findNode(int id) const;

    /// Action state for the selected node.
    void OrgTreeViewChange();
    /// Whether the current counterparty of source may be dropped on target.
    bool OrgTreeViewDragOver(QTreeWidgetItem* target, TfCntrAgentList* source) const;
    /// Moves the current counterparty of source into the target's group; true when the server did.
    bool OrgTreeViewDragDrop(QTreeWidgetItem* target, TfCntrAgentList* source);
    int OrgTreeViewGetImageIndex(const QTreeWidgetItem* item) const;

    void newGroup();
    void editGroup();
    void deleteGroup();
    void refresh();
    /// Reads the groups' counts again into the captions, selection and list left alone: after a counterparty
    /// was added, deleted or moved.
    void recount();

    /// The group name dialog (caption, var name, var show-in-root); replaceable by the shared one.
    using InputGroupNameFn = std::function<bool(const QString& caption, QString& name, bool& showInRoot)>;
    static InputGroupNameFn& inputGroupName();

Q_SIGNALS:
    /// The selected node changed (after the change delay).
    void selectionChanged();
    /// A node was double-clicked.
    void nodeActivated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ravel::ClientDataSet* cdsCAGroup = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QTreeWidget* OrgTreeView = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* aNew = nullptr;
    QAction* aProperty = nullptr;
    QAction* aDelete = nullptr;
    QAction* aRefreshe = nullptr;
    QAction* aMovGoods = nullptr;

    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const TNodeObj& node);
    void updateImages();
    void clearBusinesses();

    bool m_showFullList = true;
    bool m_showNoGroup = true;
    bool m_showUndefined = true;
    bool m_showAllRepr = true;
    QList<TBsnObj*> m_bsnList; // owned
    ravel::Value m_business;
    ravel::Value m_ownFilter;
    bool m_readOnly = false;
    bool m_showToolbar = true;
    QTimer* m_changeTimer = nullptr;
    CounterpartyListModel m_model;
};

inline const QString CapCAGroup = QStringLiteral("Группа");
