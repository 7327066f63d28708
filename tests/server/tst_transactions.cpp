#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/connection/Session.h"
#include "tests/support/AnswerLosingProxy.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tst_transactions {

using namespace ravel;
using namespace ravel::server;

// What the test methods saw; shared with the server's threads. Outside the unnamed namespace: the test
// class holds one.
struct Probe {
    std::atomic<bool> loginInTransaction = false;
    std::atomic<int> failOnceRuns = 0;
};

// A hang shows as a failure after this long instead of the 60 s busy wait; no speed is asserted.
constexpr qint64 HangMs = 10000;

const QString LostText = QStringLiteral("Транзакция отменена сервером");

// A keyed write whose answer differs on every run (the new row's id, an output argument), a read of the
// committed rows, a write that fails on its first run, and a provider that takes packets.
void addProbeFamily(ServiceRegistry& reg, const std::shared_ptr<Probe>& probe) {
    reg.addMethod(
        {.name = "Test_Write",
         .minArgs = 2,
         .maxArgs = 2,
         .handler =
             [](Session& s, QVector<Value>& a) {
                 s.db().execute("INSERT INTO t_probe (v, id_User) VALUES (?, ?)", {a[0], s.userId()});
                 const qint64 id = s.db().lastInsertId();
                 a[1] = Value(QStringLiteral("строка %1").arg(id));
                 return Value(id);
             },
         .access = Access::own()});
    // Adds to the one counter and logs who added, in a write bracket of its own or the held transaction.
    reg.addMethod(
        {.name = "Test_Add",
         .minArgs = 2,
         .maxArgs = 2,
         .handler =
             [](Session& s, QVector<Value>& a) {
                 s.db().execute("UPDATE t_counter SET n = n + ?", {a[0]});
                 s.db().execute("INSERT INTO t_probe (v, id_User) VALUES (?, ?)", {a[1], s.userId()});
                 return Value(1);
             },
         .access = Access::own()});
    reg.addMethod(
        {.name = "Test_Count",
         .minArgs = 0,
         .maxArgs = 0,
         .handler = [](Session& s, QVector<Value>&) { return s.db().scalar("SELECT COUNT(*) FROM t_probe"); },
         .access = Access::read()});
    reg.addMethod({.name = "Test_FailOnce",
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler =
                       [probe](Session& s, QVector<Value>& a) {
                           s.db().execute("INSERT INTO t_probe (v) VALUES (?)", {a[0]});
                           if (probe->failOnceRuns++ == 0)
                               throw ServerFault(QStringLiteral("первый раз не вышло"));
                           return Value(1);
                       },
                   .access = Access::own()});
    // A batch that judges before it writes (no savepoint of its own in a held transaction): (text, where it
    // fails: 0 nowhere, 1 before its first row, 2 after it).
    reg.addMethod({.name = "Test_Batch",
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler =
                       [](Session& s, QVector<Value>& a) {
                           if (a[1].toInt() == 1)
                               throw ServerFault(QStringLiteral("строка пакета отвергнута"));
                           s.db().execute("INSERT INTO t_probe (v) VALUES (?)", {a[0]});
                           if (a[1].toInt() == 2)
                               throw ServerFault(QStringLiteral("вторая строка не записана"));
                           return Value(1);
                       },
                   .access = Access::own(),
                   .judgesBeforeWriting = true});
    ProviderDef rows;
    rows.name = "dsTestProbe";
    rows.open = [](Session&, Params&, RowSink& sink) {
        sink.fields({{"id", FieldType::Integer}, {"v", FieldType::String, 50}});
    };
    rows.apply = [](Session& s, const Params&, const ChangePacket& packet) {
        ApplyResult result;
        for (const RowChange& c : packet.changes) {
            s.db().execute("INSERT INTO t_probe (v) VALUES (?)", {c.newValues.value(1)});
            // The row as sent, the key filled in where it came empty.
            Row answer = c.newValues;
            if (answer.value(0).isNull())
                answer = {Value(s.db().lastInsertId()), c.newValues.value(1)};
            result.applied.append(answer);
        }
        return result;
    };
    rows.applyAccess = Access::own();
    reg.addProvider(rows);

    // The real login, watched: the session must run it outside any transaction.
    MethodDef login = *reg.method(names::method::DoLogin);
    login.handler = [probe, inner = login.handler](Session& s, QVector<Value>& a) {
        if (s.db().inTransaction())
            probe->loginInTransaction = true;
        Value answer = inner(s, a);
        if (s.db().inTransaction())
            probe->loginInTransaction = true;
        return answer;
    };
    reg.replaceMethod(login);
}

ChangePacket insertPacket(const QString& text) {
    ChangePacket p;
    p.fields = {{"id", FieldType::Integer}, {"v", FieldType::String, 50}};
    RowChange ins;
    ins.kind = RowChange::Kind::Insert;
    ins.newValues = {Value(), Value(text)};
    ins.changed = {false, true};
    p.changes = {ins};
    return p;
}

// As the client sets up its main connection: the connection counts the levels of its held transaction.
void knowTransactions(SocketConnection& c) {
    c.setTransactionMethods({names::method::BeginTruns},
                            {names::method::CommitTrans, names::method::RollbackTrans});
}

