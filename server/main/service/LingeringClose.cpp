/*
 * Sends a last frame and then keeps the connection until the peer disconnects or the grace time
 * ends, when it aborts the socket and emits done. Incoming bytes are read and dropped meanwhile,
 * because closing a TCP socket with unread input can reset the connection and cost the peer the
 * frame.
 */
#include "server/main/service/LingeringClose.h"

#include "platform/net/Protocol.h"
#include "server/main/service/ServerFault.h"

#include <QTcpSocket>

namespace ravel::server {

LingeringClose::LingeringClose(QTcpSocket* socket, const QByteArray& lastFrame, int graceMs, QObject* parent)
    : QObject(parent), m_socket(socket) {
    connect(m_socket, &QTcpSocket::readyRead, this, [this] { m_socket->readAll(); });
    connect(m_socket, &QTcpSocket::disconnected, this, &LingeringClose::finish);
    m_grace.setSingleShot(true);
    connect(&m_grace, &QTimer::timeout, this, &LingeringClose::finish);
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        // Queued, so that done is not emitted inside the constructor, before the creator can
        // connect to it.
        QMetaObject::invokeMethod(this, &LingeringClose::finish, Qt::QueuedConnection);
        return;
    }
    m_socket->readAll();
    if (!lastFrame.isEmpty()) {
        m_socket->write(lastFrame);
        m_socket->flush();
    }
    m_grace.start(qMax(0, graceMs));
}

QByteArray LingeringClose::errorFrame(const QString& message) {
    const ServerFault refusal(message);
    net::Reply r;
    r.id = 0;
    r.kind = net::Reply::Kind::Error;
    r.errorClass = refusal.className();
    r.errorMessage = refusal.message();
    return net::frameReply(r);
}

void LingeringClose::finish() {
    if (m_done)
        return;
    // Set before abort(), which can emit disconnected and so enter this method again.
    m_done = true;
    m_grace.stop();
    m_socket->abort();
    Q_EMIT done();
}

} // namespace ravel::server

#include "moc_LingeringClose.cpp"
