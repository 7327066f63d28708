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

SessionPlaces::Claim claimOf(qint64 user, const QString& login = QString()) {
    SessionPlaces::Claim c;
    c.user = user;
    c.login = login;
    return c;
}

// Holds every login at its start until opened, so that a test can act while logins run. Outside the
// unnamed namespace: the test class holds one.
struct LoginGate {
    std::atomic<int> held{0};
    std::atomic<bool> open{false};
};

// Counts the request held and waits until the gate opens.
void holdAt(LoginGate& gate) {
    ++gate.held;
    // Bounded, so that a failed test cannot keep the server from stopping.
    QElapsedTimer waited;
    waited.start();
    while (!gate.open && waited.elapsed() < 30000)
        QThread::msleep(5);
}

void holdLogins(ServiceRegistry& reg, const std::shared_ptr<LoginGate>& gate) {
    MethodDef login = *reg.method(names::method::DoLogin);
    login.handler = [gate, inner = login.handler](Session& s, QVector<Value>& a) {
        holdAt(*gate);
        return inner(s, a);
    };
    reg.replaceMethod(login);
}

// Two sessions of a user at most, silent after a second: long beside a test login's hash on a busy host.
constexpr int SoonSilentMs = 1000;
void fewSessionsSoonSilent(AppServer::Options& o) {
    o.limits.maxConnections = 10;
    o.limits.sessionsPerUser = 2;
    o.limits.silentSessionMs = SoonSilentMs;
}

class tst_SessionPlaces : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void noUserFillsTheServer_data();
    void noUserFillsTheServer();
    void silentSessionGivesItsPlace_data();
    void silentSessionGivesItsPlace();
    void placeTakenAwayIsGivenBackOnce();
    void silentSessionsMakeRoomForTheRightPassword_data();
    void silentSessionsMakeRoomForTheRightPassword();
    void sessionWhoseRequestRunsIsNotSilent();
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
    SessionPlaces places(capacity, perUser, 1000);
    QCOMPARE(places.reserve(), reserve);
    QCOMPARE(places.perUserCap(), perUserCap);
    std::vector<std::shared_ptr<SessionPlaces::Place>> held;
    for (SessionPlaces::Answer a; (a = places.take(claimOf(7))).grant == SessionPlaces::Grant::Taken;)
        held.push_back(a.place);
    QCOMPARE(int(held.size()), perUserCap);
    QCOMPARE(places.take(claimOf(7), true).grant, SessionPlaces::Grant::UserFull);
    places.giveBack(held.back());
    QCOMPARE(places.heldBy(7), perUserCap - 1);
    QCOMPARE(places.take(claimOf(7)).grant, SessionPlaces::Grant::Taken);
    if (capacity > 1)
        QCOMPARE(places.take(claimOf(8)).grant, SessionPlaces::Grant::Taken);
}

// Sessions (user, ms silent; Busy: a request of it runs) taken in this order, and whose place a login of a
// user (administrator or not, or not yet asked) takes: none, or the session at that index.
using Held = QList<QPair<qint64, int>>;
constexpr int Busy = -1;
constexpr int Unasked = -1;
constexpr int NoneTaken = -1;

void tst_SessionPlaces::silentSessionGivesItsPlace_data() {
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("perUser");
    QTest::addColumn<Held>("sessions");
    QTest::addColumn<qint64>("user");
    QTest::addColumn<int>("admin");
    QTest::addColumn<int>("grant");
    QTest::addColumn<int>("closed");
    using G = SessionPlaces::Grant;
    // Silent for 1000 ms or more is silent long enough.
    QTest::newRow("at his own cap: his session silent longest, not another's silent longer")
        << 10 << 3 << Held{{7, 5000}, {7, 9000}, {7, 2000}, {8, 60000}} << qint64(7) << Unasked
        << int(G::Taken) << 1;
    QTest::newRow("at his own cap, his sessions silent too briefly: refused")
        << 10 << 3 << Held{{7, 900}, {7, 500}, {7, 100}, {8, 60000}} << qint64(7) << Unasked
        << int(G::UserFull) << NoneTaken;
    QTest::newRow("a session whose request runs never goes")
        << 10 << 2 << Held{{7, Busy}, {7, 3000}} << qint64(7) << Unasked << int(G::Taken) << 1;
    QTest::newRow("at his own cap, every request running: refused")
        << 10 << 2 << Held{{7, Busy}, {7, Busy}} << qint64(7) << Unasked << int(G::UserFull) << NoneTaken;
    QTest::newRow("server full, a user's first session: anyone's silent longest")
        << 5 << 4 << Held{{7, 2000}, {7, 3000}, {7, 4000}, {8, 30000}, {9, Busy}} << qint64(10) << Unasked
        << int(G::Taken) << 3;
    QTest::newRow("server full, a further session: whether he administers decides")
        << 5 << 4 << Held{{7, 2000}, {7, 3000}, {8, 60000}, {8, 60000}, {9, 60000}} << qint64(7) << Unasked
        << int(G::AskAdmin) << NoneTaken;
    QTest::newRow("server full, a further session of a plain user: only his own")
        << 5 << 4 << Held{{7, 2000}, {7, 3000}, {8, 60000}, {8, 60000}, {9, 60000}} << qint64(7) << 0
        << int(G::Taken) << 1;
    QTest::newRow("server full, a further session of an administrator: anyone's")
        << 5 << 4 << Held{{7, 2000}, {7, 3000}, {8, 50000}, {8, 60000}, {9, 40000}} << qint64(7) << 1
        << int(G::Taken) << 3;
    QTest::newRow("the reserve stays for first sessions: a further session takes no one's place in it")
        << 10 << 9 << Held{{7, Busy}, {8, 9000}, {8, 9000}, {8, 9000}, {8, 9000},
                           {8, 9000}, {8, 9000}, {8, 9000}, {8, 9000}, {9, 9000}}
        << qint64(7) << 0 << int(G::ServerFull) << NoneTaken;
    QTest::newRow("up to the reserve: a further session takes another's place outside it")
        << 10 << 9 << Held{{7, Busy}, {8, 9000}, {8, 9000}, {8, 9500}, {8, 9000},
                           {8, 9000}, {8, 9000}, {8, 9000}, {8, 9000}}
        << qint64(7) << 0 << int(G::Taken) << 3;
}

