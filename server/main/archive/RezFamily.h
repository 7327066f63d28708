#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The reservation views: reservation lines with what is shipped against them and what is left.
struct RezFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
