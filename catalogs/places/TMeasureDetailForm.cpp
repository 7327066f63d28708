/*
 * Edits one measure: LoadData copies the record into the widgets and SaveData builds a new record
 * from them. Fields the user cannot see live in a hidden panel and make the same round trip, so a
 * save does not lose them. The id, business and base measure travel in members instead, which the
 * caller sets before LoadData.
 */
#include "catalogs/places/TMeasureDetailForm.h"

#include "core/TDM.h"
#include "core/qdMyFunc.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/editors/NumberSpinBox.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QToolButton>

using namespace ravel;

TMeasureDetailForm::TMeasureDetailForm(QWidget* parent) : TDetailForm(parent), m_model(*DM) {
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
    hiddenPanel->setObjectName(QStringLiteral("hiddenPanel"));
    auto* hidden = new QFormLayout(hiddenPanel);
    KoefEdit = new NumberSpinBox(hiddenPanel);
    KoefEdit->setObjectName(QStringLiteral("KoefEdit"));
    // The spin box rounds to this precision, so 0.12345678912 loaded from a record is saved as
    // 0.123456789. Values outside the range below are clamped to it.
    KoefEdit->setDecimals(9);
    KoefEdit->setRange(0, 1e12);
    // A measure with no record to load is saved with coefficient 1, since nothing else fills this
    // field.
    KoefEdit->setValue(1);
    hidden->addRow(QStringLiteral("Коэффициент:"), KoefEdit);
    BaseEdit = new QLineEdit(hiddenPanel);
    BaseEdit->setObjectName(QStringLiteral("BaseEdit"));
    BaseEdit->setReadOnly(true);
    BaseButton = new QToolButton(hiddenPanel);
    BaseButton->setObjectName(QStringLiteral("BaseButton"));
    BaseButton->setText(QStringLiteral("..."));
    hidden->addRow(QStringLiteral("Базовая ед. изм.:"), BaseEdit);
    DisabledCheckBox = new QCheckBox(QStringLiteral("Заблокировано:"), hiddenPanel);
    DisabledCheckBox->setObjectName(QStringLiteral("DisabledCheckBox"));
    hidden->addRow(DisabledCheckBox);
    OKEIEdit = new QLineEdit(hiddenPanel);
    OKEIEdit->setObjectName(QStringLiteral("OKEIEdit"));
    OKEIEdit->setMaxLength(10);
    hidden->addRow(QStringLiteral("Код по ОКЕИ"), OKEIEdit);
    addBusinessField(QStringLiteral("Бизнес:"));
    // The form row holds the parent widget of BusinessEdit, so that widget is hidden and is also
    // the key for finding the label. QFormLayout does not hide a label along with its field when
    // the field itself is hidden, hence the second step.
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
    // Tested before the record is read, so it goes by the base measure the caller set, not the one
    // loaded below.
    if (baseMeasure.isNull())
        DisableControlTree(KoefEdit);
    MeasureRecord rec;
    rec.id = id;
    rec.business = business;
    // When nothing is loaded, the widgets keep their constructor values and the members keep what
    // the caller set.
    if (m_model.load(rec)) {
        NameEdit->setText(rec.name);
        ShortNameEdit->setText(rec.shortName);
        BaseEdit->setText(rec.baseName);
        baseMeasure = rec.baseMeasure;
        KoefEdit->setValue(rec.koef);
        DisabledCheckBox->setChecked(rec.disabled);
        OKEIEdit->setText(rec.okei);
        business = rec.business;
    }
}

bool TMeasureDetailForm::SaveData() {
    MeasureRecord rec;
    rec.id = id;
    rec.name = NameEdit->text();
    rec.shortName = ShortNameEdit->text();
    // Comes from the member, not from BaseEdit, which carries only the name for display.
    rec.baseMeasure = baseMeasure;
    rec.business = business;
    rec.koef = KoefEdit->value();
    rec.disabled = DisabledCheckBox->isChecked();
    rec.okei = OKEIEdit->text();
    // A refused save keeps the dialog open; nothing is tied to a business then.
    if (!m_model.save(rec)) {
        DialogService::error(TxtSaveRefused, {}, this);
        return false;
    }
    // Hands the id held by the saved record back to whoever opened the form, which matters for a
    // newly added measure.
    id = rec.id;
    return true;
}

// Changes the displayed text only, not baseMeasure; a later successful LoadData replaces it with
// the record's own base name.
void TMeasureDetailForm::setBaseName(const QString& name) {
    BaseEdit->setText(name);
}

#include "moc_TMeasureDetailForm.cpp"
