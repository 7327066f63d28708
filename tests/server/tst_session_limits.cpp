#include "common/Names.h"
#include "platform/net/Protocol.h"
#include "platform/net/SocketConnection.h"
#include "server/app/DescriptorBudget.h"
#include "server/app/PreLoginQueue.h"
#include "server/db/WorkerPool.h"
#include "server/db/demo/DemoSeed.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/connection/RequestMemory.h"
#include "server/main/service/connection/Session.h"
#include "tests/server/RawPeer.h"
#include "tests/server/ServerProgram.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <thread>

namespace tst_session_limits {

using namespace ravel;
using namespace ravel::server;

constexpr int WideRows = 30000;
constexpr int WideText = 1000;

// "Test_Held" answers once this is set.
std::atomic<bool> heldLetGo{false};

// An echo for big requests and a provider whose answer is far bigger than any socket buffer.
void addLimitFamily(ServiceRegistry& reg) {
    reg.addMethod({"Test_Echo",
                   1,
                   1,
                   false,
                   false,
                   [](Session&, QVector<Value>& a) { return Value(qint64(a[0].toString().size())); },
                   {}});
    reg.addMethod({"Test_Bytes",
                   1,
                   1,
                   false,
                   false,
                   [](Session&, QVector<Value>& a) { return Value(qint64(a[0].asBytes().size())); },
                   {}});
    reg.addMethod({"Test_Many",
                   1,
                   10'000'000,
                   false,
                   false,
                   [](Session&, QVector<Value>& a) { return Value(qint64(a[0].toString().size())); },
                   {}});
    reg.addMethod({"Test_Held",
                   1,
                   10'000'000,
                   false,
                   false,
                   [](Session&, QVector<Value>& a) {
                       // Holds its decoded arguments, and so its request memory, until the test lets go.
                       const WorkerPool::Blocked blocked;
                       while (!heldLetGo.load())
                           std::this_thread::sleep_for(std::chrono::milliseconds(5));
                       return Value(qint64(a.size()));
                   },
                   {}});
    reg.addProvider(test::wideProvider(WideRows, WideText));
}

using test::RawPeer;

const QString FullText = QStringLiteral("Сервер перегружен: слишком много подключений");

// A connection that stops short of a request: silent after the TCP handshake, after a TLS client hello, or
// after the whole TLS handshake.
std::unique_ptr<RawPeer> stoppingPeer(quint16 port, const QString& kind) {
    if (kind == QLatin1String("handshake done"))
        return std::make_unique<RawPeer>(port);
    std::unique_ptr<RawPeer> peer = RawPeer::silent(port);
    if (kind == QLatin1String("hello only")) {
        static const QByteArray hello = test::clientHello();
        peer->write(hello);
    }
    return peer;
}

// Waits for the server to close a connection, whatever it sends first; false when it stays open.
bool closedByServer(QAbstractSocket& socket) {
    while (socket.state() == QAbstractSocket::ConnectedState) {
        if (!socket.waitForReadyRead(10000) && socket.state() == QAbstractSocket::ConnectedState)
            return false;
        socket.readAll();
    }
    return true;
}

// A request of `items` of one shape, each as small as the wire allows, so that its decoded form is as large
// as a frame can make it.
net::Request costlyRequest(const QString& shape, int items) {
    net::Request r;
    r.id = 7;
    r.object = names::MainObject;
    r.name = QStringLiteral("Test_Echo");
    if (shape == QLatin1String("nulls")) {
        r.args = QVector<Value>(items, Value());
    } else if (shape == QLatin1String("texts")) {
        r.args = QVector<Value>(items, Value(QStringLiteral("a")));
    } else if (shape == QLatin1String("batch")) {
        r.op = net::RequestOp::Batch;
        net::Request one;
        one.object = names::MainObject;
        one.name = QStringLiteral("Test_Echo");
        r.batch.assign(size_t(items), one);
    } else if (shape == QLatin1String("packet")) {
        r.op = net::RequestOp::Apply;
        r.name = QStringLiteral("dsTestWide");
        r.packet.fields = {{"n", FieldType::Integer}};
        RowChange c;
        c.kind = RowChange::Kind::Modify;
        c.oldValues = {Value()};
        c.newValues = {Value()};
        c.changed = {false};
        r.packet.changes = QVector<RowChange>(items, c);
    }
    return r;
}

// The largest the process ever was, from the kernel.
qint64 peakResidentBytes() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// The one error the server sends about the connection as a whole before it closes it; empty if none.
QString refusal(const QList<net::Reply>& replies) {
    if (replies.size() != 1 || replies[0].id != 0 || replies[0].kind != net::Reply::Kind::Error)
        return QString();
    return replies[0].errorMessage;
}

class tst_SessionLimits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void requestSizeIsCappedByLogin_data();
    void requestSizeIsCappedByLogin();
    void connectionsOverTheCapAreRefused();
    void silentConnectionsCannotKeepALoginOut_data();
    void silentConnectionsCannotKeepALoginOut();
    void floodFromOneAddressKeepsToItsShare();
    void clientThatSpokeOutlastsASilentFloodFromItsAddress();
    void loggedInSessionIsNotRefusedWhileThePreLoginBudgetIsFull_data();
    void loggedInSessionIsNotRefusedWhileThePreLoginBudgetIsFull();
    void handshakeTimeOutClosesASilentConnection_data();
    void handshakeTimeOutClosesASilentConnection();
    void preLoginQueueMakesRoomByAgeAndAddress_data();
    void preLoginQueueMakesRoomByAgeAndAddress();
    void preLoginAddressesShareByHostOrNetwork();
    void halfRequestIsClosedAfterItsTimeOut();
    void connectionThatDoesNotLogInIsClosed();
    void disabledOrDeletedUserIsRefusedAtTheNextCall_data();
    void disabledOrDeletedUserIsRefusedAtTheNextCall();
    void activeUserAnswerEndsWithItsTransaction();
    void repeatedWrongPasswordsAreSlowedPerName();
    void loginFloodFromOneAddressLeavesOthersServed();
    void unreadAnswerStaysBoundedInTheServer();
    void clientThatNeverReadsIsDropped();
    void sessionWhoseStartFailsClosesItsConnection();
    void sessionCapFitsTheDescriptorLimit_data();
    void sessionCapFitsTheDescriptorLimit();
    void preLoginCapFitsTheDescriptorLimit_data();
    void preLoginCapFitsTheDescriptorLimit();
    void requestMemoryIsTakenInArrivalOrder();
    void costlyRequestIsRefusedAsItDecodes_data();
    void costlyRequestIsRefusedAsItDecodes();
    void requestsAtOnceShareOneBudget();
    void framesBeingSentClaimTheirMemoryFromTheirHeader();
    void smallClaimsHaveALaneOfTheirOwn();
    void burstOfLargeFramesStaysWithinTheBudget();
    void smallRequestsPassWhileLargeOnesHoldTheMemory_data();
    void smallRequestsPassWhileLargeOnesHoldTheMemory();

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

// Logins over the logged-in sessions' cap get a clear refusal and their connections are closed; the
// logged-in sessions never notice, and a place that frees up is taken again. The places are filled by
// first sessions, which the last of them is kept for.
void tst_SessionLimits::connectionsOverTheCapAreRefused() {
    start([](AppServer::Options& o) { o.limits.maxConnections = 3; });
    m_server->addUser(QStringLiteral("clerk"), QStringLiteral("Сидоров"), QString(), {});
    SocketConnection good(names::MainObject);
    login(good, "admin", "admin");
    std::vector<std::unique_ptr<RawPeer>> fillers;
    for (const char* name : {"clerk", "user"}) {
        fillers.push_back(std::make_unique<RawPeer>(m_server->port()));
        QVERIFY(fillers.back()->login(name, name));
    }

    std::vector<std::unique_ptr<RawPeer>> flood;
    for (int i = 0; i < 10; ++i) {
        flood.push_back(std::make_unique<RawPeer>(m_server->port()));
        QVERIFY(flood.back()->connected());
        flood.back()->send(net::RequestOp::Call, names::method::DoLogin, {Value("user"), Value("user")});
    }
    for (auto& peer : flood) {
        const QList<net::Reply> got = peer->untilClosed();
        QCOMPARE(peer->socket().state(), QAbstractSocket::UnconnectedState);
        // The login's answer, then the connection's.
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0].kind, net::Reply::Kind::Error);
        QCOMPARE(got[0].errorMessage, FullText);
        QCOMPARE(refusal({got[1]}), FullText);
    }
    QCOMPARE(m_server->counters().connectionsRefused.load(), 10);
    QCOMPARE(good.call(names::method::id_User).toInt(), DemoSeed::AdminUserId);

    // Served until it logs in.
    SocketConnection late(names::MainObject);
    m_server->configure(late);
    late.open();
    QCOMPARE(late.call(names::method::LC_SetBaseName, {m_server->dbName()}).toInt(), 1);
    try {
        late.call(names::method::DoLogin, {"user", "user"});
        QFAIL("a login over the cap was accepted");
    } catch (const ServerError& e) {
        QCOMPARE(e.message(), FullText);
    }
    try {
        late.call(names::method::LC_SetBaseName, {m_server->dbName()});
        QFAIL("a connection refused its login was served on");
    } catch (const ConnectionError& e) {
        QCOMPARE(e.message(), FullText);
    }

    fillers.pop_back();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->sessionCount(), 2, 10000);
    SocketConnection again(names::MainObject);
    login(again, "user", "user");
    QCOMPARE(good.call(names::method::id_User).toInt(), DemoSeed::AdminUserId);
}

