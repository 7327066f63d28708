#pragma once

#include "platform/data/DataPacket.h"

namespace ravel::server {

class ServiceRegistry;

/// The lines of a production order: its times by production line ("dsTime") and its planned materials with
/// their fact ("dsInvWare" mode 1), both written by change packets stamped with the order.
struct InvLines {
    static void registerIn(ServiceRegistry& reg);

    /// A provider's statement, the fields its columns fill and the column it sends as the row's version
    /// (-1: none), as it runs them.
    struct Read {
        QString sql;
        QVector<FieldDef> fields;
        int version = -1;
    };
    /// "dsTime": binds :id_Project and :session_user.
    static Read timeRead();
    /// "dsInvWare" mode 1, the order's fact lines computed by the statement: binds ?1 the order's number
    /// (Null for none), ?2 the user, ?3 the order.
    static Read materialRead();
};

} // namespace ravel::server
