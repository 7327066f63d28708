/*
 * Edits one business in a dialog. LoadData fills the controls from the model's record, shown()
 * gathers them back into one, and that record feeds both CheckData and SaveData. Nothing is sent
 * until the check has passed. The inherited id carries the state: -1 stands for a new business,
 * and a successful save replaces it with the key the model returned.
 */
#include "catalogs/admin/TBusinessDetailForm.h"

#include "catalogs/admin/uFormApi_Admin.h"
#include "core/TDM.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/editors/NumberField.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace ravel;

TBusinessDetailForm::TBusinessDetailForm(QWidget* parent) : TDetailForm(parent), m_model(*DM) {
    setObjectName(QStringLiteral("TBusinessDetailForm"));
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setMaxLength(50);
    ShortNameEdit = new QLineEdit(this);
    ShortNameEdit->setObjectName(QStringLiteral("ShortNameEdit"));
    ShortNameEdit->setMaxLength(5);
    NumEdit = new QLineEdit(this);
    NumEdit->setObjectName(QStringLiteral("NumEdit"));
    NumEdit->setMaxLength(5);
    NumberField::attach(NumEdit, {}, NumberField::Kind::Whole);
    cbCrn = new QComboBox(this);
    cbCrn->setObjectName(QStringLiteral("cbCrn"));
    // The position in this list is the stored choice: shown() passes currentIndex() on as it is,
    // so picking "Евро" gives 2. Reordering the items would change what a choice means.
    cbCrn->addItems({QStringLiteral("Рубли РФ"), QStringLiteral("Доллары США"), QStringLiteral("Евро"),
                     QStringLiteral("Указать валюту")});
    // Filling an empty combo box selects its first item. Clearing that keeps a new business from
    // getting roubles without anybody choosing them.
    cbCrn->setCurrentIndex(-1);
    fields->addRow(QStringLiteral("Название"), NameEdit);
    fields->addRow(QStringLiteral("Короткое название"), ShortNameEdit);
    fields->addRow(QStringLiteral("Код"), NumEdit);
    fields->addRow(QStringLiteral("Учетная валюта"), cbCrn);
    btnOk->setText(QStringLiteral("Ok"));
}

void TBusinessDetailForm::LoadData() {
    const BusinessRecord r = m_model.load(id);
    NameEdit->setText(r.name);
    ShortNameEdit->setText(r.shortName);
    NumEdit->setText(r.num);
    if (id.toInt() != -1)
        cbCrn->setCurrentIndex(r.currencyChoice);
    // A new business's own currency needs the currency properties frame; a new business takes one of the
    // three fixed choices (the check refuses item 3).
    cbCrn->setEnabled(id.toInt() == -1);
}

BusinessRecord TBusinessDetailForm::shown() const {
    return {NameEdit->text(), ShortNameEdit->text(), NumEdit->text(), cbCrn->currentIndex()};
}

// Shows the refusal itself, so a caller has just to stop on false.
bool TBusinessDetailForm::CheckData() {
    const ModelCheck c = BusinessModel::check(shown(), id);
    if (c.passed())
        return true;
    DialogService::show(MessageKind::Error, c.caption, c.text, MessageButton::Ok);
    const QHash<QString, QWidget*> controls{{QStringLiteral("Name"), NameEdit},
                                            {QStringLiteral("ShortName"), ShortNameEdit},
                                            {QStringLiteral("Num"), NumEdit},
                                            {QStringLiteral("Currency"), cbCrn}};
    // A field name without an entry in the table yields a null pointer, and the focus then stays
    // where it was.
    if (QWidget* w = controls.value(c.field))
        w->setFocus();
    return false;
}

bool TBusinessDetailForm::SaveData() {
    if (!CheckData())
        return false;
    const BusinessRecord record = shown();
    const Value saved = m_model.save(record, id);
    // A null key means that nothing was saved; nameTaken() then tells a duplicate name from other
    // failures.
    if (saved.isNull()) {
        DialogService::error(m_model.nameTaken() ? TxtBusinessNameTaken.arg(record.name.trimmed())
                                                 : TxtSaveFailed);
        if (m_model.nameTaken())
            NameEdit->setFocus();
        return false;
    }
    // From here on a further save passes the real key instead of -1.
    id = saved;
    return true;
}

#include "moc_TBusinessDetailForm.cpp"
