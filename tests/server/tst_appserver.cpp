/*
 * Runs a real server in the test process and talks to it through client connections, and in one
 * test through raw sockets, to check the session rules: login, rights, transactions, streaming,
 * errors and dropped peers. Every test starts with a new server that also carries a family of
 * test-only methods and one provider, registered when it is built. Most tests log in first, since
 * a session without a user is refused nearly everything. Two kinds of failure are kept apart
 * throughout: a `ServerError` leaves the connection usable, a `ConnectionError` means there is
 * none.
 */
#include "common/Names.h"
#include "platform/net/Protocol.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/connection/Session.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QAbstractEventDispatcher>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

namespace tst_appserver {

using namespace ravel;
using namespace ravel::server;

// Methods and a provider that only tests need: a write, a count, by-reference outputs, a slow call and a
// provider of any size.
void addTestFamily(ServiceRegistry& reg)
{
    // The two numbers after the name match the count of arguments the handler reads; a call to
    // `Test_Out` with one argument instead of two is expected to fail.
    reg.addMethod({"Test_Write", 1, 1, false, true, [](Session& s, QVector<Value>& a) {
                       // Created on demand here and in `Test_Count`, so that a count still answers
                       // 0 when no write was kept and the table may be gone with it.
                       s.db().exec("CREATE TABLE IF NOT EXISTS t_probe (v TEXT)");
                       s.db().execute("INSERT INTO t_probe (v) VALUES (?)", {a[0]});
                       return Value(1);
                   }, {}});
    // Whether the session's I/O thread and the worker running the call wait in GLib's loop.
    reg.addMethod({"Test_GlibLoops", 0, 0, false, true, [](Session& s, QVector<Value>&) {
                       // Asks for the dispatcher's class by name, so no GLib type is needed here.
                       const auto loop = [](QThread* t) {
                           const bool glib = QAbstractEventDispatcher::instance(t)->inherits("QEventDispatcherGlib");
                           return glib ? QStringLiteral("glib") : QStringLiteral("own");
                       };
                       // The thread the session object lives in comes first, the one running this
                       // handler second.
                       return Value(loop(s.thread()) + u' ' + loop(QThread::currentThread()));
                   }, {}});
    reg.addMethod({"Test_Count", 0, 0, false, true, [](Session& s, QVector<Value>&) {
                       s.db().exec("CREATE TABLE IF NOT EXISTS t_probe (v TEXT)");
                       return s.db().scalar("SELECT COUNT(*) FROM t_probe");
                   }, {}});
    // Writes its result into the caller's second argument besides returning a value, so both ways
    // back can be checked in one call.
    reg.addMethod({"Test_Out", 2, 2, false, true, [](Session&, QVector<Value>& a) {
                       a[1] = Value(a[0].toInt() * 2);
                       return Value(QStringLiteral("готово"));
                   }, {}});
    // Holds its worker for the given number of milliseconds, longer than the client is willing to
    // wait in the time-out test.
    reg.addMethod({"Test_Sleep", 1, 1, false, false, [](Session&, QVector<Value>& a) {
                       QThread::msleep(static_cast<unsigned long>(a[0].toInt()));
                       return Value(1);
                   }, {}});
    // Makes N numbered rows without any table. The recursion yields its first row whatever N is,
    // so the outer `WHERE :N > 0` is what makes N = 0 come back empty.
    reg.addProvider(sqlProvider(
        "dsTestRows",
        {{"n", FieldType::Integer}, {"Sum", FieldType::Currency}, {"D", FieldType::DateTime},
         {"Name", FieldType::String, 20}},
        "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < :N) "
        "SELECT n, n * 10000 + 5, n * 86400000, 'строка ' || n FROM c WHERE :N > 0"));
}

class tst_AppServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void loginBindsTheSessionToTheUser();
    void callsBeforeLoginAreRefused();
    void databaseNameIsChecked();
    void anotherUsersIdIsRefused();
    void rightsAndBusinessesFollowTheGroups();
    void droppedSessionLeavesNothingWritten();
    void committedTransactionIsKept();
    void outputArgumentsComeBack();
    void bigProviderStreamsInChunks();
    void serverErrorKeepsTheConnection();
    void timeOutIsAConnectionError();
    void malformedFrameDropsOnlyThatPeer();
    void refusedConnectionIsAConnectionError();
    void sessionThreadsWaitInQtsOwnLoop();

private:
    void login(SocketConnection& c, const char* name, const char* password);

