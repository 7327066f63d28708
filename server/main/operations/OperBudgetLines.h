#pragma once

#include "server/main/service/ServiceRegistry.h"

namespace ravel::server {

/// "dsBJ_ByOper": one row per budget of the operation's business that covers its date, with the item the
/// operation counts for. The rows of budgets without a stored line are shown all the same, so a change
/// packet updates a line that may not exist yet: each row is the line of (operation, budget), stored on
/// its first change.
class OperBudgetLines {
public:
    static ProviderDef provider();
};

} // namespace ravel::server
