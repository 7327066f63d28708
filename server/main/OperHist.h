#pragma once

#include <QString>

namespace ravel::server {

class Database;
class Session;

/// The history of an operation: every write of it raises its version and appends the state it had before,
/// in the write's own transaction.
class OperHist {
public:
    /// The stored operation (header, ware lines, extra data) as JSON text.
    static QString snapshot(Database& db, qint64 oper);
    /// Call before changing the operation: keeps its present state under action, raises ver and answers the
    /// new version.
    static qint64 record(Session& s, qint64 oper, const QString& action);
};

} // namespace ravel::server
