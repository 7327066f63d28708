#include "common/Funcs.h"
#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/ServerCalls.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <memory>
#include <tuple>

namespace tst_inv_orders {

using namespace ravel;
using namespace ravel::server;

constexpr qint64 Costing = names::id::CostingBusiness;
constexpr qint64 Admin = DemoSeed::AdminUserId;

// A duration as the order's fields carry it: days from 30.12.1899.
Value duration(double days) {
    return Value(DateTime::fromOle(days));
}

// The production orders over a real socket: an order saved with its lines in one server transaction and
// read back, a failed line list leaving nothing, two clients' new orders, the visa and deletion rules, the
// rights, and the fact read from operations that carry the order's number. One server for the class; the
// plain user sees the costing business without right 1001.
class tst_InvOrders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void newOrderWithLinesIsSavedInOneTransactionAndReadBack();
    void failedMaterialListLeavesNoOrder();
    void twoClientsEachGetTheirOwnNewOrder();
    void visaRules_data();
    void visaRules();
    void visaStampsServerMomentAndSessionUser();
    void refusedWithoutRight1001();
    void deletion();
    void linesOfFactVisaedOrderAreRefused();
    void noParentGivesFieldListOnly_data();
    void noParentGivesFieldListOnly();
    void receivedQuantitiesFromOperations();
    void accountingReport_data();
    void accountingReport();
    void materialLinesCarryTheFact();
    void materialLinesSavedAsABlockAsRowByRow_data();
    void materialLinesSavedAsABlockAsRowByRow();
    void operationsBehindTheCosts_data();
    void operationsBehindTheCosts();
    void sectionsAndTariffs();

private:
    SocketConnection& login(const QString& name);
    void open(ClientDataSet& ds, SocketConnection& c, const QLatin1StringView& provider,
              const QVector<std::pair<QString, Value>>& params);
    qint64 orderRow(const QString& visas, int number);
    qint64 id(const QString& sql);
    QStringList rows(ClientDataSet& ds, const QStringList& fields);
    qint64 ware(const QString& name);
    qint64 section(int code);
    void seedFactOperations();

    std::unique_ptr<test::TestServer> m_server;
    test::Logins m_conns;
    bool m_factSeeded = false;
};

void tst_InvOrders::initTestCase() {
    m_server = std::make_unique<test::TestServer>();
    Database db;
    db.open(m_server->dbPath());
    DemoSeed::seedCosting(db);
    // The plain user sees the costing business (a reading right) but may not change its orders.
    db.execute(QStringLiteral("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (?, ?, ?)"),
               {DemoSeed::UserGroupId, Costing, 7});
}

// A case that stops halfway leaves no held transaction behind for the next one to wait on.
void tst_InvOrders::cleanup() {
    m_conns.clear();
}

void tst_InvOrders::cleanupTestCase() {
    m_conns.clear();
    m_server.reset();
}

SocketConnection& tst_InvOrders::login(const QString& name) {
    return m_conns.login(*m_server, name);
}

void tst_InvOrders::open(ClientDataSet& ds, SocketConnection& c, const QLatin1StringView& provider,
                         const QVector<std::pair<QString, Value>>& params) {
    test::openProvider(ds, c, provider, params);
}

qint64 tst_InvOrders::id(const QString& sql) {
    return m_server->scalar(sql).toInt();
}

// An order stored straight, its visas named by the letters of visas: P plan, F fact, S sent on.
qint64 tst_InvOrders::orderRow(const QString& visas, int number) {
    const qint64 day = DateTime::fromDate(2024, 5, 1).ms;
    m_server->execute(
        QStringLiteral(
            "INSERT INTO Inv_Project (id_business, PrjNum, PrjDate, Name, Amount1, CheckDate, "
            "id_Checker, CheckDateFact, id_CheckerFFF, SendFact) VALUES (?, ?, ?, ?, 1000, ?, ?, ?, ?, ?)"),
        {Costing, number, day, QStringLiteral("Пакет"), visas.contains('P') ? Value(day) : Value(),
         visas.contains('P') ? Value(Admin) : Value(), visas.contains('F') ? Value(day) : Value(),
         visas.contains('F') ? Value(Admin) : Value(), visas.contains('S') ? Value(day) : Value()});
    return id(QStringLiteral("SELECT MAX(id_Project) FROM Inv_Project"));
}

QStringList tst_InvOrders::rows(ClientDataSet& ds, const QStringList& fields) {
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList cells;
        for (const QString& f : fields) {
            const Value v = ds.fieldByName(f)->value();
            cells << (v.isNull() ? QStringLiteral("-") : v.toString());
        }
        out << cells.join('|');
    }
    return out;
}

// The rows of a new order's list as the client sends them: new rows, since they belong to no order yet.
void asNewRows(ClientDataSet& ds) {
    QVector<Row> rows;
    for (ds.first(); !ds.eof(); ds.next()) {
        Row r;
        for (int i = 0; i < ds.fieldCount(); ++i)
            r.append(ds.field(i)->value());
        rows.append(r);
    }
    ds.close();
    ds.setParam("@id_Project", Value(names::id::NoParent));
    ds.open();
    for (const Row& r : rows) {
        ds.append();
        for (int i = 0; i < ds.fieldCount(); ++i)
            if (!ds.field(i)->readOnly() && !r[i].isNull())
                ds.field(i)->setValue(r[i]);
        ds.post();
    }
}

