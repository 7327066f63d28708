#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The ware catalog: the category tree, the ware lists and finders, the ware and category saves and
/// deletions. A category holds either wares or child categories, never both; every write needs right 10 in
/// the business of the row it touches.
struct WareCatalogFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