// A client on a thread of its own, so that the test's thread can watch the server while the client waits:
// connects, logs in and runs its work; what went wrong is kept as the server's error class and text.
class ClientThread {
public:
    ClientThread(const test::TestServer& server, const char* user,
                 std::function<void(SocketConnection&)> work)
        : m_thread([this, &server, user, work = std::move(work)] {
              try {
                  SocketConnection c(names::MainObject);
                  knowTransactions(c);
                  server.configure(c);
                  c.open();
                  if (c.call(names::method::DoLogin, {user, user}).toInt() != 1)
                      throw Error(QStringLiteral("login refused"));
                  work(c);
              } catch (const Error& e) {
                  m_error = e.className() + QStringLiteral(": ") + e.message();
              }
          }) {}
    ~ClientThread() { join(); }
    ClientThread(const ClientThread&) = delete;
    ClientThread& operator=(const ClientThread&) = delete;
    // Empty when the work went through.
    QString join() {
        if (m_thread.joinable())
            m_thread.join();
        return m_error;
    }

private:
    QString m_error;
    std::thread m_thread;
};

class tst_Transactions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void idleTransactionIsRolledBackAndReported_data();
    void idleTransactionIsRolledBackAndReported();
    void everyLostLevelIsOwed();
    void requestsKeepATransactionAlive();
    void readsDoNotKeepATransactionAlive();
    void transactionKeepingAWriterWaitingIsRolledBackAtItsCeiling_data();
    void transactionKeepingAWriterWaitingIsRolledBackAtItsCeiling();
    void waitingWriterGetsAClearMessage();
    void readsAndLoginsDoNotWaitForAWriter();
    void batchWithoutSavepointLeavesNothingOfAFailedCall_data();
    void batchWithoutSavepointLeavesNothingOfAFailedCall();
    void batchAsAnItemOfABatchRequestKeepsItsSavepoint();
    void writersOfManySessionsAllCommitInOrder();
    void writersTakeTheirTurnsInArrivalOrder();
    void writerWaitingTooLongForItsTurnIsToldSo();
    void writeTurnIsGivenBackHoweverTheTransactionEnds_data();
    void writeTurnIsGivenBackHoweverTheTransactionEnds();

    void keyedWriteIsAppliedOnce();
    void keyedPacketIsAppliedOnce();
    void keyIsKeptOnlyWithItsWrite();
    void failedWriteInAHeldTransactionTakesBackOnlyItself_data();
    void failedWriteInAHeldTransactionTakesBackOnlyItself();
    void oldKeysExpire();
    void lostAnswerIsResentWithTheSameKey_data();
    void lostAnswerIsResentWithTheSameKey();
    void lostCommitAnswerTellsWhetherTheSaveWasStored_data();
    void lostCommitAnswerTellsWhetherTheSaveWasStored();

private:
    void start(const TransactionSettings& settings = {});
    void login(SocketConnection& c, const char* name);
    qint64 rows(const QString& text) const;
    bool writeLockFree() const;
    void expectLost(const std::function<void()>& request);

    std::shared_ptr<Probe> m_probe;
    std::unique_ptr<test::TestServer> m_server;
};

void tst_Transactions::start(const TransactionSettings& settings) {
    m_probe = std::make_shared<Probe>();
    AppServer::Options o = test::TestServer::defaultOptions();
    o.transactions = settings;
    o.extraMain = [probe = m_probe](ServiceRegistry& reg) { addProbeFamily(reg, probe); };
    m_server = std::make_unique<test::TestServer>(o);
    m_server->exec("CREATE TABLE t_probe (id INTEGER PRIMARY KEY, v TEXT, id_User INTEGER); "
                   "CREATE TABLE t_counter (n INTEGER NOT NULL); INSERT INTO t_counter VALUES (0)");
}

void tst_Transactions::cleanup() {
    m_server.reset();
}

void tst_Transactions::login(SocketConnection& c, const char* name) {
    knowTransactions(c);
    m_server->configure(c);
    c.open();
    QCOMPARE(c.call(names::method::DoLogin, {name, name}).toInt(), 1);
}

qint64 tst_Transactions::rows(const QString& text) const {
    return m_server->scalar("SELECT COUNT(*) FROM t_probe WHERE v = ?", {text}).toInt();
}

bool tst_Transactions::writeLockFree() const {
    Database db;
    db.open(m_server->dbPath());
    db.setBusyTimeout(0);
    try {
        db.exec("BEGIN IMMEDIATE");
    } catch (const std::exception&) {
        return false;
    }
    db.exec("ROLLBACK");
    return true;
}

void tst_Transactions::expectLost(const std::function<void()>& request) {
    try {
        request();
        QFAIL("the session went on after the server rolled its transaction back");
    } catch (const ServerError& e) {
        QCOMPARE(e.className(), QStringLiteral("EServerError"));
        QVERIFY2(e.message().startsWith(LostText), qPrintable(e.message()));
        QVERIFY2(e.message().contains("изменения не сохранены"), qPrintable(e.message()));
    }
}

void tst_Transactions::idleTransactionIsRolledBackAndReported_data() {
    QTest::addColumn<QString>("first");
    QTest::newRow("a write") << "write";
    QTest::newRow("a read") << "read";
    QTest::newRow("a provider open") << "open";
    QTest::newRow("a change packet") << "packet";
    QTest::newRow("the commit") << "commit";
}

