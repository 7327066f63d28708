#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Goods movement: one warehouse's tree of categories and wares over a period with its operations
/// ("dsMovGoods", "dsArcWare", "GetWH"), the same over lists of warehouses or counterparties or one
/// counterparty ("dsWare_Mov", "dsCAWare_Mov", "dsUnArcWare", "dsUnArcWare_CA", "dsWareCASmp"), and the
/// goods state at a day ("dsWareState").
struct MovFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
