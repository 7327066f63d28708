#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The sections and lines of a budget: "dsBJTProp", "dsBIP", "dsLstOrder" and the "BJ_Tree…", "BJ_Item…"
/// and order methods. Sections of one parent keep unique names; a subsection takes its parent's side; an
/// account or a counterparty has one line per section.
class BudgetStructure {
public:
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
