/*
 * Shows ware categories as a lazily read tree and runs the dialogs that create, edit and delete
 * them. Init rebuilds the tree and selects a category; LoadLevel turns server rows into nodes,
 * each owning its data object, and is called again as nodes are selected or opened. A new
 * selection first updates the actions and reads due children, then goes out as nodeChanged. While
 * m_building is set, selection changes are ignored. After a successful edit or deletion
 * RefreshNode rereads one branch or, given no node, the whole tree.
 */
#include "catalogs/wares/TfWareCtgTree.h"

#include "catalogs/wares/uFormApi_Ware.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "core/model/OptionFlags.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <memory>

using ravel::connectGuarded;
using ravel::Value;
namespace names = ravel::names;

namespace {

// Owns the node's data object: deleting the node frees it.
class CtgTreeItem : public QTreeWidgetItem {
public:
    // The data must not be null. Its address is stored as a TDBObj pointer, the same type
    // nodeData() casts back to, while m_data holds the ownership; the role is only a borrowed view
    // that dies with the node.
    explicit CtgTreeItem(TDBObj* data) : m_data(data) {
        setData(0, TfWareCtgTree::DataRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
        setText(0, data->name);
    }
    // Set by LoadLevel even when no rows came, so an empty level is not requested again;
    // RefreshNode clears it.
    bool loaded = false;

private:
    std::unique_ptr<TDBObj> m_data;
};

// Null equals only Null: a Null parent marks a root category and must not match id 0.
bool sameIdOrBothNull(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.toInt() == b.toInt();
}

// Null gives false, which keeps editing and deletion off for the "all wares" node.
bool idAtLeastZero(const Value& id) {
    return !id.isNull() && id.toInt() >= 0;
}

} // namespace

TfWareCtgTree::TfWareCtgTree(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fWareCtgTree"));
    m_actions.aNew = new QAction(QStringLiteral("Создать базовую категорию"), this);
    m_actions.aNewChild = new QAction(QStringLiteral("Создать категорию"), this);
    m_actions.aProp = new QAction(QStringLiteral("Редактировать"), this);
    m_actions.aDel = new QAction(QStringLiteral("Удалить"), this);
    m_actions.aRefreshe = new QAction(QStringLiteral("Обновить"), this);
    m_actions.aNew->setObjectName(QStringLiteral("aNew"));
    m_actions.aNewChild->setObjectName(QStringLiteral("aNewChild"));
    m_actions.aProp->setObjectName(QStringLiteral("aProp"));
    m_actions.aDel->setObjectName(QStringLiteral("aDel"));
    m_actions.aRefreshe->setObjectName(QStringLiteral("aRefreshe"));
    // Init decides on aNew from the business; the other three wait for a selected node in
    // TreeView1Change. Refreshing needs neither and stays enabled.
    m_actions.aNew->setEnabled(false);
    m_actions.aNewChild->setEnabled(false);
    m_actions.aProp->setEnabled(false);
    m_actions.aDel->setEnabled(false);

    auto* toolBar = new QToolBar(this);
    tbNew = new QToolButton(toolBar);
    tbNew->setText(QStringLiteral("Создать"));
    tbNew->setPopupMode(QToolButton::InstantPopup);
    auto* pmNew = new QMenu(tbNew);
    pmNew->addAction(m_actions.aNew);
    pmNew->addAction(m_actions.aNewChild);
    QAction* dots = pmNew->addAction(QStringLiteral("Создать..."));
    dots->setEnabled(false);
    tbNew->setMenu(pmNew);
    toolBar->addWidget(tbNew);
    toolBar->addAction(m_actions.aProp);
    toolBar->addAction(m_actions.aDel);
    toolBar->addSeparator();
    toolBar->addAction(m_actions.aRefreshe);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    pmTree = new QMenu(this);
    pmTree->addAction(m_actions.aNew);
    pmTree->addAction(m_actions.aNewChild);
    pmTree->addSeparator();
    pmTree->addAction(m_actions.aDel);
    pmTree->addSeparator();
    pmTree->addAction(m_actions.aProp);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(TreeView1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& p) { pmTree->popup(TreeView1->viewport()->mapToGlobal(p)); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(TreeView1, 1);

    connectGuarded(TreeView1, &QTreeWidget::currentItemChanged, this,
                   [this](QTreeWidgetItem* cur, QTreeWidgetItem*) { onCurrentChanged(cur); });
    connectGuarded(TreeView1, &QTreeWidget::itemExpanded, this,
                   [this](QTreeWidgetItem* n) { loadChildrenIfDue(n); });
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* n, int) { Q_EMIT nodeDoubleClicked(n); });
    connectGuarded(m_actions.aNew, &QAction::triggered, this, &TfWareCtgTree::aNewExecute);
    connectGuarded(m_actions.aNewChild, &QAction::triggered, this, &TfWareCtgTree::aNewChildExecute);
    connectGuarded(m_actions.aProp, &QAction::triggered, this, &TfWareCtgTree::aPropExecute);
    connectGuarded(m_actions.aDel, &QAction::triggered, this, &TfWareCtgTree::aDelExecute);
    connectGuarded(m_actions.aRefreshe, &QAction::triggered, this, &TfWareCtgTree::aRefresheExecute);

