/*
 * Turns a bare Escape key press that reaches a window into a button click or an action trigger.
 * Both public functions give watchEscape a closure that tries the press, and the event filter
 * returns its answer, so a refused Escape goes on to the window as usual.
 */
#include "platform/ui/EscapeCloses.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace ravel {

namespace {

// Watches the window only: a key its widgets ignored comes up to it, one they took never does.
class EscapeWatcher : public QObject {
public:
    EscapeWatcher(QWidget* form, std::function<bool()> press) : QObject(form), m_press(std::move(press)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parent() || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        return m_press();
    }

private:
    std::function<bool()> m_press;
};

void watchEscape(QWidget* form, std::function<bool()> press) {
    // The form is the filter's parent, so the filter goes when the form does.
    form->installEventFilter(new EscapeWatcher(form, std::move(press)));
}

} // namespace

void escapeClicks(QWidget* form, QAbstractButton* button) {
    // The filter can outlive the button; QPointer then reads null and the Escape is passed on.
    watchEscape(form, [form, button = QPointer<QAbstractButton>(button)] {
        if (!button || !button->isEnabled() || !button->isVisibleTo(form))
            return false;
        button->click();
        return true;
    });
}

void escapeTriggers(QWidget* form, QAction* action) {
    watchEscape(form, [action = QPointer<QAction>(action)] {
        if (!action || !action->isEnabled() || !action->isVisible())
            return false;
        action->trigger();
        return true;
    });
}

} // namespace ravel
