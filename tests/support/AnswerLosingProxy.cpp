/*
 * Relays bytes between clients and a server over loopback, and on demand drops an answer together
 * with its connection. The listener and both sockets of each pair live in the relay's own thread,
 * where accept wires them together by signals. Other threads reach that state through two atomics,
 * the locked byte log and a port fixed before the constructor returns.
 */
#include "tests/support/AnswerLosingProxy.h"

#include "platform/net/SocketConnection.h"
#include "tests/support/TestServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <memory>

namespace ravel::test {

AnswerLosingProxy::AnswerLosingProxy(quint16 serverPort) : m_serverPort(serverPort) {
    m_thread = new QThread;
    m_thread->start();
    m_listener = new QTcpServer;
    m_listener->moveToThread(m_thread);
    // Blocks until the lambda has run in the relay's thread, so m_port is set before configure can
    // read it.
    QMetaObject::invokeMethod(
        m_listener,
        [this] {
            QObject::connect(m_listener, &QTcpServer::newConnection, m_listener, [this] { accept(); });
            if (!m_listener->listen(QHostAddress::LocalHost, 0))
                qFatal("proxy: %s", qPrintable(m_listener->errorString()));
            m_port = m_listener->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

AnswerLosingProxy::~AnswerLosingProxy() {
    // The sockets are children of the listener and die with it, in their own thread.
    QMetaObject::invokeMethod(
        m_listener, [this] { delete m_listener; }, Qt::BlockingQueuedConnection);
    // The loop may stop only after the listener is deleted, because the blocking call above needs
    // it running. Deleting a QThread that still runs is fatal, hence the wait.
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void AnswerLosingProxy::configure(SocketConnection& c) const {
    c.setHost(QStringLiteral("127.0.0.1"));
    c.setPort(m_port);
    c.setTrust(TestServer::testTrust()); // the relay passes the server's handshake through
}

void AnswerLosingProxy::keep(const QByteArray& bytes) {
    const QMutexLocker lock(&m_wireLock);
    m_wire += bytes;
}

QByteArray AnswerLosingProxy::wire() const {
    const QMutexLocker lock(&m_wireLock);
    return m_wire;
}

void AnswerLosingProxy::accept() {
    // One newConnection signal may stand for several waiting clients.
    while (QTcpSocket* client = m_listener->nextPendingConnection()) {
        ++m_connections;
        auto* server = new QTcpSocket(m_listener);
        client->setParent(m_listener);
        // What the client sends before the server side is up waits here.
        auto pending = std::make_shared<QByteArray>();
        // Shared, because each handler holds its own copy of cut and all must see the same flag.
        auto cutDone = std::make_shared<bool>(false);
        auto cut = [client, server, cutDone] {
            if (*cutDone)
                return; // aborting one side signals the other's disconnect back here
            *cutDone = true;
            client->abort();
            server->abort();
            // Deferred, since cut runs inside signals of these very sockets.
            client->deleteLater();
            server->deleteLater();
        };
        QObject::connect(client, &QTcpSocket::readyRead, server, [this, client, server, pending] {
            const QByteArray bytes = client->readAll();
            keep(bytes);
            if (server->state() == QAbstractSocket::ConnectedState)
                server->write(bytes);
            else
                pending->append(bytes);
        });
        // Flushes the early bytes before later ones are written directly, which keeps the client's
        // order.
        QObject::connect(server, &QTcpSocket::connected, server, [server, pending] {
            server->write(*pending);
            pending->clear();
        });
        QObject::connect(server, &QTcpSocket::readyRead, client, [this, client, server, cut] {
            // The exchange tests and clears the request in one step, so one loseNextAnswer costs
            // one connection. The lost bytes are never read and so do not appear in wire().
            if (m_loseNext.exchange(false)) {
                cut();
                return;
            }
            const QByteArray bytes = server->readAll();
            keep(bytes);
            client->write(bytes);
        });
        QObject::connect(client, &QTcpSocket::disconnected, server, cut);
        QObject::connect(server, &QTcpSocket::disconnected, client, cut);
        server->connectToHost(QHostAddress::LocalHost, m_serverPort);
    }
}

} // namespace ravel::test