    // Without DM there is no model: Init then finds no businesses to list, and aDelExecute stops
    // before it changes the tree.
    if (DM) {
        m_model.emplace(*DM);
        m_model->bind(cdsCtg_Goods2, cdsUnGoods, cdsGoods);
    }
}

TfWareCtgTree::~TfWareCtgTree() {
    // Nodes own their data; clear before the list of businesses they may name goes.
    TreeView1->blockSignals(true);
    // With signals blocked, clearing cannot start onCurrentChanged, and with it a server read,
    // while the widget is being destroyed.
    TreeView1->clear();
    qDeleteAll(FBsnList);
}

// An item without the role yields 0 and so nullptr. The pointer belongs to the tree node and is
// valid only as long as that node lives.
TDBObj* TfWareCtgTree::nodeData(const QTreeWidgetItem* node) {
    if (!node)
        return nullptr;
    return reinterpret_cast<TDBObj*>(node->data(0, DataRole).value<quintptr>());
}

// A business node holds a TBsnObj, so the cast gives nullptr for it; callers use this to tell
// categories from businesses.
TDBObjectParented* TfWareCtgTree::categoryData(const QTreeWidgetItem* node) {
    return dynamic_cast<TDBObjectParented*>(nodeData(node));
}

// Existing children count as loaded even if the flag is not set, because LoadLevel may attach a
// whole subtree in one go and flags only its top node. Null and items of another class also count
// as loaded, so nothing is ever read for them.
bool TfWareCtgTree::childrenLoaded(const QTreeWidgetItem* node) {
    const auto* item = dynamic_cast<const CtgTreeItem*>(node);
    return !item || item->loaded || node->childCount() > 0;
}

// Both branches set font and colour, so a repaint also removes the marks of a category that is no
// longer disabled. The host's hook runs last and can override them.
void TfWareCtgTree::paintNode(QTreeWidgetItem* node) {
    const TDBObjectParented* c = categoryData(node);
    QFont f = node->font(0);
    f.setStrikeOut(c && c->Disabled);
    node->setFont(0, f);
    node->setForeground(0, c && c->Disabled ? QBrush(Qt::gray) : QBrush());
    if (decorateNode)
        decorateNode(node);
}

