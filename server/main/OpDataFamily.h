#pragma once

namespace ravel::server {

class ServiceRegistry;

/// What an operation carries besides its header: ware lines ("dsOperWare", "dsOperWare201"), extra-data
/// values ("dsExtData_v2", read only: the values travel with the header) and budget lines ("dsBJ_ByOper").
/// Every packet is refused for an operation the session may not change now (OperRecord::writable) and
/// raises its version once.
class OpDataFamily {
public:
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
