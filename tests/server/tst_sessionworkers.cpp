#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/db/ConnectionPool.h"
#include "server/db/WriteGate.h"
#include "server/db/WriteGroup.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/connection/Session.h"
#include "tests/server/RawPeer.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace tst_sessionworkers {

using namespace ravel;
using namespace ravel::server;
using test::RawPeer;

const QString RefusedText = QStringLiteral("Запись отклонена");

// A fault shows as a failure after this long instead of a hang; no speed is asserted.
constexpr int WaitMs = 5000;
constexpr int Workers = 2;
// A streamed answer far bigger than the unsent bound and the sockets' buffers.
constexpr int WideRows = 20000;
constexpr int WideText = 500;

// A call that keeps its worker until the test lets it go.
struct Latch {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = true;
    std::atomic<int> inside{0};

    void close() {
        std::lock_guard lock(mutex);
        open = false;
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
    void pass() {
        ++inside;
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
        --inside;
    }
};

class tst_SessionWorkers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void moreSessionsThanWorkersAreAllAnswered();
    void pipelinedRequestsAreAnsweredInTheirOrder();
    void slowCallDoesNotHoldTheOtherSessions();
    void droppedClientMidRequestFreesWhatItHeld();
    void writesWaitingForTheirTurnGoInTheOrderTheyCame();
    void clientsSlowToReadDoNotHoldTheWorkers();
    void failingWriteOfAGroupTakesBackOnlyItsOwn();
    void answersOfAGroupLeaveOnlyOnceItCommits();

private:
    std::unique_ptr<SocketConnection> user() const;
    // The numbers Test_Append wrote, in the order they were written.
    QVector<qint64> appended() const;

    std::unique_ptr<test::TestServer> m_server;
    std::shared_ptr<Latch> m_latch = std::make_shared<Latch>();
};

void tst_SessionWorkers::initTestCase() {
    AppServer::Options o = test::TestServer::defaultOptions();
    o.transactions.workers = Workers;
    o.transactions.connections = Workers;
    o.transactions.busyTimeoutMs = WaitMs;
    o.limits.unsentBytes = 64 * 1024;
    // A failing run ends when the slow clients are dropped, not minutes later.
    o.limits.sendTimeoutMs = 4 * WaitMs;
    o.extraMain = [latch = m_latch](ServiceRegistry& reg) {
        reg.addMethod({.name = "Test_Echo",
                       .minArgs = 1,
                       .maxArgs = 1,
                       .handler = [](Session&, QVector<Value>& a) { return a[0]; },
                       .access = Access::read()});
        reg.addMethod({.name = "Test_Append",
                       .minArgs = 1,
                       .maxArgs = 1,
                       .handler =
                           [](Session& s, QVector<Value>& a) {
                               s.db().execute("INSERT INTO t_seq (n) VALUES (?)", {a[0]});
                               return a[0];
                           },
                       .access = Access::own()});
        // Writes, then fails: its row must go with it.
        reg.addMethod({.name = "Test_AppendFail",
                       .minArgs = 1,
                       .maxArgs = 1,
                       .handler = [](Session& s, QVector<Value>& a) -> Value {
                           s.db().execute("INSERT INTO t_seq (n) VALUES (?)", {a[0]});
                           throw ServerFault(RefusedText);
                       },
                       .access = Access::own()});
        // Writes, then keeps its turn until the test lets it go.
        reg.addMethod({.name = "Test_AppendWait",
                       .minArgs = 1,
                       .maxArgs = 1,
                       .handler =
                           [latch](Session& s, QVector<Value>& a) {
                               s.db().execute("INSERT INTO t_seq (n) VALUES (?)", {a[0]});
                               latch->pass();
                               return a[0];
                           },
                       .access = Access::own()});
        reg.addMethod({.name = "Test_Wait",
                       .handler =
                           [latch](Session&, QVector<Value>&) {
                               latch->pass();
                               return Value(1);
                           },
                       .access = Access::unbracketed()});
        reg.addProvider(test::wideProvider(WideRows, WideText));
    };
    m_server = std::make_unique<test::TestServer>(o);
    m_server->exec("CREATE TABLE t_seq (n INTEGER NOT NULL)");
}

