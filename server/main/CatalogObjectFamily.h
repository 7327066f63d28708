#pragma once

#include "platform/data/Value.h"

namespace ravel::server {

class ServiceRegistry;

/// Accounts, warehouses, manufactures and their groups; the single-object lookups behind the automatic
/// pre-filling of editors.
struct CatalogObjectFamily {
    static void registerIn(ServiceRegistry& reg);
};

/// A row version as the providers send "LastUpdated": 8 bytes, big-endian.
Value lastUpdatedBytes(const Value& ver);

} // namespace ravel::server
