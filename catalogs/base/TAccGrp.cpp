/*
 * Extends the group name dialog with a parent row: a read-only name field and a button that opens
 * the group chooser. InputAccGroup fills the dialog, runs it modally and copies the results back
 * only on OK, so cancelling leaves the caller's variables untouched. The parent is held as an id
 * in parentGroup; Edit2 only displays its name.
 */
#include "catalogs/base/TAccGrp.h"

#include "core/Openers.h"
#include "core/TDM.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

using namespace ravel;

TAccGrp::TAccGrp(QWidget* parent) : TFrmuInputQuery_Grp(parent), m_groups(*DM, GroupTreeModel::Accounts) {
    auto* row = new QWidget(this);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    Edit2 = new QLineEdit(row);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    Button1 = new QToolButton(row);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setText(QStringLiteral("..."));
    l->addWidget(Edit2, 1);
    l->addWidget(Button1);
    form->insertRow(1, QStringLiteral("Родительская группа"), row);
    tabAfterName({Edit2, Button1});
    connectGuarded(Button1, &QToolButton::clicked, this, &TAccGrp::Button1Click);
}

void TAccGrp::showParent() {
    if (parentGroup.isNull())
        return;
    // An id for which no name is found leaves the field as it was.
    const QString name = m_groups.groupName(business, parentGroup);
    if (!name.isEmpty())
        Edit2->setText(name);
}

void TAccGrp::Button1Click() {
    const auto& choose = Openers::get().SelectUnGroup;
    if (!choose)
        return;
    // The chooser gets local copies, so cancelling it changes neither parentGroup nor the name
    // shown; a Null parent goes in as -1.
    Value group = parentGroup.isNull() ? Value(-1) : parentGroup;
    QString name;
    if (!choose(10, business, group, name, false, true, excludedGroup))
        return;
    parentGroup = group;
    Edit2->setText(name);
}

bool InputAccGroup(int excludedGroup, const QString& caption, int business, QString& name, bool& showInRoot,
                   Value& parentGroup) {
    TAccGrp dialog;
    dialog.setWindowTitle(caption);
    dialog.setGroup(name, showInRoot);
    dialog.parentGroup = parentGroup;
    dialog.business = business;
    dialog.excludedGroup = excludedGroup;
    // The name is looked up by business and parentGroup, so both must be set before this call.
    dialog.showParent();
    if (runModal(dialog) != QDialog::Accepted)
        return false;
    name = dialog.name();
    showInRoot = dialog.showInRoot();
    parentGroup =
        !dialog.parentGroup.isNull() && dialog.parentGroup.toInt() > 0 ? dialog.parentGroup : Value(-1);
    return true;
}

#include "moc_TAccGrp.cpp"
