#pragma once

#include <QFlags>
#include <QList>
#include <QString>
#include <functional>

class QDialog;
class QMessageBox;
class QWidget;

namespace ravel {

enum class MessageKind { Information, Warning, Error, Confirmation };

enum class MessageButton {
    None = 0,
    Ok = 0x1,
    Cancel = 0x2,
    Yes = 0x4,
    No = 0x8,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40
};
Q_DECLARE_FLAGS(MessageButtons, MessageButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageButtons)

/// One message box as it was asked for.
struct MessageRecord {
    MessageKind kind = MessageKind::Information;
    QString caption;
    QString text;
    MessageButtons buttons;
    MessageButton defaultButton = MessageButton::None;
};

/// The application title: the caption of every message box that names none, and of the login dialog.
QString applicationTitle();
void setApplicationTitle(const QString& title);

/// The one way to show message boxes. An empty caption means the application title current at that
/// moment; defaultButton None means the first of the buttons. Returns the button pressed; closing the box
/// gives Cancel, No or Ok (the first of those it has).
class DialogService {
public:
    static MessageButton show(MessageKind kind, const QString& caption, const QString& text,
                              MessageButtons buttons, MessageButton defaultButton = MessageButton::None,
                              QWidget* parent = nullptr);

    static void information(const QString& text, const QString& caption = {}, QWidget* parent = nullptr);
    static void warning(const QString& text, const QString& caption = {}, QWidget* parent = nullptr);
    static void error(const QString& text, const QString& caption = {}, QWidget* parent = nullptr);
    /// Yes/No, Yes/No/Cancel or Ok/Cancel question with the warning icon.
    static MessageButton confirm(const QString& text, MessageButtons buttons, MessageButton defaultButton,
                                 const QString& caption = {}, QWidget* parent = nullptr);
    static bool confirmYes(const QString& text, MessageButton defaultButton = MessageButton::Yes,
                           const QString& caption = {}, QWidget* parent = nullptr);

    /// The standard display of an error: the application title, the stop icon and the message, with a full
    /// stop added when the last character sorts after ".".
    static void showException(const QString& message, QWidget* parent = nullptr);
    static QString withFullStop(const QString& message);
    /// A window's own words and the cause after them as one message: the head closed by a full stop
    /// unless it ends in a mark or a line break of its own, the cause by one ("…произошла ошибка. Файл …
    /// не найден.", not "…произошла ошибка Файл … не найден").
    static QString joined(const QString& head, const QString& cause);
};

/// Runs a dialog modally and returns its result. Every modal run of the system goes through here so that
/// a ModalScript can answer dialogs created deep inside the code under test.
int runModal(QDialog& dialog);

/// Makes a message box at least as wide as the window system needs to show its whole caption (a box is
/// as narrow as its text, and a long caption was cut to "Введены…е данные").
void widenToCaption(QMessageBox& box);

/// What a script does with a box or dialog it has no answer for. The default stops the process with
/// qFatal (a scripted test must not hang); a test can route it to QTest::qFail instead.
using ScriptFailureHandler = std::function<void(const QString& what)>;
void setScriptFailureHandler(ScriptFailureHandler handler);

/// Test hook: while alive, message boxes are not shown but answered from a queue and logged. A box with no
/// queued answer is a script failure and is answered with its escape button. While any script (this or
/// ModalScript) is alive, nothing ever blocks on a real modal loop.
class MessageScript {
public:
    MessageScript();
    ~MessageScript();
    MessageScript(const MessageScript&) = delete;
    MessageScript& operator=(const MessageScript&) = delete;

    MessageScript& answer(MessageButton button);
    const QList<MessageRecord>& log() const { return m_log; }
    QStringList texts() const;
    int pending() const { return static_cast<int>(m_answers.size()); }
    void clear();

private:
    friend class DialogService;
    QList<MessageButton> m_answers;
    QList<MessageRecord> m_log;
    MessageScript* m_previous = nullptr;
};

/// Test hook: while alive, runModal() shows the dialog without a modal loop and hands it to the next
/// queued handler, which fills widgets and calls accept() or reject(). A dialog with no handler left, or a
/// handler that leaves it open, is a script failure (the dialog then counts as rejected).
class ModalScript {
public:
    using Handler = std::function<void(QDialog&)>;
    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    ModalScript& add(Handler handler);
    ModalScript& accept();
    ModalScript& reject();
    /// Class names (and object names after a colon when set) of the dialogs run.
    const QStringList& log() const { return m_log; }
    int pending() const { return static_cast<int>(m_handlers.size()); }

private:
    friend int runModal(QDialog& dialog);
    QList<Handler> m_handlers;
    QStringList m_log;
    ModalScript* m_previous = nullptr;
};

} // namespace ravel