void tst_SessionWorkers::init() {
    m_server->execute("DELETE FROM t_seq");
    m_latch->release();
}

void tst_SessionWorkers::cleanup() {
    m_latch->release();
    // Whatever a test left, every session goes and gives back what it held.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->sessionCount(), 0, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->connections().lent(), 0, WaitMs);
}

void tst_SessionWorkers::cleanupTestCase() {
    m_server.reset();
}

std::unique_ptr<SocketConnection> tst_SessionWorkers::user() const {
    auto c = m_server->login("user");
    if (!c)
        qFatal("the test user could not log in");
    c->setTransactionMethods({names::method::BeginTruns},
                             {names::method::CommitTrans, names::method::RollbackTrans});
    return c;
}

QVector<qint64> tst_SessionWorkers::appended() const {
    QVector<qint64> out;
    const qint64 n = m_server->scalar("SELECT COUNT(*) FROM t_seq").toInt();
    for (qint64 i = 0; i < n; ++i)
        out << m_server->scalar("SELECT n FROM t_seq ORDER BY rowid LIMIT 1 OFFSET ?", {Value(i)}).toInt();
    return out;
}

// Catches sessions bound to workers for good: with ten times more sessions than workers, each calling and
// writing in turn, one left without a worker would never be answered and its writes would be missing.
void tst_SessionWorkers::moreSessionsThanWorkersAreAllAnswered() {
    constexpr int Clients = 10 * Workers;
    constexpr int Rounds = 5;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < Clients; ++i)
        threads.emplace_back([&, i] {
            try {
                auto c = user();
                for (int r = 0; r < Rounds; ++r) {
                    if (c->call("Test_Echo", {i}).toInt() != i)
                        ++failures;
                    c->call("Test_Append", {i});
                }
            } catch (const Error&) {
                ++failures;
            }
        });
    for (std::thread& t : threads)
        t.join();
    QCOMPARE(failures.load(), 0);
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM t_seq").toInt(), qint64(Clients * Rounds));
    QCOMPARE(m_server->scalar("SELECT COUNT(DISTINCT n) FROM t_seq").toInt(), qint64(Clients));
}

// Catches a session whose requests run side by side or overtake one another: a client that sends reads
// and writes without waiting must get each answer, in the order it asked, and the writes in that order.
void tst_SessionWorkers::pipelinedRequestsAreAnsweredInTheirOrder() {
    RawPeer peer(m_server->port());
    QVERIFY(peer.connected());
    QVERIFY(peer.login("user", "user"));
    QByteArray frames;
    QVector<quint64> ids;
    constexpr int Requests = 30;
    for (int i = 0; i < Requests; ++i) {
        net::Request r;
        r.id = 100 + i;
        r.op = net::RequestOp::Call;
        r.object = names::MainObject;
        r.name = i % 3 == 0 ? QStringLiteral("Test_Append") : QStringLiteral("Test_Echo");
        r.args = {Value(qint64(i))};
        frames += net::frame(net::encodeRequest(r));
        ids << r.id;
    }
    peer.write(frames);
    QVector<quint64> answered;
    for (int i = 0; i < Requests; ++i) {
        const net::Reply r = peer.next();
        QCOMPARE(r.kind, net::Reply::Kind::Done);
        QCOMPARE(r.result.toInt(), qint64(r.id - 100));
        answered << r.id;
    }
    QCOMPARE(answered, ids);
    QVector<qint64> writes;
    for (int i = 0; i < Requests; i += 3)
        writes << i;
    QCOMPARE(appended(), writes);
}

// Catches a long call that holds the others up: while one session's call keeps a worker, other sessions
// read, write and log in.
void tst_SessionWorkers::slowCallDoesNotHoldTheOtherSessions() {
    auto other = user();
    m_latch->close();
    std::atomic<qint64> slowResult{0};
    std::thread slow([&] { slowResult = user()->call("Test_Wait").toInt(); });
    QTRY_COMPARE_WITH_TIMEOUT(m_latch->inside.load(), 1, WaitMs);
    QCOMPARE(other->call("Test_Echo", {7}).toInt(), qint64(7));
    QCOMPARE(other->call("Test_Append", {8}).toInt(), qint64(8));
    QCOMPARE(user()->call("Test_Echo", {9}).toInt(), qint64(9));
    QCOMPARE(m_latch->inside.load(), 1);
    m_latch->release();
    slow.join();
    QCOMPARE(slowResult.load(), qint64(1));
}

