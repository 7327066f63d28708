#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

namespace ravel::server {

class WriteGate;

/// Copies the write-ahead log of one database file back into the file on a thread of its own, for the
/// connections of one process. A connection given it (Database::setCheckpointer) no longer checkpoints
/// when its commit finds the log long: its commit only asks this thread to, so no writer's turn includes
/// copying pages and syncing the file while the others wait. Passive checkpoints: they never wait for a
/// writer or a reader and never hold the write lock. Under writes that never pause they can never copy the
/// whole log, so SQLite never starts it again from its beginning and the file grows without end: past a
/// longer limit, with a write gate given, the checkpointer takes a writer's turn, waits for the readers of
/// older snapshots, copies the rest and starts the log again from its beginning. The file keeps its length
/// meanwhile (cutting a long file back takes the file system several times as long as the rest, all of it
/// with the writers waiting): it is cut back once no writer has come for a while.
class WalCheckpointer {
public:
    /// The log's length, in pages, past which a commit asks for a checkpoint (SQLite's own default).
    static constexpr int DefaultPages = 1000;
    /// The log's length, in pages, past which the log is started again under a writer's turn.
    static constexpr int DefaultRestartPages = 16 * DefaultPages;
    /// How long no writer must have come before a log file left long is cut back.
    static constexpr std::chrono::milliseconds DefaultQuiet{2000};

    /// Opens its own connection on the file (which must exist, in WAL mode) and starts its thread.
    /// Throws DbError when the file cannot be opened.
    explicit WalCheckpointer(const QString& path, int pages = DefaultPages,
                             int restartPages = DefaultRestartPages,
                             std::chrono::milliseconds quiet = DefaultQuiet);
    /// Stops the thread after the checkpoint it may be running, and closes its connection.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    /// The gate the process's writers pass: with it, a log past the restart limit is started again, the
    /// turn and the readers waited for at most waitMs each (past that, tried again at the next request).
    /// Set before the first commit that may ask.
    void setGate(WriteGate* gate, int waitMs);
    /// Told by a connection after each of its commits how long the log is; asks for a checkpoint when it
    /// is past the limit. Never blocks on a checkpoint; safe from any thread.
    void logGrew(int pages);
    /// Checkpoints run so far.
    int runs() const { return m_runs.load(); }
    /// Logs started again under a writer's turn so far.
    int restarts() const { return m_restarts.load(); }
    /// Log files cut back to nothing so far.
    int truncations() const { return m_truncations.load(); }
    /// The log's length the last commit reported.
    int lastLogPages() const { return m_lastPages.load(); }

private:
    void loop();
    void checkpoint();
    void restart();
    void truncateIfQuiet(qint64 turnsBefore);
    /// With the writers' turn taken: a checkpoint of SQLite's mode, the readers of older snapshots waited
    /// for until the deadline; leaves the turn. True when it was done whole.
    bool checkpointInTurn(int mode);
    /// SQLite's busy handler while the turn is held: short sleeps until the deadline, so that the writers
    /// wait no longer than the readers take.
    static int waitForReaders(void* self, int tries);

    const int m_pages;
    const int m_restartPages;
    const std::chrono::milliseconds m_quiet;
    WriteGate* m_gate = nullptr;
    int m_waitMs = 0;
    sqlite3* m_db = nullptr;
    std::chrono::steady_clock::time_point m_readersDeadline;
    bool m_fileLong = false; // the checkpointer's thread's: a restart left the file longer than its log
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_asked = false;
    bool m_stopping = false;
    std::atomic<int> m_runs{0};
    std::atomic<int> m_restarts{0};
    std::atomic<int> m_truncations{0};
    std::atomic<int> m_lastPages{0};
    std::thread m_thread;
};

} // namespace ravel::server
