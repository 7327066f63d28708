#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The archive of operations: "dsArc2" (the rows of a business and period) and "dsArcBy_Ones" (the same
/// rows of named operations, for the refresh of changed rows). Both send the whole archive row.
class ArcFamily {
public:
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
