/*
 * Queries the dsGoodsRez provider on a running test server and compares its rows with reservations
 * written straight into the database by SQL. A server is started and filled before each data row
 * and dropped after it, so no case sees another's data. The data table pairs a set of filters with
 * the lines expected back; one test body turns the filters into parameters, opens the data set and
 * flattens each record into a colon-joined string. A separate test has the admin session ask with
 * another user's id and expects a refusal.
 */
#include "tests/support/OpSaveFixture.h"
#include "tests/support/TestMain.h"

namespace tst_reprez_server {

using namespace ravel;
using Fx = test::OpSaveFixture;

// Reservation 20 sets aside 15 juice and 4 flour: a visaed shipment issues 10 juice, an unvisaed one
// writes out 3 more, a deleted one counts nothing. Reservation 24 of 5 sugar is issued in full; reservation
// 25 is deleted.
const char* const Reservations =
    "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, id_Warehouse, id_Repr, "
    "id_ContrAgent, CheckDate, Deleted, Id_CurrencyOper, RateOper, id_UserCreator) VALUES "
    "(20, 1, 201, 0, 1709000000000, 151, 1, 1, NULL, 0, 1, 1, 1), "
    "(21, 1, 1, 0, 1709100000000, 151, 1, 1, 1709100000000, 0, 1, 1, 1), "
    "(22, 1, 1, 0, 1709200000000, 151, 1, 1, NULL, 0, 1, 1, 1), "
    "(23, 1, 1, 0, 1709300000000, 151, 1, 1, 1709300000000, 1, 1, 1, 1), "
    "(24, 1, 201, 0, 1709400000000, 151, 1, 1, NULL, 0, 1, 1, 1), "
    "(26, 1, 1, 0, 1709500000000, 151, 1, 1, 1709500000000, 0, 1, 1, 1), "
    "(25, 1, 201, 0, 1709400000000, 151, 1, 1, NULL, 1, 1, 1, 1);"
    "UPDATE op_Oper2 SET id_OperParent = 20 WHERE id_Oper IN (21, 22, 23);"
    "UPDATE op_Oper2 SET id_OperParent = 24 WHERE id_Oper = 26;"
    "INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, AmountOperBaseMS, "
    "PriceOper_m4) VALUES "
    "(20, 3, 1, 1, 15, 15, 1200000), (20, 2, 1, 1, 4, 4, 400000), (21, 3, 1, 1, 10, 10, 1200000), "
    "(22, 3, 1, 1, 3, 3, 1200000), (23, 3, 1, 1, 2, 2, 1200000), (24, 1, 1, 1, 5, 5, 950000), "
    "(26, 1, 1, 1, 5, 5, 950000), (25, 1, 1, 1, 7, 7, 950000);";

// The reservation lines as the reservation views read them, against the stored reservations.
class tst_RepRezServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { fx.server.reset(); }
    void rowsAreTheStoredReservationLines_data();
    void rowsAreTheStoredReservationLines();
    void anotherUsersIdIsRefused();

private:
    test::OpSaveFixture fx;
};

void tst_RepRezServer::init() {
    fx.start();
    fx.server->exec(Reservations);
}

void tst_RepRezServer::rowsAreTheStoredReservationLines_data() {
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QStringList>("rows"); // id_Oper:id_Goods:AmountOper:WareDept:HasDept
    // WareDept is the reserved amount less what visaed, undeleted shipments issued. Juice gives 15
    // - 10 = 5; counting operation 22 too would give 2, and counting 23 would give 3. Flour has no
    // shipment and keeps 4. Sugar gives 5 - 5 = 0, which also turns HasDept to 0.
    const QStringList all{"20:3:15:5:1", "20:2:4:4:1", "24:1:5:0:0"};
    QTest::newRow("no filter") << QVariantMap{} << all;
    QTest::newRow("business") << QVariantMap{{"@id_business", 1}} << all;
    QTest::newRow("another business") << QVariantMap{{"@id_business", 2}} << QStringList{};
    QTest::newRow("something left to ship")
        << QVariantMap{{"@HasDept", true}} << QStringList{"20:3:15:5:1", "20:2:4:4:1"};
    QTest::newRow("fully shipped") << QVariantMap{{"@HasDept", false}} << QStringList{"24:1:5:0:0"};
    QTest::newRow("one ware") << QVariantMap{{"@id_Goods", 3}} << QStringList{"20:3:15:5:1"};
    // Reservation 20 is dated 1709000000000 and 24 is dated 1709400000000, so the bound
    // 1709300000000 falls between them and each direction keeps just one.
    QTest::newRow("from a day") << QVariantMap{{"@DateFrom", 1709300000000ll}} << QStringList{"24:1:5:0:0"};
    QTest::newRow("up to a day") << QVariantMap{{"@DateTo", 1709300000000ll}}
                                 << QStringList{"20:3:15:5:1", "20:2:4:4:1"};
    // Both live reservations are in warehouse 151 and for recipient 1, so this filter must keep
    // the whole list and the next one must empty it.
    QTest::newRow("warehouse") << QVariantMap{{"@id_Warehouse", 151}} << all;
    QTest::newRow("another recipient") << QVariantMap{{"@id_Repr", 2}} << QStringList{};
    // Counterparty 1 is on both live reservations, so it is the ware that narrows the result; the
    // case shows that two filters apply together.
    QTest::newRow("counterparty and ware")
        << QVariantMap{{"@id_ContrAgent", 1}, {"@id_Goods", 1}} << QStringList{"24:1:5:0:0"};
}

