/*
 * Tests due dates, percentage rounding and the accrual of interest lines against a server started
 * for the test at hand. The pure date and rounding checks call AccrualDue directly. The others put
 * groups and lines into the tables or through edit calls, log in over a socket, send requests and
 * then read op_Oper2, APN_Obj and APN_Done to see what was written. Setup through the fixture has
 * to come before the login and the calls that depend on it. Money is held in ten-thousandths of a
 * unit, and expected dates are worked out from the current day.
 */
#include "common/AccrualAnswer.h"
#include "common/Funcs.h"
#include "common/IdPack.h"
#include "common/Names.h"
#include "server/main/autoposting/AccrualDue.h"
#include "tests/support/OpSaveFixture.h"
#include "tests/support/TestMain.h"

#include <QThread>
#include <latch>

namespace tst_accrual_server {

using namespace ravel;
using Fx = test::OpSaveFixture;

// The accrual lists and the accrual run over a socket: when a group falls due, what a line accrues, that a
// due line is accrued once whoever runs it, and who may keep the lists and run them.
class tst_AccrualServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row. The rows add the
    // login "acc" or "keeper" anew and count whole tables, so they rely on starting without
    // another row's data.
    void init() { fx.start(); }
    void cleanup() { fx.server.reset(); }

    // Qt Test pairs a slot with the one of the same name plus "_data" and runs it once per row, so
    // the two must be renamed together.
    void dueDateAcrossMonthEnds_data();
    void dueDateAcrossMonthEnds();
    void percentageRoundsToKopecks_data();
    void percentageRoundsToKopecks();
    void groupIsListedUntilReportedForItsDueDate_data();
    void groupIsListedUntilReportedForItsDueDate();
    void accruedLineIsTheOperationItDescribes();
    void secondRunOfTheSameDueDateAccruesNothing();
    void oneListAccruesInOrderAndStopsAtTheFirstRefusedLine();
    void twoClientsRunningAtOnceAccrueEachLineOnce_data();
    void twoClientsRunningAtOnceAccrueEachLineOnce();
    void refusedAccrualWritesNothing_data();
    void refusedAccrualWritesNothing();
    void groupLeftOutOfARunWaitsForTheNextDueDate();
    void listsRefuseWhatTheyCannotKeep_data();
    void listsRefuseWhatTheyCannotKeep();
    void groupRefusalNamesItsReason_data();
    void groupRefusalNamesItsReason();
    void deletingAGroupTakesItsLinesAlong();

private:
    // A null lastReported stands for a group that was never reported, which makes it due at once.
    qint64 addGroup(int dayNum, const Value& lastReported = Value()) const;
    qint64 addFixedLine(qint64 group, double sum) const;
    qint64 addPercentLine(qint64 group, double rate) const;
    // Tests filter either by business, with -1 for the group, or by group, with a null business.
    static QList<qint64> dueLines(SocketConnection& c, const Value& business, qint64 group);
    // "APN_AccListDoItList": the answer per line, or {} for a refusal of the whole call.
    static QList<qint64> accrueList(SocketConnection& c, const QList<qint64>& lines,
                                    const QList<double>& bases = {}, const QList<qint64>& currencies = {});
    static qint64 dueMs(int dayNum);

    // The const helpers above still write to the database, because they go through the server
    // pointer held here.
    Fx fx;
};

// The expected date comes from the same dueDate the tests check with fixed dates in
// dueDateAcrossMonthEnds, applied to today, so the socket tests hold on whatever day they run.
qint64 tst_AccrualServer::dueMs(int dayNum) {
    return DateTime::fromQDate(server::AccrualDue::dueDate(dayNum, DateTime::now().date())).ms;
}

QList<qint64> tst_AccrualServer::accrueList(SocketConnection& c, const QList<qint64>& lines,
                                            const QList<double>& bases, const QList<qint64>& currencies) {
    // The call wants three packs of equal length, so missing bases and currencies are filled with
    // 0. The two optional lists may be shorter than lines but not longer, since they are written
    // by index.
    QList<qint64> sums(lines.size(), 0);
    QList<qint64> curs(lines.size(), 0);
    // Bases travel as whole ten-thousandths: 1500.0 is sent as 15000000. Rounding keeps a base
    // with a fraction from losing a unit to binary floating point.
    for (qsizetype i = 0; i < bases.size(); ++i)
        sums[i] = qRound64(bases[i] * 10000);
    for (qsizetype i = 0; i < currencies.size(); ++i)
        curs[i] = currencies[i];
    const Value answer = c.call(names::method::APN_AccListDoItList,
                                {IdPack::pack(lines), IdPack::pack(sums), IdPack::pack(curs)});
    // An answer that is not bytes, or bytes that do not unpack, becomes a single -100. No test
    // expects that value, so a malformed answer is not mistaken for the empty list of a refused
    // call.
    return answer.kind() == Value::Kind::Bytes
               ? IdPack::unpackNumbers(answer.asBytes()).value_or(QList<qint64>{-100})
               : QList<qint64>{-100};
}

