/*
 * Shows a single progress window during a long loop and keeps it painted by processing events on
 * each update. ShowPrgForm creates the window when the shared pointer is empty and otherwise
 * updates it; ClosePrgForm clears the pointer and deletes the window. The wait cursor is set on
 * creation and restored by the destructor, so the two stay paired.
 */
#include "core/input/TPrgForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QString PrgFormCaption = QStringLiteral("Выполнение...");
const QString kRunning = QStringLiteral("Идет выполнение...");
const QString kDone = QStringLiteral("Выполнено ");

// The QPointer turns null by itself if the window is destroyed along with its parent, so the next
// ShowPrgForm creates a new one.
QPointer<TPrgForm>& current() {
    static QPointer<TPrgForm> form;
    return form;
}

QLabel* boldCentred(QWidget* parent) {
    auto* l = new QLabel(parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

TPrgForm::TPrgForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("PrgForm"));
    setWindowTitle(PrgFormCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    PBGlobal = new QProgressBar(this);
    PBGlobal->setObjectName(QStringLiteral("PBGlobal"));
    ProgressBar2 = new QProgressBar(this);
    ProgressBar2->setObjectName(QStringLiteral("ProgressBar2"));
    Label2 = boldCentred(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->hide();
    Label1 = boldCentred(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    layout->addWidget(PBGlobal);
    layout->addWidget(ProgressBar2);
    layout->addWidget(Label2);
    layout->addWidget(Label1);
    setMinimumWidth(360);
}

// Override cursors form a stack, so one is popped only if this window pushed it.
TPrgForm::~TPrgForm() {
    if (m_cursorSet)
        QApplication::restoreOverrideCursor();
}

void TPrgForm::closeEvent(QCloseEvent* event) {
    // Only the loop that opened it may close it.
    if (!m_closing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape would make QDialog reject and hide the window, so it is swallowed before the base class
// sees it.
void TPrgForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

TPrgForm* PrgForm() {
    return current().data();
}

void ShowPrgForm(QWidget* owner, int position, int maximum, const QString& text, int globalPosition,
                 int globalMaximum) {
    TPrgForm* form = current().data();
    if (!form) {
        QWidget* parent = owner ? owner->window() : QApplication::activeWindow();
        form = new TPrgForm(parent);
        // The text is set ahead of adjustSize() so that the first size takes it into account.
        form->Label1->setText(text);
        form->ownerWindow = parent;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        form->m_cursorSet = true;
        current() = form;
        form->adjustSize();
        // move() places the top-left corner, hence the subtraction: with the screen's centre at
        // (960, 520) and a 360 by 120 window, whose own centre is (179, 59), the corner goes to
        // (781, 461).
        if (const QScreen* screen = form->screen())
            form->move(screen->availableGeometry().center() - form->rect().center());
        form->show();
    }
    form->Label1->setText(text);
    // The maximum goes first because the position is capped to it: position 12 with maximum 10
    // fills the bar at 10.
    if (maximum >= 0)
        form->ProgressBar2->setMaximum(maximum);
    form->ProgressBar2->setVisible(maximum > 0);
    if (position >= 0)
        form->ProgressBar2->setValue(qMin(position, form->ProgressBar2->maximum()));
    const int max = form->ProgressBar2->maximum();
    if (max <= 0) {
        form->Label2->setText(kRunning);
    } else {
        // Widened before multiplying, since 30000000 * 100 exceeds a 32-bit int. The division
        // truncates, so 2 of 3 shows 66%.
        const qint64 percent = static_cast<qint64>(qMax(position, 0)) * 100 / max;
        form->Label2->setText(kDone + QString::number(percent) + QLatin1Char('%'));
    }
    form->Label2->setVisible(!form->ProgressBar2->isHidden());
    form->Label1->repaint();
    if (globalMaximum >= 0)
        form->PBGlobal->setMaximum(globalMaximum);
    form->PBGlobal->setVisible(globalMaximum > 0);
    if (globalPosition >= 0)
        form->PBGlobal->setValue(qMin(globalPosition, form->PBGlobal->maximum()));
    form->raise();
    // Pending handlers run inside this call and may even close the window, so form must not be
    // used after it.
    QApplication::processEvents();
}

void ClosePrgForm() {
    TPrgForm* form = current().data();
    if (!form)
        return;
    if (form->ownerWindow)
        form->ownerWindow->raise();
    form->m_closing = true;
    // Cleared before hiding and deleting, so PrgForm() no longer returns a window that is going
    // away.
    current() = nullptr;
    form->hide();
    delete form;
}

#include "moc_TPrgForm.cpp"