// Takes ownership of the data; a null parent makes a top-level node. The arrow depends on the
// server's count, not on the items present: a category with ChildCount 3 and no items yet can
// still be opened, which triggers the read.
QTreeWidgetItem* TfWareCtgTree::addNode(QTreeWidgetItem* parent, TDBObj* data) {
    auto* node = new CtgTreeItem(data);
    if (parent)
        parent->addChild(node);
    else
        TreeView1->addTopLevelItem(node);
    const TDBObjectParented* c = categoryData(node);
    node->setChildIndicatorPolicy(c && c->ChildCount > 0 ? QTreeWidgetItem::ShowIndicator
                                                         : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    paintNode(node);
    return node;
}

// Rebuilds everything with selection handling switched off, then selects the category. The three
// arguments business, disabled and the later selection drive each refresh too, so they are kept in
// FBsn and FDisabled where needed.
void TfWareCtgTree::Init(const Value& category, const Value& business, const Value& disabled) {
    FBsn = business;
    FDisabled = disabled;
    m_actions.aNew->setEnabled(!business.isNull() && business.toInt() >= 0);
    {
        m_building = true;
        TreeView1->setUpdatesEnabled(false);
        ravel::WaitCursor wait;
        TreeView1->clear();
        qDeleteAll(FBsnList);
        FBsnList.clear();
        try {
            if (business.isNull() || business.toInt() != names::id::AllBusinesses) {
                LoadLevel(nullptr, business, Value());
            } else {
                if (m_model)
                    m_model->loadBusinesses(FBsnList);
                // A single business gets no node of its own and its categories stand at the top;
                // with two or more, each business becomes a top-level node with its categories
                // below.
                if (FBsnList.size() == 1) {
                    LoadLevel(nullptr, FBsnList.first()->id, Value());
                } else {
                    for (const TBsnObj* b : FBsnList) {
                        // The node gets its own copy because it deletes its data, while FBsnList
                        // deletes the original; sharing one object would free it twice.
                        QTreeWidgetItem* node = addNode(nullptr, new TBsnObj(b->id, b->name));
                        LoadLevel(node, b->id, Value());
                    }
                }
            }
        } catch (...) {
            // A failed read must not leave the view frozen or selection changes ignored, so both
            // are restored before the error goes on.
            TreeView1->setUpdatesEnabled(true);
            m_building = false;
            throw;
        }
        TreeView1->setUpdatesEnabled(true);
        m_building = false;
    }
    // Runs after m_building is cleared, so that this selection does reach the actions and the
    // nodeChanged listeners.
    SelectCategory(category);
}

// Reads the categories below parentId, or the root ones when it is Null, and hangs them under
// node, or at the top level when node is null. All rows are collected before the first node is
// made, so the order in which the server sends them across levels does not matter.
void TfWareCtgTree::LoadLevel(QTreeWidgetItem* node, const Value& business, const Value& parentId) {
    cdsCtg_Goods2.close();
    cdsCtg_Goods2.setParam(QStringLiteral("@id_P"), parentId);
    cdsCtg_Goods2.setParam(QStringLiteral("@id_business"), business);
    cdsCtg_Goods2.setParam(QStringLiteral("@Disabled"), FDisabled);
    cdsCtg_Goods2.open();
    std::vector<std::unique_ptr<TDBObjectParented>> objects;
    for (cdsCtg_Goods2.first(); !cdsCtg_Goods2.eof(); cdsCtg_Goods2.next()) {
        auto o = std::make_unique<TDBObjectParented>();
        o->BusinessID = business;
        o->WareCount = int(cdsCtg_Goods2.fieldByName(QStringLiteral("Cnt"))->asInteger());
        o->name = cdsCtg_Goods2.fieldByName(QStringLiteral("Name"))->asString();
        o->Disabled = cdsCtg_Goods2.fieldByName(QStringLiteral("Disabled"))->asBoolean();
        o->ChildCount = int(cdsCtg_Goods2.fieldByName(QStringLiteral("CldCnt"))->asInteger());
        o->id = cdsCtg_Goods2.fieldByName(QStringLiteral("id_Ctg_Goods"))->value();
        // Without the Null test, an unset FExcluded would match a row whose id is Null.
        o->Excluded = !FExcluded.isNull() && sameIdOrBothNull(FExcluded, o->id);
        o->ParentID = cdsCtg_Goods2.fieldByName(QStringLiteral("id_BaseCtg_Goods"))->value();
        objects.push_back(std::move(o));
    }
    cdsCtg_Goods2.close();

    // The server may send a whole subtree: attach each object under the node of its parent.
    std::function<void(QTreeWidgetItem*, const Value&)> attach = [&](QTreeWidgetItem* under,
                                                                     const Value& pid) {
        // Works from the top down: with rows 7 (parent 5) and 5 (parent Null), the call for Null
        // attaches 5, and the nested call for 5 then attaches 7. A row whose parent chain does not
        // lead to parentId gets no node and is freed with the vector.
        const TDBObjectParented* host = categoryData(under);
        for (auto& o : objects) {
            if (!o || !sameIdOrBothNull(o->ParentID, pid))
                continue;
            // The host is already settled when its children are attached, so an exclusion spreads
            // down the whole branch, including levels read later.
            if (!o->Excluded && host)
                o->Excluded = host->Excluded;
            // The id is copied first because release() empties the slot; the empty slot is also
            // what keeps a row from being attached twice in the recursion.
            const Value id = o->id;
            QTreeWidgetItem* child = addNode(under, o.release());
            attach(child, id);
        }
    };
    attach(node, parentId);
    if (auto* item = dynamic_cast<CtgTreeItem*>(node))
        item->loaded = true;

    // The extra nodes belong to the root level of one real business, so deeper levels and Null,
    // zero or negative business ids get none. They come after the categories.
    if (parentId.isNull() && !business.isNull() && business.toInt() > 0) {
        auto special = [&](const Value& id, const QString& text) {
            auto* o = new TDBObjectParented;
            o->id = id;
            o->name = text;
            o->BusinessID = business;
            addNode(node, o);
        };
        special(Value(UnverifiedWares), TxtUnverifiedNode);
        // This node has a Null id, so GetCategoryID() returns the same for it as for no selection.
        if (!Options().HideAllWares)
            special(Value(), TxtAllWaresNode);
    }
}

// Can be called freely: it reads only for a category that the server says has children and that
// has none loaded. Business nodes are skipped, as Init has filled them already.
void TfWareCtgTree::loadChildrenIfDue(QTreeWidgetItem* node) {
    const TDBObjectParented* c = categoryData(node);
    if (!c || c->ChildCount <= 0 || childrenLoaded(node))
        return;
    LoadLevel(node, c->BusinessID, c->id);
}

// Returns true only when the requested category was found and selected. For Null it selects the
// first top-level node, if there is one, yet still returns false.
bool TfWareCtgTree::SelectCategory(const Value& id) {
    if (id.isNull()) {
        if (TreeView1->topLevelItemCount() > 0) {
            TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
            TreeView1->scrollToItem(TreeView1->currentItem());
        }
        return false;
    }
    // This node is made by LoadLevel and is looked up directly in the tree. With several
    // businesses shown, the first such node is taken.
    if (id.toInt() == UnverifiedWares) {
        for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
            const TDBObjectParented* c = categoryData(*it);
            if (c && !c->id.isNull() && c->id.toInt() == UnverifiedWares) {
                TreeView1->setCurrentItem(*it);
                TreeView1->scrollToItem(*it);
                return true;
            }
        }
        return false;
    }
    // The query gives the path to the category, one row per level from the top down. For a path 3,
    // 8, 21, node 3 is found first, then 8 among its children, then 21 among the children of 8.
    cdsUnGoods.close();
    cdsUnGoods.setParam(QStringLiteral("@ID"), id);
    cdsUnGoods.open();
    QTreeWidgetItem* current = nullptr;
    bool found = !cdsUnGoods.isEmpty();
    for (cdsUnGoods.first(); found && !cdsUnGoods.eof(); cdsUnGoods.next()) {
        const Value step = cdsUnGoods.fieldByName(QStringLiteral("id_Ctg"))->value();
        QTreeWidgetItem* next = nullptr;
        // The first step is sought in the whole tree because root categories may sit below
        // business nodes.
        if (!current) {
            for (QTreeWidgetItemIterator it(TreeView1); *it && !next; ++it) {
                const TDBObjectParented* c = categoryData(*it);
                if (c && sameIdOrBothNull(c->id, step))
                    next = *it;
            }
        } else {
            for (int i = 0; i < current->childCount() && !next; ++i) {
                const TDBObjectParented* c = categoryData(current->child(i));
                if (c && sameIdOrBothNull(c->id, step))
                    next = current->child(i);
            }
        }
        // A missing step ends the search and leaves the selection unchanged, though nodes opened
        // on the way stay open.
        if (!next) {
            found = false;
            break;
        }
        // The children must be there before the next row looks for its node among them. The read
        // uses another dataset, so the position in the path is not disturbed.
        loadChildrenIfDue(next);
        next->setExpanded(true);
        current = next;
    }
    cdsUnGoods.close();
    if (!found || !current)
        return false;
    TreeView1->setCurrentItem(current);
    TreeView1->scrollToItem(current);
    return true;
}

