#include "catalogs/places/TMeasureDetailForm.h"

#include "common/Names.h"
#include "core/TDM.h"
#include "core/qdMyFunc.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DialogService.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QToolButton>

using namespace ravel;

TMeasureDetailForm::TMeasureDetailForm(QWidget* parent) : TDetailForm(parent) {
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setMaxLength(50);
    ShortNameEdit = new QLineEdit(this);
    ShortNameEdit->setObjectName(QStringLiteral("ShortNameEdit"));
    ShortNameEdit->setMaxLength(10);
    fields->addRow(QStringLiteral("Наименование:"), NameEdit);
    fields->addRow(QStringLiteral("Кратк. наименование:"), ShortNameEdit);

    // Kept for the save; the dialog offers no way to edit them.
    hiddenPanel = new QWidget(this);
    auto* hidden = new QFormLayout(hiddenPanel);
    KoefEdit = new QDoubleSpinBox(hiddenPanel);
    KoefEdit->setDecimals(9);
    KoefEdit->setRange(0, 1e12);
    KoefEdit->setValue(1);
    hidden->addRow(QStringLiteral("Коэффициент:"), KoefEdit);
    BaseEdit = new QLineEdit(hiddenPanel);
    BaseEdit->setReadOnly(true);
    BaseButton = new QToolButton(hiddenPanel);
    BaseButton->setText(QStringLiteral("..."));
    hidden->addRow(QStringLiteral("Базовая ед. изм.:"), BaseEdit);
    DisabledCheckBox = new QCheckBox(QStringLiteral("Заблокировано:"), hiddenPanel);
    hidden->addRow(DisabledCheckBox);
    OKEIEdit = new QLineEdit(hiddenPanel);
    OKEIEdit->setMaxLength(10);
    hidden->addRow(QStringLiteral("Код по ОКЕИ"), OKEIEdit);
    addBusinessField(QStringLiteral("Бизнес:"));
    BusinessEdit->parentWidget()->setVisible(false);
    if (QWidget* label = fields->labelForField(BusinessEdit->parentWidget()))
        label->setVisible(false);
    hiddenPanel->setVisible(false);
    bodyLayout()->insertWidget(1, hiddenPanel);
    addRequired(NameEdit, QStringLiteral("Наименование"));
    NameEdit->setFocus();
}

void TMeasureDetailForm::LoadData() {
    QPalette p = BaseEdit->palette();
    p.setColor(QPalette::Base, palette().color(QPalette::Inactive, QPalette::Window));
    BaseEdit->setPalette(p);
    if (baseMeasure.isNull())
        DisableControlTree(KoefEdit);
    if (!id.isNull() && id.toInt() != -1) {
        ClientDataSet rec;
        rec.setProvider(DM->rsCA, names::provider::dsGetMeasure);
        rec.setParam(QStringLiteral("Id"), id);
        rec.setParam(QStringLiteral("CallType"), 1);
        rec.open();
        if (!rec.isEmpty()) {
            auto value = [&](const char* f) { return rec.fieldByName(QLatin1String(f))->value(); };
            NameEdit->setText(value("Name").toString());
            ShortNameEdit->setText(value("ShortName").toString());
            BaseEdit->setText(value("BaseName").toString());
            baseMeasure = value("id_BaseMeasure");
            KoefEdit->setValue(value("Koef").isNull() ? 1.0 : value("Koef").toDouble());
            DisabledCheckBox->setChecked(!value("Disabled").isNull() && value("Disabled").toBool());
            OKEIEdit->setText(value("OKEI").toString());
            const Value bsn = value("id_Business");
            if (!bsn.isNull() && bsn.toInt() != 0)
                business = bsn;
        }
    }
}

bool TMeasureDetailForm::SaveData() {
    const bool adding = id.isNull() || id.toInt() == -1;
    QVector<Value> args{adding ? 0 : 1,  id,       NameEdit->text(),  ShortNameEdit->text(),
                        baseMeasure,     business, KoefEdit->value(), DisabledCheckBox->isChecked(),
                        OKEIEdit->text()};
    const Value answer = DM->rsCA->call(names::method::SetMeasureDetail, args);
    // A refused save keeps the dialog open; nothing is tied to a business then.
    if (answer.isNull() || answer.toInt() <= 0) {
        DialogService::error(TxtSaveRefused, {}, this);
        return false;
    }
    const QString businesses = QString::number(business.isNull() ? -1 : business.toInt()) + QLatin1Char(',');
    QVector<Value> link{answer, businesses};
    DM->rsCA->call(names::method::SetMeasureBusiness, link);
    id = answer;
    return true;
}
