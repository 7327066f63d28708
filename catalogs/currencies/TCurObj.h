#pragma once

#include "core/model/TDBObj.h"

/// A currency of the chooser's list: its id, the text shown and the rate of one unit in the business's
/// base currency (0 when none was given).
class TCurObj : public TDBObj {
public:
    using TDBObj::TDBObj;
    double Rate = 0;
};
