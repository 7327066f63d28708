#pragma once

#include "platform/net/Protocol.h"
#include "server/db/ConnectionPool.h"
#include "server/db/Database.h"
#include "server/db/KeptMap.h"
#include "server/db/WriteGate.h"
#include "server/main/service/connection/RequestMemory.h"
#include "server/main/service/connection/ServerConfig.h"
#include "server/main/service/connection/SessionOutbox.h"
#include "server/main/service/connection/SessionPlaces.h"
#include "server/main/service/transactions/CheckMemo.h"
#include "server/main/service/transactions/HeldTransaction.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTcpSocket;
class QTimer;

namespace ravel::server {

class LingeringClose;
class ServiceRegistry;
struct MethodDef;
struct ProviderDef;
class ProviderSink;
class ServerFault;

/// One client connection: its logged-in user, its held transaction and what it keeps between requests.
/// Its socket and timers live in one of the server's I/O threads, shared with other sessions; each whole
/// request is decoded and run by one of the server's workers (config().workers), one request of a session
/// at a time and in the order they came, while the I/O thread goes on with the other sessions. A write
/// waits for its turn at the write gate holding no worker; a worker waiting for a slow client to drain a
/// streamed answer lends its place to the others. A request runs on a database connection borrowed from
/// the server's pool and given back at its end; a held transaction keeps its connection until it ends.
/// Bounded by config().limits: request size (smaller before the login), time to complete the handshake and a
/// first request, a request and the login, bytes waiting unsent. Its first login takes a place among the
/// logged-in sessions (config().places), kept until it ends or, silent long, a new login takes it.
class Session : public QObject {
    Q_OBJECT
public:
    Session(const ServerConfig& config, qintptr socketDescriptor);
    ~Session() override;

    /// The connection the request runs on, borrowed now if the session has none.
    Database& db();
    /// The borrowed connection, or none.
    Database* connection() const { return m_lease.get(); }
    /// Gives the connection back now unless a held transaction or a write group needs it (a slow step
    /// that reads no more, such as hashing a password, must not keep it from the others).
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

    /// What the peer's address counts as (PreLoginQueue::addressKey): failed logins and password checks are
    /// limited by it. Set before start().
    const QByteArray& peerKey() const { return m_peerKey; }
    void setPeerKey(const QByteArray& key) { m_peerKey = key; }

    bool loggedIn() const { return m_userId.has_value(); }
    /// The logged-in user; throws ServerFault before the login.
    qint64 userId() const;
    /// Throws ServerFault, and closes the connection after the answer, when the session logs in for the
    /// first time and finds no place among the logged-in sessions: all taken, the user holds as many as
    /// one may, or only the places kept for first sessions and administrators are left, and no session
    /// silent long enough gives its place. `login`: the name it logged in with, for the server's log.
    void bindUser(qint64 userId, const QString& login);
    /// A user id the client sent: Null, the session's own user or its negation are accepted and the
    /// session user is answered; anything else is refused.
    qint64 checkUserArg(const Value& v) const;

