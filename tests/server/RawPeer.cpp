/*
 * Helpers for server tests that need control over the bytes on the wire. RawPeer frames requests
 * itself and reads replies through a FrameReader, with blocking waits in place of an event loop.
 * Sending and reading are separate steps, so a test can leave answers unread or have several
 * requests open. wideProvider() supplies an answer of a chosen size, and clientHello() captures
 * the start of a real TLS handshake for replay.
 */
#include "tests/server/RawPeer.h"

#include "common/Names.h"
#include "platform/net/ServerTrust.h"
#include "server/main/service/ServiceRegistry.h"
#include "tests/support/TestServer.h"

#include <QTcpServer>
#include <QtEndian>

namespace ravel::test {

server::ProviderDef wideProvider(int rows, int textLength) {
    server::ProviderDef wide;
    wide.name = QStringLiteral("dsTestWide");
    // The sizes are captured by value because open runs after this function has returned.
    wide.open = [rows, textLength](server::Session&, Params&, server::RowSink& sink) {
        sink.fields({{"n", FieldType::Integer}, {"Text", FieldType::String, textLength}});
        Row row{Value(0), Value(QString(textLength, QLatin1Char('x')))};
        for (int i = 1; i <= rows; ++i) {
            // One row is reused and only its number changes, so the text is built once.
            row[0] = Value(i);
            sink.row(row);
        }
    };
    return wide;
}

QByteArray clientHello() {
    QTcpServer listener;
    if (!listener.listen(QHostAddress::LocalHost))
        return QByteArray();
    QSslSocket client;
    client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), listener.serverPort());
    if (!listener.waitForNewConnection(10000))
        return QByteArray();
    // The accepted socket is a child of the listener. Declared later, it is deleted first and
    // takes itself off the listener, so it is not deleted twice.
    std::unique_ptr<QTcpSocket> accepted(listener.nextPendingConnection());
    // The client sends its hello once it sees itself connected.
    client.waitForConnected(10000);
    // A record: its type, version and length (5 bytes), then that many bytes.
    QByteArray record;
    while (accepted->waitForReadyRead(10000)) {
        record += accepted->readAll();
        // The length is big-endian at offset 3: bytes 02 00 mean 512, so 517 bytes are returned
        // and anything after them is cut off.
        if (record.size() >= 5 && record.size() >= 5 + qFromBigEndian<quint16>(record.constData() + 3))
            return record.left(5 + qFromBigEndian<quint16>(record.constData() + 3));
    }
    return QByteArray();
}

// Must run before the handshake, which checks the server's certificate against this list. The list
// replaces the one the socket had.
void RawPeer::trustTheTestServer() {
    QSslConfiguration conf = m_socket.sslConfiguration();
    conf.setCaCertificates(TestServer::testTrust()->authorities);
    m_socket.setSslConfiguration(conf);
}

std::unique_ptr<RawPeer> RawPeer::silent(quint16 port, const QHostAddress& from) {
    std::unique_ptr<RawPeer> peer(new RawPeer);
    peer->trustTheTestServer();
    // Binding has to come before connecting to set the source address. On failure the peer is
    // still returned, never null, with connected() false.
    if (!from.isNull() && !peer->m_socket.bind(from))
        return peer;
    peer->m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    peer->m_connected = peer->m_socket.waitForConnected(10000);
    return peer;
}

bool RawPeer::encrypt() {
    m_socket.startClientEncryption();
    return m_socket.waitForEncrypted(10000);
}

// Here connected() tells that the handshake succeeded; for a silent peer it tells only of the TCP
// connection.
RawPeer::RawPeer(quint16 port, bool smallBuffers) {
    trustTheTestServer();
    m_socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    m_connected = m_socket.waitForEncrypted(10000);
    if (smallBuffers) {
        // Once 16 KB lie unread Qt stops taking data from the system, whose own buffer then fills
        // and holds the sender back.
        m_socket.setReadBufferSize(16 * 1024);
        m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 16 * 1024);
    }
}

void RawPeer::write(const QByteArray& bytes) {
    if (bytes.size() > 1024 * 1024)
        m_socket.setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4 * 1024 * 1024);
    m_socket.write(bytes);
    // Pushes the bytes out now, as no event loop would do it later. A failed or timed-out wait
    // ends the loop with the rest unsent.
    while (m_socket.bytesToWrite() > 0 && m_socket.waitForBytesWritten(10000)) {
    }
}

quint64 RawPeer::send(net::RequestOp op, const QString& name, const QVector<Value>& args) {
    net::Request r;
    r.id = m_nextId++;
    r.op = op;
    r.object = names::MainObject;
    r.name = name;
    r.args = args;
    write(net::frame(net::encodeRequest(r)));
    return r.id;
}

net::Reply RawPeer::next(int waitMs) {
    QByteArray payload;
    for (;;) {
        // One read may bring several replies, so those already buffered are handed out before the
        // socket is touched.
        if (m_reader.next(&payload))
            return net::decodeReply(payload);
        if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(waitMs)) {
            // Bytes can be there even though the wait failed, so they are checked again before
            // giving up. waitMs limits each wait, not the whole call.
            if (m_socket.bytesAvailable() == 0) {
                net::Reply none;
                none.kind = net::Reply::Kind::Error;
                return none;
            }
        }
        m_reader.feed(m_socket.readAll());
    }
}

bool RawPeer::login(const char* name, const char* password) {
    send(net::RequestOp::Call, names::method::DoLogin, {Value(name), Value(password)});
    // Takes the next reply without comparing ids, so no earlier request may still be unanswered.
    const net::Reply r = next();
    return r.kind == net::Reply::Kind::Done && r.result.toInt() == 1;
}

QList<net::Reply> RawPeer::untilClosed() {
    QList<net::Reply> got;
    QByteArray payload;
    while (m_socket.state() == QAbstractSocket::ConnectedState) {
        // Ten seconds of silence on an open connection also end the loop, so a returned list does
        // not prove that the server closed it.
        if (!m_socket.waitForReadyRead(10000) && m_socket.state() == QAbstractSocket::ConnectedState)
            break;
        m_reader.feed(m_socket.readAll());
        while (m_reader.next(&payload))
            got << net::decodeReply(payload);
    }
    // Picks up what arrived together with the close. An incomplete last frame is left out.
    m_reader.feed(m_socket.readAll());
    while (m_reader.next(&payload))
        got << net::decodeReply(payload);
    return got;
}

} // namespace ravel::test
