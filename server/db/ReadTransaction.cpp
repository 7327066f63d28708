/*
 * Opens a deferred transaction only when none is open and ends only the one it opened. Inside an
 * outer transaction finish() and the destructor leave everything to its owner.
 */
#include "server/db/ReadTransaction.h"

#include "server/db/Database.h"
#include "server/db/DbError.h"

#include <sqlite3.h>

namespace ravel::server {

ReadTransaction::ReadTransaction(Database& db) : m_db(db) {
    if (db.inTransaction())
        return;
    db.control(QStringLiteral("BEGIN DEFERRED"));
    m_own = true;
}

ReadTransaction::~ReadTransaction() {
    if (!m_own || !m_db.inTransaction())
        return;
    try {
        m_db.control(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
}

void ReadTransaction::finish() {
    if (!m_own)
        return;
    m_own = false;
    if (!m_db.inTransaction())
        return;
    // A deferred transaction enters the write state at its first write, so this state betrays one.
    if (sqlite3_txn_state(m_db.handle(), "main") == SQLITE_TXN_WRITE) {
        m_db.control(QStringLiteral("ROLLBACK"));
        throw DbError(QStringLiteral("Чтение изменило данные: запрос объявлен как чтение"));
    }
    m_db.control(QStringLiteral("COMMIT"));
}

} // namespace ravel::server
