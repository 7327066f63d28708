#include "common/Names.h"
#include "server/db/ConnectionPool.h"
#include "server/db/DbError.h"
#include "server/db/KeptMap.h"
#include "server/db/Transaction.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/connection/Session.h"
#include "tests/support/OpSaveFixture.h"
#include "tests/support/TestMain.h"

#include <QtTest>
#include <atomic>
#include <sqlite3.h>
#include <thread>

namespace tst_connpool {

using namespace ravel;
using namespace ravel::server;
using Fx = test::OpSaveFixture;

// A fault shows as a failure after this long instead of a hang; no speed is asserted.
constexpr int BusyMs = 3000;

// A counter to add to and read, and a write that fails after it wrote.
void addPoolProbe(ServiceRegistry& reg) {
    reg.addMethod({.name = "Test_Add",
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler =
                       [](Session& s, QVector<Value>& a) {
                           s.db().execute("UPDATE t_count SET n = n + ?", {a[0]});
                           return Value(1);
                       },
                   .access = Access::own()});
    reg.addMethod(
        {.name = "Test_Read",
         .handler = [](Session& s, QVector<Value>&) { return s.db().scalar("SELECT n FROM t_count"); },
         .access = Access::read()});
    reg.addMethod({.name = "Test_WriteFail",
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = [](Session& s, QVector<Value>& a) -> Value {
                       s.db().execute("UPDATE t_count SET n = n + ?", {a[0]});
                       throw ServerFault(QStringLiteral("не вышло"));
                   },
                   .access = Access::own()});
}

class tst_ConnPool : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void borrowersWaitInTurnAndFindNothingLeftOpen();
    void keptValuesFollowTheLevels();
    void sessionsSharingOneConnectionKeepTheirOwnReads();
    void failedRequestGivesItsConnectionBackRolledBack();
    void writersWaitingForTheirTurnHoldNoConnection();
    void moreClientsThanConnectionsAllGetThrough();
    void droppedClientGivesItsConnectionBack();

private:
    // The operations' fixture on a server of that many connections, with the probe's counter.
    void start(int connections);
    std::unique_ptr<SocketConnection> admin() const;
    qint64 counter() const { return fx.count("SELECT n FROM t_count"); }
    const ConnectionPool& pool() const { return fx.server->connections(); }

    Fx fx;
};

void tst_ConnPool::start(int connections) {
    fx.start([connections](AppServer::Options& o) {
        o.transactions.connections = connections;
        o.transactions.busyTimeoutMs = BusyMs;
        o.extraMain = addPoolProbe;
    });
    fx.server->exec("CREATE TABLE t_count (n INTEGER NOT NULL); INSERT INTO t_count VALUES (0)");
}

std::unique_ptr<SocketConnection> tst_ConnPool::admin() const {
    auto c = fx.admin();
    c->setTransactionMethods({names::method::BeginTruns},
                             {names::method::CommitTrans, names::method::RollbackTrans});
    return c;
}

void tst_ConnPool::cleanup() {
    fx.server.reset();
}

// Catches a pool that lends one connection twice, lets a late borrower overtake, or lends a connection
// with its last borrower's transaction still open.
void tst_ConnPool::borrowersWaitInTurnAndFindNothingLeftOpen() {
    QTemporaryDir dir;
    ConnectionPool pool({.path = dir.filePath("pool.db"), .size = 1});
    ConnectionPool::Lease first = pool.borrow(BusyMs);
    first->exec("CREATE TABLE t (v INTEGER)");
    first->begin();
    first->execute("INSERT INTO t VALUES (1)");

    try {
        pool.borrow(50);
        QFAIL("a second connection was lent beyond the bound");
    } catch (const DbError& e) {
        QCOMPARE(e.code(), SQLITE_BUSY);
    }
    std::atomic<bool> inTransaction{true};
    std::atomic<qint64> rows{-1};
    std::thread waiter([&] {
        ConnectionPool::Lease next = pool.borrow(BusyMs);
        inTransaction = next->inTransaction();
        rows = next->scalar("SELECT COUNT(*) FROM t").toInt();
    });
    first.reset();
    waiter.join();
    QVERIFY(!inTransaction);
    QCOMPARE(rows.load(), qint64(0));
    QCOMPARE(pool.opened(), 1);
    QCOMPARE(pool.lent(), 0);
}

// Catches values a session keeps beside its connection that outlive the level that set them: a savepoint
// rolled back, a whole rollback, the session's levels dropped at once.
void tst_ConnPool::keptValuesFollowTheLevels() {
    Database db;
    db.open(":memory:");
    KeptMap kept;
    db.setLevelListener([&](Database::LevelEvent e) { kept.onLevel(e); });
    kept.set(1, 10); // outside any level: kept at once
    {
        Transaction outer(db);
        kept.set(1, 20);
        {
            Transaction inner(db);
            kept.set(1, 30);
            kept.set(2, 30);
        } // rolled back
        QCOMPARE(kept.value(1), std::optional<qint64>(20));
        QCOMPARE(kept.value(2), std::nullopt);
        Transaction released(db);
        kept.set(3, 40);
        released.commit();
        outer.commit();
    }
    QCOMPARE(kept.value(1), std::optional<qint64>(20));
    QCOMPARE(kept.value(3), std::optional<qint64>(40));
    {
        Transaction lost(db);
        kept.set(1, 50);
    }
    QCOMPARE(kept.value(1), std::optional<qint64>(20));
    db.begin();
    db.begin();
    kept.set(1, 60);
    kept.set(4, 60);
    db.rollbackAll();
    QCOMPARE(kept.value(1), std::optional<qint64>(20));
    QCOMPARE(kept.value(4), std::nullopt);
    QCOMPARE(kept.size(), 2);
}

