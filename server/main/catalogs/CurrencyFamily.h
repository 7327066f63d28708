#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The currency list of a business ("dsCur2"); the currency catalog and rates are CurrencyCatalogFamily's.
struct CurrencyFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
