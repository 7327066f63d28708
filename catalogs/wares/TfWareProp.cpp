/*
 * Edits the properties of one ware. Init loads the model and copies its fields into the controls;
 * ConfirmChanges and, for a stored ware, HasChanges copy them back. Category and measure unit are
 * the exception: their pickers write to the model directly, and their edits only display the name.
 * Save stores what the model holds, so ConfirmChanges must succeed before it.
 */
#include "catalogs/wares/TfWareProp.h"

#include "catalogs/base/ConfirmChanges.h"
#include "catalogs/wares/uFormApi_Ware.h"
#include "core/TDM.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using ravel::connectGuarded;
using ravel::Value;

namespace {

// Adding the edit and the button to the row's layout makes the row their parent, so both are
// deleted and hidden with it.
QWidget* withButton(QWidget* parent, QLineEdit* edit, QPushButton* button) {
    auto* row = new QWidget(parent);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(edit, 1);
    l->addWidget(button);
    return row;
}

} // namespace

TfWareProp::TfWareProp(QWidget* parent) : QWidget(parent), m_model(*DM) {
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
    // The hidden box still carries the flag from Init to writeControls, so saving does not reset
    // it.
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
    // Text set from code is cut to these limits just as typed text is.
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

    connectGuarded(btnCategory, &QPushButton::clicked, this, &TfWareProp::btnCategoryClick);
    connectGuarded(btnMeasure, &QPushButton::clicked, this, &TfWareProp::btnMeasureClick);
}

void TfWareProp::Init(const Value& category, qint64 id, qint64 business) {
    m_model.load(category, id, business);
    // A ware that is not stored yet cannot have its disabled flag changed.
    chDisabled->setEnabled(m_model.isStored());
    const WareFields w = m_model.fields();
    edName->setText(w.name);
    edShortName->setText(w.shortName);
    edBarCode->setText(w.barCode);
    chDisabled->setChecked(w.disabled);
    edMeasure->setText(m_model.measureName());
    edGTD->setText(w.gtd);
    edCountry->setText(w.country);
    edDocNomCode->setText(w.docNomCode);
    edDocPriceCode->setText(w.docPriceCode);
    edDocArt->setText(w.docArt);
    edDocNumber->setText(w.docNumber);
    if (!m_model.categoryName().isEmpty())
        edCategory->setText(m_model.categoryName());
}

// Starts from an empty WareFields and hands over the whole set, so a field added to the form must
// be filled both here and in Init, or its stored value is replaced by the default.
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
    m_model.setFields(w);
}

// Returns false after a failed check, with the focus on the control to correct; otherwise the
// result is that of ConfirmCatalogChanges.
bool TfWareProp::ConfirmChanges() {
    writeControls();
    const ModelCheck check = m_model.check();
    if (!check.passed()) {
        ravel::DialogService::show(ravel::MessageKind::Error, check.caption, check.text,
                                   ravel::MessageButton::Ok);
        // Only two field names have a control of their own here; any other failure leads to the
        // name.
        QLineEdit* culprit = check.field == QLatin1String("BarCode")       ? edBarCode
                             : check.field == QLatin1String("MeasureName") ? edMeasure
                                                                           : edName;
        culprit->setFocus();
        return false;
    }
    return ConfirmCatalogChanges(m_model.changeList());
}

// A new ware counts as changed only once its name has more than spaces, so a bar code alone gives
// false. For a stored ware the controls are first written to the model, because the change list
// compares what the model holds; the call therefore alters the model.
bool TfWareProp::HasChanges() {
    if (m_model.isNew())
        return !edName->text().trimmed().isEmpty();
    writeControls();
    return !m_model.changeList().isEmpty();
}

bool TfWareProp::Save() {
    ravel::WaitCursor wait;
    return m_model.save();
}

// The picker starts from the present category. Model and edit are updated only after a choice, so
// they cannot drift apart on a cancel.
void TfWareProp::btnCategoryClick() {
    Value id = m_model.category();
    QString name;
    if (!SelectWareCtg(Value(m_model.business()), id, name, false, true, Value(), false))
        return;
    m_model.setCategory(id, name);
    edCategory->setText(name);
}

void TfWareProp::btnMeasureClick() {
    // The picker is a replaceable callback; while none is set, the button does nothing.
    const WareMeasurePicker& pick = wareMeasurePicker();
    if (!pick)
        return;
    // The current unit goes in and the chosen one comes back in the same two variables, which is
    // why they are copies: a cancelled choice touches neither model nor edit.
    Value id = m_model.measureId();
    QString name = edMeasure->text();
    if (!pick(window(), m_model.business(), id, name))
        return;
    m_model.setMeasure(id, name);
    edMeasure->setText(name);
}

QString TfWareProp::wareName() const {
    return edName->text();
}

void TfWareProp::focusName() {
    edName->setFocus();
}

// Changes only the edit; the model learns of it at the next writeControls. The limit of 20
// applies, so a code of 25 characters keeps its first 20.
void TfWareProp::setBarCode(const QString& code) {
    edBarCode->setText(code);
}

#include "moc_TfWareProp.cpp"
