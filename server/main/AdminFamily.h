#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Users, groups, businesses and replicators; for now the business lookups of the data module.
struct AdminFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
