#pragma once

#include <QString>
#include <QtGlobal>

namespace ravel::server {

class Database;
class Session;

/// The stock rule of ware operations, kept by every write of an operation's header, lines or deletion
/// inside the write's own transaction: at a warehouse whose stock of a ware a write lowers (an outgoing
/// line, the sending side of a transfer, a reservation, or a receipt edited down, moved or deleted), the
/// stock of that ware, less what live reservations still hold there, may not be below zero.
/// Reservations hold what they reserve until child ware operations write it out. Manufactures may go
/// below zero.
///
/// A write notes the operation's claims (what it adds to or takes from each warehouse) before it changes
/// anything, and the rule judges the places whose claim fell. A header edit inside a transaction the
/// client holds is judged at the commit, so that the header and the lines saved with it are judged
/// together, in their final state, at the old warehouse and the new.
struct WareStockRule {
    /// Remembers the operation's claims as they stand, once per transaction (the first note wins).
    static void note(Session& s, qint64 id_Oper);
    /// Judges the operation now against its note (none: nothing that moves stock was written). Throws a
    /// ServerFault naming the ware, the warehouse and what is missing when the write breaks the rule.
    static void judge(Session& s, qint64 id_Oper);
    /// judge, or inside a held transaction leaves the operation to the commit (judgeHeld).
    static void settle(Session& s, qint64 id_Oper);
    /// Before the outermost commit of a held transaction: judges every operation still noted.
    static void judgeHeld(Session& s);

    /// What live reservations of the ware at the warehouse still hold (not yet written out by a child).
    static double held(Database& db, qint64 goods, qint64 warehouse);
    /// Throws the rule's ServerFault when stock less held falls below zero at the place.
    static void refuseShort(Database& db, qint64 goods, qint64 warehouse, double stock, double held);
    /// The rule's words for that, or an empty text while stock less held stays at zero or above: a write
    /// that judges before it writes refuses with them and writes nothing.
    static QString shortage(Database& db, qint64 goods, qint64 warehouse, double stock, double held);
    /// A quantity of the ware in its own measure as a message names it: "39,88 кг".
    static QString quantityText(Database& db, qint64 goods, double quantity);
};

} // namespace ravel::server
