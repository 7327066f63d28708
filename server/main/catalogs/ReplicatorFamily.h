#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Replicators and the businesses they receive: "dsReplicators", "dsGetReplicatorInfo",
/// "SetReplicatorDetail", "SetReplBusiness"; all need function 14. The password goes in only.
struct ReplicatorFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
