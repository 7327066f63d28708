/*
 * Sets up the warehouse group tree from the kind's group provider and adds the extended movement
 * action to its menu. Creating and editing share one name dialog.
 */
#include "catalogs/places/TfWHGroup.h"

#include "catalogs/base/TFrmuInputQuery_Grp.h"
#include "catalogs/places/model/PlaceKind.h"
#include "platform/ui/GuardedSlot.h"

#include <QAction>

using namespace ravel;

TfWHGroup::TfWHGroup(QWidget* parent)
    : TfGroupTree(parent, PlaceKind::wareHouses().groupKind, PlaceKind::wareHouses().groupProvider) {
    setObjectName(QStringLiteral("fWHGroup1"));
    // Created before assemble, whose list copies the pointer as it stands then.
    m_actions.aArc = new QAction(QStringLiteral("Движение по складам - расширенное"), this);
    m_actions.aArc->setObjectName(QStringLiteral("aArc"));
    connectGuarded(m_actions.aArc, &QAction::triggered, this, &TfGroupTree::ArcExecute);
    assemble({m_actions.aNew, m_actions.aProperty, m_actions.aDelete, m_actions.aRefreshe},
             {m_actions.aNew, m_actions.aDelete, nullptr, m_actions.aArc, nullptr, m_actions.aProperty});
    OrgTreeViewChange();
}

// The requested parent is ignored and parent is left as it came, since the groups are flat.
bool TfWHGroup::askNew(QString& name, bool& showInRoot, Value&, const Value&) {
    return InputGroupName(CapGroup, name, showInRoot);
}

bool TfWHGroup::askEdit(QString& name, bool& showInRoot, Value&) {
    return InputGroupName(CapGroup, name, showInRoot);
}

#include "moc_TfWHGroup.cpp"
