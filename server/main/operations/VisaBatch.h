#pragma once

#include "platform/data/Value.h"

#include <QVector>

namespace ravel::server {

class ServiceRegistry;
class Session;

/// The archive's batches of visas and visa removals: many operations in one call and one transaction,
/// each checked as the single method checks it (seen by the user, live, its day open, the visa right of its
/// kind in its business), the writes and their history rows made by a few statements for all.
class VisaBatch {
public:
    static void registerIn(ServiceRegistry& reg);

    /// (ids, user[, checked, var ware, var available, var required, var measure]): a byte per id in the
    /// order given (common/VisaVerdict.h). Checked: each operation judged as its editor judges it before
    /// the automatic visa, and the batch ends at the first one it cannot visa; a stock refusal fills the
    /// four outs with its line.
    static Value visaList(Session& s, QVector<Value>& a);
    /// (ids): a byte per id, 1 when the operation carries no visa now, 0 refused.
    static Value unvisaList(Session& s, QVector<Value>& a);
};

} // namespace ravel::server
