#include "catalogs/wares/TfWareProp.h"

#include "catalogs/wares/uFormApi_Ware.h"
#include "core/TDM.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WaitCursor.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using ravel::Value;

namespace {

QWidget* withButton(QWidget* parent, QLineEdit* edit, QPushButton* button) {
    auto* row = new QWidget(parent);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(edit, 1);
    l->addWidget(button);
    return row;
}

} // namespace

TfWareProp::TfWareProp(QWidget* parent) : QWidget(parent), model(*DM) {
    setObjectName(QStringLiteral("fWareProp"));
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    edName = edit("edName");
    edName->setMaxLength(255);
    edShortName = edit("edShortName");
    edShortName->setMaxLength(100);
    edBarCode = edit("edBarCode");
    edBarCode->setMaxLength(20);
    edCategory = edit("edCategory");
    edCategory->setReadOnly(true);
    btnCategory = new QPushButton(QStringLiteral("..."), this);
    btnCategory->setObjectName(QStringLiteral("btnCategory"));
    chDisabled = new QCheckBox(QStringLiteral("Заблокировано"), this);
    chDisabled->setObjectName(QStringLiteral("chDisabled"));
    chDisabled->setVisible(false);
    edMeasure = edit("edMeasure");
    edMeasure->setReadOnly(true);
    btnMeasure = new QPushButton(QStringLiteral("..."), this);
    btnMeasure->setObjectName(QStringLiteral("btnMeasure"));
    edGTD = edit("edGTD");
    edCountry = edit("edCountry");
    edDocNomCode = edit("edDocNomCode");
    edDocPriceCode = edit("edDocPriceCode");
    edDocArt = edit("edDocArt");
    edDocNumber = edit("edDocNumber");
    for (QLineEdit* e : {edGTD, edDocNomCode, edDocPriceCode, edDocArt, edDocNumber})
        e->setMaxLength(50);
    edCountry->setMaxLength(255);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Название"), edName);
    form->addRow(QStringLiteral("Короткое название"), edShortName);
    form->addRow(QStringLiteral("Код"), edBarCode);
    form->addRow(QStringLiteral("Категория"), withButton(this, edCategory, btnCategory));
    form->addRow(QString(), chDisabled);
    form->addRow(QStringLiteral("Единица измерения"), withButton(this, edMeasure, btnMeasure));
    form->addRow(QStringLiteral("ГТД"), edGTD);
    form->addRow(QStringLiteral("Страна"), edCountry);
    form->addRow(QStringLiteral("Код продукции"), edDocNomCode);
    form->addRow(QStringLiteral("Номер прейскуранта"), edDocPriceCode);
    form->addRow(QStringLiteral("Артикул"), edDocArt);
    form->addRow(QStringLiteral("№ по складской картотеке"), edDocNumber);

    connect(btnCategory, &QPushButton::clicked, this, &TfWareProp::btnCategoryClick);
    connect(btnMeasure, &QPushButton::clicked, this, &TfWareProp::btnMeasureClick);
}

void TfWareProp::Init(const Value& category, qint64 id, qint64 business) {
    model.load(category, id, business);
    chDisabled->setEnabled(model.isStored());
    const WareFields w = model.fields();
    edName->setText(w.name);
    edShortName->setText(w.shortName);
    edBarCode->setText(w.barCode);
    chDisabled->setChecked(w.disabled);
    edMeasure->setText(model.measureName());
    edGTD->setText(w.gtd);
    edCountry->setText(w.country);
    edDocNomCode->setText(w.docNomCode);
    edDocPriceCode->setText(w.docPriceCode);
    edDocArt->setText(w.docArt);
    edDocNumber->setText(w.docNumber);
    if (!model.categoryName().isEmpty())
        edCategory->setText(model.categoryName());
}

void TfWareProp::writeControls() {
    WareFields w;
    w.name = edName->text();
    w.shortName = edShortName->text();
    w.barCode = edBarCode->text();
    w.disabled = chDisabled->isChecked();
    w.gtd = edGTD->text();
    w.country = edCountry->text();
    w.docNomCode = edDocNomCode->text();
    w.docPriceCode = edDocPriceCode->text();
    w.docArt = edDocArt->text();
    w.docNumber = edDocNumber->text();
    model.setFields(w);
}

bool TfWareProp::ConfirmChanges() {
    writeControls();
    const ModelCheck check = model.check();
    if (!check.passed()) {
        ravel::DialogService::show(ravel::MessageKind::Error, check.caption, check.text,
                                   ravel::MessageButton::Ok);
        QLineEdit* culprit = check.field == QLatin1String("BarCode")       ? edBarCode
                             : check.field == QLatin1String("MeasureName") ? edMeasure
                                                                           : edName;
        culprit->setFocus();
        return false;
    }
    const QStringList list = model.changeList();
    if (list.isEmpty())
        return true;
    return ravel::DialogService::show(ravel::MessageKind::Confirmation, TxtConfirmChanges,
                                      TxtChangedData + QLatin1Char('\n') + list.join(QLatin1Char('\n')),
                                      ravel::MessageButton::Yes | ravel::MessageButton::No) ==
           ravel::MessageButton::Yes;
}

bool TfWareProp::HasChanges() {
    if (model.isNew())
        return !edName->text().trimmed().isEmpty();
    writeControls();
    return !model.changeList().isEmpty();
}

bool TfWareProp::Save() {
    ravel::WaitCursor wait;
    return model.save();
}

void TfWareProp::btnCategoryClick() {
    Value id = model.category();
    QString name;
    if (!SelectWareCtg(Value(model.business()), id, name, false, true, Value(), false))
        return;
    model.setCategory(id, name);
    edCategory->setText(name);
}

void TfWareProp::btnMeasureClick() {
    const WareMeasurePicker& pick = wareMeasurePicker();
    if (!pick)
        return;
    Value id = model.measureId();
    QString name = edMeasure->text();
    if (!pick(window(), model.business(), id, name))
        return;
    model.setMeasure(id, name);
    edMeasure->setText(name);
}

QString TfWareProp::wareName() const {
    return edName->text();
}

void TfWareProp::focusName() {
    edName->setFocus();
}

void TfWareProp::setBarCode(const QString& code) {
    edBarCode->setText(code);
}

#include "moc_TfWareProp.cpp"
