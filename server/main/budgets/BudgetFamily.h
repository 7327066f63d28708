#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Budgets of a business: "dsBJList", "dsBJProp" and the "BJ_" methods on a whole budget (create, change,
/// copy, delete, write off, its start date); registers the structure and the sheet of a budget as well.
/// Every call checks the budget rights in the budget's business.
class BudgetFamily {
public:
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
