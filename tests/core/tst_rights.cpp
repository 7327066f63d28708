/*
 * Checks access rights from both ends: what the client's HasRight and CheckRight make of the
 * server's answer, and whether a guarded server method refuses on its own. Each test starts a
 * private TestServer, logs a TDM in to it and then asks about a function number and a business,
 * where a Null business stands for no particular one. The login must succeed before a right is
 * asked for, and the _data slots feed the rows that the test of the same name fetches. Message
 * boxes are captured by a MessageScript, so texts can be compared without a user.
 */
#include "common/Names.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_rights {

using namespace ravel;

// Stands in for a write that a family guards: one row in business arg 0 when the user holds function 6
// (accounts) there, -1 and nothing written otherwise.
void addGuardedWrite(server::ServiceRegistry& reg) {
    reg.addMethod({"Test_GuardedWrite", 1, 1, false, true, [](server::Session& s, QVector<Value>& a) {
                       // The check stands before the insert, so an answer of -1 also means that
                       // the table was not touched.
                       if (!server::RightsGuard::requireRight(s, {2, 6}, a[0]))
                           return Value(-1);
                       s.db().execute(
                           "INSERT INTO OP_FormalDistrib (id_business, Name) VALUES (?, 'guarded')",
                           {a[0].toInt()});
                       return Value(1);
                   }, {}});
}

class tst_Rights : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void heldRightAnswers_data();
    void heldRightAnswers();
    void demoRights_data();
    void demoRights();
    void missingRightNamesIt_data();
    void missingRightNamesIt();
    void serverDownGrantsNothingAndCheckShowsTheError();
    void guardedMethodRefusedWithoutTheRight_data();
    void guardedMethodRefusedWithoutTheRight();
};

void tst_Rights::heldRightAnswers_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("held");
    QTest::newRow("1") << 1 << true;
    QTest::newRow("2 counts as held") << 2 << true;
    QTest::newRow("0") << 0 << false;
    QTest::newRow("negative") << -1 << false;
}

// A check for == 1 instead of >= 1 would refuse a server that answers a count.
void tst_Rights::heldRightAnswers() {
    QFETCH(int, answer);
    QFETCH(bool, held);
    QVector<Value> seen;
    // The lambda swaps the real rights method for one that ignores its arguments and returns the
    // row's answer, so the result depends only on how the client reads the number: 2 gives true, 0
    // and -1 give false.
    test::TestServer server([answer](server::ServiceRegistry& reg) {
        reg.replaceMethod({names::method::Rights_GetUserRights, 3, 3, false, true,
                           [answer](server::Session&, QVector<Value>&) { return Value(answer); }, {}});
    });
    TDM dm;
    QVERIFY(test::logIn(dm, server, "user", "user"));
    QCOMPARE(dm.HasRight(1, Value()), held);
    MessageScript boxes;
    // CheckRight throws when the right is missing, so it is called only for the rows that hold it;
    // an exception escaping here would fail the test.
    if (held)
        dm.CheckRight(1, Value(), true); // returns quietly
}

void tst_Rights::demoRights_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("func");
    QTest::addColumn<Value>("bsn");
    QTest::addColumn<bool>("held");
    QTest::newRow("admin, any function, no business") << "admin" << 2009 << Value() << true;
    QTest::newRow("admin, business 2") << "admin" << 9 << Value(2) << true;
    QTest::newRow("user, granted in trade") << "user" << 6 << Value(1) << true;
    // The three rows on function 6 belong together: business 1 is granted, business 2 is not, and
    // Null is answered true because one grant anywhere is enough.
    QTest::newRow("user, granted somewhere, Null") << "user" << 6 << Value() << true;
    QTest::newRow("user, not in production") << "user" << 6 << Value(2) << false;
    QTest::newRow("user, never granted") << "user" << 9 << Value() << false;
    QTest::newRow("user, administrator's function") << "user" << -13 << Value(-1) << false;
}

// The arguments reach the server in the order function, business, user.
void tst_Rights::demoRights() {
    QFETCH(QString, login);
    QFETCH(int, func);
    QFETCH(Value, bsn);
    QFETCH(bool, held);
    test::TestServer server;
    TDM dm;
    // The login also serves as the password, which holds for both accounts used here, "admin" and
    // "user".
    QVERIFY(test::logIn(dm, server, login, login));
    QCOMPARE(dm.HasRight(func, bsn), held);
}

