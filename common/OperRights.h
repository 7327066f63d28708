#pragma once

#include "common/Funcs.h"
#include "common/OperKinds.h"

// The rights an operation's kind asks for, shared by the client (openers, the visa question, the editors'
// visa buttons) and the server (every visa, mark and deletion), so that the client never offers what the
// server then refuses and the server refuses whatever the client offered by mistake.

namespace ravel::opright {

/// The right to create, correct, copy, change or delete an operation of the kind; 0 when the kind is
/// written by no editor (services).
constexpr int newOperFunc(int kind) {
    switch (kind) {
    case operkind::Empty:
    case operkind::Ware:
    case operkind::RateDifference:
        return func::WareOps;
    case operkind::Finance:
        return func::FinanceOps;
    case operkind::Offset:
        return func::OffsetOps;
    case operkind::WareOpening:
    case operkind::FinanceOpening:
        return func::OpeningBalances;
    case operkind::Reservation:
        return func::Reservation;
    default:
        return 0;
    }
}

/// The right to visa, unvisa or mark an operation; 0 when the kind is never visaed (reservations are
/// shipped instead). An outgoing ware operation to a representative from a warehouse is a shipment and
/// needs its own right.
constexpr int visaOperFunc(int kind, bool typeIn, bool hasRepr, bool hasWarehouse) {
    switch (kind) {
    case operkind::Ware:
        return !typeIn && hasRepr && hasWarehouse ? func::VisaWareOut : func::VisaWareIn;
    case operkind::WareOpening:
        return func::VisaWareOpening;
    case operkind::Finance:
        return func::VisaFinance;
    case operkind::FinanceOpening:
        return func::VisaFinanceOpening;
    case operkind::Service:
    case operkind::ServiceOpening:
        return func::VisaCounterparty;
    case operkind::Offset:
        return func::VisaOffset;
    case operkind::Empty:
        return func::CatalogApproval;
    case operkind::RateDifference:
        return func::WareOps;
    default:
        return 0;
    }
}

/// Every right visaOperFunc can answer: a declaration that must let any of them through.
inline constexpr int AllVisaFuncs[] = {func::VisaWareIn,  func::VisaWareOut,        func::VisaWareOpening,
                                       func::VisaFinance, func::VisaFinanceOpening, func::VisaCounterparty,
                                       func::VisaOffset,  func::CatalogApproval,    func::WareOps};
/// Every right newOperFunc can answer.
inline constexpr int AllNewFuncs[] = {func::WareOps, func::FinanceOps, func::OffsetOps, func::OpeningBalances,
                                      func::Reservation};

} // namespace ravel::opright
