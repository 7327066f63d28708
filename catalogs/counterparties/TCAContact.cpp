/*
 * Edits one contact in a modal dialog and hands it back through the caller's struct. ShowCAContact
 * fills the fields with setContact, runs the dialog and reads them with contact() after OK.
 * accept() stands between the OK button and closing: it demands a person and at least one way to
 * reach him.
 */
#include "catalogs/counterparties/TCAContact.h"

#include "catalogs/base/model/CaTexts.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

using ravel::connectGuarded;

TCAContact::TCAContact(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CAContact"));
    setWindowTitle(QStringLiteral("Контактная информация"));
    auto make = [this](const char* name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        return e;
    };
    // The limits also apply to texts set by setContact: a post of 60 characters is cut to 50 on
    // loading, and OK then returns the cut text.
    edFIO = make("edFIO", 255);
    edPost = make("edPost", 50);
    edPhone = make("edPhone", 50);
    edMail = make("edMail", 50);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Контактное лицо"), edFIO);
    form->addRow(QStringLiteral("Должность"), edPost);
    form->addRow(QStringLiteral("Телефон"), edPhone);
    form->addRow(QStringLiteral("e-mail"), edMail);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    form->addRow(buttons);
    connectGuarded(buttons, &QDialogButtonBox::accepted, this, &TCAContact::accept);
    connectGuarded(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TCAContact::setContact(const TContact& c) {
    edFIO->setText(c.FIO);
    edPost->setText(c.Post);
    edPhone->setText(c.Phone);
    edMail->setText(c.Mail);
    edFIO->setFocus();
}

TContact TCAContact::contact() const {
    return {edFIO->text(), edPost->text(), edPhone->text(), edMail->text()};
}

// Trimming serves the check alone, so a field of blanks counts as empty while contact() still
// returns what was typed. Each refusal returns before QDialog::accept(), keeping the dialog open
// with the focus in the field to fill.
void TCAContact::accept() {
    if (edFIO->text().trimmed().isEmpty()) {
        ravel::DialogService::error(TxtCaNoContactPerson, CaTexts::CapNotAllData, this);
        edFIO->setFocus();
        return;
    }
    // A phone alone or an e-mail alone is enough.
    if (edPhone->text().trimmed().isEmpty() && edMail->text().trimmed().isEmpty()) {
        ravel::DialogService::error(TxtCaNoContactInfo, CaTexts::CapNotAllData, this);
        edPhone->setFocus();
        return;
    }
    QDialog::accept();
}

// On cancel the caller's contact stays untouched, since it is assigned only after acceptance.
bool ShowCAContact(TContact& contact) {
    TCAContact dlg(QApplication::activeWindow());
    dlg.setContact(contact);
    if (ravel::runModal(dlg) != QDialog::Accepted)
        return false;
    contact = dlg.contact();
    return true;
}

#include "moc_TCAContact.cpp"
