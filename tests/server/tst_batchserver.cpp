// Batches of calls and change packets through the server: run in order in the session's transaction,
// stopped at the first failure with nothing of the batch left written, never resent after a lost answer.
#include "common/Funcs.h"
#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Statement.h"
#include "server/db/Transaction.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "tests/support/AnswerLosingProxy.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <memory>

namespace tst_batchserver {

using namespace ravel;
using namespace ravel::server;

constexpr int HangMs = 10000;

// Run by "dsTestProbeRows" after its rows are read when its "@then" parameter is set: another user's write
// landing between two reads.
std::function<void()> g_afterRead;

// A write that answers the new row's id and fills its second argument, a write that fails after writing,
// a call that answers its argument, a count of the rows, and a provider that refuses the row "плохо".
void addProbeFamily(ServiceRegistry& reg) {
    reg.addMethod({.name = "Test_Write",
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler =
                       [](Session& s, QVector<Value>& a) {
                           s.db().execute("INSERT INTO t_probe (v) VALUES (?)", {a[0]});
                           const qint64 id = s.db().lastInsertId();
                           a[1] = Value(QStringLiteral("строка %1").arg(id));
                           return Value(id);
                       },
                   .access = Access::own()});
    reg.addMethod({.name = "Test_Fail",
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = [](Session& s, QVector<Value>& a) -> Value {
                       s.db().execute("INSERT INTO t_probe (v) VALUES (?)", {a[0]});
                       throw ServerFault(QStringLiteral("не вышло: %1").arg(a[0].toString()));
                   },
                   .access = Access::own()});
    reg.addMethod({.name = "Test_Echo",
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = [](Session&, QVector<Value>& a) { return a[0]; },
                   .access = Access::read()});
    reg.addMethod(
        {.name = "Test_Count",
         .handler = [](Session& s, QVector<Value>&) { return s.db().scalar("SELECT COUNT(*) FROM t_probe"); },
         .access = Access::read()});
    // A write of its argument that fails on "плохо" after writing and answers 0 for "стоп", 1 else.
    reg.addMethod({.name = "Test_Insert",
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler = [](Session& s, QVector<Value>& a) -> Value {
                       s.db().execute("INSERT INTO t_probe (v) VALUES (?)", {a[0]});
                       if (a[0].toString() == QStringLiteral("плохо"))
                           throw ServerFault(QStringLiteral("не вышло: %1").arg(a[0].toString()));
                       return Value(a[0].toString() == QStringLiteral("стоп") ? 0 : 1);
                   },
                   .access = Access::own()});
    ProviderDef probeRows;
    probeRows.name = "dsTestProbeRows";
    probeRows.open = [](Session& s, Params& params, RowSink& sink) {
        Statement st = s.db().prepare("SELECT id, v FROM t_probe ORDER BY id");
        const QVector<FieldDef> fields = {{"id", FieldType::Integer}, {"v", FieldType::String, 50}};
        // Straight from the cursor, or a row at a time as a provider's own code hands them on.
        if (paramValue(params, QStringLiteral("@byRow")).isNull()) {
            streamRows(st, fields, sink);
        } else {
            sink.fields(fields);
            while (st.step())
                sink.row({st.column(0), st.column(1)});
        }
        if (!paramValue(params, QStringLiteral("@then")).isNull() && g_afterRead)
            g_afterRead();
    };
    reg.addProvider(probeRows);
    ProviderDef rows;
    rows.name = "dsTestProbe";
    rows.open = [](Session&, Params&, RowSink& sink) {
        sink.fields({{"id", FieldType::Integer}, {"v", FieldType::String, 50}});
    };
    rows.apply = [](Session& s, const Params&, const ChangePacket& packet) {
        ApplyResult result;
        for (int i = 0; i < packet.changes.size(); ++i) {
            const Value v = packet.changes[i].newValues.value(1);
            s.db().execute("INSERT INTO t_probe (v) VALUES (?)", {v});
            if (v.toString() == QStringLiteral("плохо"))
                result.errors.append({i, QStringLiteral("строка отклонена")});
            result.applied.append({Value(s.db().lastInsertId()), v});
        }
        return result;
    };
    rows.applyAccess = Access::own();
    reg.addProvider(rows);

    // Rows under a t_owned parent, judged by the parent's business; a write making a parent in the
    // business of its argument.
    ProviderDef children;
    children.name = "dsTestChild";
    children.open = [](Session&, Params&, RowSink& sink) {
        sink.fields(
            {{"id", FieldType::Integer}, {"id_parent", FieldType::Integer}, {"v", FieldType::String, 50}});
    };
    children.apply = [](Session& s, const Params&, const ChangePacket& packet) {
        ApplyResult result;
        for (int i = 0; i < packet.changes.size(); ++i) {
            const Row& row = packet.changes[i].newValues;
            s.db().execute("INSERT INTO t_child (id_parent, v) VALUES (?, ?)", {row.value(1), row.value(2)});
            if (row.value(2).toString() == QStringLiteral("плохо"))
                result.errors.append({i, QStringLiteral("строка отклонена")});
            result.applied.append({Value(s.db().lastInsertId()), row.value(1), row.value(2)});
        }
        return result;
    };
    children.applyAccess =
        Access::write({func::WaresArchiving}, BusinessOf::stamp("id_parent", "t_owned", "id"));
    reg.addProvider(children);
    reg.addMethod({.name = "Test_Parent",
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler =
                       [](Session& s, QVector<Value>& a) {
                           s.db().execute("INSERT INTO t_owned (id_business) VALUES (?)", {a[0]});
                           return Value(s.db().lastInsertId());
                       },
                   .access = Access::own()});

    // Writes needing right 10 in the business of their argument, or in that of the t_owned row it names,
    // and a call changing what those checks read: the right revoked, the row moved to another business, or
    // the right granted and checked in a savepoint that is then rolled back.
    const auto guarded = [](const char* name, BusinessOf where) {
        return MethodDef{.name = name,
                         .minArgs = 1,
                         .maxArgs = 1,
                         .handler = [](Session&, QVector<Value>&) { return Value(1); },
                         .access = Access::write({func::WaresArchiving}, std::move(where))};
    };
    reg.addMethod(guarded("Test_InBusiness", BusinessOf::arg(0)));
    reg.addMethod(guarded("Test_OfRow", BusinessOf::row(0, "t_owned", "id")));
    reg.addMethod({.name = "Test_Alter",
                   .minArgs = 1,
                   .maxArgs = 1,
                   .handler =
                       [](Session& s, QVector<Value>& a) {
                           const QString change = a[0].toString();
                           Database& db = s.db();
                           if (change == "revoke") {
                               db.execute("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = 10");
                           } else if (change == "move") {
                               db.execute("UPDATE t_owned SET id_business = 2 WHERE id = 1");
                           } else {
                               Transaction undone(db);
                               db.execute("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) "
                                          "VALUES (2, 2, 10)");
                               RightsGuard::requireRight(s, {func::WaresArchiving}, Value(2));
                           }
                           return Value(1);
                       },
                   .access = Access::own()});
}

net::Request call(const QString& method, QVector<Value> args = {}, Value expect = Value::unassigned()) {
    net::Request r;
    r.op = net::RequestOp::Call;
    r.name = method;
    r.args = std::move(args);
    r.expect = std::move(expect);
    return r;
}

net::Request packet(const QString& text) {
    net::Request r;
    r.op = net::RequestOp::Apply;
    r.name = QStringLiteral("dsTestProbe");
    r.packet.fields = {{"id", FieldType::Integer}, {"v", FieldType::String, 50}};
    RowChange ins;
    ins.kind = RowChange::Kind::Insert;
    ins.newValues = {Value(), Value(text)};
    ins.changed = {false, true};
    r.packet.changes = {ins};
    return r;
}

// Rows under the parent the batch's item `from` answers; their own parent cell says 1.
net::Request childrenUnder(int from, QStringList texts,
                           const QString& keyField = QStringLiteral("id_parent")) {
    net::Request r;
    r.op = net::RequestOp::Apply;
    r.name = QStringLiteral("dsTestChild");
    r.packet.fields = {
        {"id", FieldType::Integer}, {"id_parent", FieldType::Integer}, {"v", FieldType::String, 50}};
    for (const QString& text : texts) {
        RowChange ins;
        ins.kind = RowChange::Kind::Insert;
        ins.newValues = {Value(), Value(1), Value(text)};
        ins.changed = {false, true, true};
        r.packet.changes.append(ins);
    }
    r.keyFrom = from;
    r.keyField = keyField;
    return r;
}

net::Request read(Params params = {}) {
    return net::openRequest(QStringLiteral("dsTestProbeRows"), std::move(params));
}

net::Request begin() {
    return call(names::method::BeginTruns);
}

net::Request commit() {
    return call(names::method::CommitTrans);
}

class TestBatchServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void itemsRunInOrderAndAnswerEach();
    void firstFailureStopsAndLeavesNothing_data();
    void firstFailureStopsAndLeavesNothing();
    void levelsOpenBeforeTheBatchStayOpen();
    void batchRefusedAsAWhole();
    void lostAnswerIsNeverResent_data();
    void lostAnswerIsNeverResent();
    void checksSeeWhatEarlierItemsChanged_data();
    void checksSeeWhatEarlierItemsChanged();
    void itemsOfABatchWithoutItsOwnLevelStandAlone();
    void rowsTakeTheKeyAnEarlierItemAnswered();
    void keyThatCannotBeTakenIsRefused_data();
    void keyThatCannotBeTakenIsRefused();
    void callOfManyRowsStopsAtItsRow_data();
    void callOfManyRowsStopsAtItsRow();
    void readsSeeEarlierItemsAndOneSnapshot();

private:
    std::unique_ptr<SocketConnection> connect();
    qint64 rows() const { return m_server->scalar("SELECT COUNT(*) FROM t_probe").toInt(); }