// Catches a shipment counted before its visa, a deleted shipment or reservation counted, a mirrored or
// other-kind row listed and a filter that does not restrict.
void tst_RepRezServer::rowsAreTheStoredReservationLines() {
    QFETCH(QVariantMap, params);
    QFETCH(QStringList, rows);
    auto c = fx.admin();
    ClientDataSet ds;
    ds.setProvider(c.get(), "dsGoodsRez");
    // Each filter is set on every run, including those the data row leaves out. No row names
    // @id_Manufact, so it goes out with a default Value each time.
    for (const char* p : {"@id_business", "@DateFrom", "@DateTo", "@id_ContrAgent", "@id_Goods", "@id_Repr",
                          "@id_Warehouse", "@id_Manufact", "@HasDept"}) {
        const QVariant v = params.value(p);
        Value value;
        // Dates are picked by name first, because they arrive as plain 64-bit milliseconds and
        // would otherwise be sent as integers. Bool comes before the general case so that @HasDept
        // false goes out as a boolean, distinct from an absent filter, whose QVariant is invalid
        // and leaves the default Value.
        if (QString(p).startsWith("@Date") && v.isValid())
            value = Value(DateTime{v.toLongLong()});
        else if (v.typeId() == QMetaType::Bool)
            value = Value(v.toBool());
        else if (v.isValid())
            value = Value(v.toLongLong());
        ds.setParam(p, value);
    }
    // This must be the id of the user who logged in; anotherUsersIdIsRefused shows what happens
    // otherwise.
    ds.setParam("@id_user", Value(server::DemoSeed::AdminUserId));
    ds.open();
    QStringList got;
    for (ds.first(); !ds.eof(); ds.next())
        got << QStringLiteral("%1:%2:%3:%4:%5")
                   .arg(ds.fieldByName("id_Oper")->value().toInt())
                   .arg(ds.fieldByName("id_Goods")->value().toInt())
                   .arg(ds.fieldByName("AmountOper")->value().toDouble())
                   .arg(ds.fieldByName("WareDept")->value().toDouble())
                   .arg(ds.fieldByName("HasDept")->value().toBool() ? 1 : 0);
    // Lists compare element by element, so the order of the rows counts as well. Whole amounts
    // print without decimals, 15.0 as "15", which is why the expected strings hold none.
    QCOMPARE(got, rows);
    // What the frame shows besides: the recipient and the warehouse by name.
    if (!rows.isEmpty()) {
        // The loop above left the data set past its last record, so it has to be moved back before
        // fields are read. An empty result has no record to read, hence the condition.
        ds.first();
        QVERIFY(!ds.fieldByName("WareName")->value().toString().isEmpty());
        QVERIFY(!ds.fieldByName("SrcName")->value().toString().isEmpty());
        QVERIFY(!ds.fieldByName("ReprName_1")->value().toString().isEmpty());
    }
}

// Catches a client asking for another user's view of the reservations.
void tst_RepRezServer::anotherUsersIdIsRefused() {
    auto c = fx.admin();
    ClientDataSet ds;
    ds.setProvider(c.get(), "dsGoodsRez");
    ds.setParam("@id_user", Value(server::DemoSeed::PlainUserId));
    // Only open() stands inside the check, so an exception from the set-up calls above it would
    // fail the test instead of passing for the refusal.
    QVERIFY_THROWS_EXCEPTION(std::exception, ds.open());
}

RAVEL_TEST_GUILESS_MAIN(tst_RepRezServer)

} // namespace tst_reprez_server

#include "tst_reprez_server.moc"