// A transaction left open without requests must not keep the write lock from everyone, and its owner must
// learn of the loss from whatever he sends next, a commit included, instead of storing half his work.
void tst_Transactions::idleTransactionIsRolledBackAndReported() {
    QFETCH(QString, first);
    start({.idleLimitMs = 300});
    SocketConnection c(names::MainObject);
    login(c, "admin");
    c.call(names::method::BeginTruns);
    QVector<Value> out{Value("брошено"), Value()};
    c.call("Test_Write", out);

    // The server lets go of the lock by itself.
    QTRY_VERIFY_WITH_TIMEOUT(writeLockFree(), int(HangMs));
    SocketConnection other(names::MainObject);
    login(other, "user");
    QVector<Value> mine{Value("чужое"), Value()};
    other.call("Test_Write", mine);

    expectLost([&] {
        if (first == "write") {
            QVector<Value> more{Value("после"), Value()};
            c.call("Test_Write", more);
        } else if (first == "read") {
            c.call(names::method::FIO);
        } else if (first == "open") {
            Params p;
            c.openProvider("dsTestProbe", p);
        } else if (first == "packet") {
            c.applyUpdates("dsTestProbe", {}, insertPacket("после"));
        } else {
            c.call(names::method::CommitTrans);
        }
    });
    if (first != "commit") {
        expectLost([&] { c.call("Test_Count"); }); // still owed
        QCOMPARE(c.call(names::method::RollbackTrans).toInt(), 1);
    }
    QCOMPARE(c.heldTransactions(), 0);
    QCOMPARE(c.call("Test_Count").toInt(), 1);
    QCOMPARE(rows("брошено"), 0);
    QCOMPARE(rows("после"), 0);
    QCOMPARE(rows("чужое"), 1);
}

// Nested levels are rolled back together and each must be ended by the client: a write in an outer level
// after the inner one was acknowledged must not run on its own as if the transaction were there.
void tst_Transactions::everyLostLevelIsOwed() {
    start({.idleLimitMs = 300});
    SocketConnection c(names::MainObject);
    login(c, "admin");
    c.call(names::method::BeginTruns);
    c.call(names::method::BeginTruns);
    QVector<Value> out{Value("вложено"), Value()};
    c.call("Test_Write", out);
    QTRY_VERIFY_WITH_TIMEOUT(writeLockFree(), int(HangMs));

    expectLost([&] { c.call(names::method::BeginTruns); });
    QCOMPARE(c.call(names::method::RollbackTrans).toInt(), 1);
    expectLost([&] { c.call("Test_Write", out); });
    expectLost([&] { c.call(names::method::CommitTrans); });
    QCOMPARE(c.heldTransactions(), 0);

    QCOMPARE(c.call(names::method::RollbackTrans).toInt(), 0); // nothing is owed or open now
    c.call("Test_Write", out);
    QCOMPARE(rows("вложено"), 1);
}

// The idle time counts from the last request, not from the begin; the ceiling, far shorter, counts only
// while another session's write waits for the transaction.
void tst_Transactions::requestsKeepATransactionAlive() {
    start({.idleLimitMs = 1500, .heldCeilingMs = 300});
    SocketConnection c(names::MainObject);
    login(c, "admin");
    c.call(names::method::BeginTruns);
    QElapsedTimer held;
    held.start();
    int writes = 0;
    while (held.elapsed() < 3000) {
        QVector<Value> out{Value("живое"), Value()};
        c.call("Test_Write", out);
        ++writes;
        QThread::msleep(100);
    }
    QCOMPARE(c.call(names::method::CommitTrans).toInt(), 1);
    QCOMPARE(rows("живое"), writes);
}

// A client that holds a transaction and only reads, "FIO" after "FIO", is idle for the others: the reads do
// not put the idle limit off, and the client learns of the loss in words at its next request.
void tst_Transactions::readsDoNotKeepATransactionAlive() {
    start({.idleLimitMs = 400});
    SocketConnection c(names::MainObject);
    login(c, "admin");
    c.call(names::method::BeginTruns);
    QVector<Value> out{Value("читает"), Value()};
    c.call("Test_Write", out);
    QElapsedTimer pinging;
    pinging.start();
    QString lost;
    while (lost.isEmpty() && pinging.elapsed() < HangMs) {
        try {
            c.call(names::method::FIO);
            QThread::msleep(50);
        } catch (const ServerError& e) {
            lost = e.message();
        }
    }
    QCOMPARE(lost, QStringLiteral("Транзакция отменена сервером: она простаивала дольше 400 мс; изменения не "
                                  "сохранены"));
    QVERIFY(writeLockFree());
    QCOMPARE(c.call(names::method::RollbackTrans).toInt(), 1);
    QCOMPARE(rows("читает"), 0);
    QVERIFY(!c.call(names::method::FIO).toString().isEmpty());
}

void tst_Transactions::transactionKeepingAWriterWaitingIsRolledBackAtItsCeiling_data() {
    QTest::addColumn<QString>("ping");
    QTest::newRow("pinged by reads") << "read";
    QTest::newRow("busy writing in it") << "write";
}

