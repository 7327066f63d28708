#pragma once

#include <QByteArray>
#include <QMutex>
#include <QtGlobal>
#include <atomic>

class QThread;
class QTcpServer;

namespace ravel {
class SocketConnection;
}

namespace ravel::test {

/// A loopback relay between clients and the test server that can lose an answer: the request reaches the
/// server, which carries it out, and the connection breaks before the answer gets back. Runs in a thread of
/// its own, since the clients block the test's thread while they wait. It keeps every byte it passes, as
/// anyone on the office network could.
class AnswerLosingProxy {
public:
    explicit AnswerLosingProxy(quint16 serverPort);
    ~AnswerLosingProxy();
    AnswerLosingProxy(const AnswerLosingProxy&) = delete;
    AnswerLosingProxy& operator=(const AnswerLosingProxy&) = delete;

    /// Points a connection at the relay.
    void configure(SocketConnection& c) const;
    /// The next bytes the server sends are thrown away and that client's connection is cut, both sides.
    void loseNextAnswer() { m_loseNext = true; }
    /// Connections the relay has accepted so far.
    int connections() const { return m_connections; }
    /// Every byte that crossed the relay so far, both ways.
    QByteArray wire() const;

private:
    void accept();
    void keep(const QByteArray& bytes);

    quint16 m_serverPort;
    quint16 m_port = 0;
    QThread* m_thread = nullptr;
    QTcpServer* m_listener = nullptr;
    std::atomic<bool> m_loseNext = false;
    std::atomic<int> m_connections = 0;
    mutable QMutex m_wireLock;
    QByteArray m_wire;
};

} // namespace ravel::test
