/*
 * Shows the categories of one variant as a tree that is filled level by level, and runs the
 * actions that create, edit and delete them. LoadTree rebuilds everything from the top level;
 * deeper levels come through ensureChildren when a node is expanded, made current or passed on the
 * way to a searched category. The hash m_items ties each widget item to its category data and must
 * be kept in step whenever items are added or deleted. After a change the affected part is read
 * again and the selection restored, which also updates the actions and tells listeners.
 */
#include "costing/categories/TfCRepTree.h"

#include "core/TDM.h"
#include "costing/categories/TCRepCat_v2.h"
#include "costing/categories/model/CRepTexts.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

using namespace ravel;
using namespace crep;

TfCRepTree::TfCRepTree(QWidget* parent) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("TfCRepTree"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The member pointer lets one helper create each action and store it in its own slot of
    // m_actions.
    const auto make = [this](QAction* Actions::*member, const char* name, const char* caption) {
        auto* a = new QAction(QString::fromUtf8(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        m_actions.*member = a;
        return a;
    };
    make(&Actions::aCreateBase, "aCreateBase", "Создать базовую категорию");
    make(&Actions::aCreate, "aCreate", "Создать категорию");
    make(&Actions::aEdit, "aEdit", "Редактировать");
    make(&Actions::aDelete, "aDelete", "Удалить");
    make(&Actions::aRefresh, "aRefresh", "Обновить");
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    const QList<QAction*> all{m_actions.aCreateBase, m_actions.aCreate, m_actions.aEdit, m_actions.aDelete,
                              m_actions.aRefresh};
    ToolBar1->addActions(all);
    layout->addWidget(ToolBar1);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With this policy Qt builds the context menu from the widget's own actions, so the tree
    // offers the same commands as the toolbar.
    TreeView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    TreeView1->addActions(all);
    layout->addWidget(TreeView1, 1);

    // The children must be read before the icon is chosen: ensureChildren clears the pending mark,
    // and from then on only real child items make the node a folder.
    connectGuarded(TreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        ensureChildren(item);
        updateImage(item);
    });
    connectGuarded(TreeView1, &QTreeWidget::itemCollapsed, this, &TfCRepTree::updateImage);
    // Focus changes reach the tree as events and not as signals, hence the filter that keeps the
    // bold font in step.
    TreeView1->installEventFilter(this);
    // The order matters: the children are read before updateActions, which looks at their number
    // to decide on deletion, and listeners are told last, when the actions are already settled.
    connectGuarded(TreeView1, &QTreeWidget::currentItemChanged, this,
                   [this](QTreeWidgetItem* item, QTreeWidgetItem* previous) {
                       setBold(previous, false);
                       setBold(item, TreeView1->hasFocus());
                       if (item)
                           ensureChildren(item);
                       updateActions();
                       Q_EMIT selectionChanged();
                   });
    connectGuarded(m_actions.aRefresh, &QAction::triggered, this, [this] {
        const CRepNode* n = selectedNode();
        LoadTree(n ? Value(n->id) : Value(), n ? n->variant : m_variant);
    });
    connectGuarded(m_actions.aCreateBase, &QAction::triggered, this, [this] { createCategory(true); });
    connectGuarded(m_actions.aCreate, &QAction::triggered, this, [this] { createCategory(false); });
    connectGuarded(m_actions.aEdit, &QAction::triggered, this, &TfCRepTree::editCategory);
    connectGuarded(m_actions.aDelete, &QAction::triggered, this, &TfCRepTree::deleteCategory);
    updateActions();
}

// Answers a pointer into m_items, valid only until the hash changes; copy the node before anything
// that loads or removes items.
const CRepNode* TfCRepTree::nodeOf(const QTreeWidgetItem* item) const {
    auto it = m_items.constFind(item);
    return it == m_items.constEnd() ? nullptr : &it->node;
}

const CRepNode* TfCRepTree::selectedNode() const {
    return nodeOf(TreeView1->currentItem());
}

Value TfCRepTree::GetSelectedID() const {
    const CRepNode* n = selectedNode();
    return n ? Value(n->id) : Value();
}

QString TfCRepTree::GetSelectedName() const {
    const CRepNode* n = selectedNode();
    return n ? n->name : QString();
}

// Searches the items created so far, so a category on a level not yet read is not found. The hash
// is keyed by item, which makes this a linear scan; the const_cast only undoes the const of the
// key type.
QTreeWidgetItem* TfCRepTree::itemOf(qint64 id) const {
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it)
        if (it->node.id == id)
            return const_cast<QTreeWidgetItem*>(it.key());
    return nullptr;
}

