#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Import of operations from export files: "DCh_Oper" (an operation whose objects come by name),
/// "DCh_OperWare" (its ware lines, also by name), "OP_OperExtDataEdit_v2" (one extra value), "GetWateCtg"
/// (a ware's category for the exporter) and "dsRPList" (the replicators a business exchanges with).
class DChFamily {
public:
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
