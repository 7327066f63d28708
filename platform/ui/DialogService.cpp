/*
 * Shows message boxes and runs modal dialogs, or lets a test script answer them. The title, the
 * failure handler and the two active scripts are process-wide state that show() and runModal()
 * consult on each call. The helpers for information, warnings, errors and questions end in show(),
 * which logs and answers from a MessageScript if one is active and otherwise builds a real
 * QMessageBox. runModal() does the same for dialogs with a ModalScript. Scripts install themselves
 * on construction and put the previous one back on destruction, so nested ones must end in reverse
 * order.
 */
#include "platform/ui/DialogService.h"

#include "platform/ui/ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSpacerItem>

namespace ravel {

namespace {

// Returned by reference so that scripts can install themselves by assignment; null means boxes are
// really shown, unless a ModalScript is active.
MessageScript*& activeMessageScript() {
    static MessageScript* script = nullptr;
    return script;
}

ModalScript*& activeModalScript() {
    static ModalScript* script = nullptr;
    return script;
}

// Not the toolkit's display name: the window system would append that to every window's caption.
QString& titleText() {
    static QString title;
    return title;
}

ScriptFailureHandler& failureHandler() {
    static ScriptFailureHandler handler;
    return handler;
}

// A box or dialog without an owner is placed where the window system likes (often the screen's corner):
// it is centred over the window the user works in instead. So is one given a window not shown (an editor
// checking its operation before it shows itself, a window already closed): it has no place on the screen.
QWidget* ownerWindow(QWidget* given) {
    if (given && given->window()->isVisible())
        return given;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return ScreenFit::mainWindowBeside(nullptr);
}

// Leaves a dialog that has a parent alone, even if that parent is hidden. Qt::Dialog is passed
// along because setParent() without flags would turn the dialog into a child widget inside its
// owner.
void adoptOwner(QDialog& dialog) {
    if (dialog.parentWidget())
        return;
    QWidget* owner = ownerWindow(nullptr);
    if (owner && owner != &dialog)
        dialog.setParent(owner, dialog.windowFlags() | Qt::Dialog);
}

// An installed handler may return, so every caller must go on with a usable result after this
// call; qFatal does not return.
void scriptFailure(const QString& what) {
    if (failureHandler())
        failureHandler()(what);
    else
        qFatal("script failure: %s", qPrintable(what));
}

// Serves three uses in step: the choice of the default button, the adding of buttons to the box,
// and the search for the one pressed. A button left out here would never be shown.
constexpr MessageButton ButtonOrder[] = {MessageButton::Yes,    MessageButton::No,    MessageButton::Ok,
                                         MessageButton::Cancel, MessageButton::Abort, MessageButton::Retry,
                                         MessageButton::Ignore};

MessageButton firstButton(MessageButtons buttons) {
    for (MessageButton b : ButtonOrder)
        if (buttons.testFlag(b))
            return b;
    return MessageButton::None;
}

// The answer for a box closed without a choice: Yes and No give No, while Abort, Retry and Ignore
// have none of the three and fall back to Abort.
MessageButton escapeButton(MessageButtons buttons) {
    for (MessageButton b : {MessageButton::Cancel, MessageButton::No, MessageButton::Ok})
        if (buttons.testFlag(b))
            return b;
    return firstButton(buttons);
}

QMessageBox::StandardButton toStandard(MessageButton b) {
    switch (b) {
    case MessageButton::Ok:
        return QMessageBox::Ok;
    case MessageButton::Cancel:
        return QMessageBox::Cancel;
    case MessageButton::Yes:
        return QMessageBox::Yes;
    case MessageButton::No:
        return QMessageBox::No;
    case MessageButton::Abort:
        return QMessageBox::Abort;
    case MessageButton::Retry:
        return QMessageBox::Retry;
    case MessageButton::Ignore:
        return QMessageBox::Ignore;
    case MessageButton::None:
        break;
    }
    return QMessageBox::NoButton;
}

QString describe(const MessageRecord& r) {
    return QStringLiteral("message box \"%1\": %2").arg(r.caption, r.text);
}

// Gives the class name alone, or with the object name, as in "QDialog:login"; ModalScript's log
// holds these strings.
QString describe(const QDialog& dialog) {
    QString name = QString::fromLatin1(dialog.metaObject()->className());
    if (!dialog.objectName().isEmpty())
        name += u':' + dialog.objectName();
    return name;
}

} // namespace

QString applicationTitle() {
    return titleText().isEmpty() ? QCoreApplication::applicationName() : titleText();
}

void setApplicationTitle(const QString& title) {
    titleText() = title;
}

void setScriptFailureHandler(ScriptFailureHandler handler) {
    failureHandler() = std::move(handler);
}

MessageButton DialogService::show(MessageKind kind, const QString& caption, const QString& text,
                                  MessageButtons buttons, MessageButton defaultButton, QWidget* parent) {
    if (!buttons)
        buttons = MessageButton::Ok;
    // The caption and default button are resolved before logging, so a script sees what the user
    // would have seen, not the empty values passed in.
    MessageRecord record{kind, caption.isEmpty() ? applicationTitle() : caption, text, buttons,
                         defaultButton == MessageButton::None ? firstButton(buttons) : defaultButton};

    if (MessageScript* script = activeMessageScript()) {
        script->m_log.append(record);
        if (script->m_answers.isEmpty()) {
            scriptFailure(QStringLiteral("no answer for ") + describe(record));
            return escapeButton(buttons);
        }
        const MessageButton answer = script->m_answers.takeFirst();
        // A wrong answer is reported but still returned if the failure handler comes back, so the
        // caller may receive a button it did not offer.
        if (!buttons.testFlag(answer))
            scriptFailure(QStringLiteral("the answer is not a button of ") + describe(record));
        return answer;
    }
    // With only a ModalScript active a box would block the test, so it fails instead. When both
    // kinds are active, the MessageScript above has already answered.
    if (activeModalScript()) {
        scriptFailure(QStringLiteral("unexpected ") + describe(record));
        return escapeButton(buttons);
    }

    QMessageBox box(ownerWindow(parent));
    switch (kind) {
    case MessageKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageKind::Warning:
    case MessageKind::Confirmation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    box.setWindowTitle(record.caption);
    box.setText(text);
    // Has to follow setWindowTitle(), since it measures the box's current title.
    widenToCaption(box);
    for (MessageButton b : ButtonOrder)
        if (buttons.testFlag(b))
            box.addButton(toStandard(b));
    box.setDefaultButton(toStandard(record.defaultButton));
    // Set explicitly so that closing a real box gives the same answer as a scripted box with an
    // empty queue.
    box.setEscapeButton(toStandard(escapeButton(buttons)));
    const int pressed = box.exec();
    for (MessageButton b : ButtonOrder)
        if (pressed == toStandard(b))
            return b;
    return escapeButton(buttons);
}

void DialogService::information(const QString& text, const QString& caption, QWidget* parent) {
    show(MessageKind::Information, caption, text, MessageButton::Ok, MessageButton::Ok, parent);
}

void DialogService::warning(const QString& text, const QString& caption, QWidget* parent) {
    show(MessageKind::Warning, caption, text, MessageButton::Ok, MessageButton::Ok, parent);
}

void DialogService::error(const QString& text, const QString& caption, QWidget* parent) {
    show(MessageKind::Error, caption, text, MessageButton::Ok, MessageButton::Ok, parent);
}

MessageButton DialogService::confirm(const QString& text, MessageButtons buttons, MessageButton defaultButton,
                                     const QString& caption, QWidget* parent) {
    return show(MessageKind::Confirmation, caption, text, buttons, defaultButton, parent);
}

// Closing the box counts as No, so the result is true only for a pressed Yes.
bool DialogService::confirmYes(const QString& text, MessageButton defaultButton, const QString& caption,
                               QWidget* parent) {
    return confirm(text, MessageButton::Yes | MessageButton::No, defaultButton, caption, parent) ==
           MessageButton::Yes;
}

// Compares character codes: a letter or digit lies above the full stop and gets one, while a
// closing bracket or exclamation mark lies below it and does not. "Code 5" becomes "Code 5.", and
// "(code 5)" stays.
QString DialogService::withFullStop(const QString& message) {
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

// "Not saved " with " disk full " gives "Not saved. disk full."; "Error:" with the same cause
// gives "Error: disk full.". Only spaces are cut from the head, so its closing line break survives
// and the cause starts on the new line.
QString DialogService::joined(const QString& head, const QString& cause) {
    const QString tail = withFullStop(cause.trimmed());
    QString own = head;
    while (own.endsWith(u' '))
        own.chop(1);
    if (own.isEmpty())
        return tail;
    if (tail.isEmpty())
        return withFullStop(own);
    if (own.endsWith(u'\n'))
        return own + tail;
    const QChar last = own.back();
    if (last == u':' || last == u'.' || last == u'!' || last == u'?')
        return own + u' ' + tail;
    return own + QStringLiteral(". ") + tail;
}

void DialogService::showException(const QString& message, QWidget* parent) {
    error(withFullStop(message), {}, parent);
}

// QMessageBox takes its size from its layout, so the width is forced by a spacer of no height in a
// new last row across all columns. A box whose layout is not a grid is left as it is.
void widenToCaption(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    grid->addItem(new QSpacerItem(ScreenFit::titleRoom(box.windowTitle()), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// Without a ModalScript the dialog really runs, unless a MessageScript is active: then it fails
// and counts as rejected rather than block the test.
int runModal(QDialog& dialog) {
    adoptOwner(dialog);
    ModalScript* script = activeModalScript();
    if (!script) {
        if (activeMessageScript()) {
            scriptFailure(QStringLiteral("unexpected dialog ") + describe(dialog));
            return QDialog::Rejected;
        }
        return dialog.exec();
    }
    script->m_log << describe(dialog);
    if (script->m_handlers.isEmpty()) {
        scriptFailure(QStringLiteral("no handler for dialog ") + describe(dialog));
        return QDialog::Rejected;
    }
    // Taken off the queue before it runs, so a dialog opened from inside the handler gets the next
    // handler and not this one again.
    const ModalScript::Handler handler = script->m_handlers.takeFirst();
    constexpr int StillOpen = -1;
    // A fresh dialog's result is 0, the same as Rejected. The -1 tells a handler that closed
    // nothing from one that rejected.
    dialog.setResult(StillOpen);
    dialog.show();
    handler(dialog);
    if (dialog.result() == StillOpen) {
        scriptFailure(QStringLiteral("the handler left dialog %1 open").arg(describe(dialog)));
        dialog.reject();
    }
    // Also covers a handler that only set a result and left the dialog on screen.
    dialog.hide();
    return dialog.result();
}

MessageScript::MessageScript() : m_previous(activeMessageScript()) {
    activeMessageScript() = this;
}

MessageScript::~MessageScript() {
    activeMessageScript() = m_previous;
}

// Answers are used first in, first out, one for each box; returning the script allows chained
// calls.
MessageScript& MessageScript::answer(MessageButton button) {
    m_answers.append(button);
    return *this;
}

QStringList MessageScript::texts() const {
    QStringList out;
    for (const MessageRecord& r : m_log)
        out << r.text;
    return out;
}

// Drops unused answers and the log, but the script stays active: the next box fails unless a new
// answer is queued.
void MessageScript::clear() {
    m_answers.clear();
    m_log.clear();
}

// Keeps the outer script, whose remaining handlers wait untouched until this one is destroyed.
ModalScript::ModalScript() : m_previous(activeModalScript()) {
    activeModalScript() = this;
}

ModalScript::~ModalScript() {
    activeModalScript() = m_previous;
}

ModalScript& ModalScript::add(Handler handler) {
    m_handlers.append(std::move(handler));
    return *this;
}

// Queues a handler for one dialog only: accept().reject() accepts the first dialog run and rejects
// the second.
ModalScript& ModalScript::accept() {
    return add([](QDialog& d) { d.accept(); });
}

ModalScript& ModalScript::reject() {
    return add([](QDialog& d) { d.reject(); });
}

} // namespace ravel
