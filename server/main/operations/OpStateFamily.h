#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The state of a saved operation: visa, mark, deletion, its date, its pending revision; the property row
/// of an operation and the measures of a ware line.
class OpStateFamily {
public:
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
