#include "common/Names.h"
#include "platform/net/KeepAlive.h"
#include "platform/net/Protocol.h"
#include "platform/net/SocketConnection.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/server/RawPeer.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <arpa/inet.h>
#include <cerrno>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace tst_gone_clients {

using namespace ravel;
using test::RawPeer;

// The server program started on its own, plain, on a free loopback port of a database kept for the test's
// run; what it logs is kept.
class ServerProgram {
public:
    ServerProgram(const QString& db, const QStringList& options) {
        {
            QTcpServer probe;
            if (probe.listen(QHostAddress::LocalHost))
                m_port = probe.serverPort();
        }
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ravel-appserver"),
                        QStringList{QStringLiteral("--db"), db, QStringLiteral("--demo"),
                                    QStringLiteral("--plain"), QStringLiteral("--port"),
                                    QString::number(m_port)} +
                            options);
    }
    ~ServerProgram() {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    // Listening: a connection is taken.
    bool listening() {
        if (!m_process.waitForStarted())
            return false;
        for (int tries = 0; tries < 400; ++tries) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, m_port);
            if (s.waitForConnected(1000))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    // What it logged until it ended.
    QString logAtItsEnd() {
        m_process.terminate();
        m_process.waitForFinished(10000);
        return QString::fromUtf8(m_process.readAllStandardError());
    }

private:
    quint16 m_port = 0;
    QProcess m_process;
};

quint16 portOf(const sockaddr_storage& a) {
    if (a.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port);
    if (a.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(a).sin6_port);
    return 0;
}

struct Keeping {
    int on = -1;
    int idle = -1;
    int interval = -1;
    int probes = -1;
    unsigned int userTimeoutMs = 0;
};

Keeping keepingOf(int fd) {
    Keeping k;
    socklen_t n = sizeof(int);
    ::getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &k.on, &n);
    ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &k.idle, &n);
    ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &k.interval, &n);
    ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &k.probes, &n);
    n = sizeof k.userTimeoutMs;
    ::getsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &k.userTimeoutMs, &n);
    return k;
}

// The socket of process `pid` (0: this one) whose peer's port is `peerPort`, as a descriptor of ours; -1
// when there is none, -2 when the system does not let us reach another process's sockets.
int socketToPeer(qint64 pid, quint16 peerPort) {
    const int own = pid ? int(::syscall(SYS_pidfd_open, pid_t(pid), 0)) : -1;
    if (pid && own < 0)
        return -2;
    const QString dir =
        QStringLiteral("/proc/%1/fd").arg(pid ? QString::number(pid) : QStringLiteral("self"));
    for (const QString& name : QDir(dir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char link[64] = {};
        const QByteArray path = (dir + u'/' + name).toLocal8Bit();
        if (::readlink(path.constData(), link, sizeof link - 1) <= 0 || qstrncmp(link, "socket:", 7) != 0)
            continue;
        const int target = name.toInt();
        const int fd = pid ? int(::syscall(SYS_pidfd_getfd, own, target, 0)) : ::dup(target);
        if (fd < 0) {
            if (pid && (errno == EPERM || errno == ENOSYS)) {
                ::close(own);
                return -2;
            }
            continue;
        }
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 && portOf(peer) == peerPort) {
            if (own >= 0)
                ::close(own);
            return fd;
        }
        ::close(fd);
    }
    if (own >= 0)
        ::close(own);
    return -1;
}

quint16 localPortOf(int fd) {
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    return ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 ? portOf(local) : 0;
}

QString userFullText(int cap) {
    return QStringLiteral("Слишком много подключений пользователя: не более %1 одновременно; закройте лишние "
                          "окна программы")
        .arg(cap);
}

class tst_GoneClients : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keepAliveIsOnBothEndsOfAConnection_data();
    void keepAliveIsOnBothEndsOfAConnection();
    void stoppedClientsSessionsGiveWayToTheRightPassword();

private:
    QTemporaryDir m_dir;
    QString m_db;
};

void tst_GoneClients::initTestCase() {
    if (!QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/ravel-appserver")))
        QSKIP("the server program is not built");
    QVERIFY(m_dir.isValid());
    m_db = m_dir.filePath(QStringLiteral("gone.db"));
}

void tst_GoneClients::keepAliveIsOnBothEndsOfAConnection_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("on");
    QTest::addColumn<int>("idle");
    QTest::addColumn<int>("userTimeoutMs");
    QTest::newRow("the defaults: a dead client found within two minutes")
        << QStringList() << 1 << 60 << 120000;
    QTest::newRow("asked sooner") << QStringList{QStringLiteral("--keepalive"), QStringLiteral("30")} << 1
                                  << 30 << 90000;
    QTest::newRow("never asked") << QStringList{QStringLiteral("--keepalive"), QStringLiteral("0")} << 0 << -1
                                 << -1;
}

