/*
 * Opens the archive providers dsArc2 and dsArcBy_Ones with many parameter sets and compares the
 * rows that come back with expected lists of operation ids. The database gets the demo operations
 * plus operation 50 of a second business; a case may alter it by one SQL statement before it asks.
 * Most checks pass through rows, which turns a result into sorted texts, so line counts and
 * mirrored sides show while row order does not matter. The rest compare the fields of the two
 * providers and check that missing rights and malformed parameters raise an Error.
 */
#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/server/archive/ArcRowIds.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace tst_arcrows {

using namespace ravel;
using namespace ravel::server;

// The archive providers over the demo operations of the trade business (2024): 1 an account opening
// balance, 2 a stock opening balance of two lines, 3 a purchase from the supplier, 4 its payment, 5 a
// visaed sale of two lines to the buyer, 6 the buyer's payment to the cash desk, 7 an expense from the cash
// desk, 8 a transfer from the bank to the cash desk (its second side is mirrored), 9 an empty operation.
// Operation 50 is of the production business, which user/user does not see.

using ParamList = QList<QPair<QString, Value>>;

// Gives the first millisecond of a day in 2024, or with end its last: day(2, 13, true) is the
// start of 13 February plus 86399999. An upper bound needs end, or it would stop at midnight as
// the day begins.
Value day(int month, int d, bool end = false) {
    const DateTime start = DateTime::fromDate(2024, month, d, 0);
    return Value(DateTime{start.ms + (end ? 86400000 - 1 : 0)});
}

// The whole year of the trade business as the archive asks for it, then the case's own parameters.
ParamList yearOf(ParamList extra) {
    ParamList p{{"@id_business", Value(DemoSeed::TradeBusinessId)},
                {"@DateFrom", day(1, 1)},
                {"@DateTo", day(12, 31, true)},
                {"@Deleted", Value(false)}};
    // The extras come last and the parameters are set in list order, so a case that repeats a
    // name, such as "@DateFrom" or "@Deleted", replaces the value given above.
    p.append(extra);
    return p;
}

class tst_ArcRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void parametersChooseTheRows_data();
    void parametersChooseTheRows();
    void rowsCarryTheWholeArchiveRow();
    void usersSeeOnlyTheirBusinesses();
    void archiveNeedsItsRight_data();
    void archiveNeedsItsRight();
    void namedOperationsKeepTheArchiveParameters_data();
    void namedOperationsKeepTheArchiveParameters();
    void badParametersAreRefused_data();
    void badParametersAreRefused();

private:
    std::unique_ptr<SocketConnection> login(const char* user);
    // "id" per row, "id/m" for a mirrored side, sorted.
    QStringList rows(SocketConnection& c, const QString& provider, const ParamList& params);

    std::unique_ptr<test::TestServer> m_server;
    // Connected anew in init for every case. It is declared after m_server, so it is also
    // destroyed before the server it talks to.
    std::unique_ptr<SocketConnection> m_admin;
};

void tst_ArcRows::init() {
    m_server = std::make_unique<test::TestServer>();
    Database db;
    db.open(m_server->dbPath());
    DemoSeed::seedOperations(db);
    // The DateCreate falls on 29 May 2024, inside the period of yearOf. When 50 is missing from a
    // result for the trade business, the business has kept it out and not the dates.
    db.exec(
        "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, Id_CurrencyOper, "
        "PriceOper_m4, RateOper, RateMain, id_Acc) VALUES (50, 2, 2, 1, 1717000000000, 1, 10000, 1, 1, 3)");
    m_admin = login("admin");
    QVERIFY(m_admin);
}

void tst_ArcRows::cleanup() {
    // The connection is closed while its server still exists.
    m_admin.reset();
    m_server.reset();
}

std::unique_ptr<SocketConnection> tst_ArcRows::login(const char* user) {
    return m_server->login(QString::fromLatin1(user));
}

QStringList tst_ArcRows::rows(SocketConnection& c, const QString& provider, const ParamList& params) {
    return test::arcRowIds(c, provider, params);
}