void tst_SessionLimits::silentConnectionsCannotKeepALoginOut_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("silent") << "silent";
    QTest::newRow("a TLS hello and nothing more") << "hello only";
    QTest::newRow("silent after the TLS handshake") << "handshake done";
}

// Far more connections that never log in than the budget of connections not logged in (and than the
// sessions' cap): each new one closes the oldest, so a client that connects now logs in at once, not once a
// time-out has freed a place. No time-out helps here: the handshake's is off, the login's two minutes.
void tst_SessionLimits::silentConnectionsCannotKeepALoginOut() {
    QFETCH(QString, kind);
    constexpr int Budget = 4;
    start([](AppServer::Options& o) {
        o.limits.preLoginConnections = Budget;
        o.limits.maxConnections = Budget;
        o.limits.handshakeTimeoutMs = 0;
    });
    std::vector<std::unique_ptr<RawPeer>> flood;
    for (int i = 0; i < 5 * Budget; ++i) {
        flood.push_back(stoppingPeer(m_server->port(), kind));
        QVERIFY(flood.back()->connected());
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_server->counters().waitingDropped.load(), qint64(4 * Budget), 10000);
    QCOMPARE(m_server->preLoginCount(), Budget);

    // No place would ever come free here: a client kept out would wait out its own time-out, far
    // shorter than the login's but long enough for a loaded host.
    SocketConnection c(names::MainObject);
    m_server->configure(c);
    c.setTimeout(10000);
    c.open();
    QCOMPARE(c.call(names::method::DoLogin, {"user", "user"}).toInt(), 1);
    QCOMPARE(c.call(names::method::id_User).toInt(), DemoSeed::PlainUserId);
    // Logged in, it has left the connections not logged in.
    QTRY_COMPARE(m_server->preLoginCount(), Budget - 1);
}

// A flood from one address closes only its own connections once it holds its share: those of a neighbour
// (another address), older than the whole flood, stay and log in.
void tst_SessionLimits::floodFromOneAddressKeepsToItsShare() {
    start([](AppServer::Options& o) {
        o.limits.preLoginConnections = 8;
        o.limits.preLoginPerAddress = 3;
        o.limits.handshakeTimeoutMs = 0;
    });
    std::vector<std::unique_ptr<RawPeer>> neighbours;
    for (int i = 0; i < 2; ++i) {
        neighbours.push_back(RawPeer::silent(m_server->port(), QHostAddress(QStringLiteral("127.0.0.2"))));
        if (!neighbours.back()->connected())
            QSKIP("this host cannot connect from a second loopback address");
    }
    QTRY_COMPARE(m_server->preLoginCount(), 2);
    std::vector<std::unique_ptr<RawPeer>> flood;
    for (int i = 0; i < 20; ++i) {
        flood.push_back(RawPeer::silent(m_server->port()));
        QVERIFY(flood.back()->connected());
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_server->counters().waitingDropped.load(), qint64(20 - 3), 10000);
    QCOMPARE(m_server->preLoginCount(), 2 + 3);
    for (auto& peer : neighbours) {
        QVERIFY(peer->encrypt());
        QVERIFY(peer->login("user", "user"));
    }
}

