#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Login, the session's identity and the session-held transaction. The filter object carries the login
/// and its own spelling of the transaction methods.
struct LoginFamily {
    static void registerMain(ServiceRegistry& reg);
    static void registerFilter(ServiceRegistry& reg);
};

} // namespace ravel::server
