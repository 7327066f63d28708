/*
 * Hosts a catalog list frame in a dialog and runs it as a child window or a modal picker.
 * ShowCatalogForm drives the sequence: bring an open child forward, or create the form, set its
 * mode, initialise it, place the list on the given id and show it. The single pointer tracks child
 * windows only; as a QPointer it turns null when the window is destroyed, so the next call creates
 * a new one.
 */
#include "catalogs/base/TCatalogForm.h"

#include "catalogs/base/TCatalogFrame.h"
#include "core/mainwindow/TMainForm.h"
#include "platform/data/ClientDataSet.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedSlot.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace ravel;

TCatalogForm::TCatalogForm(QWidget* parent, const QString& caption) : QDialog(parent) {
    setWindowTitle(caption);
    setSizeGripEnabled(true);
    resize(700, 480);
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(2, 2, 2, 2);
    m_top = new QVBoxLayout;
    m_body->addLayout(m_top);

    okPanel = new QWidget(this);
    okPanel->setObjectName(QStringLiteral("okPanel"));
    auto* buttons = new QHBoxLayout(okPanel);
    buttons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("OK"), okPanel);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), okPanel);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnOk->setDefault(true);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    connectGuarded(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connectGuarded(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    m_body->addWidget(okPanel);
    okPanel->setVisible(false);
}

TCatalogForm::~TCatalogForm() = default;

void TCatalogForm::setFrame(TCatalogFrame* frame) {
    m_frame = frame;
    frame->setParent(this);
    // Index 1 lies between the top layout at 0 and okPanel, which moves to 2; the stretch gives
    // the frame the spare height.
    m_body->insertWidget(1, frame, 1);
}

void TCatalogForm::setPicker(bool picker) {
    m_picker = picker;
    okPanel->setVisible(picker);
}

void TCatalogForm::setOkText(const QString& text) {
    btnOk->setText(text);
}

Value TCatalogForm::pickedId() const {
    return m_frame ? m_frame->currentId() : Value();
}

QString TCatalogForm::pickedName() const {
    return m_frame ? m_frame->currentName() : QString();
}

void TCatalogForm::done(int result) {
    QDialog::done(result);
    // Esc or Enter in a child window closes its sub-window, which frees the window.
    if (!m_picker && !m_closing) {
        // Closing can lead back into done() through QDialog's close handling; the flag keeps that
        // second pass from closing again.
        m_closing = true;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->close();
        else
            close();
        m_closing = false;
    }
}

void SetCatalogFormMode(TCatalogForm* form, bool modal) {
    form->setPicker(modal);
    if (modal) {
        form->setWindowState(Qt::WindowNoState);
        // A picker gets no WA_DeleteOnClose: ShowCatalogForm owns it through a unique_ptr and
        // still reads the choice after it has closed.
        return;
    }
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setModal(false);
}

bool ShowCatalogForm(QPointer<TCatalogForm>& single, const CatalogOpenRequest& request, Value& id,
                     QString& name) {
    // With frontOnlyWhenOpen an open child stops even a modal request, which then returns false
    // with id and name unchanged.
    if (single && (!request.modal || request.frontOnlyWhenOpen)) {
        TMainForm::BringChildToFront(single);
        return false;
    }
    QWidget* owner = request.modal ? static_cast<QWidget*>(MainWindowHandle) : nullptr;
    TCatalogForm* form = request.create(owner);
    SetCatalogFormMode(form, request.modal);
    if (request.centred) {
        // Subtracting the form's own centre gives its top left corner: on a 1920 by 1080 area at
        // the origin, a 700 by 480 form goes to (959 - 349, 539 - 239) = (610, 300).
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            form->move(screen->availableGeometry().center() - form->rect().center());
    }
    request.init(*form);
    if (!request.modal)
        single = form;
    // Placing needs open rows, so it follows init; a list that init left closed is skipped.
    if (!id.isNull() && !id.toString().isEmpty() && form->frame() && form->frame()->rows().active())
        form->frame()->rows().locate(form->frame()->keyField(), id);
    if (!request.modal) {
        TMainForm::ShowChildWindow(form);
        return false;
    }
    std::unique_ptr<TCatalogForm> picker(form);
    if (runModal(*picker) != QDialog::Accepted)
        return false;
    id = picker->pickedId();
    name = picker->pickedName();
    return true;
}

#include "moc_TCatalogForm.cpp"
