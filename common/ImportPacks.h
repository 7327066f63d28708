#pragma once

/// The columns of the packed rows that the imports send in batches ("SH_AddItems", "DCh_Oper_SolmarList"):
/// client and server agree on them here.
namespace importpack {

/// How many rows one request carries: a statement or a report goes in batches of this size, inside the
/// client's held transaction. The server judges a batch before it writes and runs it there without a
/// savepoint of its own: a savepoint's journal, which SQLite walks after every statement firing triggers,
/// made a request cost the square of its rows (at 500 a report load spent half its time in those walks).
inline constexpr int BatchRows = 100;

/// A report row: one layout for the three loads, each fills what its rows have. The amount is a number or
/// the report's text, the date a moment or a day number.
enum ReportColumn {
    Warehouse,
    Counterparty,
    Goods,
    GoodsCode,
    Measure,
    ColG,
    OperText,
    DocText,
    Amount,
    Price,
    Price2,
    Date,
    ReportColumns
};

/// The kind of the report rows of one request.
enum ReportKind { Movement = 1, Revision = 2, Sale = 3 };

/// A statement's payment: moment, 0/1 money received, amount, texts (the name and taxpayer number may be
/// Null).
enum PaymentColumn {
    PayDate,
    PayIncoming,
    PayAmount,
    PayDocNo,
    PayComment,
    PayCorrAccount,
    PayName,
    PayInn,
    PaymentColumns
};

} // namespace importpack
