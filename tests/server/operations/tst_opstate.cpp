/*
 * Drives the server's methods that change the state of an operation (visa, mark, delete, move,
 * revision) and two datasets, through a logged-in connection, and checks the outcome by reading
 * the server's database directly. Before each test function, and before each data row, a fresh
 * server is built and its database seeded, so changes never carry over from one case to the next.
 * A case prepares rows with plain SQL, logs in, makes the call, then compares the answer, the
 * operation's row, its `ver` counter and the `op_OperHist` rows. The expected numbers rest on the
 * demo seed, so a change to the seed's operations, users or rights can break cases here.
 */
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace tst_opstate {

using namespace ravel;
using namespace ravel::server;

// The state methods over the demo operations of the trade business: 4 an outgoing payment (visa right 16),
// 5 a visaed sale from the warehouse to a representative (18), 9 an empty operation (5, which user/user
// lacks). user/user holds 1, 2, 4, 11, 16..19, 22, 23, 25 there; admin holds everything.

// NoRightN: user/user's group loses right N in the trade business.
enum class Setup { None, Visaed, Blocked, Deleted, Marked, NoRight2, NoRight5, NoRight18 };

struct Effect {
    QString column; // the column the call changes; empty: none
    QString action; // the history row it leaves
};

class tst_OpState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void actionsAnswerAndLeaveHistory_data();
    void actionsAnswerAndLeaveHistory();
    void visaNamesItsOwnUserOnly();
    void movedOperationKeepsItsTimeOfDay();
    void revisionAcceptedReplacesContentKeepsVisa();
    void revisionRejectedLeavesOperation();
    void revisionRefused_data();
    void revisionRefused();
    void propertyRowOfOperationAndRevision();
    void wareMeasuresShareTheBase();

private:
    // The caller owns the connection. Held in a local, it is gone before cleanup() destroys the
    // server.
    std::unique_ptr<SocketConnection> login(const QString& user);
    // Binds args to the question marks in order and reads the single value as an integer; text and
    // null checks go to m_server->scalar() directly.
    qint64 num(const QString& sql, std::initializer_list<Value> args = {}) {
        return m_server->scalar(sql, args).toInt();
    }
    // Brings the operation into the wanted state with direct SQL, not through the methods under
    // test, so a fault in those cannot spoil the preparation.
    void apply(Setup setup, qint64 oper);
    // Operation 4's revision: another sum and comment, one line-less header.
    qint64 addRevision(qint64 oper);

    std::unique_ptr<test::TestServer> m_server;
};

// The server comes first because it supplies the path of the database file; the seed is then
// written through a separate Database handle on that file.
void tst_OpState::init() {
    m_server = std::make_unique<test::TestServer>();
    Database db;
    db.open(m_server->dbPath());
    DemoSeed::seedCatalogs(db);
    DemoSeed::seedOperations(db);
}

void tst_OpState::cleanup() {
    // Destroys the old server before the next init() builds one. Without it, the assignment there
    // would construct the new server while the old one was still alive.
    m_server.reset();
}

std::unique_ptr<SocketConnection> tst_OpState::login(const QString& user) {
    return m_server->login(user);
}

void tst_OpState::apply(Setup setup, qint64 oper) {
    switch (setup) {
    case Setup::None:
        break;
    case Setup::Visaed:
        m_server->execute("UPDATE op_Oper2 SET CheckDate = DateCreate, id_UserChecker = 1 WHERE id_Oper = ?",
                          {oper});
        break;
    case Setup::Blocked: // the day after the operation is closed
        // DayDate is the start of a day in milliseconds, 86400000 to the day. Operation 4, at
        // 2024-02-06 12:00, gets a row for 2024-02-07. The refusals expected under this setup
        // therefore rest on a closed day closing earlier dates too.
        m_server->execute("INSERT INTO DD_Day (id_business, DayDate, State) SELECT id_business, "
                          "(day_of(DateCreate) + 1) * 86400000, 2 FROM op_Oper2 WHERE id_Oper = ?",
                          {oper});
        break;
    case Setup::Deleted:
        // Only the flag is set; the row stays, so tests can still read it and count it.
        m_server->execute("UPDATE op_Oper2 SET Deleted = 1 WHERE id_Oper = ?", {oper});
        break;
    case Setup::Marked:
        m_server->execute("UPDATE op_Oper2 SET OperState = -1 WHERE id_Oper = ?", {oper});
        break;
    case Setup::NoRight2:
    case Setup::NoRight5:
    case Setup::NoRight18: {
        // The chain ends in 18 for whatever is not matched before. Another NoRight value added to
        // these case labels needs its own branch here, or it would take away right 18.
        const int func = setup == Setup::NoRight2 ? 2 : setup == Setup::NoRight5 ? 5 : 18;
        m_server->execute("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = ?", {func});
        break;
    }
    }
}