// Catches a session that goes before its request is done, or a request that keeps what its session held
// after the client went: the client vanishes while its call runs inside its held transaction; the call
// ends, the transaction rolls back, the connection and the write turn go back.
void tst_SessionWorkers::droppedClientMidRequestFreesWhatItHeld() {
    auto peer = std::make_unique<RawPeer>(m_server->port());
    QVERIFY(peer->login("user", "user"));
    peer->send(net::RequestOp::Call, names::method::BeginTruns);
    QCOMPARE(peer->next().kind, net::Reply::Kind::Done);
    peer->send(net::RequestOp::Call, "Test_Append", {Value(qint64(5))});
    QCOMPARE(peer->next().result.toInt(), qint64(5));
    m_latch->close();
    peer->send(net::RequestOp::Call, "Test_Wait");
    QTRY_COMPARE_WITH_TIMEOUT(m_latch->inside.load(), 1, WaitMs);
    peer->socket().abort();
    peer.reset();
    m_latch->release();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->sessionCount(), 0, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->connections().lent(), 0, WaitMs);
    QCOMPARE(appended(), QVector<qint64>());
    QCOMPARE(user()->call("Test_Append", {6}).toInt(), qint64(6));
    QCOMPARE(appended(), QVector<qint64>{6});
}

// Catches writes that take their turn in another order than they asked for it, or that keep a worker
// while they wait: with more writers in line than workers, a read still goes through, and the writes land
// in the order they came once the turn is free.
void tst_SessionWorkers::writesWaitingForTheirTurnGoInTheOrderTheyCame() {
    auto holder = user();
    holder->call(names::method::BeginTruns);
    holder->call("Test_Append", {0});
    constexpr int Writers = 3 * Workers;
    std::vector<std::unique_ptr<RawPeer>> writers;
    for (int i = 1; i <= Writers; ++i) {
        writers.push_back(std::make_unique<RawPeer>(m_server->port()));
        QVERIFY(writers.back()->login("user", "user"));
        writers.back()->send(net::RequestOp::Call, "Test_Append", {Value(qint64(i))});
        QTRY_COMPARE_WITH_TIMEOUT(m_server->writeGate().waiting(), i, WaitMs);
    }
    QCOMPARE(user()->call("Test_Echo", {1}).toInt(), qint64(1));
    holder->call(names::method::CommitTrans);
    for (int i = 1; i <= Writers; ++i) {
        const net::Reply r = writers[size_t(i - 1)]->next();
        QCOMPARE(r.kind, net::Reply::Kind::Done);
        QCOMPARE(r.result.toInt(), qint64(i));
    }
    QCOMPARE(appended(), (QVector<qint64>{0, 1, 2, 3, 4, 5, 6}));
}

