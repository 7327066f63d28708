#pragma once

#include "platform/net/Protocol.h"
#include "server/db/ConnectionPool.h"
#include "server/db/Database.h"
#include "server/db/KeptMap.h"
#include "server/main/service/CheckMemo.h"
#include "server/main/service/HeldTransaction.h"
#include "server/main/service/RequestMemory.h"
#include "server/main/service/ServerConfig.h"

#include <QObject>
#include <optional>

class QTcpSocket;
class QTimer;

namespace ravel::server {

class LingeringClose;
class ServiceRegistry;
struct MethodDef;

/// One client connection: its logged-in user, its held transaction and what it keeps between requests.
/// Lives in a thread of its own so that a session waiting for a lock never stalls the others, and so that
/// it may block while a slow client drains a streamed answer. A request runs on a database connection
/// borrowed from the server's pool and given back at its end; a held transaction keeps its connection
/// until it ends. Bounded by config().limits: request size (smaller before the login), time to complete a
/// request and to log in, bytes waiting unsent.
class Session : public QObject {
    Q_OBJECT
public:
    Session(const ServerConfig& config, qintptr socketDescriptor);
    ~Session() override;

    /// The connection the request runs on, borrowed now if the session has none.
    Database& db();
    /// The borrowed connection, or none.
    Database* connection() const { return m_lease.get(); }
    /// Gives the connection back now unless a held transaction needs it (a slow step that reads no
    /// more, such as hashing a password, must not keep it from the others).
    void releaseConnection();
    /// What the session keeps from request to request, rolled back with the levels that changed it:
    /// the operation versions it has read or written (the next change of one must still find what it
    /// read), the operations written in its held transaction by the transaction's serial, its last new
    /// order ("Getid_Project", under id 0).
    enum class Kept { OperSeen, OperNoted, NewOrder };
    KeptMap& kept(Kept which) { return m_kept[static_cast<int>(which)]; }
    /// The transaction the client holds across requests ("BeginTruns" .. "CommitTrans").
    HeldTransaction& held() { return m_held; }
    /// The answers of the rights checks, kept while a batch runs.
    CheckMemo& checks() { return m_checks; }
    const ServerConfig& config() const { return m_config; }

    bool loggedIn() const { return m_userId.has_value(); }
    /// The logged-in user; throws ServerFault before the login.
    qint64 userId() const;
    void bindUser(qint64 userId);
    /// A user id the client sent: Null, the session's own user or its negation are accepted and the
    /// session user is answered; anything else is refused.
    qint64 checkUserArg(const Value& v) const;

    /// Handles one request; public for in-process use (tests, benchmarks).
    void handle(const net::Request& request);

public Q_SLOTS:
    void start();

Q_SIGNALS:
    void finished();

private:
    void onReadyRead();
    /// The request of a whole frame, its memory claimed from the shared pool; false when it was refused for
    /// memory (answered, the connection kept). Throws ProtocolError for a broken frame.
    bool decode(QByteArray& payload, net::Request& request, RequestMemory::Hold& memory);
    /// A frame refused for memory: its bytes and claim given back.
    void dropFrame(QByteArray& payload);
    /// Claims the memory of a frame whose header came, before its body is taken in; false when there was no
    /// room in time (the connection is then closed with a word).
    bool claimFrame();
    /// How long a claim of shared memory may wait.
    QDeadlineTimer memoryDeadline() const;
    void onDisconnected();
    /// Ends the session now: rolls back and lets the thread go.
    void endSession();
    /// Refuses the connection as a whole: one error frame (request id 0), then the close.
    void closeWith(const QString& message);
    /// A logged-in user disabled or deleted since is refused (and unbound) before the request runs.
    bool userStillActive(quint64 requestId);
    void startLoginTimer();
    void updateFrameTimer(bool frameCompleted);
    /// Blocks while more than the limit waits unsent; false when the client took nothing in time.
    bool waitForRoom();
    /// Bytes written and not yet taken by the system, encrypted or not.
    qint64 unsentBytes() const;
    void send(const net::Reply& reply);
    /// A whole frame; `streamed` (rows or fields of an answer) throws when the client stopped reading.
    void sendFrame(const QByteArray& frame, bool streamed);
    void sendError(quint64 id, const QString& cls, const QString& message);
    /// The Error reply of the exception being handled (call only from a catch block).
    net::Reply failure(quint64 id) const;
    const ServiceRegistry& registryOf(const net::Request& request) const;
    void doBatch(const net::Request& request);
    void doCall(const ServiceRegistry& reg, const net::Request& request);
    net::Reply callReply(const ServiceRegistry& reg, const net::Request& request);
    /// `bracketed`: the caller's bracket (a keyed write's, with its stored answer) is already the write's
    /// all-or-nothing level, and no savepoint of its own is opened inside it.
    Value runMethod(const MethodDef& def, QVector<Value>& args, bool bracketed = false);
    /// A write that judges before it writes, inside a held transaction and not an item of a batch: it runs
    /// without a savepoint.
    bool withoutSavepoint(const MethodDef& def) const;
    /// An item of a batch that began a level of the held transaction itself: an item that fails stops the
    /// batch, which rolls that level back whole, so no item needs a savepoint of its own.
    bool inBatchBracket() const;
    /// Runs body; a failure after it changed anything rolls the held transaction back whole.
    template <typename Body> auto failingWhole(const MethodDef& def, Body body) -> decltype(body());
    net::Reply keyedCommit(const MethodDef& def, const net::Request& request, net::Reply reply);
    bool endsHeldTransaction(const ServiceRegistry& reg, const net::Request& request) const;
    void doOpen(const ServiceRegistry& reg, const net::Request& request);
    void doApply(const ServiceRegistry& reg, const net::Request& request);
    net::Reply applyReply(const ServiceRegistry& reg, const net::Request& request);
    void checkUserParams(const Params& params) const;
    /// A request that opens an outermost write level: it takes its turn at the write gate before it
    /// borrows a connection, so that writers waiting for their turn hold none and reads go on.
    bool takesWriteTurn(const net::Request& request) const;
    bool writesAtOnce(const ServiceRegistry& reg, const net::Request& request) const;
    /// Borrows a connection (after the write turn when asked for) and lets the session's keepers see it.
    void borrowConnection(bool writeTurn);
    /// Gives the connection back whatever is open on it: every level rolls back.
    void dropConnection();

    const ServerConfig& m_config;
    qintptr m_descriptor; // -1 once the socket owns it
    QTcpSocket* m_socket = nullptr;
    net::FrameReader m_reader;
    RequestMemory::Hold m_frameMemory; // the frame being taken in
    ConnectionPool::Lease m_lease;
    std::optional<Database::SchemaPin> m_schema; // while a request runs on the connection
    KeptMap m_kept[3];
    HeldTransaction m_held;
    CheckMemo m_checks;
    std::optional<qint64> m_userId;
    bool m_userRevoked = false;
    bool m_closing = false;
    QTimer* m_frameTimer = nullptr;
    QTimer* m_loginTimer = nullptr;
    LingeringClose* m_linger = nullptr;
    bool m_inRequest = false;
    bool m_inBatch = false;    // the items of a batch request run
    int m_batchDepth = 0;      // the held transaction's levels when the batch began
    bool m_peerGone = false;   // the client vanished while a request ran
    bool m_sendFailed = false; // the client read nothing within the send time-out
    bool m_admitted = false;   // the first bytes said the client speaks as the server does (TLS or plain)
};

} // namespace ravel::server