// A client behind the same address as a flood of connections that never speak, which has sent its first
// request, is not the one that makes room for them, however much older it is: it logs in.
void tst_SessionLimits::clientThatSpokeOutlastsASilentFloodFromItsAddress() {
    start([](AppServer::Options& o) {
        o.limits.preLoginConnections = 8;
        o.limits.preLoginPerAddress = 3;
        o.limits.handshakeTimeoutMs = 0;
    });
    RawPeer client(m_server->port());
    QVERIFY(client.connected());
    client.send(net::RequestOp::Call, names::method::LC_SetBaseName, {Value(m_server->dbName())});
    QCOMPARE(client.next().result.toInt(), 1);
    std::vector<std::unique_ptr<RawPeer>> flood;
    for (int i = 0; i < 20; ++i) {
        flood.push_back(RawPeer::silent(m_server->port()));
        QVERIFY(flood.back()->connected());
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_server->counters().waitingDropped.load(), qint64(20 - 2), 10000);
    QCOMPARE(m_server->preLoginCount(), 3);
    QVERIFY(client.login("user", "user"));
}

void tst_SessionLimits::loggedInSessionIsNotRefusedWhileThePreLoginBudgetIsFull_data() {
    QTest::addColumn<bool>("listenerBusy");
    QTest::newRow("accepted as they come") << false;
    // The login's news and the flood reach that thread together, as on a loaded host.
    QTest::newRow("the accepting thread busy through the login and the flood") << true;
}

// Connections not logged in fill their budget, not the sessions': a user logs in beside them, and the
// session logged in before them, the oldest connection of all, is never the one that makes room nor
// counted among them once its login was answered.
void tst_SessionLimits::loggedInSessionIsNotRefusedWhileThePreLoginBudgetIsFull() {
    QFETCH(bool, listenerBusy);
    start([](AppServer::Options& o) {
        o.limits.maxConnections = 2;
        o.limits.preLoginConnections = 2;
        o.limits.handshakeTimeoutMs = 0;
    });
    SocketConnection first(names::MainObject);
    m_server->configure(first);
    first.open();
    std::shared_ptr<void> held;
    if (listenerBusy)
        held = m_server->holdListener();
    QCOMPARE(first.call(names::method::DoLogin, {"admin", "admin"}).toInt(), 1);
    std::vector<std::unique_ptr<RawPeer>> flood;
    for (int i = 0; i < 10; ++i) {
        flood.push_back(RawPeer::silent(m_server->port()));
        QVERIFY(flood.back()->connected());
    }
    held.reset();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->counters().waitingDropped.load(), qint64(8), 10000);
    QCOMPARE(m_server->preLoginCount(), 2);
    QCOMPARE(first.call(names::method::id_User).toInt(), DemoSeed::AdminUserId);

    SocketConnection second(names::MainObject);
    login(second, "user", "user");
    QCOMPARE(second.call(names::method::id_User).toInt(), DemoSeed::PlainUserId);
    QCOMPARE(first.call(names::method::id_User).toInt(), DemoSeed::AdminUserId);
    QCOMPARE(m_server->counters().connectionsRefused.load(), 0);
}

void tst_SessionLimits::handshakeTimeOutClosesASilentConnection_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told"); // what the server says before it closes; empty: nothing
    QTest::newRow("silent") << "silent" << QString();
    QTest::newRow("a TLS hello and nothing more") << "hello only" << QString();
    QTest::newRow("silent after the TLS handshake")
        << "handshake done" << QStringLiteral("Первый запрос не получен за 0.3 с: соединение закрыто");
}

// A connection that sends no whole request soon after it connects is closed long before the login's time;
// one whose first request came, logged in or not, is not.
void tst_SessionLimits::handshakeTimeOutClosesASilentConnection() {
    QFETCH(QString, kind);
    QFETCH(QString, told);
    start([](AppServer::Options& o) { o.limits.handshakeTimeoutMs = 300; });
    SocketConnection good(names::MainObject);
    login(good, "admin", "admin");
    SocketConnection talking(names::MainObject);
    m_server->configure(talking);
    talking.open();
    QCOMPARE(talking.call(names::method::LC_SetBaseName, {m_server->dbName()}).toInt(), 1);

    std::unique_ptr<RawPeer> peer = stoppingPeer(m_server->port(), kind);
    QVERIFY(peer->connected());
    if (told.isEmpty())
        QVERIFY(closedByServer(peer->socket()));
    else
        QCOMPARE(refusal(peer->untilClosed()), told);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->sessionCount(), 2, 10000);
    QCOMPARE(m_server->counters().handshakesTimedOut.load(), 1);
    QCOMPARE(talking.call(names::method::LC_SetBaseName, {m_server->dbName()}).toInt(), 1);
    QCOMPARE(good.call(names::method::id_User).toInt(), DemoSeed::AdminUserId);
}

