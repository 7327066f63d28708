#pragma once

#include "server/main/service/ServiceRegistry.h"

namespace ravel::server {

class Database;

/// Businesses ("dsGetBusiness", "SetBusinessDetail", "SetCurid_Bsn", "Bsn_DellAll"), the business lookups of
/// the data module ("BsnByID", "BsnNumByID") and the table maintenance ("SHOWCONTIG", "DBREINDEX") of a
/// fixed list of the server's own tables.
struct AdminFamily {
    static void registerIn(ServiceRegistry& reg);

    /// "dsBsnByFunc" with the fields of the businesses window (id, currency, names, code, hidden mark,
    /// version, currency name). With "@UID" Null a holder of the administrator's or the users' function gets
    /// every business, hidden ones too; others the businesses they see; with a function, those where it is
    /// held.
    static ProviderDef businessListProvider();

    /// The tables "SHOWCONTIG" and "DBREINDEX" accept.
    static const QStringList& maintainedTables();

    /// Deletes a business and every row that belongs to it (rows naming it, and their dependants).
    static void eraseBusiness(Database& db, qint64 business);
};

} // namespace ravel::server
