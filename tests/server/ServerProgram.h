#pragma once

#include "platform/net/Protocol.h"

#include <QProcess>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace ravel::test {

/// The server program (ravel-appserver beside the test) started on its own with a fresh demo database, plain
/// TCP, on a free port: what it does is measured apart from the test's own threads. Stopped (as by a signal)
/// at the end.
class ServerProgram {
public:
    ServerProgram() = default;
    ~ServerProgram();
    ServerProgram(const ServerProgram&) = delete;
    ServerProgram& operator=(const ServerProgram&) = delete;

    /// Starts it with these options besides the database, --demo, --plain and --port; false when it is not
    /// built or does not start.
    bool start(const QStringList& options);
    qint64 pid() const { return m_process.processId(); }
    /// Stops it as SIGTERM does; what it printed.
    QString stop();

    /// A connection to the program: its socket and what it has read.
    struct Peer {
        QTcpSocket socket;
        net::FrameReader reader;
        /// Sent now, not when its answer is awaited (nothing else writes a socket of the test's thread).
        bool send(const QByteArray& frame);
        /// The next reply; an empty one when nothing comes within waitMs.
        net::Reply next(int waitMs);
    };
    /// `count` peers connected, each sent a login as `user` (whose password is the name) at once; empty when
    /// one could not connect.
    std::vector<std::unique_ptr<Peer>> loggingIn(int count, const QString& user) const;

private:
    bool connect(QTcpSocket& s) const;

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace ravel::test
