/*
 * Runs the schema's migrations and the demo seeds on an in-memory database, then reads the results
 * back through the views v_ArcRow, v_Post and v_Rez and through WareFamily::stockOf. The expected
 * figures are worked out by hand from the nine demo operations, so a change to a seed shows here
 * just as a change to a view does. Tests name operations by id and may update or add rows freely,
 * because the database is built anew before each of them. Money in columns ending in _m4 is held
 * in ten-thousandths, so such sums are divided by 10000 or compared with a scaled figure.
 */
#include "common/OperKinds.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/MigrationRunner.h"
#include "server/db/Statement.h"
#include "server/main/catalogs/WareFamily.h"
#include "server/main/operations/ArcRowShape.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_operations_schema {

using namespace ravel;
using namespace ravel::server;

// The row views and postings over the demo operations of the trade business: 1 bank opening 500 000,
// 2 ware opening (sugar 100 kg at 60, flour 200 kg at 40), 3 juice bought 50 at 80, 4 its payment 4 000,
// 5 visaed sale (sugar 10 at 95 cost 60, juice 20 at 120 cost 80), 6 receipt 1 000 in cash, 7 expense 300,
// 8 transfer bank → cash 2 000, 9 empty operation.
class tst_OperationsSchema : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void archiveRowsPerLineAndSide();
    void mirroredSideSwapsTheOwnPair();
    void rowFiguresInBusinessCurrency_data();
    void rowFiguresInBusinessCurrency();
    void balancesFromPostings_data();
    void balancesFromPostings();
    void stockAndCostOfAWare();
    void deletedRevisionAndEmptyOperationsPostNothing();
    void blockedAfterTheDayIsClosed();
    void extraDataPivotsIntoColumns();
    void reservationsCountWhatIsWrittenAndIssued();
    void everyShapeColumnComesFromTheView();
    void kindCaptionsAreTheArchivesOwn();

private:
    double scalar(const QString& sql, std::initializer_list<Value> args = {}) {
        return m_db.scalar(sql, args).toDouble();
    }
    // Sums the postings of one object, "A" for an account and "C" for a counterparty in the rows
    // below. TOTAL answers 0.0 where SUM would give NULL, so an object without postings reads as a
    // zero balance. The column name is put into the text because SQL parameters can stand only for
    // values; the result stays in ten-thousandths.
    double posted(const char* kind, qint64 id, const char* column = "Summ_m4") {
        return scalar(QStringLiteral("SELECT TOTAL(%1) FROM v_Post WHERE ObjKind = ? AND ObjId = ?")
                          .arg(QLatin1String(column)),
                      {QString::fromLatin1(kind), id});
    }

    // One connection for the whole class; its in-memory content lasts only until init closes it.
    Database m_db;
};

// QtTest calls this before each test function and again before each data row. Closing first
// discards the previous in-memory database, so no row written by one test reaches the next. The
// tables must exist before the seeds fill them, and the count of nine guards the ids the tests
// rely on; if a check fails here, QtTest does not run the test function that follows.
void tst_OperationsSchema::init() {
    m_db.close();
    m_db.open(":memory:");
    MigrationRunner(m_db).run();
    QVERIFY(DemoSeed::seed(m_db, 1));
    QVERIFY(DemoSeed::seedCatalogs(m_db));
    DemoSeed::seedOperations(m_db);
    QCOMPARE(m_db.scalar("SELECT COUNT(*) FROM op_Oper2").toInt(), qint64(9));
}

