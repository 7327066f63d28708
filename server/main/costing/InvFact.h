#pragma once

#include "platform/data/DataPacket.h"
#include "server/main/service/ServiceRegistry.h"

#include <QString>

namespace ravel::server {

class Session;

/// An order's fact, read from the ware operations that carry its number as comment (SERVER_MODEL §2.3):
/// the quantities the manufactures received ("dsInvWare2") and the accounting report ("dsBuh").
struct InvFact {
    static void registerIn(ServiceRegistry& reg);

    /// The number an order's operations carry: "@PrjNum" when sent, else the stored number of "@id_Project";
    /// empty when there is none.
    static QString orderNumber(Session& s, const Params& params);
    /// A WITH clause naming "ord_line": every line of the order's operations with the quantity (Qty, in the
    /// base measure) and cost it moves, its receiving and giving places (RecvMN, RecvWH, GiveMN, GiveWH), its
    /// counterparty and date. Binds ?1 the number, ?2 the session user.
    static QString linesCte();
    /// "@Mode" 126 and -126 of the material lines' provider: the archive rows of the lines a section's
    /// materials count (126, "@id_Manufact" one manufacture) or of the products and plates (-126), with the
    /// quantity and sum counted; other modes go to the lines' own open.
    static ProviderDef sectionOperations(ProviderDef lines);
    /// Conditions on "ord_line" aliased f: materials a manufacture received from outside production, and
    /// products a warehouse received from a manufacture.
    static QString materialsOf();
    static QString productsOf();
};

} // namespace ravel::server
