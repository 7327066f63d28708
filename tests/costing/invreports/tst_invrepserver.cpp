#include "common/Funcs.h"
#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <memory>

namespace tst_invrepserver {

using namespace ravel;
using namespace ravel::server;

constexpr qint64 Costing = names::id::CostingBusiness;

// The comparison table and the tariffs on the server: which orders the table lists and how it carries their
// figures, the tariff writes, and the refusals of each right. One server for the class; the plain user's
// rights in the costing business are set per case.
class tst_InvRepServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void tableListsTheOrdersOfThePeriod_data();
    void tableListsTheOrdersOfThePeriod();
    void tableCarriesPlanAndFact();
    void tariffWrites();
    void refusalsOfEachRight_data();
    void refusalsOfEachRight();

private:
    qint64 order(int number, const QDate& date, qint64 business = Costing);
    void grantUser(const QList<int>& funcs);
    QStringList numbers(SocketConnection& c, const Value& from, const Value& to, const Value& project);

    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<SocketConnection> m_admin;
    QHash<int, qint64> m_periodOrders; // by number, made by the first row of the period table
};

void tst_InvRepServer::initTestCase() {
    m_server = std::make_unique<test::TestServer>();
    Database db;
    db.open(m_server->dbPath());
    DemoSeed::seedCosting(db);
    m_admin = m_server->login(QStringLiteral("admin"));
    QVERIFY(m_admin);
}

void tst_InvRepServer::cleanupTestCase() {
    m_admin.reset();
    m_server.reset();
}

qint64 tst_InvRepServer::order(int number, const QDate& date, qint64 business) {
    m_server->execute(QStringLiteral("INSERT INTO Inv_Project (id_business, PrjNum, PrjDate, Name) "
                                     "VALUES (?, ?, ?, 'Заказ')"),
                      {business, number, DateTime::fromQDate(date).ms});
    return m_server->scalar(QStringLiteral("SELECT MAX(id_Project) FROM Inv_Project")).toInt();
}

// The plain user sees the costing business (7) and holds funcs in it.
void tst_InvRepServer::grantUser(const QList<int>& funcs) {
    m_server->execute(QStringLiteral("DELETE FROM Usr_GroupRight WHERE id_Group = ? AND id_Business = ?"),
                      {DemoSeed::UserGroupId, Costing});
    for (int f : QList<int>{7} + funcs)
        m_server->execute(
            QStringLiteral("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (?, ?, ?)"),
            {DemoSeed::UserGroupId, Costing, f});
}

QStringList tst_InvRepServer::numbers(SocketConnection& c, const Value& from, const Value& to,
                                      const Value& project) {
    ClientDataSet ds;
    ds.setProvider(&c, names::provider::dsInv_Rep);
    ds.setParam(QStringLiteral("@DateFrom"), from);
    ds.setParam(QStringLiteral("@DateTo"), to);
    ds.setParam(QStringLiteral("@id_Project"), project);
    ds.open();
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << QString::number(ds.fieldByName(QStringLiteral("PrjNum"))->asInteger());
    return out;
}

// Orders dated in whole days of the period, by date; -1 and an empty order id are every order, an id the
// one order wherever its date; orders of another business never.
void tst_InvRepServer::tableListsTheOrdersOfThePeriod_data() {
    QTest::addColumn<int>("fromDay");
    QTest::addColumn<int>("toDay");
    QTest::addColumn<QString>("project"); // "all", "none" (Null) or the number of the one order
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("every order of the period") << 1 << 3 << "all" << QStringList{"901", "902", "903"};
    QTest::newRow("empty order id is every order") << 1 << 3 << "none" << QStringList{"901", "902", "903"};
    QTest::newRow("last day up to its end") << 3 << 3 << "all" << QStringList{"903"};
    QTest::newRow("one order") << 1 << 3 << "902" << QStringList{"902"};
    QTest::newRow("one order outside the period") << 3 << 3 << "901" << QStringList{};
    QTest::newRow("period without orders") << 10 << 12 << "all" << QStringList{};
}

void tst_InvRepServer::tableListsTheOrdersOfThePeriod() {
    QFETCH(int, fromDay);
    QFETCH(int, toDay);
    QFETCH(QString, project);
    QFETCH(QStringList, expected);
    QHash<int, qint64>& ids = m_periodOrders;
    if (ids.isEmpty()) {
        // Dated in the evening, so that a bound at the start of a day would miss them.
        const QDateTime evening(QDate(2030, 3, 1), QTime(21, 30));
        ids[903] = order(903, QDate(2030, 3, 3));
        m_server->execute(QStringLiteral("UPDATE Inv_Project SET PrjDate = ? WHERE id_Project = ?"),
                          {DateTime::fromQDateTime(evening.addDays(2)).ms, ids[903]});
        ids[901] = order(901, QDate(2030, 3, 1));
        ids[902] = order(902, QDate(2030, 3, 2));
        order(904, QDate(2030, 3, 2), DemoSeed::ProductionBusinessId);
        order(905, QDate(2030, 2, 28));
    }
    const Value from(DateTime::fromQDate(QDate(2030, 3, fromDay)).dayStart());
    const Value to(DateTime::fromQDate(QDate(2030, 3, toDay)).dayEnd());
    const Value id = project == "all"    ? Value(-1)
                     : project == "none" ? Value()
                                         : Value(ids.value(project.toInt()));
    QCOMPARE(numbers(*m_admin, from, to, id), expected);
}

