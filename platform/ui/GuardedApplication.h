#pragma once

#include <QApplication>
#include <exception>
#include <functional>

namespace ravel {

/// The application object: an exception that escapes an event handler goes to one settable handler
/// instead of ending the process.
class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    /// Shows an error's message to the user (the message as the handler words it).
    using Display = std::function<void(const QString& message)>;
    /// Logs the error, words it and shows it through `display`, the reporter's own or the standard one.
    using Handler = std::function<void(const std::exception& error, const Display& display)>;

    GuardedApplication(int& argc, char** argv);
    /// Replaces the handler; an empty one restores the standard error display.
    void setExceptionHandler(Handler handler) { m_handler = std::move(handler); }
    bool notify(QObject* receiver, QEvent* event) override;

    /// The standard display: the application title, the stop icon, the message; silent aborts are skipped.
    static void showStandard(const std::exception& error, const Display& display = {});
    /// Hands the exception being caught (call it inside a catch block) to the running application's handler,
    /// or to the standard display when there is none; one that is not a std::exception goes as an `Error`
    /// "Неизвестная ошибка". The message box is the standard one over parent. Never throws.
    static void reportCurrentException(QWidget* parent = nullptr) noexcept;
    /// The same for a window that shows the error in words of its own (its caption, a text around the
    /// message): the handler still logs and words it, and `display` gets the message it would have shown.
    static void reportCurrentException(const Display& display) noexcept;
    /// The same for an exception kept to be told later (a model's failed save); `error` is not null.
    static void reportException(const std::exception_ptr& error, QWidget* parent = nullptr) noexcept;
    static void reportException(const std::exception_ptr& error, const Display& display) noexcept;

private:
    static void report(const std::exception& error, const Display& display) noexcept;

    Handler m_handler;
};

} // namespace ravel