void tst_ArcRows::parametersChooseTheRows_data() {
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<ParamList>("params");
    QTest::addColumn<QStringList>("expected");

    // One text per row: operations 2 and 5 appear twice for their two lines, and 8 has a second,
    // mirrored side. The lists have to be in text order, as the rows are sorted as strings; "50"
    // therefore stands between "4" and "6".
    const QStringList all{"1", "2", "2", "3", "4", "5", "5", "6", "7", "8", "8/m", "9"};
    // Compares only the part before the slash, so leaving out "8" drops "8/m" as well.
    auto without = [&all](const QStringList& ids) {
        QStringList out;
        for (const QString& r : all)
            if (!ids.contains(r.section('/', 0, 0)))
                out << r;
        return out;
    };
    QTest::newRow("the year: every line and side") << "" << yearOf({}) << all;
    // Covers operation 5 of 12 February and operation 6 of 13 February; the second bound has to
    // reach the end of the 13th.
    QTest::newRow("a period of two days")
        << "" << yearOf({{"@DateFrom", day(2, 12)}, {"@DateTo", day(2, 13, true)}})
        << QStringList{"5", "5", "6"};
    QTest::newRow("the last day counts to its end")
        << "" << yearOf({{"@DateFrom", day(2, 16)}, {"@DateTo", day(2, 16, true)}}) << QStringList{"9"};
    QTest::newRow("visaed") << "" << yearOf({{"@HasViza", true}}) << QStringList{"5", "5"};
    QTest::newRow("not visaed") << "" << yearOf({{"@HasViza", false}}) << without({"5"});
    QTest::newRow("no finance operations")
        << "" << yearOf({{"@OperFin", false}}) << without({"1", "4", "6", "7", "8"});
    QTest::newRow("no ware operations") << "" << yearOf({{"@OperWare", false}}) << without({"2", "3", "5"});
    QTest::newRow("no empty operations") << "" << yearOf({{"@OperEmpty", false}}) << without({"9"});
    // Sending true means the same as sending nothing. "@Oper201" set to false removes none of the
    // demo operations.
    QTest::newRow("kind flags true or unsent keep their kinds")
        << "" << yearOf({{"@OperFin", true}, {"@OperWare", true}, {"@Oper201", false}}) << all;
    QTest::newRow("no mirrored sides") << "" << yearOf({{"@is_Mirr", false}})
                                       << QStringList{"1", "2", "2", "3", "4", "5", "5", "6", "7", "8", "9"};
    // The transfer 8 goes from the bank to the cash desk, so only its mirrored side belongs to
    // this account and plain "8" is absent.
    QTest::newRow("the cash desk, seen from either side")
        << "" << yearOf({{"@id_Acc", 1}}) << QStringList{"6", "7", "8/m"};
    QTest::newRow("the buyer") << "" << yearOf({{"@id_ContrAgent", 1}}) << QStringList{"5", "5", "6"};
    QTest::newRow("the buyer's representative")
        << "" << yearOf({{"@id_Repr", 1}}) << QStringList{"5", "5", "6"};
    QTest::newRow("the main warehouse") << "" << yearOf({{"@id_Warehouse", DemoSeed::MainWarehouseId}})
                                        << QStringList{"2", "2", "3", "5", "5"};
    // No counterparty group 999 has to match here: with "@CANone" set, the rows without a
    // counterparty come back whatever group is sent.
    QTest::newRow("without counterparty, the group left aside")
        << "" << yearOf({{"@CANone", true}, {"@id_CAGroup", 999}})
        << QStringList{"1", "2", "2", "7", "8", "8/m", "9"};
    QTest::newRow("expenses") << "" << yearOf({{"@Koeff", -1}}) << QStringList{"7"};
    QTest::newRow("one kind") << "" << yearOf({{"@OperVid", 2}}) << QStringList{"4", "6", "7", "8", "8/m"};
    // The two sides of transfer 8 part ways: the mirrored one is incoming, the other outgoing. The
    // 7 rows here and the 5 of the next case add up to the 12 of the full list, so no row is lost
    // or counted in both.
    QTest::newRow("incoming only") << "" << yearOf({{"@DoUP", true}})
                                   << QStringList{"1", "2", "2", "3", "6", "8/m", "9"};
    QTest::newRow("outgoing only") << "" << yearOf({{"@DoDOWN", true}, {"@DoUP", false}})
                                   << QStringList{"4", "5", "5", "7", "8"};
    QTest::newRow("both directions") << "" << yearOf({{"@DoUP", true}, {"@DoDOWN", true}}) << all;
    QTest::newRow("corrections") << "UPDATE op_Oper2 SET Correct = 1 WHERE id_Oper = 7"
                                 << yearOf({{"@Correct", true}}) << QStringList{"7"};
    QTest::newRow("deleted ones are left out by default")
        << "UPDATE op_Oper2 SET Deleted = 1 WHERE id_Oper = 7" << yearOf({}) << without({"7"});
    QTest::newRow("deleted ones alone") << "UPDATE op_Oper2 SET Deleted = 1 WHERE id_Oper = 7"
                                        << yearOf({{"@Deleted", true}}) << QStringList{"7"};
    // The null Value replaces the false from yearOf and lifts the filter, so operation 7 is listed
    // along with the others.
    QTest::newRow("every state of deletion")
        << "UPDATE op_Oper2 SET Deleted = 1 WHERE id_Oper = 7" << yearOf({{"@Deleted", Value()}}) << all;
    QTest::newRow("children of a parent") << "UPDATE op_Oper2 SET id_OperParent = 3 WHERE id_Oper = 4"
                                          << yearOf({{"@id_OperParent", 3}}) << QStringList{"4"};
    QTest::newRow("a pending revision is no row")
        << "UPDATE op_Oper2 SET HidedOper = 1 WHERE id_Oper = 9" << yearOf({}) << without({"9"});
    // Built without yearOf, so neither a period nor a deletion state is sent. The null "@Koeff"
    // must not filter, and operation 50 shows that the second business is included.
    QTest::newRow("every business the user sees")
        << "" << ParamList{{"@id_business", names::id::AllBusinesses}, {"@OperVid", 2}, {"@Koeff", Value()}}
        << QStringList{"4", "50", "6", "7", "8", "8/m"};
}