// Writes the row directly, not through APN_ObjEdit, so a test can set the last reported date and
// needs no user with the right to edit groups.
qint64 tst_AccrualServer::addGroup(int dayNum, const Value& lastReported) const {
    fx.server->execute("INSERT INTO APN_Obj (id_business, NAme, DayNum, WDate) VALUES (?, ?, ?, ?)",
                       {Fx::Trade, QStringLiteral("Проценты %1").arg(dayNum), dayNum, lastReported});
    // Rows are added one after another before any client writes, so the highest id is the row just
    // inserted. The line helpers below rely on the same thing.
    return fx.count("SELECT MAX(id_APN_Obj) FROM APN_Obj");
}

// A fixed line carries its own sum and currency, so accruing it needs neither from the caller. A
// sum of 250 is stored as 2500000.
qint64 tst_AccrualServer::addFixedLine(qint64 group, double sum) const {
    fx.server->execute(
        "INSERT INTO APN_AccList (id_APN_Obj, id_Acc, ASumm_m4, Id_Currency) VALUES (?, ?, ?, ?)",
        {group, Fx::Bank, qint64(sum * 10000), Fx::Rub});
    return fx.count("SELECT MAX(id_APN_AccList) FROM APN_AccList");
}

// The sum and the currency stay null here: a percentage line gets its base and currency from the
// accrual call. It uses the Cash account where fixed lines use Bank, which lets a test tell the
// two operations apart.
qint64 tst_AccrualServer::addPercentLine(qint64 group, double rate) const {
    fx.server->execute("INSERT INTO APN_AccList (id_APN_Obj, id_Acc, APrc) VALUES (?, ?, ?)",
                       {group, Fx::Cash, rate});
    return fx.count("SELECT MAX(id_APN_AccList) FROM APN_AccList");
}

// Reads the list through the same dataset provider a client uses and keeps the server's order,
// which callers compare exactly. A user without the accrual right gets an empty list, not an
// error.
QList<qint64> tst_AccrualServer::dueLines(SocketConnection& c, const Value& business, qint64 group) {
    ClientDataSet ds;
    ds.setProvider(&c, names::provider::dsAPNGen);
    ds.setParam("@id_business", business);
    ds.setParam("@id_APN_Obj", Value(group));
    ds.open();
    QList<qint64> out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.fieldByName("id_APN_AccList")->asInteger();
    return out;
}

void tst_AccrualServer::dueDateAcrossMonthEnds_data() {
    QTest::addColumn<int>("dayNum");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("due");
    QTest::newRow("the day itself") << 15 << QDate(2025, 5, 15) << QDate(2025, 5, 15);
    QTest::newRow("before the day: last month's") << 15 << QDate(2025, 5, 14) << QDate(2025, 4, 15);
    // A day number past the end of the month means the month's last day, so 31 falls on 28
    // February here.
    QTest::newRow("31st in February: its last day") << 31 << QDate(2025, 2, 28) << QDate(2025, 2, 28);
    QTest::newRow("31st in a leap February") << 31 << QDate(2024, 2, 29) << QDate(2024, 2, 29);
    // 30 March has not come yet, so the date goes back to February, and there 30 is cut to 28.
    // Stepping back and shortening both apply.
    QTest::newRow("30th on the 1st of March") << 30 << QDate(2025, 3, 1) << QDate(2025, 2, 28);
    QTest::newRow("31st on the 30th of April") << 31 << QDate(2025, 4, 30) << QDate(2025, 4, 30);
    // May has 31 days, so on the 30th its date is still ahead and April's last day is the answer.
    // The row above differs because April itself ends on the 30th.
    QTest::newRow("31st on the 30th of May") << 31 << QDate(2025, 5, 30) << QDate(2025, 4, 30);
    QTest::newRow("back over the new year") << 20 << QDate(2026, 1, 5) << QDate(2025, 12, 20);
    QTest::newRow("1st on the 1st") << 1 << QDate(2026, 1, 1) << QDate(2026, 1, 1);
}

