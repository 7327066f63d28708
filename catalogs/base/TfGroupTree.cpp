/*
 * Shows groups in a tree, either those of one business or those of several under business nodes,
 * and turns selections, edits and drops into calls on m_model. Init stores the settings, fills the
 * tree and hands over to SelectGroup, which ends in emitChange: action states first, then icons,
 * then the changed signal. Adding, editing and regrouping write through m_model and then go
 * through RefresheExecute back to Init, while a delete takes its item out directly. The view's
 * drag events leave the decision to OrgTreeViewDragOver. Tree signals are blocked during filling
 * and selecting, so hosts do not see a half-built tree.
 */
#include "catalogs/base/TfGroupTree.h"

#include "core/Openers.h"
#include "core/TDM.h"
#include "platform/data/Field.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <set>

using namespace ravel;

TGroupTreeView::TGroupTreeView(TfGroupTree* frame) : QTreeWidget(frame), m_frame(frame) {
    setHeaderHidden(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // The tree takes rows from outside, but its own nodes cannot be dragged.
    setDragDropMode(QAbstractItemView::DropOnly);
}

// Only the format and the source are tested here; whether a node fits depends on the position,
// which dragMoveEvent tests.
void TGroupTreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(MimeCatalogRows) && event->source() == m_frame->dropSource())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TGroupTreeView::dragMoveEvent(QDragMoveEvent* event) {
    if (m_frame->OrgTreeViewDragOver(itemAt(event->position().toPoint()), event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TGroupTreeView::dropEvent(QDropEvent* event) {
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (!m_frame->OrgTreeViewDragOver(item, event->source())) {
        event->ignore();
        return;
    }
    // A copy is reported whatever was proposed, so a source that removes its data after a move
    // keeps its rows.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    m_frame->OrgTreeViewDragDrop(item, event->source());
}

TfGroupTree::TfGroupTree(QWidget* parent, int serverKind)
    : TfGroupTree(parent, serverKind, GroupTreeModel::providerOf(serverKind)) {}

TfGroupTree::TfGroupTree(QWidget* parent, int serverKind, const QString& provider)
    : QWidget(parent), m_model(*DM, serverKind, provider), m_kind(serverKind) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // Pictures with the captions as hints: captions in words do not fit the narrow tree panel.
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(ToolBar1);
    OrgTreeView = new TGroupTreeView(this);
    OrgTreeView->setObjectName(QStringLiteral("OrgTreeView"));
    layout->addWidget(OrgTreeView, 1);
    PopupMenu = new QMenu(this);

    auto action = [this](const char* name, const QString& caption, void (TfGroupTree::*slot)()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        connectGuarded(a, &QAction::triggered, this, slot);
        return a;
    };
    // aNewCh and aArc are not created here, which is why OrgTreeViewChange tests both before using
    // them.
    m_actions.aNew = action("aNew", QStringLiteral("Создать"), &TfGroupTree::NewExecute);
    m_actions.aProperty = action("aProperty", QStringLiteral("Редактировать"), &TfGroupTree::PropertyExecute);
    m_actions.aDelete = action("aDelete", QStringLiteral("Удалить"), &TfGroupTree::DeleteExecute);
    m_actions.aRefreshe = action("aRefreshe", QStringLiteral("Обновить"), &TfGroupTree::RefresheExecute);
    m_actions.aNew->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    m_actions.aProperty->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_actions.aDelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    m_actions.aRefreshe->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));

    OrgTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    connectGuarded(OrgTreeView, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& pos) { PopupMenu->exec(OrgTreeView->viewport()->mapToGlobal(pos)); });
    connectGuarded(OrgTreeView, &QTreeWidget::currentItemChanged, this, [this] { emitChange(); });
    // Sets the starting states directly, without the changed signal; with no current item the
    // actions made above are disabled.
    OrgTreeViewChange();
}

TfGroupTree::~TfGroupTree() {
    // The list holds plain pointers owned by the frame. The tree items carry their own TBsnObj
    // copies, so neither side depends on the other's lifetime.
    qDeleteAll(m_bsnList);
}

// A null entry in popup becomes a separator; toolbar has no such rule and needs real actions.
void TfGroupTree::assemble(const QList<QAction*>& toolbar, const QList<QAction*>& popup) {
    for (QAction* a : toolbar)
        ToolBar1->addAction(a);
    for (QAction* a : popup) {
        if (a)
            PopupMenu->addAction(a);
        else
            PopupMenu->addSeparator();
    }
}

