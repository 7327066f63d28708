#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The lines of a production order: its times by production line ("dsTime") and its planned materials with
/// their fact ("dsInvWare" mode 1), both written by change packets stamped with the order.
struct InvLines {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