    // Built anew by `init` for each test, so no session or row carries over to the next.
    std::unique_ptr<test::TestServer> m_server;
};

void tst_AppServer::init()
{
    // The callback adds the test methods to the registry of the server being built; without it the
    // `Test_` calls would be unknown.
    m_server = std::make_unique<test::TestServer>(addTestFamily);
}

void tst_AppServer::cleanup()
{
    m_server.reset();
}

// The connection has to be configured before it is opened, as this is how it learns where the test
// server listens. A login answers 1 when accepted; a refused one answers 0 and does not throw.
void tst_AppServer::login(SocketConnection& c, const char* name, const char* password)
{
    m_server->configure(c);
    c.open();
    QCOMPARE(c.call(names::method::DoLogin, {name, password}).toInt(), 1);
}

void tst_AppServer::loginBindsTheSessionToTheUser()
{
    SocketConnection c(names::MainObject);
    m_server->configure(c);
    c.open();
    // A wrong password and an unknown name get the same answer, and the same connection may try
    // again afterwards.
    QCOMPARE(c.call(names::method::DoLogin, {"admin", "wrong"}).toInt(), 0);
    QCOMPARE(c.call(names::method::DoLogin, {"nobody", "admin"}).toInt(), 0);
    QCOMPARE(c.call(names::method::DoLogin, {"ADMIN", "admin"}).toInt(), 1); // names compare without case
    QCOMPARE(c.call(names::method::FIO).toString(), QStringLiteral("Иванов Иван Иванович"));
    QCOMPARE(c.call(names::method::id_User).toInt(), DemoSeed::AdminUserId);
    QCOMPARE(c.call(names::method::isPPP).toBool(), false);
    // A bound connection cannot switch to another user, even with the right password.
    QCOMPARE(c.call(names::method::DoLogin, {"user", "user"}).toInt(), 0);
    // The refused second login must leave the first user in place, not log the session out.
    QCOMPARE(c.call(names::method::id_User).toInt(), DemoSeed::AdminUserId);

    // The server also serves a second object name, with the same login.
    SocketConnection f(names::FilterObject);
    m_server->configure(f);
    f.open();
    QCOMPARE(f.call(names::method::DoLogin, {"user", "user"}).toInt(), 1);
}

void tst_AppServer::callsBeforeLoginAreRefused()
{
    SocketConnection c(names::MainObject);
    m_server->configure(c);
    c.open();
    QVERIFY_THROWS_EXCEPTION(ServerError, c.call(names::method::FIO));
    // Passed as a variable because `openProvider` also writes output parameters back into the
    // list.
    Params p{{"@id_User", Value()}, {"@UID", Value()}};
    QVERIFY_THROWS_EXCEPTION(ServerError, c.openProvider(names::provider::dsBsnByFunc, p));
    // Choosing the database is answered before login, unlike the two requests above.
    QCOMPARE(c.call(names::method::SetBaseName, {"svc", "SA", ""}).toInt(), 1);
}

void tst_AppServer::databaseNameIsChecked()
{
    SocketConnection c(names::MainObject);
    m_server->configure(c);
    c.open();
    QCOMPARE(c.call(names::method::LC_SetBaseName, {m_server->dbName()}).toInt(), 1);
    try {
        // The refusal must name the database that was asked for, so that the user sees which
        // setting is wrong.
        c.call(names::method::LC_SetBaseName, {"other"});
        QFAIL("accepted a database the server does not serve");
    } catch (const ServerError& e) {
        QCOMPARE(e.className(), QStringLiteral("EServerError"));
        QVERIFY(e.message().contains("other"));
    }
}