// The system asks after a quiet peer on the server's accepted connection, with the times the server was
// given, and on the client's; a peer that never answers is found gone within minutes.
void tst_GoneClients::keepAliveIsOnBothEndsOfAConnection() {
    QFETCH(QStringList, options);
    QFETCH(int, on);
    QFETCH(int, idle);
    QFETCH(int, userTimeoutMs);
    ServerProgram server(m_db, options);
    QVERIFY(server.listening());
    SocketConnection client(names::MainObject);
    client.setHost(QStringLiteral("127.0.0.1"));
    client.setPort(server.port());
    auto trust = std::make_shared<ServerTrust>();
    trust->plain = true;
    client.setTrust(trust);
    client.open();
    // Answered: the server has taken the connection over.
    QCOMPARE(client.call(names::method::SetBaseName).toInt(), 1);

    const int mine = socketToPeer(0, server.port());
    QVERIFY(mine >= 0);
    const quint16 clientPort = localPortOf(mine);
    const Keeping clientSide = keepingOf(mine);
    ::close(mine);
    const net::KeepAlive defaults;
    QCOMPARE(clientSide.on, 1);
    QCOMPARE(clientSide.idle, defaults.idleSeconds);
    QCOMPARE(clientSide.interval, defaults.intervalSeconds);
    QCOMPARE(clientSide.probes, defaults.probes);
    QCOMPARE(clientSide.userTimeoutMs, unsigned(defaults.deadWithinSeconds() * 1000));

    const int theirs = socketToPeer(server.pid(), clientPort);
    if (theirs == -2)
        QSKIP("the system does not let this test reach the server's sockets (pidfd_getfd)");
    QVERIFY(theirs >= 0);
    const Keeping serverSide = keepingOf(theirs);
    ::close(theirs);
    QCOMPARE(serverSide.on, on);
    if (!on)
        return;
    QCOMPARE(serverSide.idle, idle);
    QCOMPARE(serverSide.interval, 10);
    QCOMPARE(serverSide.probes, 6);
    QCOMPARE(serverSide.userTimeoutMs, unsigned(userTimeoutMs));
}

// A client process stopped (slept, hung) keeps its connections up with nothing said: its sessions, at the
// user's cap, keep him out only until they have been silent for the silent time. Then a wrong password
// still takes no one's place; the right one takes the place of the session silent longest, which the
// server's log names, and that session, when its client speaks again, is told why in words. The others work
// on.
void tst_GoneClients::stoppedClientsSessionsGiveWayToTheRightPassword() {
    constexpr int Cap = 3;
    // Long beside a login's hash at the program's full cost on a busy host.
    constexpr int SilentS = 5;
    ServerProgram server(m_db, {QStringLiteral("--max-sessions-per-user"), QString::number(Cap),
                                QStringLiteral("--silent-session"), QString::number(SilentS)});
    QVERIFY(server.listening());
    const auto connect = [&] {
        std::unique_ptr<RawPeer> p = RawPeer::plain(server.port());
        return p->connected() ? std::move(p) : nullptr;
    };
    std::vector<std::unique_ptr<RawPeer>> stopped;
    for (int i = 0; i < Cap; ++i) {
        stopped.push_back(connect());
        QVERIFY(stopped.back());
        QVERIFY(stopped.back()->login("user", "user"));
    }
    // Each speaks, one after another: none is silent while the next login is checked, and the first is the
    // one silent longest after.
    for (const std::unique_ptr<RawPeer>& p : stopped) {
        p->send(net::RequestOp::Call, names::method::id_User);
        QCOMPARE(p->next().result.toInt(), server::DemoSeed::PlainUserId);
        QThread::msleep(20);
    }
    {
        const std::unique_ptr<RawPeer> early = connect();
        QVERIFY(early);
        early->send(net::RequestOp::Call, names::method::DoLogin, {Value("user"), Value("user")});
        QCOMPARE(early->next(20000).errorMessage, userFullText(Cap));
    }
    QThread::msleep(SilentS * 1000 + 100);
    {
        const std::unique_ptr<RawPeer> wrong = connect();
        QVERIFY(wrong);
        QVERIFY(!wrong->login("user", "not his"));
    }
    const std::unique_ptr<RawPeer> back = connect();
    QVERIFY(back);
    QVERIFY(back->login("user", "user"));
    back->send(net::RequestOp::Call, names::method::id_User);
    QCOMPARE(back->next().result.toInt(), server::DemoSeed::PlainUserId);

    // The first, its client going on, is told why its request goes unanswered; nobody else was closed.
    stopped[0]->send(net::RequestOp::Call, names::method::id_User);
    const QList<net::Reply> told = stopped[0]->untilClosed();
    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0].id, quint64(0));
    QCOMPARE(told[0].errorClass, QString(net::SessionClosedClass));
    QVERIFY2(told[0].errorMessage.startsWith(
                 QStringLiteral("Сеанс закрыт сервером: от программы не было запросов с ")),
             qPrintable(told[0].errorMessage));
    for (int i = 1; i < Cap; ++i) {
        stopped[size_t(i)]->send(net::RequestOp::Call, names::method::id_User);
        QCOMPARE(stopped[size_t(i)]->next().result.toInt(), server::DemoSeed::PlainUserId);
    }
    const QString log = server.logAtItsEnd();
    const QStringList closed = log.split(u'\n').filter(QStringLiteral("closed a session of"));
    QCOMPARE(closed.size(), 1);
    QVERIFY2(closed[0].contains(
                 QStringLiteral("closed a session of \"user\" (user %1) from 127.0.0.1, silent since ")
                     .arg(server::DemoSeed::PlainUserId)),
             qPrintable(closed[0]));
}

RAVEL_TEST_GUILESS_MAIN(tst_GoneClients)

} // namespace tst_gone_clients

#include "tst_gone_clients.moc"
