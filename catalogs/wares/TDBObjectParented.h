#pragma once

#include "core/model/TDBObj.h"

/// The data of a ware category node: a category (-13: the wares awaiting approval, Null: all wares of the
/// business) with what the tree needs to decide what the category may hold.
class TDBObjectParented : public TDBObj {
public:
    ravel::Value ParentID;
    ravel::Value BusinessID;
    int WareCount = 0;
    bool Disabled = false;
    int ChildCount = 0;
    /// Lies in the subtree the category selector must not offer.
    bool Excluded = false;
};
