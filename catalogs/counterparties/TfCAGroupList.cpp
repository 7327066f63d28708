/*
 * Shows counterparty groups as a tree, under business nodes when there are several businesses, and
 * lets the user add, rename, delete and fill groups. Init builds the tree through AddGroups and
 * addNode; each item carries its data in roles, which nodeObj and bsnObj read back as copies. A
 * change of the current item updates icons and actions at once and emits selectionChanged at once
 * or after a delay. Edits go through m_model, mostly followed by refresh(), which runs Init again
 * and destroys all items, so groups are remembered by id across it. recount() updates the numbers
 * without rebuilding.
 */
#include "catalogs/counterparties/TfCAGroupList.h"

#include "catalogs/base/TFrmuInputQuery_Grp.h"
#include "catalogs/base/model/CaTexts.h"
#include "catalogs/counterparties/TfCntrAgentList.h"
#include "common/Funcs.h"
#include "common/Names.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPair>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using ravel::connectGuarded;
using ravel::Value;
namespace names = ravel::names;

namespace {

// A business node fills just the first three roles; a group node fills all six. RoleId therefore
// holds a business id or a group id depending on RoleKind, which has to be checked first.
enum Role { RoleKind = Qt::UserRole, RoleId, RoleName, RoleCount, RoleBusiness, RoleShowInRoot };
// The kinds start at 1, because an item without a stored kind reads as 0 and must match neither.
enum NodeKind { KindBusiness = 1, KindGroupNode = 2 };

// A null value becomes an invalid QVariant and fromVariant turns that back into null, so "no
// business" stays distinct from a business numbered 0.
QVariant toVariant(const Value& v) {
    return v.isNull() ? QVariant() : QVariant(v.toInt());
}

Value fromVariant(const QVariant& v) {
    return v.isValid() ? Value(v.toLongLong()) : Value();
}

// The fixed ids mark nodes the tree adds itself, not rows of the group query; such nodes cannot be
// edited or deleted.
bool isFixedId(int id) {
    return id == TfCAGroupList::NoGroup || id == TfCAGroupList::FullList || id == TfCAGroupList::AllRepr ||
           id == TfCAGroupList::Undefined;
}

// The drag source is usually some inner widget of the list, so the parents are climbed until the
// list is found. The result is null for drags from elsewhere, including those without a source
// object, and OrgTreeViewDragOver refuses them.
TfCntrAgentList* listOf(QObject* source) {
    for (QObject* o = source; o; o = o->parent()) {
        if (auto* list = qobject_cast<TfCntrAgentList*>(o))
            return list;
    }
    return nullptr;
}

} // namespace

// Returns a reference to one function shared by all group lists; assigning to it replaces the name
// dialog that newGroup and editGroup open.
TfCAGroupList::InputGroupNameFn& TfCAGroupList::inputGroupName() {
    static InputGroupNameFn fn = InputGroupName;
    return fn;
}

