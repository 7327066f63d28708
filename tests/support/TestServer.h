#pragma once

#include "server/app/AppServer.h"

#include <QTemporaryDir>
#include <QVector>
#include <memory>

class QThread;

namespace ravel {
class SocketConnection;
struct ServerTrust;
} // namespace ravel

namespace ravel::test {

/// The application server with a fresh demo database in a temporary folder, listening on a free loopback
/// port in a thread of its own (client calls block the test's thread).
class TestServer {
public:
    explicit TestServer(std::function<void(server::ServiceRegistry&)> extraMain = {});
    explicit TestServer(server::AppServer::Options options);
    /// Options of a fresh demo database in a temporary folder; tests adjust them before starting.
    static server::AppServer::Options defaultOptions();
    ~TestServer();

    quint16 port() const { return m_port; }
    QString dbPath() const { return m_dbPath; }
    QString dbName() const;
    QString dir() const { return m_dir.path(); }
    /// Points a connection at this server, trusting the test certificate (or plain, for a plain server).
    void configure(SocketConnection& c) const;
    /// The certificate and key every test server of the process shows unless told otherwise: made once,
    /// at the first call, in a temporary folder.
    static QString certificateFile();
    static QString keyFile();
    /// What a client of a test server trusts: the test certificate as its authority, for any port.
    static std::shared_ptr<ServerTrust> testTrust();
    /// The line of the client's ini ("AppServer" section) that trusts the test certificate.
    static QString trustIniLine();
    /// The fingerprint of the certificate this server shows (empty when plain).
    QString fingerprint() const;
    /// A connection to the main object logged in as a demo user (whose password is the name); nullptr
    /// when the login is refused.
    std::unique_ptr<SocketConnection> login(const QString& user) const;
    /// The same to the filter object, its transactions run by the filter's own methods.
    std::unique_ptr<SocketConnection> loginFilter(const QString& user) const;
    /// Straight to the database on a connection of the test's own: a first value, one statement with
    /// arguments, a script of statements.
    Value scalar(const QString& sql, std::initializer_list<Value> args = {}) const;
    void execute(const QString& sql, std::initializer_list<Value> args = {}) const;
    void exec(const QString& script) const;
    /// A row of table: the default columns, each of overrides replacing the one of its name or following
    /// them.
    using Columns = QVector<std::pair<QString, Value>>;
    void insertRow(const QString& table, Columns defaults, const Columns& overrides = {}) const;
    /// A ware operation of the business in roubles at rate 1 unless the columns say otherwise.
    void insertWareOper(qint64 id, qint64 business, const Columns& columns) const;
    /// Functions a test user's group holds in a business.
    struct Rights {
        qint64 business;
        QVector<int> funcs;
    };
    /// A user of these names (an empty first name stays Null) whose password is his login, in a group of
    /// his own named as the login holding exactly rights; the user's id.
    qint64 addUser(const QString& login, const QString& lastName, const QString& firstName,
                   const QVector<Rights>& rights) const;
    /// Ends every session now, as a server restart would.
    void dropSessions();
    /// Stops the server as a crash would leave the file (sessions end, their transactions roll back) and
    /// starts a new one on the same database file; the port may change.
    void restart();
    /// Stops the server as restart() does and leaves it down until listenAgain() starts it on the same port.
    void stopListening();
    void listenAgain();
    int sessionCount() const;
    /// Connections that have not logged in.
    int preLoginCount() const;
    /// Keeps the thread that accepts connections busy until the answer goes: new connections wait in the
    /// system's backlog and the signals queued to it wait, as when that thread gets no processor. Nothing
    /// that asks that thread (sessionCount(), preLoginCount()) may be called meanwhile.
    std::shared_ptr<void> holdListener();
    /// Thread-safe parts of the server the limit tests look into.
    const server::LoginThrottle& loginThrottle() const { return m_server->loginThrottle(); }
    const server::PasswordChecks& passwordChecks() const { return *m_server->passwordChecks(); }
    const server::ServerCounters& counters() const { return m_server->counters(); }
    const server::RequestMemory& requestMemory() const { return m_server->requestMemory(); }
    const server::RequestMemory& frameMemory() const { return m_server->frameMemory(); }
    const server::WriteGate& writeGate() const { return m_server->writeGate(); }
    const server::WriteGroup& writeGroup() const { return *m_server->writeGroup(); }
    const server::ConnectionPool& connections() const { return *m_server->connections(); }

private:
    void startWith(server::AppServer::Options o, quint16 port = 0);
    void stopServer();

    QTemporaryDir m_dir;
    QString m_dbPath;
    server::AppServer::Options m_options;
    QThread* m_thread = nullptr;
    server::AppServer* m_server = nullptr;
    quint16 m_port = 0;
};

} // namespace ravel::test
