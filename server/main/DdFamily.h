#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Operating days; for now the businesses whose day is not open.
struct DdFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