Value TfWareCtgTree::GetCategoryID() const {
    const TDBObjectParented* c = categoryData(TreeView1->currentItem());
    return c ? c->id : Value();
}

QString TfWareCtgTree::GetCategoryName() const {
    const TDBObjectParented* c = categoryData(TreeView1->currentItem());
    return c ? c->name : QString();
}

// Falls back from the category's business to the business node's own id and, with nothing
// selected, to the value given to Init, which may stand for all businesses.
Value TfWareCtgTree::GetBusiness() const {
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (const TDBObjectParented* c = categoryData(node))
        return c->BusinessID;
    if (const TDBObj* b = nodeData(node))
        return b->id;
    return FBsn;
}

void TfWareCtgTree::onCurrentChanged(QTreeWidgetItem* node) {
    if (m_building)
        return;
    // The tree's own handling comes first, so listeners find the actions set and the children
    // read.
    TreeView1Change(node);
    Q_EMIT nodeChanged(node);
}

void TfWareCtgTree::TreeView1Change(QTreeWidgetItem* node) {
    const TDBObjectParented* c = categoryData(node);
    // A subcategory can be added only where the category holds no wares directly. With no node or
    // a business node, all three actions go off.
    m_actions.aNewChild->setEnabled(c && c->WareCount == 0 && idAtLeastZero(c->id));
    m_actions.aProp->setEnabled(c && idAtLeastZero(c->id));
    m_actions.aDel->setEnabled(c && !c->Disabled && idAtLeastZero(c->id));
    if (node)
        loadChildrenIfDue(node);
}

