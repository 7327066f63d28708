/*
 * Sends SetUserForOper and OP__SetKoeff to a test server holding the demo operations and checks
 * the answer, the stored row and the history count against a table. A table row names the login,
 * the call with its arguments, a Setup and the outcome. The Setup goes into the database first,
 * then the user logs in and makes the call, and the result is read back by SQL. An answer of 1
 * goes with one changed column and one history row, 0 with no change. A nature the server does not
 * know has to raise an Error instead.
 */
#include "common/Names.h"
#include "platform/data/Error.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace tst_arcactions_server {

using namespace ravel;
using namespace ravel::server;

// The checker and the nature of a sum over the demo operations of the trade business: 4 an unvisaed
// payment (kind right 2), 5 a visaed sale. user/user holds rights 1, 2, 4 and the visa rights there.

enum class Setup { None, TakenByUser, TakenByAdmin, Blocked, NoRight2 };

// Qt Test runs init and cleanup around each data row as well as around a plain test function, so
// every case starts from its own freshly seeded database and a Setup cannot leak into the next
// one.
class tst_ArcActionsServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void answersAndChanges_data();
    void answersAndChanges();
    void unknownNatureIsAnError();

private:
    std::unique_ptr<SocketConnection> login(const QString& user);
    void apply(Setup setup, qint64 oper);

    std::unique_ptr<test::TestServer> m_server;
};

void tst_ArcActionsServer::init() {
    // The server has to exist first, since the seeding opens the database under its dbPath. The
    // Database here is local to init; later SQL goes through m_server.
    m_server = std::make_unique<test::TestServer>();
    Database db;
    db.open(m_server->dbPath());
    DemoSeed::seedCatalogs(db);
    DemoSeed::seedOperations(db);
}

void tst_ArcActionsServer::cleanup() {
    m_server.reset();
}

std::unique_ptr<SocketConnection> tst_ArcActionsServer::login(const QString& user) {
    return m_server->login(user);
}

void tst_ArcActionsServer::apply(Setup setup, qint64 oper) {
    switch (setup) {
    case Setup::None:
        break;
    case Setup::TakenByUser:
    case Setup::TakenByAdmin:
        m_server->execute(
            "UPDATE op_Oper2 SET id_UserChecker = ? WHERE id_Oper = ?",
            {setup == Setup::TakenByUser ? DemoSeed::PlainUserId : DemoSeed::AdminUserId, oper});
        break;
    case Setup::Blocked:
        // The day closed is the one after the operation's own: for day number 100 the DayDate is
        // 101 * 86400000 milliseconds. The cases with this setup expect 0, so a later closing has
        // to cover earlier operations too.
        m_server->execute("INSERT INTO DD_Day (id_business, DayDate, State) SELECT id_business, "
                          "(day_of(DateCreate) + 1) * 86400000, 2 FROM op_Oper2 WHERE id_Oper = ?",
                          {oper});
        break;
    case Setup::NoRight2:
        // No business is named in the condition, so group 2 loses function 2 everywhere.
        m_server->execute("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = 2");
        break;
    }
}

