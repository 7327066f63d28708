/*
 * Edits one account, moving its data between the widgets and an AccRecord that the model loads and
 * saves. The opener sets id, business and group first, since LoadData reads them to tell a new
 * account from a stored one. Business and group are kept as members, because their fields show
 * only names. SaveData puts the members and the typed texts together again.
 */
#include "catalogs/places/TAccDetailsForm.h"

#include "catalogs/base/CatalogWidgets.h"
#include "catalogs/places/PlaceFlagBoxes.h"
#include "catalogs/places/model/PlaceKind.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "platform/ui/editors/DigitsOnly.h"
#include "platform/ui/GuardedSlot.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

using namespace ravel;

// The model is bound to the global DM here, so DM must be set before a form is created.
TAccDetailsForm::TAccDetailsForm(QWidget* parent) : TDetailForm(parent), m_model(*DM) {
    NameEdit = lineEdit(this, "NameEdit", 50);
    BankEdit = lineEdit(this, "BankEdit", 50);
    PrsnAccNameEdit = lineEdit(this, "PrsnAccNameEdit", 20);
    CorrAccNameEdit = lineEdit(this, "CorrAccNameEdit", 20);
    INNEdit = lineEdit(this, "INNEdit", 20);
    BIKEdit = lineEdit(this, "BIKEdit", 20);
    fields->addRow(QStringLiteral("Название:"), NameEdit);
    fields->addRow(QStringLiteral("Банк:"), BankEdit);
    fields->addRow(QStringLiteral("Расч. счет:"), PrsnAccNameEdit);
    fields->addRow(QStringLiteral("Корр. счет:"), CorrAccNameEdit);
    fields->addRow(QStringLiteral("ИНН:"), INNEdit);
    fields->addRow(QStringLiteral("БИК:"), BIKEdit);
    // Account numbers and codes are numbers of a fixed kind: digits alone.
    DigitsOnly::attach(PrsnAccNameEdit, QStringLiteral("Расч. счет"));
    DigitsOnly::attach(CorrAccNameEdit, QStringLiteral("Корр. счет"));
    DigitsOnly::attach(INNEdit, QStringLiteral("ИНН"));
    DigitsOnly::attach(BIKEdit, QStringLiteral("БИК"));
    addBusinessField(QStringLiteral("Бизнес:"));
    auto* row = new QWidget(this);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    GroupEdit = new QLineEdit(row);
    GroupEdit->setObjectName(QStringLiteral("GroupEdit"));
    // The field shows a name that belongs to the group member, so typing is barred and the group
    // changes only through the button.
    GroupEdit->setReadOnly(true);
    GroupButton = new QToolButton(row);
    GroupButton->setObjectName(QStringLiteral("GroupButton"));
    GroupButton->setText(QStringLiteral("..."));
    l->addWidget(GroupEdit, 1);
    l->addWidget(GroupButton);
    fields->addRow(QStringLiteral("Группа:"), row);
    flags.create(this, fields);
    connectGuarded(GroupButton, &QToolButton::clicked, this, &TAccDetailsForm::GroupButtonClick);
    addRequired(BusinessEdit, QStringLiteral("Бизнес"));
    addRequired(NameEdit, QStringLiteral("Название"));
    NameEdit->setFocus();
}

void TAccDetailsForm::LoadData() {
    QString bsnName;
    DM->GetBsnName(business, bsnName);
    // The name of the opener's business is shown first. A loaded record replaces it with its own
    // business below.
    showBusiness(bsnName);
    // Both Null and -1 mean a new account, while an id such as 25 is loaded.
    const bool existing = !id.isNull() && id.toInt() != -1;
    AccRecord rec;
    rec.id = id;
    rec.business = business;
    rec.group = group;
    if (existing) {
        // Fields and members are overwritten only when the load succeeds.
        if (m_model.load(rec)) {
            NameEdit->setText(rec.name);
            BankEdit->setText(rec.bank);
            PrsnAccNameEdit->setText(rec.prsnAccName);
            CorrAccNameEdit->setText(rec.corrAccName);
            INNEdit->setText(rec.inn);
            BIKEdit->setText(rec.bik);
            showBusiness(rec.businessName);
            business = rec.business;
            flags.show(rec);
            group = rec.group;
        }
    } else {
        flags.showNew();
    }
    // No name returned leaves the text of GroupEdit as it is.
    if (const std::optional<QString> name = m_model.groupName(rec, existing))
        GroupEdit->setText(*name);
    group = rec.group;
    lockBusinessIfSet();
}

void TAccDetailsForm::GroupButtonClick() {
    const auto& choose = Openers::get().SelectUnGroup;
    // The chooser is registered by other code. While it is unset, the button does nothing.
    if (!choose)
        return;
    // The chooser works on a copy, so a cancel leaves the form's group unchanged. A Null group is
    // passed as -1.
    Value chosen = group.isNull() ? Value(-1) : group;
    QString name;
    // Kind 10 asks for account groups. The full list is not offered, since it is a view and no
    // group an account could be put in, but "no group" is.
    if (!choose(10, business, chosen, name, false, true, -1))
        return;
    group = chosen;
    GroupEdit->setText(name);
}

// The digit fields are checked before the record is built, so the first field that fails ends the
// save with nothing sent to the server.
bool TAccDetailsForm::SaveData() {
    // A value stored before the rule is refused as a typed one.
    for (QLineEdit* digits : {PrsnAccNameEdit, CorrAccNameEdit, INNEdit, BIKEdit})
        if (!DigitsOnly::check(digits))
            return false;
    AccRecord rec;
    rec.id = id;
    rec.name = NameEdit->text();
    rec.bank = BankEdit->text();
    rec.business = business;
    rec.prsnAccName = PrsnAccNameEdit->text();
    rec.corrAccName = CorrAccNameEdit->text();
    rec.inn = INNEdit->text();
    rec.bik = BIKEdit->text();
    flags.take(rec);
    rec.group = group;
    // A refused save keeps the form open with what the user typed.
    if (!m_model.save(rec)) {
        // nameTaken is asked right after the refused save, while it still describes that attempt.
        showPlaceSaveRefused(this, m_model.nameTaken(), PlaceKind::accounts(), rec.name);
        NameEdit->setFocus();
        return false;
    }
    // The id is taken over only after success. After a refusal the form keeps its old id, so a new
    // account is sent as new again on the next attempt.
    id = rec.id;
    return true;
}

#include "moc_TAccDetailsForm.cpp"