int TfGroupTree::chooserKind() const {
    switch (m_kind) {
    case 0:
        return 10;
    case 3:
        return 11;
    case 2:
        return 12;
    default:
        return 13;
    }
}

// Names the field that OrgTreeViewDragDrop reads the moved object's id from, so the dataset of the
// drop source has to contain it.
QString TfGroupTree::objectIdField() const {
    switch (m_kind) {
    case 0:
        return QStringLiteral("id_Acc");
    case 3:
        return QStringLiteral("id_WareHouse");
    case 2:
        return QStringLiteral("id_Manufact");
    default:
        return QStringLiteral("id_Repr");
    }
}

// A null item or one of another class gives null, so callers may pass currentItem() or parent()
// unchecked. The node belongs to its item and dies with it.
TNodeObj* TfGroupTree::nodeOf(const QTreeWidgetItem* item) {
    const auto* own = dynamic_cast<const TGroupTreeItem*>(item);
    return own ? own->node.get() : nullptr;
}

TBsnObj* TfGroupTree::bsnOf(const QTreeWidgetItem* item) {
    const auto* own = dynamic_cast<const TGroupTreeItem*>(item);
    return own ? own->bsn.get() : nullptr;
}

// False for no item, for a business node and for the special nodes, which leaves the groups that
// may be edited or deleted.
bool TfGroupTree::isRealGroup(const QTreeWidgetItem* item) {
    const TNodeObj* node = nodeOf(item);
    return node && !node->isSpecial();
}

TNodeObj* TfGroupTree::selectedNode() const {
    return nodeOf(OrgTreeView->currentItem());
}

QTreeWidgetItem* TfGroupTree::currentItem() const {
    return OrgTreeView->currentItem();
}

void TfGroupTree::setToolBarVisible(bool visible) {
    ToolBar1->setVisible(visible);
}

QTreeWidgetItem* TfGroupTree::addNode(QTreeWidgetItem* parent, std::unique_ptr<TNodeObj> node) {
    auto* item = new TGroupTreeItem;
    // The caption has to be taken before the move on the next line, which leaves node empty.
    item->setText(0, caption(*node));
    item->node = std::move(node);
    if (parent)
        parent->addChild(item);
    else
        OrgTreeView->addTopLevelItem(item);
    return item;
}

// A group "A" with count 5 shows as "A (5)"; with a count of 0 or less, or on a special node, the
// name stands alone.
QString TfGroupTree::caption(const TNodeObj& node) const {
    if (node.isSpecial() || node.count <= 0)
        return node.name;
    return node.name + QStringLiteral(" (") + QString::number(node.count) + QLatin1Char(')');
}

void TfGroupTree::Init(QWidget* dropSource, const Value& group, const Value& bsn, bool showToolbar,
                       bool showFullList, bool showNoGroup, int excludedGroup) {
    // For an unchanged business only the selection moves and the other arguments are ignored. A
    // caller that wants a rebuild has to change m_business first, as RefresheExecute does.
    if (Value::sameValue(bsn, m_business)) {
        SelectGroup(group);
        return;
    }
    m_dropSource = dropSource;
    m_business = bsn;
    m_showToolbar = showToolbar;
    m_showFullList = showFullList;
    m_showNoGroup = showNoGroup;
    m_excluded = excludedGroup;
    m_actions.aNew->setEnabled(!bsn.isNull() && bsn.toInt() >= 0);
    ToolBar1->setVisible(showToolbar);
    {
        // Clearing and filling would otherwise fire currentItemChanged and run emitChange on an
        // unfinished tree. The block ends before SelectGroup, which reports the change once.
        const QSignalBlocker quiet(OrgTreeView);
        OrgTreeView->clear();
        // A given business, or Null, puts its groups at the top level. NoNode asks for all loaded
        // businesses, and each gets a node of its own unless there is exactly one.
        if (bsn.isNull() || bsn.toInt() != TNodeObj::NoNode) {
            AddGroups(nullptr, bsn);
        } else {
            m_model.loadBusinesses(m_bsnList);
            if (m_bsnList.size() == 1) {
                AddGroups(nullptr, m_bsnList.first()->id);
            } else {
                for (const TBsnObj* b : m_bsnList) {
                    auto* item = new TGroupTreeItem;
                    // The item gets its own copy, because m_bsnList keeps ownership of b.
                    item->bsn = std::make_unique<TBsnObj>(b->id, b->name);
                    item->setText(0, b->name);
                    OrgTreeView->addTopLevelItem(item);
                    AddGroups(item, b->id);
                }
            }
        }
        OrgTreeView->expandAll();
    }
    SelectGroup(group);
}

