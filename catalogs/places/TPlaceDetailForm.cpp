#include "catalogs/places/TPlaceDetailForm.h"

#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace ravel;

TPlaceDetailForm::TPlaceDetailForm(QWidget* parent, Kind kind)
    : TDetailForm(parent), m_kind(std::move(kind)) {
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setMaxLength(50);
    AddrEdit = new QPlainTextEdit(this);
    AddrEdit->setObjectName(QStringLiteral("AddrEdit"));
    fields->addRow(QStringLiteral("Наименование:"), NameEdit);
    fields->addRow(QStringLiteral("Адрес:"), AddrEdit);
    addBusinessField(QStringLiteral("Бизнес:"));
    GroupCombo = new QComboBox(this);
    GroupCombo->setObjectName(QStringLiteral("GroupCombo"));
    GroupCombo->setMaxVisibleItems(8);
    fields->addRow(QStringLiteral("Группа:"), GroupCombo);
    cbNeedSend = new QCheckBox(QStringLiteral("Передавать в удаленные базы:"), this);
    cbShowInRoot = new QCheckBox(QStringLiteral("Отображать в первом уровне баланса"), this);
    DisabledCheckBox = new QCheckBox(QStringLiteral("Удалить:"), this);
    DisabledCheckBox->setVisible(false);
    fields->addRow(cbNeedSend);
    fields->addRow(cbShowInRoot);
    addRequired(BusinessEdit, QStringLiteral("Бизнес"));
    addRequired(NameEdit, QStringLiteral("Наименование"));
    NameEdit->setFocus();
}

void TPlaceDetailForm::LoadData() {
    QString bsnName;
    DM->GetBsnName(business, bsnName);
    showBusiness(bsnName);
    const bool existing = !id.isNull() && id.toInt() > -1;
    if (existing) {
        ClientDataSet rec;
        rec.setProvider(DM->rsCA, m_kind.recordProvider);
        rec.setParam(QStringLiteral("Id"), id);
        rec.open();
        if (!rec.isEmpty()) {
            auto value = [&](const QString& f) { return rec.fieldByName(f)->value(); };
            auto flag = [&](const char* f) {
                const Value v = value(QLatin1String(f));
                return !v.isNull() && v.toBool();
            };
            NameEdit->setText(value(QStringLiteral("Name")).toString());
            // Lines are separated by line feeds; an empty address gives one empty line.
            AddrEdit->setPlainText(value(QStringLiteral("Addr")).toString());
            showBusiness(value(QStringLiteral("BusinessName")).toString());
            business = value(m_kind.businessField);
            DisabledCheckBox->setChecked(flag("Disabled"));
            cbNeedSend->setChecked(flag("NeedSend"));
            cbShowInRoot->setChecked(flag("ShowInRoot"));
            group = value(m_kind.groupField);
        }
    } else {
        cbNeedSend->setChecked(true);
    }
    ClientDataSet groups;
    groups.setProvider(DM->rsCA, m_kind.groupProvider);
    groups.setParam(QStringLiteral("@RETURN_VALUE"), Value());
    groups.setParam(QStringLiteral("@id_business"), business);
    groups.open();
    GroupCombo->clear();
    GroupCombo->addItem(TxtNoGroupItem, QVariant());
    for (groups.first(); !groups.eof(); groups.next())
        GroupCombo->addItem(
            groups.fieldByName(QStringLiteral("Name"))->value().toString(),
            QVariant::fromValue(groups.fieldByName(QStringLiteral("id_Group"))->value().toInt()));
    const int found = group.isNull() ? -1 : GroupCombo->findData(QVariant::fromValue(group.toInt()));
    GroupCombo->setCurrentIndex(found > 0 ? found : 0);
    lockBusinessIfSet();
}

Value TPlaceDetailForm::chosenGroup() const {
    const QVariant d = GroupCombo->currentData();
    return d.isValid() ? Value(d.toLongLong()) : Value();
}

bool TPlaceDetailForm::SaveData() {
    QVector<Value> args{id,
                        NameEdit->text(),
                        business,
                        MemoToText(AddrEdit),
                        DisabledCheckBox->isChecked(),
                        cbNeedSend->isChecked(),
                        chosenGroup(),
                        cbShowInRoot->isChecked()};
    const Value answer = DM->rsCA->call(m_kind.saveMethod, args);
    // A refused save keeps the form open with what the user typed, instead of handing back -1 as an id.
    if (answer.isNull() || answer.toInt() <= 0) {
        DialogService::error(TxtSaveRefused, {}, this);
        return false;
    }
    id = answer;
    return true;
}
