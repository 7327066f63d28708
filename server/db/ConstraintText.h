#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace ravel::server {

/// The words of a constraint that a statement broke, for the user: the reference that names no row ("Бизнес с
/// кодом 7 не существует"), the required value left out, the row that exists already. A broken foreign key is
/// found by running the statement once more with the keys checked only at the end, inside a savepoint that
/// is taken back; the statement is left reset. raw is sqlite's message, kept where no words fit better.
QString constraintText(sqlite3* db, sqlite3_stmt* stmt, const QString& raw);

} // namespace ravel::server
