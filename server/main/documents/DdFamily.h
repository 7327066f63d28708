#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Operating days: the open and last closed day of a business, opening, closing, cancelling.
struct DdFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
