#pragma once

namespace ravel::server {

class ServiceRegistry;

/// The named constants of a business that template sums refer to ("dsAPCnstItemGetList", "AP_CnstItemEdit",
/// "AP_CnstItemDel", "AP_CnstGetProp"); right 10 in the constant's business.
struct CnstItemFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
