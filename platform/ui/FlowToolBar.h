#pragma once

#include <QHash>
#include <QWidget>

class QAction;
class QToolButton;

namespace ravel {

class FlowLayout;

/// A row of command buttons that wraps onto further rows where the window is too narrow for it, instead of
/// hiding the last commands behind an overflow arrow as a tool bar does. A button shows its action's text,
/// follows its state and is hidden with it.
class FlowToolBar : public QWidget {
    Q_OBJECT
public:
    explicit FlowToolBar(QWidget* parent = nullptr);

    QToolButton* addAction(QAction* action);
    void addSeparator();
    void addWidget(QWidget* widget);
    /// The button of an action added here; nullptr for another.
    QWidget* widgetForAction(QAction* action) const;

private:
    FlowLayout* m_layout;
    QHash<QAction*, QToolButton*> m_buttons;
};

} // namespace ravel