// One session's transaction cannot keep the others from writing for longer than its ceiling, whatever it
// sends meanwhile: held past the ceiling while nobody waits it lives on, but once another session's write
// has waited the ceiling for it, it is rolled back, the write goes through long before its busy time-out,
// and the holder is told why at its next request.
void tst_Transactions::transactionKeepingAWriterWaitingIsRolledBackAtItsCeiling() {
    QFETCH(QString, ping);
    start({.busyTimeoutMs = int(HangMs), .idleLimitMs = 60000, .heldCeilingMs = 300});
    SocketConnection holder(names::MainObject);
    login(holder, "admin");
    holder.call(names::method::BeginTruns);
    QVector<Value> held{Value("держит"), Value()};
    holder.call("Test_Write", held);
    const auto pingOnce = [&] {
        if (ping == "read") {
            holder.call(names::method::FIO);
        } else {
            QVector<Value> more{Value("держит"), Value()};
            holder.call("Test_Write", more);
        }
        QThread::msleep(50);
    };
    QElapsedTimer alone;
    alone.start();
    while (alone.elapsed() < 600)
        pingOnce();

    ClientThread waiter(*m_server, "user", [](SocketConnection& c) {
        QVector<Value> mine{Value("ждет"), Value()};
        c.call("Test_Write", mine);
    });
    QTRY_COMPARE_WITH_TIMEOUT(m_server->writeGate().waiting(), 1, int(HangMs));
    QElapsedTimer pinging;
    pinging.start();
    QString lost;
    while (lost.isEmpty() && pinging.elapsed() < HangMs) {
        try {
            pingOnce();
        } catch (const ServerError& e) {
            lost = e.message();
        }
    }
    QCOMPARE(lost,
             QStringLiteral("Транзакция отменена сервером: другие пользователи ждали ее окончания дольше "
                            "300 мс; изменения не сохранены"));
    QCOMPARE(waiter.join(), QString());
    QCOMPARE(rows("ждет"), 1);
    QCOMPARE(rows("держит"), 0);
    expectLost([&] { holder.call(names::method::CommitTrans); });
    QCOMPARE(holder.heldTransactions(), 0);
    holder.call("Test_Write", held);
    QCOMPARE(rows("держит"), 1);
}

// A write queued behind another session's transaction ends with a message the user can act on, and the
// session stays usable.
void tst_Transactions::waitingWriterGetsAClearMessage() {
    start({.busyTimeoutMs = 300});
    SocketConnection holder(names::MainObject);
    login(holder, "admin");
    holder.call(names::method::BeginTruns);
    QVector<Value> out{Value("держит"), Value()};
    holder.call("Test_Write", out);

    SocketConnection waiter(names::MainObject);
    login(waiter, "user");
    const std::function<void()> waits[] = {
        [&] {
            QVector<Value> a{Value("ждёт"), Value()};
            waiter.call("Test_Write", a);
        },
        [&] { waiter.call(names::method::BeginTruns); },
        [&] { waiter.applyUpdates("dsTestProbe", {}, insertPacket("ждёт")); },
    };
    for (const auto& wait : waits) {
        try {
            wait();
            QFAIL("a write went through another session's transaction");
        } catch (const ServerError& e) {
            QCOMPARE(e.className(), QStringLiteral("EDatabaseError"));
            QVERIFY2(e.message().startsWith("База данных занята"), qPrintable(e.message()));
            QVERIFY2(e.message().contains("300 мс"), qPrintable(e.message()));
            QVERIFY2(!e.message().contains("locked"), qPrintable(e.message()));
        }
    }
    QCOMPARE(waiter.heldTransactions(), 0);
    QCOMPARE(waiter.call("Test_Count").toInt(), 0);

    holder.call(names::method::CommitTrans);
    QVector<Value> a{Value("ждёт"), Value()};
    waiter.call("Test_Write", a);
    QCOMPARE(rows("ждёт"), 1);
}

// Reads, rights checks, provider opens and logins go on while another session holds uncommitted writes:
// none of them may queue for the write lock (the default busy wait is 60 s, the bound here 10 s).
void tst_Transactions::readsAndLoginsDoNotWaitForAWriter() {
    start();
    SocketConnection holder(names::MainObject);
    login(holder, "admin");
    holder.call(names::method::BeginTruns);
    QVector<Value> out{Value("не видно"), Value()};
    holder.call("Test_Write", out);

    QElapsedTimer bound;
    bound.start();
    SocketConnection reader(names::MainObject);
    m_server->configure(reader);
    reader.open();
    try {
        QCOMPARE(reader.call(names::method::DoLogin, {"user", "user"}).toInt(), 1);
        QVERIFY(!m_probe->loginInTransaction);
        QVERIFY(!reader.call(names::method::FIO).toString().isEmpty());
        QCOMPARE(
            reader.call(names::method::Rights_GetUserRights, {-13, Value(), Value(DemoSeed::PlainUserId)})
                .toInt(),
            0);
        Params p{{"@id_User", Value(DemoSeed::PlainUserId)}, {"@UID", Value()}};
        QCOMPARE(reader.openProvider(names::provider::dsBsnByFunc, p).rows.size(), 1);
        QCOMPARE(reader.call("Test_Count").toInt(), 0); // the snapshot does not see uncommitted rows
        SocketConnection filter(names::FilterObject);
        m_server->configure(filter);
        filter.open();
        QCOMPARE(filter.call(names::method::DoLogin, {"admin", "admin"}).toInt(), 1);
    } catch (const Error& e) {
        QFAIL(qPrintable(e.message()));
    }
    QVERIFY2(bound.elapsed() < HangMs, "a read waited for the writer");

    holder.call(names::method::CommitTrans);
    QCOMPARE(reader.call("Test_Count").toInt(), 1);
}

void tst_Transactions::batchWithoutSavepointLeavesNothingOfAFailedCall_data() {
    QTest::addColumn<bool>("held");
    QTest::addColumn<int>("failsAt");
    QTest::addColumn<bool>("heldKept");
    QTest::newRow("held, refused before writing") << true << 1 << true;
    QTest::newRow("held, failed after writing") << true << 2 << false;
    QTest::newRow("held, written") << true << 0 << true;
    QTest::newRow("own transaction, failed after writing") << false << 2 << true;
}

