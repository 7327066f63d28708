#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Auto-posting conditions with their rows, and the operation templates of a condition with their sums,
/// fields, ware lines and order: right 10 in the condition's business.
struct ApFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