TfCAGroupList::TfCAGroupList(QWidget* parent, int changeDelayMs) : QWidget(parent), m_model(*DM) {
    setObjectName(QStringLiteral("fCAGroupList"));
    cdsCAGroup = new ravel::ClientDataSet(this);
    cdsCAGroup->setObjectName(QStringLiteral("cdsCAGroup"));
    m_model.bindGroups(*cdsCAGroup);

    auto makeAction = [this](const char* name, const QString& caption) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    aNew = makeAction("aNew", CaTexts::aNew);
    aNew->setToolTip(CaTexts::aNew);
    aProperty = makeAction("aProperty", CaTexts::aProperty);
    aProperty->setToolTip(CaTexts::aProperty);
    aDelete = makeAction("aDelete", CaTexts::aDelete);
    aRefreshe = makeAction("aRefreshe", CaTexts::aRefreshe);
    aMovGoods = makeAction("aMovGoods", QStringLiteral("Движение товаров"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->addAction(aNew);
    ToolBar1->addAction(aProperty);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aDelete);
    ToolBar1->addSeparator();
    ToolBar1->addAction(aRefreshe);

    OrgTreeView = new QTreeWidget(this);
    OrgTreeView->setObjectName(QStringLiteral("OrgTreeView"));
    OrgTreeView->setHeaderHidden(true);
    OrgTreeView->setIndentation(19);
    OrgTreeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    OrgTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OrgTreeView->setAcceptDrops(true);
    OrgTreeView->viewport()->setAcceptDrops(true);
    // Drag events arrive at the viewport rather than the tree itself, so the filter has to sit
    // there.
    OrgTreeView->viewport()->installEventFilter(this);
    OrgTreeView->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu = new QMenu(this);
    PopupMenu->addAction(aNew);
    PopupMenu->addAction(aDelete);
    PopupMenu->addSeparator();
    PopupMenu->addAction(aProperty);
    PopupMenu->addSeparator();
    PopupMenu->addAction(aMovGoods);
    // The goods movement over counterparty lists, from the current group.
    connectGuarded(aMovGoods, &QAction::triggered, this, [this] {
        QTreeWidgetItem* item = selectedItem();
        // Asked again because the handler reads the node's id below; a business or fixed node has
        // no group to pass on, and the opener may not be set.
        if (!isGroupNode(item) || !Openers::get().ShowMovCA_Adv)
            return;
        TParamBlnc p;
        InitParamBlnc(p);
        p.id_business = Value(qint64(GetSelBsnID()));
        p.id_CAGroup = nodeObj(item)->id;
        Openers::get().ShowMovCA_Adv(6, p);
    });
    connectGuarded(OrgTreeView, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& p) { PopupMenu->popup(OrgTreeView->viewport()->mapToGlobal(p)); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(OrgTreeView, 1);

    m_changeTimer = new QTimer(this);
    // start() on a running timer begins the delay anew, so quick moves through the tree give one
    // signal. With a delay of 300 ms, moves at 0, 100 and 200 ms emit selectionChanged once, at
    // 500 ms.
    m_changeTimer->setSingleShot(true);
    m_changeTimer->setInterval(changeDelayMs);
    connectGuarded(m_changeTimer, &QTimer::timeout, this, &TfCAGroupList::selectionChanged);
    connectGuarded(OrgTreeView, &QTreeWidget::currentItemChanged, this, [this, changeDelayMs] {
        updateImages();
        OrgTreeViewChange();
        // Without a delay the signal goes out directly, inside the change itself, and not on a
        // later turn of the event loop as a timer of 0 ms would do.
        if (changeDelayMs == 0)
            Q_EMIT selectionChanged();
        else
            m_changeTimer->start();
    });

    connectGuarded(OrgTreeView, &QTreeWidget::itemDoubleClicked, this, &TfCAGroupList::nodeActivated);

    connectGuarded(aNew, &QAction::triggered, this, &TfCAGroupList::newGroup);
    connectGuarded(aProperty, &QAction::triggered, this, &TfCAGroupList::editGroup);
    connectGuarded(aDelete, &QAction::triggered, this, &TfCAGroupList::deleteGroup);
    connectGuarded(aRefreshe, &QAction::triggered, this, &TfCAGroupList::refresh);
    // The tree is still empty here, so no change of the current item has set the actions; this
    // call gives them their starting state.
    OrgTreeViewChange();
}

TfCAGroupList::~TfCAGroupList() {
    clearBusinesses();
}

// The list owns its TBsnObj objects. Clearing it right after the deletion keeps dangling pointers
// out of later reads.
void TfCAGroupList::clearBusinesses() {
    qDeleteAll(m_bsnList);
    m_bsnList.clear();
}

// Rebuilds the whole tree and stores the arguments that refresh() passes again. A business of
// Undefined asks for the user's businesses; any other value, null included, puts the groups of
// that one query at the top level. Every item pointer obtained before the call is invalid
// afterwards.
void TfCAGroupList::Init(const Value& group, const Value& business, const Value& ownFilter, bool readOnly,
                         bool showToolbar, bool showFullList, bool showNoGroup, bool showUndefined,
                         int funcNumber, bool showAllRepr) {
    m_showFullList = showFullList;
    m_showNoGroup = showNoGroup;
    m_showUndefined = showUndefined;
    m_showAllRepr = showAllRepr;
    m_business = business;
    m_ownFilter = ownFilter;
    m_readOnly = readOnly;
    m_showToolbar = showToolbar;
    aNew->setEnabled(!business.isNull() && business.toInt() >= 0);
    ToolBar1->setVisible(showToolbar);

    {
        // Signals stay blocked while the tree is cleared and filled, otherwise the change handler
        // would run on a half-built tree. The block ends with this scope, so that SelectGroup
        // below does reach the handler.
        const QSignalBlocker quiet(OrgTreeView);
        OrgTreeView->setUpdatesEnabled(false);
        try {
            OrgTreeView->clear();
            if (business.isNull() || business.toInt() != Undefined) {
                AddGroups(nullptr, business, ownFilter);
            } else {
                // A funcNumber of -1 means no particular function and is passed on as null.
                DM->LoadBusinesses(m_bsnList, DM->id_User, funcNumber == -1 ? Value() : Value(funcNumber));
                // A single business gets no node of its own; its groups stand at the top level, as
                // when the business was given by the caller.
                if (m_bsnList.size() == 1) {
                    AddGroups(nullptr, m_bsnList.first()->id, ownFilter);
                } else {
                    // The businesses of the function, not every business of the user.
                    for (const TBsnObj* b : std::as_const(m_bsnList)) {
                        auto* item = new QTreeWidgetItem(OrgTreeView, {b->name});
                        item->setData(0, RoleKind, KindBusiness);
                        item->setData(0, RoleId, toVariant(b->id));
                        item->setData(0, RoleName, b->name);
                        AddGroups(item, b->id, ownFilter);
                        item->setExpanded(true);
                    }
                }
            }
        } catch (...) {
            // Painting has to be switched on again before the exception leaves, or the tree would
            // stay frozen after a failed query.
            OrgTreeView->setUpdatesEnabled(true);
            throw;
        }
        OrgTreeView->setUpdatesEnabled(true);
    }
    // One loaded business, a positive group or a positive business is enough for a selection. With
    // group null and business 5, SelectGroup gets null and takes the first top-level node.
    const bool select = m_bsnList.size() == 1 || (!group.isNull() && group.toInt() > 0) ||
                        (!business.isNull() && business.toInt() > 0);
    if (select)
        SelectGroup(group);
    // With no current item the change handler has not run, so icons and actions are brought up to
    // date by hand.
    if (!OrgTreeView->currentItem()) {
        updateImages();
        OrgTreeViewChange();
    }
}

// The count goes into the caption when it is above zero: "Name" with 5 shows as "Name (5)", with 0
// as "Name". RoleName keeps the bare name, from which editGroup and recount() work, so the number
// never gets into a group's name.
QTreeWidgetItem* TfCAGroupList::addNode(QTreeWidgetItem* parent, const TNodeObj& node) {
    const QString caption =
        node.count > 0 ? node.name + QStringLiteral(" (") + QString::number(node.count) + QLatin1Char(')')
                       : node.name;
    auto* item =
        parent ? new QTreeWidgetItem(parent, {caption}) : new QTreeWidgetItem(OrgTreeView, {caption});
    item->setData(0, RoleKind, KindGroupNode);
    item->setData(0, RoleId, node.id);
    item->setData(0, RoleName, node.name);
    item->setData(0, RoleCount, node.count);
    item->setData(0, RoleBusiness, toVariant(node.business));
    item->setData(0, RoleShowInRoot, node.showInRoot);
    return item;
}

// Adds one business's nodes in a fixed order: "no group" first, then the query's groups, then the
// other fixed nodes. SelectGroup relies on that first place. A null parent puts them at the top
// level.
void TfCAGroupList::AddGroups(QTreeWidgetItem* parent, const Value& business, const Value& ownFilter) {
    if (m_showNoGroup)
        addNode(parent, {NoGroup, CaTexts::NodeNoGroup, 0, business, false});
    // The same dataset serves each business in turn, so it is closed before the new parameters are
    // set and opened again with them.
    cdsCAGroup->close();
    cdsCAGroup->setParam(CaTexts::ParReturn, Value());
    cdsCAGroup->setParam(CaTexts::ParBusiness, business);
    cdsCAGroup->setParam(CaTexts::ParIsOwn, ownFilter);
    cdsCAGroup->setParam(CaTexts::ParUser, DM ? DM->id_User : Value());
    cdsCAGroup->open();
    ravel::Field* id = cdsCAGroup->fieldByName(QStringLiteral("id_CAGroup"));
    ravel::Field* cnt = cdsCAGroup->fieldByName(QStringLiteral("Cnt"));
    ravel::Field* name = cdsCAGroup->fieldByName(QStringLiteral("Name"));
    ravel::Field* sir = cdsCAGroup->fieldByName(QStringLiteral("ShowInRoot"));
    for (cdsCAGroup->first(); !cdsCAGroup->eof(); cdsCAGroup->next())
        addNode(parent, {static_cast<int>(id->asInteger()), name->asString(),
                         static_cast<int>(cnt->asInteger()), business, sir->asBoolean()});
    cdsCAGroup->close();
    if (m_showFullList)
        addNode(parent, {FullList, CaTexts::NodeFullList, 0, business, false});
    if (m_showAllRepr)
        addNode(parent, {AllRepr, CaTexts::NodeAllRepr, 0, business, false});
    if (m_showUndefined)
        addNode(parent, {Undefined, CaTexts::NodeUndefined, 0, business, false});
}

// Goes through the tree depth first and returns the first match, or null. Business nodes are
// passed over by nodeObj; their RoleId is a business id and could equal the group id sought.
QTreeWidgetItem* TfCAGroupList::findNode(int id) const {
    for (QTreeWidgetItemIterator it(OrgTreeView); *it; ++it) {
        const auto node = nodeObj(*it);
        if (node && node->id == id)
            return *it;
    }
    return nullptr;
}

// A null group is treated as NoGroup, and both choose the first top-level node, whatever it is. An
// id that is not in the tree leaves the selection as it was.
void TfCAGroupList::SelectGroup(const Value& group) {
    const int id = group.isNull() ? NoGroup : static_cast<int>(group.toInt());
    QTreeWidgetItem* item = nullptr;
    if (id == NoGroup)
        item = OrgTreeView->topLevelItemCount() > 0 ? OrgTreeView->topLevelItem(0) : nullptr;
    else
        item = findNode(id);
    if (!item)
        return;
    // Sets off the change handler, so icons, actions and selectionChanged follow from here.
    OrgTreeView->setCurrentItem(item);
    item->setSelected(true);
    OrgTreeView->scrollToItem(item);
}

// Returns a copy built from the roles, which stays valid after the item is deleted. Empty for a
// null item and for a business node, so callers need no check of their own before it.
std::optional<TfCAGroupList::TNodeObj> TfCAGroupList::nodeObj(const QTreeWidgetItem* item) {
    if (!item || item->data(0, RoleKind).toInt() != KindGroupNode)
        return std::nullopt;
    return TNodeObj{item->data(0, RoleId).toInt(), item->data(0, RoleName).toString(),
                    item->data(0, RoleCount).toInt(), fromVariant(item->data(0, RoleBusiness)),
                    item->data(0, RoleShowInRoot).toBool()};
}

std::optional<TBsnObj> TfCAGroupList::bsnObj(const QTreeWidgetItem* item) {
    if (!item || item->data(0, RoleKind).toInt() != KindBusiness)
        return std::nullopt;
    return TBsnObj(fromVariant(item->data(0, RoleId)), item->data(0, RoleName).toString());
}

// True for a real group alone: neither business nodes nor the fixed nodes pass.
bool TfCAGroupList::isGroupNode(const QTreeWidgetItem* item) {
    const auto node = nodeObj(item);
    return node && !isFixedId(node->id);
}

QTreeWidgetItem* TfCAGroupList::selectedItem() const {
    return OrgTreeView->currentItem();
}

// With nothing or a business node selected the answer is FullList, so callers get an id in every
// case.
Value TfCAGroupList::GetSelectedGroupId() const {
    const auto node = nodeObj(selectedItem());
    return Value(node ? node->id : FullList);
}

QString TfCAGroupList::GetSelectedGroupName() const {
    const auto node = nodeObj(selectedItem());
    return node ? node->name : QString();
}

// The selected node decides: a group node gives the business it was loaded for, a business node
// its own id. Without a selection the business passed to Init is used.
int TfCAGroupList::GetSelBsnID() const {
    QTreeWidgetItem* item = selectedItem();
    if (!item)
        return static_cast<int>(m_business.toInt());
    if (const auto node = nodeObj(item))
        return static_cast<int>(node->business.toInt());
    if (const auto bsn = bsnObj(item))
        return static_cast<int>(bsn->id.toInt());
    return 0;
}

// Sets the actions from the current item; it has to run after each change of selection and after a
// rebuild that leaves nothing selected.
void TfCAGroupList::OrgTreeViewChange() {
    QTreeWidgetItem* item = selectedItem();
    const bool group = isGroupNode(item);
    aProperty->setEnabled(group);
    // A group is offered for deletion when its stored count is 0: one shown as "Name (3)" can be
    // opened but not deleted. The count is as fresh as the last Init or recount().
    aDelete->setEnabled(group && nodeObj(item)->count == 0);
    aNew->setEnabled(item != nullptr);
    aRefreshe->setEnabled(item != nullptr);
    aMovGoods->setEnabled(group && Openers::get().ShowMovCA_Adv.isSet());
}

// Gives 4 for a business, 3 for a fixed node, 1 for the current group and 0 for other groups;
// updateImages turns these numbers into icons and must know each of them.
int TfCAGroupList::OrgTreeViewGetImageIndex(const QTreeWidgetItem* item) const {
    const auto node = nodeObj(item);
    if (!node)
        return 4;
    if (isFixedId(node->id))
        return 3;
    return item == selectedItem() ? 1 : 0;
}

void TfCAGroupList::updateImages() {
    QStyle* st = style();
    // All nodes are gone through because two change at once: the new current group opens its
    // folder and the former one has to close it.
    for (QTreeWidgetItemIterator it(OrgTreeView); *it; ++it) {
        QStyle::StandardPixmap pm = QStyle::SP_DirClosedIcon;
        switch (OrgTreeViewGetImageIndex(*it)) {
        case 1:
            pm = QStyle::SP_DirOpenIcon;
            break;
        case 3:
            pm = QStyle::SP_FileDialogListView;
            break;
        case 4:
            pm = QStyle::SP_ComputerIcon;
            break;
        default:
            break;
        }
        (*it)->setIcon(0, st->standardIcon(pm));
    }
}

// Decides both the cursor during a drag and the drop itself. The list needs an open, non-empty
// dataset, as its current record is read below.
bool TfCAGroupList::OrgTreeViewDragOver(QTreeWidgetItem* target, TfCntrAgentList* source) const {
    if (!source || !source->counterparties().active() || source->counterparties().isEmpty())
        return false;
    const auto node = nodeObj(target);
    // Of the fixed nodes NoGroup alone takes a drop, which removes the counterparty from its
    // group; the others are views without a group behind them.
    if (!node || (node->id != NoGroup && isFixedId(node->id)))
        return false;
    // A counterparty can be moved within its own business only, so the target's business must
    // equal that of the current record.
    return node->business.toInt() ==
           source->counterparties().fieldByName(QStringLiteral("id_business"))->asInteger();
}

// Checks again through OrgTreeViewDragOver, since the drop runs later than the last drag move.
// Moves the list's current counterparty, one record, and writes NoGroup as a null group. The tree
// is reread for the new counts when the model reports success.
bool TfCAGroupList::OrgTreeViewDragDrop(QTreeWidgetItem* target, TfCntrAgentList* source) {
    if (!OrgTreeViewDragOver(target, source))
        return false;
    const auto node = nodeObj(target);
    if (!m_model.moveToGroup({source->counterparties().fieldByName(QStringLiteral("id_ContrAgent"))->value()},
                             node->id == NoGroup ? Value() : Value(node->id)))
        return false;
    refresh();
    return true;
}

bool TfCAGroupList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == OrgTreeView->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Enter and move events both derive from QDropEvent, so the cast gives position and
            // source for either.
            auto* e = static_cast<QDropEvent*>(event);
            QTreeWidgetItem* target = OrgTreeView->itemAt(e->position().toPoint());
            if (OrgTreeViewDragOver(target, listOf(e->source())))
                e->acceptProposedAction();
            else
                e->ignore();
            // Returning true keeps the tree's own drag handling from running and overriding the
            // answer just given.
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            QTreeWidgetItem* target = OrgTreeView->itemAt(e->position().toPoint());
            TfCntrAgentList* source = listOf(e->source());
            e->acceptProposedAction();
            // After the drag's own event loop has ended.
            QPointer<TfCntrAgentList> guard(source);
            // The target is carried as an id and looked up again by findNode, because an item
            // pointer could be stale if the tree is rebuilt in between.
            const int id = nodeObj(target) ? nodeObj(target)->id : 0;
            QTimer::singleShot(0, this, [this, guard, id] {
                if (guard)
                    OrgTreeViewDragDrop(findNode(id), guard);
            });
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The business is that of the selected node, so the group lands where the user stands. If the name
// dialog is cancelled, nothing is written.
void TfCAGroupList::newGroup() {
    DM->CheckRight(ravel::func::WaresArchiving, Value());
    QString name;
    bool showInRoot = false;
    if (!inputGroupName()(CapCAGroup, name, showInRoot))
        return;
    const Value id = m_model.addGroup(Value(GetSelBsnID()), name, showInRoot);
    // The new node exists only after the tree has been rebuilt, so refresh() has to come before
    // the selection.
    refresh();
    SelectGroup(id);
}

void TfCAGroupList::editGroup() {
    DM->CheckRight(ravel::func::WaresArchiving, Value());
    // A copy of the node's data; name and showInRoot start the dialog with the present values, the
    // name without its count.
    const auto node = nodeObj(selectedItem());
    if (!node || isFixedId(node->id))
        return;
    QString name = node->name;
    bool showInRoot = node->showInRoot;
    if (!inputGroupName()(CapCAGroup, name, showInRoot))
        return;
    m_model.editGroup(Value(GetSelBsnID()), node->id, name, showInRoot);
    refresh();
}

// Asks with No as the default button, so a hasty Enter deletes nothing.
void TfCAGroupList::deleteGroup() {
    QTreeWidgetItem* item = selectedItem();
    const auto node = nodeObj(item);
    if (!node || isFixedId(node->id))
        return;
    const QString text = QStringLiteral("Удалить группу \"") + node->name + QStringLiteral("\"?");
    if (ravel::DialogService::show(ravel::MessageKind::Warning, CaTexts::CapConfirmDelete, text,
                                   ravel::MessageButton::Yes | ravel::MessageButton::No,
                                   ravel::MessageButton::No) != ravel::MessageButton::Yes)
        return;
    m_model.deleteGroup(node->id);
    // Comes after the model's deletion, so an exception there leaves the node in the tree.
    // Deleting an item takes it out of the tree, and the rest stays as it is without a reread.
    delete item;
}

// Rereads the counts in two passes: first into a table by business and group, then from the table
// into the nodes. No item is created or destroyed, so selection, expansion and scroll position
// survive, unlike with refresh().
void TfCAGroupList::recount() {
    QHash<QPair<qint64, int>, int> counts; // (business, group) -> count
    QSet<qint64> read;
    for (QTreeWidgetItemIterator it(OrgTreeView); *it; ++it) {
        if ((*it)->data(0, RoleKind).toInt() != KindGroupNode)
            continue;
        const Value business = fromVariant((*it)->data(0, RoleBusiness));
        // One query serves all nodes of a business: two businesses with ten groups each cost two
        // queries, not twenty. Nodes with a null business start none.
        if (business.isNull() || read.contains(business.toInt()))
            continue;
        read.insert(business.toInt());
        cdsCAGroup->close();
        cdsCAGroup->setParam(CaTexts::ParReturn, Value());
        cdsCAGroup->setParam(CaTexts::ParBusiness, business);
        cdsCAGroup->setParam(CaTexts::ParIsOwn, m_ownFilter);
        cdsCAGroup->setParam(CaTexts::ParUser, DM ? DM->id_User : Value());
        cdsCAGroup->open();
        ravel::Field* id = cdsCAGroup->fieldByName(QStringLiteral("id_CAGroup"));
        ravel::Field* cnt = cdsCAGroup->fieldByName(QStringLiteral("Cnt"));
        for (cdsCAGroup->first(); !cdsCAGroup->eof(); cdsCAGroup->next())
            counts.insert({business.toInt(), static_cast<int>(id->asInteger())},
                          static_cast<int>(cnt->asInteger()));
        cdsCAGroup->close();
    }
    for (QTreeWidgetItemIterator it(OrgTreeView); *it; ++it) {
        QTreeWidgetItem* item = *it;
        if (item->data(0, RoleKind).toInt() != KindGroupNode)
            continue;
        const Value business = fromVariant(item->data(0, RoleBusiness));
        const QPair<qint64, int> key{business.isNull() ? -1 : business.toInt(),
                                     item->data(0, RoleId).toInt()};
        // Fixed nodes and groups the query did not return have no entry, and they keep their
        // caption and stored count.
        if (!counts.contains(key))
            continue;
        const int count = counts.value(key);
        const QString name = item->data(0, RoleName).toString();
        // The stored count has to change together with the caption, since OrgTreeViewChange reads
        // it to decide on aDelete.
        item->setData(0, RoleCount, count);
        item->setText(0, count > 0 ? name + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')')
                                   : name);
    }
}

void TfCAGroupList::refresh() {
    // Taken before Init clears the tree. The id outlives the rebuild while the item does not; a
    // business node or no selection is passed as Undefined.
    const auto node = nodeObj(selectedItem());
    Init(Value(node ? node->id : Undefined), m_business, m_ownFilter, m_readOnly, m_showToolbar, true, true,
         true, -1, true);
}

#include "moc_TfCAGroupList.cpp"