// Catches a call run without a savepoint that leaves its first rows in the held transaction when it fails
// later, for the client's commit to store: the server rolls the held transaction back whole and says so
// from then on, as after the idle limit. A refusal before any change costs the transaction nothing.
void tst_Transactions::batchWithoutSavepointLeavesNothingOfAFailedCall() {
    QFETCH(bool, held);
    QFETCH(int, failsAt);
    QFETCH(bool, heldKept);
    start();
    SocketConnection c(names::MainObject);
    login(c, "admin");
    if (held) {
        c.call(names::method::BeginTruns);
        QVector<Value> before{Value("раньше"), Value()};
        c.call("Test_Write", before);
    }
    QVector<Value> batch{Value("пакет"), Value(failsAt)};
    if (failsAt == 0) {
        QCOMPARE(c.call("Test_Batch", batch).toInt(), 1);
    } else {
        try {
            c.call("Test_Batch", batch);
            QFAIL("a failing batch was answered");
        } catch (const ServerError& e) {
            QCOMPARE(e.message(), failsAt == 1 ? QStringLiteral("строка пакета отвергнута")
                                               : QStringLiteral("вторая строка не записана"));
        }
    }
    if (held && heldKept) {
        c.call(names::method::CommitTrans);
    } else if (held) {
        QVERIFY(writeLockFree());
        try {
            c.call(names::method::CommitTrans);
            QFAIL("a commit stored what was left of a failed call");
        } catch (const ServerError& e) {
            QCOMPARE(e.message(), QStringLiteral("Транзакция отменена сервером: метод «Test_Batch» прерван "
                                                 "ошибкой после начала записи; изменения не сохранены"));
        }
    }
    QCOMPARE(c.heldTransactions(), 0);
    QCOMPARE(c.call(names::method::RollbackTrans).toInt(), 0);
    QCOMPARE(rows("раньше"), held && heldKept ? 1 : 0);
    QCOMPARE(rows("пакет"), failsAt == 0 ? 1 : 0);
    QVector<Value> after{Value("после"), Value()};
    c.call("Test_Write", after);
    QCOMPARE(rows("после"), 1);
}

// Catches the held transaction rolled back whole from inside a batch request: the batch's stop ends the
// levels it began and the client counts on the rest, so the failed item takes back only its own rows.
void tst_Transactions::batchAsAnItemOfABatchRequestKeepsItsSavepoint() {
    start();
    SocketConnection c(names::MainObject);
    login(c, "admin");
    c.call(names::method::BeginTruns);
    const auto item = [](const QString& method, QVector<Value> args) {
        net::Request r;
        r.op = net::RequestOp::Call;
        r.name = method;
        r.args = std::move(args);
        return r;
    };
    const std::vector<net::Reply> answers = c.batch(
        {item("Test_Write", {Value("в пакете"), Value()}), item("Test_Batch", {Value("пакет"), Value(2)})});
    QCOMPARE(answers.size(), size_t(2));
    QCOMPARE(answers[1].kind, net::Reply::Kind::Error);
    QCOMPARE(c.heldTransactions(), 1);
    c.call(names::method::CommitTrans);
    QCOMPARE(rows("в пакете"), 1);
    QCOMPARE(rows("пакет"), 0);
}

// Catches a lost update or a write lost to a time-out when many sessions write at once, some in single
// calls, some in transactions they hold: the counter ends at the sum of what every session added, and
// each session's writes are stored in the order it sent them.
void tst_Transactions::writersOfManySessionsAllCommitInOrder() {
    start();
    constexpr int Sessions = 50;
    constexpr int Writes = 10;
    std::vector<std::unique_ptr<ClientThread>> clients;
    for (int n = 0; n < Sessions; ++n)
        clients.push_back(
            std::make_unique<ClientThread>(*m_server, n % 2 ? "admin" : "user", [n](SocketConnection& c) {
                const bool held = n % 2 == 1;
                for (int w = 0; w < Writes; ++w) {
                    if (held && w % 5 == 0)
                        c.call(names::method::BeginTruns);
                    QVector<Value> a{Value(n + 1), Value(QStringLiteral("%1:%2").arg(n).arg(w))};
                    c.call("Test_Add", a);
                    if (held && w % 5 == 4)
                        c.call(names::method::CommitTrans);
                }
            }));
    for (auto& c : clients)
        QCOMPARE(c->join(), QString());
    QCOMPARE(m_server->scalar("SELECT n FROM t_counter").toInt(), Writes * Sessions * (Sessions + 1) / 2);
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM t_probe").toInt(), Sessions * Writes);
    for (int n = 0; n < Sessions; ++n) {
        QStringList expected;
        for (int w = 0; w < Writes; ++w)
            expected << QStringLiteral("%1:%2").arg(n).arg(w);
        const QString stored =
            m_server
                ->scalar(
                    "SELECT group_concat(v, ' ') FROM (SELECT v FROM t_probe WHERE v LIKE ? ORDER BY id)",
                    {QStringLiteral("%1:%").arg(n)})
                .toString();
        QCOMPARE(stored, expected.join(u' '));
    }
    QCOMPARE(m_server->writeGate().waiting(), 0);
}

