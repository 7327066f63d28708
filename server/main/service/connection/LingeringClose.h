#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace ravel::server {

struct ServerTls;

/// Ends a connection after one last frame without losing that frame to a reset: closing a socket with
/// unread input resets the connection, which can destroy what the peer has not read yet. So the frame is
/// sent, whatever the peer still sends is read and dropped, and the socket closes when the peer closes or
/// the grace period ends. The socket stays the caller's; done() says it is closed and may go.
/// Given `admitFirst`, the connection has not yet said whether it speaks TLS: the frame waits for its first
/// bytes and goes over TLS, or a client of the wrong kind is told that instead.
class LingeringClose : public QObject {
    Q_OBJECT
public:
    LingeringClose(QTcpSocket* socket, const QByteArray& lastFrame, int graceMs, QObject* parent = nullptr,
                   const ServerTls* admitFirst = nullptr);

    /// A whole error answer frame about the connection as such (request id 0); the class is the server's
    /// own fault's unless given.
    static QByteArray errorFrame(const QString& message, const QString& errorClass = QString());

Q_SIGNALS:
    void done();

private:
    void finish();
    /// The first bytes came: the frame (or the refusal of the wrong kind of client) goes; false before.
    bool admitted();

    QTcpSocket* m_socket;
    QByteArray m_frame;
    const ServerTls* m_admit;
    QTimer m_grace;
    bool m_done = false;
};

} // namespace ravel::server
