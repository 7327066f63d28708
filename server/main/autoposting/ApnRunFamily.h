#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The interest accrual run: the due lines ("dsAPNGen"), the accrual of one line with its operation and
/// the report of its group in one write ("APN_AccListDoIt"), and the report of a group ("APN_ObjDoIt");
/// right 5000 in the group's business.
struct ApnRunFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
