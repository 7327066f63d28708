#pragma once

#include "catalogs/wares/TDBObjectParented.h"
#include "catalogs/wares/model/WareCtgTreeModel.h"
#include "core/model/TDBObj.h"
#include "platform/data/ClientDataSet.h"

#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

/// The ware category tree of one business (or, for -13, of every business open to the user) with its tool
/// bar and menu to create, edit and delete categories. Levels are read from the server when a node first
/// opens or is selected.
class TfWareCtgTree : public QWidget {
    Q_OBJECT
public:
    explicit TfWareCtgTree(QWidget* parent = nullptr);
    ~TfWareCtgTree() override;

    struct Actions {
        QAction* aNew = nullptr;
        QAction* aNewChild = nullptr;
        QAction* aProp = nullptr;
        QAction* aDel = nullptr;
        QAction* aRefreshe = nullptr;
    };
    const Actions& actions() const { return m_actions; }

    void Init(const ravel::Value& category, const ravel::Value& business, const ravel::Value& disabled);
    bool SelectCategory(const ravel::Value& id);
    /// The selected category node's id (the special nodes included), else Null.
    ravel::Value GetCategoryID() const;
    QString GetCategoryName() const;
    ravel::Value GetBusiness() const;
    void SetExcluded(const ravel::Value& id) { FExcluded = id; }
    void RefreshNode(const ravel::Value& id, QTreeWidgetItem* node, bool expand);
    /// Enables the actions for the node and reads its children when they are due.
    void TreeView1Change(QTreeWidgetItem* node);
    void LoadLevel(QTreeWidgetItem* node, const ravel::Value& business, const ravel::Value& parentId);

    void aNewExecute();
    void aNewChildExecute();
    void aPropExecute();
    void aDelExecute();
    void aRefresheExecute();

    /// The data object of a node of this tree or of a child list sharing it; nullptr when none.
    static TDBObj* nodeData(const QTreeWidgetItem* node);
    static TDBObjectParented* categoryData(const QTreeWidgetItem* node);
    /// Whether a category node's children have been read.
    static bool childrenLoaded(const QTreeWidgetItem* node);
    /// The item role holding a node's data object; TfTreeChItem copies it so nodeData() reads its items too.
    static constexpr int DataRole = Qt::UserRole + 1;

    /// Called for every node made; hosts grey out what they will not accept.
    std::function<void(QTreeWidgetItem*)> decorateNode;

Q_SIGNALS:
    /// After the tree's own change handling, for the node a user or a search selected; never while the tree
    /// is being built.
    void nodeChanged(QTreeWidgetItem* node);
    void nodeDoubleClicked(QTreeWidgetItem* node);

private:
    ravel::ClientDataSet cdsCtg_Goods2;
    ravel::ClientDataSet cdsUnGoods;
    ravel::ClientDataSet cdsGoods;
    QTreeWidget* TreeView1 = nullptr;
    QToolButton* tbNew = nullptr;
    QMenu* pmTree = nullptr;
    Actions m_actions;
    std::optional<WareCtgTreeModel> m_model; // none without a session
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, TDBObj* data);
    void loadChildrenIfDue(QTreeWidgetItem* node);
    void onCurrentChanged(QTreeWidgetItem* node);
    void paintNode(QTreeWidgetItem* node);

    ravel::Value FBsn;
    ravel::Value FDisabled;
    ravel::Value FExcluded;
    QList<TBsnObj*> FBsnList;
    bool m_building = false;
};

inline const QString TxtUnverifiedNode = QStringLiteral("Не проверенные");
inline const QString TxtAllWaresNode = QStringLiteral("Все товары");
inline const QString TxtCategoryHasWares =
    QStringLiteral("В этой группе есть товар, удаление невозможно. Сначала удалите товары.");