void tst_OpState::actionsAnswerAndLeaveHistory_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("method");
    QTest::addColumn<qint64>("oper");
    QTest::addColumn<Value>("second"); // the second argument, Unassigned when the method has one
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<qint64>("answer");
    QTest::addColumn<QString>("changed"); // "column=value" after a change; empty: nothing may change
    QTest::addColumn<QString>("action");

    // Marks a method called with the operation's id alone: the test leaves an unassigned second
    // argument out of the call.
    const Value one = Value::unassigned();
    const QString visa = "OP_OperSetCheckDate_v2";
    const QString unvisa = "OP_OperDelCheckDate_v2";
    const QString mark = "OP_OperSetOperState_v2";
    const QString del = "OP_OperDel";
    const Value user(DemoSeed::PlainUserId);
    QTest::newRow("visa with the right")
        << "user" << visa << 4ll << user << Setup::None << 1ll << "id_UserChecker=2"
        << "visa";
    // The setup removes right 5 explicitly, so the refusal does not depend on what the seed grants
    // the group.
    QTest::newRow("visa of an empty operation without right 5")
        << "user" << visa << 9ll << user << Setup::NoRight5 << 0ll << ""
        << "";
    QTest::newRow("visa by the administrator")
        << "admin" << visa << 9ll << Value() << Setup::None << 1ll << "id_UserChecker=1"
        << "visa";
    // The closed and deleted cases for a visa run as admin, who holds every right, so a 0 here
    // cannot come from a missing right.
    QTest::newRow("visa in a closed day") << "admin" << visa << 4ll << Value() << Setup::Blocked << 0ll << ""
                                          << "";
    QTest::newRow("visa of a deleted operation")
        << "admin" << visa << 4ll << Value() << Setup::Deleted << 0ll << ""
        << "";
    // There is no row with id -1. The method must answer 0, not throw, and must not write history
    // for the unknown id.
    QTest::newRow("visa of an operation never created")
        << "admin" << visa << -1ll << Value() << Setup::None << 0ll << ""
        << "";
    // A success that changes nothing: the operation already has a visa, so the answer is 1, yet
    // the version stays and no history row appears.
    QTest::newRow("visa again keeps the first") << "user" << visa << 5ll << user << Setup::None << 1ll << ""
                                                << "";
    // The value after the equals sign is empty because CheckDate must end up null, which reads as
    // empty text. The string as a whole is not empty, so the case is still checked as a change.
    QTest::newRow("unvisa of a shipment with right 18")
        << "user" << unvisa << 5ll << one << Setup::None << 1ll << "CheckDate="
        << "unvisa";
    QTest::newRow("unvisa of a shipment without right 18")
        << "user" << unvisa << 5ll << one << Setup::NoRight18 << 0ll << ""
        << "";
    QTest::newRow("unvisa in a closed day") << "admin" << unvisa << 5ll << one << Setup::Blocked << 0ll << ""
                                            << "";
    QTest::newRow("mark with the visa right")
        << "user" << mark << 4ll << Value(-1) << Setup::None << 1ll << "OperState=-1"
        << "state";
    // Operation 4 starts with state 0 in the seed. Without the Marked setup, the expected 0 would
    // be there before the call.
    QTest::newRow("unmark") << "user" << mark << 4ll << Value(0) << Setup::Marked << 1ll << "OperState=0"
                            << "state";
    // A visa does not stop marking, whereas it does stop deletion in the cases below.
    QTest::newRow("mark a visaed operation")
        << "user" << mark << 5ll << Value(-1) << Setup::None << 1ll << "OperState=-1"
        << "state";
    QTest::newRow("mark without the visa right")
        << "user" << mark << 9ll << Value(-1) << Setup::NoRight5 << 0ll << ""
        << "";
    QTest::newRow("mark in a closed day")
        << "admin" << mark << 4ll << Value(-1) << Setup::Blocked << 0ll << ""
        << "";
    QTest::newRow("delete with the right") << "user" << del << 4ll << one << Setup::None << 1ll << "Deleted=1"
                                           << "delete";
    // Deletion goes by right 2, not by the visa right: the user still holds 16 here and is refused
    // all the same.
    QTest::newRow("delete without the kind's right")
        << "user" << del << 4ll << one << Setup::NoRight2 << 0ll << ""
        << "";
    QTest::newRow("delete a visaed operation") << "admin" << del << 5ll << one << Setup::None << 0ll << ""
                                               << "";
    QTest::newRow("delete in a closed day") << "admin" << del << 4ll << one << Setup::Blocked << 0ll << ""
                                            << "";
    // The same operation can be deleted in the first delete case, so the visa set beforehand is
    // what makes the difference.
    QTest::newRow("delete an operation visaed since")
        << "admin" << del << 4ll << one << Setup::Visaed << 0ll << ""
        << "";
}

