#pragma once

#include <QString>
#include <functional>

class QAction;
class QBoxLayout;
class QWidget;

/// One of the ">", "<", ">>", "<<" buttons between a wizard's source list and its chosen list: a tool
/// button over an action that starts disabled.
QAction* addMoveButton(QWidget* owner, QBoxLayout* column, const QString& text, std::function<void()> run);
