/*
 * Turns the actions added to a widget into a vertical run of text buttons. Qt reports an added,
 * changed or removed action through actionEvent, which makes, shows or hides, or deletes the
 * button; no list is kept, since widgetForAction finds a button by its default action. The
 * constructor's stretch must stay the last layout item, as new buttons go in ahead of it.
 */
#include "platform/ui/grid/ActionColumn.h"

#include <QAction>
#include <QActionEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace ravel {

namespace {

constexpr int SeparatorGap = 6;

} // namespace

ActionColumn::ActionColumn(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(1);
    m_layout->addStretch(1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void ActionColumn::addSeparator() {
    auto* gap = new QAction(this);
    gap->setSeparator(true);
    addAction(gap);
}

QWidget* ActionColumn::widgetForAction(QAction* action) const {
    for (int i = 0; i < m_layout->count(); ++i)
        if (auto* button = qobject_cast<QToolButton*>(m_layout->itemAt(i)->widget()))
            if (button->defaultAction() == action)
                return button;
    return nullptr;
}

void ActionColumn::actionEvent(QActionEvent* event) {
    QAction* action = event->action();
    switch (event->type()) {
    case QEvent::ActionAdded: {
        // Before the stretch, or before the action it was inserted ahead of.
        int at = m_layout->count() - 1;
        if (QWidget* before = event->before() ? widgetForAction(event->before()) : nullptr)
            at = m_layout->indexOf(before);
        // A separator becomes a spacer item, not a widget, so widgetForAction returns null for it.
        if (action->isSeparator()) {
            m_layout->insertSpacing(at, SeparatorGap);
            break;
        }
        auto* button = new QToolButton(this);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        button->setVisible(action->isVisible());
        m_layout->insertWidget(at, button);
        break;
    }
    case QEvent::ActionChanged:
        // A tool button follows its default action's text and enabled state by itself, but not its
        // visibility.
        if (QWidget* button = widgetForAction(action))
            button->setVisible(action->isVisible());
        break;
    case QEvent::ActionRemoved:
        if (QWidget* button = widgetForAction(action))
            delete button;
        break;
    default:
        break;
    }
    QWidget::actionEvent(event);
}

} // namespace ravel
