#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The warehouse order: its header, lines and save method.
struct WarehouseOrderFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
