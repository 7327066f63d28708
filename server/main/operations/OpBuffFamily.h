#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Operation buffers: named lists of operations kept per user.
class OpBuffFamily {
public:
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
