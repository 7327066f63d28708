/*
 * Gives the condition and template editors their common window: OK and Cancel buttons, a kept
 * placement, and saving on close. Both buttons end in close(), and closeEvent decides between
 * saving, discarding and staying open. m_confirmed carries the decision there: when it is set the
 * question is skipped and the data is saved.
 */
#include "autoposting/TApEditWindow.h"

#include "autoposting/model/ApTexts.h"
#include "core/WindowMessages.h"
#include "core/settings/FormPlacement.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"
#include "platform/ui/WindowMessage.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <exception>

using namespace ravel;

TApEditWindow::TApEditWindow(QObject* notify, const QString& placementKey)
    : QWidget(nullptr, Qt::Window), m_notify(notify), m_placementKey(placementKey) {
    // An accepted close deletes the window, so it has to be created with new and not used
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(600, 400);
    m_layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    m_layout->addLayout(buttons);
    connectGuarded(btnOk, &QPushButton::clicked, this, [this] {
        if (!validate())
            return;
        m_confirmed = true;
        close();
    });
    // Cancel does not discard by itself: with m_confirmed cleared, closeEvent still asks whether
    // to save.
    connectGuarded(btnCancel, &QPushButton::clicked, this, [this] {
        m_confirmed = false;
        close();
    });
}

void TApEditWindow::setFrame(QWidget* frame) {
    m_layout->insertWidget(0, frame, 1);
    // Until a placement is kept, the window opens tall enough for the rows of a parameter grid.
    QSize first(DefaultWidth, DefaultHeight);
    // On a screen with 800x380 available, 760x760 is first cut to 760x380, then raised to 760x400
    // by the minimum height. The kept placement is loaded after this so that it wins.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        first = first.boundedTo(screen->availableGeometry().size());
    resize(first.expandedTo(minimumSize()));
    LoadFormPlacement(this, m_placementKey);
    // Typing goes to the name first.
    frame->setFocus();
}

bool TApEditWindow::saveAndNotify() {
    try {
        save();
    } catch (const std::exception&) {
        // Cleared so that the next attempt to close asks again instead of silently retrying the
        // save.
        m_confirmed = false;
        GuardedApplication::reportCurrentException(this);
        return false;
    }
    // savedId is read after save, when a new row can have its id.
    sendWindowMessage(m_notify.data(), WM_SAVED, savedId());
    return true;
}

void TApEditWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnCancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TApEditWindow::closeEvent(QCloseEvent* event) {
    if (!m_confirmed) {
        const MessageButton answer = DialogService::show(
            MessageKind::Confirmation, aptext::CapNotSaved, aptext::AskSave,
            MessageButton::Yes | MessageButton::No | MessageButton::Cancel, MessageButton::Cancel, this);
        // Yes has to pass the same validation as OK; No goes on with m_confirmed false and skips
        // the save.
        if (answer == MessageButton::Cancel || (answer == MessageButton::Yes && !validate())) {
            event->ignore();
            return;
        }
        m_confirmed = answer == MessageButton::Yes;
    }
    if (m_confirmed && !saveAndNotify()) {
        event->ignore();
        return;
    }
    SaveFormPlacement(this, m_placementKey);
    event->accept();
}

#include "moc_TApEditWindow.cpp"
