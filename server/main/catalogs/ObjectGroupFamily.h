#pragma once

#include "platform/data/Value.h"

#include <QString>

namespace ravel::server {

class Session;
class ServiceRegistry;

/// The groups of accounts, representatives, manufactures and warehouses (kinds 0, 1, 2, 3 of the group
/// methods): their lists, the group methods and the regrouping of one object.
struct ObjectGroupFamily {
    static void registerIn(ServiceRegistry& reg);

    /// The object table behind a group kind; table and columns are constants, never client text.
    struct KindInfo {
        int kind = -1;
        QString table;
        QString idColumn;
        QString groupColumn;
    };
    /// Kinds 0 to 3; kind -1 for any other number.
    static KindInfo kindInfo(qint64 kind);
    /// Whether the session may create, rename, delete groups of the kind and move its objects in business.
    static bool mayWrite(Session& s, int kind, const Value& business);
};

} // namespace ravel::server