void tst_AccrualServer::dueDateAcrossMonthEnds() {
    QFETCH(int, dayNum);
    QFETCH(QDate, today);
    QFETCH(QDate, due);
    QCOMPARE(server::AccrualDue::dueDate(dayNum, today), due);
}

void tst_AccrualServer::percentageRoundsToKopecks_data() {
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("base");
    // The result is in ten-thousandths but always a whole kopeck in these rows, so it is a
    // multiple of 100: 180 roubles is 1800000.
    QTest::addColumn<qint64>("m4");
    QTest::newRow("12% of 1500") << 12.0 << 1500.0 << qint64(1800000);
    // The exact result is 33.3333..., which rounds to 33.33 and so to 333300, not 333333.
    QTest::newRow("a third of a percent") << 1.0 / 3 << 10000.0 << qint64(333300);
    // 2.5% of 1 is 0.025, exactly half a kopeck over 0.02, and it goes up to 0.03, or 300.
    QTest::newRow("half a kopeck up") << 2.5 << 1.0 << qint64(300);
    QTest::newRow("below half a kopeck") << 0.4 << 1.0 << qint64(0);
    // In doubles 1.15 * 100 comes out just under 115. Cutting off the fraction would give 114
    // kopecks, or 11400, so the result must be rounded.
    QTest::newRow("1.15% of 100, not 114.999") << 1.15 << 100.0 << qint64(11500);
}

void tst_AccrualServer::percentageRoundsToKopecks() {
    QFETCH(double, rate);
    QFETCH(double, base);
    QFETCH(qint64, m4);
    QCOMPARE(server::AccrualDue::percentOf(rate, base), m4);
}

// Each group's last reported date against its due date now: before it (or never) the group is due.
void tst_AccrualServer::groupIsListedUntilReportedForItsDueDate_data() {
    QTest::addColumn<int>("dayNum");
    QTest::addColumn<int>("reported"); // days from the due date; 1000: never
    QTest::addColumn<bool>("listed");
    // Using today's day number makes the due date today itself, whenever the test runs. This
    // covers a group that falls due on the very day it is listed.
    const int today = DateTime::now().date().day();
    QTest::newRow("never reported") << 10 << 1000 << true;
    QTest::newRow("reported for the last due date") << 10 << 0 << false;
    QTest::newRow("reported a month before") << 10 << -31 << true;
    QTest::newRow("due today, reported yesterday") << today << -1 << true;
    QTest::newRow("31st, reported for its date") << 31 << 0 << false;
    // One day short of the due date is enough to list the group: the dates are compared, and a
    // recent report does not count by itself.
    QTest::newRow("31st, reported the day before") << 31 << -1 << true;
}

void tst_AccrualServer::groupIsListedUntilReportedForItsDueDate() {
    QFETCH(int, dayNum);
    QFETCH(int, reported);
    QFETCH(bool, listed);
    // The accrual itself takes both rights: refusedAccrualWritesNothing shows that lacking either
    // one gives a refusal.
    fx.addUser("acc", {func::InterestAccrual, 11});
    // The offset is counted from the due date and not from today, so 0 means "reported for this
    // due date" and -1 the day before it. The marker 1000 is turned into null before any
    // arithmetic.
    const Value last =
        reported == 1000 ? Value() : Value(dueMs(dayNum) + qint64(reported) * DateTime::MsPerDay);
    const qint64 group = addGroup(dayNum, last);
    const qint64 line = addFixedLine(group, 250);
    auto c = fx.login("acc", "acc");
    // The two ways of filtering must agree: by business over its groups, and by one group without
    // a business.
    QCOMPARE(dueLines(*c, Fx::Trade, -1), listed ? QList<qint64>{line} : QList<qint64>{});
    QCOMPARE(dueLines(*c, Value(), group), listed ? QList<qint64>{line} : QList<qint64>{});
}