void tst_OperationsSchema::archiveRowsPerLineAndSide() {
    // Ware operations give a row per line, the transfer a second, mirrored row, the rest one row.
    const QString rows = QStringLiteral("SELECT COUNT(*) FROM v_ArcRow WHERE id_Oper = ?");
    // Pairs of operation id and row count. They add up to 12, the total that
    // everyShapeColumnComesFromTheView expects of the whole view.
    const QVector<QPair<int, int>> expected{{1, 1}, {2, 2}, {3, 1}, {4, 1}, {5, 2},
                                            {6, 1}, {7, 1}, {8, 2}, {9, 1}};
    // The message carries the operation's id, since a bare comparison of counts would not tell
    // which of the nine went wrong.
    for (const auto& [oper, count] : expected)
        QVERIFY2(m_db.scalar(rows, {oper}).toInt() == count, qPrintable(QString::number(oper)));

    // Ordering by id_OperWare makes the sugar line the first row, and only that row is read: 10 kg
    // at 95 gives the 950 checked below.
    Statement st = m_db.prepare(
        "SELECT WareName, MeasureName, AmountOper, PriceOper, SummOper, TypeName, OperNum, SrcName, "
        "ReprName, "
        "ContrAgentName, HasViza, CheckerFIO, OperVidName, KoeffName FROM v_ArcRow WHERE id_Oper = 5 "
        "ORDER BY id_OperWare");
    QVERIFY(st.step());
    QCOMPARE(st.columnText(0), QStringLiteral("Сахар"));
    QCOMPARE(st.columnText(1), QStringLiteral("кг"));
    QCOMPARE(st.columnDouble(2), 10.0);
    QCOMPARE(st.columnDouble(3), 95.0);
    QCOMPARE(st.columnDouble(4), 950.0);
    QCOMPARE(st.columnText(5), QStringLiteral("Расход"));
    // The operation number is the business's own number, a dash and the operation's id. The first
    // part is read from the table, so another seeded number does not break the test.
    QCOMPARE(st.columnText(6), m_db.scalar("SELECT Num FROM Bsn_Business WHERE id_business = 1").toString() +
                                   QStringLiteral("-5"));
    QCOMPARE(st.columnText(7), QStringLiteral("Основной склад"));
    QCOMPARE(st.columnText(8), QStringLiteral("ООО «Ромашка»"));
    QCOMPARE(st.columnText(9), QStringLiteral("ООО «Ромашка»"));
    QCOMPARE(st.columnInt(10), qint64(1));
    QVERIFY(!st.columnText(11).isEmpty());
    QCOMPARE(st.columnText(12), QStringLiteral("Складская"));
    QCOMPARE(st.columnText(13), QStringLiteral("Расчет с контрагентом"));
}

void tst_OperationsSchema::mirroredSideSwapsTheOwnPair() {
    // The transfer goes from account 2 (bank) to account 1 (cash). Row 0 shows it from the bank as
    // outgoing, with OperTypeIn 0; row 1 shows it from the cash desk as incoming, with the
    // accounts and both names exchanged. Ordering by is_Mirr fixes which row comes first.
    Statement st =
        m_db.prepare("SELECT is_Mirr, OperTypeIn, id_Acc, id_Acc_Ext, SrcName, ReprName FROM v_ArcRow "
                     "WHERE id_Oper = 8 ORDER BY is_Mirr");
    QVERIFY(st.step());
    QCOMPARE(st.columnInt(0), qint64(0));
    QCOMPARE(st.columnInt(1), qint64(0));
    QCOMPARE(st.columnInt(2), qint64(2));
    QCOMPARE(st.columnText(4), QStringLiteral("Расчетный счет"));
    QCOMPARE(st.columnText(5), QStringLiteral("Касса"));
    QVERIFY(st.step());
    QCOMPARE(st.columnInt(0), qint64(1));
    QCOMPARE(st.columnInt(1), qint64(1));
    QCOMPARE(st.columnInt(2), qint64(1));
    QCOMPARE(st.columnInt(3), qint64(2));
    QCOMPARE(st.columnText(4), QStringLiteral("Касса"));
    QCOMPARE(st.columnText(5), QStringLiteral("Расчетный счет"));
    QVERIFY(!st.step());
}