// A login that finds no place takes the place of the session silent longest among those whose place it may
// have, and only when that one is silent long enough; the session is told how long it was silent.
void tst_SessionPlaces::silentSessionGivesItsPlace() {
    QFETCH(int, capacity);
    QFETCH(int, perUser);
    QFETCH(Held, sessions);
    QFETCH(qint64, user);
    QFETCH(int, admin);
    QFETCH(int, grant);
    QFETCH(int, closed);
    constexpr qint64 Now = 1'000'000;
    qint64 clock = Now;
    SessionPlaces places(capacity, perUser, 1000, [&clock] { return clock; });
    std::vector<std::shared_ptr<SessionPlaces::Place>> held;
    std::vector<qint64> toldSilent(size_t(sessions.size()), -1);
    for (int i = 0; i < sessions.size(); ++i) {
        SessionPlaces::Claim c{sessions[i].first, QStringLiteral("u%1").arg(i),
                               QStringLiteral("10.0.0.%1").arg(i),
                               [&toldSilent, i](qint64 silent) { toldSilent[size_t(i)] = silent; }};
        const SessionPlaces::Answer a = places.take(c, false);
        QCOMPARE(a.grant, SessionPlaces::Grant::Taken);
        held.push_back(a.place);
    }
    for (int i = 0; i < sessions.size(); ++i) {
        if (sessions[i].second == Busy)
            continue;
        clock = Now - sessions[i].second;
        places.spoke(*held[size_t(i)]);
    }
    clock = Now;
    const int takenBefore = places.taken();
    const SessionPlaces::Answer a = places.take(claimOf(user, QStringLiteral("newcomer")),
                                                admin == Unasked ? std::nullopt : std::optional(admin == 1));
    QCOMPARE(int(a.grant), grant);
    QCOMPARE(a.closed.has_value(), closed != NoneTaken);
    for (int i = 0; i < sessions.size(); ++i)
        QCOMPARE(held[size_t(i)]->takenAway(), i == closed);
    if (closed == NoneTaken) {
        QCOMPARE(places.taken(), takenBefore);
        return;
    }
    QCOMPARE(toldSilent[size_t(closed)], qint64(sessions[closed].second));
    QCOMPARE(a.closed->login, QStringLiteral("u%1").arg(closed));
    QCOMPARE(a.closed->address, QStringLiteral("10.0.0.%1").arg(closed));
    QCOMPARE(a.closed->silentMs, qint64(sessions[closed].second));
    QCOMPARE(places.taken(), takenBefore);
    QCOMPARE(places.heldBy(user), int(std::count_if(sessions.begin(), sessions.end(),
                                                    [&](const auto& s) { return s.first == user; })) +
                                      (sessions[closed].first == user ? 0 : 1));
    // A request of the closed session that came just then finds its place gone.
    QVERIFY(!places.busy(*held[size_t(closed)]));
}

