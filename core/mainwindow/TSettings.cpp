/*
 * Builds the connection and options dialog, moves values between its widgets and the caller's
 * AppSettings and OptionFlags, and saves them after OK. ShowSettings drives the order: construct,
 * setValues, setTrust when trust data exists, run modally, then values and SaveSettings. The check
 * boxes are made by walking OptionFlags::items(), and both setValues and values index them by that
 * same list, so its order and length must not change while a dialog lives. The certificate text is
 * recomputed by showFingerprint from what setTrust stored and from the current text of the two
 * edits.
 */
#include "core/mainwindow/TSettings.h"

#include "core/TDM.h"
#include "core/model/OptionFlags.h"
#include "core/settings/AppSettings.h"
#include "platform/net/ServerTrust.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/OkCancelRow.h"
#include "platform/ui/editors/DigitsOnly.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using ravel::connectGuarded;

TSettings::TSettings(bool connectionOnly, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TSettings"));
    setWindowTitle(QStringLiteral("Настройки"));

    auto* pnlServer = new QWidget(this);
    auto* grid = new QGridLayout(pnlServer);
    edServer = new QLineEdit(pnlServer);
    edServer->setObjectName(QStringLiteral("edServer"));
    edPort = new QLineEdit(pnlServer);
    edPort->setObjectName(QStringLiteral("edPort"));
    // A whole number: "." and "," (and anything else that is not a digit) are refused aloud.
    ravel::DigitsOnly::attach(edPort, QStringLiteral("Порт"));
    auto* lbServer = new QLabel(QStringLiteral("Сервер"), pnlServer);
    lbServer->setBuddy(edServer);
    auto* lbPort = new QLabel(QStringLiteral("Порт"), pnlServer);
    lbPort->setBuddy(edPort);
    auto* lbHint = new QLabel(
        QStringLiteral(
            "Если все ПО установлено на этом компьютере, Вы можете ввести в качестве имени сервера "
            "localhost"),
        pnlServer);
    lbHint->setObjectName(QStringLiteral("lbHint"));
    lbHint->setWordWrap(true);
    grid->addWidget(lbServer, 0, 0);
    grid->addWidget(edServer, 0, 1);
    grid->addWidget(lbPort, 1, 0);
    grid->addWidget(edPort, 1, 1);
    grid->addWidget(lbHint, 2, 0, 1, 2);
    lbFingerprint = new QLabel(pnlServer);
    lbFingerprint->setObjectName(QStringLiteral("lbFingerprint"));
    lbFingerprint->setWordWrap(true);
    lbFingerprint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(lbFingerprint, 3, 0, 1, 2);
    connectGuarded(edServer, &QLineEdit::textChanged, this, &TSettings::showFingerprint);
    connectGuarded(edPort, &QLineEdit::textChanged, this, &TSettings::showFingerprint);

    pnlFlags = new QWidget(this);
    pnlFlags->setObjectName(QStringLiteral("pnlFlags"));
    auto* flagsLayout = new QVBoxLayout(pnlFlags);
    // One box per option item, so a new entry in OptionFlags::items() gets its box, its loading
    // and its saving without further code here.
    for (const OptionFlags::Item& item : OptionFlags::items()) {
        auto* box = new QCheckBox(QString::fromUtf8(item.caption), pnlFlags);
        box->setObjectName(QStringLiteral("cb") + QString::fromLatin1(item.valueName));
        flagsLayout->addWidget(box);
        checkBoxes.push_back(box);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlServer);
    layout->addWidget(pnlFlags);
    const ravel::OkCancelRow buttons = ravel::OkCancelRow::add(this, layout);
    buttons.ok->setObjectName(QStringLiteral("btnOK"));
    buttons.cancel->setObjectName(QStringLiteral("btnCancel"));
    // The dialog follows its contents, so hiding the flags shrinks it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Connection-only mode hides the boxes but still creates them, so setValues and values can
    // index checkBoxes in both modes.
    pnlFlags->setVisible(!connectionOnly);
}

void TSettings::setValues(const AppSettings& settings, const OptionFlags& flags) {
    const auto& items = OptionFlags::items();
    for (size_t i = 0; i < items.size(); ++i)
        checkBoxes[i]->setChecked(flags.*items[i].flag);
    // Changing these texts fires textChanged, so showFingerprint can run here before setTrust has
    // been called; it then works with the members' default values.
    edServer->setText(settings.HostName.isEmpty() ? QStringLiteral("localhost") : settings.HostName);
    edPort->setText(settings.Port.isEmpty() ? QString::fromLatin1(DefaultPort) : settings.Port);
}

void TSettings::values(AppSettings& settings, OptionFlags& flags) const {
    const auto& items = OptionFlags::items();
    for (size_t i = 0; i < items.size(); ++i)
        flags.*items[i].flag = checkBoxes[i]->isChecked();
    // The texts are taken as typed, without trimming. An emptied field is stored empty, and
    // setValues turns it back into the default when the dialog is next filled.
    settings.HostName = edServer->text();
    settings.Port = edPort->text();
}

void TSettings::setTrust(const ravel::ServerTrust& trust) {
    m_plain = trust.plain;
    m_byAuthority = !trust.authorities.isEmpty();
    m_known = trust.known;
    // Called directly because the edits may already hold their final text, in which case no
    // textChanged would refresh the label.
    showFingerprint();
}

void TSettings::showFingerprint() {
    // The order of the tests is the precedence: no encryption first, then a check by authority,
    // and only after these do host and port matter.
    if (m_plain) {
        lbFingerprint->setText(QStringLiteral("Соединение без шифрования"));
        return;
    }
    if (m_byAuthority) {
        lbFingerprint->setText(QStringLiteral("Сертификат сервера проверяется центром сертификации"));
        return;
    }
    // An empty port converts to 0 and an unknown key yields an empty string, so a half-typed
    // address ends in the "shown at the first connection" text.
    const QString fingerprint =
        m_known.value(ravel::ServerTrust::knownKey(edServer->text(), edPort->text().toInt()));
    lbFingerprint->setText(
        fingerprint.isEmpty()
            ? QStringLiteral("Отпечаток сертификата сервера будет показан при первом соединении с ним")
            : QStringLiteral("Отпечаток сертификата сервера (SHA-256):\n") + fingerprint);
}

bool ShowSettings(bool connectionOnly, AppSettings& settings, QWidget* parent) {
    TSettings dialog(connectionOnly, parent);
    dialog.setValues(settings, Options());
    if (DM && DM->trust)
        dialog.setTrust(*DM->trust);
    if (ravel::runModal(dialog) != QDialog::Accepted)
        return false;
    // The flags are written straight into the shared Options() object, so they apply in memory
    // before SaveSettings stores them.
    dialog.values(settings, Options());
    SaveSettings(settings);
    return true;
}

void SaveSettings(const AppSettings& settings) {
    // The flags go first: if this write throws, the server part is not written, though settings
    // and Options() already hold the new values.
    Options().write();
    // The values stay in effect for this run even when the shared ini cannot be written.
    settings.writeServer();
}

#include "moc_TSettings.cpp"