// Catches workers held by clients that stop reading a streamed answer: with as many such clients as
// workers, each paused answer keeps its worker waiting, and without lending its place the others' calls
// would wait until the slow clients were dropped.
void tst_SessionWorkers::clientsSlowToReadDoNotHoldTheWorkers() {
    const qint64 pausedBefore = m_server->counters().sendPauses.load();
    std::vector<std::unique_ptr<RawPeer>> slow;
    for (int i = 0; i < Workers; ++i) {
        slow.push_back(std::make_unique<RawPeer>(m_server->port(), true));
        QVERIFY(slow.back()->login("user", "user"));
        slow.back()->send(net::RequestOp::Open, QStringLiteral("dsTestWide"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_server->counters().sendPauses.load() >= pausedBefore + Workers, WaitMs);
    auto other = user();
    QCOMPARE(other->call("Test_Echo", {3}).toInt(), qint64(3));
    QCOMPARE(other->call("Test_Append", {4}).toInt(), qint64(4));
    QCOMPARE(m_server->counters().slowClientsDropped.load(), qint64(0));
    for (auto& peer : slow)
        peer->socket().abort();
}

// Catches a group whose failing write takes the others' work with it, or leaves its own row behind: writes
// in line behind a held transaction share one commit once it ends; the one that fails after writing is
// answered with its error and leaves nothing, the others are kept and answered.
void tst_SessionWorkers::failingWriteOfAGroupTakesBackOnlyItsOwn() {
    auto holder = user();
    holder->call(names::method::BeginTruns);
    const QStringList methods{"Test_Append", "Test_AppendFail", "Test_Append"};
    std::vector<std::unique_ptr<RawPeer>> writers;
    for (int i = 1; i <= methods.size(); ++i) {
        writers.push_back(std::make_unique<RawPeer>(m_server->port()));
        QVERIFY(writers.back()->login("user", "user"));
        writers.back()->send(net::RequestOp::Call, methods[i - 1], {Value(qint64(i))});
        QTRY_COMPARE_WITH_TIMEOUT(m_server->writeGate().waiting(), i, WaitMs);
    }
    const WriteGroup::Use before = m_server->writeGroup().use();
    holder->call(names::method::CommitTrans);
    const net::Reply first = writers[0]->next();
    const net::Reply failed = writers[1]->next();
    const net::Reply last = writers[2]->next();
    QCOMPARE(first.kind, net::Reply::Kind::Done);
    QCOMPARE(first.result.toInt(), qint64(1));
    QCOMPARE(failed.kind, net::Reply::Kind::Error);
    QCOMPARE(failed.errorMessage, RefusedText);
    QCOMPARE(last.kind, net::Reply::Kind::Done);
    QCOMPARE(last.result.toInt(), qint64(3));
    QCOMPARE(appended(), (QVector<qint64>{1, 3}));
    const WriteGroup::Use after = m_server->writeGroup().use();
    QCOMPARE(after.groups - before.groups, qint64(1));
    QCOMPARE(after.writes - before.writes, qint64(3));
}

// Catches an answer sent before the write it reports is committed: the first write of a group is done
// while the second still runs, and neither its row nor its answer may be seen until the group commits.
void tst_SessionWorkers::answersOfAGroupLeaveOnlyOnceItCommits() {
    auto holder = user();
    holder->call(names::method::BeginTruns);
    RawPeer first(m_server->port());
    RawPeer second(m_server->port());
    QVERIFY(first.login("user", "user"));
    QVERIFY(second.login("user", "user"));
    first.send(net::RequestOp::Call, "Test_Append", {Value(qint64(1))});
    QTRY_COMPARE_WITH_TIMEOUT(m_server->writeGate().waiting(), 1, WaitMs);
    m_latch->close();
    second.send(net::RequestOp::Call, "Test_AppendWait", {Value(qint64(2))});
    QTRY_COMPARE_WITH_TIMEOUT(m_server->writeGate().waiting(), 2, WaitMs);
    holder->call(names::method::CommitTrans);
    QTRY_COMPARE_WITH_TIMEOUT(m_latch->inside.load(), 1, WaitMs);
    QCOMPARE(appended(), QVector<qint64>());
    // A round trip through the server meanwhile: an answer already on its way would have come by now.
    QCOMPARE(user()->call("Test_Echo", {7}).toInt(), qint64(7));
    first.socket().waitForReadyRead(0);
    QCOMPARE(first.socket().bytesAvailable(), qint64(0));
    m_latch->release();
    const net::Reply r1 = first.next();
    const net::Reply r2 = second.next();
    QCOMPARE(r1.kind, net::Reply::Kind::Done);
    QCOMPARE(r1.result.toInt(), qint64(1));
    QCOMPARE(r2.kind, net::Reply::Kind::Done);
    QCOMPARE(r2.result.toInt(), qint64(2));
    QCOMPARE(appended(), (QVector<qint64>{1, 2}));
}

RAVEL_TEST_GUILESS_MAIN(tst_SessionWorkers)

} // namespace tst_sessionworkers

#include "tst_sessionworkers.moc"