void tst_SessionLimits::preLoginQueueMakesRoomByAgeAndAddress_data() {
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("perAddress");
    // Connections numbered from 1 as they come: a letter, one from that address; "*N", connection N sent its
    // first request; "-N", it logs in; "+N", a request of it is in the server's hands; "=N", that request is
    // answered; "!N", bytes of it wait unread by the server from now on; "^N", the server answered its hello;
    // "~N", chosen to make room, it stayed with its request in the server's hands.
    QTest::addColumn<QString>("events");
    QTest::addColumn<QList<quint64>>(
        "pushedOut"); // by each arrival, 0 for none, its own number: not taken in
    using L = QList<quint64>;
    QTest::newRow("under both limits") << 4 << 4 << "a b a" << L{0, 0, 0};
    QTest::newRow("budget full: the oldest of all") << 3 << 3 << "a b c d e" << L{0, 0, 0, 1, 2};
    QTest::newRow("address full: its own oldest, not an older neighbour")
        << 10 << 2 << "b a a a a" << L{0, 0, 0, 2, 3};
    QTest::newRow("address full as the budget is: still its own") << 3 << 2 << "b a a a" << L{0, 0, 0, 2};
    QTest::newRow("budget full, the newcomer's address under its share")
        << 3 << 2 << "a a b c" << L{0, 0, 0, 1};
    QTest::newRow("a login makes room") << 2 << 2 << "a a -1 a a" << L{0, 0, 0, 2};
    QTest::newRow("a login makes room in its address") << 5 << 2 << "a a -2 a a" << L{0, 0, 0, 1};
    QTest::newRow("address full: its oldest silent one before an older that spoke")
        << 10 << 2 << "a *1 a a a" << L{0, 0, 2, 3};
    QTest::newRow("budget full: the oldest silent one of all") << 3 << 3 << "a *1 b c d" << L{0, 0, 0, 2};
    QTest::newRow("all spoke: the oldest") << 2 << 2 << "a *1 b *2 c" << L{0, 0, 1};
    QTest::newRow("a flood that spoke too: the oldest of its address")
        << 10 << 2 << "b *1 a *2 a *3 a" << L{0, 0, 0, 2};
    QTest::newRow("address full: one whose login runs is not the one closed")
        << 10 << 2 << "a *1 +1 a *2 a" << L{0, 0, 2};
    QTest::newRow("address full of requests being served: the newcomer goes")
        << 10 << 2 << "a *1 +1 a *2 +2 a" << L{0, 0, 3};
    QTest::newRow("answered, it counts as having spoken") << 10 << 2 << "a +1 =1 a *2 a" << L{0, 0, 1};
    QTest::newRow("address full: not one whose bytes after its hello wait unread")
        << 10 << 2 << "a ^1 !1 a a" << L{0, 0, 2};
    QTest::newRow("address full: a hello unread is no sign") << 10 << 2 << "a !1 a !2 a" << L{0, 0, 1};
    QTest::newRow("address full of connections the server is behind with: the newcomer goes")
        << 10 << 2 << "a ^1 !1 a ^2 !2 a" << L{0, 0, 3};
    QTest::newRow("one that stayed counts again and is not closed while served")
        << 10 << 2 << "a a a ~1 a ~2 a" << L{0, 0, 1, 2, 3};
    QTest::newRow("budget full of requests being served: the oldest of the address holding most")
        << 3 << 3 << "b +1 a +2 a +3 c" << L{0, 0, 0, 2};
}

// Which connection not logged in makes room for a new one.
void tst_SessionLimits::preLoginQueueMakesRoomByAgeAndAddress() {
    QFETCH(int, total);
    QFETCH(int, perAddress);
    QFETCH(QString, events);
    QFETCH(QList<quint64>, pushedOut);
    PreLoginQueue q({total, perAddress});
    QList<quint64> got;
    QSet<quint64> unread;
    quint64 id = 0;
    for (const QString& e : events.split(QLatin1Char(' '))) {
        const quint64 n = e.mid(1).toULongLong();
        switch (e.at(0).toLatin1()) {
        case '-':
            q.leave(n);
            break;
        case '*':
            q.spoke(n);
            break;
        case '+':
            q.serving(n);
            break;
        case '=':
            q.served(n);
            break;
        case '!':
            unread.insert(n);
            break;
        case '^':
            q.answered(n);
            break;
        case '~':
            q.keep(n, "a", false, true);
            break;
        default:
            got << q.admit(++id, e.toLatin1(), [&](quint64 waiting) { return unread.contains(waiting); });
        }
        QVERIFY(q.size() <= total);
    }
    QCOMPARE(got, pushedOut);
}

// One host's share is counted by its address whichever way it is written, and an IPv6 peer's by its /64,
// in which one host can take any number of addresses.
void tst_SessionLimits::preLoginAddressesShareByHostOrNetwork() {
    const auto key = [](const char* a) {
        return PreLoginQueue::addressKey(QHostAddress(QString::fromLatin1(a)));
    };
    QCOMPARE(key("::ffff:192.0.2.7"), key("192.0.2.7"));
    QVERIFY(key("192.0.2.7") != key("192.0.2.8"));
    QCOMPARE(key("2001:db8:1:2::1"), key("2001:db8:1:2:ffff::9"));
    QVERIFY(key("2001:db8:1:2::1") != key("2001:db8:1:3::1"));
    QVERIFY(key("0.0.0.1") != key("::1"));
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
    QTest::addColumn<bool>("byAdmin");
    QTest::newRow("disabled") << QStringLiteral("Disabled") << false;
    QTest::newRow("deleted") << QStringLiteral("Deleted") << false;
    QTest::newRow("deleted by the administrator's session") << QStringLiteral("Deleted") << true;
}

// Switching a user off takes effect on the open session at its next call, not at its next login, though
// the session keeps its last answer that the user is active from call to call.
void tst_SessionLimits::disabledOrDeletedUserIsRefusedAtTheNextCall() {
    QFETCH(QString, column);
    QFETCH(bool, byAdmin);
    start([](AppServer::Options&) {});
    SocketConnection admin(names::MainObject);
    login(admin, "admin", "admin");
    SocketConnection user(names::MainObject);
    login(user, "user", "user");
    QCOMPARE(user.call(names::method::id_User).toInt(), DemoSeed::PlainUserId);
    QCOMPARE(user.call(names::method::id_User).toInt(), DemoSeed::PlainUserId);

    if (byAdmin) {
        QVector<Value> remove{2,        DemoSeed::PlainUserId,
                              "",       "",
                              "",       "",
                              "",       "",
                              "",       "",
                              Value(),  "",
                              "",       "",
                              "",       "",
                              Value(0), false,
                              false,    false};
        QCOMPARE(admin.call(names::method::SetUserDetail_2, remove).toInt(), DemoSeed::PlainUserId);
    } else {
        m_server->execute(QStringLiteral("UPDATE Usr_User SET %1 = 1 WHERE id_User = ?").arg(column),
                          {Value(DemoSeed::PlainUserId)});
    }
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

    m_server->execute(QStringLiteral("UPDATE Usr_User SET Disabled = 0, Deleted = 0 WHERE id_User = ?"),
                      {Value(DemoSeed::PlainUserId)});
    QCOMPARE(user.call(names::method::DoLogin, {"user", "user"}).toInt(), 1);
    QCOMPARE(user.call(names::method::id_User).toInt(), DemoSeed::PlainUserId);
}