    std::unique_ptr<test::TestServer> m_server;
};

void TestBatchServer::init() {
    AppServer::Options o = test::TestServer::defaultOptions();
    o.extraMain = addProbeFamily;
    m_server = std::make_unique<test::TestServer>(o);
    m_server->exec("CREATE TABLE t_probe (id INTEGER PRIMARY KEY, v TEXT);"
                   "CREATE TABLE t_owned (id INTEGER PRIMARY KEY, id_business INTEGER);"
                   "CREATE TABLE t_child (id INTEGER PRIMARY KEY, id_parent INTEGER, v TEXT);"
                   "INSERT INTO t_owned VALUES (1, 1);");
}

void TestBatchServer::cleanup() {
    m_server.reset();
}

std::unique_ptr<SocketConnection> TestBatchServer::connect() {
    std::unique_ptr<SocketConnection> c = m_server->login(QStringLiteral("admin"));
    c->setTransactionMethods({names::method::BeginTruns},
                             {names::method::CommitTrans, names::method::RollbackTrans});
    return c;
}

void TestBatchServer::itemsRunInOrderAndAnswerEach() {
    auto c = connect();
    const std::vector<net::Reply> answers =
        c->batch({begin(), call("Test_Write", {"первая", Value()}), packet("вторая"), call("Test_Count"),
                  call("Test_Echo", {7}, Value(7.0)), commit()});
    QCOMPARE(answers.size(), size_t(6));
    for (const net::Reply& r : answers)
        QCOMPARE(r.kind, net::Reply::Kind::Done);
    // Each item sees the writes of those before it, and a call's filled arguments come back.
    const qint64 first = answers[1].result.toInt();
    QCOMPARE(answers[1].args.value(1).toString(), QStringLiteral("строка %1").arg(first));
    QCOMPARE(answers[2].apply.applied.value(0).value(0).toInt(), first + 1);
    QCOMPARE(answers[3].result.toInt(), 2);
    QCOMPARE(c->heldTransactions(), 0);
    QCOMPARE(rows(), 2);
}

