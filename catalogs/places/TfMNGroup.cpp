/*
 * Sets up the manufacture group tree from the kind's group provider and asks for group names. Both
 * dialogs return only a name and the root flag.
 */
#include "catalogs/places/TfMNGroup.h"

#include "catalogs/base/TFrmuInputQuery_Grp.h"
#include "catalogs/places/model/PlaceKind.h"

using namespace ravel;

TfMNGroup::TfMNGroup(QWidget* parent)
    : TfGroupTree(parent, PlaceKind::manufactures().groupKind, PlaceKind::manufactures().groupProvider) {
    setObjectName(QStringLiteral("fMNGroup1"));
    assemble({m_actions.aNew, m_actions.aProperty, m_actions.aDelete, m_actions.aRefreshe},
             {m_actions.aNew, m_actions.aDelete, nullptr, m_actions.aProperty});
    OrgTreeViewChange();
}

// The parent arguments stay unnamed and untouched, because these groups do not nest.
bool TfMNGroup::askNew(QString& name, bool& showInRoot, Value&, const Value&) {
    return InputGroupName(CapGroup, name, showInRoot);
}

bool TfMNGroup::askEdit(QString& name, bool& showInRoot, Value&) {
    return InputGroupName(CapGroup, name, showInRoot);
}

#include "moc_TfMNGroup.cpp"
