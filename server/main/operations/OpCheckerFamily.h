#pragma once

namespace ravel::server {

class ServiceRegistry;

/// What the archive sets on saved operations besides the visa: the checker who handles an operation and
/// the nature of its sum.
class OpCheckerFamily {
public:
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