// Catches a missing right check per kind, a state method acting on a visaed, closed or deleted operation,
// and a write that leaves no history or does not raise the version.
void tst_OpState::actionsAnswerAndLeaveHistory() {
    QFETCH(QString, login);
    QFETCH(QString, method);
    QFETCH(qint64, oper);
    QFETCH(Value, second);
    QFETCH(Setup, setup);
    QFETCH(qint64, answer);
    QFETCH(QString, changed);
    QFETCH(QString, action);
    // Applied before the row and its version are read, so the setup's own changes belong to the
    // starting state and are not taken for an effect of the call.
    apply(setup, oper);
    auto c = this->login(login);
    QVERIFY(c);
    const auto rowText = [this](qint64 id) {
        return m_server
            ->scalar("SELECT CheckDate || '|' || id_UserChecker || '|' || OperState || '|' || "
                     "Deleted || '|' || DateCreate FROM op_Oper2 WHERE id_Oper = ?",
                     {id})
            .toString();
    };
    const QString before = rowText(oper);
    const qint64 ver = num("SELECT ver FROM op_Oper2 WHERE id_Oper = ?", {oper});
    QVector<Value> args{Value(oper)};
    if (!second.isUnassigned())
        args.append(second);
    QCOMPARE(c->call(method, args).toInt(), answer);
    const qint64 history = num("SELECT COUNT(*) FROM op_OperHist WHERE id_Oper = ?", {oper});
    // Covers refusals and the repeated visa alike: whatever the answer, the version must stand
    // still. The history count is absolute, here and below, so it relies on the seed and apply()
    // leaving no history rows for the operation.
    if (changed.isEmpty()) {
        QCOMPARE(rowText(oper), before);
        QCOMPARE(num("SELECT ver FROM op_Oper2 WHERE id_Oper = ?", {oper}), ver);
        QCOMPARE(history, 0ll);
        return;
    }
    // "id_UserChecker=2" splits into the column "id_UserChecker" and the value "2"; "CheckDate="
    // gives "CheckDate" and an empty value.
    const QString column = changed.section('=', 0, 0);
    const QString value = changed.section('=', 1);
    // A column name cannot be bound as a parameter, so it is pasted into the SQL; it comes only
    // from the data table above.
    QCOMPARE(m_server->scalar(QStringLiteral("SELECT %1 FROM op_Oper2 WHERE id_Oper = ?").arg(column), {oper})
                 .toString(),
             value);
    QCOMPARE(num("SELECT ver FROM op_Oper2 WHERE id_Oper = ?", {oper}), ver + 1);
    QCOMPARE(history, 1ll);
    // The history row carries the version after the change, while its snapshot holds the one
    // before. With ver 3 and a visa, the text is "visa:4" and the snapshot contains "ver":3.
    QCOMPARE(
        m_server->scalar("SELECT Action || ':' || ver FROM op_OperHist WHERE id_Oper = ?", {oper}).toString(),
        action + ':' + QString::number(ver + 1));
    // The history keeps the state before the change.
    const QString snapshot =
        m_server->scalar("SELECT Snapshot FROM op_OperHist WHERE id_Oper = ?", {oper}).toString();
    QVERIFY(snapshot.contains(QStringLiteral("\"ver\":%1").arg(ver)));
}