// Sends the dataset's changes: empty when they were stored, else the server's first refusal.
QString applyError(ClientDataSet& ds) {
    if (ds.applyUpdates(0) == 0)
        return QString();
    return ds.lastApplyResult().errors.isEmpty() ? QStringLiteral("?")
                                                 : ds.lastApplyResult().errors.first().message;
}

qint64 tst_InvOrders::ware(const QString& name) {
    return m_server->scalar(QStringLiteral("SELECT id_Goods FROM PL_Goods WHERE Name = ?"), {name}).toInt();
}

qint64 tst_InvOrders::section(int code) {
    return m_server->scalar(QStringLiteral("SELECT id_Manufact FROM Inv_MN WHERE Code = ?"), {code}).toInt();
}

void tst_InvOrders::newOrderWithLinesIsSavedInOneTransactionAndReadBack() {
    SocketConnection& c = login(QStringLiteral("admin"));
    ClientDataSet order, times, wares;
    open(order, c, names::provider::dsPP, {{"@id_Project", Value(-1)}});
    QVERIFY(order.isEmpty());
    order.append();
    order.fieldByName("PrjNum")->setValue(Value(501));
    order.fieldByName("PrjDate")->setValue(Value(DateTime::fromDate(2024, 5, 2)));
    order.fieldByName("Name")->setValue(Value(QStringLiteral("Пакет 20×30")));
    order.fieldByName("Amount1")->setValue(Value(1000.0));
    order.fieldByName("Price")->setValue(Value(3.02));
    order.fieldByName("Time_Print_Time")->setValue(duration(1.25));
    order.post();

    open(times, c, names::provider::dsTime, {{"@id_Project", Value(-1)}});
    QCOMPARE(times.recordCount(), 8); // every time kind of the four lines
    asNewRows(times);
    open(wares, c, names::provider::dsInvWare,
         {{"@id_Project", Value(-1)},
          {"@PrjNum", Value(501)},
          {"@id_Manufact", Value()},
          {"@Mode", Value(1)}});
    wares.append();
    wares.fieldByName("id_Goods")->setValue(Value(ware(QStringLiteral("Пленка полипропиленовая"))));
    wares.fieldByName("id_Manufact")->setValue(Value(section(19)));
    wares.fieldByName("id_Measure")->setValue(Value(1));
    wares.fieldByName("AmountPlan")->setValue(Value(90.0));
    wares.fieldByName("PricePlan")->setValue(Value(210.5));
    wares.post();

    c.call(names::method::BeginTruns);
    QCOMPARE(applyError(order), QString());
    const qint64 saved = c.call(names::method::Getid_Project).toInt();
    QVERIFY(saved > 0);
    // The lines take the new order's id as the client stamps them; the plan hours of the first kind.
    for (times.first(); !times.eof(); times.next()) {
        times.edit();
        times.fieldByName("id_Project")->setValue(Value(saved));
        if (times.recNo() == 1)
            times.fieldByName("ValPlan")->setValue(duration(0.5));
        times.post();
    }
    wares.edit();
    wares.fieldByName("id_Project")->setValue(Value(saved));
    wares.post();
    QCOMPARE(applyError(times), QString());
    QCOMPARE(applyError(wares), QString());
    c.call(names::method::CommitTrans);

    open(order, c, names::provider::dsPP, {{"@id_Project", Value(saved)}});
    QCOMPARE(rows(order, {"PrjNum", "Name", "Amount1", "Price", "id_User", "CheckDate"}),
             QStringList{QStringLiteral("501|Пакет 20×30|1000|3.02|%1|-").arg(Admin)});
    QCOMPARE(order.fieldByName("Time_Print_Time")->value().toDateTime(), DateTime::fromOle(1.25));
    QVERIFY(!order.fieldByName("DateCreate")->isNull());
    open(times, c, names::provider::dsTime, {{"@id_Project", Value(saved)}});
    QCOMPARE(times.recordCount(), 8);
    times.first();
    QVERIFY(!times.fieldByName("id_TimeItem")->isNull());
    QCOMPARE(times.fieldByName("ValPlan")->value().toDateTime(), DateTime::fromOle(0.5));
    QCOMPARE(times.fieldByName("TimePricePlan")->asFloat(), 300.0);
    open(wares, c, names::provider::dsInvWare,
         {{"@id_Project", Value(saved)},
          {"@PrjNum", Value()},
          {"@id_Manufact", Value()},
          {"@Mode", Value(1)}});
    QCOMPARE(rows(wares, {"GName", "MNName", "AmountPlan", "PricePlan", "Amount"}),
             QStringList{QStringLiteral("Пленка полипропиленовая|Участок печати|90|210.5|-")});
}

