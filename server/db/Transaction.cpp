#include "server/db/Transaction.h"

#include "server/db/Database.h"

namespace ravel::server {

Transaction::Transaction(Database& db) : m_db(db) {
    if (db.inTransaction()) {
        m_savepoint = db.openSavepoint();
    } else {
        // IMMEDIATE takes the write lock now: a later upgrade could fail at once with a stale snapshot in
        // WAL.
        db.control(QStringLiteral("BEGIN IMMEDIATE"));
    }
    m_active = true;
}

Transaction::~Transaction() {
    if (!m_active)
        return;
    try {
        rollback();
    } catch (...) {
        // A destructor must not throw; the connection rolls back on close anyway.
    }
}

void Transaction::commit() {
    if (!m_active)
        return;
    if (m_savepoint.isEmpty())
        m_db.control(QStringLiteral("COMMIT"));
    else
        m_db.releaseSavepoint(m_savepoint);
    m_active = false;
}

void Transaction::rollback() {
    if (!m_active)
        return;
    m_active = false;
    if (!m_db.inTransaction())
        return; // sqlite already rolled back (e.g. after SQLITE_FULL)
    if (m_savepoint.isEmpty())
        m_db.control(QStringLiteral("ROLLBACK"));
    else
        m_db.rollbackToSavepoint(m_savepoint);
}

} // namespace ravel::server
