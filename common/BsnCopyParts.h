#pragma once

// What a copy of one business's catalogs into another takes: the bits of "Bsn_CopyCatalogs"' third
// argument, the same on the client that asks and the server that copies.

namespace ravel::bsncopy {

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

} // namespace ravel::bsncopy
