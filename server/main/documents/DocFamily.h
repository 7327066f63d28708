#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Document organisations, their banks and details.
class DocFamily {
public:
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