void tst_AccrualServer::accruedLineIsTheOperationItDescribes() {
    fx.addUser("acc", {func::InterestAccrual, 11});
    const qint64 group = addGroup(1);
    const qint64 fixed = addFixedLine(group, 250);
    const qint64 percent = addPercentLine(group, 12);
    auto c = fx.login("acc", "acc");
    QCOMPARE(dueLines(*c, Fx::Trade, -1), (QList<qint64>{fixed, percent}));

    // Nulls are enough for a fixed line, whose sum and currency are in its row. The percentage
    // line below gets a base of 1500 in Usd, and 12% of that is 180, stored as 1800000.
    const qint64 first = c->call(names::method::APN_AccListDoIt, {fixed, Value(), Value()}).toInt();
    const qint64 second = c->call(names::method::APN_AccListDoIt, {percent, 1500.0, Fx::Usd}).toInt();
    QVERIFY(first > 0 && second > 0);
    // The columns are joined into one string so that a single comparison covers them. A null would
    // turn the whole string null, so the parent, which is expected to be null, goes through
    // COALESCE.
    const QString row =
        "SELECT OperVid || '|' || id_business || '|' || OperTypeIn || '|' || id_Acc || '|' || "
        "Id_CurrencyOper || '|' || PriceOper_m4 || '|' || OpComment || '|' || AutoGen || '|' || "
        "COALESCE(id_OperParent, 'null') || '|' || id_UserCreator FROM op_Oper2 WHERE id_Oper = ?";
    const qint64 user = fx.count("SELECT id_User FROM Usr_User WHERE Login = 'acc'");
    QCOMPARE(fx.server->scalar(row, {first}).toString(),
             QStringLiteral("102|1|1|%1|%2|2500000|автоначисление|1|null|%3")
                 .arg(Fx::Bank)
                 .arg(Fx::Rub)
                 .arg(user));
    QCOMPARE(fx.server->scalar(row, {second}).toString(),
             QStringLiteral("102|1|1|%1|%2|1800000|автоначисление|1|null|%3")
                 .arg(Fx::Cash)
                 .arg(Fx::Usd)
                 .arg(user));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperHist WHERE id_Oper IN (?, ?) AND Action = 'add'",
                      {first, second}),
             2);
    // Accruing dates the group with its due date even though APN_ObjDoIt was not called here.
    QCOMPARE(fx.count("SELECT WDate FROM APN_Obj WHERE id_APN_Obj = ?", {group}), dueMs(1));
}

void tst_AccrualServer::secondRunOfTheSameDueDateAccruesNothing() {
    fx.addUser("acc", {func::InterestAccrual, 11});
    const qint64 group = addGroup(1);
    const qint64 line = addFixedLine(group, 100);
    auto c = fx.login("acc", "acc");
    QVERIFY(c->call(names::method::APN_AccListDoIt, {line, Value(), Value()}).toInt() > 0);
    // Reports the group as done for its due date. The answer is 1 on success and -1 without the
    // accrual right.
    QCOMPARE(c->call(names::method::APN_ObjDoIt, {group}).toInt(), 1);
    QVERIFY(dueLines(*c, Fx::Trade, -1).isEmpty());
    // A client still holding the old list asks again: not due, nothing written.
    QCOMPARE(c->call(names::method::APN_AccListDoIt, {line, Value(), Value()}).toInt(), 0);
    // The answer 0 alone would not show that nothing was added, so both the operation and the
    // record of the accrued line are counted.
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_Oper2 WHERE OpComment = 'автоначисление'"), 1);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM APN_Done"), 1);
}

