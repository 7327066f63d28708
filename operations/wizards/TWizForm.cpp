/*
 * Provides the common frame of the wizard windows: a body for the page, the two buttons and the
 * wiring to the closing cycle. The cycle decides which step comes next and calls back through the
 * functions set in the constructor, which lead to the subclass's overrides. Both buttons and the
 * window's own close box end in closeEvent, where the cycle has the last word.
 */
#include "operations/wizards/TWizForm.h"

#include "core/WindowMessages.h"
#include "core/settings/KeptPlacement.h"
#include "operations/model/OperTexts.h"
#include "operations/wizards/model/WizTexts.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/WindowMessage.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ravel;

// The window gets no Qt parent, so the opener does not own it. m_owner is a QPointer and turns
// null if the opener is destroyed first.
TWizForm::TWizForm(QObject* owner) : QWidget(nullptr, Qt::Window), m_owner(owner) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    m_body = new QVBoxLayout;
    outer->addLayout(m_body, 1);
    auto* panel = new QHBoxLayout;
    panel->addStretch(1);
    btnOk = new QPushButton(OperTexts::BtnOk, this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(OperTexts::BtnCancel, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    panel->addWidget(btnOk);
    panel->addWidget(btnCancel);
    outer->addLayout(panel);
    m_placement = new KeptPlacement(this, KeptPlacement::UnderClassName{});

    // The lambdas call virtual methods, but only when the cycle runs them later; called here in
    // the constructor they would not reach the subclass.
    m_cycle.validate = [this] { return Validate(); };
    m_cycle.confirm = [this] { return ConfirmOk(); };
    m_cycle.hasData = [this] { return HasData(); };
    m_cycle.save = [this] {
        // The cursor lasts until SaveData returns or throws, so messages shown afterwards appear
        // with the normal one.
        WaitCursor wait;
        return SaveData();
    };
    m_cycle.ask = [this] {
        switch (DialogService::show(
            MessageKind::Confirmation, OperTexts::CapSaveQuestion, WizTexts::TxtSaveQuestion,
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel, MessageButton::Cancel, this)) {
        case MessageButton::Yes:
            return WizCycle::Answer::Yes;
        case MessageButton::No:
            return WizCycle::Answer::No;
        // Whatever is neither Yes nor No counts as Cancel.
        default:
            return WizCycle::Answer::Cancel;
        }
    };
    m_cycle.saved = [this] {
        // AfterSave runs before the opener is told, so a message box shown there delays the notice
        // until it is dismissed.
        AfterSave();
        sendWindowMessage(m_owner.data(), WM_SAVED, noticeId(), 0);
    };
    m_cycle.failed = [this](const std::exception_ptr& error) {
        GuardedApplication::reportException(error, this);
    };

    connectGuarded(btnOk, &QPushButton::clicked, this, &TWizForm::btnOkClick);
    connectGuarded(btnCancel, &QPushButton::clicked, this, &TWizForm::btnCancelClick);
}

TWizForm::~TWizForm() {
    // The placement is written while the window still stands.
    delete m_placement;
}

void TWizForm::btnOkClick() {
    // False keeps the window open with the user's input; close() still passes through closeEvent.
    if (m_cycle.pressOk())
        close();
}

void TWizForm::btnCancelClick() {
    m_cycle.pressCancel();
    close();
}

void TWizForm::closeEvent(QCloseEvent* event) {
    // An ignored event leaves the window standing, and WA_DeleteOnClose then does not delete it.
    if (m_cycle.mayClose())
        event->accept();
    else
        event->ignore();
}

#include "moc_TWizForm.cpp"
