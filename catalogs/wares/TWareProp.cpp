/*
 * Wraps the ware frame in a dialog that guards against losing edits. Initialize prepares the frame
 * and the caption; accept closes only with the frame's consent, and reject asks first when there
 * are changes. Neither stores anything: the caller saves after an accepted dialog and then reads
 * the id, so a Yes in the question on leaving counts as OK.
 */
#include "catalogs/wares/TWareProp.h"

#include "catalogs/wares/TfWareProp.h"
#include "catalogs/wares/uFormApi_Ware.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using ravel::connectGuarded;

TWareProp::TWareProp(QWidget* parent) : QDialog(parent) {
    fWareProp1 = new TfWareProp(this);
    fWareProp1->setObjectName(QStringLiteral("fWareProp1"));
    btnCode = new QPushButton(QStringLiteral("Код"), this);
    btnCode->setObjectName(QStringLiteral("btnCode"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnCode);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fWareProp1, 1);
    layout->addLayout(buttons);
    connectGuarded(btnOK, &QPushButton::clicked, this, &TWareProp::accept);
    // reject is virtual, so this connection ends in TWareProp::reject with its question, as do
    // Escape and the window's close button.
    connectGuarded(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Puts the generated code into the frame's bar code field only; it is stored with the rest of
    // the ware.
    connectGuarded(btnCode, &QPushButton::clicked, this,
                   [this] { fWareProp1->setBarCode(fWareProp1->MakeCode()); });
}

void TWareProp::Initialize(const ravel::Value& category, qint64 id, qint64 business) {
    fWareProp1->focusName();
    // A ware not yet saved, id -1, gets no generated code.
    btnCode->setEnabled(id != -1);
    fWareProp1->Init(category, id, business);
    // The caption reads the ware's name from the frame, so it has to follow Init.
    setWindowTitle(id == -1 ? QStringLiteral("Новый товар")
                            : QStringLiteral("Товар: ") + fWareProp1->wareName());
}

void TWareProp::accept() {
    if (fWareProp1->ConfirmChanges())
        QDialog::accept();
}

void TWareProp::reject() {
    if (!fWareProp1->HasChanges()) {
        QDialog::reject();
        return;
    }
    using ravel::MessageButton;
    switch (ravel::DialogService::show(ravel::MessageKind::Confirmation, TxtConfirmChanges, TxtAskSaveWare,
                                       MessageButton::Yes | MessageButton::No | MessageButton::Cancel,
                                       MessageButton::Cancel, this)) {
    case MessageButton::Yes:
        // Goes through accept() rather than the base method, so ConfirmChanges can still refuse
        // and keep the dialog open.
        accept();
        break;
    case MessageButton::No:
        QDialog::reject();
        break;
    // Cancel leaves the dialog open with the edits untouched.
    default:
        break;
    }
}

bool TWareProp::Save() {
    return fWareProp1->Save();
}

ravel::Value TWareProp::GetID() const {
    return fWareProp1->GetID();
}

#include "moc_TWareProp.cpp"