void tst_ArcRows::parametersChooseTheRows() {
    QFETCH(QString, prepare);
    QFETCH(ParamList, params);
    QFETCH(QStringList, expected);
    if (!prepare.isEmpty())
        m_server->exec(prepare);
    // The administrator logged in during init, before the prepare statement ran, so the request
    // has to see data changed after the login.
    QCOMPARE(rows(*m_admin, names::provider::dsArc2, params), expected);
}

// The client appends rows of "dsArcBy_Ones" among those of "dsArc2": the same fields, names and rates
// included.
void tst_ArcRows::rowsCarryTheWholeArchiveRow() {
    ClientDataSet all;
    all.setProvider(m_admin.get(), names::provider::dsArc2);
    for (const auto& [name, v] : yearOf({}))
        all.setParam(name, v);
    all.open();
    ClientDataSet ones;
    ones.setProvider(m_admin.get(), names::provider::dsArcBy_Ones);
    // The ids travel as text, even a single one.
    ones.setParam("@id_OperList", "5");
    ones.open();
    QCOMPARE(ones.fieldNames(), all.fieldNames());
    // Fixes the width of the row, so a field added to or dropped from both providers alike, which
    // the comparison of names would let through, fails here.
    QCOMPARE(all.fieldCount(), 142);
    QCOMPARE(ones.recordCount(), 2);
    // Moves this data set to a row of operation 5; the other one holds nothing else and stays
    // where open left it.
    QVERIFY(all.locate("id_Oper", Value(5)));
    for (const char* name : {"CreatorFIO", "CheckerFIO", "RateOper", "Id_CurrencyOper", "CurrencyOperName",
                             "WareName", "SummOper", "OperNum", "BusinessName"}) {
        // Checked before the values, because two nulls would compare equal and hide a name or rate
        // that neither provider fills in.
        QVERIFY2(!ones.fieldByName(name)->isNull(), name);
        QCOMPARE(ones.fieldByName(name)->value(), all.fieldByName(name)->value());
    }
}