void tst_ArcActionsServer::answersAndChanges_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("method");
    QTest::addColumn<qint64>("oper");
    // Goes out as the first argument: a user id for the checker call, where a null Value releases
    // the operation, or the nature for OP__SetKoeff.
    QTest::addColumn<Value>("first");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<qint64>("answer");
    QTest::addColumn<QString>("changed"); // "column=value" after a change; empty: nothing may change

    const QString checker = "SetUserForOper";
    const QString koeff = "OP__SetKoeff";
    const Value user(DemoSeed::PlainUserId);
    const Value admin(DemoSeed::AdminUserId);
    QTest::newRow("take a free operation")
        << "user" << checker << 4ll << user << Setup::None << 1ll << "id_UserChecker=2";
    QTest::newRow("name another user")
        << "admin" << checker << 4ll << user << Setup::None << 1ll << "id_UserChecker=2";
    QTest::newRow("take one another user handles")
        << "user" << checker << 4ll << user << Setup::TakenByAdmin << 0ll << "";
    QTest::newRow("name a user for one taken")
        << "admin" << checker << 4ll << user << Setup::TakenByAdmin << 0ll << "";
    // Nothing follows the "=", so the column has to read back as empty text, while the entry
    // itself is not empty and still counts as a change.
    QTest::newRow("release one's own")
        << "user" << checker << 4ll << Value() << Setup::TakenByUser << 1ll << "id_UserChecker=";
    QTest::newRow("release another's")
        << "user" << checker << 4ll << Value() << Setup::TakenByAdmin << 0ll << "";
    QTest::newRow("take a visaed operation") << "user" << checker << 5ll << user << Setup::None << 0ll << "";
    QTest::newRow("take in a closed day")
        << "admin" << checker << 4ll << admin << Setup::Blocked << 0ll << "";
    QTest::newRow("take without the kind's right")
        << "user" << checker << 4ll << user << Setup::NoRight2 << 0ll << "";
    // The administrator may name another user for this operation, as a case above shows, so the 0
    // comes from the id 9999.
    QTest::newRow("name a user who does not exist")
        << "admin" << checker << 4ll << Value(9999) << Setup::None << 0ll << "";
    QTest::newRow("an operation never created")
        << "admin" << checker << -1ll << admin << Setup::None << 0ll << "";
    QTest::newRow("profit") << "user" << koeff << 4ll << Value(1) << Setup::None << 1ll << "Koeff=1";
    QTest::newRow("cost") << "user" << koeff << 4ll << Value(-1) << Setup::None << 1ll << "Koeff=-1";
    QTest::newRow("nature of a visaed operation")
        << "user" << koeff << 5ll << Value(1) << Setup::None << 0ll << "";
    QTest::newRow("nature without the kind's right")
        << "user" << koeff << 4ll << Value(1) << Setup::NoRight2 << 0ll << "";
    QTest::newRow("nature in a closed day")
        << "admin" << koeff << 4ll << Value(1) << Setup::Blocked << 0ll << "";
}

// Catches an assignment taken over from or released for someone else, a write on a visaed, closed or
// foreign operation, and a change that leaves no history row.
void tst_ArcActionsServer::answersAndChanges() {
    QFETCH(QString, login);
    QFETCH(QString, method);
    QFETCH(qint64, oper);
    QFETCH(Value, first);
    QFETCH(Setup, setup);
    QFETCH(qint64, answer);
    QFETCH(QString, changed);
    apply(setup, oper);
    // The fetched QString hides the method of the same name, hence the explicit this.
    auto c = this->login(login);
    QVERIFY(c);
    const auto rowText = [this](qint64 id) {
        return m_server
            ->scalar("SELECT id_UserChecker || '|' || Koeff || '|' || ver FROM op_Oper2 WHERE id_Oper = ?",
                     {id})
            .toString();
    };
    // Read after apply, so the setup's own UPDATE is not taken for a change made by the call.
    const QString before = rowText(oper);
    QVector<Value> args{first, Value(oper)};
    QCOMPARE(c->call(method, args).toInt(), answer);
    // Counted without a baseline, so neither the seeding nor a Setup may write history for the
    // operations used here.
    const qint64 history =
        m_server->scalar("SELECT COUNT(*) FROM op_OperHist WHERE id_Oper = ?", {oper}).toInt();
    if (changed.isEmpty()) {
        QCOMPARE(rowText(oper), before);
        QCOMPARE(history, 0ll);
        return;
    }
    // "Koeff=-1" splits into the column Koeff and the text "-1". The column name is put in with
    // arg because a placeholder binds values, not identifiers.
    const QString column = changed.section('=', 0, 0);
    QCOMPARE(m_server->scalar(QStringLiteral("SELECT %1 FROM op_Oper2 WHERE id_Oper = ?").arg(column), {oper})
                 .toString(),
             changed.section('=', 1));
    QCOMPARE(history, 1ll);
}

// Catches a nature outside 0, 1 and -1 being stored.
void tst_ArcActionsServer::unknownNatureIsAnError() {
    auto c = login("admin");
    QVERIFY(c);
    // Same argument order as in the table: nature 5, then operation 4. The table shows valid
    // natures accepted for that operation, so the nature is what gets refused.
    QVERIFY_THROWS_EXCEPTION(Error, c->call("OP__SetKoeff", {5, 4}));
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM op_OperHist WHERE id_Oper = 4").toInt(), 0);
}

RAVEL_TEST_GUILESS_MAIN(tst_ArcActionsServer)

} // namespace tst_arcactions_server

#include "tst_arcactions_server.moc"