    /// Handles one request, on a worker.
    void handle(net::Request& request);
    /// A request of this session is being decoded, run or waits for its turn (the session's thread).
    bool inRequest() const { return m_inRequest; }

public Q_SLOTS:
    void start();
    /// The server stops: the client is cut off and a write waiting for its turn given up; a request still
    /// running ends on its own (the session's thread).
    void shutDown();
    /// A connection that has not logged in makes room for a newer one: closed now, without a word. One that
    /// logged in meanwhile stays, and so does one whose request reached a worker or whose client went on
    /// meanwhile (stayed).
    /// The session's thread.
    void dropUnlessLoggedIn();

Q_SIGNALS:
    void finished();
    /// The first whole request came (the session's thread).
    void firstRequest();
    /// The first login took a place among the logged-in sessions (a worker's thread).
    void userBound();
    /// The first bytes were taken as the server speaks: over TLS its hello answered (the session's thread).
    void admitted();
    /// A whole request of a session not logged in goes to a worker, and it was answered with the session
    /// still not logged in (the session's thread).
    void requestTakenIn();
    void requestAnswered();
    /// Chosen to make room, it stays: a request of it was in the server's hands, or its client had gone on
    /// (the session's thread).
    void stayed(bool spoke, bool serving);

private:
    void onReadyRead();
    void readFrames();
    /// The session's thread, a request running: bytes sent behind it go into the reader, up to a bound, so
    /// that its worker finds the frames whole (nextReadAhead).
    void readBehind();
    /// The session's thread: hands a whole frame to a worker; until it is done, bytes that come only go into
    /// the reader (readBehind).
    void dispatch(QByteArray payload);
    /// A worker: decodes and runs a frame's request, or sets it waiting for its turn to write; after a read,
    /// the requests the client sent behind it run here too while their frames are whole in the reader.
    void runFrame(QByteArray& payload);
    /// A worker, a read just done: the next whole frame the session's thread took in (before the read or
    /// while it ran), when nothing waits for that thread between the two requests; its answer so far goes to
    /// the socket meanwhile.
    bool nextReadAhead(QByteArray& payload);
    /// A worker: runs the request that waited for its turn, the turn now held.
    void runWithTurn();
    /// A worker: the request is done; the session's thread takes over.
    void workDone();
    /// The answer to a fault that escaped the request's own handling on its worker.
    void requestFaulted();
    /// Runs an entry of the session's thread (a signal or queued call): a fault drops this connection alone.
    void onIoThread(const char* what, const std::function<void()>& work);
    /// The session's thread: what waited for the request's end, then the next frame.
    void afterWork();
    void finishRequest();
    /// The session's thread now, or once the running request is done.
    void inOwnThread(std::function<void()> action);
    /// The session's thread: the frames the workers put in the outbox go to the socket.
    void flushOutbox();
    /// A write that waited too long for its turn is answered and given up (the session's thread).
    void turnTimedOut();
    void refuseTurnTimedOut();
    /// A one-write request that may run inside the transaction of the write before it in the gate's line
    /// (server/db/WriteGroup.h): no transaction of the client's, no batch, no provider open.
    bool joinsGroup(const net::Request& request) const;
    /// The group the request's write ran in has ended: its answer leaves now, an error in its place when
    /// the group was not committed (any worker).
    void groupEnded(const std::exception_ptr& failed);
    /// The request of a whole frame, its memory claimed from the shared pool; false when it was refused for
    /// memory (answered, the connection kept). Throws ProtocolError for a broken frame.
    bool decode(QByteArray& payload, net::Request& request, RequestMemory::Hold& memory);
    /// A decoding refused for memory: answered by its id, its bytes and claims given back; false.
    bool refuseDecode(QByteArray& payload, RequestMemory::Hold& memory, quint64 id, const ServerFault& refusal);
    /// A frame refused for memory: its bytes and claim given back.
    void dropFrame(QByteArray& payload);
    /// The reader takes room for the whole of a large frame whose memory was claimed.
    void reserveFrame();
    /// Which lane of the shared memory a frame of that length takes.
    static RequestMemory::Lane laneOf(quint32 announced);
    /// Claims the memory of a frame whose header came, before its body is taken in; false when reading stops
    /// for now: a worker waits for the room (reading goes on once it came) or there was none in time (the
    /// connection is then closed with a word).
    bool claimFrame();
    /// How long a claim of shared memory may wait.
    QDeadlineTimer memoryDeadline() const;
    void onDisconnected();
    void peerGone();
    /// Ends the session now: rolls back and lets the thread go.
    void endSession();
    /// Refuses the connection as a whole: one error frame (request id 0), then the close.
    void closeWith(const QString& message, const QString& errorClass = QString());
    /// A new login took the session's place: closed with words its client reads as a session to log in
    /// again (the session's thread; after the request that runs, if one does).
    void placeTakenAway(qint64 silentMs);
    /// A logged-in user disabled or deleted since is refused (and unbound) before the request runs.
    bool userStillActive(quint64 requestId);
    void startLoginTimer();
    /// No whole first request came within the handshake time-out.
    void firstRequestTimedOut();
    void givePlaceBack();
    void updateFrameTimer(bool frameCompleted);
    /// Blocks the worker while more than the limit waits unsent; false when the client took nothing in time
    /// or is gone.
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
    void doBatch(net::Request& request);
    /// The method a call names, looked up once per request or batch item; nullptr for an unknown name and
    /// for a request that is no call.
    static const MethodDef* callee(const ServiceRegistry& reg, const net::Request& request);
    void doCall(const MethodDef* def, const net::Request& request);
    net::Reply callReply(const MethodDef* def, const net::Request& request);
    /// A batch item's call of many rows (Request::argRows), the method run once per row: a Done of the rows'
    /// answers up to the one that stopped it, or the Error of the row that failed.
    net::Reply rowsReply(const MethodDef* def, net::Request& item);
    /// A batch of reads alone, none of which writes: it reads in one snapshot.
    bool readsAlone(const net::Request& request) const;
    /// The last row of a call of many rows whose access check passed, with the user and the generation of
    /// the kept answers it was judged under.
    struct PassedRow {
        qint64 user = 0;
        quint64 generation = 0;
        QVector<Value> args; // as judged, before the handler could change them
    };
    /// `bracketed`: the caller's bracket (a keyed write's, with its stored answer) is already the write's
    /// all-or-nothing level, and no savepoint of its own is opened inside it. `passed`: a row of a call of
    /// many rows; a row that asks what the one before asked, with no kept answer forgotten since, passes
    /// as it did, and a row that passes is kept there.
    Value runMethod(const MethodDef& def, QVector<Value>& args, bool bracketed = false,
                    std::optional<PassedRow>* passed = nullptr);
    /// A write that judges before it writes, inside a held transaction and not an item of a batch: it runs
    /// without a savepoint.
    bool withoutSavepoint(const MethodDef& def) const;
    /// An item of a batch that began a level of the held transaction itself: an item that fails stops the
    /// batch, which rolls that level back whole, so no item needs a savepoint of its own.
    bool inBatchBracket() const;
    /// Runs body; a failure after it changed anything rolls the held transaction back whole.
    template <typename Body> auto failingWhole(const MethodDef& def, Body body) -> decltype(body());
    net::Reply keyedCommit(const MethodDef& def, const net::Request& request, net::Reply reply);
    static bool endsHeldTransaction(const MethodDef* def);
    void doOpen(const ServiceRegistry& reg, const net::Request& request);
    /// The provider of that name, or a refusal naming it.
    static const ProviderDef& providerOf(const ServiceRegistry& reg, const QString& name);
    /// The provider's rows for params into the sink, in a snapshot or, for a provider that writes with
    /// them, a write bracket; a provider that gave no fields is refused; `read` runs after the rows, before
    /// the bracket ends. Params come back as the provider left them.
    void openInto(const ProviderDef& def, Params& params, ProviderSink& sink,
                  const std::function<void()>& read = {});
    /// A batch's read: a Done with its fields and rows.
    net::Reply readReply(const ServiceRegistry& reg, net::Request& item);
    void doApply(const ServiceRegistry& reg, const net::Request& request);
    net::Reply applyReply(const ServiceRegistry& reg, const net::Request& request);
    void checkUserParams(const Params& params) const;
    /// A request that opens an outermost write level: it takes its turn at the write gate before it
    /// borrows a connection, so that writers waiting for their turn hold none and reads go on.
    bool takesWriteTurn(const net::Request& request) const;
    bool writesAtOnce(const ServiceRegistry& reg, const net::Request& request) const;
    /// A request that works in a held transaction: it writes, begins or ends a level. Only such a request
    /// keeps the transaction from its idle limit.
    bool worksInTransaction(const net::Request& request) const;
    /// Borrows a connection (after the write turn when asked for) and lets the session's keepers see it.
    void borrowConnection(bool writeTurn);
    /// Gives the connection back whatever is open on it: every level rolls back.
    void dropConnection();

