#pragma once

#include "common/Names.h"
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

    /// "Без группы", "Полный список", no group node.
    static constexpr int NoGroup = ravel::names::id::NoGroup;
    static constexpr int FullList = ravel::names::id::FullListNode;
    static constexpr int NoNode = ravel::names::id::NoGroupNode;
    bool isSpecial() const { return id == NoGroup || id == FullList || id == NoNode; }
};
