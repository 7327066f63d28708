/*
 * Edits one user through UserModel and writes only when something differs. LoadData fills the
 * widgets and then takes a snapshot of them with shownValues; Changed compares a fresh snapshot
 * with that one, and SaveData passes the same list to the model, so comparing and saving share one
 * order. The password stays outside the list: it is tracked by m_passwordEdited and kept in
 * FPassword, because the edit may hold just a filler. An id of -1 means a new user.
 */
#include "catalogs/admin/TUserDetailsForm.h"

#include "catalogs/admin/TListPair.h"
#include "catalogs/admin/uFormApi_Admin.h"
#include "catalogs/base/CatalogWidgets.h"
#include "common/Funcs.h"
#include "core/TDM.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/editors/OptionalDateEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace ravel;

namespace {

// What an edit of `before` that gave `after` typed: `after` without the part it shares with `before` at
// either end.
QString typedOver(const QString& before, const QString& after) {
    // Counts the equal characters at the start. With ten asterisks before and "*****x*****" after,
    // head is 5.
    qsizetype head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    // Counts equal characters from the end, limited to what head has not used, so no character is
    // counted twice. In the same example tail is 5 and the result is "x". An asterisk typed into
    // ten gives head 10, tail 0 and the result "*"; deleting one gives an empty result.
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    return after.mid(head, after.size() - head - tail);
}

} // namespace

TUserDetailsForm::TUserDetailsForm(QWidget* parent) : TDetailForm(parent), m_model(*DM) {
    setObjectName(QStringLiteral("TUserDetailsForm"));
    LastNameEdit = lineEdit(this, "LastNameEdit", 50);
    FirstNameEdit = lineEdit(this, "FirstNameEdit", 50);
    MiddleNameEdit = lineEdit(this, "MiddleNameEdit", 50);
    cbisPPP = new QCheckBox(QStringLiteral("Ограничить доступ к счетам и контрагентам"), this);
    cbisPPP->setObjectName(QStringLiteral("cbisPPP"));
    cbid_UADM = new QCheckBox(QStringLiteral("Админ"), this);
    cbid_UADM->setObjectName(QStringLiteral("cbid_UADM"));
    PspSeriesEdit = lineEdit(this, "PspSeriesEdit", 10);
    pspNumberEdit = lineEdit(this, "pspNumberEdit", 10);
    pspPlaceEdit = lineEdit(this, "pspPlaceEdit", 255);
    pspAddrEdit = lineEdit(this, "pspAddrEdit", 255);
    pspDate = new OptionalDateEdit(this);
    pspDate->setObjectName(QStringLiteral("pspDate"));
    LoginEdit = lineEdit(this, "LoginEdit", 20);
    PasswordEdit = lineEdit(this, "PasswordEdit", 20);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    AddrRealEdit = lineEdit(this, "AddrRealEdit", 255);
    PhonesEdit = lineEdit(this, "PhonesEdit", 255);
    EmailsEdit = lineEdit(this, "EmailsEdit", 255);
    OrgPostEdit = lineEdit(this, "OrgPostEdit", 254);
    DisabledCheckBox = new QCheckBox(QStringLiteral("Заблокирован:"), this);
    DisabledCheckBox->setObjectName(QStringLiteral("DisabledCheckBox"));
    cbisRelp = new QCheckBox(QStringLiteral("Передавать на места"), this);
    cbisRelp->setObjectName(QStringLiteral("cbisRelp"));
    groups = new TListPair(this);
    groups->setObjectName(QStringLiteral("groups"));
    fields->addRow(QStringLiteral("Фамилия:"), LastNameEdit);
    fields->addRow(QStringLiteral("Имя:"), FirstNameEdit);
    fields->addRow(QStringLiteral("Отчество:"), MiddleNameEdit);
    fields->addRow(cbisPPP);
    fields->addRow(cbid_UADM);
    fields->addRow(QStringLiteral("Серия:"), PspSeriesEdit);
    fields->addRow(QStringLiteral("Номер:"), pspNumberEdit);
    fields->addRow(QStringLiteral("Выдан:"), pspPlaceEdit);
    fields->addRow(QStringLiteral("Прописан:"), pspAddrEdit);
    fields->addRow(TxtPspDateLabel, pspDate);
    fields->addRow(QStringLiteral("Логин:"), LoginEdit);
    fields->addRow(QStringLiteral("Пароль:"), PasswordEdit);
    fields->addRow(QStringLiteral("Адрес:"), AddrRealEdit);
    fields->addRow(QStringLiteral("Телефон:"), PhonesEdit);
    fields->addRow(QStringLiteral("eMail:"), EmailsEdit);
    fields->addRow(QStringLiteral("Должность:"), OrgPostEdit);
    fields->addRow(DisabledCheckBox);
    fields->addRow(cbisRelp);
    fields->addRow(groups);
    addRequired(LastNameEdit, QStringLiteral("Фамилия"));
    addRequired(FirstNameEdit, QStringLiteral("Имя"));
    // Responds to user input alone: neither the filler set in LoadData nor the setText below emits
    // textEdited, so the handler does not call itself.
    connectGuarded(PasswordEdit, &QLineEdit::textEdited, this, [this](const QString& t) {
        QString typed = t;
        // The first edit of the filler starts a new password: the filler's characters never get into it.
        if (!m_passwordEdited && m_fillerShown) {
            // Typing x after the filler leaves "x" in the edit. The next edit, say "xy", is then
            // taken whole, because m_passwordEdited is set by that time. For a new user no filler
            // was shown and the text is taken whole from the start.
            typed = typedOver(PasswordFiller, t);
            PasswordEdit->setText(typed);
        }
        FPassword = typed;
        m_passwordEdited = true;
    });
    auto* action1 = new QAction(this);
    action1->setObjectName(QStringLiteral("Action1"));
    action1->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
    // The action sits in no menu or toolbar; adding it to the form is what makes its shortcut work
    // there.
    addAction(action1);
    connectGuarded(action1, &QAction::triggered, this, [this] { ShowAdminBox(); });
}

