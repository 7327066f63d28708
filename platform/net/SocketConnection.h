#pragma once

#include "platform/net/ServerConnection.h"
#include "platform/net/ServerTrust.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>

class QSslSocket;

namespace ravel {

/// A socket connection to one server object of the application server: late-bound method calls, provider
/// reads and change packets. Calls are synchronous; each waits at most timeout() for the answer.
///
/// Every call and change packet carries a retry key, so that the server applies a write at most once. When
/// the connection turns out lost during a request (the server went away, or the answer never came), no held
/// transaction is open, no rows were handed on yet and a session restore is set, the connection reconnects,
/// restores the session and sends the request once more with the same key: a write the server had applied is
/// answered from its store, not applied again. A new session has none of the old one's state but the login.
/// The end of the outermost held level is resent the same way: the server answers a commit it made from its
/// store and one it never made (its session rolled back) with an error saying the changes were not stored.
/// A loss that could not be restored then (the server still down) or could not be resent (a held
/// transaction) is restored by the next request, until a restore succeeds or the server refuses. A session
/// the server closed on its own, silent long while its place was needed, is a loss the request that finds
/// it reports in the server's words; the next request restores it.
class SocketConnection : public QObject, public ServerConnection {
    Q_OBJECT
public:
    /// Logs a fresh connection in as the lost one was (the caller's own login calls); throws when it cannot.
    using SessionRestore = std::function<void(SocketConnection&)>;

    explicit SocketConnection(QString serverName, QObject* parent = nullptr);
    ~SocketConnection() override;

    const QString& serverName() const { return m_serverName; }
    const QString& host() const { return m_host; }
    void setHost(const QString& host) { m_host = host; }
    int port() const { return m_port; }
    void setPort(int port) { m_port = port; }
    int timeout() const { return m_timeoutMs; }
    void setTimeout(int ms) { m_timeoutMs = ms; }
    /// What the connection accepts as its server; shared by the connections of one client, so that a
    /// server trusted on one is known on the others. Taken at the next open().
    const std::shared_ptr<ServerTrust>& trust() const { return m_trust; }
    void setTrust(std::shared_ptr<ServerTrust> trust) { m_trust = std::move(trust); }
    /// The fingerprint of the certificate the server showed on the current connection (empty: plain).
    const QString& serverFingerprint() const { return m_fingerprint; }

    void open() override; // throws ConnectionError
    void close() override;
    bool connected() const override;

    using ServerConnection::call;
    Value call(const QString& method, QVector<Value>& args) override;
    /// The same with the caller's retry key: a caller that retries a write itself (after a ConnectionError)
    /// sends the key it used the first time.
    Value call(const QString& method, QVector<Value>& args, const QByteArray& retryKey);
    /// Sends the calls, change packets and reads (items of kind Call, Apply or Open; their ids and object
    /// are filled in) as one request: the server runs them in order in the session's transaction and stops
    /// at the first that fails (an error, a packet with row errors, a call answering other than its
    /// `expect`), rolling back the levels of the held transaction the batch opened. Answers the items'
    /// replies up to the one that stopped it (a Done or an Error each; a read's Done with its fields and
    /// rows, checked against each other). Never resent: a lost connection is a ConnectionError. A batch the
    /// server refuses as a whole raises ServerError.
    std::vector<net::Reply> batch(std::vector<net::Request> items) override;
    /// A new random key of net::RetryKeySize bytes for one logical write.
    static QByteArray newRetryKey();

    /// Set after a successful login; empty (the default): a lost connection is reported, never resumed.
    void setSessionRestore(SessionRestore restore) { m_restore = std::move(restore); }
    /// The server object's methods that begin a level of a held transaction and that end one (names are
    /// compared without regard to case). Until they are set the connection cannot tell whether a
    /// transaction is open, and so never resends.
    void setTransactionMethods(QStringList begin, QStringList end);
    /// Levels of the held transaction this connection began and has not yet ended; a reconnect would lose
    /// them, so no request is resent while one is open.
    int heldTransactions() const override { return m_held; }

