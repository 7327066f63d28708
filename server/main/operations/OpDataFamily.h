#pragma once

#include "platform/data/DataPacket.h"

#include <QString>

namespace ravel::server {

class Database;
class ServiceRegistry;

/// What an operation carries besides its header: ware lines ("dsOperWare", "dsOperWare201"), extra-data
/// values ("dsExtData_v2", read only: the values travel with the header) and budget lines ("dsBJ_ByOper").
/// Every packet is refused for an operation the session may not change now (OperRecord::writable) and
/// raises its version once.
class OpDataFamily {
public:
    static void registerIn(ServiceRegistry& reg);

    // The rules of a ware line, shared by the line packets and the wizards' line call.
    static bool hasLines(int kind);
    /// id_business, OperTypeIn, id_Warehouse, id_Manufact, RateOper, RateInv, main rate, DateCreate,
    /// id_Repr, id_Repr_Ex, id_Oper.
    static Row lineHeader(Database& db, qint64 id_Oper);
    /// Why the line may not go (no ware, a ware or measure unknown or of another business); empty: it may.
    static QString lineRefusal(Database& db, qint64 business, const Value& goods, const Value& measure);
    /// The cost (PriceInv) the server gives a line: with atAverage the average cost at the operation's place
    /// (its own lines left out), else the line's own price; in the operation's cost currency; Null when
    /// unknown.
    static Value lineCost(Database& db, const Row& op, const Value& goods, const Value& koef,
                          const Value& price, bool atAverage);
    /// What the operation's lines are costed from (direction, place, rates, date): when an edit changes
    /// it, recostLines.
    static Row costBasis(Database& db, qint64 id_Oper);
    /// Every stored line of the operation costed again as the server costs it.
    static void recostLines(Database& db, qint64 id_Oper);
};

} // namespace ravel::server
