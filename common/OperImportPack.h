#pragma once

#include "platform/data/DataPacket.h"

#include <QVector>

/// The packed tables of a batched operation import ("DCh_Oper"): the client writes each as a dataset
/// file in memory (ClientDataSet::saveToBytes), the server reads it back and refuses any other field list,
/// a value of another type and a text longer than its field. Lines and extra values point at their
/// operation by its place (0-based) in the operations table; objects travel by name, never by id. An
/// operation carries its own date (Null: dated as a new operation).
namespace OperImportPack {

/// The most operations one call takes; a file goes in chunks of Chunk inside the client's transaction.
inline constexpr int MaxOperations = 5000;
inline constexpr int MaxRowsPerTable = 200000;
inline constexpr int Chunk = 500;

inline QVector<ravel::FieldDef> operations() {
    using ravel::FieldType;
    return {{QStringLiteral("Key"), FieldType::Integer},
            {QStringLiteral("OperVid"), FieldType::Integer},
            {QStringLiteral("Correct"), FieldType::Boolean},
            {QStringLiteral("OperTypeIn"), FieldType::Boolean},
            {QStringLiteral("CurrencyOper"), FieldType::String, 30},
            {QStringLiteral("PriceOper"), FieldType::Float},
            {QStringLiteral("CurrencySys"), FieldType::String, 30},
            {QStringLiteral("SummSys"), FieldType::Float},
            {QStringLiteral("Acc"), FieldType::String, 255},
            {QStringLiteral("AccExt"), FieldType::String, 255},
            {QStringLiteral("Warehouse"), FieldType::String, 255},
            {QStringLiteral("WarehouseExt"), FieldType::String, 255},
            {QStringLiteral("Manufact"), FieldType::String, 255},
            {QStringLiteral("ManufactExt"), FieldType::String, 255},
            {QStringLiteral("Repr"), FieldType::String, 255},
            {QStringLiteral("ContrAgent"), FieldType::String, 255},
            {QStringLiteral("Koeff"), FieldType::Integer},
            {QStringLiteral("FormalDistrib"), FieldType::String, 255},
            {QStringLiteral("FuncDistrib"), FieldType::String, 255},
            {QStringLiteral("Imp_PayBasic"), FieldType::String, 1000},
            {QStringLiteral("AccInv_PayAssignment"), FieldType::String, 1000},
            {QStringLiteral("OpComment"), FieldType::String, 1000},
            {QStringLiteral("Contract"), FieldType::String, 1000},
            {QStringLiteral("ReprEx"), FieldType::String, 255},
            {QStringLiteral("DateCreate"), FieldType::DateTime}};
}

inline QVector<ravel::FieldDef> lines() {
    using ravel::FieldType;
    return {{QStringLiteral("Oper"), FieldType::Integer},
            {QStringLiteral("CtgName"), FieldType::String, 4000},
            {QStringLiteral("WareName"), FieldType::String, 255},
            {QStringLiteral("MeasureName"), FieldType::String, 255},
            {QStringLiteral("AmountOper"), FieldType::Float},
            {QStringLiteral("PriceOper"), FieldType::Float},
            {QStringLiteral("SummSys"), FieldType::Float}};
}

inline QVector<ravel::FieldDef> extras() {
    using ravel::FieldType;
    return {{QStringLiteral("Oper"), FieldType::Integer},
            {QStringLiteral("Type"), FieldType::Integer},
            {QStringLiteral("NumPrm"), FieldType::Integer},
            {QStringLiteral("DigVal"), FieldType::Float},
            {QStringLiteral("StrVal"), FieldType::String, 100},
            {QStringLiteral("DateVal"), FieldType::DateTime}};
}

/// The answer: one row per operation sent, in order.
inline QVector<ravel::FieldDef> answers() {
    using ravel::FieldType;
    return {{QStringLiteral("id_Oper"), FieldType::Integer}, {QStringLiteral("Reason"), FieldType::String, 255}};
}

/// id_Oper of an answer row besides a new id: imported before, or refused (nothing of the call is written).
inline constexpr int AlreadyImported = 0;
inline constexpr int Refused = -1;

} // namespace OperImportPack
