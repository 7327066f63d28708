#pragma once

#include "server/app/PreLoginQueue.h"
#include "server/db/ConnectionPool.h"
#include "server/db/WalCheckpointer.h"
#include "server/db/WorkerPool.h"
#include "server/db/WriteGate.h"
#include "server/db/WriteGroup.h"
#include "server/main/rights/LoginThrottle.h"
#include "server/main/rights/PasswordChecks.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/connection/RequestMemory.h"
#include "server/main/service/connection/ServerConfig.h"
#include "server/main/service/connection/ServerCounters.h"
#include "server/main/service/connection/SessionPlaces.h"

#include <QDate>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

namespace ravel::server {

class Session;

/// The stand-in application server: both server objects on one port. The sessions' sockets are shared
/// among a few I/O threads and their requests run on a bounded pool of workers, however many clients
/// connect. Connections that have not logged in have a budget of their own (`PreLoginQueue`): a new one
/// over it closes the oldest of them. A login over the logged-in sessions' limit is refused and its
/// connection closed; the others go on.
class AppServer : public QTcpServer {
    Q_OBJECT
public:
    struct Options {
        QString dbPath;
        QString dbName;         // empty: the database file's base name
        bool demo = false;      // fill a fresh database with the demo rows
        bool demoExtras = true; // with demo: also the rows of every catalog area beyond the base catalogs
        QDate demoDay;          // with demo: the day its history ends on; none keeps the seeds' own days
        int passwordIterations = PasswordHash::DefaultIterations;
        TransactionSettings transactions;
        /// Extra providers and methods of the main object (tests).
        std::function<void(ServiceRegistry&)> extraMain;
        std::function<void(ServiceRegistry&)> extraFilter;
        bool serveFilter = true; // false: the filter object is missing, as on a server without it
        ServerLimits limits;
        LoginThrottle::Settings loginThrottle;
        /// Passwords hashed at once (PasswordChecks); 0: half the workers.
        int passwordCheckSlots = 0;
        /// The certificate and key (PEM); empty: the pair beside the database, made on the first start.
        QString certificateFile;
        QString keyFile;
        bool plain = false; // plain TCP, only for clients that cannot speak TLS
    };

    explicit AppServer(Options options, QObject* parent = nullptr);
    ~AppServer() override;

    /// Brings the schema up to date (and seeds a fresh demo database); throws DbError.
    void prepareDatabase() { prepareDatabase(m_options); }
    /// The same for the file options.dbPath names, with no server (the tests' template databases); the
    /// file is closed and its log checkpointed on return, so a copy of it is a whole database.
    static void prepareDatabase(const Options& options);
    /// prepareDatabase(), the certificate loaded (or made) and listen; throws on failure. Port 0 picks a
    /// free port.
    void start(const QHostAddress& host, quint16 port);
    /// The SHA-256 fingerprint of the certificate the server shows (empty when plain), from start() on.
    QString fingerprint() const { return m_fingerprint; }
    /// Ends every session (open transactions roll back) and stops listening; listen() serves again.
    void stop();
    /// Connections, logged in or not.
    int sessionCount() const;
    /// Connections that have not logged in.
    int preLoginCount() const;
    /// Logged-in sessions allowed at once: the configured limit, lowered to fit the descriptor limit by
    /// start().
    int sessionCap() const { return m_sessionCap; }
    /// Connections not logged in allowed at once, lowered likewise, and from one address.
    int preLoginCap() const { return m_waiting.limits().total; }
    int preLoginPerAddress() const { return m_waiting.limits().perAddress; }
    /// Safe from any thread.
    const LoginThrottle& loginThrottle() const { return m_throttle; }
    const ServerCounters& counters() const { return m_counters; }
    /// The turns at hashing a password, from start() on (safe from any thread).
    const PasswordChecks* passwordChecks() const { return m_passwordChecks.get(); }
    /// The memory requests share while they are decoded and run, and the frames while they are taken in:
    /// half of `ServerLimits::requestMemoryBytes` each.
    const RequestMemory& requestMemory() const { return m_requestMemory; }
    const RequestMemory& frameMemory() const { return m_frameMemory; }
    /// The sessions' turns to write, in the order they asked (safe from any thread).
    const WriteGate& writeGate() const { return m_writeGate; }
    /// The writes in line that shared a commit, from start() on (safe from any thread).
    const WriteGroup* writeGroup() const { return m_writeGroup.get(); }
    /// The database connections the sessions' requests borrow, from start() on (safe from any thread).
    const ConnectionPool* connections() const { return m_connections.get(); }
    /// The threads the requests run on, from start() on.
    const WorkerPool* workers() const { return m_workers.get(); }
    /// The threads the sessions' sockets are read and written in, for this many workers: one for two.
    static int ioThreadsFor(int workers) { return std::max(1, workers / 2); }

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    /// The oldest connection not logged in, pushed out for a new one.
    void dropWaiting(quint64 id);
    /// What the client of a connection sent waits unread: the server is behind with it, not the client.
    bool unread(quint64 id) const;
    void onAcceptError(QAbstractSocket::SocketError error);

    Options m_options;
    ServerConfig m_config;
    LoginThrottle m_throttle;
    ServerCounters m_counters;
    RequestMemory m_requestMemory;
    RequestMemory m_frameMemory;
    WriteGate m_writeGate;
    std::unique_ptr<WalCheckpointer> m_checkpointer; // from start() on, outliving every session
    std::unique_ptr<ConnectionPool> m_connections;   // from start() on, outliving every session
    std::unique_ptr<WriteGroup> m_writeGroup;        // from start() on, ended before its connections
    std::atomic<bool> m_trimQueued{false};           // freed memory is to be given back (outlives m_workers)
    std::unique_ptr<WorkerPool> m_workers;           // from start() on, outliving every session
    std::unique_ptr<PasswordChecks> m_passwordChecks; // from start() on, outliving every session
    struct IoThread {
        QThread* thread;
        QObject* context; // lives in the thread: what the server asks of its sessions runs there
    };
    std::vector<IoThread> m_ioThreads; // from start() on, kept by stop() for a listen again
    size_t m_nextIo = 0;
    quint64 m_nextSession = 0;
    int m_sessionCap;
    SessionPlaces m_places;  // the logged-in sessions', m_sessionCap of them
    PreLoginQueue m_waiting; // the connections not logged in, by id
    // Guards m_waiting: a session marks its first request from its own thread, at once, so that a client
    // whose first answer came is known to have spoken before any connection accepted after it.
    mutable std::mutex m_waitingMutex;
    ServiceRegistry m_main;
    ServiceRegistry m_filter;
    // A session is looked at only in its own I/O thread, where it cannot go away meanwhile: its thread is
    // kept beside it.
    struct SessionEntry {
        QPointer<Session> session;
        QThread* thread = nullptr;
        QObject* context = nullptr; // the thread's IoThread::context
        qintptr descriptor = -1;    // its socket's, for the system's word on what waits unread
    };
    QHash<quint64, SessionEntry> m_sessions; // by a number of the server's, never reused
    QString m_fingerprint;
};

} // namespace ravel::server
