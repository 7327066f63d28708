/*
 * Runs the server as a separate process and talks to it over plain TCP. start() chooses the port
 * and launches the program, connect() keeps trying until it listens, and loggingIn() prepares many
 * clients whose replies the caller then reads with Peer::next(). stop() ends the process and
 * collects its output, and the destructor calls it too.
 */
#include "tests/server/ServerProgram.h"

#include "common/Names.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>

namespace ravel::test {

ServerProgram::~ServerProgram() {
    stop();
}

bool ServerProgram::start(const QStringList& options) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/ravel-appserver");
    if (!QFile::exists(program) || !m_dir.isValid())
        return false;
    // A free port: one the system hands out, closed again.
    {
        // The probe must be gone before the program starts, or the port would still be taken.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost))
            return false;
        m_port = probe.serverPort();
    }
    // Errors appear in the test's own output, while standard output is kept for stop() to return.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, QStringList{QStringLiteral("--db"), m_dir.filePath(QStringLiteral("program.db")),
                                         QStringLiteral("--demo"), QStringLiteral("--plain"),
                                         QStringLiteral("--port"), QString::number(m_port)} +
                                 options);
    // True means the process runs, not that it is listening yet.
    return m_process.waitForStarted();
}

QString ServerProgram::stop() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // After ten seconds without an exit the process is killed. A later call finds it stopped
        // and returns only output not yet read.
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    return QString::fromUtf8(m_process.readAllStandardOutput());
}

bool ServerProgram::connect(QTcpSocket& s) const {
    // When connections are refused at once, 400 tries with 50 ms pauses give the program about 20
    // seconds.
    for (int tries = 0; tries < 400; ++tries) {
        s.connectToHost(QHostAddress::LocalHost, m_port);
        if (s.waitForConnected(1000))
            return true;
        // Returns the socket to the unconnected state, which the next connectToHost() needs.
        s.abort();
        QThread::msleep(50);
    }
    return false;
}

bool ServerProgram::Peer::send(const QByteArray& frame) {
    socket.write(frame);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(30000))
            return false;
    return true;
}

net::Reply ServerProgram::Peer::next(int waitMs) {
    QByteArray payload;
    for (;;) {
        if (reader.next(&payload))
            return net::decodeReply(payload);
        // A failed wait counts only if no bytes came in meanwhile.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(waitMs) && socket.bytesAvailable() == 0)
            return net::Reply();
        reader.feed(socket.readAll());
    }
}

std::vector<std::unique_ptr<ServerProgram::Peer>> ServerProgram::loggingIn(int count, const QString& user) const {
    net::Request login;
    login.id = 1;
    login.object = names::MainObject;
    login.name = names::method::DoLogin;
    login.args = {Value(user), Value(user)};
    // One frame serves all: each peer has its own connection, so the same id does not clash.
    const QByteArray frame = net::frameRequest(login);
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < count; ++i) {
        peers.push_back(std::make_unique<Peer>());
        if (!connect(peers.back()->socket))
            return {};
    }
    // Sending starts only when all are connected, so the logins reach the server close together. A
    // failure returns an empty list, and the peers already made are closed.
    for (auto& p : peers)
        if (!p->send(frame))
            return {};
    return peers;
}

} // namespace ravel::test
