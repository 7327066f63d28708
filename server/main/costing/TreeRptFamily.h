#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The tree reports of shipments, materials and stock: profitability by ware against the production
/// orders ("dsWPrft"), monthly shipments by counterparty and by ware ("dsCA_W", "dsPL_W"), the consumption
/// of auxiliary and consumable materials ("dsRPT_VSP", "dsRPT_RR") and the average stock ("dsWHAvg").
struct TreeRptFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
