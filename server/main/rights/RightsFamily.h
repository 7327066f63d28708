#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Function rights of the session user and the businesses open to him.
struct RightsFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