// With a node, only its branch is reread and id is not used. Without one, the whole tree is
// rebuilt and id is sought among the top-level nodes only; if it is not there, the selection made
// by Init stays.
void TfWareCtgTree::RefreshNode(const Value& id, QTreeWidgetItem* node, bool expand) {
    if (!node) {
        Init(Value(), FBsn, FDisabled);
        for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
            const TDBObj* o = nodeData(TreeView1->topLevelItem(i));
            if (o && sameIdOrBothNull(o->id, id)) {
                TreeView1->setCurrentItem(TreeView1->topLevelItem(i));
                break;
            }
        }
        return;
    }
    TreeView1->setUpdatesEnabled(false);
    const bool doExpand = expand || node->isExpanded();
    m_building = true;
    // takeChildren() hands over ownership, so the nodes and their data objects are freed here;
    // pointers into this branch are invalid afterwards.
    qDeleteAll(node->takeChildren());
    node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    TDBObjectParented* c = categoryData(node);
    // If the read below throws, the node still counts as unread and a later selection or opening
    // tries again.
    if (auto* item = dynamic_cast<CtgTreeItem*>(node))
        item->loaded = false;
    try {
        if (c)
            LoadLevel(node, c->BusinessID, c->id);
        else if (const TDBObj* b = nodeData(node))
            LoadLevel(node, b->id, Value());
    } catch (...) {
        m_building = false;
        TreeView1->setUpdatesEnabled(true);
        throw;
    }
    if (doExpand) {
        node->setExpanded(true);
        if (c) {
            // The stored count is replaced by the number of nodes that really came, so the arrow
            // vanishes when the last child is gone.
            c->ChildCount = node->childCount();
            node->setChildIndicatorPolicy(c->ChildCount > 0
                                              ? QTreeWidgetItem::ShowIndicator
                                              : QTreeWidgetItem::DontShowIndicatorWhenChildless);
        }
    }
    m_building = false;
    // Clearing the current item first makes selecting the node a real change even if it was
    // current before, so actions and listeners are updated. Listeners may therefore get a null
    // node in between.
    TreeView1->setCurrentItem(nullptr);
    TreeView1->setUpdatesEnabled(true);
    TreeView1->setCurrentItem(node);
}