void tst_AppServer::anotherUsersIdIsRefused()
{
    SocketConnection c(names::MainObject);
    login(c, "user", "user");
    // `@RETURN_VALUE` is listed so that the provider's result code can be read back after the
    // rows.
    Params mine{{"@RETURN_VALUE", Value()}, {"@id_User", Value(DemoSeed::PlainUserId)}, {"@UID", Value()}};
    QCOMPARE(c.openProvider(names::provider::dsBsnByFunc, mine).rows.size(), 1);
    QCOMPARE(paramValue(mine, "@RETURN_VALUE").toInt(), 0);

    // The same request with the administrator's id: the server has to compare the parameter with
    // the session's user and not take the client's word for it.
    Params theirs{{"@id_User", Value(DemoSeed::AdminUserId)}, {"@UID", Value()}};
    QVERIFY_THROWS_EXCEPTION(ServerError, c.openProvider(names::provider::dsBsnByFunc, theirs));
    QVERIFY_THROWS_EXCEPTION(ServerError, c.call(names::method::Rights_GetUserRights,
                                                 {-13, Value(), Value(DemoSeed::AdminUserId)}));
    // The session is still usable after the refusals.
    QCOMPARE(c.call(names::method::id_User).toInt(), DemoSeed::PlainUserId);
}

// Asks for the same facts in two ways, as a right and as a list of businesses, for a user who has
// much and one who has little. The two answers have to agree.
void tst_AppServer::rightsAndBusinessesFollowTheGroups()
{
    SocketConnection admin(names::MainObject);
    login(admin, "admin", "admin");
    QCOMPARE(
        admin.call(names::method::Rights_GetUserRights, {15, Value(), Value(DemoSeed::AdminUserId)}).toInt(),
        1);
    QVERIFY(!admin.call(names::method::Rights_GetFuncName, {-13}).toString().isEmpty());
    Params all{{"@id_User", Value(DemoSeed::AdminUserId)}, {"@UID", Value()}};
    const DataPacket adminBsn = admin.openProvider(names::provider::dsBsnByFunc, all);
    // At least two businesses here against exactly one for the plain user below, which shows that
    // the list is cut by user.
    QVERIFY(adminBsn.rows.size() >= 2);
    QVERIFY(adminBsn.fieldIndex("id_business") >= 0);
    QVERIFY(adminBsn.fieldIndex("Name") >= 0);

    SocketConnection user(names::MainObject);
    login(user, "user", "user");
    QCOMPARE(
        user.call(names::method::Rights_GetUserRights, {-13, Value(), Value(DemoSeed::PlainUserId)}).toInt(),
        0);
    Params own{{"@id_User", Value(DemoSeed::PlainUserId)}, {"@UID", Value()}};
    const DataPacket userBsn = user.openProvider(names::provider::dsBsnByFunc, own);
    QCOMPARE(userBsn.rows.size(), 1);
    // The only row's first column serves as the business id, so the right is asked both without a
    // business and within the user's own.
    const Value bsn = userBsn.rows[0][0];
    QCOMPARE(user.call(names::method::Rights_GetUserRights, {-13, bsn, Value(DemoSeed::PlainUserId)}).toInt(),
             0);
    // With a function given, only businesses where the user holds that right remain. The plain
    // user lacks -13, so even the own business drops out.
    Params byFunc{{"@id_User", Value(DemoSeed::PlainUserId)}, {"@UID", Value(-13)}};
    QCOMPARE(user.openProvider(names::provider::dsBsnByFunc, byFunc).rows.size(), 0);
}

// A transaction lives in the session, so the end of the session has to undo it. The write itself
// answers 1, which proves that something was there to undo.
void tst_AppServer::droppedSessionLeavesNothingWritten()
{
    {
        SocketConnection c(names::MainObject);
        login(c, "admin", "admin");
        c.call(names::method::BeginTruns);
        QCOMPARE(c.call("Test_Write", {"половина"}).toInt(), 1);
        c.close(); // the client vanishes before committing
    }
    // The server notices the closed socket in its own time; counting before the session is gone
    // could run ahead of the rollback.
    QTRY_COMPARE(m_server->sessionCount(), 0);
    SocketConnection c(names::MainObject);
    login(c, "admin", "admin");
    QCOMPARE(c.call("Test_Count").toInt(), 0);
}

