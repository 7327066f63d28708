#pragma once

#include "platform/data/Value.h"

#include <QVector>
#include <functional>

namespace ravel {
class ClientDataSet;
class ServerConnection;
} // namespace ravel
class OperBudgetLinesModel;
class OperExtDataModel;

// The one way an operation is written: its header as the arguments of "OP_OperAdd_v2" (76) or
// "OP_OperEdit_v2" (78), then its ware lines and budget lines, all in one server transaction. The fields and
// argument positions are common/OperHeaderFields.h's.

/// Saves the header (and, when given, the ware lines, the extra-data values and the budget lines) of
/// operation id: -1 creates it and sets id to the new one. With useTrans all of it is one server
/// transaction. first, when given, runs in that transaction before the header is sent (what the operation
/// needs created with it). Raises an error with the failure's message; the transaction is rolled back then
/// and id has its value from before the call (a new operation stays -1).
bool SaveOperRecord(ravel::ServerConnection& connection, qint64& id, ravel::ClientDataSet& header,
                    ravel::ClientDataSet* lines, OperExtDataModel* ext, OperBudgetLinesModel* budget,
                    bool useTrans, const std::function<void()>& first = {});

/// "OP_OperAdd_v2" with the 76 values in their order; the answer as an integer, unchecked.
qint64 AddOperRecord(ravel::ServerConnection& connection, QVector<ravel::Value>& args);

/// The 76 arguments of "OP_OperAdd_v2" read from the header's current row: blank texts of the document
/// fields become Null, a mirrored row with a complete own pair is turned back into the stored side, and
/// the extra-data values come from ext (unassigned without it).
QVector<ravel::Value> OperAddArgs(const ravel::ClientDataSet& header, const OperExtDataModel* ext);