// Money in units; the plan and fact unit costs and cliché costs and the cliché's price as the visas stored
// them (not the order's own "Inv1", "Inv2", "Klishe_Inv1", "Klishe_Inv2" and "Klishe_Price", other figures);
// each stage's raw difference the plan less the fact, none when neither is stored; the stage durations summed
// from the order's time lines of each section, kept as date-times; the visa users' names, and the fact visa's
// state ("xxx") with the moments the table's unvisa depends on.
void tst_InvRepServer::tableCarriesPlanAndFact() {
    const qint64 id = order(911, QDate(2030, 4, 1));
    const qint64 ole = DateTime::fromOle(0).ms;
    m_server->execute(
        QStringLiteral(
            "UPDATE Inv_Project SET Amount1 = 1000, Amount2 = 5, Inv1_m4 = 7, Inv2_m4 = 8, Inv_Prev_m4 = "
            "1000000, Inv_Real_m4 = 1100000, Klishe_Inv1_m4 = 25000, Klishe_Inv2_m4 = 1, KL_PRev_m4 = "
            "22000000, KL_Real_m4 = 23500000, KL_Price_m4 = 5000000, Raw_Lam1_m4 = 100000, Raw_Lam2_m4 = "
            "123456, "
            "Raw_Rez2_m4 = 20000, Raw_FormDelta_m4 = 9, "
            "Time_Print1 = ?, Time_RezDelta = ?, CheckDate = ?, id_Checker = ?, CheckDateFact = ?, "
            "id_CheckerFFF = ?, SendFact = ? WHERE id_Project = ?"),
        {ole + qint64(99) * 3600000, ole - 3600000, ole, DemoSeed::AdminUserId, ole, DemoSeed::AdminUserId,
         ole, id});
    // Printing: work 1 day planned and 20 hours made, make-ready 6 hours planned and none entered.
    const auto time = [&](int extId, const Value& plan, const Value& fact) {
        m_server->execute(
            QStringLiteral(
                "INSERT INTO Inv_TimeItem (id_Project, id_TimeDict, id_Lines, ExtID, ValPlan, Val) "
                "SELECT ?, d.id_TimeDict, d.id_Lines, d.ExtID, ?, ? FROM Inv_TimeDict d JOIN "
                "Inv_Lines l ON l.id_Lines = d.id_Lines WHERE l.Section = 2 AND d.ExtID = ?"),
            {id, plan, fact, extId});
    };
    time(0, Value(ole + qint64(24) * 3600000), Value(ole + qint64(20) * 3600000));
    time(2, Value(ole + qint64(6) * 3600000), Value());
    ClientDataSet ds;
    ds.setProvider(m_admin.get(), names::provider::dsInv_Rep);
    ds.setParam(QStringLiteral("@id_Project"), Value(id));
    ds.open();
    QCOMPARE(ds.recordCount(), 1);
    const auto f = [&](const char* name) { return ds.fieldByName(QString::fromLatin1(name))->value(); };
    QCOMPARE(f("Amount2").toDouble(), 5.0);
    QCOMPARE(f("Inv1").toDouble(), 100.0);
    QCOMPARE(f("Inv2").toDouble(), 110.0);
    QCOMPARE(f("Klishe_Inv1").toDouble(), 2200.0);
    QCOMPARE(f("Klishe_Inv2").toDouble(), 2350.0);
    QCOMPARE(f("Klishe_Price").toDouble(), 500.0);
    QCOMPARE(f("Raw_Lam1").toDouble(), 10.0);
    QCOMPARE(f("Raw_Lam2").toDouble(), 12.3456);
    QCOMPARE(f("Raw_LamDelta").toDouble(), 10.0 - 12.3456);
    QCOMPARE(f("Raw_RezDelta").toDouble(), -2.0);
    QVERIFY(f("Raw_FormDelta").isNull());
    QCOMPARE(f("Time_Print1").toDateTime(), DateTime::fromOle(1.25));
    QCOMPARE(f("Time_Print2").toDateTime().ms, ole + qint64(20) * 3600000);
    QCOMPARE(f("Time_RezDelta").toDateTime().ms, ole - 3600000);
    QVERIFY(f("Time_Form1").isNull());
    QVERIFY(f("Time_Form2").isNull());
    QCOMPARE(f("FIO").toString(), QStringLiteral("Иванов Иван Иванович"));
    QCOMPARE(f("FIOFFF").toString(), QStringLiteral("Иванов Иван Иванович"));
    QCOMPARE(f("xxx").toInt(), 1);
    QVERIFY(!f("SendFact").isNull());
    QCOMPARE(f("id_Project").toInt(), id);
}

