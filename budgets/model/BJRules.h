#pragma once

#include "platform/data/Value.h"

// The figures the budget tree adds to the server's, how its check row looks, and where the focus goes when
// a node leaves the tree.
namespace bjrules {

/// Execution total: payments plus offsets, a Null one counting 0; Null when both are.
ravel::Value sss(const ravel::Value& pay, const ravel::Value& off);
/// Percentage of the plan fulfilled; Null for a plan within half a hundredth of zero and on the check row.
ravel::Value prc(const ravel::Value& aPlan, const ravel::Value& trez, bool checkRow);

enum class CheckLook { Plain, Balanced, Unbalanced };
/// The check row is red while its plan or its deviation is off zero; other rows keep the default look.
CheckLook checkLook(bool checkRow, const ravel::Value& aPlan, const ravel::Value& trez);

/// Where the focus goes after a node is taken out: its next sibling; else the parent's last remaining child,
/// else the parent; a top-level node without a next sibling leaves the first top-level node.
struct FocusAfter {
    enum Target { NextSibling, ParentLastChild, Parent, FirstTop } target = FirstTop;
};
/// index: the node's place among its siblings; siblings: how many there are, the node among them.
FocusAfter focusAfterDeletion(int index, int siblings, bool hasParent);

} // namespace bjrules