void TestBatchServer::firstFailureStopsAndLeavesNothing_data() {
    QTest::addColumn<QString>("stopper");
    QTest::addColumn<QString>("error");
    QTest::newRow("a server error") << "fail"
                                    << "не вышло: третья";
    QTest::newRow("a packet with a refused row") << "packet"
                                                 << "";
    QTest::newRow("an answer other than expected") << "expect"
                                                   << "";
    QTest::newRow("an unknown method") << "unknown"
                                       << "Метод \"Test_Nope\" не найден";
}

void TestBatchServer::firstFailureStopsAndLeavesNothing() {
    QFETCH(QString, stopper);
    QFETCH(QString, error);
    auto c = connect();
    net::Request bad = stopper == "fail"     ? call("Test_Fail", {"третья"})
                       : stopper == "packet" ? packet("плохо")
                       : stopper == "expect" ? call("Test_Echo", {-2}, Value(1))
                                             : call("Test_Nope");
    const std::vector<net::Reply> answers =
        c->batch({begin(), call("Test_Write", {"первая", Value()}), packet("вторая"), bad,
                  call("Test_Write", {"после", Value()}), commit()});
    // Answered up to the stopper, which is the last.
    QCOMPARE(answers.size(), size_t(4));
    const net::Reply& last = answers.back();
    if (!error.isEmpty()) {
        QCOMPARE(last.kind, net::Reply::Kind::Error);
        QCOMPARE(last.errorMessage, error);
    } else if (stopper == "packet") {
        QCOMPARE(last.kind, net::Reply::Kind::Done);
        QCOMPARE(last.apply.errors.value(0).message, QStringLiteral("строка отклонена"));
    } else {
        QCOMPARE(last.kind, net::Reply::Kind::Done);
        QCOMPARE(last.result.toInt(), -2);
    }
    QCOMPARE(rows(), 0);
    // Nothing owed: the session goes on as if the batch had not been sent.
    QCOMPARE(c->heldTransactions(), 0);
    QCOMPARE(c->call("Test_Count").toInt(), 0);
    QCOMPARE(c->call(names::method::RollbackTrans).toInt(), 0);
    c->batch({begin(), call("Test_Write", {"снова", Value()}), commit()});
    QCOMPARE(rows(), 1);
}