// Writes "a" in the outer transaction and "b" in the nested one, rolls back the inner and commits
// the outer. One row must remain: 2 would mean that the savepoint was not undone, 0 that the outer
// work was lost.
void tst_AppServer::committedTransactionIsKept()
{
    SocketConnection c(names::MainObject);
    login(c, "admin", "admin");
    c.call(names::method::BeginTruns);
    c.call("Test_Write", {"a"});
    c.call(names::method::BeginTruns); // nested: a savepoint
    c.call("Test_Write", {"b"});
    c.call(names::method::RollbackTrans);
    c.call(names::method::CommitTrans);
    QCOMPARE(c.call(names::method::RollbackTrans).toInt(), 0); // nothing open: harmless
    // Unlike a rollback, a commit with nothing open is an error, since the caller believes that
    // something was saved.
    QVERIFY_THROWS_EXCEPTION(ServerError, c.call(names::method::CommitTrans));

    // Counted from another session, so the row seen is a committed one and not the writer's own
    // view.
    SocketConnection other(names::MainObject);
    login(other, "user", "user");
    QCOMPARE(other.call("Test_Count").toInt(), 1);
}

void tst_AppServer::outputArgumentsComeBack()
{
    SocketConnection c(names::MainObject);
    login(c, "admin", "admin");
    // The empty second slot is filled by the server: 21 goes in, 42 comes back, and the input
    // beside it stays as it was.
    QVector<Value> args{Value(21), Value()};
    QCOMPARE(c.call("Test_Out", args).toString(), QStringLiteral("готово"));
    QCOMPARE(args[1].toInt(), 42);
    QCOMPARE(args[0].toInt(), 21);
}

void tst_AppServer::bigProviderStreamsInChunks()
{
    SocketConnection c(names::MainObject);
    login(c, "admin", "admin");
    // Two full chunks and 17 rows over, so at least three parts must arrive even if the byte limit
    // never cuts one.
    const int n = net::RowsPerChunk * 2 + 17;
    Params p{{"@N", Value(n)}};
    int chunks = 0;
    qsizetype largest = 0;
    RowTable rows;
    QVector<FieldDef> fields;
    // The field list arrives through the first callback and the rows, part by part, through the
    // second.
    c.openProvider(
        "dsTestRows", p, [&](const QVector<FieldDef>& f) { fields = f; },
        [&](RowTable&& part) {
            ++chunks;
            largest = qMax(largest, part.size());
            rows.append(std::move(part));
        });
    // Cut by rows and by bytes, whichever comes first: never one answer in a frame.
    QVERIFY(chunks >= 3);
    QVERIFY(largest <= net::RowsPerChunk);
    QCOMPARE(rows.size(), n);
    // Row r must hold r + 1, so a lost, repeated or swapped chunk shows at the first row out of
    // place.
    for (qsizetype r = 0; r < rows.size(); ++r)
        QCOMPARE(rows.value(r, 0).toInt(), r + 1);
    QCOMPARE(fields[1].type, FieldType::Currency);
    QCOMPARE(rows.last()[0].toInt(), n);
    // The 5 sits in the lowest unit of the currency value, so any rounding on the way would show.
    QCOMPARE(rows.last()[1], Value(Currency{qint64(n) * 10000 + 5}));
    QCOMPARE(rows.last()[2], Value(DateTime{qint64(n) * 86400000}));
    QCOMPARE(rows.last()[3].toString(), QStringLiteral("строка %1").arg(n));

    // Zero rows is a valid answer, and a grid still needs its columns.
    Params none{{"@N", Value(0)}};
    const DataPacket empty = c.openProvider("dsTestRows", none);
    QCOMPARE(empty.fields.size(), 4); // the field list comes even without rows
    QVERIFY(empty.rows.isEmpty());
}

