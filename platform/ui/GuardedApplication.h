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
    using Handler = std::function<void(const std::exception&)>;

    GuardedApplication(int& argc, char** argv);
    /// Replaces the handler; an empty one restores the standard error display.
    void setExceptionHandler(Handler handler) { m_handler = std::move(handler); }
    bool notify(QObject* receiver, QEvent* event) override;

    /// The standard display: the application title, the stop icon, the message; silent aborts are skipped.
    static void showStandard(const std::exception& error);
    /// Hands the exception being caught (call it inside a catch block) to the running application's handler,
    /// or to the standard display when there is none; one that is not a std::exception goes as an `Error`
    /// "Неизвестная ошибка". Never throws.
    static void reportCurrentException() noexcept;

private:
    static void report(const std::exception& error) noexcept;

    Handler m_handler;
};

} // namespace ravel