void tst_ArcRows::usersSeeOnlyTheirBusinesses() {
    auto user = login("user");
    QVERIFY(user);
    // Asking for a business he does not see is refused outright (see archiveNeedsItsRight).
    const ParamList other{{"@id_business", 2}, {"@Deleted", false}};
    QVERIFY_THROWS_EXCEPTION(Error, rows(*user, names::provider::dsArc2, other));
    // Shows that the row exists and can be read with enough rights, so the refusal above is due to
    // the user.
    QCOMPARE(rows(*m_admin, names::provider::dsArc2, {{"@id_business", 2}}), QStringList{"50"});
    // A null business asks for all those the user may see. This is answered with fewer rows and
    // not refused, unlike naming a business closed to him.
    const QStringList everything = rows(*user, names::provider::dsArc2, {{"@id_business", Value()}});
    QVERIFY(!everything.isEmpty());
    QVERIFY(!everything.contains("50"));
    // Named rows without a business behave the same way: 50 is dropped silently and 6 still comes.
    QCOMPARE(rows(*user, names::provider::dsArcBy_Ones, {{"@id_OperList", "50,6"}}), QStringList{"6"});
    // A user who holds nothing in the trade business any more gets none of its rows.
    m_server->exec("DELETE FROM Usr_GroupRight WHERE id_Group = 2");
    // The session opened before the rights were deleted, so rights held at login must not carry
    // over to later requests.
    QVERIFY_THROWS_EXCEPTION(Error, rows(*user, names::provider::dsArc2, yearOf({})));
    QVERIFY_THROWS_EXCEPTION(Error, rows(*user, names::provider::dsArc2, {{"@id_business", Value()}}));
}

// The archive right (7) is the server's to check, in the business asked for; a request for every business
// needs it somewhere and gets the rows of the businesses where the user holds it, whatever other rights he
// has there.
void tst_ArcRows::archiveNeedsItsRight_data() {
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<ParamList>("params");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("expected");

    const QString dsArc2 = names::provider::dsArc2;
    const QString byOnes = names::provider::dsArcBy_Ones;
    const QString noArchive = "DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = 7";
    // Moves the right to business 2 instead of deleting it, so the user keeps his other rights in
    // the trade business but may read the archive only in the other one.
    const QString archiveElsewhere =
        "UPDATE Usr_GroupRight SET id_Business = 2 WHERE id_Group = 2 AND id_Func = 7";
    const Value all(names::id::AllBusinesses);
    const QStringList none;
    // The request names the trade business, so 50 falls out by its business although it is in the
    // list.
    QTest::newRow("his business, right held: named rows")
        << "" << byOnes << yearOf({{"@id_OperList", "6,50"}}) << false << QStringList{"6"};
    QTest::newRow("a business he does not see")
        << "" << dsArc2 << ParamList{{"@id_business", 2}} << true << none;
    QTest::newRow("a business he does not see, named rows")
        << "" << byOnes << ParamList{{"@id_business", 2}, {"@id_OperList", "50"}} << true << none;
    QTest::newRow("no archive right in his business") << noArchive << dsArc2 << yearOf({}) << true << none;
    QTest::newRow("no archive right in his business, named rows")
        << noArchive << byOnes << yearOf({{"@id_OperList", "6"}}) << true << none;
    // This case and the next ask for every business in two ways, by a null and by the
    // AllBusinesses id. Both have to be refused when the right is held nowhere, not answered with
    // an empty result.
    QTest::newRow("no archive right anywhere, every business")
        << noArchive << dsArc2 << ParamList{{"@id_business", Value()}} << true << none;
    QTest::newRow("no archive right anywhere, the all-businesses id")
        << noArchive << byOnes << ParamList{{"@id_business", all}, {"@id_OperList", "6,50"}} << true << none;
    QTest::newRow("the right only in another business: his own refused")
        << archiveElsewhere << dsArc2 << yearOf({}) << true << none;
    QTest::newRow("the right only in another business: every business gives that one's rows")
        << archiveElsewhere << dsArc2 << ParamList{{"@id_business", Value()}} << false << QStringList{"50"};
    // With no business sent, each named operation is judged by its own: 50 passes, and 6 is left
    // out despite the other rights the user holds there.
    QTest::newRow("the right only in another business: named rows of both")
        << archiveElsewhere << byOnes << ParamList{{"@id_OperList", "6,50"}} << false << QStringList{"50"};
}

