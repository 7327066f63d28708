#include "tests/support/OpSaveFixture.h"
#include "tests/support/TestMain.h"

namespace tst_opday_server {

using namespace ravel;
using Fx = test::OpSaveFixture;

// The operating day of a business over a real socket: its reads, the three transitions, their refusals,
// and the closed day as every operation write sees it.
class tst_OpDayServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { fx.start(); }
    void cleanup() { fx.server.reset(); }
    void dayOpenedRefusedTwiceClosed();
    void cancelForgetsTheOpenDayOnly();
    void refusedWithoutWritingAnything_data();
    void refusedWithoutWritingAnything();
    void noBusinessIsAServerError();
    void closedDayRefusesEveryWriteOfItsOperations();

private:
    static Value day(int y, int m, int d) { return Value(DateTime::fromDate(y, m, d)); }
    qint64 rows() const { return fx.count("SELECT COUNT(*) FROM DD_Day"); }

    test::OpSaveFixture fx;
};

// Catches a second open day, a reopened closed day, a close that forgets the day and wrong dates answered.
void tst_OpDayServer::dayOpenedRefusedTwiceClosed() {
    auto c = fx.admin();
    QVERIFY(c->call("DD_DayGetProp", {Fx::Trade}).isNull());
    QVERIFY(c->call("DD_MaxDay", {Fx::Trade}).isNull());

    // The time of day sent with the date is dropped: a day starts at 00:00.
    QCOMPARE(c->call("DD_DayOpen", {Fx::Trade, Value(DateTime::fromDate(2030, 12, 31, 15, 20))}).toInt(),
             1ll);
    QCOMPARE(c->call("DD_DayGetProp", {Fx::Trade}).toDateTime(), DateTime::fromDate(2030, 12, 31));
    QCOMPARE(c->call("DD_DayOpen", {Fx::Trade, day(2031, 1, 5)}).toInt(), -1ll);
    QCOMPARE(c->call("DD_DayOpen", {Fx::Trade, day(2030, 12, 31)}).toInt(), -1ll);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM DD_Day WHERE State = 1"), 1ll);

    QCOMPARE(c->call("DD_DayClose", {Fx::Trade}).toInt(), 1ll);
    QVERIFY(c->call("DD_DayGetProp", {Fx::Trade}).isNull());
    QCOMPARE(c->call("DD_MaxDay", {Fx::Trade}).toDateTime(), DateTime::fromDate(2030, 12, 31));
    QCOMPARE(fx.count("SELECT id_UserClose FROM DD_Day WHERE State = 2"), server::DemoSeed::AdminUserId);
    QCOMPARE(c->call("DD_DayClose", {Fx::Trade}).toInt(), -1ll);

    // The closed day and the days before it stay closed; the next one opens.
    QCOMPARE(c->call("DD_DayOpen", {Fx::Trade, day(2030, 12, 31)}).toInt(), -1ll);
    QCOMPARE(c->call("DD_DayOpen", {Fx::Trade, day(2030, 6, 1)}).toInt(), -1ll);
    QCOMPARE(c->call("DD_DayOpen", {Fx::Trade, day(2031, 1, 1)}).toInt(), 1ll);
    QCOMPARE(c->call("DD_DayGetProp", {Fx::Trade}).toDateTime(), DateTime::fromDate(2031, 1, 1));
    // Another business keeps its own days.
    QVERIFY(c->call("DD_MaxDay", {Fx::Production}).isNull());
    QCOMPARE(c->call("DD_DayOpen", {Fx::Production, day(2030, 1, 1)}).toInt(), 1ll);
}

// Catches a cancel that closes the day instead, or touches the closed days.
void tst_OpDayServer::cancelForgetsTheOpenDayOnly() {
    auto c = fx.admin();
    QCOMPARE(c->call("DD_Cancel", {Fx::Trade}).toInt(), -1ll);
    QCOMPARE(c->call("DD_DayOpen", {Fx::Trade, day(2030, 3, 1)}).toInt(), 1ll);
    QCOMPARE(c->call("DD_DayClose", {Fx::Trade}).toInt(), 1ll);
    QCOMPARE(c->call("DD_DayOpen", {Fx::Trade, day(2030, 3, 2)}).toInt(), 1ll);
    QCOMPARE(c->call("DD_Cancel", {Fx::Trade}).toInt(), 1ll);
    QVERIFY(c->call("DD_DayGetProp", {Fx::Trade}).isNull());
    QCOMPARE(c->call("DD_MaxDay", {Fx::Trade}).toDateTime(), DateTime::fromDate(2030, 3, 1));
    QCOMPARE(rows(), 1ll);
    // A cancelled day is not closed: it may be opened again.
    QCOMPARE(c->call("DD_DayOpen", {Fx::Trade, day(2030, 3, 2)}).toInt(), 1ll);
}