// The material list fails after the order and its times were sent: the client rolls back and nothing of
// the order stays, nor the session's memory of its id.
void tst_InvOrders::failedMaterialListLeavesNoOrder() {
    SocketConnection& c = login(QStringLiteral("admin"));
    ClientDataSet order, times, wares;
    open(order, c, names::provider::dsPP, {{"@id_Project", Value(-1)}});
    order.append();
    order.fieldByName("PrjNum")->setValue(Value(502));
    order.fieldByName("Name")->setValue(Value(QStringLiteral("Сорвется")));
    order.post();
    open(times, c, names::provider::dsTime, {{"@id_Project", Value(-1)}});
    asNewRows(times);
    open(wares, c, names::provider::dsInvWare, {{"@id_Project", Value(-1)}, {"@Mode", Value(1)}});
    c.call(names::method::BeginTruns);
    QCOMPARE(applyError(order), QString());
    const qint64 saved = c.call(names::method::Getid_Project).toInt();
    QVERIFY(saved > 0);
    for (times.first(); !times.eof(); times.next()) {
        times.edit();
        times.fieldByName("id_Project")->setValue(Value(saved));
        times.fieldByName("Val")->setValue(duration(0.25));
        times.post();
    }
    QCOMPARE(applyError(times), QString());
    wares.append();
    wares.fieldByName("id_Project")->setValue(Value(saved));
    wares.fieldByName("id_Goods")->setValue(Value(1)); // a ware of the trading business
    wares.post();
    QCOMPARE(wares.applyUpdates(0), 1);
    QVERIFY(
        wares.lastApplyResult().errors.first().message.contains(QStringLiteral("не из бизнеса калькуляции")));
    c.call(names::method::RollbackTrans);

    QCOMPARE(id(QStringLiteral("SELECT COUNT(*) FROM Inv_Project WHERE PrjNum = 502")), 0);
    QCOMPARE(
        m_server->scalar(QStringLiteral("SELECT COUNT(*) FROM Inv_TimeItem WHERE id_Project = ?"), {saved})
            .toInt(),
        0);
    QVERIFY(c.call(names::method::Getid_Project).isNull());
}

// Two clients create orders one after the other in their own sessions: each asks for its new order's id
// afterwards and gets its own, so its lines go to its own order.
void tst_InvOrders::twoClientsEachGetTheirOwnNewOrder() {
    SocketConnection& a = login(QStringLiteral("admin"));
    SocketConnection& b = login(QStringLiteral("admin"));
    ClientDataSet orderA, orderB;
    for (auto [conn, ds, number] : {std::tuple{&a, &orderA, 511}, std::tuple{&b, &orderB, 512}}) {
        open(*ds, *conn, names::provider::dsPP, {{"@id_Project", Value(-1)}});
        ds->append();
        ds->fieldByName("PrjNum")->setValue(Value(number));
        ds->post();
        QCOMPARE(applyError(*ds), QString());
    }
    const qint64 idA = a.call(names::method::Getid_Project).toInt();
    const qint64 idB = b.call(names::method::Getid_Project).toInt();
    QCOMPARE(m_server->scalar(QStringLiteral("SELECT PrjNum FROM Inv_Project WHERE id_Project = ?"), {idA})
                 .toInt(),
             511);
    QCOMPARE(m_server->scalar(QStringLiteral("SELECT PrjNum FROM Inv_Project WHERE id_Project = ?"), {idB})
                 .toInt(),
             512);
}

// The visa methods from a state (P plan visa, F fact visa, S fact sent on): what they answer and the
// visas left.
void tst_InvOrders::visaRules_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("fact");
    QTest::addColumn<bool>("setting");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("after");

    QTest::newRow("plan set") << "" << false << true << 1 << "P";
    QTest::newRow("plan set again keeps it") << "P" << false << true << 1 << "P";
    QTest::newRow("plan cleared") << "P" << false << false << 1 << "";
    QTest::newRow("plan stays under a fact visa") << "PF" << false << false << 0 << "PF";
    QTest::newRow("fact needs the plan") << "" << true << true << 0 << "";
    QTest::newRow("fact after the plan") << "P" << true << true << 1 << "PF";
    QTest::newRow("fact cleared") << "PF" << true << false << 1 << "P";
    QTest::newRow("fact stays once sent on") << "PFS" << true << false << 0 << "PF";
}

void tst_InvOrders::visaRules() {
    QFETCH(QString, before);
    QFETCH(bool, fact);
    QFETCH(bool, setting);
    QFETCH(int, answer);
    QFETCH(QString, after);
    SocketConnection& c = login(QStringLiteral("admin"));
    const qint64 order = orderRow(before, 520);
    const Value date = setting ? Value(DateTime::fromDate(2024, 6, 1)) : Value();
    QCOMPARE(
        c.call(fact ? names::method::Inv_ProjectSetCheckDateFact : names::method::Inv_ProjectSetCheckDate,
               {Value(order), date})
            .toInt(),
        answer);
    const QString state =
        m_server
            ->scalar(QStringLiteral("SELECT CASE WHEN CheckDate IS NULL THEN '' ELSE 'P' END || "
                                    "CASE WHEN CheckDateFact IS NULL THEN '' ELSE 'F' END FROM Inv_Project "
                                    "WHERE id_Project = ?"),
                     {order})
            .toString();
    QCOMPARE(state, after);
}