void TUserDetailsForm::ShowAdminBox() {
    // Changes visibility only. The tick stays as it is, and shownValues reads it whether the box
    // is visible or hidden.
    cbid_UADM->setVisible(true);
}

void TUserDetailsForm::LoadData() {
    // Hiding the box does not take it out of the save: its state is still part of shownValues.
    cbisPPP->setVisible(DM->settings.DefB_APN <= 0);
    // Comes before the text and flag helpers, which read from what the model has loaded. It also
    // runs for a new user, but then no field is copied into the widgets.
    m_model.load(id);
    if (id.toInt() != -1) {
        auto text = [this](const char* name) { return m_model.text(QLatin1String(name)); };
        auto flag = [this](const char* name) { return m_model.flag(QLatin1String(name)); };
        LastNameEdit->setText(text("LastName"));
        FirstNameEdit->setText(text("FirstName"));
        MiddleNameEdit->setText(text("MiddleName"));
        LoginEdit->setText(text("Login"));
        // The stored password never comes back; the filler only shows that there is one.
        PasswordEdit->setText(PasswordFiller);
        // Tells the password handler that the edit holds filler characters which must be cut from
        // the first input.
        m_fillerShown = true;
        PspSeriesEdit->setText(text("PspSeries"));
        pspNumberEdit->setText(text("pspNumber"));
        pspPlaceEdit->setText(text("pspPlace"));
        pspAddrEdit->setText(text("pspAddr"));
        const Value d = m_model.value(QStringLiteral("pspDate"));
        // A Null date becomes an invalid QDate, and shownValues turns an invalid date back into
        // Null, so an empty date goes through the form unchanged.
        pspDate->setOptionalDate(!d.isNull() ? d.toDateTime().date() : QDate());
        AddrRealEdit->setText(text("AddrReal"));
        PhonesEdit->setText(text("Phones"));
        EmailsEdit->setText(text("Emails"));
        OrgPostEdit->setText(text("OrgPost"));
        DisabledCheckBox->setChecked(flag("Disabled"));
        cbisRelp->setChecked(flag("isRelp"));
        cbisPPP->setChecked(flag("isPPP"));
        cbid_UADM->setChecked(flag("id_UADM"));
    }
    // The stored flag stays ticked while the box is hidden: the server keeps it for anyone but the
    // administrator anyway, and a hidden box must not clear it.
    cbid_UADM->setVisible(DM->HasRight(func::Admin, func::NoBusiness));
    // Must precede the snapshot, which includes the selected groups; otherwise every user who has
    // groups would look changed.
    groups->Load(m_model.groups(id, 2), m_model.groups(id, 3));
    // Taken from the widgets and not from the model, so what the widgets do to a value, such as
    // dropping the time from pspDate, does not count as a change.
    m_loaded = shownValues();
    m_passwordEdited = false;
}

QVector<Value> TUserDetailsForm::shownValues() const {
    // The order below is what the model's save receives, so a field added or moved here has to be
    // matched there. It differs from the order on the form: the first name comes first, the last
    // name third.
    const QDate date = pspDate->optionalDate();
    return {
        FirstNameEdit->text(),  MiddleNameEdit->text(),
        LastNameEdit->text(),   LoginEdit->text(),
        PspSeriesEdit->text(),  pspNumberEdit->text(),
        pspPlaceEdit->text(),   date.isValid() ? Value(DateTime::fromQDate(date)) : Value(),
        pspAddrEdit->text(),    AddrRealEdit->text(),
        PhonesEdit->text(),     EmailsEdit->text(),
        OrgPostEdit->text(),    DisabledCheckBox->isChecked() ? 1 : 0,
        cbisRelp->isChecked(),  cbisPPP->isChecked(),
        cbid_UADM->isChecked(), groups->SelectedIdText(),
    };
}

bool TUserDetailsForm::Changed() const {
    // A new user is written even if nothing was entered. Groups are compared as text and so in
    // order: ",3,7," and ",7,3," count as different.
    return id.toInt() == -1 || m_passwordEdited || shownValues() != m_loaded;
}

bool TUserDetailsForm::SaveData() {
    // A user left as loaded is not written: a save would still stamp the record as changed.
    if (!Changed())
        return true;
    // FPassword is passed apart from the values, so the filler in the edit is not sent as a
    // password.
    const Value saved = m_model.save(id, shownValues(), FPassword);
    if (saved.isNull()) {
        DialogService::error(TxtSaveFailed);
        return false;
    }
    // Gives a new user its stored id in place of -1; on failure above, id stays as it was.
    id = saved;
    return true;
}

#include "moc_TUserDetailsForm.cpp"
