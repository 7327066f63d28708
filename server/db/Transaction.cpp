#include "server/db/Transaction.h"

#include "server/db/Database.h"

namespace ravel::server {

Transaction::Transaction(Database& db) : m_db(db), m_savepoint(db.openLevel()), m_active(true) {}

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
    m_db.commitLevel(m_savepoint);
    m_active = false;
}

void Transaction::rollback() {
    if (!m_active)
        return;
    m_active = false;
    if (!m_db.inTransaction())
        return; // sqlite already rolled back (e.g. after SQLITE_FULL)
    m_db.rollbackLevel(m_savepoint);
}

} // namespace ravel::server