void tst_AppServer::serverErrorKeepsTheConnection()
{
    SocketConnection c(names::MainObject);
    login(c, "admin", "admin");
    try {
        // The name goes back in the message, so the log or the user can tell which call failed.
        c.call("NoSuchMethod");
        QFAIL("unknown method accepted");
    } catch (const ServerError& e) {
        QCOMPARE(e.className(), QStringLiteral("EServerError"));
        QVERIFY(e.message().contains("NoSuchMethod"));
    }
    // One argument where two are required is refused just as an unknown method is, without harm to
    // the session.
    QVERIFY_THROWS_EXCEPTION(ServerError, c.call("Test_Out", {1}));
    QVERIFY(c.connected());
    // Still the same user: the errors cost neither the socket nor the login.
    QCOMPARE(c.call(names::method::id_User).toInt(), DemoSeed::AdminUserId);
}

void tst_AppServer::timeOutIsAConnectionError()
{
    SocketConnection c(names::MainObject);
    login(c, "admin", "admin");
    // Far below the 1500 ms the call takes, so the wait ends first by a wide margin.
    c.setTimeout(200);
    QVERIFY_THROWS_EXCEPTION(ConnectionError, c.call("Test_Sleep", {1500}));
    // The client has to give the connection up: the late answer would otherwise arrive as the
    // answer to the next call.
    QVERIFY(!c.connected());
    // Raised before the new login, which would otherwise have only 200 ms to finish.
    c.setTimeout(10000);
    login(c, "admin", "admin"); // a new connection works
}

void tst_AppServer::malformedFrameDropsOnlyThatPeer()
{
    // Logged in before the bad peers arrive and asked again after them, to show that they cost it
    // nothing.
    SocketConnection good(names::MainObject);
    login(good, "admin", "admin");

    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, m_server->port());
    QVERIFY(raw.waitForConnected(5000));
    // The frame itself is well formed, 10 bytes with their proper length; only the content cannot
    // be read.
    raw.write(net::frame(QByteArray("\xff\xff garbage", 10)));
    QVERIFY(raw.waitForDisconnected(5000));

    QTcpSocket hostile;
    hostile.connectToHost(QHostAddress::LocalHost, m_server->port());
    QVERIFY(hostile.waitForConnected(5000));
    // Nothing follows the length, so the server must drop the peer on the announced size alone
    // instead of waiting for the body or reserving room for it.
    hostile.write(QByteArray("\xff\xff\xff\xff", 4)); // a 4 GB frame announced
    QVERIFY(hostile.waitForDisconnected(5000));

    QCOMPARE(good.call(names::method::id_User).toInt(), DemoSeed::AdminUserId);
}

void tst_AppServer::refusedConnectionIsAConnectionError()
{
    // Read while the server still exists; the connection is set up by hand below because there is
    // no server left to configure it.
    quint16 port = m_server->port();
    m_server.reset(); // nothing listens there now
    SocketConnection c(names::MainObject);
    c.setHost("127.0.0.1");
    c.setPort(port);
    try {
        c.open();
        QFAIL("connected to a closed port");
    } catch (const ConnectionError& e) {
        // Clients tell a network failure from a server refusal by this class name; refusals carry
        // "EServerError".
        QCOMPARE(e.className(), QStringLiteral("ESocketError"));
    }
    m_server = std::make_unique<test::TestServer>(addTestFamily);
}

void tst_AppServer::sessionThreadsWaitInQtsOwnLoop()
{
    // GLib's loop costs an eventfd write at every post and every socket notifier turned on or off: four more
    // system calls per answer on the I/O thread.
    SocketConnection c(names::MainObject);
    login(c, "admin", "admin");
    // One word for each of the two threads, the session's and the worker's; both must use Qt's own
    // loop.
    QCOMPARE(c.call("Test_GlibLoops").toString(), QStringLiteral("own own"));
}

RAVEL_TEST_GUILESS_MAIN(tst_AppServer)

} // namespace tst_appserver

#include "tst_appserver.moc"