void tst_ArcRows::archiveNeedsItsRight() {
    QFETCH(QString, prepare);
    QFETCH(QString, provider);
    QFETCH(ParamList, params);
    QFETCH(bool, refused);
    QFETCH(QStringList, expected);
    if (!prepare.isEmpty())
        m_server->exec(prepare);
    // Logs in after the prepare statement, so the session starts with the changed rights.
    auto user = login("user");
    QVERIFY(user);
    if (!refused) {
        QCOMPARE(rows(*user, provider, params), expected);
        return;
    }
    // Written out instead of using the exception macro because the message matters too: an Error
    // for some other reason, such as a bad parameter, must not pass as a refusal for lack of
    // rights.
    try {
        rows(*user, provider, params);
        QFAIL("the rows were sent");
    } catch (const Error& e) {
        QVERIFY2(e.message().contains(QStringLiteral("Недостаточно прав")), qPrintable(e.message()));
    }
}

void tst_ArcRows::namedOperationsKeepTheArchiveParameters_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<ParamList>("params");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("one operation, every line") << "5" << ParamList{} << QStringList{"5", "5"};
    // Blanks around an id are ignored, an empty item is skipped, and the repeated 8 does not
    // double its rows: its two texts are its two sides.
    QTest::newRow("several, repeats and blanks")
        << " 8, 6,,8 " << ParamList{} << QStringList{"6", "8", "8/m"};
    QTest::newRow("the visa parameter still holds")
        << "5,6" << ParamList{{"@HasViza", true}} << QStringList{"5", "5"};
    // Operation 5 dates from 12 February, so being named does not bring it into a period of the
    // 13th alone.
    QTest::newRow("the period still holds")
        << "5,6" << ParamList{{"@DateFrom", day(2, 13)}, {"@DateTo", day(2, 13, true)}} << QStringList{"6"};
    QTest::newRow("an empty list names none") << "" << ParamList{} << QStringList{};
    // An unknown id gives no rows and no error, unlike an item that is not an id at all.
    QTest::newRow("an operation that does not exist") << "777" << ParamList{} << QStringList{};
}

void tst_ArcRows::namedOperationsKeepTheArchiveParameters() {
    QFETCH(QString, list);
    QFETCH(ParamList, params);
    QFETCH(QStringList, expected);
    params.append({"@id_OperList", list});
    QCOMPARE(rows(*m_admin, names::provider::dsArcBy_Ones, params), expected);
}

void tst_ArcRows::badParametersAreRefused_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<ParamList>("params");
    // Splitting at the comma gives "5" and a second item that is not a number. The good first id
    // does not save the request; it is refused as a whole.
    QTest::newRow("a list item that is no id")
        << QString(names::provider::dsArcBy_Ones) << ParamList{{"@id_OperList", "5,1;DROP TABLE op_Oper2"}};
    QTest::newRow("a business that is no number")
        << QString(names::provider::dsArc2) << ParamList{{"@id_business", "1 OR 1=1"}};
    // The session is the administrator's, so a parameter naming user 2 contradicts it.
    QTest::newRow("another user") << QString(names::provider::dsArc2) << ParamList{{"@id_user", 2}};
}

void tst_ArcRows::badParametersAreRefused() {
    QFETCH(QString, provider);
    QFETCH(ParamList, params);
    ClientDataSet ds;
    ds.setProvider(m_admin.get(), provider);
    for (const auto& [name, v] : params)
        ds.setParam(name, v);
    // Only open stands inside the check: setting the parameters has to succeed, and the refusal
    // has to come when the rows are asked for.
    QVERIFY_THROWS_EXCEPTION(Error, ds.open());
    // The nine demo operations and operation 50 make 10. Lines and the mirrored side of 8 add
    // nothing, as they are not rows of this table.
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM op_Oper2").toInt(), qint64(10));
}

RAVEL_TEST_GUILESS_MAIN(tst_ArcRows)

} // namespace tst_arcrows

#include "tst_arcrows.moc"
