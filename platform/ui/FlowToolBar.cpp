/*
 * Builds a bar of text buttons, separators and other widgets, all handed to one wrapping layout in
 * the order they are added. A button takes its text and state from its action, and a map from
 * action to button serves later lookups.
 */
#include "platform/ui/FlowToolBar.h"

#include "platform/ui/FlowLayout.h"

#include <QAction>
#include <QFrame>
#include <QToolButton>

namespace ravel {

FlowToolBar::FlowToolBar(QWidget* parent) : QWidget(parent), m_layout(new FlowLayout(this, 2)) {
    m_layout->setContentsMargins(2, 2, 2, 2);
}

QToolButton* FlowToolBar::addAction(QAction* action) {
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus where it was, in the field being edited for instance.
    button->setFocusPolicy(Qt::NoFocus);
    button->setVisible(action->isVisible());
    // A tool bar hides the button of a hidden action; the default action alone does not.
    connect(action, &QAction::changed, button, [button, action] { button->setVisible(action->isVisible()); });
    m_layout->addWidget(button);
    // Adding the same action again makes a second button, and the lookup then answers the newer
    // one.
    m_buttons.insert(action, button);
    return button;
}

void FlowToolBar::addSeparator() {
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedWidth(6);
    m_layout->addWidget(line);
}

void FlowToolBar::addWidget(QWidget* widget) {
    widget->setParent(this);
    m_layout->addWidget(widget);
}

QWidget* FlowToolBar::widgetForAction(QAction* action) const {
    return m_buttons.value(action);
}

} // namespace ravel

#include "moc_FlowToolBar.cpp"
