/*
 * Checks the adding, editing and listing of one operation kind through a real client session, then
 * reads the result from the database. Method calls and data sets go through the connection from
 * login(), while column() and execute() work on the server object directly, so a test can change
 * rows behind the session's back. Qt Test calls init() before each test and each data row, so
 * every run starts from the same seeded operations. The edit tests open the header before they
 * edit, because the edit is judged against the version the session read.
 */
#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace tst_emptyoper {

using namespace ravel;
using namespace ravel::server;

// The empty operation's own header provider and save methods, over the demo operations of the trade
// business (9 is an empty operation, 4 a payment). user/user works in the trade business only.
class tst_EmptyOper : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void addThenEditKeepsHistoryAndCreator();
    void refusals_data();
    void refusals();
    void childrenAreListedUnderTheirParent();

private:
    std::unique_ptr<SocketConnection> login(const QString& user);
    // The name is put into the SQL text and only the id is bound, so an expression such as
    // COALESCE(OpComment, '') works too. Everything comes back as text, which is why numbers are
    // compared with "0" or "2".
    QString column(const QString& name, qint64 oper) {
        return m_server->scalar(QStringLiteral("SELECT %1 FROM op_Oper2 WHERE id_Oper = ?").arg(name), {oper})
            .toString();
    }

    std::unique_ptr<test::TestServer> m_server;
};

void tst_EmptyOper::init() {
    m_server = std::make_unique<test::TestServer>();
    Database db;
    db.open(m_server->dbPath());
    DemoSeed::seedCatalogs(db);
    DemoSeed::seedOperations(db);
}

// Runs even when a failed check has left the test early, so the next run gets a new server.
void tst_EmptyOper::cleanup() {
    m_server.reset();
}

std::unique_ptr<SocketConnection> tst_EmptyOper::login(const QString& user) {
    return m_server->login(user);
}

// Catches a lost text, a creator taken from the arguments on edit, a missing history row.
void tst_EmptyOper::addThenEditKeepsHistoryAndCreator() {
    auto c = login("user");
    QVERIFY(c);
    const qint64 id = c->call(names::method::OP_EmptyAdd, {2, true, Value::unassigned(), "Договор 7",
                                                           "Встреча в банке", 1, "  ", "Счет 12"})
                          .toInt();
    QVERIFY(id > 0);
    QCOMPARE(column("OperVid", id), QStringLiteral("0"));
    QCOMPARE(column("OpComment", id), QStringLiteral("Встреча в банке"));
    QCOMPARE(column("Imp_PayBasic", id), QString()); // blank is no text
    QCOMPARE(column("id_UserCreator", id), QStringLiteral("2"));

    ClientDataSet header;
    header.setProvider(c.get(), names::provider::dsEOp);
    header.setParam("@id_Oper", id);
    // This also gives the session the version that the edit below is checked against.
    header.open();
    QCOMPARE(header.recordCount(), 1);
    QCOMPARE(header.fieldByName("BusinessName")->asString(), QStringLiteral("Торговый дом"));
    QCOMPARE(header.fieldByName("CreatorFIO")->asString(), QStringLiteral("Петров Пётр Петрович"));

    // The id takes the first place and the flag of the add is gone, yet the contract, comment,
    // business and basis stay fourth to seventh. The answer 1 means saved.
    QCOMPARE(c->call(names::method::OP_EmptyEdit,
                     {id, 2, Value::unassigned(), "Договор 8", "Встреча перенесена", 1, "Основание", Value()})
                 .toInt(),
             1ll);
    QCOMPARE(column("Contract", id), QStringLiteral("Договор 8"));
    QCOMPARE(column("Imp_PayBasic", id), QStringLiteral("Основание"));
    QCOMPARE(column("ver", id), QStringLiteral("2"));
    // Joining the actions into one string makes a missing history row and an extra one both fail.
    QCOMPARE(
        m_server->scalar("SELECT group_concat(Action) FROM op_OperHist WHERE id_Oper = ?", {id}).toString(),
        QStringLiteral("add,edit"));
}

// The negative answers tell the refusals apart: -1 for the wrong kind or a missing right, -2 for a
// newer version, -3 for a set CheckDate.
void tst_EmptyOper::refusals_data() {
    QTest::addColumn<QString>("setup"); // SQL run first, ? is the operation
    QTest::addColumn<qint64>("oper");
    QTest::addColumn<qint64>("business");
    QTest::addColumn<qint64>("answer"); // 0: a server error
    QTest::newRow("not an empty operation") << QString() << 4ll << 1ll << -1ll;
    QTest::newRow("visaed") << "UPDATE op_Oper2 SET CheckDate = DateCreate WHERE id_Oper = ?" << 9ll << 1ll
                            << -3ll;
    // If the session read version n, the row stands at n + 1 when its edit arrives.
    QTest::newRow("changed by someone else since read")
        << "UPDATE op_Oper2 SET ver = ver + 1 WHERE id_Oper = ?" << 9ll << 1ll << -2ll;
    // The test binds the operation to every setup, so this one needs a place for it: 9 > 0 is true
    // and does not narrow the delete.
    QTest::newRow("without the right of the kind")
        << "DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = 1 AND ? > 0" << 9ll << 1ll << -1ll;
    QTest::newRow("moved to another business") << QString() << 9ll << 2ll << 0ll;
}

// Catches an empty operation changed when it must not be, and a refusal answered as success.
void tst_EmptyOper::refusals() {
    QFETCH(QString, setup);
    QFETCH(qint64, oper);
    QFETCH(qint64, business);
    QFETCH(qint64, answer);
    auto c = login("user");
    QVERIFY(c);
    ClientDataSet header;
    header.setProvider(c.get(), names::provider::dsEOp);
    header.setParam("@id_Oper", oper);
    header.open(); // the version this session saw
    // Login and reading come first, so the setup acts on a session that is already open.
    if (!setup.isEmpty())
        m_server->execute(setup, {oper});
    // Read after the setup, so a difference at the end can only come from the edit.
    const QString before = column("COALESCE(OpComment, '')", oper);
    QVector<Value> args{oper,    2,      Value::unassigned(), "Договор", "Другое описание", business,
                        Value(), Value()};
    if (answer == 0)
        QVERIFY_THROWS_EXCEPTION(std::exception, c->call(names::method::OP_EmptyEdit, args));
    else
        QCOMPARE(c->call(names::method::OP_EmptyEdit, args).toInt(), answer);
    QCOMPARE(column("COALESCE(OpComment, '')", oper), before);
}

// Catches children of another parent, deleted children or the parent itself in the list.
void tst_EmptyOper::childrenAreListedUnderTheirParent() {
    m_server->execute("UPDATE op_Oper2 SET id_OperParent = 9 WHERE id_Oper IN (4, 6, 7)");
    m_server->execute("UPDATE op_Oper2 SET Deleted = 1 WHERE id_Oper = 7");
    auto c = login("user");
    QVERIFY(c);
    ClientDataSet children;
    children.setProvider(c.get(), names::provider::dsEOpArc);
    children.setParam("@id_OperParent", 9);
    children.open();
    QList<qint64> ids;
    for (children.first(); !children.eof(); children.next())
        ids << children.fieldByName("id_Oper")->asInteger();
    // The order counts too: 7 is left out as deleted, and 4 must come before 6.
    QCOMPARE(ids, (QList<qint64>{4, 6}));
}

RAVEL_TEST_GUILESS_MAIN(tst_EmptyOper)

} // namespace tst_emptyoper

#include "tst_emptyoper.moc"