// The order is fixed: the "no group" node, the groups, then the full list. The special nodes carry
// the business too, so GetSelBsnID can answer when one of them is selected.
void TfGroupTree::AddGroups(QTreeWidgetItem* parent, const Value& bsn) {
    auto special = [&](int id, const QString& name) {
        auto n = std::make_unique<TNodeObj>();
        n->id = id;
        n->name = name;
        n->business = bsn;
        addNode(parent, std::move(n));
    };
    if (m_showNoGroup)
        special(TNodeObj::NoGroup, TxtNoGroupNode);
    std::vector<std::unique_ptr<TNodeObj>> nodes = m_model.readGroups(bsn, m_excluded);
    buildNodes(parent, nodes);
    if (m_showFullList)
        special(TNodeObj::FullList, TxtFullListNode);
}

// Adds the nodes flat under parent in the order received. Ownership passes to the items, so the
// vector holds empty pointers afterwards.
void TfGroupTree::buildNodes(QTreeWidgetItem* parent, std::vector<std::unique_ptr<TNodeObj>>& nodes) {
    for (auto& n : nodes)
        addNode(parent, std::move(n));
}

// Updates the numbers in place, so the selection and the opened branches stay as they are. It
// skips a tree of several businesses, since readGroups is asked for one. Groups not yet in the
// tree are not added, and those missing from the answer keep their old count.
void TfGroupTree::recount() {
    if (m_business.isNull() || m_business.toInt() == TNodeObj::NoNode)
        return;
    QHash<int, int> counts;
    for (const std::unique_ptr<TNodeObj>& n : m_model.readGroups(m_business, m_excluded))
        counts.insert(n->id, n->count);
    for (QTreeWidgetItemIterator it(OrgTreeView); *it; ++it) {
        auto* item = dynamic_cast<TGroupTreeItem*>(*it);
        if (!item || !item->node || item->node->isSpecial() || !counts.contains(item->node->id))
            continue;
        item->node->count = counts.value(item->node->id);
        item->setText(0, caption(*item->node));
    }
}

void TfGroupTree::SelectGroup(const Value& group) {
    // A Null group stands for the "no group" node, in line with OrgTreeViewDragDrop, which sends
    // that node as Null.
    const int id = group.isNull() ? TNodeObj::NoGroup : static_cast<int>(group.toInt());
    QTreeWidgetItem* found = findGroup(id);
    {
        const QSignalBlocker quiet(OrgTreeView);
        // With nothing found this sets no current item. The signal is blocked, so the emitChange
        // below is the one notice, and it comes even when the selection did not move.
        OrgTreeView->setCurrentItem(found);
        if (!found)
            OrgTreeView->clearSelection();
    }
    if (found)
        OrgTreeView->scrollToItem(found);
    emitChange();
}

// The first match in tree order wins. Under several businesses the special ids repeat, so such an
// id finds the node of the topmost business.
QTreeWidgetItem* TfGroupTree::findGroup(int id) const {
    QTreeWidgetItemIterator it(OrgTreeView);
    for (; *it; ++it) {
        const TNodeObj* node = nodeOf(*it);
        if (node && node->id == id)
            return *it;
    }
    return nullptr;
}

// With no selection, or on a business node, the answer is FullList and not Null.
Value TfGroupTree::GetSelectedGroupId() const {
    const TNodeObj* node = selectedNode();
    return node ? Value(node->id) : Value(TNodeObj::FullList);
}

QString TfGroupTree::GetSelectedGroupName() const {
    const TNodeObj* node = selectedNode();
    return node ? node->name : QString();
}

// The current item decides: a group or special node gives its business, a business node its own
// id. With no current item the business of the whole tree is used, and Null becomes 0.
int TfGroupTree::GetSelBsnID() const {
    const QTreeWidgetItem* item = OrgTreeView->currentItem();
    if (!item)
        return m_business.isNull() ? 0 : static_cast<int>(m_business.toInt());
    if (const TNodeObj* node = nodeOf(item))
        return node->business.isNull() ? 0 : static_cast<int>(node->business.toInt());
    if (const TBsnObj* b = bsnOf(item))
        return static_cast<int>(b->id.toInt());
    return 0;
}

// Null for a top-level group and for one directly under a business node, since neither has a group
// above it.
Value TfGroupTree::GetParentGroupId() const {
    const QTreeWidgetItem* item = OrgTreeView->currentItem();
    const TNodeObj* parent = item ? nodeOf(item->parent()) : nullptr;
    return parent ? Value(parent->id) : Value();
}

