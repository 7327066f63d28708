#pragma once

namespace ravel::server {

class ServiceRegistry;
class Session;

/// Login, the session's identity and the session-held transaction. The filter object carries the login
/// and its own spelling of the transaction methods.
struct LoginFamily {
    /// beforeCommit runs before the outermost commit of a held transaction (the stock rule's judgement).
    static void registerMain(ServiceRegistry& reg, void (*beforeCommit)(Session&));
    static void registerFilter(ServiceRegistry& reg);
};

} // namespace ravel::server
