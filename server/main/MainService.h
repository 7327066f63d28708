#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Registers every family of the main server object.
void registerMainService(ServiceRegistry& reg);

} // namespace ravel::server
