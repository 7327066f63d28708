#pragma once

#include "platform/data/Value.h"

#include <QString>

/// The data of a group node or of a special node of a group tree. One class serves the four trees: the
/// show-in-root flag, parent id and excluded flag stay unused where a tree has none.
class TNodeObj {
public:
    int id = -1;
    QString name;
    int count = 0;
    ravel::Value business;
    bool showInRoot = false;
    ravel::Value parentId;
    bool excluded = false;

    /// -1 "Без группы", -2 "Полный список", -13 no group node.
    static constexpr int NoGroup = -1;
    static constexpr int FullList = -2;
    static constexpr int NoNode = -13;
    bool isSpecial() const { return id == NoGroup || id == FullList || id == NoNode; }
};
