#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/db/demo/DemoSeed.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/connection/SessionPlaces.h"
#include "tests/server/RawPeer.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>
#include <vector>

namespace tst_session_places {

using namespace ravel;
using namespace ravel::server;

const QString FullText = QStringLiteral("Сервер перегружен: слишком много подключений");

QString userFullText(int cap) {
    return QStringLiteral("Слишком много подключений пользователя: не более %1 одновременно; закройте лишние "
                          "окна программы")
        .arg(cap);
}

// Holds every login at its start until opened, so that a test can act while logins run. Outside the
// unnamed namespace: the test class holds one.
struct LoginGate {
    std::atomic<int> held{0};
    std::atomic<bool> open{false};
};

void holdLogins(ServiceRegistry& reg, const std::shared_ptr<LoginGate>& gate) {
    MethodDef login = *reg.method(names::method::DoLogin);
    login.handler = [gate, inner = login.handler](Session& s, QVector<Value>& a) {
        ++gate->held;
        // Bounded, so that a failed test cannot keep the server from stopping.
        QElapsedTimer waited;
        waited.start();
        while (!gate->open && waited.elapsed() < 30000)
            QThread::msleep(5);
        return inner(s, a);
    };
    reg.replaceMethod(login);
}

class tst_SessionPlaces : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void noUserFillsTheServer_data();
    void noUserFillsTheServer();
    void userOverHisLimitIsRefusedWhileOthersLogIn();
    void lastPlacesGoToFirstSessionsAndAdministrators();
    void clientWhoseLoginRunsOutlastsAFloodFromItsAddress();

private:
    void start(int maxConnections, int perUser);
    void start(const std::function<void(AppServer::Options&)>& adjust);
    std::unique_ptr<SocketConnection> connect() const;
    std::unique_ptr<SocketConnection> login(const char* name) const;
    // The login's refusal in words, then the connection's: the session is closed.
    void expectRefused(const char* name, const QString& text) const;

    std::shared_ptr<LoginGate> m_gate;
    std::unique_ptr<test::TestServer> m_server;
};

void tst_SessionPlaces::cleanup() {
    if (m_gate)
        m_gate->open = true;
    m_server.reset();
    m_gate.reset();
}

void tst_SessionPlaces::start(int maxConnections, int perUser) {
    start([&](AppServer::Options& o) {
        o.limits.maxConnections = maxConnections;
        o.limits.sessionsPerUser = perUser;
    });
}

void tst_SessionPlaces::start(const std::function<void(AppServer::Options&)>& adjust) {
    AppServer::Options o = test::TestServer::defaultOptions();
    o.limits.lingerMs = 500;
    adjust(o);
    m_server = std::make_unique<test::TestServer>(o);
    m_server->addUser(QStringLiteral("clerk"), QStringLiteral("Сидоров"), QString(), {});
}

std::unique_ptr<SocketConnection> tst_SessionPlaces::connect() const {
    auto c = std::make_unique<SocketConnection>(names::MainObject);
    m_server->configure(*c);
    c->open();
    return c;
}

std::unique_ptr<SocketConnection> tst_SessionPlaces::login(const char* name) const {
    std::unique_ptr<SocketConnection> c = connect();
    if (c->call(names::method::DoLogin, {name, name}).toInt() != 1)
        return nullptr;
    return c;
}

void tst_SessionPlaces::expectRefused(const char* name, const QString& text) const {
    std::unique_ptr<SocketConnection> c = connect();
    try {
        c->call(names::method::DoLogin, {name, name});
        QFAIL(qPrintable(QStringLiteral("%1 logged in past the limit").arg(QLatin1String(name))));
    } catch (const ServerError& e) {
        QCOMPARE(e.message(), text);
    }
    try {
        c->call(names::method::LC_SetBaseName, {m_server->dbName()});
        QFAIL("a connection refused its login was served on");
    } catch (const ConnectionError& e) {
        QCOMPARE(e.message(), text);
    }
}

void tst_SessionPlaces::noUserFillsTheServer_data() {
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("perUser");
    QTest::addColumn<int>("reserve");
    QTest::addColumn<int>("perUserCap");
    QTest::newRow("the defaults") << 500 << 32 << 50 << 32;
    QTest::newRow("fewer places than one user may hold") << 20 << 32 << 2 << 18;
    QTest::newRow("a handful of places") << 5 << 32 << 1 << 4;
    QTest::newRow("two places") << 2 << 32 << 1 << 1;
    QTest::newRow("a single place: nobody else to keep it for") << 1 << 32 << 0 << 1;
}

