#pragma once

#include "platform/data/Value.h"

#include <QWidget>
#include <memory>

class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TTaskMasterClass;
class TUFDBObj;
class TObjData;

namespace ravel {
class ServerConnection;
}

/// The object tree of a universe: relations nested by their parent, under each its property groups and
/// properties. It keeps its own task, loaded from the filter server, for its lifetime.
class TUFTree : public QWidget {
    Q_OBJECT

public:
    explicit TUFTree(QWidget* parent = nullptr);
    ~TUFTree() override;

    /// Loads the universe into the tree's own task, then the business's extra-data names; errors of the
    /// filter server reach the caller, and the tree shows what was loaded.
    void Init(ravel::ServerConnection& connection, int id_univ, const ravel::Value& business);
    /// Reloads the extra-data names and rebuilds when the business is another one (Null never is) or forced.
    void SetBusiness(const ravel::Value& business, bool force);
    /// The whole tree, or the children of one node, built again.
    void Rebuild(QTreeWidgetItem* node = nullptr);

    /// The database item of the selected node; nullptr for none or a property group.
    const TUFDBObj* SelectedItem() const;
    /// The node of the item, for a host that selects one.
    QTreeWidgetItem* NodeOf(const TUFDBObj* item) const;
    TTaskMasterClass* Task() const { return m_task.get(); }
    const ravel::Value& Business() const { return m_business; }

Q_SIGNALS:
    void SelectionChanged();
    void NodeActivated();

private:
    void fillLevel(QTreeWidgetItem* node);
    void updateImage(QTreeWidgetItem* node);

    QToolBar* TBar = nullptr;
    QTreeWidget* ObjView = nullptr;
    std::unique_ptr<TTaskMasterClass> m_task;
    ravel::ServerConnection* m_connection = nullptr;
    ravel::Value m_business;
};