void TestBatchServer::levelsOpenBeforeTheBatchStayOpen() {
    auto c = connect();
    c->call(names::method::BeginTruns);
    QVector<Value> a{"внешняя", Value()};
    c->call("Test_Write", a);
    const std::vector<net::Reply> answers = c->batch(
        {begin(), call("Test_Write", {"внутренняя", Value()}), call("Test_Fail", {"сбой"}), commit()});
    QCOMPARE(answers.size(), size_t(3));
    QCOMPARE(c->heldTransactions(), 1);
    // Only the batch's own level went: the outer write is still there to commit.
    QCOMPARE(c->call("Test_Count").toInt(), 1);
    c->call(names::method::CommitTrans);
    QCOMPARE(rows(), 1);
    QCOMPARE(m_server->scalar("SELECT v FROM t_probe").toString(), QStringLiteral("внешняя"));
}

void TestBatchServer::batchRefusedAsAWhole() {
    auto c = connect();
    try {
        c->batch({});
        QFAIL("an empty batch was taken");
    } catch (const ServerError& e) {
        QCOMPARE(e.message(), QStringLiteral("Пустой пакет запросов"));
    }
    QVERIFY(c->connected());

    SocketConnection anonymous(names::MainObject);
    m_server->configure(anonymous);
    anonymous.open();
    QVERIFY_THROWS_EXCEPTION(ServerError, anonymous.batch({begin(), call("Test_Write", {"чужая", Value()})}));
    QCOMPARE(rows(), 0);
}

void TestBatchServer::lostAnswerIsNeverResent_data() {
    QTest::addColumn<bool>("withCommit");
    QTest::addColumn<int>("stored");
    // The session dies with the connection: its open transaction goes with it.
    QTest::newRow("dropped before the commit") << false << 0;
    // Committed before the answer was lost: stored once, not twice.
    QTest::newRow("answer of the commit lost") << true << 1;
}

