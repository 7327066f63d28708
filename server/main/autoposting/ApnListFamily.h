#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The interest accrual groups of a business and their lines ("dsAPN", "dsAPMItem", "dsAPNProp",
/// "dsAPNItemProp", "APN_ObjEdit", "APN_ObjDel", "APN_AccListEdit", "APN_AccListDel"); right 10 in the
/// group's business.
struct ApnListFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
