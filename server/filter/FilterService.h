#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Registers every family of the filter server object.
void registerFilterService(ServiceRegistry& reg);

} // namespace ravel::server
