/*
 * Catches what escapes event delivery and turns it into one message for the user. The public entry
 * points narrow down to a single path: a stored exception is rethrown to become the current one,
 * the current one is rethrown to learn its type, and the result goes to the installed handler or
 * the standard display. Failures while reporting are swallowed.
 */
#include "platform/ui/GuardedApplication.h"

#include "platform/data/Error.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"

namespace ravel {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void GuardedApplication::showStandard(const std::exception& error, const Display& display) {
    if (dynamic_cast<const SilentAbort*>(&error))
        return;
    const auto* own = dynamic_cast<const Error*>(&error);
    // An Error carries its text as a QString; the what() of any other exception is read as UTF-8.
    const QString message = own ? own->message() : QString::fromUtf8(error.what());
    if (display)
        display(message);
    else
        DialogService::showException(message);
}

void GuardedApplication::report(const std::exception& error, const Display& display) noexcept {
    try {
        auto* app = qobject_cast<GuardedApplication*>(QCoreApplication::instance());
        if (app && app->m_handler)
            app->m_handler(error, display);
        else
            showStandard(error, display);
    } catch (...) {
        // The handler must never take the event loop down.
    }
}

void GuardedApplication::reportCurrentException(QWidget* parent) noexcept {
    try {
        reportCurrentException(
            Display([parent](const QString& message) { DialogService::showException(message, parent); }));
    } catch (...) {
    }
}

void GuardedApplication::reportCurrentException(const Display& display) noexcept {
    try {
        // A bare throw needs an exception in flight: called outside a catch block it ends the
        // process, and the catches below cannot prevent that.
        throw;
    } catch (const std::exception& e) {
        report(e, display);
    } catch (...) {
        try {
            report(Error(QStringLiteral("Неизвестная ошибка")), display);
        } catch (...) {
        }
    }
}

void GuardedApplication::reportException(const std::exception_ptr& error, QWidget* parent) noexcept {
    try {
        // Rethrowing makes the stored exception the current one, which the call in the catch block
        // relies on.
        std::rethrow_exception(error);
    } catch (...) {
        reportCurrentException(parent);
    }
}

void GuardedApplication::reportException(const std::exception_ptr& error, const Display& display) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (...) {
        reportCurrentException(display);
    }
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
    }
    // Reached only after an exception: the event is answered as not handled.
    return false;
}

} // namespace ravel

#include "moc_GuardedApplication.cpp"
