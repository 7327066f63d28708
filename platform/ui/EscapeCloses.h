#pragma once

class QAbstractButton;
class QAction;
class QWidget;

namespace ravel {

/// Escape does what a window's closing button («Закрыть», «Выход») does: an Escape that reaches the window
/// because none of its widgets took it for itself (a cell's open editor, an open list keep theirs) clicks
/// the button while it is shown and enabled, and goes no further. form is the window: the top-level widget,
/// or an MDI child's own widget.
void escapeClicks(QWidget* form, QAbstractButton* button);
/// The same for a closing command a tool bar shows: the action is triggered while it is shown and
/// enabled.
void escapeTriggers(QWidget* form, QAction* action);

} // namespace ravel
