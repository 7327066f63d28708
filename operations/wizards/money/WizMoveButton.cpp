/*
 * Makes an action and a tool button over it, both children of owner, and returns the action.
 */
#include "operations/wizards/money/WizMoveButton.h"

#include "platform/ui/GuardedSlot.h"

#include <QAction>
#include <QBoxLayout>
#include <QToolButton>

using ravel::connectGuarded;

QAction* addMoveButton(QWidget* owner, QBoxLayout* column, const QString& text, std::function<void()> run) {
    auto* action = new QAction(text, owner);
    action->setEnabled(false);
    connectGuarded(action, &QAction::triggered, owner, std::move(run));
    auto* b = new QToolButton(owner);
    // The button follows the action's text and enabled state.
    b->setDefaultAction(action);
    column->addWidget(b);
    return action;
}