// The session asks whether its user is still active once per transaction it holds: the answer it kept there
// must not outlive the transaction, or a user switched off after a commit would go on working.
void tst_SessionLimits::activeUserAnswerEndsWithItsTransaction() {
    start([](AppServer::Options&) {});
    SocketConnection user(names::MainObject);
    login(user, "user", "user");
    for (const QString& end : {QString(names::method::CommitTrans), QString(names::method::RollbackTrans)}) {
        user.call(names::method::BeginTruns);
        QCOMPARE(user.call(names::method::id_User).toInt(), DemoSeed::PlainUserId);
        QCOMPARE(user.call(names::method::id_User).toInt(), DemoSeed::PlainUserId);
        user.call(end);
        m_server->execute(QStringLiteral("UPDATE Usr_User SET Disabled = 1 WHERE id_User = ?"),
                          {Value(DemoSeed::PlainUserId)});
        try {
            user.call(names::method::id_User);
            QFAIL(qPrintable(QStringLiteral("a switched-off user's call after %1 was carried out").arg(end)));
        } catch (const ServerError& e) {
            QCOMPARE(e.message(), QStringLiteral("Пользователь отключен или удален"));
        }
        m_server->execute(QStringLiteral("UPDATE Usr_User SET Disabled = 0 WHERE id_User = ?"),
                          {Value(DemoSeed::PlainUserId)});
        QCOMPARE(user.call(names::method::DoLogin, {"user", "user"}).toInt(), 1);
    }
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
    const QByteArray here = PreLoginQueue::addressKey(QHostAddress::LocalHost);
    SocketConnection c(names::MainObject);
    m_server->configure(c);
    c.open();
    const QList<int> expected{0, 0, 0, 0, 10, 20, 40, 40};
    for (int delay : expected) {
        QCOMPARE(throttle.delayMs("admin", here), delay);
        QCOMPARE(throttle.delayMs("nobody", here), delay);
        QCOMPARE(c.call(names::method::DoLogin, {" Admin ", "wrong"}).toInt(), 0);
        QCOMPARE(c.call(names::method::DoLogin, {"nobody", "wrong"}).toInt(), 0);
    }
    QCOMPARE(throttle.delayMs("ADMIN", here), 40);
    QCOMPARE(throttle.delayMs("user", here), 0);

    QCOMPARE(c.call(names::method::DoLogin, {"admin", "admin"}).toInt(), 1);
    QCOMPARE(throttle.delayMs("admin", here), 0);
    QCOMPARE(throttle.delayMs("nobody", here), 40);
}

