#include "platform/ui/GuardedApplication.h"

#include "platform/data/Error.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"

namespace ravel {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void GuardedApplication::showStandard(const std::exception& error)
{
    if (dynamic_cast<const SilentAbort*>(&error))
        return;
    const auto* own = dynamic_cast<const Error*>(&error);
    DialogService::showException(own ? own->message() : QString::fromUtf8(error.what()));
}

void GuardedApplication::report(const std::exception& error) noexcept {
    try {
        auto* app = qobject_cast<GuardedApplication*>(QCoreApplication::instance());
        if (app && app->m_handler)
            app->m_handler(error);
        else
            showStandard(error);
    } catch (...) {
        // The handler must never take the event loop down.
    }
}

void GuardedApplication::reportCurrentException() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        report(e);
    } catch (...) {
        try {
            report(Error(QStringLiteral("Неизвестная ошибка")));
        } catch (...) {
        }
    }
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
    }
    return false;
}

} // namespace ravel

#include "moc_GuardedApplication.cpp"