// Whatever the settings, one user's sessions leave places over: the reserve is never handed to him.
void tst_SessionPlaces::noUserFillsTheServer() {
    QFETCH(int, capacity);
    QFETCH(int, perUser);
    QFETCH(int, reserve);
    QFETCH(int, perUserCap);
    SessionPlaces places(capacity, perUser);
    QCOMPARE(places.reserve(), reserve);
    QCOMPARE(places.perUserCap(), perUserCap);
    int held = 0;
    while (places.take(7) == SessionPlaces::Grant::Taken)
        ++held;
    QCOMPARE(held, perUserCap);
    QCOMPARE(places.take(7, true), SessionPlaces::Grant::UserFull);
    places.giveBack(7);
    QCOMPARE(places.heldBy(7), perUserCap - 1);
    QCOMPARE(places.take(7), SessionPlaces::Grant::Taken);
    if (capacity > 1)
        QCOMPARE(places.take(8), SessionPlaces::Grant::Taken);
}

// A user who has opened as many sessions as one may is refused the next in words and its connection closed,
// while another user and the administrator log in beside him; a session of his that ends frees a place he
// takes again.
void tst_SessionPlaces::userOverHisLimitIsRefusedWhileOthersLogIn() {
    start(10, 2);
    std::vector<std::unique_ptr<SocketConnection>> mine;
    for (int i = 0; i < 2; ++i) {
        mine.push_back(login("user"));
        QVERIFY(mine.back());
    }
    expectRefused("user", userFullText(2));
    const std::unique_ptr<SocketConnection> clerk = login("clerk");
    QVERIFY(clerk);
    const std::unique_ptr<SocketConnection> admin = login("admin");
    QVERIFY(admin);
    QCOMPARE(admin->call(names::method::id_User).toInt(), DemoSeed::AdminUserId);
    QCOMPARE(mine.front()->call(names::method::id_User).toInt(), DemoSeed::PlainUserId);
    QCOMPARE(m_server->counters().connectionsRefused.load(), 1);

    mine.pop_back();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->sessionCount(), 3, 10000);
    mine.push_back(login("user"));
    QVERIFY(mine.back());
}

// The last tenth of the places (here one of ten) goes only to a user's first session or to an
// administrator: with the rest taken, a user already in is refused another window as on a full server,
// while the administrator still opens one.
void tst_SessionPlaces::lastPlacesGoToFirstSessionsAndAdministrators() {
    start(10, 6);
    std::vector<std::unique_ptr<SocketConnection>> in;
    in.push_back(login("admin"));
    for (int i = 0; i < 6; ++i)
        in.push_back(login("user"));
    for (int i = 0; i < 2; ++i)
        in.push_back(login("clerk"));
    for (const auto& c : in)
        QVERIFY(c);
    expectRefused("clerk", FullText);
    expectRefused("user", userFullText(6));
    in.push_back(login("admin"));
    QVERIFY(in.back());
    QCOMPARE(in.back()->call(names::method::id_User).toInt(), DemoSeed::AdminUserId);
    expectRefused("admin", FullText);
}

// A client behind the same address as a flood, whose login runs while connections that have spoken too
// keep coming from there, is not the one closed to make room for them, though it is the oldest: they are,
// and its login is answered.
void tst_SessionPlaces::clientWhoseLoginRunsOutlastsAFloodFromItsAddress() {
    m_gate = std::make_shared<LoginGate>();
    start([gate = m_gate](AppServer::Options& o) {
        o.limits.preLoginConnections = 8;
        o.limits.preLoginPerAddress = 3;
        o.limits.handshakeTimeoutMs = 0;
        o.extraMain = [gate](ServiceRegistry& reg) { holdLogins(reg, gate); };
    });
    test::RawPeer client(m_server->port());
    QVERIFY(client.connected());
    const quint64 login =
        client.send(net::RequestOp::Call, names::method::DoLogin, {Value("user"), Value("user")});
    QTRY_COMPARE_WITH_TIMEOUT(m_gate->held.load(), 1, 10000);

    std::vector<std::unique_ptr<test::RawPeer>> flood;
    for (int i = 0; i < 10; ++i) {
        flood.push_back(std::make_unique<test::RawPeer>(m_server->port()));
        QVERIFY(flood.back()->connected());
        flood.back()->send(net::RequestOp::Call, names::method::LC_SetBaseName, {Value(m_server->dbName())});
        QCOMPARE(flood.back()->next().result.toInt(), 1);
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_server->counters().waitingDropped.load(), qint64(10 - 2), 10000);
    QCOMPARE(m_server->preLoginCount(), 3);

    m_gate->open = true;
    const net::Reply answer = client.next();
    QCOMPARE(answer.id, login);
    QCOMPARE(answer.result.toInt(), 1);
    client.send(net::RequestOp::Call, names::method::id_User);
    QCOMPARE(client.next().result.toInt(), DemoSeed::PlainUserId);
    QTRY_COMPARE(m_server->preLoginCount(), 2);
}

RAVEL_TEST_GUILESS_MAIN(tst_SessionPlaces)

} // namespace tst_session_places

#include "tst_session_places.moc"
