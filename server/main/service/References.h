#pragma once

#include <QString>

namespace ravel::server {

class Database;

/// What still refers to a row: "используется: Операции (3), Товары (1)", or empty when nothing does. Read
/// from the schema's foreign keys, so a table added by a later migration is counted without being listed here.
class References {
public:
    static QString to(Database& db, const QString& table, qint64 id);
    /// Throws ServerFault "<label> с кодом <id> используется: ..." when anything refers to the row.
    static void refuseIfReferenced(Database& db, const QString& table, qint64 id, const QString& label);
    /// The user's name for a table ("Операции" for op_Oper2); the table's own name when it has none.
    static QString tableLabel(const QString& table);
};

} // namespace ravel::server
