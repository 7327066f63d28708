#pragma once

#include <QEvent>
#include <QObject>

namespace ravel {

/// First number of the application's own window messages.
inline constexpr int WM_USER = 0x0400;

/// A window message between windows: its number (WM_USER + n) and two parameters.
class WindowMessage : public QEvent {
public:
    WindowMessage(int message, qint64 wParam, qint64 lParam);
    static QEvent::Type eventType();

    int message() const { return m_message; }
    qint64 wParam() const { return m_wParam; }
    qint64 lParam() const { return m_lParam; }
    /// The answer a sent message hands back.
    qint64 result() const { return m_result; }
    void setResult(qint64 result) { m_result = result; }

private:
    int m_message;
    qint64 m_wParam;
    qint64 m_lParam;
    qint64 m_result = 0;
};

/// Queues the message for target; false when there is no target. Pending messages of a target that is
/// destroyed are dropped.
bool postWindowMessage(QObject* target, int message, qint64 wParam = 0, qint64 lParam = 0);
/// Delivers the message at once and returns the target's result (0 without a target).
qint64 sendWindowMessage(QObject* target, int message, qint64 wParam = 0, qint64 lParam = 0);

/// Mixin for a window that answers window messages: derive from WindowMessageTarget<QMainWindow> (or any
/// QWidget class) and override windowMessage().
template <class Base> class WindowMessageTarget : public Base {
public:
    using Base::Base;

protected:
    virtual void windowMessage(WindowMessage& message) { Q_UNUSED(message); }
    bool event(QEvent* event) override {
        if (event->type() == WindowMessage::eventType()) {
            windowMessage(*static_cast<WindowMessage*>(event));
            return true;
        }
        return Base::event(event);
    }
};

} // namespace ravel
