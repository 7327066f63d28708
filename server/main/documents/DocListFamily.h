#pragma once

namespace ravel::server {

class ServiceRegistry;

/// What the nine document kinds share: their numbers, the document currencies of a business, the list of
/// documents and their deletion.
struct DocListFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