// A tariff is stored for the costing business whatever business is asked later, replaced when written
// again, removed by an empty value; the hour price of a section follows its tariff; text that is no
// number is refused and stores nothing.
void tst_InvRepServer::tariffWrites() {
    SocketConnection& c = *m_admin;
    QCOMPARE(c.call(names::method::INV_FormEdit, {Value(77), Value(1.5)}).toInt(), 1);
    QCOMPARE(c.call(names::method::GetINV_Form, {Value(Costing), Value(77)}).toDouble(), 1.5);
    QCOMPARE(c.call(names::method::INV_FormEdit, {Value(77), Value(QStringLiteral("2,25"))}).toInt(), 1);
    QCOMPARE(c.call(names::method::GetINV_Form, {Value(Costing), Value(77)}).toDouble(), 2.25);
    QCOMPARE(c.call(names::method::INV_FormEdit, {Value(77), Value()}).toInt(), 1);
    QVERIFY(c.call(names::method::GetINV_Form, {Value(Costing), Value(77)}).isNull());

    QCOMPARE(c.call(names::method::INV_FormEdit, {Value(1003), Value(640.0)}).toInt(), 1);
    QVector<Value> line{Value(4), Value(43), Value(), Value()};
    QCOMPARE(c.call(names::method::INV_LinesPrice, line).toInt(), 1);
    QCOMPARE(line[3].toDouble(), 640.0);

    for (const auto& [code, value] : {std::pair{Value(QStringLiteral("1; DROP TABLE Inv_Form")), Value(1.0)},
                                      std::pair{Value(1003), Value(QStringLiteral("много"))}}) {
        bool refused = false;
        try {
            c.call(names::method::INV_FormEdit, {code, value});
        } catch (const ServerError&) {
            refused = true;
        }
        QVERIFY(refused);
    }
    QCOMPARE(c.call(names::method::GetINV_Form, {Value(Costing), Value(1003)}).toDouble(), 640.0);
}

// Each right alone: 1002 opens the table only; 1001 writes tariffs and takes back a fact visa, but does not
// open the table; without either nothing passes. A refused tariff is an error, never a quiet answer.
void tst_InvRepServer::refusalsOfEachRight_data() {
    QTest::addColumn<QList<int>>("funcs");
    QTest::addColumn<bool>("opensTable");
    QTest::addColumn<bool>("writesTariff");
    QTest::addColumn<bool>("unvisas");
    QTest::newRow("neither") << QList<int>{} << false << false << false;
    QTest::newRow("comparison only") << QList<int>{func::CostComparison} << true << false << false;
    QTest::newRow("costing only") << QList<int>{func::Costing} << false << true << true;
    QTest::newRow("both") << QList<int>{func::Costing, func::CostComparison} << true << true << true;
}

void tst_InvRepServer::refusalsOfEachRight() {
    QFETCH(QList<int>, funcs);
    QFETCH(bool, opensTable);
    QFETCH(bool, writesTariff);
    QFETCH(bool, unvisas);
    grantUser(funcs);
    const qint64 id = order(921, QDate(2030, 5, 1));
    const qint64 day = DateTime::fromQDate(QDate(2030, 5, 1)).ms;
    m_server->execute(
        QStringLiteral("UPDATE Inv_Project SET CheckDate = ?, CheckDateFact = ? WHERE id_Project = ?"),
        {day, day, id});
    m_server->execute(QStringLiteral("UPDATE Inv_Form SET Val = 150 WHERE id_business = ? AND Code = 1"),
                      {Costing});
    std::unique_ptr<SocketConnection> u = m_server->login(QStringLiteral("user"));
    QVERIFY(u);

    bool opened = true;
    try {
        numbers(*u, Value(), Value(), Value(id));
    } catch (const ServerError&) {
        opened = false;
    }
    QCOMPARE(opened, opensTable);

    bool wrote = true;
    try {
        QCOMPARE(u->call(names::method::INV_FormEdit, {Value(1), Value(99.0)}).toInt(), 1);
    } catch (const ServerError&) {
        wrote = false;
    }
    QCOMPARE(wrote, writesTariff);
    QCOMPARE(
        m_server
            ->scalar(QStringLiteral("SELECT Val FROM Inv_Form WHERE id_business = ? AND Code = 1"), {Costing})
            .toDouble(),
        writesTariff ? 99.0 : 150.0);

    QCOMPARE(u->call(names::method::Inv_ProjectSetCheckDateFact, {Value(id), Value()}).toInt(),
             unvisas ? 1 : 0);
    QCOMPARE(
        m_server
            ->scalar(QStringLiteral("SELECT CheckDateFact IS NULL FROM Inv_Project WHERE id_Project = ?"),
                     {id})
            .toInt(),
        unvisas ? 1 : 0);
}

RAVEL_TEST_GUILESS_MAIN(tst_InvRepServer)

} // namespace tst_invrepserver

#include "tst_invrepserver.moc"
