#pragma once

#include <QLatin1StringView>

// An operation's header as "OP_OperAdd_v2" and "OP_OperEdit_v2" carry it: the client sends the fields of
// its header dataset in this order, the server reads each into its op_Oper2 column (the money fields
// PriceOper and SummSys into PriceOper_m4 and SummSys_m4, in ten-thousandths).

namespace ravel::operheader {

/// The header's field names, as the header dataset, the archive rows and the op_Oper2 columns spell them.
namespace field {
inline constexpr QLatin1StringView OperVid{"OperVid"};
inline constexpr QLatin1StringView id_business{"id_business"};
inline constexpr QLatin1StringView Correct{"Correct"};
inline constexpr QLatin1StringView OperTypeIn{"OperTypeIn"};
inline constexpr QLatin1StringView Id_CurrencyOper{"Id_CurrencyOper"};
inline constexpr QLatin1StringView PriceOper{"PriceOper"};
inline constexpr QLatin1StringView RateOper{"RateOper"};
inline constexpr QLatin1StringView Id_CurrencySys{"Id_CurrencySys"};
inline constexpr QLatin1StringView SummSys{"SummSys"};
inline constexpr QLatin1StringView RateSys{"RateSys"};
inline constexpr QLatin1StringView id_Repr{"id_Repr"};
inline constexpr QLatin1StringView id_Acc{"id_Acc"};
inline constexpr QLatin1StringView id_Acc_Ext{"id_Acc_Ext"};
inline constexpr QLatin1StringView id_Warehouse{"id_Warehouse"};
inline constexpr QLatin1StringView id_Warehouse_Ext{"id_Warehouse_Ext"};
inline constexpr QLatin1StringView id_Manufact{"id_Manufact"};
inline constexpr QLatin1StringView id_Manufact_Ext{"id_Manufact_Ext"};
inline constexpr QLatin1StringView id_FormalDistrib{"id_FormalDistrib"};
inline constexpr QLatin1StringView id_FuncDistrib{"id_FuncDistrib"};
inline constexpr QLatin1StringView Koeff{"Koeff"};
inline constexpr QLatin1StringView Id_CurrencyInv{"Id_CurrencyInv"};
inline constexpr QLatin1StringView id_OperParent{"id_OperParent"};
inline constexpr QLatin1StringView OperState{"OperState"};
inline constexpr QLatin1StringView id_UserCreator{"id_UserCreator"};
inline constexpr QLatin1StringView id_DocType{"id_DocType"};
inline constexpr QLatin1StringView Imp_PayBasic{"Imp_PayBasic"};
inline constexpr QLatin1StringView AccInv_PayAssignment{"AccInv_PayAssignment"};
inline constexpr QLatin1StringView Contract{"Contract"};
inline constexpr QLatin1StringView OpComment{"OpComment"};
/// Sent after the extra data: the VAT mark.
inline constexpr QLatin1StringView VatIn{"VatIn"};
} // namespace field

/// Positions in the arguments of "OP_OperAdd_v2". "OP_OperEdit_v2" has the operation id first (every
/// position one further on) and the visa date between the extra data and VatIn.
namespace arg {
inline constexpr int OperVid = 0;
inline constexpr int id_business = 1;
inline constexpr int Correct = 2;
inline constexpr int OperTypeIn = 3;
inline constexpr int Id_CurrencyOper = 4;
inline constexpr int PriceOper = 5;
inline constexpr int RateOper = 6;
inline constexpr int Id_CurrencySys = 7;
inline constexpr int SummSys = 8;
inline constexpr int RateSys = 9;
inline constexpr int id_Repr = 10;
inline constexpr int id_Acc = 11;
inline constexpr int id_Acc_Ext = 12;
inline constexpr int id_Warehouse = 13;
inline constexpr int id_Warehouse_Ext = 14;
inline constexpr int id_Manufact = 15;
inline constexpr int id_Manufact_Ext = 16;
inline constexpr int id_FormalDistrib = 17;
inline constexpr int id_FuncDistrib = 18;
inline constexpr int Koeff = 19;
inline constexpr int Id_CurrencyInv = 20;
inline constexpr int id_OperParent = 21;
inline constexpr int OperState = 22;
inline constexpr int id_UserCreator = 23;
inline constexpr int id_DocType = 24;
inline constexpr int Imp_PayBasic = 25;
inline constexpr int AccInv_PayAssignment = 26;
inline constexpr int Contract = 27;
inline constexpr int OpComment = 28;
/// The header's 29 values, then the 45 extra-data values (15 numbers, 15 texts, 15 dates).
inline constexpr int HeaderCount = 29;
inline constexpr int ExtraFirst = HeaderCount;
inline constexpr int ExtraCount = 45;
inline constexpr int VatIn = ExtraFirst + ExtraCount;
inline constexpr int Generated = VatIn + 1;
inline constexpr int AddCount = Generated + 1;
/// The operation id before the header, the visa date before VatIn.
inline constexpr int EditCount = AddCount + 2;
} // namespace arg

/// The extra data: slots of ExtraTypes types (op_OperExtData.Type 1 numbers "Dig1".., 2 texts "Str1".., 3 dates
/// "Date1"..), ExtraSlots of each (NumPrm 1..15), sent in that order after the header.
inline constexpr int ExtraTypes = 3;
inline constexpr int ExtraSlots = 15;
static_assert(ExtraTypes * ExtraSlots == arg::ExtraCount);
/// The longest text of an extra-data slot.
inline constexpr int ExtraTextLength = 100;

/// The header fields in the order of their arguments.
inline constexpr QLatin1StringView Fields[arg::HeaderCount] = {
    field::OperVid,        field::id_business,     field::Correct,
    field::OperTypeIn,     field::Id_CurrencyOper, field::PriceOper,
    field::RateOper,       field::Id_CurrencySys,  field::SummSys,
    field::RateSys,        field::id_Repr,         field::id_Acc,
    field::id_Acc_Ext,     field::id_Warehouse,    field::id_Warehouse_Ext,
    field::id_Manufact,    field::id_Manufact_Ext, field::id_FormalDistrib,
    field::id_FuncDistrib, field::Koeff,           field::Id_CurrencyInv,
    field::id_OperParent,  field::OperState,       field::id_UserCreator,
    field::id_DocType,     field::Imp_PayBasic,    field::AccInv_PayAssignment,
    field::Contract,       field::OpComment,
};

/// The document texts of the header, in argument order; each holds at most TextLength characters.
inline constexpr QLatin1StringView DocumentTexts[] = {field::Imp_PayBasic, field::AccInv_PayAssignment,
                                                      field::Contract, field::OpComment};
inline constexpr int TextLength = 1000;

/// An own side and its other side, as argument positions.
struct SidePair {
    int own;
    int other;
};
/// The pairs a mirrored row exchanges.
inline constexpr SidePair MirroredPairs[] = {{arg::id_Acc, arg::id_Acc_Ext},
                                             {arg::id_Warehouse, arg::id_Warehouse_Ext},
                                             {arg::id_Manufact, arg::id_Manufact_Ext}};

} // namespace ravel::operheader