// A base category has no parent and may belong anywhere at the top, so the whole tree is rebuilt.
void TfWareCtgTree::aNewExecute() {
    Value id(-1);
    if (EditWareCtg(id, GetBusiness(), Value()))
        RefreshNode(id, nullptr, false);
}

// The branch is opened after the refresh so that the new category is visible under its parent.
void TfWareCtgTree::aNewChildExecute() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    Value id(-1);
    if (EditWareCtg(id, GetBusiness(), GetCategoryID()))
        RefreshNode(id, node, true);
}

void TfWareCtgTree::aPropExecute() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    Value id = GetCategoryID();
    // The node's own text may have changed, so its parent's branch is reread, which deletes the
    // node itself. A top-level category has no parent and leads to a full rebuild.
    if (EditWareCtg(id, GetBusiness(), Value()))
        RefreshNode(id, node ? node->parent() : nullptr, false);
}

// Asks the server first whether the category holds wares that are not disabled, and throws before
// any question is put to the user if it does.
void TfWareCtgTree::aDelExecute() {
    QTreeWidgetItem* node = TreeView1->currentItem();
    const Value id = GetCategoryID();
    cdsGoods.close();
    cdsGoods.setParam(QStringLiteral("@Disabled"), Value(false));
    cdsGoods.setParam(QStringLiteral("@id_business"), GetBusiness());
    cdsGoods.setParam(QStringLiteral("@id_Ctg_Goods"), id);
    cdsGoods.open();
    const bool holdsWares = !cdsGoods.isEmpty();
    cdsGoods.close();
    if (holdsWares)
        throw ravel::Error(TxtCategoryHasWares);
    if (ravel::DialogService::show(
            ravel::MessageKind::Confirmation, TxtConfirmDelete, QStringLiteral("Удалить категорию?"),
            ravel::MessageButton::Yes | ravel::MessageButton::No) != ravel::MessageButton::Yes)
        return;
    // Only a deletion the server made changes the parent's count.
    if (!m_model || !m_model->removeCategory(id))
        return;
    // The parent is taken before RefreshNode deletes the node.
    QTreeWidgetItem* parent = node ? node->parent() : nullptr;
    // RefreshNode recounts only an opened branch, so the count is lowered here, for example from 3
    // to 2. A business node keeps no count and is passed over.
    if (TDBObjectParented* p = categoryData(parent))
        p->ChildCount -= 1;
    RefreshNode(id, parent, false);
}

// The selected id is returned as a value, so it outlives the nodes that Init clears.
void TfWareCtgTree::aRefresheExecute() {
    Init(GetCategoryID(), FBsn, FDisabled);
}

#include "moc_TfWareCtgTree.cpp"
