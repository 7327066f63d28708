/*
 * Builds the frame of the main window, with its MDI area and status panels, and handles the
 * application's uncaught errors while the window exists. Status texts come by direct call or as a
 * WM_STATUS_TEXT message, and both ways end in SetStatusText. The caption and the user's name are
 * read from DM once, in the constructor, so the login must come first for the name to appear.
 */
#include "core/TMainForm.h"

#include "core/ErrorLog.h"
#include "core/TDM.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QRegularExpression>
#include <QStatusBar>

TMainForm* MainWindowHandle = nullptr;

namespace {
constexpr int StatusPanels = 4;
}

QString TMainForm::CaptionFor(const QString& capt) {
    QString caption = MainCaption;
    // Only the product part is replaced, so the version text after it stays in the caption.
    if (!capt.isEmpty())
        caption.replace(ProductCaption, capt, Qt::CaseInsensitive);
    return caption;
}

TMainForm::TMainForm(QWidget* parent) : WindowMessageTarget<QMainWindow>(parent) {
    setObjectName(QStringLiteral("MainForm"));
    m_mdi = new QMdiArea(this);
    setCentralWidget(m_mdi);

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("MainStatusBar"));
    setStatusBar(bar);
    for (int i = 0; i < StatusPanels; ++i) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setFrameShape(QFrame::StyledPanel);
        // Stretch 2 against 1 for the other three gives the first panel two of five parts of the
        // spare width.
        bar->addWidget(label, i == 0 ? 2 : 1);
        m_panels.append(label);
    }

    const QString caption = CaptionFor(DM ? DM->settings.Capt : QString());
    setWindowTitle(caption);
    ravel::setApplicationTitle(caption);
    MainWindowHandle = this;
    SetStatusText(0, TxtStatusUser + (DM ? DM->FIO : QString()));

    if (auto* app = qobject_cast<ravel::GuardedApplication*>(QCoreApplication::instance()))
        app->setExceptionHandler([this](const std::exception& e) { AppException(e); });
}

TMainForm::~TMainForm() {
    // The handler holds a pointer to this window, so it must be removed before the window is gone.
    if (auto* app = qobject_cast<ravel::GuardedApplication*>(QCoreApplication::instance()))
        app->setExceptionHandler({});
    if (MainWindowHandle == this)
        MainWindowHandle = nullptr;
}

void TMainForm::AppException(const std::exception& error) {
    handleException(error, DM ? DM->FIO : QString(), this);
}

void TMainForm::SetStatusText(int panel, const QString& text) {
    if (panel < 0 || panel >= m_panels.size())
        return;
    m_panels[panel]->setText(text);
    // Draws at once instead of waiting for the event loop, so the text is visible even while a
    // long operation runs.
    m_panels[panel]->repaint();
}

QString TMainForm::StatusText(int panel) const {
    return panel >= 0 && panel < m_panels.size() ? m_panels[panel]->text() : QString();
}

void TMainForm::windowMessage(ravel::WindowMessage& message) {
    if (message.message() == WM_STATUS_TEXT) {
        const auto* text = reinterpret_cast<const QString*>(message.wParam());
        if (text)
            SetStatusText(static_cast<int>(message.lParam()), *text);
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    const ravel::MessageButton answer = ravel::DialogService::show(
        ravel::MessageKind::Warning, QString(), TxtConfirmExit,
        ravel::MessageButton::Yes | ravel::MessageButton::No, ravel::MessageButton::No, this);
    // Only Yes closes the window; every other answer ignores the event and keeps it open.
    if (answer == ravel::MessageButton::Yes)
        event->accept();
    else
        event->ignore();
}
