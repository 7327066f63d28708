#pragma once

#include "catalogs/base/model/GroupTreeModel.h"
#include "catalogs/base/model/TNodeObj.h"
#include "common/Funcs.h"
#include "core/model/TDBObj.h"

#include <QList>
#include <QTreeWidget>
#include <QWidget>
#include <memory>

class QAction;
class QMenu;
class QToolBar;

namespace ravel {
class DataGrid;
}

/// A tree node owning its data: a group or special node (TNodeObj) or a business node (TBsnObj).
class TGroupTreeItem : public QTreeWidgetItem {
public:
    std::unique_ptr<TNodeObj> node;
    std::unique_ptr<TBsnObj> bsn;
};

class TfGroupTree;

/// The tree view of a group tree; drags of its host's grid rows end here.
class TGroupTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TGroupTreeView(TfGroupTree* frame);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TfGroupTree* m_frame;
};

/// The group tree of one object kind of a business (or of every business of the user): special nodes
/// "Без группы" and "Полный список", the groups, and the actions that create, rename and delete groups and
/// regroup the host's rows dropped onto a group. The four trees differ where the member table says.
class TfGroupTree : public QWidget {
    Q_OBJECT
public:
    ~TfGroupTree() override;

    struct Actions {
        QAction* aNew = nullptr;
        QAction* aNewCh = nullptr; // account tree only
        QAction* aProperty = nullptr;
        QAction* aDelete = nullptr;
        QAction* aRefreshe = nullptr;
        QAction* aArc = nullptr; // account and warehouse trees only
    };
    const Actions& actions() const { return m_actions; }
    void setToolBarVisible(bool visible);

    /// The kind of the server's group methods: 0 accounts, 1 representatives, 2 manufactures, 3 warehouses.
    int serverKind() const { return m_kind; }
    /// The group chooser's number of the same groups (10..13).
    int chooserKind() const;
    /// The id field of the dropped rows.
    QString objectIdField() const;

    /// Builds the tree for the business and selects the group; the same business only selects.
    void Init(QWidget* dropSource, const ravel::Value& group, const ravel::Value& bsn, bool showToolbar,
              bool showFullList, bool showNoGroup, int excludedGroup = -1);
    void AddGroups(QTreeWidgetItem* parent, const ravel::Value& bsn);
    void SelectGroup(const ravel::Value& group);
    /// Reads the groups' counts again and puts them in the captions, selection and list left alone: after an
    /// object was added, deleted or moved.
    void recount();
    ravel::Value GetSelectedGroupId() const;
    QString GetSelectedGroupName() const;
    int GetSelBsnID() const;
    ravel::Value GetParentGroupId() const;
    bool IsSelectedExcluded() const;
    /// The business the tree was built for.
    const ravel::Value& business() const { return m_business; }
    QWidget* dropSource() const { return m_dropSource; }

    TNodeObj* selectedNode() const;
    /// The selected node of any kind (a business node too), nullptr when none.
    QTreeWidgetItem* currentItem() const;
    static TNodeObj* nodeOf(const QTreeWidgetItem* item);
    static TBsnObj* bsnOf(const QTreeWidgetItem* item);
    /// A group node other than the special ones.
    static bool isRealGroup(const QTreeWidgetItem* item);
    /// The first node (tree order) of a group id, nullptr when none.
    QTreeWidgetItem* findGroup(int id) const;

    /// The action states after a change of the selection.
    void OrgTreeViewChange();
    /// Whether rows of source may be dropped onto item (the grid's current row).
    bool OrgTreeViewDragOver(QTreeWidgetItem* item, QObject* source) const;
    /// Moves the grid's current row into the group of item; answers the server's answer (0 when refused).
    int OrgTreeViewDragDrop(QTreeWidgetItem* item, QObject* source);
    /// The image of a node: 4 business, 6 special (representatives: 3), group 1 while selected else 0.
    int OrgTreeViewGetImageIndex(const QTreeWidgetItem* item) const;

    void NewExecute();
    void PropertyExecute();
    void DeleteExecute();
    void RefresheExecute();
    void ArcExecute();

Q_SIGNALS:
    /// The selection changed (after OrgTreeViewChange): hosts reload their list.
    void changed();

protected:
    /// serverKind is one of GroupTreeModel's kinds.
    TfGroupTree(QWidget* parent, int serverKind);
    TfGroupTree(QWidget* parent, int serverKind, const QString& provider);
    /// Fills the tool bar and the pop-up menu (nullptr: a separator).
    void assemble(const QList<QAction*>& toolbar, const QList<QAction*>& popup);
    /// The group of the tree's dataset rows under parent.
    virtual void buildNodes(QTreeWidgetItem* parent, std::vector<std::unique_ptr<TNodeObj>>& nodes);
    virtual QString caption(const TNodeObj& node) const;
    /// Asks for a new group's name and flag; false when cancelled.
    virtual bool askNew(QString& name, bool& showInRoot, ravel::Value& parent,
                        const ravel::Value& requestedParent);
    virtual bool askEdit(QString& name, bool& showInRoot, ravel::Value& parent);
    /// Whether new and edit check function 10 first.
    virtual bool checksRight() const { return true; }
    /// Whether a group with objects may not be deleted.
    virtual bool deleteNeedsEmpty() const { return true; }
    virtual bool hierarchical() const { return false; }
    /// Creates a group under the parent (-1: a base group).
    void NewGroup(const ravel::Value& parentGroup);
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, std::unique_ptr<TNodeObj> node);
    void applyImages();
    void emitChange();

    TGroupTreeView* OrgTreeView = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QMenu* PopupMenu = nullptr;
    Actions m_actions;
    GroupTreeModel m_model;
    int m_kind;
    QWidget* m_dropSource = nullptr;
    ravel::Value m_business = -1;
    bool m_showToolbar = true;
    bool m_showFullList = true;
    bool m_showNoGroup = true;
    int m_excluded = -555;
    QList<TBsnObj*> m_bsnList; // owned

private:
    QTreeWidgetItem* m_lastCurrent = nullptr;
};

inline const QString CapGroup = QStringLiteral("Группа");
inline const QString TxtNoGroupNode = QStringLiteral("Без группы");
inline const QString TxtFullListNode = QStringLiteral("Полный список");
inline const QString CapConfirmDelete = QStringLiteral("Подтвердите удаление");
/// The function that guards creating and renaming groups.
constexpr int FuncCatalogEdit = ravel::func::WaresArchiving;
/// The mime type of dragged catalog rows.
inline const QString MimeCatalogRows = QStringLiteral("application/x-ravel-catalog-rows");
