/*
 * Asks for a group's name and a flag, and stays open on OK while the name is empty. InputGroupName
 * fills the dialog through setGroup, runs it and reads the answers back after an accept.
 */
#include "catalogs/base/TFrmuInputQuery_Grp.h"

#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace ravel;

TFrmuInputQuery_Grp::TFrmuInputQuery_Grp(QWidget* parent) : QDialog(parent) {
    form = new QFormLayout(this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    form->addRow(QStringLiteral("Название"), Edit1);
    cbShowInRoot = new QCheckBox(CapShowInRoot, this);
    cbShowInRoot->setObjectName(QStringLiteral("cbShowInRoot"));
    form->addRow(cbShowInRoot);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    // The button box only emits a signal; routing it to the overridden accept is what puts the
    // name check before closing.
    connectGuarded(buttons, &QDialogButtonBox::accepted, this, &TFrmuInputQuery_Grp::accept);
    connectGuarded(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Each control is linked to the one before it, so {a, b} gives the order name, a, b. The links
// have to be made from first to last.
void TFrmuInputQuery_Grp::tabAfterName(std::initializer_list<QWidget*> controls) {
    QWidget* before = Edit1;
    for (QWidget* c : controls) {
        setTabOrder(before, c);
        before = c;
    }
}

void TFrmuInputQuery_Grp::setGroup(const QString& name, bool showInRoot) {
    Edit1->setText(name);
    cbShowInRoot->setChecked(showInRoot);
    Edit1->setFocus();
}

QString TFrmuInputQuery_Grp::name() const {
    return Edit1->text();
}

bool TFrmuInputQuery_Grp::showInRoot() const {
    return cbShowInRoot->isChecked();
}

void TFrmuInputQuery_Grp::accept() {
    if (Edit1->text().isEmpty()) {
        DialogService::error(TxtNoGroupName, {}, this);
        Edit1->setFocus();
        // Leaving before QDialog::accept keeps the dialog open with the flag as the user set it.
        return;
    }
    QDialog::accept();
}

// name and showInRoot carry the starting values in and the answers out; on a cancel both keep what
// the caller passed.
bool InputGroupName(const QString& caption, QString& name, bool& showInRoot) {
    TFrmuInputQuery_Grp dialog;
    dialog.setWindowTitle(caption);
    dialog.setGroup(name, showInRoot);
    if (runModal(dialog) != QDialog::Accepted)
        return false;
    name = dialog.name();
    showInRoot = dialog.showInRoot();
    return true;
}

#include "moc_TFrmuInputQuery_Grp.cpp"
