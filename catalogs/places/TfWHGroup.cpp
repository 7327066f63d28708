#include "catalogs/places/TfWHGroup.h"

#include "catalogs/base/TFrmuInputQuery_Grp.h"
#include "catalogs/places/model/PlaceKind.h"

#include <QAction>

using namespace ravel;

TfWHGroup::TfWHGroup(QWidget* parent)
    : TfGroupTree(parent, PlaceKind::wareHouses().groupKind, PlaceKind::wareHouses().groupProvider) {
    setObjectName(QStringLiteral("fWHGroup1"));
    aArc = new QAction(QStringLiteral("Движение по складам - расширенное"), this);
    aArc->setObjectName(QStringLiteral("aArc"));
    connect(aArc, &QAction::triggered, this, &TfGroupTree::ArcExecute);
    assemble({aNew, aProperty, aDelete, aRefreshe}, {aNew, aDelete, nullptr, aArc, nullptr, aProperty});
    OrgTreeViewChange();
}

bool TfWHGroup::askNew(QString& name, bool& showInRoot, Value&, const Value&) {
    return InputGroupName(CapGroup, name, showInRoot);
}

bool TfWHGroup::askEdit(QString& name, bool& showInRoot, Value&) {
    return InputGroupName(CapGroup, name, showInRoot);
}
