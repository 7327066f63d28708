#include "common/Names.h"
#include "platform/net/Protocol.h"
#include "platform/net/SocketConnection.h"
#include "server/app/DescriptorBudget.h"
#include "server/db/DemoSeed.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/Session.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QTcpSocket>
#include <QtTest>

using namespace ravel;
using namespace ravel::server;

namespace {

constexpr int WideRows = 30000;
constexpr int WideText = 1000;

// An echo for big requests and a provider whose answer is far bigger than any socket buffer.
void addLimitFamily(ServiceRegistry& reg) {
    reg.addMethod({"Test_Echo", 1, 1, false, false,
                   [](Session&, QVector<Value>& a) { return Value(qint64(a[0].toString().size())); }, {}});
    ProviderDef wide;
    wide.name = QStringLiteral("dsTestWide");
    wide.open = [](Session&, Params&, RowSink& sink) {
        sink.fields({{"n", FieldType::Integer}, {"Text", FieldType::String, WideText}});
        Row row{Value(0), Value(QString(WideText, QLatin1Char('x')))};
        for (int i = 1; i <= WideRows; ++i) {
            row[0] = Value(i);
            sink.row(row);
        }
    };
    reg.addProvider(wide);
}

// A client speaking the protocol by hand, so that it can misbehave: stop reading, send half a request.
class RawPeer {
public:
    explicit RawPeer(quint16 port, bool smallBuffers = false) {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_connected = m_socket.waitForConnected(10000);
        if (smallBuffers) {
            // Nothing is taken off the wire unless the test reads, and the system buffers too little to
            // hide the answer: the server's answer backs up to it.
            m_socket.setReadBufferSize(16 * 1024);
            m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 16 * 1024);
        }
    }
    bool connected() const { return m_connected; }
    QTcpSocket& socket() { return m_socket; }

    void write(const QByteArray& bytes) {
        m_socket.write(bytes);
        while (m_socket.bytesToWrite() > 0 && m_socket.waitForBytesWritten(10000)) {
        }
    }
    void send(net::RequestOp op, const QString& name, const QVector<Value>& args = {}) {
        net::Request r;
        r.id = m_nextId++;
        r.op = op;
        r.object = names::MainObject;
        r.name = name;
        r.args = args;
        write(net::frame(net::encodeRequest(r)));
    }
    // The next reply; an empty Error reply when the connection ends first.
    net::Reply next() {
        QByteArray payload;
        for (;;) {
            if (m_reader.next(&payload))
                return net::decodeReply(payload);
            if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(10000)) {
                if (m_socket.bytesAvailable() == 0) {
                    net::Reply none;
                    none.kind = net::Reply::Kind::Error;
                    return none;
                }
            }
            m_reader.feed(m_socket.readAll());
        }
    }
    bool login(const char* name, const char* password) {
        send(net::RequestOp::Call, names::method::DoLogin, {Value(name), Value(password)});
        const net::Reply r = next();
        return r.kind == net::Reply::Kind::Done && r.result.toInt() == 1;
    }
    // Everything the server sends until it closes the connection.
    QList<net::Reply> untilClosed() {
        QList<net::Reply> got;
        QByteArray payload;
        while (m_socket.state() == QAbstractSocket::ConnectedState) {
            if (!m_socket.waitForReadyRead(10000) && m_socket.state() == QAbstractSocket::ConnectedState)
                break;
            m_reader.feed(m_socket.readAll());
            while (m_reader.next(&payload))
                got << net::decodeReply(payload);
        }
        m_reader.feed(m_socket.readAll());
        while (m_reader.next(&payload))
            got << net::decodeReply(payload);
        return got;
    }

private:
    QTcpSocket m_socket;
    net::FrameReader m_reader;
    quint64 m_nextId = 1;
    bool m_connected = false;
};

// The one error the server sends about the connection as a whole before it closes it; empty if none.
QString refusal(const QList<net::Reply>& replies) {
    if (replies.size() != 1 || replies[0].id != 0 || replies[0].kind != net::Reply::Kind::Error)
        return QString();
    return replies[0].errorMessage;
}

} // namespace