void TestBatchServer::lostAnswerIsNeverResent() {
    QFETCH(bool, withCommit);
    QFETCH(int, stored);
    test::AnswerLosingProxy proxy(m_server->port());
    SocketConnection c(names::MainObject);
    c.setTransactionMethods({names::method::BeginTruns},
                            {names::method::CommitTrans, names::method::RollbackTrans});
    proxy.configure(c);
    c.open();
    QCOMPARE(c.call(names::method::DoLogin, {"admin", "admin"}).toInt(), 1);
    c.setSessionRestore([](SocketConnection& conn) {
        conn.call(names::method::DoLogin, {"admin", "admin"});
    });

    std::vector<net::Request> items{begin(), call("Test_Write", {"потерян", Value()})};
    if (withCommit)
        items.push_back(commit());
    proxy.loseNextAnswer();
    QVERIFY_THROWS_EXCEPTION(ConnectionError, c.batch(items));
    QCOMPARE(proxy.connections(), 1);
    QCOMPARE(c.heldTransactions(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->sessionCount(), 0, HangMs);
    QCOMPARE(rows(), qint64(stored));
}

RAVEL_TEST_GUILESS_MAIN(TestBatchServer)

// The plain user holds right 10 in the trading business (1) only. An item checked after an earlier item of
// the batch changed the rights or the row's business must be judged on what is there now, not on what an
// earlier check of the batch found.
void TestBatchServer::checksSeeWhatEarlierItemsChanged_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("method");
    QTest::addColumn<qint64>("after"); // the argument of the call after the change (1 before it)
    QTest::newRow("the right revoked") << "revoke"
                                       << "Test_InBusiness" << qint64(1);
    QTest::newRow("the row moved to another business") << "move"
                                                       << "Test_OfRow" << qint64(1);
    QTest::newRow("a grant rolled back with its savepoint") << "grantUndone"
                                                            << "Test_InBusiness" << qint64(2);
}

void TestBatchServer::checksSeeWhatEarlierItemsChanged() {
    QFETCH(QString, change);
    QFETCH(QString, method);
    QFETCH(qint64, after);
    std::unique_ptr<SocketConnection> c = m_server->login(QStringLiteral("user"));
    c->setTransactionMethods({names::method::BeginTruns},
                             {names::method::CommitTrans, names::method::RollbackTrans});
    const std::vector<net::Reply> answers =
        c->batch({begin(), call(method, {1}), call("Test_Alter", {change}), call(method, {after}), commit()});
    QCOMPARE(answers.size(), size_t(4));
    QCOMPARE(answers[1].kind, net::Reply::Kind::Done);
    QCOMPARE(answers[2].kind, net::Reply::Kind::Done);
    QCOMPARE(answers[3].kind, net::Reply::Kind::Error);
    QVERIFY2(answers[3].errorMessage.startsWith(QStringLiteral("Недостаточно прав для \"%1\"").arg(method)),
             qPrintable(answers[3].errorMessage));
    // The stopped batch took its change back.
    QCOMPARE(
        m_server->scalar("SELECT COUNT(*) FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = 10").toInt(),
        1);
    QCOMPARE(m_server->scalar("SELECT id_business FROM t_owned WHERE id = 1").toInt(), 1);
}

// Without a level of its own the batch cannot take its items back: each stands alone, the written one
// stays and the failing one leaves nothing of itself.
void TestBatchServer::itemsOfABatchWithoutItsOwnLevelStandAlone() {
    auto c = connect();
    const std::vector<net::Reply> answers =
        c->batch({call("Test_Write", {"первая", Value()}), call("Test_Fail", {"вторая"})});
    QCOMPARE(answers.size(), size_t(2));
    QCOMPARE(answers[1].kind, net::Reply::Kind::Error);
    QCOMPARE(rows(), 1);
    QCOMPARE(m_server->scalar("SELECT v FROM t_probe").toString(), QStringLiteral("первая"));
}

// A new parent and its rows in one request: the rows are stored under the id the parent's call answered,
// and the answer the client reads holds it, not the cell the rows were sent with.
void TestBatchServer::rowsTakeTheKeyAnEarlierItemAnswered() {
    auto c = connect();
    const std::vector<net::Reply> answers =
        c->batch({begin(), call("Test_Parent", {1}), childrenUnder(1, {"первая", "вторая"}), commit()});
    QCOMPARE(answers.size(), size_t(4));
    const qint64 parent = answers[1].result.toInt();
    QVERIFY(parent > 1);
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM t_child WHERE id_parent = ?", {parent}).toInt(), 2);
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM t_child").toInt(), 2);
    for (const Row& row : answers[2].apply.applied)
        QCOMPARE(row.value(1).toInt(), parent);
}