// No selected node counts as excluded, so a caller need not test for a missing selection
// separately.
bool TfGroupTree::IsSelectedExcluded() const {
    const TNodeObj* node = selectedNode();
    return !node || node->excluded;
}

void TfGroupTree::OrgTreeViewChange() {
    const QTreeWidgetItem* item = OrgTreeView->currentItem();
    const TNodeObj* node = nodeOf(item);
    const bool real = isRealGroup(item);
    // The test of real comes first because node may be null. Where deleteNeedsEmpty() holds, a
    // group with count 3 cannot be deleted and one with count 0 can.
    const bool deletable = real && (!deleteNeedsEmpty() || node->count == 0);
    m_actions.aProperty->setEnabled(real);
    m_actions.aDelete->setEnabled(deletable);
    if (m_actions.aNewCh)
        m_actions.aNewCh->setEnabled(deletable);
    m_actions.aNew->setEnabled(item != nullptr);
    m_actions.aRefreshe->setEnabled(item != nullptr);
    if (m_actions.aArc) {
        // The action needs an opener to be set, the same one ArcExecute will call for this kind.
        const bool routine =
            m_kind == 0 ? bool(Openers::get().ShowAccCard_Adv) : bool(Openers::get().ShowMovWH_Adv);
        // The full list is ruled out for every kind; kind 0 also rules out NoNode, the other kinds
        // the "no group" node.
        const bool fits = node && node->id != TNodeObj::FullList &&
                          node->id != (m_kind == 0 ? TNodeObj::NoNode : TNodeObj::NoGroup);
        m_actions.aArc->setEnabled(routine && fits);
    }
}

// The signal goes last, so a host that reacts to it finds the actions and icons already matching
// the new selection.
void TfGroupTree::emitChange() {
    OrgTreeViewChange();
    applyImages();
    Q_EMIT changed();
}

// An item without a node, such as a business node, gets 4. Among the real groups the current one
// gets 1 and the others 0, so the icons have to be redone whenever the selection changes.
int TfGroupTree::OrgTreeViewGetImageIndex(const QTreeWidgetItem* item) const {
    const TNodeObj* node = nodeOf(item);
    if (!node)
        return 4;
    if (node->isSpecial())
        return m_kind == 1 ? 3 : 6;
    return item == OrgTreeView->currentItem() ? 1 : 0;
}

void TfGroupTree::applyImages() {
    QStyle* style = OrgTreeView->style();
    QTreeWidgetItemIterator it(OrgTreeView);
    for (; *it; ++it) {
        QStyle::StandardPixmap pixmap = QStyle::SP_DirClosedIcon;
        // Indexes 3 and 6 share one picture, and 0 falls through to the closed folder set above.
        switch (OrgTreeViewGetImageIndex(*it)) {
        case 1:
            pixmap = QStyle::SP_DirOpenIcon;
            break;
        case 3:
        case 6:
            pixmap = QStyle::SP_FileDialogListView;
            break;
        case 4:
            pixmap = QStyle::SP_ComputerIcon;
            break;
        default:
            break;
        }
        (*it)->setIcon(0, style->standardIcon(pixmap));
    }
}

// Answering false counts as a cancel: NewGroup returns before m_model is called, so groups are
// added only where a subclass supplies the question.
bool TfGroupTree::askNew(QString&, bool&, Value&, const Value&) {
    return false;
}

bool TfGroupTree::askEdit(QString&, bool&, Value&) {
    return false;
}

void TfGroupTree::NewExecute() {
    NewGroup(-1);
}

void TfGroupTree::NewGroup(const Value& parentGroup) {
    if (checksRight())
        DM->CheckRight(FuncCatalogEdit, Value());
    QString name;
    bool showInRoot = false;
    Value parent;
    if (!askNew(name, showInRoot, parent, parentGroup))
        return;
    // The business is read from the current item, so this has to happen before the refresh
    // rebuilds the tree.
    const Value id = m_model.addGroup(GetSelBsnID(), name, showInRoot, parent);
    RefresheExecute();
    // The refresh goes back to the group selected before, so the new one needs its own selection.
    SelectGroup(id);
}

void TfGroupTree::PropertyExecute() {
    const TNodeObj* node = selectedNode();
    if (!isRealGroup(OrgTreeView->currentItem()))
        return;
    if (checksRight())
        DM->CheckRight(FuncCatalogEdit, Value());
    QString name = node->name;
    bool showInRoot = node->showInRoot;
    Value parent = GetParentGroupId();
    // The id is copied before the dialog runs, so the call after it does not depend on the node
    // still being there.
    const int groupId = node->id;
    if (!askEdit(name, showInRoot, parent))
        return;
    m_model.editGroup(GetSelBsnID(), groupId, name, showInRoot, parent);
    RefresheExecute();
}

