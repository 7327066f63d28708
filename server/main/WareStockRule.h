#pragma once

#include <QtGlobal>

namespace ravel::server {

class Session;

/// The stock rule of ware operations, kept by every write of an operation's header or lines inside the
/// write's own transaction: where the operation takes a ware from a warehouse (an outgoing line, the
/// sending side of a transfer) or reserves it there, the warehouse's stock of that ware, less what live
/// reservations still hold there, may not be below zero. Reservations hold what they reserve until child
/// ware operations write it out. Manufactures may go below zero.
struct WareStockRule {
    /// Throws a ServerFault naming the ware, the warehouse, the stock and what is needed when the
    /// operation breaks the rule.
    static void check(Session& s, qint64 id_Oper);
};

} // namespace ravel::server