    DataPacket openProvider(const QString& provider, Params& params) override;
    /// Streams the rows: onFields once, then onRows per chunk as they arrive.
    void openProvider(const QString& provider, Params& params,
                      const std::function<void(const QVector<FieldDef>&)>& onFields,
                      const std::function<void(RowTable&&)>& onRows);
    ApplyResult applyUpdates(const QString& provider, const Params& params,
                             const ChangePacket& changes) override;
    bool packsInserts() const override { return true; }
    /// Reads sent ahead are answered in order; an answer read before its turn is kept until taken or
    /// dropped, and any other request is sent at once and reads every answer still on its way before its
    /// own.
    quint64 sendOpen(const QString& provider, const Params& params) override;
    bool takeOpen(quint64 ticket, DataPacket& packet, Params& params) override;
    void dropOpen(quint64 ticket) override;
    /// The reads sent meanwhile are encrypted and written as one, at the end or before an answer is waited
    /// for.
    void beginSends() override;
    void endSends() override;
    ApplyResult applyUpdates(const QString& provider, const Params& params, const ChangePacket& changes,
                             const QByteArray& retryKey);

Q_SIGNALS:
    void disconnected();

private:
    net::Reply exchange(const net::Request& request, const std::function<void(net::Reply&&)>& onPartial);
    /// exchange(), resent once after a lost connection when that is safe.
    net::Reply exchangeResending(net::Request& request, const std::function<void(net::Reply&&)>& onPartial);
    void noteTransactionCall(const QString& method, bool began);
    net::Reply readReply();
    [[noreturn]] void dropWith(const QString& message);
    /// The frame in which a server that closes the connection says why (request id 0), if it came.
    std::optional<net::Reply> closingWords();
    /// The server's refusal of the connection (request id 0): said, and never asked again, but for a session
    /// the server closed on its own (net::SessionClosedClass), which the next request logs in again.
    [[noreturn]] void dropRefused(const net::Reply& words);
    /// The connection itself went away (not a time-out, not a broken stream).
    [[noreturn]] void dropLost(const QString& message);
    [[noreturn]] void sendFailed(const QString& fallback, bool expired);
    void ensureOpen();
    /// A new socket connected (and secured unless plain); true when the user was asked to trust the
    /// server. Throws ConnectionError.
    bool connectOnce();
    /// The TLS handshake and the check of the server's certificate; throws ConnectionError.
    bool secure();
    /// Throws unless the certificate is the one trusted for this server or the user trusts it now (then
    /// true).
    bool checkFingerprint(const QString& fingerprint);
    net::Request newRequest(net::RequestOp op, const QString& name);
    /// The next reply, which must answer the request `id`.
    net::Reply readReplyTo(quint64 id);
    bool mayResend(const net::Request& request) const;
    /// A new connection logged in as the lost one was; throws `lost` when that fails.
    void restoreSession(const ConnectionError& lost);
    /// Reads the whole answer of the oldest read sent ahead.
    void readAhead();

    struct AheadAnswer {
        DataPacket packet;
        Params params;
        std::optional<ServerError> refusal;
    };
    /// The replies to the request sent last up to its final one (a Done, or a Batch for a batch), the
    /// fields and rows of a read handed to onPartial; an Error raises ServerError.
    net::Reply readAnswer(const net::Request& request, const std::function<void(net::Reply&&)>& onPartial);
    /// A part of a provider's answer checked against those before it: the fields come once, before rows.
    void checkOpenPart(const net::Reply& part, bool& haveFields);
    /// The rows from `checked` on checked against the width of their fields.
    void checkRowWidths(const RowTable& rows, qsizetype width, qsizetype& checked);

    QString m_serverName;
    QString m_host;
    int m_port = 0;
    int m_timeoutMs = 120000;
    QSslSocket* m_socket = nullptr;
    std::shared_ptr<ServerTrust> m_trust = std::make_shared<ServerTrust>();
    QString m_fingerprint;
    net::FrameReader m_reader;
    quint64 m_nextId = 1;
    SessionRestore m_restore;
    QStringList m_beginMethods;
    QStringList m_endMethods;
    bool m_restoring = false;
    bool m_lost = false; // the last drop was a lost connection
    // Lost and not restored (the server was still down, or the loss came inside a held transaction): the
    // next request restores the session before it goes.
    bool m_sessionLost = false;
    int m_held = 0;
    int m_sendsHeld = 0;                        // beginSends not yet ended
    RowTable* m_rowsInto = nullptr;             // where rows of the open being read go, instead of each reply
    std::deque<quint64> m_ahead;                // reads sent ahead, oldest first
    std::set<quint64> m_droppedAhead;           // of those, the ones nobody will take
    std::map<quint64, AheadAnswer> m_aheadRead; // answers read before their turn
};

} // namespace ravel
