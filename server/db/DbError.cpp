/*
 * Builds a busy error without a failed SQLite call.
 */
#include "server/db/DbError.h"

#include <sqlite3.h>

namespace ravel::server {

DbError DbError::busy() {
    // sqlite3_errstr needs no connection, unlike sqlite3_errmsg.
    return DbError(QString::fromUtf8(sqlite3_errstr(SQLITE_BUSY)), SQLITE_BUSY);
}

} // namespace ravel::server
