#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The empty operation: a described document of a business that carries no money and no goods, under which
/// other operations are gathered as its children. Its own header provider and save methods.
class EmptyOperFamily {
public:
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
