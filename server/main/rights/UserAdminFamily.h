#pragma once

namespace ravel::server {

class ServiceRegistry;

/// Users, user groups, their rights by business and function and their permits: "dsUsers", "dsGetUser",
/// "SetUserDetail_2", "SetUserGroups", "dsGroups", "dsGetGroup", "SetGroupDetail", "dsGroupRights",
/// "dsPermitGetList". Everything needs the users function (13); whatever could make someone an administrator
/// (the flag, the administrators' groups, function -13, the caller's own groups and flags) needs the
/// administrator himself. Passwords go in only; the lists answer an empty "Password".
struct UserAdminFamily {
    static void registerIn(ServiceRegistry& reg);
};

} // namespace ravel::server
