/*
 * Builds the account group tree, where groups nest to any depth, and puts the two ways of creating
 * a group into a drop-down button and the context actions. The nodes arrive as a flat list with
 * parent ids; buildNodes turns them into a hierarchy and passes the excluded mark down it.
 * paintNodes later reads that mark to choose the colours, each time the tree reports a change. New
 * and edited groups both go through InputAccGroup, told apart by the id it gets.
 */
#include "catalogs/places/TfAccGroup.h"

#include "catalogs/base/TAccGrp.h"
#include "catalogs/places/model/PlaceKind.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

using namespace ravel;

TfAccGroup::TfAccGroup(QWidget* parent)
    : TfGroupTree(parent, PlaceKind::accounts().groupKind, PlaceKind::accounts().groupProvider) {
    setObjectName(QStringLiteral("fAccGroup1"));
    m_actions.aNew->setText(QStringLiteral("Создать базовую группу"));
    // aNewCh and aArc have to exist before assemble below, since its lists copy the pointers as
    // they stand at that moment.
    m_actions.aNewCh = new QAction(QStringLiteral("Создать группу"), this);
    m_actions.aNewCh->setObjectName(QStringLiteral("aNewCh"));
    connectGuarded(m_actions.aNewCh, &QAction::triggered, this, &TfAccGroup::NewChExecute);
    m_actions.aArc = new QAction(QStringLiteral("Движение по счетам - расширенное"), this);
    m_actions.aArc->setObjectName(QStringLiteral("aArc"));
    connectGuarded(m_actions.aArc, &QAction::triggered, this, &TfGroupTree::ArcExecute);

    pmServiceType = new QMenu(this);
    pmServiceType->addAction(m_actions.aNew);
    pmServiceType->addAction(m_actions.aNewCh);
    pmServiceType->addSeparator();
    pmServiceType->addAction(m_actions.aDelete);
    auto* drop = new QToolButton(ToolBar1);
    drop->setMenu(pmServiceType);
    drop->setObjectName(QStringLiteral("btnServiceType"));
    // InstantPopup makes a click open the menu at once. The button has no default action, so its
    // icon, text and tooltip are borrowed from aNew.
    drop->setPopupMode(QToolButton::InstantPopup);
    drop->setToolButtonStyle(Qt::ToolButtonIconOnly);
    drop->setIcon(m_actions.aNew->icon());
    drop->setText(m_actions.aNew->text());
    drop->setToolTip(m_actions.aNew->text());
    ToolBar1->addWidget(drop);
    assemble({m_actions.aProperty, m_actions.aDelete, m_actions.aRefreshe},
             {m_actions.aNew, m_actions.aNewCh, m_actions.aDelete, nullptr, m_actions.aArc, nullptr,
              m_actions.aProperty});
    connectGuarded(this, &TfGroupTree::changed, this, &TfAccGroup::paintNodes);
    OrgTreeViewChange();
}

void TfAccGroup::NewChExecute() {
    // The selection is read when the action fires, so the id handed on is that of the group
    // selected at that moment.
    NewGroup(GetSelectedGroupId());
}

// Each call scans the whole list for the children of one parent, so siblings keep the order of the
// list. With groups 1 (parent Null), 2 (parent 1) and 3 (parent 9), the Null pass takes 1, the
// pass for 1 takes 2, and 3 is never matched.
void TfAccGroup::buildNodes(QTreeWidgetItem* parent, std::vector<std::unique_ptr<TNodeObj>>& nodes) {
    // Depth first from the base groups; a group whose chain of parents never reaches a base group (a
    // missing parent, a loop) is not shown.
    std::vector<bool> used(nodes.size(), false);
    // A std::function rather than auto, because the lambda calls itself by name.
    std::function<void(QTreeWidgetItem*, const Value&, bool)> addChildren =
        [&](QTreeWidgetItem* under, const Value& parentId, bool parentExcluded) {
            for (size_t i = 0; i < nodes.size(); ++i) {
                if (used[i] || !nodes[i])
                    continue;
                const Value& pid = nodes[i]->parentId;
                // Null is compared apart from the numbers, so a stored parent of 0 does not count
                // as a base group.
                const bool match =
                    parentId.isNull() ? pid.isNull() : (!pid.isNull() && pid.toInt() == parentId.toInt());
                if (!match)
                    continue;
                // Marked before the recursion, so that the deeper scans of the same list pass over
                // this entry.
                used[i] = true;
                // The id and the excluded mark are copied out before the node is moved into the
                // tree, because nodes[i] must not be read after that.
                const int id = nodes[i]->id;
                // The mark only spreads downwards: a group's own mark stays, an unmarked one takes
                // its parent's. If 1 is excluded and 2 lies under 1 and 3 under 2, all three end
                // up excluded.
                if (!nodes[i]->excluded)
                    nodes[i]->excluded = parentExcluded;
                const bool excluded = nodes[i]->excluded;
                QTreeWidgetItem* item = addNode(under, std::move(nodes[i]));
                addChildren(item, Value(id), excluded);
            }
        };
    addChildren(parent, Value(), false);
}

bool TfAccGroup::askNew(QString& name, bool& showInRoot, Value& parent, const Value& requestedParent) {
    // Set before the dialog opens, so that it starts from the requested parent and can replace it.
    // The id 0 stands for a group not yet stored, and a missing business also goes as 0.
    parent = requestedParent;
    const int bsn = m_business.isNull() ? 0 : static_cast<int>(m_business.toInt());
    return InputAccGroup(0, CapGroup, bsn, name, showInRoot, parent);
}

bool TfAccGroup::askEdit(QString& name, bool& showInRoot, Value& parent) {
    const TNodeObj* node = selectedNode();
    const int bsn = m_business.isNull() ? 0 : static_cast<int>(m_business.toInt());
    // The selected group's id tells the dialog which group is edited; with nothing selected it
    // falls back to 0, the same value askNew sends.
    return InputAccGroup(node ? node->id : 0, CapGroup, bsn, name, showInRoot, parent);
}

void TfAccGroup::paintNodes() {
    // The selected node bold while the tree has the focus; excluded groups grey.
    QTreeWidgetItemIterator it(OrgTreeView);
    // Both font and colour are set on each item in every pass, so a node that lost the selection
    // or its excluded mark returns to normal.
    const QColor normal = OrgTreeView->palette().color(QPalette::Text);
    for (; *it; ++it) {
        const TNodeObj* node = nodeOf(*it);
        QFont f = OrgTreeView->font();
        f.setBold(*it == OrgTreeView->currentItem() && OrgTreeView->hasFocus());
        (*it)->setFont(0, f);
        (*it)->setForeground(0, node && node->excluded ? QColor(Qt::gray) : normal);
    }
}

#include "moc_TfAccGroup.cpp"
