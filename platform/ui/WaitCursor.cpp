/*
 * Scope guards that change the interface in their constructor and undo the change in their
 * destructor.
 */
#include "platform/ui/WaitCursor.h"

#include <QApplication>

namespace ravel {

WaitCursor::WaitCursor(Qt::CursorShape shape) {
    QApplication::setOverrideCursor(QCursor(shape));
}

WaitCursor::~WaitCursor() {
    QApplication::restoreOverrideCursor();
}

DisabledWidgets::DisabledWidgets(const QList<QWidget*>& widgets) {
    for (QWidget* w : widgets) {
        if (!w)
            continue;
        // The state is read before the disabling, or every widget would be recorded as disabled.
        m_widgets.append({w, w->isEnabled()});
        w->setEnabled(false);
    }
}

DisabledWidgets::~DisabledWidgets() {
    // A widget destroyed meanwhile has left a null QPointer.
    for (const auto& [widget, enabled] : m_widgets)
        if (widget)
            widget->setEnabled(enabled);
}

} // namespace ravel
