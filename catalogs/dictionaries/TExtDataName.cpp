/*
 * Asks for a parameter's name and two flags in a small modal dialog. EditExtDataName fills the
 * fields, runs the dialog and copies the fields back only after OK, which accept lets through only
 * with a name. The caller's own variables serve as both start values and result.
 */
#include "catalogs/dictionaries/TExtDataName.h"

#include "catalogs/base/CatalogWidgets.h"
#include "catalogs/dictionaries/TfExtData.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace ravel;

TExtDataName::TExtDataName(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TExtDataName"));
    setWindowTitle(QStringLiteral("Дополнительный параметр"));
    auto* layout = new QFormLayout(this);
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    // The field itself stops input at 100 characters, so no length check is needed on OK.
    NameEdit->setMaxLength(100);
    cbVisible = new QCheckBox(QStringLiteral("Видимый"), this);
    cbVisible->setObjectName(QStringLiteral("cbVisible"));
    cbNeedSend = new QCheckBox(QStringLiteral("Передавать"), this);
    cbNeedSend->setObjectName(QStringLiteral("cbNeedSend"));
    layout->addRow(QStringLiteral("Название"), NameEdit);
    layout->addRow(cbVisible);
    layout->addRow(cbNeedSend);
    layout->addRow(OkCancelButtons(this, QStringLiteral("OK")));
    NameEdit->setFocus();
}

void TExtDataName::accept() {
    if (NameEdit->text().isEmpty()) {
        // The answer is not looked at: whichever button closes the message, the dialog stays open
        // with the cursor back in the name.
        DialogService::show(
            MessageKind::Error, QStringLiteral("Не введены данные"), QStringLiteral("Не введено название"),
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel, MessageButton::None, this);
        NameEdit->setFocus();
        return;
    }
    QDialog::accept();
}

void TExtDataName::setValues(const QString& name, bool visible, bool passedOn) {
    NameEdit->setText(name);
    cbVisible->setChecked(visible);
    cbNeedSend->setChecked(passedOn);
}

// Copies the fields as they stand; the name is not trimmed.
void TExtDataName::values(QString& name, bool& visible, bool& passedOn) const {
    name = NameEdit->text();
    visible = cbVisible->isChecked();
    passedOn = cbNeedSend->isChecked();
}

// On cancel it answers false and leaves the three arguments as they were. After OK they hold the
// entered values, so a caller can pass them in again and reopen the dialog with what was typed.
bool EditExtDataName(QString& name, bool& visible, bool& passedOn) {
    TExtDataName dialog;
    dialog.setValues(name, visible, passedOn);
    if (runModal(dialog) != QDialog::Accepted)
        return false;
    dialog.values(name, visible, passedOn);
    return true;
}

#include "moc_TExtDataName.cpp"
