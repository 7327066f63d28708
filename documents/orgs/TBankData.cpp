/*
 * Edits one bank account in a modal dialog. ShowBankData copies the caller's entry into the
 * widgets, runs the dialog and copies the widgets back only when it is accepted.
 */
#include "documents/orgs/TBankData.h"

#include "documents/orgs/OrgFields.h"
#include "documents/orgs/model/DocOrgTexts.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/OkCancelRow.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TBankData::TBankData(QWidget* parent) : QDialog(parent), m_placement(this, KeptPlacement::UnderClassName{}) {
    setObjectName(docorgtext::KeyBankData);
    setWindowTitle(docorgtext::CapBankData);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edBank = AddOrgField(this, form, "edBank", QStringLiteral("Банк"), docorgtext::TextSize);
    edBIK = AddOrgField(this, form, "edBIK", QStringLiteral("БИК"), docorgtext::BikDigits);
    edAcc = AddOrgField(this, form, "edAcc", QStringLiteral("Расч. счет"), docorgtext::TextSize);
    edCorrAcc = AddOrgField(this, form, "edCorrAcc", QStringLiteral("Корр. счет"), docorgtext::TextSize);
    // The digit limits come after the edits are made, because they act on existing widgets. The
    // label is passed again so that a refusal can name the field.
    AcceptOrgDigits(edBIK, docorgtext::BikDigits, QStringLiteral("БИК"));
    AcceptOrgDigits(edAcc, docorgtext::TextSize, QStringLiteral("Расч. счет"));
    AcceptOrgDigits(edCorrAcc, docorgtext::TextSize, QStringLiteral("Корр. счет"));
    cbDefault = new QCheckBox(docorgtext::UseAsDefault, this);
    cbDefault->setObjectName(QStringLiteral("cbDefault"));
    form->addRow(cbDefault);
    layout->addLayout(form);
    const ravel::OkCancelRow strip = ravel::OkCancelRow::add(this, layout);
    btnOk = strip.ok;
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = strip.cancel;
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Comes last, when the size hint covers all the rows. The width is at least 420: a hint of 380
    // by 230 gives 420 by 230.
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
}

void TBankData::setEntry(const BankEntry& entry) {
    edBank->setText(entry.Bank);
    edBIK->setText(entry.BIK);
    edAcc->setText(entry.Acc);
    edCorrAcc->setText(entry.CorAcc);
    cbDefault->setChecked(entry.isDefault);
    edBank->setFocus();
}

BankEntry TBankData::entry() const {
    // The values follow the member order of BankEntry, and a change there must be repeated here.
    return {edBank->text(), edBIK->text(), edAcc->text(), edCorrAcc->text(), cbDefault->isChecked()};
}

bool ShowBankData(QWidget* owner, BankEntry& entry) {
    TBankData dialog(owner);
    dialog.setEntry(entry);
    // On cancel the caller's entry stays untouched.
    if (ravel::runModal(dialog) != QDialog::Accepted)
        return false;
    entry = dialog.entry();
    return true;
}

#include "moc_TBankData.cpp"
