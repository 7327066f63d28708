#pragma once

#include "platform/data/DataProvider.h"
#include "platform/data/Error.h"
#include "platform/net/Protocol.h"

#include <QObject>
#include <QString>

#include <functional>
#include <initializer_list>

class QTcpSocket;

namespace ravel {

/// The connection could not be made, was lost or refused by the server, or the server did not answer in
/// time.
class ConnectionError : public Error {
public:
    using Error::Error;
    QString className() const override { return QStringLiteral("ESocketError"); }
};

/// The server carried the request out and reported an error; the connection stays usable.
class ServerError : public Error {
public:
    ServerError(QString serverClass, QString message) : Error(std::move(message)), m_class(std::move(serverClass))
    {
    }
    QString className() const override { return m_class; }

private:
    QString m_class;
};

/// A socket connection to one server object of the application server: late-bound method calls, provider
/// reads and change packets. Calls are synchronous; each waits at most timeout() for the answer.
class SocketConnection : public QObject, public DataProvider {
    Q_OBJECT
public:
    explicit SocketConnection(QString serverName, QObject* parent = nullptr);
    ~SocketConnection() override;

    const QString& serverName() const { return m_serverName; }
    const QString& host() const { return m_host; }
    void setHost(const QString& host) { m_host = host; }
    int port() const { return m_port; }
    void setPort(int port) { m_port = port; }
    int timeout() const { return m_timeoutMs; }
    void setTimeout(int ms) { m_timeoutMs = ms; }

    void open(); // throws ConnectionError
    void close();
    bool connected() const;

    /// Calls a server method; arguments the method fills come back in args.
    Value call(const QString& method, QVector<Value>& args);
    Value call(const QString& method, std::initializer_list<Value> args = {});

    DataPacket openProvider(const QString& provider, Params& params) override;
    /// Streams the rows: onFields once, then onRows per chunk as they arrive.
    void openProvider(const QString& provider, Params& params,
                      const std::function<void(const QVector<FieldDef>&)>& onFields,
                      const std::function<void(QVector<Row>&&)>& onRows);
    ApplyResult applyUpdates(const QString& provider, const Params& params, const ChangePacket& changes) override;

Q_SIGNALS:
    void disconnected();

private:
    net::Reply exchange(const net::Request& request, const std::function<void(net::Reply&&)>& onPartial);
    net::Reply readReply();
    [[noreturn]] void dropWith(const QString& message);
    QString refusalOr(const QString& fallback);
    void ensureOpen();

    QString m_serverName;
    QString m_host;
    int m_port = 0;
    int m_timeoutMs = 120000;
    QTcpSocket* m_socket = nullptr;
    net::FrameReader m_reader;
    quint64 m_nextId = 1;
};

} // namespace ravel