// A run's lines in one call: a fixed line, a percentage line with its base and a currency of the business,
// a percentage line in a currency of another business (refused), and a line after it. The first two are
// accrued as one at a time would be; the refused one and the one after it are not touched and stay due.
void tst_AccrualServer::oneListAccruesInOrderAndStopsAtTheFirstRefusedLine() {
    fx.addUser("acc", {func::InterestAccrual, 11});
    // This currency belongs to the Production business while the group is in Trade, which is what
    // makes the third line fail although its base is valid.
    fx.server->execute("INSERT INTO Crn_Currency (id_Bsn, Name, ShortName) VALUES (?, 'Чужая', 'ЧЖ')",
                       {Fx::Production});
    const qint64 foreign = fx.count("SELECT MAX(Id_Currency) FROM Crn_Currency");
    const qint64 group = addGroup(1);
    const qint64 fixed = addFixedLine(group, 250);
    const qint64 percent = addPercentLine(group, 12);
    const qint64 refused = addPercentLine(group, 5);
    const qint64 after = addFixedLine(group, 40);
    auto c = fx.login("acc", "acc");
    // The zeros stand at the fixed lines, which take nothing from the request. Positions matter:
    // each sum and currency belongs to the line at the same index.
    const QList<qint64> answers =
        accrueList(*c, {fixed, percent, refused, after}, {0, 1500.0, 100.0, 0}, {0, Fx::Usd, foreign, 0});
    QCOMPARE(answers.size(), 4);
    // Growing operation ids show that the lines were accrued in the order of the list.
    QVERIFY(answers[0] > 0 && answers[1] > answers[0]);
    // Refused marks the line that failed and NotReached the one behind it. The latter is valid by
    // itself, and the second call below accrues it.
    QCOMPARE(answers.mid(2), (QList<qint64>{accrualanswer::Refused, accrualanswer::NotReached}));
    // The inner query sorts by id so that the joined text follows the order in which the
    // operations were made.
    const QString sums = "SELECT GROUP_CONCAT(PriceOper_m4 || ' ' || Id_CurrencyOper, '|') FROM "
                         "(SELECT * FROM op_Oper2 WHERE OpComment = 'автоначисление' ORDER BY id_Oper)";
    QCOMPARE(fx.server->scalar(sums).toString(),
             QStringLiteral("2500000 %1|1800000 %2").arg(Fx::Rub).arg(Fx::Usd));
    // The join ties every counted history entry to an accrued line, so 2 means that both
    // operations were recorded in both places.
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_OperHist h JOIN APN_Done d ON d.id_Oper = h.id_Oper "
                      "WHERE h.Action = 'add'"),
             2);
    // The group already carries its due date while two of its lines are not accrued. That does not
    // block them: the call below still accrues the last one, so the group's date hides lines from
    // the list but does not settle whether a single line may be accrued.
    QCOMPARE(fx.count("SELECT WDate FROM APN_Obj WHERE id_APN_Obj = ?", {group}), dueMs(1));
    // Nothing was written for the refused line or the one after it.
    QCOMPARE(fx.count("SELECT COUNT(*) FROM APN_Done WHERE id_APN_AccList IN (?, ?)", {refused, after}), 0);
    // Sent again, the accrued lines are not due and the last one is accrued now.
    const QList<qint64> again = accrueList(*c, {fixed, percent, after}, {0, 1500.0, 0}, {0, Fx::Usd, 0});
    // The lines accrued earlier answer NotDue and do not stop the list, unlike a refused line, so
    // the third one is reached.
    QCOMPARE(again.mid(0, 2), (QList<qint64>{accrualanswer::NotDue, accrualanswer::NotDue}));
    QVERIFY(again[2] > answers[1]);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_Oper2 WHERE OpComment = 'автоначисление'"), 3);
    // A pack that is not one line per sum and currency is refused in words, with nothing written.
    QVERIFY_THROWS_EXCEPTION(ServerError,
                             c->call(names::method::APN_AccListDoItList,
                                     {IdPack::pack({refused}), IdPack::pack({}), IdPack::pack({})}));
    // Three records are the fixed and percentage lines of the first call and the last line of the
    // second. The malformed call added none.
    QCOMPARE(fx.count("SELECT COUNT(*) FROM APN_Done"), 3);
}

void tst_AccrualServer::twoClientsRunningAtOnceAccrueEachLineOnce_data() {
    QTest::addColumn<bool>("oneList");
    QTest::newRow("a call per line") << false;
    QTest::newRow("one list per run") << true;
}

// Two clients (two users, or the timer and an operating day) read the same due lines and accrue them in
// turn and at once, a line at a time or all in one call: every line ends with one operation.
void tst_AccrualServer::twoClientsRunningAtOnceAccrueEachLineOnce() {
    QFETCH(bool, oneList);
    fx.addUser("acc", {func::InterestAccrual, 11});
    // The lines are spread over two groups with different due dates, ten in each, so the run does
    // not depend on one group's date.
    const qint64 group = addGroup(1);
    const qint64 other = addGroup(31);
    QList<qint64> lines;
    for (int i = 0; i < 20; ++i)
        lines << addFixedLine(i % 2 ? group : other, 10 + i);
    const int port = fx.server->port();
    // Both threads add to these counters, so they are atomic. They are read after both threads
    // have been waited for.
    QAtomicInt created;
    QAtomicInt notDue;
    std::latch bothRead(2); // each client holds the whole list before either accrues
    // Each thread opens its own connection, so the two runs meet on the server and not in a shared
    // client.
    auto run = [&] {
        SocketConnection c{QString(names::MainObject)};
        c.setHost(QStringLiteral("127.0.0.1"));
        c.setPort(quint16(port));
        c.setTrust(test::TestServer::testTrust());
        c.open();
        // If the login fails the list stays empty, but the thread still reaches the latch.
        // Returning early would leave the other client waiting there, while this way the totals
        // below show the failure.
        QList<qint64> due;
        if (c.call(names::method::DoLogin, {"acc", "acc"}).toInt() == 1)
            due = dueLines(c, Fx::Trade, -1);
        // Without this wait the first client could date the groups before the second had read
        // them. The second would then get an empty or shorter list and there would be no contest
        // over the lines.
        bothRead.arrive_and_wait();
        const QList<qint64> ids = oneList ? accrueList(c, due) : QList<qint64>();
        for (qsizetype i = 0; i < due.size(); ++i) {
            // A positive id counts as created and 0 as not due. A negative answer, or a missing
            // one read as -100, adds 100 to notDue, so a single error pushes the total away from
            // 40 and cannot pass as a line already accrued.
            const qint64 id =
                oneList ? ids.value(i, -100)
                        : c.call(names::method::APN_AccListDoIt, {due[i], Value(), Value()}).toInt();
            (id > 0 ? created : notDue).fetchAndAddOrdered(id >= 0 ? 1 : 100);
        }
    };
    std::unique_ptr<QThread> a(QThread::create(run));
    std::unique_ptr<QThread> b(QThread::create(run));
    a->start();
    b->start();
    QVERIFY(a->wait(50000));
    QVERIFY(b->wait(50000));
    // Two clients ask for 20 lines each, so there are 40 answers: 20 operations and 20 "not due",
    // however the two runs interleave.
    QCOMPARE(created.loadRelaxed(), 20);
    QCOMPARE(created.loadRelaxed() + notDue.loadRelaxed(), 40);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_Oper2 WHERE OpComment = 'автоначисление'"), 20);
    // Counting distinct lines rules out 20 operations made up of some lines accrued twice and
    // others missed.
    QCOMPARE(fx.count("SELECT COUNT(DISTINCT id_APN_AccList) FROM APN_Done"), 20);
}

