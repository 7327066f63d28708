#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The costing's reports and tariffs: the plan and fact of the orders of a period side by side
/// ("dsInv_Rep") and the writing of a tariff of the costing business ("INV_FormEdit").
struct InvRepFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
