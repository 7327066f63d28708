/*
 * Sends a last frame, drains the peer's input and ends on disconnection or timeout, whichever
 * comes first. Without TLS admission the constructor writes the frame itself; otherwise admitted()
 * holds it until a verdict, tried at once and again on each arrival of input. Every ending goes
 * through finish().
 */
#include "server/main/service/connection/LingeringClose.h"

#include "platform/net/Protocol.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/connection/TlsAdmission.h"

#include <QSslSocket>

namespace ravel::server {

LingeringClose::LingeringClose(QTcpSocket* socket, const QByteArray& lastFrame, int graceMs, QObject* parent,
                               const ServerTls* admitFirst)
    : QObject(parent), m_socket(socket), m_frame(lastFrame),
      // A plain server has no handshake to wait for: the frame goes at once, as it always did.
      m_admit(qobject_cast<QSslSocket*>(socket) && admitFirst && !admitFirst->plain ? admitFirst : nullptr) {
    connect(m_socket, &QTcpSocket::readyRead, this, [this] {
        if (admitted())
            m_socket->readAll();
    });
    connect(m_socket, &QTcpSocket::disconnected, this, &LingeringClose::finish);
    m_grace.setSingleShot(true);
    connect(&m_grace, &QTimer::timeout, this, &LingeringClose::finish);
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        // Queued, so that done() comes after the constructor returns and the creator can connect
        // to it first.
        QMetaObject::invokeMethod(this, &LingeringClose::finish, Qt::QueuedConnection);
        return;
    }
    // Started before any verdict, so a peer that sends nothing is also cut off in time.
    m_grace.start(qMax(0, graceMs));
    if (!m_admit) {
        m_socket->readAll();
        if (!m_frame.isEmpty()) {
            m_socket->write(m_frame);
            m_socket->flush();
        }
    } else if (admitted()) {
        m_socket->readAll();
    }
}

bool LingeringClose::admitted() {
    if (!m_admit)
        return true;
    QString refusal;
    const TlsAdmission::Verdict verdict =
        TlsAdmission::admit(*static_cast<QSslSocket*>(m_socket), *m_admit, &refusal);
    // The callers read nothing on false, so the input stays in the socket for the next try.
    if (verdict == TlsAdmission::Verdict::Wait)
        return false;
    // Marks the verdict as final: later input is only drained, and the frame is not written twice.
    m_admit = nullptr;
    if (verdict == TlsAdmission::Verdict::Refuse)
        m_frame = errorFrame(refusal);
    if (!m_frame.isEmpty()) {
        m_socket->write(m_frame); // over TLS it leaves once the handshake is done
        m_socket->flush();
    }
    return true;
}

QByteArray LingeringClose::errorFrame(const QString& message, const QString& errorClass) {
    const ServerFault refusal(message);
    net::Reply r;
    r.id = 0;
    r.kind = net::Reply::Kind::Error;
    r.errorClass = errorClass.isEmpty() ? refusal.className() : errorClass;
    r.errorMessage = refusal.message();
    return net::frameReply(r);
}

void LingeringClose::finish() {
    if (m_done)
        return;
    // Set before abort(), which can emit disconnected and re-enter here; done() is thus emitted
    // once.
    m_done = true;
    m_grace.stop();
    m_socket->abort();
    Q_EMIT done();
}

} // namespace ravel::server

#include "moc_LingeringClose.cpp"
