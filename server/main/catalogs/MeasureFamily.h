#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Measures (units) and the businesses that use them.
struct MeasureFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
