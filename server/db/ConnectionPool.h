#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace ravel::server {

class Database;
class WalCheckpointer;
class WriteGate;

/// The SQLite connections of one server, lent to requests: a request borrows one for as long as it runs
/// and gives it back, so that a few connections serve any number of sessions and each keeps its prepared
/// statements warm for all of them (a session with its own connection would parse every statement again).
/// At most `size` connections work at once, each opened on first need; a borrower finds one idle or waits
/// in the order it came. A connection whose borrower waits for its client to take a streamed answer is
/// parked and does not count: a few clients that stop reading cannot stall the others (the pool then
/// holds more connections, at most size plus the most ever parked at once). A connection given back with
/// a transaction still open is rolled back first, so the next borrower never finds another's work, its
/// turn at the write gate or its listeners. Safe from any thread.
class ConnectionPool {
public:
    struct Settings {
        QString path;
        int size = 0; // 0: defaultSize()
        int busyTimeoutMs = 0;
        WriteGate* gate = nullptr;
        WalCheckpointer* checkpointer = nullptr;
    };
    /// The cores of the machine, at least two: more connections than cores only queue in the processor,
    /// and two let a read go on beside a held transaction.
    static int defaultSize();

    explicit ConnectionPool(Settings settings);
    ~ConnectionPool(); // every lease must have ended
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    /// One borrowed connection, given back when the lease ends.
    class Lease {
    public:
        Lease() = default;
        ~Lease() { reset(); }
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        Database* get() const { return m_db; }
        Database& operator*() const { return *m_db; }
        Database* operator->() const { return m_db; }
        explicit operator bool() const { return m_db != nullptr; }
        /// Gives the connection back now (rolled back if a transaction is open).
        void reset();
        /// While the borrower waits for something outside the database (its client), the connection
        /// does not count against the pool's size; unpark() counts it again, whatever the others hold.
        void park();
        void unpark();

    private:
        friend class ConnectionPool;
        Lease(ConnectionPool* pool, Database* db) : m_pool(pool), m_db(db) {}
        ConnectionPool* m_pool = nullptr;
        Database* m_db = nullptr;
        bool m_parked = false;
    };

    /// An idle connection, or the first one given back after all who asked before; throws DbError
    /// (SQLITE_BUSY) when none comes within timeoutMs (<= 0: no limit), or when opening one fails.
    Lease borrow(int timeoutMs);

    /// Opens the first connection unless one is open; throws DbError when the file cannot be opened.
    void openFirst();

    int size() const { return m_size; }
    /// Connections opened so far, and lent now.
    int opened() const;
    int lent() const;
    /// The most lent and not parked at once since the pool was made.
    int peakWorking() const;

private:
    struct Waiter {
        std::condition_variable woken;
        Database* given = nullptr;
    };

    void giveBack(Database* db, bool parked);
    void setParked(bool parked);
    // Under the mutex: an idle connection, or a new one.
    Database* takeIdle();
    Database* openOne();
    // Under the mutex: hands connections to the eldest waiters while fewer than size work.
    void serveWaiters();
    int working() const { return m_lent - m_parked; }

    const Settings m_settings;
    const int m_size;
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<Database>> m_all;
    std::vector<Database*> m_idle;
    std::deque<Waiter*> m_waiting;
    int m_lent = 0;
    int m_parked = 0;
    int m_peakWorking = 0;
};

} // namespace ravel::server
