#include "common/Names.h"
#include "platform/net/Protocol.h"
#include "platform/net/SocketConnection.h"
#include "server/app/DescriptorBudget.h"
#include "server/db/DemoSeed.h"
#include "server/main/service/RequestMemory.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/Session.h"
#include "tests/server/RawPeer.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QSslSocket>
#include <QtTest>
#include <atomic>
#include <thread>

namespace tst_session_limits {

using namespace ravel;
using namespace ravel::server;

constexpr int WideRows = 30000;
constexpr int WideText = 1000;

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
    reg.addProvider(test::wideProvider(WideRows, WideText));
}

using test::RawPeer;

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
    void halfRequestIsClosedAfterItsTimeOut();
    void connectionThatDoesNotLogInIsClosed();
    void disabledOrDeletedUserIsRefusedAtTheNextCall_data();
    void disabledOrDeletedUserIsRefusedAtTheNextCall();
    void activeUserAnswerEndsWithItsTransaction();
    void repeatedWrongPasswordsAreSlowedPerName();
    void unreadAnswerStaysBoundedInTheServer();
    void clientThatNeverReadsIsDropped();
    void sessionWhoseStartFailsClosesItsConnection();
    void sessionCapFitsTheDescriptorLimit_data();
    void sessionCapFitsTheDescriptorLimit();
    void requestMemoryIsTakenInArrivalOrder();
    void costlyRequestIsRefusedAsItDecodes_data();
    void costlyRequestIsRefusedAsItDecodes();
    void requestsAtOnceShareOneBudget();
    void framesBeingSentClaimTheirMemoryFromTheirHeader();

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
    QTRY_VERIFY(pool.inUse() == 60);
    QTest::qWait(50); // the large claim is in line first
    std::thread small([&] {
        QVERIFY(pool.acquire(30, QDeadlineTimer(10000)));
        smallAt = ++order;
        pool.release(30);
    });
    QTest::qWait(50);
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
    // Each a frame of a few MiB whose decoded form would take well over the 24 MiB the server may spend.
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
    constexpr qint64 Budget = 24ll * 1024 * 1024;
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
    // The bound is the half of the budget that decoding may take.
    const QString prefix = QStringLiteral("Запрос слишком велик: для его разбора серверу нужно больше ");
    QVERIFY2(r.errorMessage.startsWith(prefix) && r.errorMessage.endsWith(QStringLiteral(" МБ памяти")),
             qPrintable(r.errorMessage));
    const int mb = r.errorMessage.mid(prefix.size()).section(QLatin1Char(' '), 0, 0).toInt();
    QVERIFY2(mb == 12, qPrintable(r.errorMessage));
    // The frame in the test's hands and the server's, and the budget: nothing like the decoded form.
    const qint64 grown = peakResidentBytes() - before;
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
    constexpr qint64 Budget = 64ll * 1024 * 1024;
    start([](AppServer::Options& o) {
        o.limits.frameBytes = 16 * 1024 * 1024;
        o.limits.requestMemoryBytes = Budget;
    });
    // About 1 MiB on the wire and some 25 MiB decoded each, against the 32 MiB half of the budget that
    // decoding may take: they decode one after the other.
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
    for (auto& p : peers) {
        const net::Reply answer = p->next();
        QCOMPARE(answer.kind, net::Reply::Kind::Done);
        QCOMPARE(answer.result.toInt(), text.size());
    }
    QVERIFY2(m_server->requestMemory().peak() <= Budget / 2,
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

RAVEL_TEST_GUILESS_MAIN(tst_SessionLimits)

} // namespace tst_session_limits

#include "tst_session_limits.moc"