// The client's date and any user it might mean are not what is stored: the server's moment and the session
// user are.
void tst_InvOrders::visaStampsServerMomentAndSessionUser() {
    SocketConnection& c = login(QStringLiteral("admin"));
    const qint64 order = orderRow(QString(), 521);
    const qint64 started = DateTime::now().ms;
    QCOMPARE(
        c.call(names::method::Inv_ProjectSetCheckDate, {Value(order), Value(DateTime::fromDate(2001, 1, 1))})
            .toInt(),
        1);
    QCOMPARE(c.call(names::method::Inv_ProjectSetCheckDateFact,
                    {Value(order), Value(DateTime::fromDate(2001, 1, 1))})
                 .toInt(),
             1);
    const QVector<Row> r = [&] {
        Database db;
        db.open(m_server->dbPath());
        return db.query(QStringLiteral("SELECT CheckDate, id_Checker, CheckDateFact, id_CheckerFFF FROM "
                                       "Inv_Project WHERE id_Project = ?"),
                        {order});
    }();
    QVERIFY(r[0][0].toInt() >= started);
    QCOMPARE(r[0][1].toInt(), Admin);
    QVERIFY(r[0][2].toInt() >= started);
    QCOMPARE(r[0][3].toInt(), Admin);
    ClientDataSet list;
    open(list, c, names::provider::dsPrjList,
         {{"@DateFrom", Value(DateTime::fromDate(2024, 5, 1))},
          {"@DateTo", Value(DateTime::fromDate(2024, 5, 1).dayEnd())}});
    QVERIFY(list.locate(QStringLiteral("id_Project"), Value(order)));
    QCOMPARE(list.fieldByName("FIO")->asString(), QStringLiteral("Иванов Иван Иванович"));
}

// A user who sees the costing business without right 1001: every write answers its failure and changes
// nothing; reading still works.
void tst_InvOrders::refusedWithoutRight1001() {
    SocketConnection& c = login(QStringLiteral("user"));
    const qint64 order = orderRow(QStringLiteral("P"), 530);
    const Value now(DateTime::now());
    QCOMPARE(c.call(names::method::Inv_ProjectSetCheckDate, {Value(order), Value()}).toInt(), 0);
    QCOMPARE(c.call(names::method::Inv_ProjectSetCheckDateFact, {Value(order), now}).toInt(), 0);
    QCOMPARE(c.call(names::method::Inv_ProjectDel, {Value(order)}).toInt(), 0);
    ClientDataSet ds;
    open(ds, c, names::provider::dsPP, {{"@id_Project", Value(order)}});
    QCOMPARE(ds.recordCount(), 1);
    ds.edit();
    ds.fieldByName("Comment")->setValue(Value(QStringLiteral("чужой")));
    ds.post();
    QCOMPARE(ds.applyUpdates(0), 1);
    QCOMPARE(m_server
                 ->scalar(QStringLiteral("SELECT CASE WHEN CheckDate IS NULL THEN 0 ELSE 1 END || "
                                         "CASE WHEN CheckDateFact IS NULL THEN 0 ELSE 1 END || "
                                         "COALESCE(Comment, '-') FROM Inv_Project WHERE id_Project = ?"),
                          {order})
                 .toString(),
             QStringLiteral("10-"));
}

// An order goes with its lines; one with a fact visa stays; a missing one is named in the refusal.
void tst_InvOrders::deletion() {
    SocketConnection& c = login(QStringLiteral("admin"));
    const qint64 active = orderRow(QStringLiteral("P"), 540);
    const qint64 closed = orderRow(QStringLiteral("PF"), 541);
    m_server->execute(QStringLiteral("INSERT INTO Inv_Ware (id_Project, AmountPlan) VALUES (?, 1)"),
                      {active});
    m_server->execute(QStringLiteral("INSERT INTO Inv_TimeItem (id_Project, ExtID) VALUES (?, 0)"), {active});
    QCOMPARE(c.call(names::method::Inv_ProjectDel, {Value(closed)}).toInt(), 0);
    QCOMPARE(c.call(names::method::Inv_ProjectDel, {Value(active)}).toInt(), 1);
    QVERIFY_THROWS_EXCEPTION(ServerError, c.call(names::method::Inv_ProjectDel, {Value(active)}));
    QCOMPARE(
        m_server
            ->scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM Inv_Project WHERE id_Project IN (?1, ?2)) "
                                    "|| (SELECT COUNT(*) FROM Inv_Ware WHERE id_Project = ?1) "
                                    "|| (SELECT COUNT(*) FROM Inv_TimeItem WHERE id_Project = ?1)"),
                     {active, closed})
            .toString(),
        QStringLiteral("100"));
}

