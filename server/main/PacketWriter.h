#pragma once

#include "server/main/ServiceRegistry.h"

#include <QStringList>

namespace ravel::server {

/// How a provider's change packets reach its table. Field names are column names.
struct PacketSpec {
    QString table;
    QString keyField;     // the row's own key; server-assigned on insert
    QString stampField;   // the parent key every row must carry (empty: none)
    QStringList writable; // columns inserts and updates may set
    /// Refuses (throws) when the session may not write rows of this parent.
    std::function<void(Session&, const Value& stamp)> checkParent;
    /// Server-owned columns of an insert (creator, dates): added after the writable ones.
    std::function<void(Session&, QStringList& columns, Row& values)> onInsert;
};

/// The column of a packet by name, ignoring case; -1 when the packet has none.
int packetField(const ChangePacket& packet, const QString& name);

/// The apply handler of a provider writing through spec: inserts and updates set only the writable
/// columns; a changed column outside them, a row of another parent, or a row changed by someone else since it
/// was read refuses the packet, which then stores nothing.
std::function<ApplyResult(Session&, const Params&, const ChangePacket&)> packetWriter(PacketSpec spec);

} // namespace ravel::server