// Catches a visa written in another user's name.
void tst_OpState::visaNamesItsOwnUserOnly() {
    auto c = login("user");
    // The user may visa operation 4, as the data table shows, so it is the foreign user id that
    // must raise the error. It has to be an exception, not the 0 of an ordinary refusal, and
    // CheckDate must still be null afterwards.
    QVERIFY_THROWS_EXCEPTION(Error, c->call("OP_OperSetCheckDate_v2", {4, DemoSeed::AdminUserId}));
    QVERIFY(m_server->scalar("SELECT CheckDate FROM op_Oper2 WHERE id_Oper = 4").isNull());
    // State 5 is refused with an error as well; the accepted calls in this test class send -1 or
    // 0. The user holds the right to mark operation 4, so the value is what counts.
    QVERIFY_THROWS_EXCEPTION(Error, c->call("OP_OperSetOperState_v2", {4, 5}));
    QCOMPARE(num("SELECT OperState FROM op_Oper2 WHERE id_Oper = 4"), 0ll);
}

// Catches a move that loses the time of day, and one into a closed day.
void tst_OpState::movedOperationKeepsItsTimeOfDay() {
    auto c = login("user");
    const qint64 before = num("SELECT DateCreate FROM op_Oper2 WHERE id_Oper = 4"); // 2024-02-06 12:00
    // The date comes from the argument and the time from the operation: 2024-02-06 12:00 moved
    // with 2024-03-01 08:30 must give 2024-03-01 12:00, and the 08:30 is dropped.
    QCOMPARE(c->call("OP_ReplaceDate_CH", {4, DateTime::fromDate(2024, 3, 1, 8, 30)}).toInt(), 1ll);
    QCOMPARE(num("SELECT DateCreate FROM op_Oper2 WHERE id_Oper = 4"), DateTime::fromDate(2024, 3, 1, 12).ms);
    QCOMPARE(num("SELECT COUNT(*) FROM op_OperHist WHERE id_Oper = 4 AND Action = 'move'"), 1ll);
    // Shows that the expected date differs from the starting one, so the comparison above cannot
    // pass without a move.
    QVERIFY(before != DateTime::fromDate(2024, 3, 1, 12).ms);

    m_server->execute("INSERT INTO DD_Day (id_business, DayDate, State) VALUES (1, ?, 2)",
                      {DateTime::fromDate(2024, 3, 10).ms});
    QCOMPARE(c->call("OP_ReplaceDate_CH", {6, DateTime::fromDate(2024, 3, 10)}).toInt(), 0ll);
    // An empty date is answered with 0 like a refused move, not with an exception, and operation 6
    // keeps its date.
    QCOMPARE(c->call("OP_ReplaceDate_CH", {6, Value()}).toInt(), 0ll);
    QCOMPARE(num("SELECT DateCreate FROM op_Oper2 WHERE id_Oper = 6"),
             DateTime::fromDate(2024, 2, 13, 10).ms);
    // Operation 4 now lies in the closed day: it stays where it is.
    QCOMPARE(c->call("OP_ReplaceDate_CH", {4, DateTime::fromDate(2024, 4, 1)}).toInt(), 0ll);
}

// Copies the operation into a new hidden row that points back to it through id_OperEdit. The sum
// 45000000 is in ten-thousandths, that is 4500.0. CheckDate is set to null even when the source
// has a visa, so the revision itself never carries one.
qint64 tst_OpState::addRevision(qint64 oper) {
    m_server->execute("INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, DateLocal, "
                      "id_UserCreator, Id_CurrencyOper, PriceOper_m4, RateOper, RateMain, id_Acc, id_Repr, "
                      "id_ContrAgent, Koeff, OpComment, HidedOper, id_OperEdit, CheckDate) "
                      "SELECT id_business, OperVid, OperTypeIn, DateCreate, DateLocal, id_UserCreator, "
                      "Id_CurrencyOper, 45000000, RateOper, RateMain, id_Acc, id_Repr, id_ContrAgent, Koeff, "
                      "'Исправлено в филиале', 1, id_Oper, NULL FROM op_Oper2 WHERE id_Oper = ?",
                      {oper});
    // The database assigns the id, and the highest one is taken as the new row's. This holds only
    // while nothing else inserts an operation in between, and while earlier rows have lower ids.
    const qint64 rev = num("SELECT MAX(id_Oper) FROM op_Oper2");
    // An extra data row with a recognisable text, by which the tests can follow whether it passes
    // to the operation or disappears with the revision.
    m_server->execute("INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, StrVal) VALUES (?, 2, 1, 'ф')",
                      {rev});
    return rev;
}

