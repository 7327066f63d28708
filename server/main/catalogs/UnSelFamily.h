#pragma once

#include "server/main/service/ServiceRegistry.h"

namespace ravel::server {

/// The object pickers' list of every catalog object ("dsObj"), the names of single objects and groups, the
/// objects awaiting approval with their approval, deletion and relinking to another object.
struct UnSelFamily {
    static void registerIn(ServiceRegistry& reg);
    /// "dsObj" of the catalog objects, which the filter server serves too (with its own kinds beside).
    static ProviderDef objectList();
};

} // namespace ravel::server