void tst_AccrualServer::refusedAccrualWritesNothing_data() {
    QTest::addColumn<QVector<int>>("funcs");
    QTest::addColumn<bool>("percentLine");
    QTest::addColumn<Value>("base");
    QTest::addColumn<Value>("currency");
    // The first two rows use a fixed line that would otherwise be accrued, so the missing right is
    // the cause of the refusal. The other rows have both rights and a percentage line with a bad
    // base or currency.
    QTest::newRow("no accrual right") << QVector<int>{11} << false << Value() << Value();
    QTest::newRow("no right for opening balances")
        << QVector<int>{func::InterestAccrual} << false << Value() << Value();
    QTest::newRow("percentage without a base")
        << QVector<int>{func::InterestAccrual, 11} << true << Value() << Value(Fx::Rub);
    QTest::newRow("percentage with a base of 0")
        << QVector<int>{func::InterestAccrual, 11} << true << Value(0.0) << Value(Fx::Rub);
    QTest::newRow("percentage without a currency")
        << QVector<int>{func::InterestAccrual, 11} << true << Value(100.0) << Value();
}

void tst_AccrualServer::refusedAccrualWritesNothing() {
    QFETCH(QVector<int>, funcs);
    QFETCH(bool, percentLine);
    QFETCH(Value, base);
    QFETCH(Value, currency);
    fx.addUser("acc", funcs);
    const qint64 group = addGroup(1);
    const qint64 line = percentLine ? addPercentLine(group, 5) : addFixedLine(group, 100);
    auto c = fx.login("acc", "acc");
    // A single call answers -1 for every row, whatever the cause. The list call below tells a
    // refused line from a refused call.
    QCOMPARE(c->call(names::method::APN_AccListDoIt, {line, base, currency}).toInt(), -1);
    // The same line in a run's list: refused alone, or the whole call without the accrual right.
    const QList<qint64> listed = accrueList(*c, {line}, {base.isNull() ? 0.0 : base.toDouble()},
                                            {currency.isNull() ? 0 : currency.toInt()});
    // A pack holds numbers and no nulls, so a missing base or currency went out as 0 and has to be
    // refused like a null in the single call. With the accrual right the line gets its own answer;
    // without it the list is empty.
    QCOMPARE(listed,
             funcs.contains(func::InterestAccrual) ? QList<qint64>{accrualanswer::Refused} : QList<qint64>{});
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_Oper2 WHERE OpComment = 'автоначисление'"), 0);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM APN_Done"), 0);
    // A refused accrual must not date the group either, or its lines would vanish from the list
    // without having been accrued.
    QVERIFY(fx.server->scalar("SELECT WDate FROM APN_Obj").isNull());
    // Without the accrual right the user can neither see the due lines nor report the group, so
    // the group is not lost to those who can.
    if (!funcs.contains(func::InterestAccrual)) {
        QVERIFY(dueLines(*c, Fx::Trade, -1).isEmpty());
        QCOMPARE(c->call(names::method::APN_ObjDoIt, {group}).toInt(), -1);
    }
}