void tst_InvOrders::linesOfFactVisaedOrderAreRefused() {
    SocketConnection& c = login(QStringLiteral("admin"));
    const qint64 order = orderRow(QStringLiteral("PF"), 550);
    ClientDataSet times;
    open(times, c, names::provider::dsTime, {{"@id_Project", Value(order)}});
    times.first();
    times.edit();
    times.fieldByName("Val")->setValue(duration(0.1));
    times.post();
    QCOMPARE(times.applyUpdates(0), 1);
    QVERIFY(times.lastApplyResult().errors.first().message.contains(QStringLiteral("завизирован по факту")));
    QCOMPARE(
        m_server->scalar(QStringLiteral("SELECT COUNT(*) FROM Inv_TimeItem WHERE id_Project = ?"), {order})
            .toInt(),
        0);
}

// -888 is how the client empties a list it reloads as new rows: any row answered would be deleted.
void tst_InvOrders::noParentGivesFieldListOnly_data() {
    QTest::addColumn<QString>("provider");
    QTest::newRow("order") << QString(names::provider::dsPP);
    QTest::newRow("times") << QString(names::provider::dsTime);
    QTest::newRow("materials") << QString(names::provider::dsInvWare);
}

void tst_InvOrders::noParentGivesFieldListOnly() {
    QFETCH(QString, provider);
    SocketConnection& c = login(QStringLiteral("admin"));
    orderRow(QStringLiteral("P"), 560);
    ClientDataSet ds;
    ds.setProvider(&c, provider);
    ds.setParam("@id_Project", Value(names::id::NoParent));
    ds.setParam("@Mode", Value(1));
    ds.open();
    QVERIFY(ds.isEmpty());
    QVERIFY(ds.findField(QStringLiteral("id_Project")));
}

// Operations of order 777 in the costing business, as production books them: plates and materials taken
// from a warehouse into the sections, the printed film made and handed on, the laminated film made and
// handed on, the bags brought to the warehouse; a deleted operation, another order's and another
// business's are left out.
namespace {

struct FactLine {
    int oper;
    const char* ware;
    double qty;
    double cost; // per unit
};

} // namespace

void tst_InvOrders::seedFactOperations() {
    if (m_factSeeded)
        return;
    m_factSeeded = true;
    {
        const qint64 m1 = section(23), m2 = section(19), m3 = section(18), m4 = section(21);
        const qint64 wh = 33;
        // (own manufacture, own warehouse, incoming, second manufacture, second warehouse, comment, deleted)
        struct Oper {
            Value mn, wh;
            bool in;
            Value mnExt, whExt;
            const char* comment;
            bool deleted;
            qint64 business;
        };
        const QVector<Oper> opers{
            {Value(), Value(wh), false, Value(m1), Value(), " 777 ", false, Costing}, // 1 plates in
            {Value(m2), Value(), true, Value(), Value(wh), "777", false, Costing},    // 2 materials in
            {Value(m2), Value(), true, Value(), Value(), "777", false, Costing},      // 3 printed film made
            {Value(m2), Value(), false, Value(m3), Value(), "777", false, Costing}, // 4 handed to lamination
            {Value(m3), Value(), true, Value(), Value(), "777", false, Costing},    // 5 laminated film made
            {Value(m3), Value(), false, Value(m4), Value(), "777", false, Costing}, // 6 handed to cutting
            {Value(m4), Value(), false, Value(), Value(wh), "777", false, Costing}, // 7 bags to stock
            {Value(m2), Value(), true, Value(), Value(wh), "777", true, Costing},   // 8 deleted
            {Value(m2), Value(), true, Value(), Value(wh), "7770", false, Costing}, // 9 another order
            {Value(1), Value(), true, Value(), Value(152), "777", false, 2},        // 10 another business
        };
        const QVector<FactLine> lines{{1, "Клише фотополимерное", 2, 500},
                                      {2, "Пленка полипропиленовая", 100, 200},
                                      {2, "Краска триадная", 10, 300},
                                      {3, "Пленка с печатью", 1000, 0},
                                      {4, "Пленка с печатью", 1000, 23},
                                      {5, "Пленка ламинированная", 950, 0},
                                      {6, "Пленка ламинированная", 950, 25},
                                      {7, "Пакет ламинированный", 940, 26},
                                      {8, "Краска триадная", 5, 300},
                                      {9, "Краска триадная", 7, 300},
                                      {10, "Картон", 3, 10}};
        Database db;
        db.open(m_server->dbPath());
        QVector<qint64> ids;
        for (const Oper& o : opers) {
            db.execute(
                QStringLiteral("INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, "
                               "id_Manufact, id_Warehouse, id_Manufact_Ext, id_Warehouse_Ext, OpComment, "
                               "Deleted, RateMain, RateInv) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1)"),
                {o.business, o.in, DateTime::fromDate(2024, 5, 3, 10).ms, o.mn, o.wh, o.mnExt, o.whExt,
                 QString::fromUtf8(o.comment), o.deleted});
            ids.append(db.lastInsertId());
        }
        for (const FactLine& l : lines)
            db.execute(
                QStringLiteral("INSERT INTO op_OperWare (id_Oper, id_Goods, AmountOper, AmountOperBaseMS, "
                               "RealKoef, PriceInv_m4) SELECT ?, id_Goods, ?, ?, 1, ? FROM PL_Goods "
                               "WHERE Name = ?"),
                {ids[l.oper - 1], l.qty, l.qty, qint64(l.cost * 10000), QString::fromUtf8(l.ware)});
    }
}