class tst_SessionLimits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void requestSizeIsCappedByLogin_data();
    void requestSizeIsCappedByLogin();
    void connectionsOverTheCapAreRefused();
    void halfRequestIsClosedAfterItsTimeOut();
    void connectionThatDoesNotLogInIsClosed();
    void disabledOrDeletedUserIsRefusedAtTheNextCall_data();
    void disabledOrDeletedUserIsRefusedAtTheNextCall();
    void repeatedWrongPasswordsAreSlowedPerName();
    void unreadAnswerStaysBoundedInTheServer();
    void clientThatNeverReadsIsDropped();
    void sessionWhoseStartFailsClosesItsConnection();
    void sessionCapFitsTheDescriptorLimit_data();
    void sessionCapFitsTheDescriptorLimit();

private:
    void start(const std::function<void(AppServer::Options&)>& adjust);
    void login(SocketConnection& c, const char* name, const char* password);

    std::unique_ptr<test::TestServer> m_server;
};

void tst_SessionLimits::cleanup() {
    m_server.reset();
}

void tst_SessionLimits::start(const std::function<void(AppServer::Options&)>& adjust) {
    AppServer::Options o = test::TestServer::defaultOptions();
    o.extraMain = addLimitFamily;
    o.limits.lingerMs = 1000;
    adjust(o);
    m_server = std::make_unique<test::TestServer>(o);
}

void tst_SessionLimits::login(SocketConnection& c, const char* name, const char* password) {
    m_server->configure(c);
    c.open();
    QCOMPARE(c.call(names::method::DoLogin, {name, password}).toInt(), 1);
}

void tst_SessionLimits::requestSizeIsCappedByLogin_data() {
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("refused");
    QTest::newRow("before login, under the login cap") << false << 30 * 1024 << false;
    QTest::newRow("before login, over the login cap") << false << 100 * 1024 << true;
    QTest::newRow("after login, over the login cap") << true << 100 * 1024 << false;
    QTest::newRow("after login, over the cap") << true << 2 * 1024 * 1024 << true;
}

// A peer that has not logged in may not make the server take in and decode a big request; after the login
// the larger cap holds. The refusal reaches the client as a connection error, the other sessions go on.
void tst_SessionLimits::requestSizeIsCappedByLogin() {
    QFETCH(bool, loggedIn);
    QFETCH(int, bytes);
    QFETCH(bool, refused);
    start([](AppServer::Options& o) { o.limits.frameBytes = 1024 * 1024; });
    SocketConnection other(names::MainObject);
    login(other, "user", "user");

    SocketConnection c(names::MainObject);
    if (loggedIn)
        login(c, "admin", "admin");
    else {
        m_server->configure(c);
        c.open();
    }
    const QString big(bytes, QLatin1Char('x'));
    const QString method = loggedIn ? QStringLiteral("Test_Echo") : QString(names::method::LC_SetBaseName);
    try {
        const Value answer = c.call(method, {big});
        QVERIFY2(!refused, "an over-cap request was carried out");
        QCOMPARE(answer.toInt(), bytes);
    } catch (const ConnectionError& e) {
        QVERIFY2(refused, qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("Слишком большой запрос")), qPrintable(e.message()));
        QVERIFY(!c.connected());
    } catch (const ServerError& e) {
        // The database name is wrong, but the request was read and answered.
        QVERIFY2(!refused && !loggedIn, qPrintable(e.message().left(200)));
        QVERIFY(c.connected());
    }
    QCOMPARE(other.call(names::method::id_User).toInt(), DemoSeed::PlainUserId);
}

