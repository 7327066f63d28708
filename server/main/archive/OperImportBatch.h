#pragma once

#include "platform/data/Value.h"

#include <QVector>

namespace ravel::server {

class Session;

/// "DCh_Oper" (business, user, replicator, operations, lines, extra values): the operations of an
/// export file, or a chunk of them, created in the chosen business in one transaction. The three tables come
/// packed (common/OperImportPack.h) and are read with every field checked; objects are resolved by name
/// once per distinct name (ImportNames, which creates the missing ones awaiting approval); statements are
/// prepared once per call; history is written for all the new operations at once. The answer is a packed
/// table with one row per operation sent: the new id, AlreadyImported for a sender's number this business
/// (or replicator) has imported before, or Refused with the reason, and then nothing of the call is kept.
/// Each operation keeps the date it carries, and is refused when that day is closed in the business; one
/// without a date is dated as a new operation of the business. The file decides neither the business, the
/// creator nor the visa.
class OperImportBatch {
public:
    static Value import(Session& s, QVector<Value>& a);
};

} // namespace ravel::server