void tst_InvOrders::receivedQuantitiesFromOperations() {
    seedFactOperations();
    SocketConnection& c = login(QStringLiteral("admin"));
    ClientDataSet ds;
    open(ds, c, names::provider::dsInvWare2,
         {{"@OPComment", Value(QStringLiteral(" 777"))}, {"@id_Manufact", Value()}, {"@Mode", Value(0)}});
    const QString m1 = QString::number(section(23)), m2 = QString::number(section(19)),
                  m3 = QString::number(section(18)), m4 = QString::number(section(21));
    QCOMPARE(rows(ds, {"id_Manufact_Ext", "Name", "AmountOper"}),
             (QStringList{m1 + "|Клише фотополимерное|2", m2 + "|Краска триадная|10",
                          m2 + "|Пленка полипропиленовая|100", m2 + "|Пленка с печатью|1000",
                          m3 + "|Пленка ламинированная|950", m3 + "|Пленка с печатью|1000",
                          m4 + "|Пленка ламинированная|950", "-|Готовая продукция|940"}));
    ds.first();
    QCOMPARE(ds.recordCount(), 8);
}

// The accounting report of order 777 by its number (a new order) and by its id.
void tst_InvOrders::accountingReport_data() {
    QTest::addColumn<int>("tm");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("materials") << 2
                               << QStringList{"Клише фотополимерное|2|1000|-", "Краска триадная|10|3000|-",
                                              "Пленка полипропиленовая|100|20000|-"};
    QTest::newRow("products") << 1 << QStringList{"Пакет ламинированный|940|24440|-"};
    QTest::newRow("prices") << 10 << QStringList{"Клише|2|1000|110", "Готовая продукция|940|24440|120"};
    QTest::newRow("unit cost") << 13 << QStringList{"-|940|24000|-"};
    QTest::newRow("unknown kind") << 5 << QStringList{};
}

void tst_InvOrders::accountingReport() {
    QFETCH(int, tm);
    QFETCH(QStringList, expected);
    seedFactOperations();
    SocketConnection& c = login(QStringLiteral("admin"));
    const qint64 order = orderRow(QString(), 777);
    for (const auto& params :
         {QVector<std::pair<QString, Value>>{{"@id_Project", Value(-1)}, {"@PrjNum", Value(777)}},
          QVector<std::pair<QString, Value>>{{"@id_Project", Value(order)}, {"@PrjNum", Value()}}}) {
        ClientDataSet ds;
        auto p = params;
        p.append({"@TM", Value(tm)});
        open(ds, c, names::provider::dsBuh, p);
        QCOMPARE(rows(ds, {"GName", "Amount", "Summ", "S_ord"}), expected);
    }
}

// The plan line of the film shows what section 2 took of it; the paint and the plates nobody planned come
// after the plan as rows without a key, the plates marked as semi-finished; a change of such a row stores it.
void tst_InvOrders::materialLinesCarryTheFact() {
    seedFactOperations();
    SocketConnection& c = login(QStringLiteral("admin"));
    const qint64 order = orderRow(QString(), 777);
    m_server->execute(QStringLiteral("INSERT INTO Inv_Ware (id_Project, id_Goods, id_Manufact, AmountPlan, "
                                     "PricePlan_m4) VALUES (?, ?, ?, 90, 2100000)"),
                      {order, ware(QStringLiteral("Пленка полипропиленовая")), section(19)});
    ClientDataSet ds;
    open(ds, c, names::provider::dsInvWare, {{"@id_Project", Value(order)}, {"@Mode", Value(1)}});
    const QString plate = QString::number(ware(QStringLiteral("Клише фотополимерное")));
    const QStringList got = rows(ds, {"GName", "AmountPlan", "Amount", "Summ", "PLLid_Goods"});
    QCOMPARE(got, (QStringList{"Пленка полипропиленовая|90|100|20000|-", "Краска триадная|-|10|3000|-",
                               "Клише фотополимерное|-|2|1000|" + plate}));
    QVERIFY(ds.locate(QStringLiteral("GName"), Value(QStringLiteral("Краска триадная"))));
    QVERIFY(ds.fieldByName("id_Inv_Ware")->isNull());
    ds.edit();
    ds.fieldByName("AmountPlan")->setValue(Value(12.0));
    ds.post();
    QCOMPARE(applyError(ds), QString());
    open(ds, c, names::provider::dsInvWare, {{"@id_Project", Value(order)}, {"@Mode", Value(1)}});
    QCOMPARE(rows(ds, {"GName", "AmountPlan", "Amount"}).mid(0, 2),
             (QStringList{"Пленка полипропиленовая|90|100", "Краска триадная|12|10"}));
}

