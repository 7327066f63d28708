#include "server/db/WriteGroup.h"

#include "server/db/Database.h"
#include "server/db/DbError.h"
#include "server/db/WriteGate.h"

#include <sqlite3.h>
#include <utility>

namespace ravel::server {

WriteGroup::WriteGroup(WriteGate& gate, int maxWrites) : m_gate(gate), m_maxWrites(std::max(1, maxWrites)) {}

WriteGroup::~WriteGroup() {
    Q_ASSERT(!m_open);
}

ConnectionPool::Lease WriteGroup::join(bool* mayOpen) {
    std::lock_guard lock(m_mutex);
    *mayOpen = !m_open;
    if (!m_open || m_failed || !m_lease)
        return {};
    return std::move(m_lease);
}

void WriteGroup::begin(Database& db) {
    db.openLevel();
    std::lock_guard lock(m_mutex);
    m_open = true;
    m_failed = nullptr;
}

void WriteGroup::put(ConnectionPool::Lease lease, Outcome outcome) {
    std::lock_guard lock(m_mutex);
    Q_ASSERT(m_open && lease);
    // SQLite itself rolled the transaction back under this write (a full disk, an I/O error): the writes
    // before it went too, and the turn has gone on with it.
    if (!m_failed && !lease->inTransaction())
        m_failed = std::make_exception_ptr(DbError(QString::fromUtf8(sqlite3_errmsg(lease->handle())),
                                                   sqlite3_errcode(lease->handle()) & 0xff));
    m_lease = std::move(lease);
    m_waiting.push_back(std::move(outcome));
}

void WriteGroup::next() {
    bool room = false;
    {
        std::lock_guard lock(m_mutex);
        room = !m_failed && static_cast<int>(m_waiting.size()) < m_maxWrites;
    }
    if (room && m_gate.passWithin())
        return;
    finish();
}

void WriteGroup::finish() {
    ConnectionPool::Lease lease;
    std::vector<Outcome> told;
    std::exception_ptr failed;
    {
        // Closed before the commit gives the turn on: the next holder opens a group of its own.
        std::lock_guard lock(m_mutex);
        lease = std::move(m_lease);
        told = std::exchange(m_waiting, {});
        failed = std::exchange(m_failed, nullptr);
        m_open = false;
    }
    if (!failed) {
        try {
            lease->commitLevel(QString());
        } catch (...) {
            failed = std::current_exception();
        }
    }
    // What a failed commit left open rolls back, and the turn goes on with it.
    lease.reset();
    ++m_groups;
    m_writes += static_cast<qint64>(told.size());
    for (const Outcome& outcome : told)
        outcome(failed);
}

} // namespace ravel::server