void tst_OperationsSchema::rowFiguresInBusinessCurrency_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<double>("sumCalced");
    QTest::addColumn<double>("costCalced");
    QTest::addColumn<double>("profit");
    // Sum, cost and profit of the line: 10 × 95 = 950, 10 × 60 = 600, and the difference 350. The
    // juice line likewise gives 20 × 120 = 2400 less 20 × 80 = 1600, so 800.
    QTest::newRow("sugar sold over its cost") << "id_Oper = 5 AND id_Goods = 1" << 950.0 << 600.0 << 350.0;
    QTest::newRow("juice sold over its cost") << "id_Oper = 5 AND id_Goods = 3" << 2400.0 << 1600.0 << 800.0;
    QTest::newRow("purchase earns nothing") << "id_Oper = 3" << 4000.0 << 4000.0 << 0.0;
    QTest::newRow("expense is a loss") << "id_Oper = 7" << 300.0 << 0.0 << -300.0;
    QTest::newRow("settlement is neither") << "id_Oper = 6" << 1000.0 << 0.0 << 0.0;
}

void tst_OperationsSchema::rowFiguresInBusinessCurrency() {
    QFETCH(QString, where);
    // The condition from the data row must pick a single line, because only the first row is read.
    // The mirrored side is left out, and a NULL cost, as an operation without wares may have, is
    // compared as 0.
    Statement st = m_db.prepare("SELECT OperSumCalced, COALESCE(CRN_OperSum_Inv, 0), OperDeltaCrn, "
                                "OperTotalDeltaCrn FROM v_ArcRow WHERE " +
                                where + " AND is_Mirr = 0");
    QVERIFY(st.step());
    QTEST(st.columnDouble(0), "sumCalced");
    QTEST(st.columnDouble(1), "costCalced");
    QTEST(st.columnDouble(2), "profit");
    QTEST(st.columnDouble(3), "profit");
}

void tst_OperationsSchema::balancesFromPostings_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<double>("balance");
    // 500 000 − 4 000 − 2 000 = 494 000 for the bank, and 1 000 − 300 + 2 000 = 2 700 for the
    // cash. The buyer owes 950 + 2 400 − 1 000 = 2 350; the supplier's 4 000 purchase and 4 000
    // payment cancel out.
    QTest::newRow("bank: opening, payment, transfer out") << "A" << qint64(2) << 494000.0;
    QTest::newRow("cash: receipt, expense, transfer in") << "A" << qint64(1) << 2700.0;
    QTest::newRow("buyer owes the sale less the receipt") << "C" << qint64(1) << 2350.0;
    QTest::newRow("supplier paid in full") << "C" << qint64(2) << 0.0;
}

void tst_OperationsSchema::balancesFromPostings() {
    QFETCH(QString, kind);
    QFETCH(qint64, id);
    QFETCH(double, balance);
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid throughout the call. Keeping it in a variable past this statement would leave it
    // dangling.
    QCOMPARE(posted(kind.toLatin1().constData(), id) / 10000.0, balance);
    QCOMPARE(posted(kind.toLatin1().constData(), id, "SummBsn_m4") / 10000.0, balance);
}

void tst_OperationsSchema::stockAndCostOfAWare() {
    // A moment after all the demo operations, so the stock reflects every one of them: 100 − 10 =
    // 90 of sugar and 50 − 20 = 30 of juice. The price expected is the cost, 60 and 80, not the
    // sale prices of 95 and 120.
    const qint64 later = DateTime::fromDate(2025, 1, 1).ms;
    const WareStock sugar = WareFamily::stockOf(m_db, 1, Value(DemoSeed::MainWarehouseId), 1, later);
    QCOMPARE(sugar.amount, 90.0);
    QCOMPARE(sugar.price, 60.0);
    const WareStock juice = WareFamily::stockOf(m_db, 3, Value(), 1, later);
    QCOMPARE(juice.amount, 30.0);
    QCOMPARE(juice.price, 80.0);
    // Before the sale the whole purchase was there.
    const WareStock before = WareFamily::stockOf(m_db, 3, Value(), 1, DateTime::fromDate(2024, 2, 10).ms);
    QCOMPARE(before.amount, 50.0);
}