// The connection's reads, its changes sent one by one: as any provider but the connection sends them.
class RowByRow : public DataProvider {
public:
    explicit RowByRow(SocketConnection& c) : m_c(c) {}
    DataPacket openProvider(const QString& provider, Params& params) override {
        return m_c.openProvider(provider, params);
    }
    ApplyResult applyUpdates(const QString& provider, const Params& params, const ChangePacket& p) override {
        return m_c.applyUpdates(provider, params, p);
    }

private:
    SocketConnection& m_c;
};

void tst_InvOrders::materialLinesSavedAsABlockAsRowByRow_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("the line check refuses a ware") << "admin"
                                                   << "не из бизнеса калькуляции";
    QTest::newRow("no right to write the order") << "user"
                                                 << "";
}

// Two like orders' material lines edited alike, one saved over the connection (its updates one block, the
// line check reading each block row) and one row by row: a refusal (a ware of another business on the
// fourth line, a user without the right) is the same text and change number and stores nothing; mended,
// the lines are stored alike cell by cell and the lists end alike.
void tst_InvOrders::materialLinesSavedAsABlockAsRowByRow() {
    QFETCH(QString, user);
    QFETCH(QString, refusal);
    SocketConnection& c = login(user);
    RowByRow byRow(c);
    const qint64 film = ware(QStringLiteral("Пленка полипропиленовая"));
    const qint64 paint = ware(QStringLiteral("Краска триадная"));
    QVERIFY(film > 0 && paint > 0);
    const qint64 orders[2] = {orderRow(QString(), 911), orderRow(QString(), 912)};
    for (const qint64 order : orders)
        for (int i = 0; i < 5; ++i)
            m_server->execute(
                QStringLiteral("INSERT INTO Inv_Ware (id_Project, id_Goods, id_Manufact, AmountPlan, "
                               "PricePlan_m4) VALUES (?, ?, ?, ?, ?)"),
                {order, film, section(19), Value(1 + i), Value(10000 * (i + 2))});
    Database db;
    db.open(m_server->dbPath());
    const auto lines = [&](qint64 order) {
        QStringList out;
        for (const Row& r :
             db.query(QStringLiteral("SELECT id_Goods, typeof(AmountPlan), AmountPlan, PricePlan_m4 "
                                     "FROM Inv_Ware WHERE id_Project = ? ORDER BY id_Inv_Ware"),
                      {order})) {
            QStringList cells;
            for (const Value& v : r)
                cells << v.toString();
            out << cells.join('|');
        }
        return out;
    };
    const QStringList before = lines(orders[0]);
    QCOMPARE(lines(orders[1]), before);
    ClientDataSet packed, plain;
    const auto edit = [&](ClientDataSet& ds, DataProvider* provider, qint64 order, qint64 fourth) {
        ds.close();
        ds.setProvider(provider, names::provider::dsInvWare);
        ds.setParam("@id_Project", Value(order));
        ds.setParam("@Mode", Value(1));
        ds.open();
        int r = 0;
        for (ds.first(); !ds.eof(); ds.next(), ++r) {
            if (ds.fieldByName("id_Inv_Ware")->isNull())
                continue;
            ds.edit();
            ds.fieldByName("id_Goods")->setValue(Value(r == 3 ? fourth : paint));
            ds.fieldByName("AmountPlan")->setValue(Value(2.5 * r + 0.5));
            ds.post();
        }
    };
    const qint64 fourth = refusal.isEmpty() ? paint : 1; // 1: a ware of the trading business
    edit(packed, &c, orders[0], fourth);
    edit(plain, &byRow, orders[1], fourth);
    const ChangePacket sent = packed.delta(true);
    QVERIFY(sent.changes.isEmpty());
    QCOMPARE(sent.updates.rows(), 5);
    const int packedErrors = packed.applyUpdates(0);
    const int plainErrors = plain.applyUpdates(0);
    QCOMPARE(packedErrors, plainErrors);
    QCOMPARE(packed.lastApplyResult().errors, plain.lastApplyResult().errors);
    QVERIFY(packedErrors > 0);
    if (!refusal.isEmpty()) {
        QCOMPARE(packed.lastApplyResult().errors.first().change, 3);
        QVERIFY(packed.lastApplyResult().errors.first().message.contains(refusal));
    }
    QCOMPARE(lines(orders[0]), before);
    QCOMPARE(lines(orders[1]), before);
    if (refusal.isEmpty())
        return;

    // The fourth line mended, both saved.
    for (ClientDataSet* ds : {&packed, &plain}) {
        ds->first();
        for (int i = 0; i < 3; ++i)
            ds->next();
        ds->edit();
        ds->fieldByName("id_Goods")->setValue(Value(paint));
        ds->post();
    }
    QCOMPARE(packed.applyUpdates(0), 0);
    QCOMPARE(plain.applyUpdates(0), 0);
    QCOMPARE(packed.changeCount(), 0);
    QCOMPARE(lines(orders[0]), lines(orders[1]));
    QVERIFY(lines(orders[0]) != before);
    QCOMPARE(rows(packed, {"id_Goods", "GName", "AmountPlan", "PricePlan"}),
             rows(plain, {"id_Goods", "GName", "AmountPlan", "PricePlan"}));
}