void TfGroupTree::DeleteExecute() {
    QTreeWidgetItem* item = OrgTreeView->currentItem();
    if (!isRealGroup(item))
        return;
    const TNodeObj* node = nodeOf(item);
    const QString text = QStringLiteral("Удалить группу \"") + node->name + QStringLiteral("\"?");
    if (DialogService::show(MessageKind::Warning, CapConfirmDelete, text,
                            MessageButton::Yes | MessageButton::No, MessageButton::No,
                            this) != MessageButton::Yes)
        return;
    // The model is called first, so an exception from it leaves the item in the tree.
    m_model.deleteGroup(node->id);
    // Deleting the item takes it and its children out of the tree and destroys node, which must
    // not be used below.
    delete item;
    emitChange();
}

void TfGroupTree::RefresheExecute() {
    const TNodeObj* node = selectedNode();
    // Read before Init clears the tree and its nodes. Without a selected node, as on a business
    // node, NoNode is remembered.
    const Value remembered = node ? Value(node->id) : Value(TNodeObj::NoNode);
    const Value bsn = m_business.isNull() ? Value(0) : Value(m_business.toInt());
    // Init rebuilds only when the business differs from the stored one. With 7 stored, this puts 0
    // there, and passing 7 then counts as a change.
    m_business = 0;
    Init(m_dropSource, remembered, bsn, m_showToolbar, true, true, -1);
}

void TfGroupTree::ArcExecute() {
    TParamBlnc p;
    // The defaults go in first, so the business and group set below are not overwritten.
    InitParamBlnc(p);
    p.id_business = GetSelBsnID();
    if (m_kind == 0) {
        p.id_AccGroup = GetSelectedGroupId();
        if (Openers::get().ShowAccCard_Adv)
            Openers::get().ShowAccCard_Adv(p);
    } else {
        p.id_WHGroup = GetSelectedGroupId();
        if (Openers::get().ShowMovWH_Adv)
            Openers::get().ShowMovWH_Adv(p);
    }
}

// Decides for both the hover and the drop. The source must be the widget given to Init, the target
// a group or the "no group" node, and the grid must have a current row of the node's business.
bool TfGroupTree::OrgTreeViewDragOver(QTreeWidgetItem* item, QObject* source) const {
    // A drag from another application has no source object; the null test keeps it from matching
    // an unset m_dropSource.
    if (!source || source != m_dropSource)
        return false;
    const TNodeObj* node = nodeOf(item);
    if (!node || node->id == TNodeObj::FullList || node->id == TNodeObj::NoNode)
        return false;
    const auto* grid = qobject_cast<const DataGrid*>(source);
    const ClientDataSet* ds = grid ? grid->dataSet() : nullptr;
    if (!ds || !ds->active() || ds->isEmpty())
        return false;
    // A row of business 3 over a node of business 5 is refused, and so is a list without the
    // id_business field.
    const Field* bsn = ds->findField(QStringLiteral("id_business"));
    if (!bsn || !Value::sameValue(bsn->value(), node->business))
        return false;
    // For this kind a drop on the row's present group is refused: a row of group 12 cannot land on
    // node 12.
    if (m_kind == 1) {
        const Field* group = ds->findField(QStringLiteral("id_Repr_Group"));
        if (group && Value::sameValue(group->value(), Value(node->id)))
            return false;
    }
    return true;
}

int TfGroupTree::OrgTreeViewDragDrop(QTreeWidgetItem* item, QObject* source) {
    // Besides repeating the rules, this guarantees that the node, the grid cast and the dataset
    // below are not null.
    if (!OrgTreeViewDragOver(item, source))
        return 0;
    const TNodeObj* node = nodeOf(item);
    const ClientDataSet* ds = qobject_cast<const DataGrid*>(source)->dataSet();
    // "Без группы" goes as Null; the list's regrouping sends the same.
    const Value group = node->id >= 0 ? Value(node->id) : Value();
    // The dataset's current row is read, so one drop moves one object.
    const Value object = ds->fieldByName(objectIdField())->value();
    const int answer = m_model.moveToGroup(object, group);
    // An answer of 1 reloads the tree and with it the counts. Other answers leave the tree alone
    // and go back to the caller, which also gets 0 for a refused drop.
    if (answer == 1)
        RefresheExecute();
    return answer;
}

#include "moc_TfGroupTree.cpp"
