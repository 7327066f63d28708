#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Currencies, rates and rate sources; for now the currency list of the business.
struct CurrencyFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
