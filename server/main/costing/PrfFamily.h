#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Profit and loss: the result of a business by counterparty ("dsCAPrfLoss") and by ware ("dsWarePrfLoss"),
/// the operation lines behind a figure ("dsPrfLoss") and the last shipment to each counterparty
/// ("dsCAByDateLastBay").
struct PrfFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
