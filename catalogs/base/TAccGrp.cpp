#include "catalogs/base/TAccGrp.h"

#include "core/Openers.h"
#include "core/TDM.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace ravel;

TAccGrp::TAccGrp(QWidget* parent) : QDialog(parent), m_groups(*DM, GroupTreeModel::Accounts) {
    auto* form = new QFormLayout(this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    form->addRow(QStringLiteral("Название"), Edit1);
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
    form->addRow(QStringLiteral("Родительская группа"), row);
    cbShowInRoot = new QCheckBox(CapShowInRoot, this);
    cbShowInRoot->setObjectName(QStringLiteral("cbShowInRoot"));
    form->addRow(cbShowInRoot);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TAccGrp::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Button1, &QToolButton::clicked, this, &TAccGrp::Button1Click);
}

void TAccGrp::showParent() {
    if (parentGroup.isNull())
        return;
    const QString name = m_groups.groupName(business, parentGroup);
    if (!name.isEmpty())
        Edit2->setText(name);
}

void TAccGrp::setGroup(const QString& name, bool showInRoot) {
    Edit1->setText(name);
    cbShowInRoot->setChecked(showInRoot);
    Edit1->setFocus();
}

QString TAccGrp::name() const {
    return Edit1->text();
}

bool TAccGrp::showInRoot() const {
    return cbShowInRoot->isChecked();
}

void TAccGrp::Button1Click() {
    const auto& choose = Openers::get().SelectUnGroup;
    if (!choose)
        return;
    Value group = parentGroup.isNull() ? Value(-1) : parentGroup;
    QString name;
    if (!choose(10, business, group, name, false, true, excludedGroup))
        return;
    parentGroup = group;
    Edit2->setText(name);
}

void TAccGrp::accept() {
    if (Edit1->text().isEmpty()) {
        DialogService::error(TxtNoGroupName, {}, this);
        Edit1->setFocus();
        return;
    }
    QDialog::accept();
}

bool InputAccGroup(int excludedGroup, const QString& caption, int business, QString& name, bool& showInRoot,
                   Value& parentGroup) {
    TAccGrp dialog;
    dialog.setWindowTitle(caption);
    dialog.setGroup(name, showInRoot);
    dialog.parentGroup = parentGroup;
    dialog.business = business;
    dialog.excludedGroup = excludedGroup;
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
