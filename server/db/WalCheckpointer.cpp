#include "server/db/WalCheckpointer.h"

#include "server/db/DbError.h"
#include "server/db/ThreadBoundary.h"
#include "server/db/WriteGate.h"

#include <QScopeGuard>
#include <algorithm>
#include <sqlite3.h>
#include <thread>

namespace ravel::server {

WalCheckpointer::WalCheckpointer(const QString& path, int pages, int restartPages,
                                 std::chrono::milliseconds quiet)
    : m_pages(pages > 0 ? pages : DefaultPages), m_restartPages(std::max(m_pages, restartPages)),
      m_quiet(quiet) {
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(m_db);
        throw DbError(msg, rc & 0xff);
    }
    // A connection that has read nothing does not know the file keeps a log: its checkpoints would do
    // nothing.
    sqlite3_exec(m_db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    m_thread = std::thread([this] { loop(); });
}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
    sqlite3_close_v2(m_db);
}

void WalCheckpointer::setGate(WriteGate* gate, int waitMs) {
    m_gate = gate;
    m_waitMs = std::max(1, waitMs);
}

void WalCheckpointer::logGrew(int pages) {
    m_lastPages.store(pages, std::memory_order_relaxed);
    if (pages < m_pages)
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_asked)
            return;
        m_asked = true;
    }
    m_wake.notify_one();
}

void WalCheckpointer::loop() {
    const auto woken = [this] { return m_asked || m_stopping; };
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_fileLong) {
            // A file left long is cut back once the writers have paused: no turn given in a whole wait.
            lock.unlock();
            const qint64 turns = m_gate->use().turns;
            lock.lock();
            if (!m_wake.wait_for(lock, m_quiet, woken)) {
                lock.unlock();
                runGuarded("checkpointer", [&] { truncateIfQuiet(turns); });
                lock.lock();
                continue;
            }
        } else {
            m_wake.wait(lock, woken);
        }
        if (m_stopping)
            return;
        m_asked = false;
        lock.unlock();
        // A checkpoint that fails is tried again at the next ask; the writers never depend on it.
        runGuarded("checkpointer", [this] { checkpoint(); });
        lock.lock();
    }
}

void WalCheckpointer::checkpoint() {
    // What a reader still needs stays in the log; the next commit past the limit asks again.
    int logPages = 0;
    int copied = 0;
    sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied);
    m_runs.fetch_add(1);
    if (m_gate && logPages >= m_restartPages)
        restart();
}

int WalCheckpointer::waitForReaders(void* self, int) {
    const auto* c = static_cast<const WalCheckpointer*>(self);
    if (std::chrono::steady_clock::now() >= c->m_readersDeadline)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

void WalCheckpointer::restart() {
    // No writer appends while the turn is held; the readers still on older snapshots are waited for, then
    // the rest is copied and synced and the next commit writes from the log's beginning. Writers wait
    // meanwhile, so the wait is short and given up rather than prolonged.
    if (!m_gate->enter(m_waitMs))
        return;
    if (checkpointInTurn(SQLITE_CHECKPOINT_RESTART)) {
        m_restarts.fetch_add(1);
        m_fileLong = true;
    }
}

void WalCheckpointer::truncateIfQuiet(qint64 turnsBefore) {
    // Only while nobody holds the turn or waits for it, and nobody had it since the wait began.
    if (m_gate->use().turns != turnsBefore || !m_gate->enter(0))
        return;
    if (checkpointInTurn(SQLITE_CHECKPOINT_TRUNCATE)) {
        m_truncations.fetch_add(1);
        m_fileLong = false;
    }
}

bool WalCheckpointer::checkpointInTurn(int mode) {
    const auto done = qScopeGuard([this] {
        sqlite3_busy_handler(m_db, nullptr, nullptr);
        m_gate->leave();
    });
    m_readersDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_waitMs);
    sqlite3_busy_handler(m_db, &WalCheckpointer::waitForReaders, this);
    return sqlite3_wal_checkpoint_v2(m_db, nullptr, mode, nullptr, nullptr) == SQLITE_OK;
}

} // namespace ravel::server