// The closed session gives its place back as it ends, having none: the count stays, and the place taken for
// the newcomer is his until he ends.
void tst_SessionPlaces::placeTakenAwayIsGivenBackOnce() {
    qint64 clock = 0;
    SessionPlaces places(10, 1, 1000, [&clock] { return clock; });
    const SessionPlaces::Answer first = places.take(claimOf(7));
    places.spoke(*first.place);
    clock = 5000;
    const SessionPlaces::Answer second = places.take(claimOf(7));
    QCOMPARE(second.grant, SessionPlaces::Grant::Taken);
    QVERIFY(first.place->takenAway());
    places.giveBack(first.place);
    QCOMPARE(places.taken(), 1);
    QCOMPARE(places.heldBy(7), 1);
    QCOMPARE(places.take(claimOf(8)).grant, SessionPlaces::Grant::Taken);
    places.giveBack(second.place);
    QCOMPARE(places.heldBy(7), 0);
    QCOMPARE(places.taken(), 1);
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
// Sessions silent for the silent time give their places to a login with the right password, the one silent
// longest first; a wrong password takes none. The closed session's client, back, is told why at its next
// request, whether or not it saw the connection close meanwhile, and the request after logs in again by
// itself.
void tst_SessionPlaces::silentSessionsMakeRoomForTheRightPassword() {
    QFETCH(bool, sawTheClose);
    start(fewSessionsSoonSilent);
    std::vector<std::unique_ptr<SocketConnection>> mine;
    for (int i = 0; i < 2; ++i) {
        mine.push_back(login("user"));
        QVERIFY(mine.back());
        // As the client sets up a connection once logged in.
        mine.back()->setTransactionMethods({names::method::BeginTruns},
                                           {names::method::CommitTrans, names::method::RollbackTrans});
        mine.back()->setSessionRestore([](SocketConnection& c) {
            if (c.call(names::method::DoLogin, {"user", "user"}).toInt() != 1)
                throw ConnectionError(QStringLiteral("refused"));
        });
    }
    // Just logged in: neither is silent long enough.
    expectRefused("user", userFullText(2));
    QThread::msleep(SoonSilentMs + 100);
    {
        const std::unique_ptr<SocketConnection> wrong = connect();
        QCOMPARE(wrong->call(names::method::DoLogin, {"user", "wrong"}).toInt(), 0);
    }
    QCOMPARE(m_server->counters().silentSessionsClosed.load(), 0);
    // The second speaks: the first is the one silent longest.
    QCOMPARE(mine[1]->call(names::method::id_User).toInt(), DemoSeed::PlainUserId);
    std::unique_ptr<SocketConnection> newcomer = login("user");
    QVERIFY(newcomer);
    QCOMPARE(newcomer->call(names::method::id_User).toInt(), DemoSeed::PlainUserId);
    QCOMPARE(m_server->counters().silentSessionsClosed.load(), 1);
    QCOMPARE(mine[1]->call(names::method::id_User).toInt(), DemoSeed::PlainUserId);

    if (sawTheClose)
        QTRY_VERIFY_WITH_TIMEOUT(!mine[0]->connected(), 10000);
    try {
        mine[0]->call(names::method::id_User);
        QFAIL("a closed session was served on");
    } catch (const ConnectionError& e) {
        QVERIFY2(
            e.message().startsWith(QStringLiteral("Сеанс закрыт сервером: от программы не было запросов с ")),
            qPrintable(e.message()));
        QVERIFY2(e.message().endsWith(QStringLiteral(", а его место понадобилось для нового входа. Повторите "
                                                     "действие: программа войдет снова сама")),
                 qPrintable(e.message()));
    }
    newcomer.reset();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->sessionCount(), 1, 10000);
    QCOMPARE(mine[0]->call(names::method::id_User).toInt(), DemoSeed::PlainUserId);
}

void tst_SessionPlaces::silentSessionsMakeRoomForTheRightPassword_data() {
    QTest::addColumn<bool>("sawTheClose");
    QTest::newRow("its client saw the connection close") << true;
    QTest::newRow("its client sends before it sees") << false;
}

// A session whose request runs is not silent however long the request takes: a login at the cap takes the
// place of one that has been silent for less time but runs nothing.
void tst_SessionPlaces::sessionWhoseRequestRunsIsNotSilent() {
    m_gate = std::make_shared<LoginGate>();
    start([gate = m_gate](AppServer::Options& o) {
        fewSessionsSoonSilent(o);
        o.extraMain = [gate](ServiceRegistry& reg) {
            reg.addMethod({"Test_Wait",
                           0,
                           0,
                           false,
                           false,
                           [gate](Session&, QVector<Value>&) {
                               holdAt(*gate);
                               return Value(1);
                           },
                           {}});
        };
    });
    test::RawPeer working(m_server->port());
    QVERIFY(working.login("user", "user"));
    working.send(net::RequestOp::Call, QStringLiteral("Test_Wait"));
    QTRY_COMPARE_WITH_TIMEOUT(m_gate->held.load(), 1, 10000);
    test::RawPeer idle(m_server->port());
    QVERIFY(idle.login("user", "user"));
    QThread::msleep(SoonSilentMs + 100);
    const std::unique_ptr<SocketConnection> newcomer = login("user");
    QVERIFY(newcomer);
    const QList<net::Reply> told = idle.untilClosed();
    QCOMPARE(told.size(), 1);
    QCOMPARE(told[0].errorClass, QString(net::SessionClosedClass));
    m_gate->open = true;
    QCOMPARE(working.next().result.toInt(), 1);
    working.send(net::RequestOp::Call, names::method::id_User);
    QCOMPARE(working.next().result.toInt(), DemoSeed::PlainUserId);
}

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