// A flood over the session cap gets a clear refusal and is closed; the logged-in session never notices,
// and a place that frees up is taken again.
void tst_SessionLimits::connectionsOverTheCapAreRefused() {
    start([](AppServer::Options& o) { o.limits.maxConnections = 3; });
    SocketConnection good(names::MainObject);
    login(good, "admin", "admin");
    std::vector<std::unique_ptr<RawPeer>> fillers;
    for (int i = 2; i <= 3; ++i) {
        fillers.push_back(std::make_unique<RawPeer>(m_server->port()));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->sessionCount(), i, 10000);
    }

    std::vector<std::unique_ptr<RawPeer>> flood;
    for (int i = 0; i < 40; ++i)
        flood.push_back(std::make_unique<RawPeer>(m_server->port()));
    int toldWhy = 0;
    for (auto& peer : flood) {
        if (!peer->connected())
            continue; // the listen queue overflowed: refused by the system, which is a refusal too
        const QList<net::Reply> got = peer->untilClosed();
        QCOMPARE(peer->socket().state(), QAbstractSocket::UnconnectedState);
        if (got.isEmpty())
            continue; // beyond the refusals delivered at once: closed without a word
        QCOMPARE(refusal(got), QStringLiteral("Сервер перегружен: слишком много подключений"));
        ++toldWhy;
    }
    QVERIFY(toldWhy > 0);
    QCOMPARE(good.call(names::method::id_User).toInt(), DemoSeed::AdminUserId);

    SocketConnection late(names::MainObject);
    m_server->configure(late);
    late.open();
    try {
        late.call(names::method::LC_SetBaseName, {m_server->dbName()});
        QFAIL("a connection over the cap was served");
    } catch (const ConnectionError& e) {
        QCOMPARE(e.message(), QStringLiteral("Сервер перегружен: слишком много подключений"));
    }

    fillers.pop_back();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->sessionCount(), 2, 10000);
    SocketConnection again(names::MainObject);
    login(again, "user", "user");
    QCOMPARE(good.call(names::method::id_User).toInt(), DemoSeed::AdminUserId);
}

// Half a request ties a session up no longer than the request time-out, however patient the login limit.
void tst_SessionLimits::halfRequestIsClosedAfterItsTimeOut() {
    start([](AppServer::Options& o) { o.limits.frameTimeoutMs = 300; });
    SocketConnection good(names::MainObject);
    login(good, "admin", "admin");

    RawPeer half(m_server->port());
    QVERIFY(half.connected());
    QByteArray header(4, 0);
    qToBigEndian<quint32>(100, header.data());
    half.write(header + QByteArray(10, 'x'));
    const QString why = refusal(half.untilClosed());
    QVERIFY2(why.contains(QStringLiteral("не получен полностью")), qPrintable(why));

    QTRY_COMPARE_WITH_TIMEOUT(m_server->sessionCount(), 1, 10000);
    QCOMPARE(good.call(names::method::id_User).toInt(), DemoSeed::AdminUserId);
}

// Connections that never log in are closed, whether silent or talking; the logged-in session, older than
// the time-out, stays.
void tst_SessionLimits::connectionThatDoesNotLogInIsClosed() {
    start([](AppServer::Options& o) { o.limits.loginTimeoutMs = 1000; });
    SocketConnection good(names::MainObject);
    login(good, "admin", "admin");

    SocketConnection talking(names::MainObject);
    m_server->configure(talking);
    talking.open();
    QCOMPARE(talking.call(names::method::LC_SetBaseName, {m_server->dbName()}).toInt(), 1);

    RawPeer silent(m_server->port());
    QVERIFY(silent.connected());
    const QString why = refusal(silent.untilClosed());
    QVERIFY2(why.contains(QStringLiteral("Вход не выполнен")), qPrintable(why));

    QTRY_COMPARE_WITH_TIMEOUT(m_server->sessionCount(), 1, 10000);
    QVERIFY_THROWS_EXCEPTION(ConnectionError,
                             talking.call(names::method::LC_SetBaseName, {m_server->dbName()}));
    QCOMPARE(good.call(names::method::id_User).toInt(), DemoSeed::AdminUserId);
}

void tst_SessionLimits::disabledOrDeletedUserIsRefusedAtTheNextCall_data() {
    QTest::addColumn<QString>("column");
    QTest::newRow("disabled") << QStringLiteral("Disabled");
    QTest::newRow("deleted") << QStringLiteral("Deleted");
}