// Catches an accepted revision that leaves the operation unchanged, loses its visa or identity, keeps the
// revision pending, or writes no history.
void tst_OpState::revisionAcceptedReplacesContentKeepsVisa() {
    // The visa is set before the revision is made. As the revision has a null CheckDate, a visa
    // still present after acceptance proves that this column was not copied over.
    apply(Setup::Visaed, 4);
    const qint64 rev = addRevision(4);
    auto c = login("user");
    // Answers the id of the pending revision; once the revision is accepted, the same call must
    // give -1.
    QCOMPARE(c->call("OP_OperGetEditID", {4}).toInt(), rev);
    const qint64 ver = num("SELECT ver FROM op_Oper2 WHERE id_Oper = 4");
    QCOMPARE(c->call("OP_DoOk", {rev}).toInt(), 1ll);
    QCOMPARE(m_server->scalar("SELECT OpComment FROM op_Oper2 WHERE id_Oper = 4").toString(),
             QStringLiteral("Исправлено в филиале"));
    QCOMPARE(num("SELECT PriceOper_m4 FROM op_Oper2 WHERE id_Oper = 4"), 45000000ll);
    QVERIFY(!m_server->scalar("SELECT CheckDate FROM op_Oper2 WHERE id_Oper = 4").isNull());
    QCOMPARE(num("SELECT ver FROM op_Oper2 WHERE id_Oper = 4"), ver + 1);
    QCOMPARE(num("SELECT COUNT(*) FROM op_OperHist WHERE id_Oper = 4 AND Action = 'revision'"), 1ll);
    QCOMPARE(num("SELECT COUNT(*) FROM op_OperExtData WHERE id_Oper = 4 AND StrVal = 'ф'"), 1ll);
    // The revision's row must be gone altogether, not just flagged as deleted, since the count
    // does not look at the Deleted column.
    QCOMPARE(num("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper = ?", {rev}), 0ll);
    QCOMPARE(c->call("OP_OperGetEditID", {4}).toInt(), -1ll);
    QVERIFY_THROWS_EXCEPTION(Error, c->call("OP_DoOk", {rev})); // no such row any more
}

// Catches a rejection that touches the operation, or one that leaves the revision or its extra
// data behind.
void tst_OpState::revisionRejectedLeavesOperation() {
    const qint64 rev = addRevision(4);
    auto c = login("user");
    const qint64 ver = num("SELECT ver FROM op_Oper2 WHERE id_Oper = 4");
    QCOMPARE(c->call("OP_DoCancel", {rev}).toInt(), 1ll);
    QCOMPARE(m_server->scalar("SELECT OpComment FROM op_Oper2 WHERE id_Oper = 4").toString(),
             QStringLiteral("Оплата поставщику"));
    // The call answers 1, yet the operation's version must not rise, because only the revision was
    // removed.
    QCOMPARE(num("SELECT ver FROM op_Oper2 WHERE id_Oper = 4"), ver);
    QCOMPARE(num("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper = ?", {rev}), 0ll);
    QCOMPARE(num("SELECT COUNT(*) FROM op_OperExtData WHERE id_Oper = ?", {rev}), 0ll);
}

void tst_OpState::revisionRefused_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("revisionItself"); // the operation's id sent instead of its revision's
    QTest::newRow("accept in a closed day") << "OP_DoOk" << Setup::Blocked << false;
    QTest::newRow("accept for a deleted operation") << "OP_DoOk" << Setup::Deleted << false;
    QTest::newRow("accept without the kind's right") << "OP_DoOk" << Setup::NoRight2 << false;
    QTest::newRow("reject without the kind's right") << "OP_DoCancel" << Setup::NoRight2 << false;
    // A revision of operation 4 exists in these cases too, but the call is sent the id 4 itself,
    // which must not be taken for a revision.
    QTest::newRow("accept a live operation") << "OP_DoOk" << Setup::None << true;
    QTest::newRow("reject a live operation") << "OP_DoCancel" << Setup::None << true;
}

