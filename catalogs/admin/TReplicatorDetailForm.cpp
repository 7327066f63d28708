/*
 * Edits one replicator through ReplicatorModel: LoadData fills the widgets from a record, and
 * SaveData gathers them into a new record, has it checked and then saves it. The id inherited from
 * the base form drives both, with -1 standing for a replicator not stored yet. The password takes
 * its own path: user edits are collected in FPassword, and it is FPassword, not the content of the
 * edit, that goes into the record.
 */
#include "catalogs/admin/TReplicatorDetailForm.h"

#include "catalogs/admin/TListPair.h"
#include "catalogs/admin/uFormApi_Admin.h"
#include "catalogs/base/CatalogWidgets.h"
#include "core/TDM.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/editors/NumberField.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

using namespace ravel;

namespace {

// Stands in the password edit of a stored replicator; it is never sent unless the user edits the field.
const QString ReplicatorPasswordFiller(10, QLatin1Char('*'));

} // namespace

TReplicatorDetailForm::TReplicatorDetailForm(QWidget* parent) : TDetailForm(parent), m_model(*DM) {
    setObjectName(QStringLiteral("TReplicatorDetailForm"));
    NameEdit = lineEdit(this, "NameEdit", 50);
    ShortNameEdit = lineEdit(this, "ShortNameEdit", 5);
    LoginEdit = lineEdit(this, "LoginEdit", 20);
    PasswordEdit = lineEdit(this, "PasswordEdit", 20);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    DelPeriodEdit = new QLineEdit(this);
    DelPeriodEdit->setObjectName(QStringLiteral("DelPeriodEdit"));
    // Days, "." or "," whatever the locale; SaveData reads them with NumberParser.
    NumberField::attach(DelPeriodEdit, ReplicatorModel::DelPeriodCaption);
    DisabledCheckBox = new QCheckBox(QStringLiteral("Заблокировано:"), this);
    DisabledCheckBox->setObjectName(QStringLiteral("DisabledCheckBox"));
    businesses = new TListPair(this);
    businesses->setObjectName(QStringLiteral("businesses"));
    fields->addRow(new QLabel(QStringLiteral("Общие данные:"), this));
    fields->addRow(QStringLiteral("Имя:"), NameEdit);
    fields->addRow(QStringLiteral("Кратк. имя:"), ShortNameEdit);
    fields->addRow(QStringLiteral("Логин:"), LoginEdit);
    fields->addRow(QStringLiteral("Пароль:"), PasswordEdit);
    fields->addRow(QStringLiteral("Период очистки \r\nбазы, дней:"), DelPeriodEdit);
    fields->addRow(DisabledCheckBox);
    fields->addRow(new QLabel(QStringLiteral("Бизнесы репликатора:"), this));
    auto* captions = new QWidget(this);
    auto* cl = new QHBoxLayout(captions);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(new QLabel(QStringLiteral("Все бизнесы "), captions));
    cl->addStretch(1);
    cl->addWidget(new QLabel(QStringLiteral("Выбранные бизнесы "), captions));
    fields->addRow(captions);
    fields->addRow(businesses);
    addRequired(DelPeriodEdit, ReplicatorModel::DelPeriodCaption);
    addRequired(PasswordEdit, QStringLiteral("Пароль"));
    addRequired(LoginEdit, QStringLiteral("Логин"));
    addRequired(ShortNameEdit, QStringLiteral("Краткое наименование"));
    addRequired(NameEdit, QStringLiteral("Наименование"));
    // textEdited fires for user input but not for setText, so the filler that LoadData puts into
    // the edit does not reach FPassword.
    connectGuarded(PasswordEdit, &QLineEdit::textEdited, this, [this](const QString& t) { FPassword = t; });
}

void TReplicatorDetailForm::LoadData() {
    // Cleared before anything is loaded, so a password typed for an earlier record cannot be sent
    // with this one.
    FPassword.clear();
    PasswordEdit->clear();
    if (id.toInt() != -1) {
        const ReplicatorRecord r = m_model.load(id);
        NameEdit->setText(r.name);
        ShortNameEdit->setText(r.shortName);
        LoginEdit->setText(r.login);
        DelPeriodEdit->setText(r.delPeriod);
        DisabledCheckBox->setChecked(r.disabled);
        // The filler depends on the record having been found, not merely on an id being set.
        if (r.exists)
            PasswordEdit->setText(ReplicatorPasswordFiller);
    }
    // Runs for a new replicator too, with id -1. The result for 2 fills the selected box and the
    // result for 3 the "all" box, less the businesses already selected.
    businesses->Load(m_model.businesses(id, 2), m_model.businesses(id, 3));
}

bool TReplicatorDetailForm::SaveData() {
    ReplicatorRecord r;
    r.name = NameEdit->text();
    r.shortName = ShortNameEdit->text();
    r.login = LoginEdit->text();
    r.password = FPassword;
    r.delPeriod = DelPeriodEdit->text();
    r.disabled = DisabledCheckBox->isChecked();
    // The businesses travel as one text in the order of the selected box, for example ",3,7,", or
    // "," when none is selected.
    r.businesses = businesses->SelectedIdText();
    // The check runs before the model is asked to save, so a refused record leaves the stored one
    // untouched. The focus goes to the cleaning period whatever the message says.
    if (const ModelCheck c = ReplicatorModel::check(r); !c.passed()) {
        DelPeriodEdit->setFocus();
        DialogService::show(MessageKind::Error, c.caption, c.text, MessageButton::Ok, MessageButton::Ok,
                            this);
        return false;
    }
    const Value saved = m_model.save(id, r);
    // A Null result means the save failed: id keeps its old value, so a new replicator is still
    // new at the next attempt.
    if (saved.isNull()) {
        DialogService::error(TxtSaveFailed);
        return false;
    }
    // Replaces -1 after a first save, so whoever opened the form can find the new record and a
    // later save addresses it.
    id = saved;
    return true;
}

#include "moc_TReplicatorDetailForm.cpp"
