/*
 * Carries numbered messages to objects as Qt events, queued or delivered at once.
 */
#include "platform/ui/WindowMessage.h"

#include <QCoreApplication>

namespace ravel {

WindowMessage::WindowMessage(int message, qint64 wParam, qint64 lParam)
    : QEvent(eventType()), m_message(message), m_wParam(wParam), m_lParam(lParam) {}

QEvent::Type WindowMessage::eventType() {
    // Registered on the first call only, so senders and receivers compare the same type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool postWindowMessage(QObject* target, int message, qint64 wParam, qint64 lParam) {
    if (!target)
        return false;
    // On the heap, because the event queue takes ownership and deletes it after delivery.
    QCoreApplication::postEvent(target, new WindowMessage(message, wParam, lParam));
    return true;
}

qint64 sendWindowMessage(QObject* target, int message, qint64 wParam, qint64 lParam) {
    if (!target)
        return 0;
    // The stack suffices: sendEvent returns after the handling. The result stays 0 unless a
    // handler sets it.
    WindowMessage event(message, wParam, lParam);
    QCoreApplication::sendEvent(target, &event);
    return event.result();
}

} // namespace ravel
