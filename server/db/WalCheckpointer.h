#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

namespace ravel::server {

/// Copies the write-ahead log of one database file back into the file on a thread of its own, for the
/// connections of one process. A connection given it (Database::setCheckpointer) no longer checkpoints
/// when its commit finds the log long: its commit only asks this thread to, so no writer's turn includes
/// copying pages and syncing the file while the others wait. Passive checkpoints: they never wait for a
/// writer or a reader and never hold the write lock.
class WalCheckpointer {
public:
    /// The log's length, in pages, past which a commit asks for a checkpoint (SQLite's own default).
    static constexpr int DefaultPages = 1000;

    /// Opens its own connection on the file (which must exist, in WAL mode) and starts its thread.
    /// Throws DbError when the file cannot be opened.
    explicit WalCheckpointer(const QString& path, int pages = DefaultPages);
    /// Stops the thread after the checkpoint it may be running, and closes its connection.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    /// Told by a connection after each of its commits how long the log is; asks for a checkpoint when it
    /// is past the limit. Never blocks on a checkpoint; safe from any thread.
    void logGrew(int pages);
    /// Checkpoints run so far.
    int runs() const { return m_runs.load(); }
    /// The log's length the last commit reported.
    int lastLogPages() const { return m_lastPages.load(); }

private:
    void loop();

    const int m_pages;
    sqlite3* m_db = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_asked = false;
    bool m_stopping = false;
    std::atomic<int> m_runs{0};
    std::atomic<int> m_lastPages{0};
    std::thread m_thread;
};

} // namespace ravel::server