// One address floods logins, wrong passwords for "admin" and made-up names, on more connections than there
// are workers, with more checks waiting than there are turns: a logged-in user's request is answered and the
// real admin logs in from another address, neither held behind the flood's password checks or back-off.
void tst_SessionLimits::loginFloodFromOneAddressLeavesOthersServed() {
    start([](AppServer::Options& o) {
        o.transactions.workers = 2;
        // Two database connections, waited for 1 s at most: a flood's login that kept one through its
        // back-off would leave the user's request none.
        o.transactions.connections = 2;
        o.transactions.busyTimeoutMs = 1000;
        o.passwordCheckSlots = 1;
        o.passwordIterations = 20000; // a check of some milliseconds: the flood's wait for turns
        o.loginThrottle.firstDelayMs = 100;
        o.loginThrottle.maxDelayMs = 2000;
        o.loginThrottle.addressFreeFailures = 8;
        o.loginThrottle.addressFirstDelayMs = 500;
        o.loginThrottle.addressMaxDelayMs = 2000;
    });
    SocketConnection user(names::MainObject);
    login(user, "user", "user");

    std::atomic<bool> stop{false};
    std::atomic<int> failed{0};
    std::thread flood([&] {
        std::vector<std::unique_ptr<RawPeer>> peers;
        for (int i = 0; i < 16; ++i)
            peers.push_back(std::make_unique<RawPeer>(m_server->port()));
        for (int round = 0; !stop.load(); ++round) {
            for (size_t i = 0; i < peers.size(); ++i) {
                const QString name = i % 2 ? QStringLiteral("admin") : QStringLiteral("n%1-%2").arg(i).arg(round);
                for (int k = 0; k < 4; ++k)
                    peers[i]->send(net::RequestOp::Call, names::method::DoLogin,
                                   {Value(name), Value(QStringLiteral("wrong"))});
            }
            for (auto& p : peers) {
                for (int k = 0; k < 4; ++k)
                    failed += p->next(30000).result.toInt() == 0 ? 1 : 0;
            }
        }
    });
    const QByteArray here = PreLoginQueue::addressKey(QHostAddress::LocalHost);
    const QByteArray there = PreLoginQueue::addressKey(QHostAddress("127.0.0.2"));
    const LoginThrottle& throttle = m_server->loginThrottle();
    QTRY_VERIFY_WITH_TIMEOUT(throttle.delayMs("admin", here) > 0 && throttle.delayMs("anyone", here) > 0, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(m_server->passwordChecks().waiting() > 2, 20000);

    for (int i = 0; i < 3; ++i)
        QCOMPARE(user.call(names::method::FIO).toString(), QStringLiteral("Петров Пётр Петрович"));
    QCOMPARE(throttle.delayMs("admin", there), 0);
    std::unique_ptr<RawPeer> admin = RawPeer::silent(m_server->port(), QHostAddress("127.0.0.2"));
    QVERIFY(admin->connected());
    QVERIFY(admin->encrypt());
    QVERIFY(admin->login("admin", "admin"));
    admin->send(net::RequestOp::Call, names::method::FIO);
    QCOMPARE(admin->next().result.toString(), QStringLiteral("Иванов Иван Иванович"));

    stop = true;
    flood.join();
    QVERIFY(failed.load() > 16);
    QCOMPARE(m_server->passwordChecks().peakRunning(), 1);
    QVERIFY(throttle.delayMs("admin", here) > 0);
}

// A client that does not read makes the streaming session wait, not pile the answer up in memory; once
// it reads, the whole answer arrives. Meanwhile its database connection does not count: on a server of
// one connection another client is still answered (else it waits out the busy time-out and fails).
void tst_SessionLimits::unreadAnswerStaysBoundedInTheServer() {
    constexpr qint64 Bound = 256 * 1024;
    start([](AppServer::Options& o) {
        o.limits.unsentBytes = Bound;
        o.transactions.connections = 1;
        o.transactions.busyTimeoutMs = 3000;
    });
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

void tst_SessionLimits::preLoginCapFitsTheDescriptorLimit_data() {
    QTest::addColumn<int>("wanted");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("cap");
    QTest::addColumn<int>("sessions"); // what is left for the sessions
    const int perSession = DescriptorBudget::PerSession;
    const int reserve = DescriptorBudget::Reserve;
    QTest::newRow("plenty of descriptors") << 256 << qint64(1 << 20) << 256 << 500;
    QTest::newRow("the usual 1024") << 256 << qint64(1024) << (1024 - reserve) / 4
                                    << (1024 - reserve - (1024 - reserve) / 4) / perSession;
    QTest::newRow("limit unknown") << 256 << qint64(-1) << 256 << 500;
    QTest::newRow("hardly any") << 256 << qint64(reserve + 1) << 1 << 1;
}

// The connections not logged in hold descriptors too: together with the sessions they must fit.
void tst_SessionLimits::preLoginCapFitsTheDescriptorLimit() {
    QFETCH(int, wanted);
    QFETCH(qint64, limit);
    QFETCH(int, cap);
    QFETCH(int, sessions);
    QCOMPARE(DescriptorBudget::preLoginCap(wanted, limit), cap);
    QCOMPARE(DescriptorBudget::sessionCap(500, limit < 0 ? limit : limit - cap), sessions);
}

// The shared memory is handed out in the order it was asked for: a large claim is not passed over by small
// ones that would fit, a claim that cannot come in time gives up its place, and one larger than the whole
// never waits.
void tst_SessionLimits::requestMemoryIsTakenInArrivalOrder() {
    RequestMemory pool(100);
    QVERIFY(pool.acquire(60, QDeadlineTimer(0)));
    QVERIFY(!pool.acquire(101, QDeadlineTimer(QDeadlineTimer::Forever)));
    QVERIFY(!pool.acquire(50, QDeadlineTimer(20)));

    std::atomic<int> order{0};
    std::atomic<int> bigAt{0};
    std::atomic<int> smallAt{0};
    std::thread big([&] {
        QVERIFY(pool.acquire(90, QDeadlineTimer(10000)));
        bigAt = ++order;
        pool.release(90);
    });
    QTRY_COMPARE(pool.waitingClaims(), 1); // the large claim is in line first
    std::thread small([&] {
        QVERIFY(pool.acquire(30, QDeadlineTimer(10000)));
        smallAt = ++order;
        pool.release(30);
    });
    QTRY_COMPARE(pool.waitingClaims(), 2);
    QCOMPARE(order.load(), 0); // 30 would fit beside the 60 held, but the 90 asked first
    pool.release(60);
    big.join();
    small.join();
    QCOMPARE(bigAt.load(), 1);
    QCOMPARE(smallAt.load(), 2);
    QCOMPARE(pool.inUse(), 0);
    QVERIFY(pool.peak() <= 100);

    RequestMemory::Hold hold;
    QVERIFY(hold.take(pool, 80, QDeadlineTimer(0)));
    hold.shrinkTo(10);
    QCOMPARE(pool.inUse(), 10);
    QVERIFY(!RequestMemory::Hold().take(pool, 95, QDeadlineTimer(0)));
}

void tst_SessionLimits::costlyRequestIsRefusedAsItDecodes_data() {
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("items");
    // Each a frame of a few MiB whose decoded form would take well over the 32 MiB the server may spend.
    QTest::newRow("null arguments") << "nulls" << 3'000'000;
    QTest::newRow("one-letter texts") << "texts" << 1'500'000;
    QTest::newRow("batch items") << "batch" << 150'000;
    QTest::newRow("packet rows") << "packet" << 450'000;
}

// After the login a request may carry megabytes, but what its decoding takes is counted as it decodes and
// refused once it passes what the server may spend: the client is told in words, the connection and the other
// sessions go on, and the server never took much more than the bound.
void tst_SessionLimits::costlyRequestIsRefusedAsItDecodes() {
    QFETCH(QString, shape);
    QFETCH(int, items);
    constexpr qint64 Budget = 32ll * 1024 * 1024;
    start([](AppServer::Options& o) {
        o.limits.frameBytes = 6 * 1024 * 1024;
        o.limits.requestMemoryBytes = Budget;
    });
    SocketConnection other(names::MainObject);
    login(other, "user", "user");

    RawPeer peer(m_server->port());
    QVERIFY(peer.connected());
    QVERIFY(peer.login("admin", "admin"));
    const QByteArray frame = net::frameRequest(costlyRequest(shape, items));
    QVERIFY2(frame.size() < 6 * 1024 * 1024, qPrintable(QString::number(frame.size())));
    const qint64 before = peakResidentBytes();
    peer.write(frame);
    const net::Reply r = peer.next();
    QCOMPARE(r.kind, net::Reply::Kind::Error);
    QCOMPARE(r.id, quint64(7));
    // The bound is the large requests' part of the half of the budget that decoding may take.
    const QString prefix = QStringLiteral("Запрос слишком велик: для его разбора серверу нужно больше ");
    QVERIFY2(r.errorMessage.startsWith(prefix) && r.errorMessage.endsWith(QStringLiteral(" МБ памяти")),
             qPrintable(r.errorMessage));
    const int mb = r.errorMessage.mid(prefix.size()).section(QLatin1Char(' '), 0, 0).toInt();
    QVERIFY2(mb == 14, qPrintable(r.errorMessage)); // 16 MiB less the small requests' eighth
    // The frame in the test's hands and the server's, and the budget: nothing like the decoded form.
    const qint64 grown = peakResidentBytes() - before;
    if (test::residentSizeIsTheCodes("the process's growth while it decodes"))
        QVERIFY2(grown < Budget + 4 * qint64(frame.size()) + 16 * 1024 * 1024,
                 qPrintable(QString::number(grown)));
    QVERIFY(m_server->requestMemory().peak() + m_server->frameMemory().peak() <= Budget);
    QTRY_COMPARE(m_server->requestMemory().inUse() + m_server->frameMemory().inUse(),
                 0); // returned once answered
    QCOMPARE(m_server->counters().requestsRefusedForMemory.load(), 1);

    peer.send(net::RequestOp::Call, QStringLiteral("Test_Echo"), {Value(QStringLiteral("abc"))});
    const net::Reply after = peer.next();
    QCOMPARE(after.kind, net::Reply::Kind::Done);
    QCOMPARE(after.result.toInt(), 3);
    QCOMPARE(other.call(names::method::id_User).toInt(), DemoSeed::PlainUserId);
}

// Requests decoding on several connections at once take their memory from one budget: each waits its turn,
// all are answered, and together they never held more than the budget.
void tst_SessionLimits::requestsAtOnceShareOneBudget() {
    constexpr qint64 Budget = 80ll * 1024 * 1024;
    start([](AppServer::Options& o) {
        o.limits.frameBytes = 16 * 1024 * 1024;
        o.limits.requestMemoryBytes = Budget;
    });
    // About 1 MiB on the wire and some 25 MiB decoded each, against the 35 MiB of the budget's half that
    // large requests may take to decode: they decode one after the other.
    const QString text(512 * 1024, QLatin1Char('x'));
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < 4; ++i) {
        peers.push_back(std::make_unique<RawPeer>(m_server->port()));
        QVERIFY(peers.back()->connected());
        QVERIFY(peers.back()->login("user", "user"));
    }
    net::Request r;
    r.id = 9;
    r.object = names::MainObject;
    r.name = QStringLiteral("Test_Many");
    r.args = {Value(text)};
    r.args += QVector<Value>(700'000, Value());
    const QByteArray frame = net::frameRequest(r);
    for (auto& p : peers)
        p->socket().write(frame);
    for (auto& p : peers) {
        while (p->socket().bytesToWrite() > 0 && p->socket().waitForBytesWritten(10000)) {
        }
    }
    // The decodings run one after the other in an order of the server's, so an answer may wait for all
    // four: on a loaded host, seconds each.
    for (auto& p : peers) {
        const net::Reply answer = p->next(60000);
        QCOMPARE(answer.kind, net::Reply::Kind::Done);
        QCOMPARE(answer.result.toInt(), text.size());
    }
    QVERIFY2(m_server->requestMemory().peak() <= m_server->requestMemory().largeCapacity(),
             qPrintable(QString::number(m_server->requestMemory().peak())));
    QVERIFY(m_server->requestMemory().peak() > Budget / 4);
    QVERIFY(m_server->frameMemory().peak() <= Budget / 2);
    QTRY_COMPARE(m_server->requestMemory().inUse() + m_server->frameMemory().inUse(),
                 0); // returned once answered
    QCOMPARE(m_server->counters().requestsRefusedForMemory.load(), 0);
}

// Big requests that trickle in hold their memory from the moment their length is known, so that many slow
// senders cannot make the server buffer more than the budget: one that finds no room in time is told so and
// closed, the others and the sessions beside them go on.
void tst_SessionLimits::framesBeingSentClaimTheirMemoryFromTheirHeader() {
    constexpr qint64 Budget = 128ll * 1024 * 1024;
    start([](AppServer::Options& o) {
        o.limits.frameBytes = 16 * 1024 * 1024;
        o.limits.requestMemoryBytes = Budget;
        o.limits.requestMemoryWaitMs = 300;
    });
    SocketConnection other(names::MainObject);
    login(other, "user", "user");
    net::Request r;
    r.id = 3;
    r.object = names::MainObject;
    r.name = QStringLiteral("Test_Bytes");
    r.args = {Value(QByteArray(12 * 1024 * 1024, 'x'))};
    // Twice its length claimed for each frame from the frames' half of the budget: two fit, the third does
    // not. Once whole, a frame decodes into about its length again from the other half.
    const QByteArray frame = net::frameRequest(r);
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < 3; ++i) {
        peers.push_back(std::make_unique<RawPeer>(m_server->port()));
        QVERIFY(peers.back()->login("user", "user"));
        peers.back()->write(frame.left(1024));
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_server->counters().requestsRefusedForMemory.load(), 1, 10000);
    QVERIFY(m_server->frameMemory().peak() <= Budget / 2);
    QCOMPARE(other.call(names::method::id_User).toInt(), DemoSeed::PlainUserId);
    int answered = 0;
    QString refused;
    for (auto& p : peers) {
        if (p->socket().state() != QAbstractSocket::ConnectedState) {
            refused = refusal(p->untilClosed());
            continue;
        }
        p->write(frame.mid(1024));
        const net::Reply a = p->next();
        if (a.kind == net::Reply::Kind::Done && a.result.toInt() == 12 * 1024 * 1024)
            ++answered;
        else
            refused = refusal({a});
    }
    QCOMPARE(answered, 2);
    QCOMPARE(refused, QStringLiteral("Сервер занят разбором других больших запросов: повторите позже"));
    QTRY_COMPARE(m_server->requestMemory().inUse() + m_server->frameMemory().inUse(),
                 0); // returned once answered
}

// Large claims leave the small lane its reserve and small claims do not line up behind large ones: with a
// large claim waiting for room, a small one that fits is granted at once; small ones may use what large
// ones leave; a large claim over the large part never waits.
void tst_SessionLimits::smallClaimsHaveALaneOfTheirOwn() {
    using Lane = RequestMemory::Lane;
    RequestMemory pool(100, 20);
    QCOMPARE(pool.largeCapacity(), 80);
    QVERIFY(!pool.acquire(81, QDeadlineTimer(QDeadlineTimer::Forever)));
    QVERIFY(pool.acquire(70, QDeadlineTimer(0)));
    QVERIFY(!pool.acquire(20, QDeadlineTimer(0))); // 90 in all would leave the small lane only 10

    std::atomic<bool> bigGot{false};
    std::thread big([&] {
        QVERIFY(pool.acquire(30, QDeadlineTimer(10000)));
        bigGot = true;
        pool.release(30);
    });
    QTRY_COMPARE(pool.waitingClaims(), 1);
    // The small lane: granted past the large claim in line, up to the whole pool.
    QVERIFY(pool.acquire(10, QDeadlineTimer(0), Lane::Small));
    QVERIFY(pool.acquire(20, QDeadlineTimer(0), Lane::Small));
    QCOMPARE(pool.inUse(), 100);
    QVERIFY(!pool.acquire(1, QDeadlineTimer(0), Lane::Small));
    QVERIFY(!bigGot.load());
    pool.release(70);
    // 30 of the small lane held: the large part has 80, the whole 70 left.
    big.join();
    QVERIFY(bigGot.load());
    pool.release(30, Lane::Small);
    QCOMPARE(pool.inUse(), 0);
    QVERIFY(pool.peak() <= 100);

    RequestMemory::Hold small;
    QVERIFY(small.take(pool, 90, QDeadlineTimer(0), Lane::Small));
    QVERIFY(!pool.acquire(20, QDeadlineTimer(0))); // what small ones hold counts for the whole
    small.shrinkTo(0);
    QCOMPARE(pool.inUse(), 0);
}

void tst_SessionLimits::smallRequestsPassWhileLargeOnesHoldTheMemory_data() {
    QTest::addColumn<bool>("trickled");
    // Large frames sent slowly: some hold the frames' memory, the rest wait in line for it.
    QTest::newRow("frames being taken in") << true;
    // Large requests decoded and running: together they hold the decoding's memory.
    QTest::newRow("requests decoded") << false;
}

// While large requests hold every byte of the memory large ones may take and more wait for it, a logged-in
// user's small request is answered, and so is a new login from another address, before any large one is.
void tst_SessionLimits::smallRequestsPassWhileLargeOnesHoldTheMemory() {
    QFETCH(bool, trickled);
    constexpr qint64 Budget = 40ll * 1024 * 1024;
    heldLetGo = false;
    const auto letGo = qScopeGuard([] { heldLetGo = true; }); // a failing test lets the server stop
    start([](AppServer::Options& o) {
        o.limits.frameBytes = 4 * 1024 * 1024;
        o.limits.requestMemoryBytes = Budget;
    });
    SocketConnection admin(names::MainObject);
    login(admin, "admin", "admin");

    net::Request r;
    r.id = 5;
    r.object = names::MainObject;
    r.name = QStringLiteral("Test_Held");
    // Trickled: 7 MiB claimed from the frames' 17.5 MiB large part each, two at a time. Decoded: about
    // 12 MiB each from the decoding's, one at a time.
    r.args = trickled ? QVector<Value>{Value(QByteArray(3500 * 1024, 'x'))} : QVector<Value>(400'000, Value());
    const QByteArray frame = net::frameRequest(r);
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < 6; ++i) {
        peers.push_back(std::make_unique<RawPeer>(m_server->port()));
        QVERIFY(peers.back()->login("user", "user"));
        peers.back()->write(trickled ? frame.left(64 * 1024) : frame);
    }
    const RequestMemory& pool = trickled ? m_server->frameMemory() : m_server->requestMemory();
    QTRY_VERIFY_WITH_TIMEOUT(pool.capacity() - pool.inUse() < 10 * 1024 * 1024, 20000);
    QTRY_VERIFY(pool.waitingClaims() > 0 || !trickled);

    QCOMPARE(admin.call(names::method::FIO).toString(), QStringLiteral("Иванов Иван Иванович"));
    std::unique_ptr<RawPeer> elsewhere = RawPeer::silent(m_server->port(), QHostAddress("127.0.0.2"));
    QVERIFY(elsewhere->connected());
    QVERIFY(elsewhere->encrypt());
    QVERIFY(elsewhere->login("user", "user"));

    heldLetGo = true;
    for (auto& p : peers) {
        if (trickled)
            p->write(frame.mid(64 * 1024));
        const net::Reply a = p->next(30000);
        QCOMPARE(a.kind, net::Reply::Kind::Done);
        QCOMPARE(a.result.toInt(), qint64(r.args.size()));
    }
    QCOMPARE(m_server->counters().requestsRefusedForMemory.load(), 0);
    QTRY_COMPARE(m_server->requestMemory().inUse() + m_server->frameMemory().inUse(), 0);
}

// The resident size of a process, and the most it was since its peak was last reset (then reset again).
struct Resident {
    qint64 now = 0;
    qint64 peak = 0;
};
Resident residentOf(qint64 pid) {
    Resident r;
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                r.now = line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
            else if (line.startsWith("VmHWM:"))
                r.peak = line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    QFile reset(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
    return r;
}

// Many sessions send a large frame each at once, twice the budget in all, to the server program
// started on its own (so that only the server is measured): it grows by no more than the budget and a fixed
// margin (the connections' buffers), and once the burst is over it gives the memory back. Before, every
// thread's heap kept the copies a frame made as its buffer grew, and the server grew by several times the
// budget and stayed there.
void tst_SessionLimits::burstOfLargeFramesStaysWithinTheBudget() {
    constexpr qint64 MiB = 1024 * 1024;
    constexpr int BudgetMiB = 32;
    constexpr int Senders = 16; // each logs in at the program's full password cost
    test::ServerProgram server;
    if (!server.start({QStringLiteral("--max-request"), QStringLiteral("4"), QStringLiteral("--request-memory"),
                       QString::number(BudgetMiB)}))
        QSKIP("the server program is not built");
    std::vector<std::unique_ptr<test::ServerProgram::Peer>> peers = server.loggingIn(Senders, QStringLiteral("user"));
    QCOMPARE(int(peers.size()), Senders);
    for (auto& p : peers)
        QCOMPARE(p->next(40000).result.toInt(), 1);
    // A text decodes into twice its length; "FIO" then refuses the argument it does not take.
    net::Request r;
    r.id = 2;
    r.object = names::MainObject;
    r.name = names::method::FIO;
    r.args = {Value(QString(int(3900 * 1024), QLatin1Char('x')))};
    const QByteArray frame = net::frameRequest(r);
    r.args.clear();
    const Resident before = residentOf(server.pid());
    for (auto& p : peers)
        QVERIFY(p->send(frame));
    int answered = 0;
    for (auto& p : peers) {
        const net::Reply a = p->next(45000);
        QVERIFY2(a.kind == net::Reply::Kind::Error && a.errorMessage.contains(QStringLiteral("аргументов")),
                 qPrintable(a.errorMessage));
        ++answered;
    }
    QCOMPARE(answered, Senders);
    const Resident burst = residentOf(server.pid());
    const qint64 grown = burst.peak - before.now;
    // The margin: each connection's socket buffer and what the process's threads set up for the burst.
    const bool measured =
        test::residentSizeIsTheCodes("the server program's growth in the burst and after it");
    if (measured)
        QVERIFY2(grown < (BudgetMiB + 24) * MiB, qPrintable(QStringLiteral("%1 MiB").arg(grown / MiB)));
    peers.clear();
    qint64 kept = 0;
    // What stays: the threads the waits for turns and memory started (they end after half a minute idle).
    // The heaps kept over 50 MiB here once; then each thread's heap kept its free top, 30-50 MiB in all.
    if (measured)
        QTRY_VERIFY2_WITH_TIMEOUT((kept = residentOf(server.pid()).now - before.now) < 16 * MiB,
                                  qPrintable(QStringLiteral("%1 MiB kept").arg(kept / MiB)), 10000);
}

RAVEL_TEST_GUILESS_MAIN(tst_SessionLimits)

} // namespace tst_session_limits

#include "tst_session_limits.moc"
