#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The object pickers' list of every catalog object ("dsObj"), the names of single objects and groups, the
/// objects awaiting approval with their approval, deletion and relinking to another object.
struct UnSelFamily {
    static void registerIn(ServiceRegistry& reg);
    /// The filter server's object list (the same "dsObj").
    static void registerFilter(ServiceRegistry& reg);
};

} // namespace ravel::server