// Reads the variant again from the top level and then selects the given category, if there is one.
// The old items and their data go together, so pointers to either are invalid afterwards.
void TfCRepTree::LoadTree(const Value& select, qint64 variant) {
    m_variant = variant;
    m_actions.aCreateBase->setEnabled(variant >= 0);
    {
        // Clearing the tree would otherwise fire currentItemChanged while m_items is already
        // empty. The block ends before SelectByID below, which needs the signals to load children
        // and set the bold font.
        const QSignalBlocker quiet(TreeView1);
        WaitCursor wait;
        TreeView1->setUpdatesEnabled(false);
        m_items.clear();
        TreeView1->clear();
        try {
            LoadLevel(nullptr, variant, Value());
        } catch (...) {
            // Painting must be switched on again on this path too, or the tree would stay frozen
            // after the error is passed on.
            TreeView1->setUpdatesEnabled(true);
            SelectByID(select);
            throw;
        }
        TreeView1->setUpdatesEnabled(true);
    }
    SelectByID(select);
    updateActions();
    // Also when nothing is selected: a picker greys the new nodes and sets its "OK" again.
    Q_EMIT selectionChanged();
}

// Adds one level under the node, or at the top when the node is null. Children are not read here,
// only asked about, so each new item knows whether there is something to load later.
void TfCRepTree::LoadLevel(QTreeWidgetItem* node, qint64 variant, const Value& parent) {
    m_model.read(variant);
    // The parent's exclusion is handed to the model along with the request, so it can carry on
    // down to levels that are read much later.
    const bool parentExcluded = node && m_items.value(node).node.excluded;
    const QVector<CRepNode> level = m_model.children(parent, parentExcluded);
    for (const CRepNode& n : level) {
        auto* item = node ? new QTreeWidgetItem(node) : new QTreeWidgetItem(TreeView1);
        item->setText(0, n.name);
        Item info;
        info.node = n;
        info.pending = m_model.hasChildren(n.id);
        // No child item exists yet, so Qt would draw no expander; forcing it gives the user a way
        // to open the node and thereby load it.
        if (info.pending)
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        // The entry has to be in the hash before updateImage, which looks up the pending mark
        // there. Otherwise an unread folder would get the icon of a leaf.
        m_items.insert(item, info);
        updateImage(item);
    }
}

// A category with subcategories is a folder, open while expanded; one without is a leaf.
void TfCRepTree::updateImage(QTreeWidgetItem* item) {
    const auto it = m_items.constFind(item);
    const bool folder = item->childCount() > 0 || (it != m_items.constEnd() && it->pending);
    const QStyle::StandardPixmap image = !folder              ? QStyle::SP_FileIcon
                                         : item->isExpanded() ? QStyle::SP_DirOpenIcon
                                                              : QStyle::SP_DirClosedIcon;
    item->setIcon(0, TreeView1->style()->standardIcon(image));
}

// The selected category is bold while the tree has the focus.
void TfCRepTree::setBold(QTreeWidgetItem* item, bool bold) {
    if (!item || !m_items.contains(item))
        return;
    QFont font = item->font(0);
    font.setBold(bold);
    item->setFont(0, font);
}

bool TfCRepTree::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TreeView1 && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        setBold(TreeView1->currentItem(), event->type() == QEvent::FocusIn);
    return QWidget::eventFilter(watched, event);
}

// Loads the children of a node once. Unknown items, nodes without the pending mark and nodes that
// already have children are left alone, so it may be called freely from expanding, selecting and
// searching.
void TfCRepTree::ensureChildren(QTreeWidgetItem* item) {
    auto it = m_items.find(item);
    if (it == m_items.end() || !it->pending || item->childCount() > 0)
        return;
    it->pending = false;
    // A copy, because LoadLevel inserts into m_items and may move the entry the iterator points
    // to.
    const CRepNode node = it->node;
    WaitCursor wait;
    LoadLevel(item, node.variant, Value(node.id));
}

