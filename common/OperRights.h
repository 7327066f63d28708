#pragma once

#include "common/Funcs.h"

// The rights an operation's kind asks for, shared by the client (openers, the visa question, the editors'
// visa buttons) and the server (every visa, mark and deletion), so that the client never offers what the
// server then refuses and the server refuses whatever the client offered by mistake.

namespace ravel::opright {

/// Operation kinds ("OperVid").
inline constexpr int KindEmpty = 0;
inline constexpr int KindWare = 1;
inline constexpr int KindFinance = 2;
inline constexpr int KindService = 3;
inline constexpr int KindOffset = 4;
inline constexpr int KindWareOpening = 101;
inline constexpr int KindFinanceOpening = 102;
inline constexpr int KindServiceOpening = 103;
inline constexpr int KindReservation = 201;
inline constexpr int KindRateDifference = -1;

/// The right to create, correct, copy, change or delete an operation of the kind; 0 when the kind is
/// written by no editor (services).
constexpr int newOperFunc(int kind) {
    switch (kind) {
    case KindEmpty:
    case KindWare:
    case KindRateDifference:
        return func::WareOps;
    case KindFinance:
        return func::FinanceOps;
    case KindOffset:
        return func::OffsetOps;
    case KindWareOpening:
    case KindFinanceOpening:
        return func::OpeningBalances;
    case KindReservation:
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
    case KindWare:
        return !typeIn && hasRepr && hasWarehouse ? func::VisaWareOut : func::VisaWareIn;
    case KindWareOpening:
        return func::VisaWareOpening;
    case KindFinance:
        return func::VisaFinance;
    case KindFinanceOpening:
        return func::VisaFinanceOpening;
    case KindService:
    case KindServiceOpening:
        return func::VisaCounterparty;
    case KindOffset:
        return func::VisaOffset;
    case KindEmpty:
        return func::CatalogApproval;
    case KindRateDifference:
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
