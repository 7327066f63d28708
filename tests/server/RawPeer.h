#pragma once

#include "platform/net/Protocol.h"

#include <QHostAddress>
#include <QList>
#include <QSslSocket>
#include <memory>

namespace ravel::server {
struct ProviderDef;
}

namespace ravel::test {

/// "dsTestWide": rows of a number and a text of textLength letters, an answer far bigger than the socket
/// buffers, for clients that stop reading.
server::ProviderDef wideProvider(int rows, int textLength);

/// The first record a TLS client sends, its hello: caught from a client of a listener of the caller's own.
QByteArray clientHello();

/// A client speaking the protocol by hand, so that it can misbehave: stop reading, send half a request,
/// send requests without waiting for the answers. It speaks TLS as every client does, trusting the test
/// certificate.
class RawPeer {
public:
    /// smallBuffers: nothing is taken off the wire unless the test reads, and the system buffers too
    /// little to hide the answer, so that the server's answer backs up to it.
    explicit RawPeer(quint16 port, bool smallBuffers = false);
    /// A peer that connects, from `from` when given (a loopback address), and sends nothing, not even a TLS
    /// hello, until encrypt().
    static std::unique_ptr<RawPeer> silent(quint16 port, const QHostAddress& from = QHostAddress());
    /// A peer of a plain server (`--plain`): a silent one that speaks without encrypt().
    static std::unique_ptr<RawPeer> plain(quint16 port) { return silent(port); }
    /// The TLS handshake of a silent peer; false when it fails (the server closed the connection).
    bool encrypt();
    bool connected() const { return m_connected; }
    QSslSocket& socket() { return m_socket; }

    void write(const QByteArray& bytes);
    /// Sends a request to the main object; its id, counted from 1.
    quint64 send(net::RequestOp op, const QString& name, const QVector<Value>& args = {});
    /// The next reply; an empty Error reply when the connection ends first or nothing comes for waitMs.
    net::Reply next(int waitMs = 10000);
    bool login(const char* name, const char* password);
    /// Everything the server sends until it closes the connection.
    QList<net::Reply> untilClosed();

private:
    RawPeer() = default;
    void trustTheTestServer();

    QSslSocket m_socket;
    net::FrameReader m_reader;
    quint64 m_nextId = 1;
    bool m_connected = false;
};

} // namespace ravel::test
