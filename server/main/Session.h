#pragma once

#include "platform/net/Protocol.h"
#include "server/db/Database.h"
#include "server/main/HeldTransaction.h"
#include "server/main/ServerConfig.h"

#include <QObject>

#include <optional>

class QTcpSocket;

namespace ravel::server {

class ServiceRegistry;
struct MethodDef;

/// One client connection: its own database connection, its logged-in user and its held transaction.
/// Lives in a thread of its own so that a session waiting for a lock never stalls the others.
class Session : public QObject {
    Q_OBJECT
public:
    Session(const ServerConfig& config, qintptr socketDescriptor);
    ~Session() override;

    Database& db() { return m_db; }
    /// The transaction the client holds across requests ("BeginTruns" .. "CommitTrans").
    HeldTransaction& held() { return m_held; }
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
    void onDisconnected();
    void send(const net::Reply& reply);
    void sendError(quint64 id, const QString& cls, const QString& message);
    void doCall(const ServiceRegistry& reg, const net::Request& request);
    Value runMethod(const MethodDef& def, QVector<Value>& args);
    bool endsHeldTransaction(const ServiceRegistry& reg, const net::Request& request) const;
    void doOpen(const ServiceRegistry& reg, const net::Request& request);
    void doApply(const ServiceRegistry& reg, const net::Request& request);
    void checkUserParams(const Params& params) const;

    const ServerConfig& m_config;
    qintptr m_descriptor;
    QTcpSocket* m_socket = nullptr;
    net::FrameReader m_reader;
    Database m_db;
    HeldTransaction m_held;
    std::optional<qint64> m_userId;
    bool m_closing = false;
};

} // namespace ravel::server
