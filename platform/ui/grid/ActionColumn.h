#pragma once

#include <QWidget>

class QVBoxLayout;

namespace ravel {

/// A column of text buttons beside a grid, one per action added with QWidget::addAction; a separator action
/// leaves a gap. A button follows its action's text, enabled state and visibility.
///
/// Not a QToolBar: a tool bar keeps its buttons hidden until its own layout pass and shows them from there,
/// and each of those shows lays the whole window out again on its first paint.
class ActionColumn : public QWidget {
public:
    explicit ActionColumn(QWidget* parent = nullptr);

    /// A gap before the next action's button.
    void addSeparator();

    /// The button of an action added here, or null.
    QWidget* widgetForAction(QAction* action) const;

protected:
    void actionEvent(QActionEvent* event) override;

private:
    QVBoxLayout* m_layout;
};

} // namespace ravel
