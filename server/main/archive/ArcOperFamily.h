#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Archiving operations: runs that move the operations of a business created before a date out of the live
/// lists ("Arc_OperAdd", "dsArc_OPList"), the deletion of one run with its operations ("Arc_OperClear"), the
/// archived rows by archive number ("dsOldOperList", "Arc_OldOperCount") and the restore of archived
/// operations from files ("Arc_OP_OperAdd", "Arc_OP_OperWareAdd").
class ArcOperFamily {
public:
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
