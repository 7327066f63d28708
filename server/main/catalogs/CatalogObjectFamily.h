#pragma once

#include "platform/data/DataPacket.h"
#include "platform/data/Value.h"

#include <QVector>
#include <functional>

namespace ravel::server {

class ServiceRegistry;
class Statement;
class RowSink;
class Session;

/// Accounts, warehouses, manufactures and their groups; the single-object lookups behind the automatic
/// pre-filling of editors.
struct CatalogObjectFamily {
    static void registerIn(ServiceRegistry& reg);
};

/// The open of a list of objects by "@ID_Business" (:bsn) and "@id_Group" (:grp) for the user (:u).
std::function<void(Session&, Params&, RowSink&)> groupedListOpen(const QVector<FieldDef>& fields,
                                                                 const QString& sql, int verColumn);

} // namespace ravel::server
