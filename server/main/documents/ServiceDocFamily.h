#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The power of attorney, the act of completion, the bill, the cash receipt order and the offset act: their
/// headers saved from arguments, and the lines of the first three.
struct ServiceDocFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
