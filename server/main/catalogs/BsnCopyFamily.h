#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Copying the catalogs of one business into another, in one write.
struct BsnCopyFamily {
    /// What a copy takes, the bits of its third argument.
    enum Part {
        Accounts = 1,
        AccountGroups = 2,
        Warehouses = 4,
        WarehouseGroups = 8,
        Counterparties = 16,
        CounterpartyGroups = 32,
        Manufactures = 64,
        ManufactureGroups = 128,
        Wares = 256,
    };
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