// The operations behind a figure, one archive row per line with what the figure counts of it: a section's
// materials (mode 126, one manufacture or all), the products and plates (mode -126), and a section's costs
// for the budget detail window.
void tst_InvOrders::operationsBehindTheCosts_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("code"); // the manufacture's code, 0 none
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("printing's materials")
        << QString(names::provider::dsInvWare) << 126 << 19
        << QStringList{"Пленка полипропиленовая|100|20000", "Краска триадная|10|3000"};
    QTest::newRow("every section's materials")
        << QString(names::provider::dsInvWare) << 126 << 0
        << QStringList{"Клише фотополимерное|2|1000", "Пленка полипропиленовая|100|20000",
                       "Краска триадная|10|3000"};
    QTest::newRow("products and plates")
        << QString(names::provider::dsInvWare) << -126 << 0
        << QStringList{"Клише фотополимерное|2|1000", "Пакет ламинированный|940|24440"};
    QTest::newRow("printing section's costs")
        << QString(names::provider::dsInvCalc) << 2 << 0
        << QStringList{"Клише фотополимерное|2|1000", "Пленка полипропиленовая|100|20000",
                       "Краска триадная|10|3000"};
    QTest::newRow("lamination took no materials")
        << QString(names::provider::dsInvCalc) << 3 << 0 << QStringList{};
}

void tst_InvOrders::operationsBehindTheCosts() {
    QFETCH(QString, provider);
    QFETCH(int, mode);
    QFETCH(int, code);
    QFETCH(QStringList, expected);
    seedFactOperations();
    SocketConnection& c = login(QStringLiteral("admin"));
    const qint64 order = orderRow(QString(), 777);
    ClientDataSet ds;
    ds.setProvider(&c, provider);
    ds.setParam("@id_Project", Value(order));
    ds.setParam("@PrjNum", Value());
    ds.setParam("@OPComment", Value(QStringLiteral("777")));
    ds.setParam("@OrdN", Value());
    ds.setParam("@OperTypeIn", Value());
    ds.setParam("@id_Manufact", code ? Value(section(code)) : Value());
    ds.setParam("@Mode", Value(mode));
    ds.open();
    const bool calc = provider == QLatin1String(names::provider::dsInvCalc);
    QStringList got;
    for (ds.first(); !ds.eof(); ds.next())
        got << QStringLiteral("%1|%2|%3")
                   .arg(m_server
                            ->scalar(QStringLiteral("SELECT Name FROM PL_Goods WHERE id_Goods = ?"),
                                     {ds.fieldByName("id_Goods")->value()})
                            .toString())
                   .arg(ds.fieldByName(calc ? "AmountOperCalc" : "AmountOper126")->asFloat())
                   .arg(ds.fieldByName(calc ? "WORKSUM" : "SummOper126")->asFloat());
    QCOMPARE(got, expected);
}

// What the costing model asks when it is made: the manufactures by code, the lines with their hour prices
// (the tariff over the line's own price), the markup.
void tst_InvOrders::sectionsAndTariffs() {
    SocketConnection& c = login(QStringLiteral("admin"));
    QCOMPARE(c.call(names::method::Inv_GetMN, {Value(19)}).toInt(), section(19));
    QVERIFY(c.call(names::method::Inv_GetMN, {Value(77)}).isNull());
    QVector<Value> args{Value(2), Value(43), Value(), Value()};
    QCOMPARE(c.call(names::method::INV_LinesPrice, args).toInt(), 1);
    QVERIFY(args[2].toInt() > 0);
    QCOMPARE(args[3].toDouble(), 1200.0);
    m_server->execute(QStringLiteral("UPDATE Inv_Form SET Val = 1250 WHERE id_business = ? AND Code = 1001"),
                      {Costing});
    QCOMPARE(c.call(names::method::INV_LinesPrice, args).toInt(), 1);
    QCOMPARE(args[3].toDouble(), 1250.0);
    QVector<Value> none{Value(2), Value(44), Value(7), Value(7)};
    QCOMPARE(c.call(names::method::INV_LinesPrice, none).toInt(), 0);
    QVERIFY(none[2].isNull() && none[3].isNull());
    QCOMPARE(c.call(names::method::GetINV_Form, {Value(Costing), Value(-13)}).toDouble(), 0.52);
    QVERIFY(c.call(names::method::GetINV_Form, {Value(Costing), Value(5)}).isNull());
    // A business the user does not see has no tariffs for him.
    SocketConnection& u = login(QStringLiteral("user"));
    QVERIFY(u.call(names::method::GetINV_Form, {Value(DemoSeed::ProductionBusinessId), Value(1)}).isNull());
}

RAVEL_TEST_GUILESS_MAIN(tst_InvOrders)

} // namespace tst_inv_orders

#include "tst_inv_orders.moc"
