#pragma once

#include "platform/data/Value.h"

#include <QVector>

namespace ravel {
class ClientDataSet;
}
class OperBudgetLinesModel;
class OperExtDataModel;

// The one way an operation is written: its header as the arguments of "OP_OperAdd_v2" (76) or
// "OP_OperEdit_v2" (78), then its ware lines and budget lines, all in one server transaction.

/// Positions in the arguments of "OP_OperAdd_v2"; "OP_OperEdit_v2" has the operation id first and the visa
/// date before VatIn.
namespace OperArg {
inline constexpr int OperVid = 0;
inline constexpr int OperTypeIn = 3;
inline constexpr int ExtraFirst = 29;
inline constexpr int VatIn = 74;
inline constexpr int Generated = 75;
inline constexpr int AddCount = 76;
inline constexpr int EditCount = 78;
} // namespace OperArg

/// Saves the header (and, when given, the ware lines, the extra-data values and the budget lines) of
/// operation id: -1 creates it and sets id to the new one. With useTrans all of it is one server
/// transaction. Raises an error with the failure's message; the transaction is rolled back then and id
/// has its value from before the call (a new operation stays -1).
bool SaveOperRecord(qint64& id, ravel::ClientDataSet& header, ravel::ClientDataSet* lines,
                    OperExtDataModel* ext, OperBudgetLinesModel* budget, bool useTrans);

/// "OP_OperAdd_v2" with the 76 values in their order; the answer as an integer, unchecked.
qint64 AddOperRecord(QVector<ravel::Value>& args);

/// The 76 arguments of "OP_OperAdd_v2" read from the header's current row: blank texts of the document
/// fields become Null, a mirrored row with a complete own pair is turned back into the stored side, and
/// the extra-data values come from ext (unassigned without it).
QVector<ravel::Value> OperAddArgs(const ravel::ClientDataSet& header, const OperExtDataModel* ext);