// Switching a user off takes effect on the open session at its next call, not at its next login.
void tst_SessionLimits::disabledOrDeletedUserIsRefusedAtTheNextCall() {
    QFETCH(QString, column);
    start([](AppServer::Options&) {});
    SocketConnection admin(names::MainObject);
    login(admin, "admin", "admin");
    SocketConnection user(names::MainObject);
    login(user, "user", "user");
    QCOMPARE(user.call(names::method::id_User).toInt(), DemoSeed::PlainUserId);

    m_server->execute(QStringLiteral("UPDATE Usr_User SET %1 = 1 WHERE id_User = ?").arg(column),
                      {Value(DemoSeed::PlainUserId)});
    for (int i = 0; i < 2; ++i) {
        try {
            user.call(names::method::id_User);
            QFAIL("a switched-off user's call was carried out");
        } catch (const ServerError& e) {
            QCOMPARE(e.className(), QStringLiteral("EServerError"));
            QCOMPARE(e.message(), QStringLiteral("Пользователь отключен или удален"));
        }
    }
    Params own{{"@id_User", Value(DemoSeed::PlainUserId)}, {"@UID", Value()}};
    QVERIFY_THROWS_EXCEPTION(ServerError, user.openProvider(names::provider::dsBsnByFunc, own));
    QCOMPARE(user.call(names::method::DoLogin, {"user", "user"}).toInt(), 0);
    QCOMPARE(admin.call(names::method::id_User).toInt(), DemoSeed::AdminUserId);

    m_server->execute(QStringLiteral("UPDATE Usr_User SET %1 = 0 WHERE id_User = ?").arg(column),
                      {Value(DemoSeed::PlainUserId)});
    QCOMPARE(user.call(names::method::DoLogin, {"user", "user"}).toInt(), 1);
    QCOMPARE(user.call(names::method::id_User).toInt(), DemoSeed::PlainUserId);
}

// Guessing is slowed per name, the same for a name that exists and one that does not, the name folded as
// the login folds it; the right password clears only its own name.
void tst_SessionLimits::repeatedWrongPasswordsAreSlowedPerName() {
    start([](AppServer::Options& o) {
        o.loginThrottle.freeFailures = 3;
        o.loginThrottle.firstDelayMs = 10;
        o.loginThrottle.maxDelayMs = 40;
    });
    const LoginThrottle& throttle = m_server->loginThrottle();
    SocketConnection c(names::MainObject);
    m_server->configure(c);
    c.open();
    const QList<int> expected{0, 0, 0, 0, 10, 20, 40, 40};
    for (int delay : expected) {
        QCOMPARE(throttle.delayMs("admin"), delay);
        QCOMPARE(throttle.delayMs("nobody"), delay);
        QCOMPARE(c.call(names::method::DoLogin, {" Admin ", "wrong"}).toInt(), 0);
        QCOMPARE(c.call(names::method::DoLogin, {"nobody", "wrong"}).toInt(), 0);
    }
    QCOMPARE(throttle.delayMs("ADMIN"), 40);
    QCOMPARE(throttle.delayMs("user"), 0);

    QCOMPARE(c.call(names::method::DoLogin, {"admin", "admin"}).toInt(), 1);
    QCOMPARE(throttle.delayMs("admin"), 0);
    QCOMPARE(throttle.delayMs("nobody"), 40);
}

