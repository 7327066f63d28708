/*
 * Collects a user name and a password and hands them out through getters; no login is attempted
 * here. The constructor builds the widgets once, while showEvent prepares them for each showing
 * with the current caption, a proposed name and an empty password. OK and Cancel end the dialog
 * through accept and reject, whereas the settings button just emits a signal and leaves it open.
 * The password is cleared on showing, not on closing, so it can still be read after the dialog has
 * ended.
 */
#include "core/mainwindow/TLogInForm.h"

#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/ScreenFit.h"

#include <QDir>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

using ravel::connectGuarded;

TLogInForm::TLogInForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TLogInForm"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowTitle(ravel::applicationTitle());

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* form = new QFormLayout(panel);
    edName = new QLineEdit(panel);
    edName->setObjectName(QStringLiteral("edName"));
    edPassword = new QLineEdit(panel);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    form->addRow(QStringLiteral("Имя"), edName);
    form->addRow(QStringLiteral("Пароль"), edPassword);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnSettings = new QPushButton(QStringLiteral(">>"), this);
    btnSettings->setObjectName(QStringLiteral("btnSettings"));
    // Push buttons in a dialog are auto-default, so Enter pressed while this one has the focus
    // would open the settings. Switched off, Enter goes to OK.
    btnSettings->setAutoDefault(false);
    connectGuarded(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSettings, &QPushButton::clicked, this, &TLogInForm::settingsRequested);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnSettings);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    m_titleRoom = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    layout->addItem(m_titleRoom);
    // Ties the dialog to the layout's size hint: the user cannot resize it, and a wider
    // m_titleRoom widens the window by itself.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TLogInForm::userName() const {
    return edName->text();
}

void TLogInForm::setUserName(const QString& name) {
    edName->setText(name);
}

QString TLogInForm::password() const {
    return edPassword->text();
}

// Takes the first non-empty source; with the three variables unset, a home folder "/home/user1"
// gives "user1". The result is empty when the home folder is the root as well.
QString TLogInForm::loggedOnUserName() {
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
    // A session started without them (a display manager's, a service's) still has its home folder.
    if (name.isEmpty() && !QDir::home().isRoot())
        name = QDir::home().dirName();
    return name.left(256);
}

void TLogInForm::showEvent(QShowEvent* event) {
    // The title may have changed since creation ("Capt").
    setWindowTitle(ravel::applicationTitle());
    m_titleRoom->changeSize(ravel::ScreenFit::titleRoom(windowTitle()), 0, QSizePolicy::Minimum,
                            QSizePolicy::Minimum);
    // Changing a spacer's size does not tell its layout; without these two calls the dialog would
    // keep the width of the former caption.
    layout()->invalidate();
    layout()->activate();
    if (edName->text().isEmpty())
        edName->setText(loggedOnUserName());
    edPassword->clear();
    // Without a name to log in as, the name is what to type first.
    (edName->text().isEmpty() ? edName : edPassword)->setFocus();
    QDialog::showEvent(event);
}

#include "moc_TLogInForm.cpp"