// Catches writers let in by whoever polls the lock first: sessions that queue behind a held transaction
// write, once it commits, in the order their writes came.
void tst_Transactions::writersTakeTheirTurnsInArrivalOrder() {
    start();
    SocketConnection holder(names::MainObject);
    login(holder, "admin");
    holder.call(names::method::BeginTruns);
    QVector<Value> first{Value("0"), Value()};
    holder.call("Test_Write", first);
    std::vector<std::unique_ptr<ClientThread>> waiters;
    for (int n = 1; n <= 5; ++n) {
        waiters.push_back(std::make_unique<ClientThread>(*m_server, "user", [n](SocketConnection& c) {
            QVector<Value> a{Value(QString::number(n)), Value()};
            c.call("Test_Write", a);
        }));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->writeGate().waiting(), n, int(HangMs));
    }
    holder.call(names::method::CommitTrans);
    for (auto& w : waiters)
        QCOMPARE(w->join(), QString());
    QCOMPARE(
        m_server->scalar("SELECT group_concat(v, ' ') FROM (SELECT v FROM t_probe ORDER BY id)").toString(),
        QStringLiteral("0 1 2 3 4 5"));
}

// A writer queued at the gate longer than the busy time-out is answered with the busy message and leaves
// the queue; the writers after the holder's commit go through.
void tst_Transactions::writerWaitingTooLongForItsTurnIsToldSo() {
    start({.busyTimeoutMs = 1000});
    SocketConnection holder(names::MainObject);
    login(holder, "admin");
    holder.call(names::method::BeginTruns);
    QVector<Value> out{Value("держит"), Value()};
    holder.call("Test_Write", out);
    ClientThread waiter(*m_server, "user", [](SocketConnection& c) {
        QVector<Value> a{Value("ждёт"), Value()};
        c.call("Test_Write", a);
    });
    QTRY_COMPARE_WITH_TIMEOUT(m_server->writeGate().waiting(), 1, int(HangMs));
    QCOMPARE(waiter.join(), QStringLiteral("EDatabaseError: База данных занята транзакцией другого "
                                           "пользователя: ожидание дольше 1 с; запрос не выполнен, "
                                           "повторите позже"));
    QCOMPARE(m_server->writeGate().waiting(), 0);
    holder.call(names::method::CommitTrans);
    ClientThread after(*m_server, "user", [](SocketConnection& c) {
        QVector<Value> a{Value("после"), Value()};
        c.call("Test_Write", a);
    });
    QCOMPARE(after.join(), QString());
    QCOMPARE(rows("ждёт"), 0);
    QCOMPARE(rows("после"), 1);
}

void tst_Transactions::writeTurnIsGivenBackHoweverTheTransactionEnds_data() {
    QTest::addColumn<QString>("end");
    QTest::newRow("commit") << "commit";
    QTest::newRow("rollback") << "rollback";
    QTest::newRow("nested levels committed") << "nested";
    QTest::newRow("write that failed in its own bracket") << "failed";
    QTest::newRow("idle limit") << "idle";
    QTest::newRow("dropped connection") << "dropped";
}

// Catches an end of a write that keeps the turn: every later writer of the server would wait out its time-out
// and fail (here 3 s, then the busy message).
void tst_Transactions::writeTurnIsGivenBackHoweverTheTransactionEnds() {
    QFETCH(QString, end);
    start({.busyTimeoutMs = 3000, .idleLimitMs = 300});
    SocketConnection holder(names::MainObject);
    login(holder, "admin");
    QVector<Value> out{Value("держит"), Value()};
    if (end == "failed") {
        QVERIFY_THROWS_EXCEPTION(ServerError, holder.call("Test_FailOnce", {Value("сбой")}));
    } else {
        holder.call(names::method::BeginTruns);
        if (end == "nested")
            holder.call(names::method::BeginTruns);
        holder.call("Test_Write", out);
        if (end == "commit" || end == "nested")
            holder.call(names::method::CommitTrans);
        if (end == "nested")
            holder.call(names::method::CommitTrans);
        if (end == "rollback")
            holder.call(names::method::RollbackTrans);
        if (end == "dropped")
            holder.close();
    }
    SocketConnection other(names::MainObject);
    login(other, "user");
    QVector<Value> mine{Value("следом"), Value()};
    try {
        other.call("Test_Write", mine);
    } catch (const Error& e) {
        QFAIL(qPrintable(e.message()));
    }
    QCOMPARE(rows("следом"), 1);
    QCOMPARE(rows("держит"), end == "commit" || end == "nested" ? 1 : 0);
    QCOMPARE(rows("сбой"), 0);
    QCOMPARE(m_server->writeGate().waiting(), 0);
}

// The same key sent again, on a fresh connection of the same user, is answered with the first answer and
// writes nothing; another user's equal key is his own; a key reused for another request is refused.
void tst_Transactions::keyedWriteIsAppliedOnce() {
    start();
    const QByteArray key = SocketConnection::newRetryKey();
    SocketConnection first(names::MainObject);
    login(first, "admin");
    QVector<Value> a1{Value("однажды"), Value()};
    const Value r1 = first.call("Test_Write", a1, key);

    SocketConnection again(names::MainObject);
    login(again, "admin");
    QVector<Value> a2{Value("однажды"), Value()};
    const Value r2 = again.call("Test_Write", a2, key);
    QCOMPARE(r2, r1);
    QCOMPARE(a2, a1);
    QCOMPARE(rows("однажды"), 1);

    SocketConnection stranger(names::MainObject);
    login(stranger, "user");
    QVector<Value> a3{Value("однажды"), Value()};
    const Value r3 = stranger.call("Test_Write", a3, key);
    QVERIFY(r3 != r1);
    QVERIFY(a3[1] != a1[1]);
    QCOMPARE(rows("однажды"), 2);
    QCOMPARE(m_server->scalar("SELECT id_User FROM t_probe WHERE id = ?", {r3}).toInt(),
             DemoSeed::PlainUserId);

    QVector<Value> other{Value("другое"), Value()};
    QVERIFY_THROWS_EXCEPTION(ServerError, again.call("Test_Write", other, key));
    QCOMPARE(rows("другое"), 0);
}