// Of two lines of a group the user drops one from the run; the group is reported, so the dropped line is
// not offered again before the next due date.
void tst_AccrualServer::groupLeftOutOfARunWaitsForTheNextDueDate() {
    fx.addUser("acc", {func::InterestAccrual, 11});
    const qint64 group = addGroup(1);
    const qint64 kept = addFixedLine(group, 100);
    const qint64 dropped = addFixedLine(group, 200);
    auto c = fx.login("acc", "acc");
    // Both lines are offered before the run, which shows that the later absence of the second
    // comes from reporting the group.
    QCOMPARE(dueLines(*c, Fx::Trade, -1), (QList<qint64>{kept, dropped}));
    QVERIFY(c->call(names::method::APN_AccListDoIt, {kept, Value(), Value()}).toInt() > 0);
    QCOMPARE(c->call(names::method::APN_ObjDoIt, {group}).toInt(), 1);
    QVERIFY(dueLines(*c, Fx::Trade, -1).isEmpty());
    // A month later the group is due again with both lines.
    fx.server->execute("UPDATE APN_Obj SET WDate = WDate - 31 * 86400000");
    // The record of the accrued line moves back by the same 31 days as the group, so it belongs to
    // an earlier due date and no longer stands for the current one.
    fx.server->execute("UPDATE APN_Done SET DueDate = DueDate - 31 * 86400000");
    QCOMPARE(dueLines(*c, Fx::Trade, -1), (QList<qint64>{kept, dropped}));
}

void tst_AccrualServer::listsRefuseWhatTheyCannotKeep_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVector<Value>>("args");
    QTest::addColumn<bool>("withRight");
    const Value none;
    using V = QVector<Value>;
    // An id of -1 asks for a new row. In the rows for a missing right the values themselves are
    // acceptable, so the right is the one thing that can cause the refusal.
    QTest::newRow("group: no right 10")
        << QString(names::method::APN_ObjEdit) << V{-1, Fx::Trade, none, none, true, 5, "Проценты"} << false;
    // A line is either a fixed sum with its currency or a percentage, so giving both is refused,
    // as is half of the first form in the next row.
    QTest::newRow("line: both a sum and a percentage")
        << QString(names::method::APN_AccListEdit) << V{-1, 1, Fx::Bank, 100.0, Fx::Rub, 5.0} << true;
    QTest::newRow("line: a sum without its currency")
        << QString(names::method::APN_AccListEdit) << V{-1, 1, Fx::Bank, 100.0, none, none} << true;
    QTest::newRow("line: no account")
        << QString(names::method::APN_AccListEdit) << V{-1, 1, none, none, none, 5.0} << true;
    QTest::newRow("line: no right 10")
        << QString(names::method::APN_AccListEdit) << V{-1, 1, Fx::Bank, 100.0, Fx::Rub, none} << false;
    QTest::newRow("constant: blank name")
        << QString(names::method::AP_CnstItemEdit) << V{-1, " ", 1.5, Fx::Trade} << true;
    QTest::newRow("constant: value not a number")
        << QString(names::method::AP_CnstItemEdit) << V{-1, "Ставка", "много", Fx::Trade} << true;
    // The name differs from the stored "Курс" in case and in the spaces around it, and still
    // counts as the same name within the business.
    QTest::newRow("constant: the name of another")
        << QString(names::method::AP_CnstItemEdit) << V{-1, " курс ", 2.0, Fx::Trade} << true;
    QTest::newRow("constant: no right 10")
        << QString(names::method::AP_CnstItemEdit) << V{-1, "Ставка", 2.0, Fx::Trade} << false;
}

void tst_AccrualServer::listsRefuseWhatTheyCannotKeep() {
    QFETCH(QString, method);
    QFETCH(QVector<Value>, args);
    QFETCH(bool, withRight);
    // The user without the editing right holds another one, so the refusal shows that this
    // particular right is needed, not merely that some right is.
    fx.addUser("keeper",
               withRight ? QVector<int>{func::WaresArchiving} : QVector<int>{func::InterestAccrual});
    // The line rows name group 1, which is this one, the first in an empty table. Without it they
    // could be refused for a missing group and not for the fault they describe.
    addGroup(5);
    fx.server->execute(
        "INSERT INTO AP_CnstItem (id_Business, Name, NameKey, Val) VALUES (1, 'Курс', 'КУРС', 1)");
    // The counts of the three tables are taken as one string before the call and compared after
    // it, so one check fits whichever method the row names.
    const QString before =
        fx.server
            ->scalar("SELECT (SELECT COUNT(*) FROM APN_Obj) || '|' || "
                     "(SELECT COUNT(*) FROM APN_AccList) || '|' || (SELECT COUNT(*) FROM AP_CnstItem)")
            .toString();
    auto c = fx.login("keeper", "keeper");
    QCOMPARE(c->call(method, args).toInt(), -1);
    QCOMPARE(
        fx.server
            ->scalar(
                "SELECT (SELECT COUNT(*) FROM APN_Obj) || '|' || (SELECT COUNT(*) FROM APN_AccList) || '|' "
                "|| (SELECT COUNT(*) FROM AP_CnstItem)")
            .toString(),
        before);
}