// A client that does not read makes the streaming session wait, not pile the answer up in memory; once
// it reads, the whole answer arrives.
void tst_SessionLimits::unreadAnswerStaysBoundedInTheServer() {
    constexpr qint64 Bound = 256 * 1024;
    start([](AppServer::Options& o) { o.limits.unsentBytes = Bound; });
    SocketConnection good(names::MainObject);
    login(good, "admin", "admin");

    RawPeer slow(m_server->port(), true);
    QVERIFY(slow.connected());
    QVERIFY(slow.login("user", "user"));
    slow.send(net::RequestOp::Open, QStringLiteral("dsTestWide"));
    QTRY_VERIFY_WITH_TIMEOUT(m_server->counters().sendPauses.load() > 0, 20000);
    QCOMPARE(good.call(names::method::id_User).toInt(), DemoSeed::AdminUserId);

    // The pause is proven; the rest of the answer drains through an ordinary receive buffer. Through the
    // small one, each window waited for a delayed acknowledgement and the drain took minutes.
    slow.socket().setReadBufferSize(0);
    slow.socket().setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 * 1024 * 1024);
    int rows = 0;
    for (;;) {
        const net::Reply r = slow.next();
        if (r.kind == net::Reply::Kind::Rows)
            rows += r.rows.size();
        else if (r.kind != net::Reply::Kind::Fields)
            QCOMPARE(r.kind, net::Reply::Kind::Done);
        if (r.kind == net::Reply::Kind::Done)
            break;
    }
    QCOMPARE(rows, WideRows);
    // The answer is WideRows * WideText bytes; at no time did more than the bound and one chunk wait unsent.
    const qint64 peak = m_server->counters().peakUnsentBytes.load();
    QVERIFY2(peak <= Bound + 2 * 1024 * 1024, qPrintable(QString::number(peak)));
    QCOMPARE(m_server->counters().slowClientsDropped.load(), 0);
}

// A client that never reads is dropped after the send time-out, and its session ends.
void tst_SessionLimits::clientThatNeverReadsIsDropped() {
    start([](AppServer::Options& o) {
        o.limits.unsentBytes = 256 * 1024;
        o.limits.sendTimeoutMs = 300;
    });
    SocketConnection good(names::MainObject);
    login(good, "admin", "admin");
    RawPeer stuck(m_server->port(), true);
    QVERIFY(stuck.connected());
    QVERIFY(stuck.login("user", "user"));
    stuck.send(net::RequestOp::Open, QStringLiteral("dsTestWide"));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->counters().slowClientsDropped.load(), qint64(1), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->sessionCount(), 1, 10000);
    QCOMPARE(good.call(names::method::id_User).toInt(), DemoSeed::AdminUserId);
}

// A session that cannot open the database tells the client and closes the connection instead of
// leaving it hanging with its descriptor.
void tst_SessionLimits::sessionWhoseStartFailsClosesItsConnection() {
    start([](AppServer::Options&) {});
    QDir dir(m_server->dir());
    QVERIFY(dir.rename(QFileInfo(m_server->dbPath()).fileName(), QStringLiteral("moved.db")));
    QVERIFY(dir.mkdir(QFileInfo(m_server->dbPath()).fileName()));

    RawPeer peer(m_server->port());
    QVERIFY(peer.connected());
    const QString why = refusal(peer.untilClosed());
    QVERIFY2(why.contains(QStringLiteral("не может открыть базу данных")), qPrintable(why));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->sessionCount(), 0, 10000);
}

void tst_SessionLimits::sessionCapFitsTheDescriptorLimit_data() {
    QTest::addColumn<int>("wanted");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("cap");
    const int perSession = DescriptorBudget::PerSession;
    const int reserve = DescriptorBudget::Reserve;
    QTest::newRow("plenty of descriptors") << 500 << qint64(1 << 20) << 500;
    QTest::newRow("the usual 1024") << 500 << qint64(1024) << (1024 - reserve) / perSession;
    QTest::newRow("limit unknown") << 500 << qint64(-1) << 500;
    QTest::newRow("hardly any") << 500 << qint64(reserve + 1) << 1;
}

// Raising the cap past what the descriptors carry would let the process die of exhaustion.
void tst_SessionLimits::sessionCapFitsTheDescriptorLimit() {
    QFETCH(int, wanted);
    QFETCH(qint64, limit);
    QFETCH(int, cap);
    QCOMPARE(DescriptorBudget::sessionCap(wanted, limit), cap);
}

QTEST_GUILESS_MAIN(tst_SessionLimits)
#include "tst_session_limits.moc"
