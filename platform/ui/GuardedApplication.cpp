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

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        try {
            if (m_handler)
                m_handler(e);
            else
                showStandard(e);
        } catch (...) {
            // The handler must never take the event loop down.
        }
    } catch (...) {
        try {
            const Error unknown(QStringLiteral("Неизвестная ошибка"));
            if (m_handler)
                m_handler(unknown);
            else
                showStandard(unknown);
        } catch (...) {
        }
    }
    return false;
}

} // namespace ravel

#include "moc_GuardedApplication.cpp"
