#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Saving an operation's header and extra data ("OP_OperAdd_v2", "OP_OperEdit_v2") and reading the header
/// back ("dsOperProp_v2"), which notes the version the session has seen.
class OpSaveFamily {
public:
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