void tst_OpDayServer::refusedWithoutWritingAnything_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("method");
    QTest::addColumn<Value>("business");
    QTest::addColumn<Value>("date");

    const Value date = day(2030, 5, 5);
    const Value none = Value::unassigned();
    QTest::newRow("open without any right in the business") << "stranger"
                                                            << "DD_DayOpen" << Value(Fx::Trade) << date;
    QTest::newRow("close without any right") << "stranger"
                                             << "DD_DayClose" << Value(Fx::Trade) << none;
    QTest::newRow("cancel without any right") << "stranger"
                                              << "DD_Cancel" << Value(Fx::Trade) << none;
    QTest::newRow("open of business -1") << "admin"
                                         << "DD_DayOpen" << Value(-1) << date;
    QTest::newRow("open with no date") << "admin"
                                       << "DD_DayOpen" << Value(Fx::Trade) << Value();
    QTest::newRow("open with a text for a date") << "admin"
                                                 << "DD_DayOpen" << Value(Fx::Trade) << Value("05.05.2030");
}

// Catches a transition written for a user the business is closed to, or for arguments that name no day
// (a missing business is no refusal but a malformed call: see noBusinessIsAServerError).
void tst_OpDayServer::refusedWithoutWritingAnything() {
    QFETCH(QString, login);
    QFETCH(QString, method);
    QFETCH(Value, business);
    QFETCH(Value, date);
    fx.addUser("stranger", {});
    auto admin = fx.admin();
    auto c = fx.login(login, login);
    QVERIFY(c);
    // An open day for the close and cancel cases; a fresh business for the open cases.
    if (method != "DD_DayOpen")
        QCOMPARE(admin->call("DD_DayOpen", {Fx::Trade, day(2030, 5, 1)}).toInt(), 1ll);
    const qint64 before = rows();
    QVector<Value> args{business};
    if (!date.isUnassigned())
        args << date;
    QCOMPARE(c->call(method, args).toInt(), -1ll);
    QCOMPARE(rows(), before);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM DD_Day WHERE State = 2"), 0ll);
    // What a stranger may not change he may not read either.
    if (login == "stranger")
        QVERIFY(c->call("DD_DayGetProp", {Fx::Trade}).isNull());
}

// Catches a transition that a call without a business gets past.
void tst_OpDayServer::noBusinessIsAServerError() {
    auto c = fx.admin();
    QVERIFY_THROWS_EXCEPTION(std::exception, c->call("DD_DayOpen", {Value(), day(2030, 5, 5)}));
    QVERIFY_THROWS_EXCEPTION(std::exception, c->call("DD_DayClose", {Value()}));
    QVERIFY(c->call("DD_DayGetProp", {Value()}).isNull());
    QCOMPARE(rows(), 0ll);
}

// Catches an operation of a closed day that can still be edited, deleted, visaed or moved, and a new
// operation dated into it.
void tst_OpDayServer::closedDayRefusesEveryWriteOfItsOperations() {
    auto c = fx.admin();
    const DateTime today = DateTime::now().dayStart();
    QCOMPARE(c->call("DD_DayOpen", {Fx::Trade, Value(today)}).toInt(), 1ll);
    QVector<Value> args = Fx::addArgs();
    const qint64 id = fx.add(*c, args);
    QVERIFY(id > 0);
    QCOMPARE(DateTime{fx.count("SELECT DateCreate FROM op_Oper2 WHERE id_Oper = ?", {id})}.day(),
             today.day());
    args[28] = "В открытом дне";
    QCOMPARE(fx.edit(*c, id, args), 1ll);

    QCOMPARE(c->call("DD_DayClose", {Fx::Trade}).toInt(), 1ll);
    QVERIFY(Fx::headerValue(*c, id, "Blocked").toBool());
    args[28] = "После закрытия";
    QCOMPARE(fx.edit(*c, id, args), -3ll);
    QCOMPARE(c->call("OP_OperDel", {id}).toInt(), 0ll);
    QCOMPARE(c->call("OP_OperSetCheckDate_v2", {id, Value()}).toInt(), 0ll);
    QCOMPARE(c->call("OP_ReplaceDate_CH", {id, Value(DateTime{today.ms + 86400000})}).toInt(), 0ll);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper = ? AND OpComment = 'В открытом дне' "
                      "AND Deleted = 0 AND CheckDate IS NULL AND day_of(DateCreate) = ?",
                      {id, today.day()}),
             1ll);

    // No day open and today closed: a new operation has no day to go to until the next one opens.
    QCOMPARE(fx.add(*c, Fx::addArgs()), -1ll);
    QCOMPARE(c->call("DD_DayOpen", {Fx::Trade, Value(DateTime{today.ms + 86400000})}).toInt(), 1ll);
    const qint64 next = fx.add(*c, Fx::addArgs());
    QVERIFY(next > 0);
    QCOMPARE(DateTime{fx.count("SELECT DateCreate FROM op_Oper2 WHERE id_Oper = ?", {next})}.day(),
             today.day() + 1);
}

RAVEL_TEST_GUILESS_MAIN(tst_OpDayServer)

} // namespace tst_opday_server

#include "tst_opday_server.moc"