    const ServerConfig& m_config;
    qintptr m_descriptor; // -1 once the socket owns it
    QByteArray m_peerKey;
    QTcpSocket* m_socket = nullptr;
    net::FrameReader m_reader;
    QMutex m_readerLock; // the session's thread feeds the reader while a worker may take a frame from it
    RequestMemory::Hold m_frameMemory;   // the frame being taken in
    RequestMemory::Hold m_requestMemory; // the request being decoded and run
    SessionOutbox m_outbox;
    net::Request m_waitingTurn;              // a write waiting for its turn at the gate
    WriteGate::Ticket m_turnTicket;          // its place in the gate's line
    QElapsedTimer m_turnAsked;               // since it asked
    QTimer* m_turnTimer = nullptr;           // its time-out
    bool m_turnHeld = false;                 // its turn came: borrowConnection enters no more
    bool m_joinsGroup = false;               // it may join the write group before it
    bool m_grouped = false;                  // the request writes in a group: its answer waits for the end
    std::optional<net::Reply> m_groupAnswer; // that answer
    std::vector<std::function<void()>> m_afterRequest; // the session's thread's, put off by a worker
    ConnectionPool::Lease m_lease;
    std::optional<Database::SchemaPin> m_schema; // while a request runs on the connection
    KeptMap m_kept[3];
    HeldTransaction m_held;
    CheckMemo m_checks;
    std::optional<qint64> m_userId;
    // The place itself: written before m_hasPlace is set.
    std::shared_ptr<SessionPlaces::Place> m_place;
    QString m_peerAddress;   // for the log, from start() on
    QString m_takenAwayText; // its place was taken while a request ran: closed with this after it
    bool m_userRevoked = false;
    bool m_closing = false;
    QTimer* m_frameTimer = nullptr;
    QTimer* m_loginTimer = nullptr;
    QTimer* m_handshakeTimer = nullptr; // until the first whole request
    LingeringClose* m_linger = nullptr;
    bool m_inRequest = false;      // a worker has the session's request (its thread's view)
    std::optional<quint64> m_requestId; // the request a worker runs, once decoded (the worker's)
    bool m_frameCompleted = false; // a frame came whole since the frame timer was last set
    bool m_loginDue = false;       // the login time ran out while a request ran
    bool m_frameBroken = false;    // a worker found the frame's framing broken
    bool m_claimRefused = false;   // a worker waited for a frame's memory in vain
    bool m_shutDown = false;       // the server stops: nothing more is read
    bool m_inBatch = false;        // the items of a batch request run
    bool m_worked = false;         // requests since the last end worked in the held transaction
    bool m_owed = false;           // not logged in, a request taken in and not yet answered
    int m_batchDepth = 0;          // the held transaction's levels when the batch began
    bool m_peerGone = false;       // the client vanished while a request ran
    bool m_sendFailed = false;     // the client read nothing within the send time-out
    bool m_admitted = false;       // the first bytes said the client speaks as the server does (TLS or plain)
    bool m_spoke = false;          // a whole request came
    std::atomic<bool> m_hasPlace{false}; // logged in once: one of the logged-in sessions' places is its own
};

} // namespace ravel::server