void TfCRepTree::RefreshNode(qint64 id, QTreeWidgetItem* node, bool expand) {
    if (!node) {
        LoadTree(Value(id), m_variant);
        return;
    }
    const bool wasExpanded = node->isExpanded();
    for (QTreeWidgetItem* child : node->takeChildren()) {
        // Drops the entries of the whole subtree before the items are deleted. A leftover entry
        // would be keyed by a freed address, and itemOf could answer it.
        std::function<void(QTreeWidgetItem*)> forget = [&](QTreeWidgetItem* i) {
            for (int c = 0; c < i->childCount(); ++c)
                forget(i->child(c));
            m_items.remove(i);
        };
        forget(child);
        delete child;
    }
    Item& info = m_items[node];
    info.pending = false;
    LoadLevel(node, info.node.variant, Value(info.node.id));
    info.childCount = node->childCount();
    node->setChildIndicatorPolicy(node->childCount() > 0 ? QTreeWidgetItem::ShowIndicator
                                                         : QTreeWidgetItem::DontShowIndicator);
    if (expand || wasExpanded)
        node->setExpanded(true);
    updateImage(node);
    TreeView1->setCurrentItem(node);
    // Needed even after setCurrentItem, which sends no signal when the node was current already.
    updateActions();
}

// Selects a category and opens its ancestors, loading levels on the way; answers false when there
// is nothing to select or it is not found.
bool TfCRepTree::SelectByID(const Value& id) {
    if (id.isNull() || id.toInt() == -13)
        return false;
    // A category deeper than the levels read is reached by opening its ancestors.
    const QVector<qint64> path = m_model.path(id.toInt());
    // Walks the path from the top: each step's children are loaded before the next step is looked
    // up. For a path 5, 8, 12 item 5 is found, its children are read, 8 is found among them, and
    // so on to 12. An empty path falls back to the items already shown.
    QTreeWidgetItem* item = nullptr;
    for (qint64 step : path) {
        if (item)
            ensureChildren(item);
        item = itemOf(step);
        if (!item)
            return false;
    }
    if (!item)
        item = itemOf(id.toInt());
    if (!item)
        return false;
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    TreeView1->setCurrentItem(item);
    TreeView1->scrollToItem(item);
    return true;
}

// Creating below, editing and deleting need a selected node with an id of zero or more.
void TfCRepTree::updateActions() {
    const CRepNode* n = selectedNode();
    const bool category = n && n->id >= 0;
    m_actions.aCreate->setEnabled(category);
    m_actions.aEdit->setEnabled(category);
    const QTreeWidgetItem* item = TreeView1->currentItem();
    const Item info = item ? m_items.value(item) : Item{};
    // An unread node has no child items yet, so the pending mark must be tested too; without it a
    // category with subcategories could look deletable.
    const bool childless = item && item->childCount() == 0 && !info.pending && info.childCount == 0;
    m_actions.aDelete->setEnabled(category && childless);
}

// Creates a category at the top level, or under the selected one; with nothing selected the parent
// is -1 in both cases. Only the parent's branch is read again when there is one, and the new
// category is selected at the end, since RefreshNode leaves the parent current.
void TfCRepTree::createCategory(bool base) {
    const CRepNode* n = selectedNode();
    qint64 id = -1;
    const qint64 parent = base || !n ? -1 : n->id;
    if (!EditCRepCat_v2(id, m_variant, true, parent))
        return;
    QTreeWidgetItem* under = base ? nullptr : TreeView1->currentItem();
    if (under)
        RefreshNode(id, under, true);
    else
        LoadTree(Value(id), m_variant);
    SelectByID(Value(id));
}

void TfCRepTree::editCategory() {
    const CRepNode* n = selectedNode();
    if (!n)
        return;
    qint64 id = n->id;
    // The whole tree is read again and the edited category found by its id, as its old item is
    // gone by then.
    if (EditCRepCat_v2(id, n->variant, true, -1))
        LoadTree(Value(id), m_variant);
}

void TfCRepTree::deleteCategory() {
    const CRepNode* n = selectedNode();
    if (!n)
        return;
    // A copy, because LoadTree clears m_items, and with it the entry behind the pointer, while the
    // parent id is still in use.
    const CRepNode node = *n;
    if (DialogService::confirm(deleteQuestion(node.name), MessageButton::Yes | MessageButton::No,
                               MessageButton::No, DeleteCaption, this) != MessageButton::Yes)
        return;
    if (!m_model.deleteCategory(node.id))
        DialogService::error(NotDeleted, QString(), this);
    // Runs after a refusal as well, so the tree shows what is stored; the selection moves to the
    // parent.
    LoadTree(node.parent, m_variant);
}

#include "moc_TfCRepTree.cpp"