void tst_Transactions::keyedPacketIsAppliedOnce() {
    start();
    const QByteArray key = SocketConnection::newRetryKey();
    SocketConnection first(names::MainObject);
    login(first, "admin");
    const ApplyResult r1 = first.applyUpdates("dsTestProbe", {}, insertPacket("пакет"), key);
    QVERIFY(r1.ok());
    SocketConnection again(names::MainObject);
    login(again, "admin");
    const ApplyResult r2 = again.applyUpdates("dsTestProbe", {}, insertPacket("пакет"), key);
    QCOMPARE(r2, r1);
    QCOMPARE(rows("пакет"), 1);
    // Without a shared key the same packet is a new write.
    QVERIFY(again.applyUpdates("dsTestProbe", {}, insertPacket("пакет")).ok());
    QCOMPARE(rows("пакет"), 2);

    // An answer row that is the sent row travels as a mark, in the stored answer too: the retry gets it
    // back whole.
    ChangePacket two = insertPacket("эхо");
    two.changes.append(two.changes[0]);
    two.changes[1].newValues = {Value(-7), Value(QStringLiteral("эхо 2"))};
    const QByteArray echoKey = SocketConnection::newRetryKey();
    const ApplyResult e1 = first.applyUpdates("dsTestProbe", {}, two, echoKey);
    QVERIFY(e1.ok());
    QCOMPARE(e1.applied.size(), 2);
    QVERIFY(e1.applied[0][0].toInt() > 0);
    QCOMPARE(e1.applied[1], two.changes[1].newValues);
    QVERIFY(e1.echoed.isEmpty());
    QCOMPARE(again.applyUpdates("dsTestProbe", {}, two, echoKey), e1);
    QCOMPARE(rows("эхо 2"), 1);
}

// An answer is stored with its write or not at all: a failed write and a write whose held transaction was
// rolled back leave no answer behind, so their retry runs.
void tst_Transactions::keyIsKeptOnlyWithItsWrite() {
    start();
    SocketConnection c(names::MainObject);
    login(c, "admin");
    const QByteArray failing = SocketConnection::newRetryKey();
    QVector<Value> a{Value("со второго раза")};
    QVERIFY_THROWS_EXCEPTION(ServerError, c.call("Test_FailOnce", a, failing));
    QCOMPARE(c.call("Test_FailOnce", a, failing).toInt(), 1);
    QCOMPARE(c.call("Test_FailOnce", a, failing).toInt(), 1);
    QCOMPARE(m_probe->failOnceRuns.load(), 2);
    QCOMPARE(rows("со второго раза"), 1);

    const QByteArray undone = SocketConnection::newRetryKey();
    c.call(names::method::BeginTruns);
    QVector<Value> b{Value("отменено"), Value()};
    c.call("Test_Write", b, undone);
    c.call(names::method::RollbackTrans);
    QVector<Value> b2{Value("отменено"), Value()};
    c.call("Test_Write", b2, undone);
    QCOMPARE(rows("отменено"), 1);
}

void tst_Transactions::failedWriteInAHeldTransactionTakesBackOnlyItself_data() {
    QTest::addColumn<bool>("keyed");
    QTest::newRow("keyed") << true;
    QTest::newRow("without a key") << false;
}

// Catches a write that fails after its first row and leaves that row in the held transaction (a keyed write
// has one level, its bracket with the stored answer: that level must take the row back), or that takes the
// client's earlier work with it.
void tst_Transactions::failedWriteInAHeldTransactionTakesBackOnlyItself() {
    QFETCH(bool, keyed);
    start();
    SocketConnection c(names::MainObject);
    login(c, "admin");
    c.call(names::method::BeginTruns);
    QVector<Value> before{Value("раньше"), Value()};
    c.call("Test_Write", before);
    QVector<Value> failing{Value("сбой")};
    const QByteArray key = keyed ? SocketConnection::newRetryKey() : QByteArray();
    QVERIFY_THROWS_EXCEPTION(ServerError, c.call("Test_FailOnce", failing, key));
    c.call(names::method::CommitTrans);
    QCOMPARE(rows("раньше"), 1);
    QCOMPARE(rows("сбой"), 0);
    QCOMPARE(
        m_server->scalar("SELECT COUNT(*) FROM srv_Request WHERE Answer IS NOT NULL AND RetryKey = ?", {key})
            .toInt(),
        0);
}

void tst_Transactions::oldKeysExpire() {
    start();
    SocketConnection c(names::MainObject);
    login(c, "admin");
    const QByteArray key = SocketConnection::newRetryKey();
    QVector<Value> a{Value("давно"), Value()};
    c.call("Test_Write", a, key);
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM srv_Request").toInt(), 1);
    const qint64 dayAndMore = TransactionSettings().retryKeyLifeMs + 60000;
    m_server->execute("UPDATE srv_Request SET Created = Created - ?", {dayAndMore});

    // Any keyed write clears what aged out; the old key is then new again.
    QVector<Value> b{Value("сейчас"), Value()};
    c.call("Test_Write", b);
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM srv_Request WHERE RetryKey = ?", {key}).toInt(), 0);
    QVector<Value> a2{Value("давно"), Value()};
    c.call("Test_Write", a2, key);
    QCOMPARE(rows("давно"), 2);
}

