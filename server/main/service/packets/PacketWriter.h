#pragma once

#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"

#include <QHash>
#include <QStringList>
#include <vector>

namespace ravel::server {

class PacketRow;

/// How a provider's change packets reach its table, built from the provider's own field list.
struct PacketSpec {
    QString table;
    /// The provider's declared fields: their types and sizes win over what the client sent, and a packet
    /// field they do not name (a client's calculated field) is ignored.
    QVector<SqlField> fields;
    /// The row's own key: one field the server assigns on insert, or fields an insert sets (a right).
    QStringList keyFields;
    QString stampField;     // the parent key every row must carry (empty: none)
    QStringList writable;   // fields inserts and updates set
    QStringList insertOnly; // fields inserts set and updates may not change
    /// Fields the server derives again on every write of the row (a hook sets them from the others): the
    /// value a client read them with says nothing of another session's change (the server may have derived
    /// it anew since, in the same transaction), so an update never requires it still stored.
    QStringList derived;
    /// The captions users read the fields under, for the refusal that names what another session changed
    /// in a row since it was read; a field without one is named by itself.
    QHash<QString, QString> captions;
    /// Stored columns of the fields named otherwise ("PriceOper" -> "PriceOper_m4"); a column ending in
    /// "_m4" keeps money in ten-thousandths.
    QHash<QString, QString> columns;
    /// A delete finding its row gone succeeds: the list shows one stored row as several.
    bool goneIsDeleted = false;
    /// Refuses (throws) when the session may not write rows of this parent; asked once per packet and parent.
    std::function<void(Session&, const Value& stamp)> checkParent;
    /// Before a row is stored: may refuse it, fill server-owned columns or answer an existing row instead.
    std::function<void(PacketRow&)> before;
    /// The fields an update must change for before to have anything to do with it (empty: any update may
    /// need it). A block of updated rows changing none of them is stored without calling it row by row.
    QStringList beforeWhenChanged;
    /// After a row is stored: raise the parent's version, write history, keep derived tables.
    std::function<void(PacketRow&)> after;
    /// Once every row is stored, for rules across rows (one default per list).
    std::function<void(Session&, const std::vector<PacketRow>&)> afterPacket;
};

/// The apply handler of a provider writing through spec. Inserts and updates store only the writable
/// fields, converted to their declared types; a changed field outside them, a row of a parent the session
/// may not write, a value that is not of its field's type, a row refused by a hook or changed by someone
/// else since it was read refuses the packet, which then stores nothing.
using ApplyHandler = std::function<ApplyResult(Session&, const Params&, const ChangePacket&)>;
ApplyHandler packetWriter(PacketSpec spec);

/// A handler that reads only a packet's changes and gives the packet, blocks and all, to a packetWriter:
/// it is given the blocks as they came (takesBlocks).
ApplyHandler passingBlocks(ApplyHandler handler);

/// Whether the handler takes a packet's blocks of updated and new rows (ChangePacket::updates, inserts) as
/// they are: a packetWriter does, and a handler made by passingBlocks; any other is given the packet with
/// those rows made changes (ChangePacket::expandBlocks).
bool takesBlocks(const ApplyHandler& apply);

/// Refuses (a ServerFault) a packet row whose old or new values are not one per field of the packet, and a
/// sparse update (RowChange::cells) unless the handler takes those.
void checkRowWidth(const RowChange& c, int width, bool sparseTaken = false);

} // namespace ravel::server
