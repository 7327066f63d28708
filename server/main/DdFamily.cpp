/*
 * Publishes a read-only list of the current user's enabled businesses that have no DD_Day row in
 * state 1.
 */
#include "server/main/DdFamily.h"

#include "common/Names.h"
#include "server/main/ServiceRegistry.h"
#include "server/main/SqlProvider.h"

namespace ravel::server {

// NOT EXISTS also keeps a business that has no day rows at all, and lists a business with many
// closed days once, which a plain join on DD_Day would not.
void DdFamily::registerIn(ServiceRegistry& reg) {
    // The user's businesses that have no open operating day.
    reg.addProvider(sqlProvider(names::provider::dsClsdDayList,
                                {{"id_business", FieldType::Integer}, {"Name", FieldType::String, 50}},
                                QStringLiteral("SELECT b.id_business, b.Name FROM Bsn_Business b "
                                               "JOIN v_UserBsn ub ON ub.id_business = b.id_business "
                                               "AND ub.id_User = :session_user "
                                               "WHERE b.Disabled = 0 AND NOT EXISTS (SELECT 1 FROM DD_Day d "
                                               "WHERE d.id_business = b.id_business AND d.State = 1) "
                                               "ORDER BY b.Name")));
}

} // namespace ravel::server