void tst_OperationsSchema::deletedRevisionAndEmptyOperationsPostNothing() {
    // Taken before the payment is deleted, so the check below sees only its effect: 4 000 returns
    // to the bank, in ten-thousandths. The deleted operation keeps its archive row, marked as
    // deleted, while its posting goes.
    const double bank = posted("A", 2);
    m_db.execute("UPDATE op_Oper2 SET Deleted = 1 WHERE id_Oper = 4");
    QCOMPARE(posted("A", 2) - bank, 4000.0 * 10000);
    QCOMPARE(m_db.scalar("SELECT Deleted FROM v_ArcRow WHERE id_Oper = 4").toInt(), qint64(1));

    // A pending revision is neither listed nor posted.
    m_db.execute("INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, Id_CurrencyOper, "
                 "PriceOper_m4, RateOper, RateMain, id_Acc, HidedOper, id_OperEdit) "
                 "VALUES (1, 2, 1, 0, 1, 990000, 1, 1, 2, 1, 1)");
    // Read straight after the insert, as a later insert on this connection would replace it.
    const qint64 revision = m_db.lastInsertId();
    QCOMPARE(m_db.scalar("SELECT COUNT(*) FROM v_ArcRow WHERE id_Oper = ?", {revision}).toInt(), qint64(0));
    QCOMPARE(m_db.scalar("SELECT COUNT(*) FROM v_Post WHERE id_Oper = ?", {revision}).toInt(), qint64(0));
    QCOMPARE(m_db.scalar("SELECT COUNT(*) FROM v_Post WHERE id_Oper = 9").toInt(), qint64(0));
    // The mirrored side never posts twice: the transfer moves 2 000 out of the bank once.
    QCOMPARE(m_db.scalar("SELECT COUNT(*) FROM v_Post WHERE id_Oper = 8").toInt(), qint64(2));
}

void tst_OperationsSchema::blockedAfterTheDayIsClosed() {
    const QString blocked = QStringLiteral("SELECT Blocked FROM v_ArcRow WHERE id_Oper = ? AND is_Mirr = 0");
    QCOMPARE(m_db.scalar(blocked, {5}).toInt(), qint64(0));
    m_db.execute("INSERT INTO DD_Day (id_business, DayDate, State) VALUES (1, ?, 2)",
                 {DateTime::fromDate(2024, 2, 12).ms});
    // Operation 5 is blocked by the closing of 12 February while operation 6 stays open, so a
    // closed day does not block the whole business. The open day added next lies later, which
    // shows that its state counts and not merely its date.
    QCOMPARE(m_db.scalar(blocked, {5}).toInt(), qint64(1));
    QCOMPARE(m_db.scalar(blocked, {6}).toInt(), qint64(0));
    // An open day blocks nothing.
    m_db.execute("INSERT INTO DD_Day (id_business, DayDate, State) VALUES (1, ?, 1)",
                 {DateTime::fromDate(2024, 3, 1).ms});
    QCOMPARE(m_db.scalar(blocked, {6}).toInt(), qint64(0));
}

void tst_OperationsSchema::extraDataPivotsIntoColumns() {
    // Type 1 with NumPrm 3 lands in Dig3, and Type 2 with NumPrm 15 in Str15. Parameters with no
    // stored row, such as Dig1 and Str1, must read as NULL, not as zero or empty text.
    m_db.execute("INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, DigVal) VALUES (6, 1, 3, 12.5)");
    m_db.execute("INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, StrVal) VALUES (6, 2, 15, 'договор 7')");
    Statement st = m_db.prepare("SELECT Dig3, Str15, Dig1, Str1 FROM v_ArcRow WHERE id_Oper = 6");
    QVERIFY(st.step());
    QCOMPARE(st.columnDouble(0), 12.5);
    QCOMPARE(st.columnText(1), QStringLiteral("договор 7"));
    QVERIFY(st.isNull(2));
    QVERIFY(st.isNull(3));
}

