#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Import of operations from export files: "DCh_Oper" (a file's operations with their lines and extra
/// values, a chunk a call, objects by name; OperImportBatch), "DCh_OperWare" (one more ware line of an
/// imported operation, by name), "OP_OperExtDataEdit_v2" (one extra value), "GetWateCtg" (a ware's category
/// for the exporter) and "dsRPList" (the replicators a business exchanges with).
class DChFamily {
public:
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