// The batch is "BeginTruns", a write, "Test_Echo" answering the key, the rows, "CommitTrans"; each case
// must stop at the rows with the error and leave the write before them unstored.
void TestBatchServer::keyThatCannotBeTakenIsRefused_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("from");
    QTest::addColumn<Value>("key");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("error");
    const QString notEarlier =
        QStringLiteral("ключ пакета «dsTestChild» берётся из ответа элемента %1, а не из "
                       "более раннего");
    const QString notKey = QStringLiteral("ключ пакета «dsTestChild»: элемент 3 ответил не номером записи");
    QTest::newRow("from a later item") << "admin" << 4 << Value(1) << "id_parent" << notEarlier.arg(5);
    QTest::newRow("from the item itself") << "admin" << 3 << Value(1) << "id_parent" << notEarlier.arg(4);
    QTest::newRow("from a text answer")
        << "admin" << 2 << Value(QStringLiteral("7")) << "id_parent" << notKey;
    QTest::newRow("from a fraction") << "admin" << 2 << Value(1.5) << "id_parent" << notKey;
    QTest::newRow("from a refusal's -1") << "admin" << 2 << Value(-1) << "id_parent" << notKey;
    QTest::newRow("from a Null") << "admin" << 2 << Value() << "id_parent" << notKey;
    QTest::newRow("into a field not in the packet")
        << "admin" << 2 << Value(1) << "id_Doc"
        << "ключ пакета «dsTestChild»: в пакете нет поля «id_Doc»";
    // The rows say parent 1 (the user's business); the key put in names a parent of business 2.
    QTest::newRow("rights judged on the key put in") << "user" << 2 << Value(2) << "id_parent"
                                                     << "Недостаточно прав";
}

void TestBatchServer::keyThatCannotBeTakenIsRefused() {
    QFETCH(QString, user);
    QFETCH(int, from);
    QFETCH(Value, key);
    QFETCH(QString, field);
    QFETCH(QString, error);
    m_server->exec("INSERT INTO t_owned VALUES (2, 2)");
    std::unique_ptr<SocketConnection> c = m_server->login(user);
    c->setTransactionMethods({names::method::BeginTruns},
                             {names::method::CommitTrans, names::method::RollbackTrans});
    const std::vector<net::Reply> answers =
        c->batch({begin(), call("Test_Write", {"до", Value()}), call("Test_Echo", {key}),
                  childrenUnder(from, {"строка"}, field), commit()});
    QCOMPARE(answers.size(), size_t(4));
    // A packet's refused right is its row's error; the others are server errors.
    const net::Reply& stop = answers[3];
    const QString message =
        stop.kind == net::Reply::Kind::Error ? stop.errorMessage : stop.apply.errors.value(0).message;
    QVERIFY2(message.startsWith(error), qPrintable(message));
    QCOMPARE(stop.kind == net::Reply::Kind::Error, user == QStringLiteral("admin"));
    QCOMPARE(rows(), 0);
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM t_child").toInt(), 0);
    QCOMPARE(c->heldTransactions(), 0);
}

// "Test_Insert" run on four rows, the third of which stops the item (or the item refused as a whole, row
// -1): the rows before it were written and go back with the batch; the answer says which row stopped it.
void TestBatchServer::callOfManyRowsStopsAtItsRow_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<Value>("third");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("error"); // empty: stopped by an answer other than expected
    QTest::newRow("a row that fails") << "Test_Insert" << Value("плохо") << 2 << "не вышло: плохо";
    QTest::newRow("a row answering otherwise") << "Test_Insert" << Value("стоп") << 2 << "";
    QTest::newRow("a row with a date out of range")
        << "Test_Insert" << Value(DateTime{DateTime::MaxMs + 1}) << 2
        << fault::dateOutOfRange(fault::argument(1, "Test_Insert"));
    QTest::newRow("a method begun and ended by itself")
        << QString(names::method::BeginTruns) << Value("в") << -1
        << QStringLiteral("Метод \"%1\" не вызывается по строкам аргументов").arg(names::method::BeginTruns);
    QTest::newRow("rows wider than the method takes")
        << "Test_Write" << Value("в") << -1 << "Неверное число аргументов метода \"Test_Write\": 1";
    QTest::newRow("an unknown method") << "Test_Nope" << Value("в") << -1 << "Метод \"Test_Nope\" не найден";
}

