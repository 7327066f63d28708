#pragma once

#include <QAction>
#include <initializer_list>

/// Puts actions on a menu or tool bar in order; nullptr stands for a separator.
template <typename Bar> void addActionItems(Bar* bar, std::initializer_list<QAction*> items) {
    for (QAction* a : items)
        a ? void(bar->addAction(a)) : void(bar->addSeparator());
}