void tst_AccrualServer::deletingAGroupTakesItsLinesAlong() {
    // Editing the lists and accruing take different rights, and this test does both with one user.
    fx.addUser("keeper", {func::WaresArchiving, func::InterestAccrual, 11});
    auto c = fx.login("keeper", "keeper");
    const qint64 group =
        c->call(names::method::APN_ObjEdit, {-1, Fx::Trade, Value(), Value(), true, 1, "Вклад"}).toInt();
    QVERIFY(group > 0);
    const qint64 line =
        c->call(names::method::APN_AccListEdit, {-1, group, Fx::Bank, 100.0, Fx::Rub, Value()}).toInt();
    QVERIFY(line > 0);
    // With an existing id the call changes that line and answers with the same id. Moving from a
    // sum to a percentage must also clear the old sum and currency, because a line cannot keep
    // both forms.
    QCOMPARE(c->call(names::method::APN_AccListEdit, {line, group, Fx::Cash, Value(), Value(), 7.5}).toInt(),
             line);
    QCOMPARE(
        fx.server
            ->scalar("SELECT COALESCE(ASumm_m4, 'null') || '|' || COALESCE(Id_Currency, 'null') || '|' || "
                     "APrc || '|' || id_Acc FROM APN_AccList")
            .toString(),
        QStringLiteral("null|null|7.5|%1").arg(Fx::Cash));
    // Accruing first gives the group a record in APN_Done, so the deletion has something to remove
    // there besides the line.
    const qint64 oper = c->call(names::method::APN_AccListDoIt, {line, 1000.0, Fx::Rub}).toInt();
    QVERIFY(oper > 0);
    QCOMPARE(c->call(names::method::APN_ObjDel, {group}).toInt(), 1);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM APN_AccList"), 0);
    QCOMPARE(fx.count("SELECT COUNT(*) FROM APN_Done"), 0);
    // The operation already made stays in the books after its group, line and record are gone.
    QCOMPARE(fx.count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper = ?", {oper}), 1);
}

void tst_AccrualServer::groupRefusalNamesItsReason_data() {
    QTest::addColumn<Value>("day");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("day 0") << Value(0) << "Проценты" << accrualanswer::DayOutOfRange;
    QTest::newRow("day 45") << Value(45) << "Проценты" << accrualanswer::DayOutOfRange;
    // A missing day is answered with the same reason as one out of range, not taken as some
    // default day.
    QTest::newRow("no day") << Value() << "Проценты" << accrualanswer::DayOutOfRange;
    // The day is valid here, so the name alone is at fault. Spaces count as blank.
    QTest::newRow("blank name") << Value(5) << "  " << accrualanswer::GroupNameBlank;
}

// A day of 45 was refused as "-1", which the client could only call a vague failure: the refusal says why,
// and nothing is written.
void tst_AccrualServer::groupRefusalNamesItsReason() {
    QFETCH(Value, day);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    fx.addUser("keeper", {func::WaresArchiving});
    auto c = fx.login("keeper", "keeper");
    // Stays empty if the call returns without throwing, so an answer of -1 or a group that was
    // accepted fails the check on the reason below.
    QString said;
    try {
        c->call(names::method::APN_ObjEdit, {-1, Fx::Trade, Value(), Value(), true, day, name});
    } catch (const ServerError& e) {
        said = e.message();
    }
    // Looks for the reason inside the message and not for an exact match, so the server may put
    // other words around it.
    QVERIFY2(said.contains(reason), qPrintable(said));
    QCOMPARE(fx.count("SELECT COUNT(*) FROM APN_Obj"), 0);
}

// The test class is declared in a .cpp file, so the moc output has to be included after it, as the
// last line does; the Q_OBJECT code would otherwise be missing at link time.
RAVEL_TEST_GUILESS_MAIN(tst_AccrualServer)

} // namespace tst_accrual_server

#include "tst_accrual_server.moc"