void TestBatchServer::callOfManyRowsStopsAtItsRow() {
    QFETCH(QString, method);
    QFETCH(Value, third);
    QFETCH(int, row);
    QFETCH(QString, error);
    auto c = connect();
    const QVector<Row> args = {{Value("первая")}, {Value("вторая")}, {third}, {Value("четвертая")}};
    const std::vector<net::Reply> answers =
        c->batch({begin(), call("Test_Write", {"до", Value()}), net::callRowsRequest(method, args, Value(1)),
                  commit()});
    QCOMPARE(answers.size(), size_t(3));
    const net::Reply& stop = answers[2];
    if (error.isEmpty()) {
        QCOMPARE(stop.kind, net::Reply::Kind::Done);
        QCOMPARE(stop.args, (QVector<Value>{Value(1), Value(1), Value(0)}));
        QCOMPARE(stop.result, Value(0));
    } else {
        QCOMPARE(stop.kind, net::Reply::Kind::Error);
        QCOMPARE(stop.errorMessage, error);
        QCOMPARE(stop.row, row);
    }
    QCOMPARE(rows(), 0);
    QCOMPARE(c->heldTransactions(), 0);

    // The same rows with nothing to stop them are each written, in order, and each answered.
    const std::vector<net::Reply> done = c->batch(
        {begin(), net::callRowsRequest("Test_Insert", {{Value("а")}, {Value("б")}, {Value("в")}}, Value(1)),
         commit()});
    QCOMPARE(done.size(), size_t(3));
    QCOMPARE(done[1].args, (QVector<Value>{Value(1), Value(1), Value(1)}));
    QCOMPARE(done[1].row, -1);
    QCOMPARE(
        m_server->scalar("SELECT group_concat(v, ',') FROM (SELECT v FROM t_probe ORDER BY id)").toString(),
        QStringLiteral("а,б,в"));
}

// A read in a batch answers its rows as the items before it left them; reads alone read one state of the
// data, whatever another user writes between them; a read too big to go unstreamed is refused.
void TestBatchServer::readsSeeEarlierItemsAndOneSnapshot() {
    auto c = connect();
    std::vector<net::Reply> answers = c->batch(
        {begin(), read(), net::callRowsRequest("Test_Insert", {{Value("а")}, {Value("б")}}, Value(1)), read(),
         commit()});
    QCOMPARE(answers.size(), size_t(5));
    QCOMPARE(answers[1].rows.size(), 0);
    QCOMPARE(answers[3].fields.size(), 2);
    QCOMPARE(answers[3].rows.size(), 2);
    QCOMPARE(answers[3].rows.value(1, 1), Value("б"));
    QCOMPARE(paramValue(answers[3].params, QStringLiteral("@RETURN_VALUE")), Value(0));

    g_afterRead = [this] { m_server->execute("INSERT INTO t_probe (v) VALUES ('чужая')"); };
    const auto noHook = qScopeGuard([] { g_afterRead = nullptr; });
    answers =
        c->batch({read({{QStringLiteral("@then"), Value(1)}}), read({{QStringLiteral("@byRow"), Value(1)}})});
    QCOMPARE(answers.size(), size_t(2));
    QCOMPARE(answers[0].rows.size(), 2);
    QCOMPARE(answers[1].rows.toRows(), answers[0].rows.toRows());
    Params none;
    QCOMPARE(c->openProvider(QStringLiteral("dsTestProbeRows"), none).rows.size(), 3);

    m_server->exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                   "INSERT INTO t_probe (v) SELECT 'много' FROM n");
    for (const Value& byRow : {Value(), Value(1)}) {
        answers = c->batch({read({{QStringLiteral("@byRow"), byRow}}), read()});
        QCOMPARE(answers.size(), size_t(1));
        QCOMPARE(answers[0].kind, net::Reply::Kind::Error);
        QCOMPARE(answers[0].errorMessage,
                 QStringLiteral("Провайдер \"dsTestProbeRows\" дает больше %1 строк: в пакете запросов его "
                                "не прочитать, он читается отдельно")
                     .arg(net::MaxBatchReadRows));
        QVERIFY(c->connected());
    }
}

} // namespace tst_batchserver

#include "tst_batchserver.moc"
