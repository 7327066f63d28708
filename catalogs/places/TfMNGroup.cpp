#include "catalogs/places/TfMNGroup.h"

#include "catalogs/base/TFrmuInputQuery_Grp.h"
#include "common/Names.h"

using namespace ravel;

TfMNGroup::TfMNGroup(QWidget* parent) : TfGroupTree(parent, 2, names::provider::dsMNGroup) {
    setObjectName(QStringLiteral("fMNGroup1"));
    assemble({aNew, aProperty, aDelete, aRefreshe}, {aNew, aDelete, nullptr, aProperty});
    OrgTreeViewChange();
}

bool TfMNGroup::askNew(QString& name, bool& showInRoot, Value&, const Value&) {
    return InputGroupName(CapGroup, name, showInRoot);
}

bool TfMNGroup::askEdit(QString& name, bool& showInRoot, Value&) {
    return InputGroupName(CapGroup, name, showInRoot);
}
