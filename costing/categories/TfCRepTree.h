#pragma once

#include "costing/categories/model/CRepTreeModel.h"

#include <QHash>
#include <QWidget>

class QAction;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

/// The categories of a report variant as a tree whose levels are read when a node is first opened, with
/// the actions that create, edit and delete categories.
class TfCRepTree : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        QAction* aCreateBase = nullptr;
        QAction* aCreate = nullptr;
        QAction* aEdit = nullptr;
        QAction* aDelete = nullptr;
        QAction* aRefresh = nullptr;
    };

    explicit TfCRepTree(QWidget* parent = nullptr);
    const Actions& actions() const { return m_actions; }
    CRepTreeModel& model() { return m_model; }

    void setExcluded(const ravel::Value& id) { m_model.setExcluded(id); }
    void LoadTree(const ravel::Value& select, qint64 variant);
    /// The node's children read again (none: the whole tree, the top-level category id selected).
    void RefreshNode(qint64 id, QTreeWidgetItem* node, bool expand);
    bool SelectByID(const ravel::Value& id);
    /// The selected category, nullptr when none.
    const CRepNode* selectedNode() const;
    ravel::Value GetSelectedID() const;
    QString GetSelectedName() const;
    QTreeWidget* tree() const { return TreeView1; }
    /// The node of a category already shown, nullptr when none.
    QTreeWidgetItem* itemOf(qint64 id) const;
    const CRepNode* nodeOf(const QTreeWidgetItem* item) const;

Q_SIGNALS:
    void selectionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadLevel(QTreeWidgetItem* node, qint64 variant, const ravel::Value& parent);
    void ensureChildren(QTreeWidgetItem* item);
    void updateImage(QTreeWidgetItem* item);
    void setBold(QTreeWidgetItem* item, bool bold);
    void updateActions();
    void createCategory(bool base);
    void editCategory();
    void deleteCategory();

    struct Item {
        CRepNode node;
        bool pending = false; // marked as having children none of which is added yet
        int childCount = 0;   // recorded by RefreshNode
    };
    CRepTreeModel m_model;
    Actions m_actions;
    qint64 m_variant = -1;
    QTreeWidget* TreeView1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QHash<const QTreeWidgetItem*, Item> m_items;
};