void tst_Transactions::lostAnswerIsResentWithTheSameKey_data() {
    QTest::addColumn<bool>("restore");
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("transactionsKnown");
    QTest::addColumn<bool>("resent");
    QTest::addColumn<int>("stored");
    QTest::newRow("logged in again and resent") << true << false << true << true << 1;
    QTest::newRow("no way to log in again") << false << false << true << false << 1;
    QTest::newRow("inside a held transaction") << true << true << true << false << 0;
    QTest::newRow("no telling whether a transaction is open") << true << false << false << false << 1;
}

// The server applies a write and its answer is lost on the way back. With a way to log in again and no held
// transaction the client resends it once with its key and gets the stored answer; the row is written once.
// Otherwise the loss is reported: the write stands alone and the caller may resend the key himself, or it
// went with the held transaction the server rolled back. A connection that was not told its object's
// transaction methods cannot know it holds none, so it never resends.
void tst_Transactions::lostAnswerIsResentWithTheSameKey() {
    QFETCH(bool, restore);
    QFETCH(bool, held);
    QFETCH(bool, transactionsKnown);
    QFETCH(bool, resent);
    QFETCH(int, stored);
    start();
    test::AnswerLosingProxy proxy(m_server->port());
    SocketConnection c(names::MainObject);
    if (transactionsKnown)
        knowTransactions(c);
    proxy.configure(c);
    c.open();
    QCOMPARE(c.call(names::method::DoLogin, {"admin", "admin"}).toInt(), 1);
    if (restore) {
        c.setSessionRestore([](SocketConnection& conn) {
            if (conn.call(names::method::DoLogin, {"admin", "admin"}).toInt() != 1)
                throw ConnectionError("вход не удался");
        });
    }
    if (held)
        c.call(names::method::BeginTruns);

    const QByteArray key = SocketConnection::newRetryKey();
    proxy.loseNextAnswer();
    QVector<Value> a{Value("потерян ответ"), Value()};
    if (resent) {
        const Value id = c.call("Test_Write", a, key);
        QCOMPARE(proxy.connections(), 2);
        QCOMPARE(a[1].toString(), QStringLiteral("строка %1").arg(id.toInt()));
    } else {
        QVERIFY_THROWS_EXCEPTION(ConnectionError, c.call("Test_Write", a, key));
        QCOMPARE(proxy.connections(), 1);
        QVERIFY(!c.connected());
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_server->sessionCount(), resent ? 1 : 0, int(HangMs));
    QCOMPARE(rows("потерян ответ"), stored);

    // The caller's own retry with the key: answered from the store when the write stands.
    c.open();
    QCOMPARE(c.call(names::method::DoLogin, {"admin", "admin"}).toInt(), 1);
    QVector<Value> again{Value("потерян ответ"), Value()};
    c.call("Test_Write", again, key);
    QCOMPARE(rows("потерян ответ"), 1);
}

void tst_Transactions::lostCommitAnswerTellsWhetherTheSaveWasStored_data() {
    QTest::addColumn<bool>("committed");
    QTest::newRow("the commit was made, its answer lost") << true;
    QTest::newRow("the session went before the commit") << false;
}

// A save ends with the outermost "CommitTrans", and its answer may be lost like any other. Catches a save
// that ends in doubt: the connection resends the commit with its key from a new session, and the server
// answers from the answer it kept in the committed transaction (stored, once) or, finding none because the
// lost session rolled its transaction back, says in words that nothing was stored.
void tst_Transactions::lostCommitAnswerTellsWhetherTheSaveWasStored() {
    QFETCH(bool, committed);
    start();
    test::AnswerLosingProxy proxy(m_server->port());
    SocketConnection c(names::MainObject);
    knowTransactions(c);
    proxy.configure(c);
    c.open();
    QCOMPARE(c.call(names::method::DoLogin, {"admin", "admin"}).toInt(), 1);
    c.setSessionRestore([](SocketConnection& conn) {
        if (conn.call(names::method::DoLogin, {"admin", "admin"}).toInt() != 1)
            throw ConnectionError("вход не удался");
    });
    c.call(names::method::BeginTruns);
    QVector<Value> a{Value("сохранение"), Value()};
    c.call("Test_Write", a);
    QCOMPARE(c.heldTransactions(), 1);
    if (committed) {
        proxy.loseNextAnswer();
        QCOMPARE(c.call(names::method::CommitTrans).toInt(), 1);
        QCOMPARE(proxy.connections(), 2);
        QCOMPARE(rows("сохранение"), 1);
    } else {
        // The answer of the write before it is lost: the session goes with the transaction it held, and the
        // commit that follows is sent from a new one.
        proxy.loseNextAnswer();
        QVector<Value> b{Value("сохранение"), Value()};
        QVERIFY_THROWS_EXCEPTION(ConnectionError, c.call("Test_Write", b));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->sessionCount(), 0, int(HangMs));
        c.open();
        QCOMPARE(c.call(names::method::DoLogin, {"admin", "admin"}).toInt(), 1);
        try {
            c.call(names::method::CommitTrans);
            QFAIL("a commit of nothing was answered as stored");
        } catch (const ServerError& e) {
            QCOMPARE(e.message(), QStringLiteral("Изменения не сохранены: связь с сервером прервалась до "
                                                 "завершения транзакции, и сервер ее отменил"));
        }
        QCOMPARE(rows("сохранение"), 0);
    }
    QCOMPARE(c.heldTransactions(), 0);
}

RAVEL_TEST_GUILESS_MAIN(tst_Transactions)

} // namespace tst_transactions

#include "tst_transactions.moc"