// Catches a session's record of what it read kept on the connection instead of the session: two sessions
// on the server's one connection must each be judged by their own reads.
void tst_ConnPool::sessionsSharingOneConnectionKeepTheirOwnReads() {
    start(1);
    auto first = fx.admin();
    auto second = fx.login("user", "user");
    qint64 id = 0;
    QVector<Value> args;
    fx.saveOverSomeoneElses(*first, *second, id, args);
    if (QTest::currentTestFailed())
        return;
    ClientDataSet b;
    Fx::readHeader(b, *second, id);
    QCOMPARE(fx.edit(*second, id, args), qint64(1));
    // The first session's own save is what it last saw; the second one's came after it.
    args[28] = "Третий";
    QCOMPARE(fx.edit(*first, id, args), qint64(-2));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper = ? AND OpComment = 'Второй'", {id}),
             qint64(1));
    QCOMPARE(pool().opened(), 1);
}

// Catches a failed request whose connection goes back to the pool with its write open, or keeps the
// write turn: the next writer would find the row or wait out the busy time-out.
void tst_ConnPool::failedRequestGivesItsConnectionBackRolledBack() {
    start(1);
    auto a = admin();
    auto b = admin();
    QVERIFY_THROWS_EXCEPTION(Error, a->call("Test_WriteFail", {5}));
    // The answer leaves before the session gives its connection back.
    QTRY_COMPARE_WITH_TIMEOUT(pool().lent(), 0, BusyMs);
    QCOMPARE(b->call("Test_Add", {1}).toInt(), 1);
    QCOMPARE(counter(), qint64(1));
    QTRY_COMPARE_WITH_TIMEOUT(pool().lent(), 0, BusyMs);

    // Inside a held transaction the failed call takes back only itself; the transaction keeps its
    // connection until it ends.
    a->call(names::method::BeginTruns);
    QCOMPARE(a->call("Test_Add", {10}).toInt(), 1);
    QVERIFY_THROWS_EXCEPTION(Error, a->call("Test_WriteFail", {100}));
    QCOMPARE(pool().lent(), 1);
    a->call(names::method::CommitTrans);
    QTRY_COMPARE_WITH_TIMEOUT(pool().lent(), 0, BusyMs);
    QCOMPARE(counter(), qint64(11));
}

// Catches writers that borrow a connection before their turn: with a held transaction on one of two
// connections and a writer waiting behind it, a read would find no connection and wait out the busy
// time-out.
void tst_ConnPool::writersWaitingForTheirTurnHoldNoConnection() {
    start(2);
    auto holder = admin();
    holder->call(names::method::BeginTruns);
    holder->call("Test_Add", {1});
    QString writerError;
    std::thread writer([&] {
        try {
            admin()->call("Test_Add", {2});
        } catch (const Error& e) {
            writerError = e.message();
        }
    });
    QTRY_COMPARE_WITH_TIMEOUT(fx.server->writeGate().waiting(), 1, BusyMs);
    auto reader = admin();
    QCOMPARE(reader->call("Test_Read").toInt(), qint64(0));
    holder->call(names::method::CommitTrans);
    writer.join();
    QCOMPARE(writerError, QString());
    QCOMPARE(counter(), qint64(3));
}

// Catches a pool that lends past its bound, or loses a write, when many more clients than connections
// read and write at once: every write counts.
void tst_ConnPool::moreClientsThanConnectionsAllGetThrough() {
    start(2);
    constexpr int Clients = 8;
    constexpr int Rounds = 15;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int i = 0; i < Clients; ++i)
        threads.emplace_back([&] {
            try {
                auto c = admin();
                for (int r = 0; r < Rounds; ++r) {
                    c->call("Test_Add", {1});
                    c->call("Test_Read");
                }
            } catch (const Error&) {
                ++failures;
            }
        });
    for (std::thread& t : threads)
        t.join();
    QCOMPARE(failures.load(), 0);
    QCOMPARE(counter(), qint64(Clients * Rounds));
    QVERIFY(pool().opened() <= 2);
    QVERIFY(pool().peakWorking() <= 2);
    QTRY_COMPARE_WITH_TIMEOUT(pool().lent(), 0, BusyMs);
}

// Catches a session that vanishes with its held transaction's connection: the pool would shrink by one
// for good and the write turn stay taken.
void tst_ConnPool::droppedClientGivesItsConnectionBack() {
    start(2);
    auto gone = admin();
    gone->call(names::method::BeginTruns);
    gone->call("Test_Add", {7});
    QCOMPARE(pool().lent(), 1);
    gone.reset();
    QTRY_COMPARE_WITH_TIMEOUT(pool().lent(), 0, BusyMs);
    QCOMPARE(admin()->call("Test_Add", {1}).toInt(), 1);
    QCOMPARE(counter(), qint64(1));
}

RAVEL_TEST_GUILESS_MAIN(tst_ConnPool)

} // namespace tst_connpool

#include "tst_connpool.moc"
