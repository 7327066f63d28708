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
    NameEdit->setMaxLength(100);
    cbVisible = new QCheckBox(QStringLiteral("Видимый"), this);
    cbNeedSend = new QCheckBox(QStringLiteral("Передавать"), this);
    layout->addRow(QStringLiteral("Название"), NameEdit);
    layout->addRow(cbVisible);
    layout->addRow(cbNeedSend);
    layout->addRow(OkCancelButtons(this, QStringLiteral("OK")));
    NameEdit->setFocus();
}

void TExtDataName::accept() {
    if (NameEdit->text().isEmpty()) {
        DialogService::show(
            MessageKind::Error, QStringLiteral("Не введены данные"), QStringLiteral("Не введено название"),
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel, MessageButton::None, this);
        NameEdit->setFocus();
        return;
    }
    QDialog::accept();
}

bool EditExtDataName(QString& name, bool& visible, bool& passedOn) {
    TExtDataName dialog;
    dialog.NameEdit->setText(name);
    dialog.cbVisible->setChecked(visible);
    dialog.cbNeedSend->setChecked(passedOn);
    if (runModal(dialog) != QDialog::Accepted)
        return false;
    name = dialog.NameEdit->text();
    visible = dialog.cbVisible->isChecked();
    passedOn = dialog.cbNeedSend->isChecked();
    return true;
}
