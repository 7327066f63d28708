#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The warehouse and manufacture lists, the records of one account, warehouse or manufacture, their saves
/// and deletions, and the lookup of an object's business and group.
struct CatalogDetailFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
