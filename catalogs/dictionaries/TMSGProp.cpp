/*
 * Shows one message in an independent window and carries out the commands on it. The editing,
 * checking and saving are done by the frame, while closing a message and marking it read go
 * through the model. Load decides whether OK is available, and the save commands rely on that
 * state. Each change saved or closed is reported to the opener by the message's id. The window
 * frees itself when closed.
 */
#include "catalogs/dictionaries/TMSGProp.h"

#include "catalogs/dictionaries/TfMSGProp.h"
#include "core/TDM.h"
#include "core/model/RegKeyPath.h"
#include "core/qdMyFunc.h"
#include "core/settings/FormPlacement.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WindowMessage.h"

#include <QAction>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace ravel;

namespace {

// One key for all message windows, so the next one opens where the last destroyed one was.
QString msgPropPlacementKey() {
    return RegKeyPath() + QStringLiteral("\\MSGProp");
}

} // namespace

TMSGProp::TMSGProp(QObject* notify) : QDialog(nullptr, Qt::Window), m_model(*DM), m_notify(notify) {
    setObjectName(QStringLiteral("MSGProp"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Сообщение"));
    resize(520, 520);
    // The centre is only the starting position: the stored placement is loaded at the end of the
    // constructor, after this move.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    auto* layout = new QVBoxLayout(this);
    fMSGProp = new TfMSGProp(this);
    fMSGProp->setObjectName(QStringLiteral("fMSGProp"));
    layout->addWidget(fMSGProp, 1);
    auto* buttons = new QHBoxLayout;
    btnVisa = new QPushButton(QStringLiteral("Завизировать"), this);
    btnVisa->setObjectName(QStringLiteral("btnVisa"));
    btnRead = new QPushButton(QStringLiteral("Прочитано"), this);
    btnRead->setObjectName(QStringLiteral("btnRead"));
    btnPrint = new QPushButton(QStringLiteral("Печатать"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Both responder buttons start hidden and appear only through ShowResponderFunctions.
    btnVisa->setVisible(false);
    btnRead->setVisible(false);
    for (QPushButton* b : {btnVisa, btnRead, btnPrint})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connectGuarded(btnOk, &QPushButton::clicked, this, [this] { OkClick(); });
    connectGuarded(btnCancel, &QPushButton::clicked, this, &QDialog::close);
    connectGuarded(btnVisa, &QPushButton::clicked, this, [this] { VisaClick(); });
    connectGuarded(btnRead, &QPushButton::clicked, this, [this] { ReadClick(); });
    connectGuarded(btnPrint, &QPushButton::clicked, this, [this] { PrintClick(); });
    // The server lets only a responder answer and close; the combination only shows the buttons.
    auto* responder = new QAction(this);
    responder->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M));
    addAction(responder);
    connectGuarded(responder, &QAction::triggered, this, [this] { ShowResponderFunctions(); });
    LoadFormPlacement(this, msgPropPlacementKey());
}

TMSGProp::~TMSGProp() {
    SaveFormPlacement(this, msgPropPlacementKey());
}

void TMSGProp::Load(const Value& id) {
    fMSGProp->Load(id);
    // A message already read or closed opens with OK switched off.
    btnOk->setEnabled(!fMSGProp->isRead() && !fMSGProp->isClosed());
}

// The opener may be closed while this window stays open; the guarded pointer is then null and
// nothing is sent.
void TMSGProp::notify() {
    if (m_notify)
        sendWindowMessage(m_notify, WM_MSG_SAVED, fMSGProp->id().toInt());
}

bool TMSGProp::OkClick() {
    // The enabled state is tested because the method can also be called without the button. The
    // tests run in order, so nothing is saved unless the frame's check passes, and a failure
    // leaves the window open.
    if (!btnOk->isEnabled() || !fMSGProp->Validate() || !fMSGProp->Save())
        return false;
    notify();
    close();
    return true;
}

void TMSGProp::VisaClick() {
    if (!btnOk->isEnabled() || !fMSGProp->Validate() || !fMSGProp->Save())
        return;
    notify();
    // The opener has already been told of the save. It is told a second time only if the server
    // closed the message; this window closes in either case.
    if (m_model.close(fMSGProp->id()))
        notify();
    close();
}

void TMSGProp::ReadClick() {
    if (DialogService::show(MessageKind::Confirmation, QStringLiteral("Подтвердите прочтение"),
                            QStringLiteral("Пометить как прочтенную?"),
                            MessageButton::Yes | MessageButton::No, MessageButton::None,
                            this) != MessageButton::Yes)
        return;
    m_model.markRead(fMSGProp->id());
    // The model records the reading on the server; the frame is told as well, so that a later
    // isRead answers true without loading again.
    fMSGProp->markRead();
    btnRead->setEnabled(false);
}

void TMSGProp::PrintClick() {
    // A copy of the window's font is set to 10 points, so printing does not change the screen.
    QFont font = this->font();
    font.setPointSize(10);
    PrintStrings(fMSGProp->PrintLines(), &font, QStringLiteral("Описание: ") + windowTitle());
}

void TMSGProp::ShowResponderFunctions() {
    if (!fMSGProp->isClosed()) {
        // This overrides what Load decided: a message that is read but not closed can be saved
        // again, which VisaClick needs because it tests the OK button.
        btnOk->setEnabled(true);
        fMSGProp->SetReadOnlyIfClosed();
        btnVisa->setVisible(true);
    }
    btnRead->setVisible(true);
    // A new message has not been saved yet, so there is nothing to mark as read.
    btnRead->setEnabled(!fMSGProp->isRead() && !fMSGProp->isNew());
}

TMSGProp* ShowMSGProp(QObject* notify, const Value& id) {
    auto* dialog = new TMSGProp(notify);
    try {
        dialog->Load(id);
    } catch (...) {
        // The dialog was never shown, so no close will free it and it has to be deleted here. The
        // error is reported at this point and the caller sees only nullptr.
        delete dialog;
        ravel::GuardedApplication::reportCurrentException();
        return nullptr;
    }
    dialog->show();
    return dialog;
}

#include "moc_TMSGProp.cpp"
