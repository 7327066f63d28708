#include "server/db/ConnectionPool.h"
#include "server/db/Database.h"
#include "server/db/DbError.h"
#include "server/db/Transaction.h"
#include "server/db/WalCheckpointer.h"
#include "server/db/WriteGate.h"
#include "server/db/WriteGroup.h"
#include "tests/support/TestMain.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <thread>
#include <vector>

namespace tst_db_writegate {

using namespace ravel;
using namespace ravel::server;

// Connections of one process on one file, each writing through the shared gate. A waiter blocked for good
// shows as a failure after this long; no speed is asserted.

constexpr int HangMs = 10000;

// A writer on a thread of its own, on its own connection, as each session is.
class GateWriter {
public:
    GateWriter(const QString& path, WriteGate& gate, int busyMs, int value) {
        m_thread = std::thread([=, this, &gate] {
            try {
                Database db;
                db.open(path);
                db.setBusyTimeout(busyMs);
                db.setWriteGate(&gate);
                Transaction t(db);
                db.execute("INSERT INTO t (x) VALUES (?)", {value});
                t.commit();
            } catch (const DbError& e) {
                m_code = e.code();
            }
        });
    }
    ~GateWriter() { join(); }
    GateWriter(const GateWriter&) = delete;
    GateWriter& operator=(const GateWriter&) = delete;
    // SQLITE_OK when its row went in.
    int join() {
        if (m_thread.joinable())
            m_thread.join();
        return m_code;
    }

private:
    std::thread m_thread;
    int m_code = SQLITE_OK;
};

// The order writers were let in, noted from any thread.
class Arrivals {
public:
    void note(const QString& who) {
        std::lock_guard lock(m_mutex);
        m_order << who;
    }
    QStringList order() const {
        std::lock_guard lock(m_mutex);
        return m_order;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_order;
};

class TestDbWriteGate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void writersGoInTheOrderTheyCame();
    void waiterThatGivesUpLetsTheNextThrough();
    void ticketsAndWaitingThreadsShareOneLine();
    void turnPassedWithinOnlyToAJoiningWriterNextInLine();
    void writerGivenTheTurnByAGroupsCommitFindsItClosed();
    void innerLevelsKeepTheTurn();
    void everyEndOfTheOuterLevelGivesTheTurnBack_data();
    void everyEndOfTheOuterLevelGivesTheTurnBack();
    void lockOfAnotherProcessStillEndsTheWait();
    void commitsLeaveTheLogToTheCheckpointer();
    void checkpointerKeepsTheLogShort();
    void checkpointerRestartsALogReadersKeptLong();
    void longLogFileIsCutBackOnceWritersPause();

private:
    // One row a transaction, as the sessions' one-row writes go.
    void commitRow(qint64 x) {
        Transaction t(*m_holder);
        m_holder->execute("INSERT INTO t (x) VALUES (?)", {x});
        t.commit();
    }
    QVector<qint64> values() {
        QVector<qint64> out;
        for (const Row& r : m_holder->query("SELECT x FROM t ORDER BY rowid"))
            out << r[0].toInt();
        return out;
    }
    // A connection that passes the gate at once or fails: the turn is free when it writes.
    bool turnIsFree() {
        Database db;
        db.open(m_path);
        db.setBusyTimeout(0);
        db.setWriteGate(m_gate.get());
        try {
            Transaction t(db);
            t.commit();
        } catch (const DbError&) {
            return false;
        }
        return true;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::unique_ptr<WriteGate> m_gate;
    std::unique_ptr<Database> m_holder;
};

void TestDbWriteGate::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath("gate.db");
    m_gate = std::make_unique<WriteGate>();
    m_holder = std::make_unique<Database>();
    m_holder->open(m_path);
    m_holder->exec("CREATE TABLE t (x INTEGER)");
    m_holder->setWriteGate(m_gate.get());
}

void TestDbWriteGate::cleanup() {
    m_holder.reset();
    m_gate.reset();
    m_dir.reset();
}

// Catches writers let in by whoever polls first (SQLite's busy handler): each waits behind those that came
// before it, so the rows go in as the writers arrived.
void TestDbWriteGate::writersGoInTheOrderTheyCame() {
    m_holder->begin();
    m_holder->execute("INSERT INTO t (x) VALUES (0)");
    std::vector<std::unique_ptr<GateWriter>> writers;
    for (int i = 1; i <= 6; ++i) {
        writers.push_back(std::make_unique<GateWriter>(m_path, *m_gate, HangMs, i));
        QTRY_COMPARE_WITH_TIMEOUT(m_gate->waiting(), i, HangMs);
    }
    m_holder->commit();
    for (auto& w : writers)
        QCOMPARE(w->join(), SQLITE_OK);
    QCOMPARE(values(), (QVector<qint64>{0, 1, 2, 3, 4, 5, 6}));
    QCOMPARE(m_gate->waiting(), 0);
}

// Catches a waiter that times out and leaves its place in the queue behind: the writer after it would wait
// for a turn nobody takes.
void TestDbWriteGate::waiterThatGivesUpLetsTheNextThrough() {
    m_holder->begin();
    // Patient long enough for the next writer's thread to start and get in line behind it on a busy host.
    GateWriter impatient(m_path, *m_gate, 3000, 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_gate->waiting(), 1, HangMs);
    GateWriter patient(m_path, *m_gate, HangMs, 2);
    QTRY_COMPARE_WITH_TIMEOUT(m_gate->waiting(), 2, HangMs);
    QCOMPARE(impatient.join(), SQLITE_BUSY);
    QCOMPARE(m_gate->waiting(), 1);
    m_holder->commit();
    QCOMPARE(patient.join(), SQLITE_OK);
    QCOMPARE(values(), (QVector<qint64>{2}));
    QVERIFY(turnIsFree());
}

// Catches tickets (writers that wait holding no thread) kept in a line of their own, or a ticket taken out
// of the line (its time-out) that still gets the turn: threads and tickets are let in as they came, and a
// withdrawn ticket is passed over.
void TestDbWriteGate::ticketsAndWaitingThreadsShareOneLine() {
    WriteGate gate;
    QVERIFY(gate.enter(0));
    Arrivals arrivals;
    WriteGate::Ticket first;
    WriteGate::Ticket dropped;
    WriteGate::Ticket last;
    QVERIFY(!gate.enterOrQueue(first, [&] { arrivals.note("first"); }));
    std::thread thread([&] {
        if (gate.enter(HangMs))
            arrivals.note("thread");
    });
    QTRY_COMPARE_WITH_TIMEOUT(gate.waiting(), 2, HangMs);
    QVERIFY(!gate.enterOrQueue(dropped, [&] { arrivals.note("dropped"); }));
    QVERIFY(!gate.enterOrQueue(last, [&] { arrivals.note("last"); }));
    QVERIFY(gate.withdraw(dropped));
    QVERIFY(!gate.withdraw(dropped));
    QCOMPARE(gate.waiting(), 3);
    gate.leave(); // to first
    QTRY_COMPARE_WITH_TIMEOUT(arrivals.order().size(), 1, HangMs);
    QVERIFY(!gate.withdraw(first));
    gate.leave(); // to the thread
    thread.join();
    gate.leave(); // to last
    QCOMPARE(arrivals.order(), (QStringList{"first", "thread", "last"}));
    gate.leave();
    QCOMPARE(gate.waiting(), 0);
    QVERIFY(gate.enter(0));
    gate.leave();
}

// Catches a turn handed inside the holder's transaction to a writer that must have one of its own (a
// thread waiting, a ticket that does not join) or to a joining one further back, overtaking those before
// it: only the joining writer next in line gets it, and each hand-over counts as a turn.
void TestDbWriteGate::turnPassedWithinOnlyToAJoiningWriterNextInLine() {
    WriteGate gate;
    QVERIFY(gate.enter(0));
    QVERIFY(!gate.passWithin());
    Arrivals arrivals;
    WriteGate::Ticket joining;
    WriteGate::Ticket alone;
    WriteGate::Ticket joiningLast;
    QVERIFY(!gate.enterOrQueue(
        joining, [&] { arrivals.note("joining"); }, true));
    std::thread thread([&] {
        if (gate.enter(HangMs))
            arrivals.note("thread");
    });
    QTRY_COMPARE_WITH_TIMEOUT(gate.waiting(), 2, HangMs);
    QVERIFY(!gate.enterOrQueue(
        alone, [&] { arrivals.note("alone"); }, false));
    QVERIFY(!gate.enterOrQueue(
        joiningLast, [&] { arrivals.note("joiningLast"); }, true));
    QVERIFY(gate.passWithin());
    QCOMPARE(arrivals.order(), QStringList{"joining"});
    QVERIFY(!gate.passWithin()); // the thread is next
    QCOMPARE(gate.waiting(), 3);
    gate.leave(); // to the thread
    thread.join();
    QVERIFY(!gate.passWithin()); // the ticket that does not join is next
    gate.leave();                // to it
    QVERIFY(gate.passWithin());  // to the last, which joins
    QCOMPARE(arrivals.order(), (QStringList{"joining", "thread", "alone", "joiningLast"}));
    QCOMPARE(gate.waiting(), 0);
    gate.leave();
    QCOMPARE(gate.use().turns, qint64(5));
    QVERIFY(gate.enter(0));
    gate.leave();
}

// Catches a group still open while its commit gives the turn on: the next writer would take the group's
// connection, its transaction just ended, for its own and write outside the gate. It finds no group to join
// and may open its own; the group's write is committed, and told so, by then.
void TestDbWriteGate::writerGivenTheTurnByAGroupsCommitFindsItClosed() {
    ConnectionPool pool({.path = m_path, .size = 2, .busyTimeoutMs = HangMs, .gate = m_gate.get()});
    WriteGroup group(*m_gate, 4);
    QVERIFY(m_gate->enter(0));
    bool mayOpen = false;
    ConnectionPool::Lease lease = group.join(&mayOpen);
    QVERIFY(!lease);
    QVERIFY(mayOpen);
    lease = pool.borrow(HangMs);
    lease->adoptGateTurn(0);
    group.begin(*lease);
    lease->execute("INSERT INTO t (x) VALUES (1)");
    WriteGate::Ticket next;
    bool nextJoined = true;
    bool nextMayOpen = false;
    QVector<qint64> seenByNext;
    QVERIFY(!m_gate->enterOrQueue(
        next,
        [&] {
            nextJoined = bool(group.join(&nextMayOpen));
            seenByNext = values();
        },
        false));
    int told = 0;
    bool failed = true;
    group.put(std::move(lease), [&](const std::exception_ptr& f) {
        ++told;
        failed = bool(f);
    });
    group.next();
    QCOMPARE(told, 1);
    QVERIFY(!failed);
    QVERIFY(!nextJoined);
    QVERIFY(nextMayOpen);
    QCOMPARE(seenByNext, QVector<qint64>{1});
    m_gate->leave();
    QCOMPARE(group.use().groups, qint64(1));
    QVERIFY(turnIsFree());
}

// Catches a savepoint's end taken for the transaction's: the turn is held until the outermost level ends.
void TestDbWriteGate::innerLevelsKeepTheTurn() {
    m_holder->begin();
    m_holder->begin();
    {
        Transaction inner(*m_holder);
        inner.commit();
    }
    m_holder->commit();
    QVERIFY(!turnIsFree());
    m_holder->rollback();
    QVERIFY(turnIsFree());
}

void TestDbWriteGate::everyEndOfTheOuterLevelGivesTheTurnBack_data() {
    QTest::addColumn<std::function<void(Database&)>>("write");
    using W = std::function<void(Database&)>;
    QTest::newRow("guard committed") << W([](Database& db) {
        Transaction t(db);
        db.execute("INSERT INTO t (x) VALUES (1)");
        t.commit();
    });
    QTest::newRow("guard rolled back") << W([](Database& db) {
        Transaction t(db);
        db.execute("INSERT INTO t (x) VALUES (1)");
        t.rollback();
    });
    QTest::newRow("guard left by an exception") << W([](Database& db) {
        try {
            Transaction t(db);
            db.execute("INSERT INTO nowhere (x) VALUES (1)");
        } catch (const DbError&) {
        }
    });
    QTest::newRow("held levels committed") << W([](Database& db) {
        db.begin();
        db.begin();
        db.commit();
        db.commit();
    });
    QTest::newRow("held level rolled back") << W([](Database& db) {
        db.begin();
        db.rollback();
    });
    QTest::newRow("every level rolled back at once") << W([](Database& db) {
        db.begin();
        db.begin();
        db.rollbackAll();
    });
    QTest::newRow("connection closed") << W([](Database& db) {
        db.begin();
        db.close();
    });
    QTest::newRow("script that commits") << W([](Database& db) {
        db.begin();
        db.exec("INSERT INTO t (x) VALUES (1); COMMIT");
    });
    QTest::newRow("rolled back behind the levels' back") << W([](Database& db) {
        db.begin();
        db.prepare("ROLLBACK").exec();
    });
}

// Catches a way of ending a transaction that keeps the turn: every other writer of the server would then
// wait out its time-out and fail.
void TestDbWriteGate::everyEndOfTheOuterLevelGivesTheTurnBack() {
    QFETCH(std::function<void(Database&)>, write);
    write(*m_holder);
    QVERIFY(turnIsFree());
    QCOMPARE(m_gate->waiting(), 0);
}

// Another process on the file is not in the gate: SQLite's lock still bounds the wait by the same time-out,
// answered as busy, and the turn taken for it is given back.
void TestDbWriteGate::lockOfAnotherProcessStillEndsTheWait() {
    Database outsider;
    outsider.open(m_path);
    outsider.exec("BEGIN IMMEDIATE");
    m_holder->setBusyTimeout(100);
    try {
        Transaction t(*m_holder);
        QFAIL("a write went through another process's lock");
    } catch (const DbError& e) {
        QCOMPARE(e.code(), SQLITE_BUSY);
    }
    outsider.exec("ROLLBACK");
    QVERIFY(turnIsFree());
}

// Catches a commit that still copies the log into the file itself (SQLite's own hook, at 1000 pages): its
// writer would hold the turn through the copy and the file's sync while every other writer waits.
void TestDbWriteGate::commitsLeaveTheLogToTheCheckpointer() {
    WalCheckpointer never(m_path, 1000000);
    m_holder->setCheckpointer(&never);
    constexpr int Commits = 1200;
    for (int i = 0; i < Commits; ++i)
        commitRow(i);
    QVERIFY2(never.lastLogPages() >= Commits, qPrintable(QString::number(never.lastLogPages())));
    QCOMPARE(never.runs(), 0);
    m_holder->setCheckpointer(nullptr);
}

// Catches a checkpointer that is asked and copies nothing, or is never asked: the log would grow with every
// commit. Once a checkpoint has copied it all, the next commit starts the log again from its beginning.
void TestDbWriteGate::checkpointerKeepsTheLogShort() {
    constexpr int Limit = 50;
    WalCheckpointer checkpointer(m_path, Limit);
    m_holder->setCheckpointer(&checkpointer);
    qint64 written = 0;
    while (checkpointer.runs() == 0 && written < 5 * Limit)
        commitRow(++written);
    QTRY_VERIFY_WITH_TIMEOUT(checkpointer.runs() > 0, HangMs);
    const auto restarted = [&] {
        commitRow(++written);
        return checkpointer.lastLogPages() < Limit;
    };
    QTRY_VERIFY_WITH_TIMEOUT(restarted(), HangMs);
    m_holder->setCheckpointer(nullptr);
    Database reader;
    reader.open(m_path);
    QCOMPARE(reader.scalar("SELECT COUNT(*) FROM t").toInt(), written);
    QCOMPARE(reader.scalar("SELECT SUM(x) FROM t").toInt(), written * (written + 1) / 2);
}

// Catches a log that only grows while every passive checkpoint finds a reader on an older snapshot (under
// writes that never pause there always is one): past its restart limit the checkpointer takes the writers'
// turn, waits for that reader and starts the log again, losing no row. The file is not cut back under the
// turn (writers would wait through the file system's work): the next commit writes from its beginning.
void TestDbWriteGate::checkpointerRestartsALogReadersKeptLong() {
    constexpr int Limit = 20;
    WalCheckpointer checkpointer(m_path, Limit, 3 * Limit, std::chrono::milliseconds(HangMs));
    checkpointer.setGate(m_gate.get(), HangMs);
    Database reader;
    reader.open(m_path);
    reader.exec(QStringLiteral("BEGIN")); // a read snapshot, taken by its first read
    const int before = reader.scalar("SELECT COUNT(*) FROM t").toInt();
    m_holder->setCheckpointer(&checkpointer);
    // The writes stop at the commit that brings the log to the restart limit: the restart that commit asks
    // for holds the writers' turn while it waits for the reader, and this thread is that reader.
    qint64 written = 0;
    while (checkpointer.lastLogPages() < 3 * Limit)
        commitRow(++written);
    QTRY_VERIFY_WITH_TIMEOUT(checkpointer.runs() > 0, HangMs);
    QCOMPARE(checkpointer.restarts(), 0);
    // The reader's snapshot still holds: it sees none of the rows written since it began.
    QCOMPARE(reader.scalar("SELECT COUNT(*) FROM t").toInt(), before);
    reader.exec(QStringLiteral("COMMIT"));
    // At least one: a restart asked for twice while the reader held it may run twice on a busy machine.
    QTRY_VERIFY_WITH_TIMEOUT(checkpointer.restarts() >= 1, HangMs);
    const QString log = m_path + QStringLiteral("-wal");
    const qint64 longFile = QFileInfo(log).size();
    QVERIFY(longFile > 0);
    commitRow(++written);
    QVERIFY2(checkpointer.lastLogPages() < Limit, qPrintable(QString::number(checkpointer.lastLogPages())));
    QCOMPARE(QFileInfo(log).size(), longFile);
    QCOMPARE(checkpointer.truncations(), 0);
    m_holder->setCheckpointer(nullptr);
    QCOMPARE(reader.scalar("SELECT COUNT(*) FROM t").toInt(), written);
    QCOMPARE(reader.scalar("SELECT SUM(x) FROM t").toInt(), written * (written + 1) / 2);
    QVERIFY(turnIsFree());
}

// Catches a file left long for good after a restart, and one cut back while a writer holds the turn: once
// no writer has come for the quiet time the checkpointer empties the file, and not before.
void TestDbWriteGate::longLogFileIsCutBackOnceWritersPause() {
    constexpr int Limit = 20;
    constexpr std::chrono::milliseconds Quiet(1000);
    WalCheckpointer checkpointer(m_path, Limit, 3 * Limit, Quiet);
    checkpointer.setGate(m_gate.get(), HangMs);
    m_holder->setCheckpointer(&checkpointer);
    Database reader; // keeps every passive checkpoint short of the log's end
    reader.open(m_path);
    reader.exec(QStringLiteral("BEGIN"));
    reader.scalar("SELECT COUNT(*) FROM t");
    qint64 written = 0;
    while (checkpointer.lastLogPages() < 3 * Limit)
        commitRow(++written);
    reader.exec(QStringLiteral("COMMIT"));
    QTRY_VERIFY_WITH_TIMEOUT(checkpointer.restarts() >= 1, HangMs);
    // A writer holds the turn past the quiet time: the file is not cut back under it.
    m_holder->begin();
    m_holder->execute("INSERT INTO t (x) VALUES (-1)");
    QTest::qWait(static_cast<int>(2 * Quiet.count()));
    QCOMPARE(checkpointer.truncations(), 0);
    const QString log = m_path + QStringLiteral("-wal");
    QVERIFY(QFileInfo(log).size() > 0);
    m_holder->commit();
    QTRY_COMPARE_WITH_TIMEOUT(checkpointer.truncations(), 1, HangMs);
    QCOMPARE(QFileInfo(log).size(), 0);
    m_holder->setCheckpointer(nullptr);
    QCOMPARE(reader.scalar("SELECT COUNT(*) FROM t").toInt(), written + 1);
    QCOMPARE(reader.scalar("SELECT SUM(x) FROM t").toInt(), written * (written + 1) / 2 - 1);
    QVERIFY(turnIsFree());
}

RAVEL_TEST_GUILESS_MAIN(TestDbWriteGate)

} // namespace tst_db_writegate

#include "tst_db_writegate.moc"
