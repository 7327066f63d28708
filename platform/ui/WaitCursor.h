#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace ravel {

/// Shows the wait cursor over the whole application for its lifetime.
class WaitCursor {
public:
    explicit WaitCursor(Qt::CursorShape shape = Qt::WaitCursor);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

/// Disables widgets for its lifetime and gives each back the enabled state it had.
class DisabledWidgets {
public:
    explicit DisabledWidgets(const QList<QWidget*>& widgets);
    ~DisabledWidgets();
    DisabledWidgets(const DisabledWidgets&) = delete;
    DisabledWidgets& operator=(const DisabledWidgets&) = delete;

private:
    QList<QPair<QPointer<QWidget>, bool>> m_widgets;
};

} // namespace ravel