// A reservation of 15 juice: a visaed child issues 10, an unvisaed one writes out 3 more, a deleted one and a
// child line of another ware count nothing. The reservation itself moves no stock.
void tst_OperationsSchema::reservationsCountWhatIsWrittenAndIssued() {
    // Taken before the rows are added, so the last check measures only what they change.
    const double stock = WareFamily::stockOf(m_db, 3, Value(), 1, DateTime::fromDate(2025, 1, 1).ms).amount;
    m_db.exec(
        "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, id_Warehouse, id_Repr, "
        "id_ContrAgent, CheckDate, Deleted) VALUES "
        "(20, 1, 201, 0, 1709000000000, 151, 1, 1, NULL, 0), (21, 1, 1, 0, 1709100000000, 151, 1, 1, 1, 0), "
        "(22, 1, 1, 0, 1709200000000, 151, 1, 1, NULL, 0), (23, 1, 1, 0, 1709300000000, 151, 1, 1, 1, 1);"
        "UPDATE op_Oper2 SET id_OperParent = 20 WHERE id_Oper IN (21, 22, 23);"
        "INSERT INTO op_OperWare (id_Oper, id_Goods, AmountOper, AmountOperBaseMS, PriceOper_m4) VALUES "
        "(20, 3, 15, 15, 1200000), (21, 3, 10, 10, 1200000), (21, 1, 4, 4, 950000), "
        "(22, 3, 3, 3, 1200000), (23, 3, 2, 2, 1200000);");
    // In column order: 15 reserved, 10 + 3 = 13 written out, 10 issued under a visa, and 15 − 10 =
    // 5 still owed, which sets HasDept. Counting the deleted child would make 13 into 15; counting
    // the sugar line would add 4 to both the written and the issued amounts.
    Statement st =
        m_db.prepare("SELECT AmountOperBaseMS, AmountOperBaseMS_2, AmountOperBaseMS_1, WareDept, HasDept "
                     "FROM v_Rez WHERE id_Oper = 20");
    QVERIFY(st.step());
    QCOMPARE(st.columnDouble(0), 15.0);
    QCOMPARE(st.columnDouble(1), 13.0);
    QCOMPARE(st.columnDouble(2), 10.0);
    QCOMPARE(st.columnDouble(3), 5.0);
    QCOMPARE(st.columnInt(4), qint64(1));
    QVERIFY(!st.step());
    // Stock falls by the unvisaed 3 as well as the visaed 10: 30 becomes 17.
    QCOMPARE(WareFamily::stockOf(m_db, 3, Value(), 1, DateTime::fromDate(2025, 1, 1).ms).amount, stock - 13);
}

void tst_OperationsSchema::everyShapeColumnComesFromTheView() {
    // A misspelt column would only fail when a provider first reads it.
    Statement st = m_db.prepare("SELECT " + ArcRowShape::columns("a") + " FROM v_ArcRow a ORDER BY id_Oper");
    int rows = 0;
    while (st.step())
        ++rows;
    // Stepping through every row makes SQLite evaluate the columns, and the count shows that none
    // was lost. The field count is fixed too, so adding a field to the shape means changing this
    // number.
    QCOMPARE(rows, 12);
    QCOMPARE(ArcRowShape::fields().size(), 142);
}

// The filter names kinds by the client's captions, the archive by the kinds table: a kind added or renamed
// in one only would read differently in the two windows.
void tst_OperationsSchema::kindCaptionsAreTheArchivesOwn() {
    Statement st = m_db.prepare(QStringLiteral("SELECT OperVid, OperVidName FROM op_Vid ORDER BY OperVid"));
    int kinds = 0;
    while (st.step()) {
        QCOMPARE(operkind::caption(static_cast<int>(st.columnInt(0))), st.columnText(1));
        ++kinds;
    }
    // Without this count an empty kinds table would pass, since the loop would compare nothing.
    QCOMPARE(kinds, 10);
}

RAVEL_TEST_GUILESS_MAIN(tst_OperationsSchema)

} // namespace tst_operations_schema

#include "tst_operations_schema.moc"
