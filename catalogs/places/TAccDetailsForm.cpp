#include "catalogs/places/TAccDetailsForm.h"

#include "catalogs/base/CatalogWidgets.h"
#include "common/Names.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

using namespace ravel;

TAccDetailsForm::TAccDetailsForm(QWidget* parent) : TDetailForm(parent) {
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
    addBusinessField(QStringLiteral("Бизнес:"));
    auto* row = new QWidget(this);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    GroupEdit = new QLineEdit(row);
    GroupEdit->setObjectName(QStringLiteral("GroupEdit"));
    GroupEdit->setReadOnly(true);
    GroupButton = new QToolButton(row);
    GroupButton->setText(QStringLiteral("..."));
    l->addWidget(GroupEdit, 1);
    l->addWidget(GroupButton);
    fields->addRow(QStringLiteral("Группа:"), row);
    cbNeedSend = new QCheckBox(QStringLiteral("Передавать в удаленные базы:"), this);
    cbShowInRoot = new QCheckBox(QStringLiteral("Отображать в первом уровне баланса"), this);
    DisabledCheckBox = new QCheckBox(QStringLiteral("Удалить:"), this);
    DisabledCheckBox->setVisible(false);
    fields->addRow(cbNeedSend);
    fields->addRow(cbShowInRoot);
    connect(GroupButton, &QToolButton::clicked, this, &TAccDetailsForm::GroupButtonClick);
    addRequired(BusinessEdit, QStringLiteral("Бизнес"));
    addRequired(NameEdit, QStringLiteral("Название"));
    NameEdit->setFocus();
}

void TAccDetailsForm::LoadData() {
    QString bsnName;
    DM->GetBsnName(business, bsnName);
    showBusiness(bsnName);
    const bool existing = !id.isNull() && id.toInt() != -1;
    if (existing) {
        ClientDataSet rec;
        rec.setProvider(DM->rsCA, names::provider::dsGetAccInfo);
        rec.setParam(QStringLiteral("CallType"), 1);
        rec.setParam(QStringLiteral("Id"), id);
        rec.open();
        auto text = [&](const char* f) { return rec.fieldByName(QLatin1String(f))->value().toString(); };
        auto flag = [&](const char* f) {
            const Value v = rec.fieldByName(QLatin1String(f))->value();
            return !v.isNull() && v.toBool();
        };
        if (!rec.isEmpty()) {
            NameEdit->setText(text("Name"));
            BankEdit->setText(text("Bank"));
            PrsnAccNameEdit->setText(text("PrsnAccName"));
            CorrAccNameEdit->setText(text("CorrAccName"));
            INNEdit->setText(text("INN"));
            BIKEdit->setText(text("BIK"));
            showBusiness(text("BusinessName"));
            business = rec.fieldByName(QStringLiteral("id_Business"))->value();
            DisabledCheckBox->setChecked(flag("Disabled"));
            cbNeedSend->setChecked(flag("NeedSend"));
            cbShowInRoot->setChecked(flag("ShowInRoot"));
            group = rec.fieldByName(QStringLiteral("id_Acc_Group"))->value();
        }
    } else {
        cbNeedSend->setChecked(true);
    }
    ClientDataSet groups;
    groups.setProvider(DM->rsCA, names::provider::dsAccGroup);
    groups.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    groups.setParam(QStringLiteral("@id_business"), business);
    groups.open();
    if (!group.isNull() && groups.locate(QStringLiteral("id_Group"), group)) {
        GroupEdit->setText(groups.fieldByName(QStringLiteral("Name"))->value().toString());
        if (existing)
            group = groups.fieldByName(QStringLiteral("id_Group"))->value();
    }
    lockBusinessIfSet();
}

void TAccDetailsForm::GroupButtonClick() {
    const auto& choose = Openers::get().SelectUnGroup;
    if (!choose)
        return;
    Value chosen = group.isNull() ? Value(-1) : group;
    QString name;
    if (!choose(10, business, chosen, name, false, true, -1))
        return;
    group = chosen;
    GroupEdit->setText(name);
}

bool TAccDetailsForm::SaveData() {
    const Value sentGroup = !group.isNull() && group.toInt() > 0 ? group : Value(-1);
    QVector<Value> args{id,
                        NameEdit->text(),
                        BankEdit->text(),
                        business.isNull() ? Value(-1) : Value(business.toInt()),
                        PrsnAccNameEdit->text(),
                        CorrAccNameEdit->text(),
                        INNEdit->text(),
                        BIKEdit->text(),
                        DisabledCheckBox->isChecked(),
                        cbNeedSend->isChecked(),
                        sentGroup,
                        cbShowInRoot->isChecked()};
    const Value answer = DM->rsCA->call(names::method::Acc_Edit, args);
    // A refused save keeps the form open with what the user typed, instead of handing back -1 as an id.
    if (answer.isNull() || answer.toInt() <= 0) {
        DialogService::error(TxtSaveRefused, {}, this);
        return false;
    }
    if (id.isNull() || id.toInt() == -1)
        id = answer;
    return true;
}