// Catches a revision taken into an operation that may no longer change, and a live operation deleted
// as if it were a revision.
void tst_OpState::revisionRefused() {
    QFETCH(QString, method);
    QFETCH(Setup, setup);
    QFETCH(bool, revisionItself);
    const qint64 rev = addRevision(4);
    apply(setup, 4);
    auto c = login("user");
    // A refused revision call answers -1, where the state methods answer 0. An id whose row no
    // longer exists is different again: OP_DoOk then throws, as the acceptance test checks.
    QCOMPARE(c->call(method, {revisionItself ? 4 : rev}).toInt(), -1ll);
    // Both rows must survive the refusal. The operation flagged by the Deleted setup still counts,
    // since its row remains in the table.
    QCOMPARE(num("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper IN (4, ?)", {rev}), 2ll);
    QCOMPARE(m_server->scalar("SELECT OpComment FROM op_Oper2 WHERE id_Oper = 4").toString(),
             QStringLiteral("Оплата поставщику"));
    // Counts the whole table, not just operation 4, so the seed must not write any history of its
    // own.
    QCOMPARE(num("SELECT COUNT(*) FROM op_OperHist"), 0ll);
}

// Catches a property row that misses a revision (hidden from every list) or shows another business's
// operation, and line figures taken from the wrong line.
void tst_OpState::propertyRowOfOperationAndRevision() {
    const qint64 rev = addRevision(4);
    // Inserted after addRevision(), which picks the highest id. It belongs to business 2, so the
    // user must get no record for it, even when asking by its exact id.
    m_server->execute("INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, "
                      "Id_CurrencyOper, PriceOper_m4, RateOper, RateMain, id_Acc) "
                      "VALUES (50, 2, 2, 1, 0, 1, 10000, 1, 1, 3)");
    auto c = login("user");
    ClientDataSet ds;
    ds.setProvider(c.get(), "dsOperProp");
    // Closes the dataset before changing the parameter so that each open fetches the row for the
    // new id.
    const auto open = [&](qint64 id) {
        ds.close();
        ds.setParam("@id_Oper", Value(id));
        ds.open();
    };
    open(5);
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.fieldByName("SrcName")->asString(), QStringLiteral("Основной склад"));
    QCOMPARE(ds.fieldByName("WareName")->asString(), QStringLiteral("Сахар"));
    // The amount and the ware are those of one line, while the sum covers both: 10 * 95 + 20 * 120
    // = 3350.
    QCOMPARE(ds.fieldByName("AmountOper")->value().toDouble(), 10.0);
    QCOMPARE(ds.fieldByName("SummOper")->value().toDouble(), 10 * 95.0 + 20 * 120.0);
    QCOMPARE(ds.fieldByName("TypeName")->asString(), QStringLiteral("Расход"));
    open(rev);
    QCOMPARE(ds.recordCount(), 1);
    // The revision's own sum, 45000000 ten-thousandths, not that of the operation it would
    // replace.
    QCOMPARE(ds.fieldByName("SummOper")->value().toDouble(), 4500.0);
    QVERIFY(ds.fieldByName("HidedOper")->value().toBool());
    open(50);
    QCOMPARE(ds.recordCount(), 0);
}

// Catches measures of another base offered for a line, and a ware of an unseen business answered.
void tst_OpState::wareMeasuresShareTheBase() {
    auto c = login("user");
    ClientDataSet ds;
    ds.setProvider(c.get(), "dsWMes");
    ds.setParam("@id_Goods", Value(3)); // juice in pieces
    ds.open();
    QStringList seen;
    // Each measure becomes text such as "упак/10": its short name and its factor, the number
    // printed without decimals when whole. Comparing the full list checks the order as well, and
    // that no further measure is offered.
    for (ds.first(); !ds.eof(); ds.next())
        seen << ds.fieldByName("ShortName")->asString() + '/' +
                    QString::number(ds.fieldByName("Koef")->value().toDouble());
    QCOMPARE(seen, (QStringList{"упак/10", "шт/1"}));
    ds.close();
    ds.setParam("@id_Goods", Value(5)); // the production business's
    ds.open();
    // A ware of a business the user cannot see gives an empty dataset; opening it must not fail.
    QCOMPARE(ds.recordCount(), 0);
}

RAVEL_TEST_GUILESS_MAIN(tst_OpState)

} // namespace tst_opstate

#include "tst_opstate.moc"