void tst_Rights::missingRightNamesIt_data() {
    QTest::addColumn<Value>("bsn");
    QTest::addColumn<QString>("text");
    QTest::newRow("no business") << Value() << "У вас нет прав на операцию \"Валюты и курсы\"";
    QTest::newRow("a business of the user")
        << Value(1) << "У вас нет прав на операцию \"Валюты и курсы\" в бизнесе Торговый дом";
    // The user sees no name of a business he holds nothing in.
    QTest::newRow("a business not open to him")
        << Value(2) << "У вас нет прав на операцию \"Валюты и курсы\"";
}

void tst_Rights::missingRightNamesIt() {
    QFETCH(Value, bsn);
    QFETCH(QString, text);
    test::TestServer server;
    TDM dm;
    QVERIFY(test::logIn(dm, server, "user", "user"));
    MessageScript boxes;
    // One Ok is queued because a missing right shows one box and then throws SilentAbort.
    boxes.answer(MessageButton::Ok);
    bool aborted = false;
    try {
        dm.CheckRight(9, bsn, true);
    } catch (const SilentAbort&) {
        aborted = true;
    }
    // The flag is tested outside the try block, so a CheckRight that returns normally fails here
    // instead of passing unnoticed.
    QVERIFY(aborted);
    QCOMPARE(boxes.log().size(), 1);
    QCOMPARE(boxes.log().first().text, text);
    QCOMPARE(boxes.log().first().caption, QStringLiteral("Нет прав!!!"));
    QCOMPARE(boxes.log().first().kind, MessageKind::Error);
}

void tst_Rights::serverDownGrantsNothingAndCheckShowsTheError() {
    // The client is declared outside the inner block so that it outlives the server, which is
    // destroyed at the closing brace.
    TDM dm;
    {
        test::TestServer server;
        QVERIFY(test::logIn(dm, server, "admin", "admin"));
        // Asked while the server still runs, this shows that the refusals below come from the lost
        // server and not from a right that admin lacks.
        QVERIFY(dm.HasRight(1, Value()));
    }
    // The server is gone: menus hide their commands and the guard reports the failure, not a missing right.
    for (int func : {1, 2, 9, -13})
        QVERIFY(!dm.HasRight(func, Value()));
    MessageScript boxes;
    bool connectionError = false;
    try {
        dm.CheckRight(9, Value(1), true);
    } catch (const SilentAbort&) {
        QFAIL("a missing right was reported");
    } catch (const ConnectionError&) {
        connectionError = true;
    }
    QVERIFY(connectionError);
    // CheckRight lets the ConnectionError through to its caller and opens no box of its own.
    QVERIFY(boxes.log().isEmpty());
}

void tst_Rights::guardedMethodRefusedWithoutTheRight_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<int>("bsn");
    QTest::addColumn<int>("answer");
    QTest::newRow("user in his business") << "user" << 1 << 1;
    QTest::newRow("user elsewhere") << "user" << 2 << -1;
    QTest::newRow("administrator anywhere") << "admin" << 2 << 1;
}

// The client's own check can be skipped; the method must refuse on its own and write nothing.
void tst_Rights::guardedMethodRefusedWithoutTheRight() {
    QFETCH(QString, login);
    QFETCH(int, bsn);
    QFETCH(int, answer);
    test::TestServer server(addGuardedWrite);
    TDM dm;
    QVERIFY(test::logIn(dm, server, login, login));
    // Calling the method directly goes round HasRight and CheckRight, so the -1 for user in
    // business 2 can come only from the guard inside the method.
    QCOMPARE(dm.rsCA->call("Test_GuardedWrite", {bsn}).toInt(), answer);
    server::Database db;
    // The count is read straight from the server's database file, so it does not rely on what the
    // method answered: 1 must leave one row, -1 none.
    db.open(server.dbPath());
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM OP_FormalDistrib WHERE Name = 'guarded'").toInt(),
             answer == 1 ? 1 : 0);
}

RAVEL_TEST_MAIN(tst_Rights)

} // namespace tst_rights

#include "tst_rights.moc"
