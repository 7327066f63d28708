#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace tst_doc_list {

using namespace ravel;
using namespace ravel::server;

// The demo documents: one of each kind, its id its "Type"; all but the cash receipt order (of operation 6)
// belong to the sale, operation 5, of the trade business.
constexpr qint64 SaleOper = 5;
constexpr qint64 ProductionOper = 1005;
constexpr qint64 ProductionDoc = 1001;
constexpr qint64 Trade = DemoSeed::TradeBusinessId;
const QString User = QStringLiteral("user");
const QString Admin = QStringLiteral("admin");
const QStringList KindFlags{"@Doc_Account", "@Doc_ActCL",   "@Doc_AF",    "@Doc_FinalAct", "@Doc_Invoice",
                            "@Doc_Pay_In",  "@Doc_Warrant", "@Doc_WBill", "@Doc_WHOrd"};
constexpr qint64 DayMs = 86400000;

class tst_DocList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void documentsOfAnOperation();
    void documentsOfAPeriod_data();
    void documentsOfAPeriod();
    void deletion_data();
    void deletion();

private:
    // Opens the list as the window does: every flag 1 for all kinds, else only the kind's flag.
    static QList<qint64> listed(SocketConnection& c, const Value& oper, const Value& business,
                                const Value& from, const Value& to, const QString& flag = QString(),
                                ClientDataSet* keep = nullptr);

    std::unique_ptr<test::TestServer> m_server;
};

void tst_DocList::initTestCase() {
    server::AppServer::Options o = test::TestServer::defaultOptions();
    o.demoExtras = true;
    m_server = std::make_unique<test::TestServer>(o);
    m_server->execute("INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, DateCreate, id_UserCreator) "
                      "SELECT ?, ?, OperVid, DateCreate, id_UserCreator FROM op_Oper2 WHERE id_Oper = ?",
                      {ProductionOper, DemoSeed::ProductionBusinessId, SaleOper});
    m_server->execute("INSERT INTO Doc_Doc (id_Doc, DocType, id_Oper, id_business, Doc_Num, Doc_Date) "
                      "SELECT ?, 1, ?, ?, '1', Doc_Date FROM Doc_Doc WHERE id_Doc = 1",
                      {ProductionDoc, ProductionOper, DemoSeed::ProductionBusinessId});
}

void tst_DocList::cleanupTestCase() {
    m_server.reset();
}

QList<qint64> tst_DocList::listed(SocketConnection& c, const Value& oper, const Value& business,
                                  const Value& from, const Value& to, const QString& flag,
                                  ClientDataSet* keep) {
    ClientDataSet own;
    ClientDataSet& ds = keep ? *keep : own;
    ds.close();
    ds.setProvider(&c, names::provider::dsDocByOper);
    for (const QString& f : KindFlags)
        ds.setParam(f, flag.isEmpty() ? Value(1) : Value(f == flag));
    ds.setParam("@id_Oper", oper);
    ds.setParam("@id_business", business);
    ds.setParam("@DateFrom", from);
    ds.setParam("@DateTo", to);
    ds.open();
    QList<qint64> ids;
    for (ds.first(); !ds.eof(); ds.next())
        ids << ds.fieldByName("ID")->asInteger();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Opened for an operation, the list shows all its documents whatever their dates, with the kind's name and
// what users look for in the information column.
void tst_DocList::documentsOfAnOperation() {
    auto c = m_server->login(User);
    ClientDataSet ds;
    QCOMPARE(listed(*c, SaleOper, Value(), Value(), Value(), QString(), &ds),
             (QList<qint64>{1, 2, 3, 4, 5, 7, 8, 9}));
    QCOMPARE(ds.fieldNames(),
             (QStringList{"Type", "DocName", "ID", "Doc_Num", "Doc_Date", "OrgName", "ExtInfo", "id_Oper"}));
    const QString rub = QStringLiteral("руб.");
    const QList<std::tuple<qint64, QString, QString>> expected{
        {1, "Счет", "3\u00A0350,00 " + rub + " — ООО «Ромашка»"},
        {2, "Акт взаимозачета", "3\u00A0350,00 " + rub + " — ООО «Ромашка»"},
        {7, "Доверенность", "ООО «Ромашка»"},
        {9, "Заявка на склад", "ООО «Ромашка»"},
    };
    for (const auto& [id, name, info] : expected) {
        QVERIFY(ds.locate("ID", Value(id)));
        QCOMPARE(ds.fieldByName("Type")->asInteger(), id);
        QCOMPARE(ds.fieldByName("DocName")->asString(), name);
        QCOMPARE(ds.fieldByName("ExtInfo")->asString(), info);
    }
    QVERIFY(ds.locate("ID", Value(2)));
    QCOMPARE(ds.fieldByName("OrgName")->asString(), QStringLiteral("ООО «Торговый дом «Северный»"));

    // Documents of a business without the right are not listed, even by their operation.
    QCOMPARE(listed(*c, ProductionOper, Value(), Value(), Value()), QList<qint64>{});
    auto admin = m_server->login(Admin);
    QCOMPARE(listed(*admin, ProductionOper, Value(), Value(), Value()), QList<qint64>{ProductionDoc});
}

void tst_DocList::documentsOfAPeriod_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<qint64>("business");
    QTest::addColumn<Value>("from");
    QTest::addColumn<Value>("to");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QList<qint64>>("expected");

    // The warehouse order is moved to 23:59 of 20.02; the others stay on 12.02.
    const qint64 day20 = DateTime::fromDate(2024, 2, 20, 0).ms;
    const qint64 day12 = DateTime::fromDate(2024, 2, 12, 0).ms;
    const Value clientEnd20(DateTime{day20 + DayMs - DayMs / 1000 - 1}); // the day's end less 0.001 day
    QTest::newRow("document of the last minutes of the period")
        << User << Trade << Value(DateTime{day20}) << clientEnd20 << "" << QList<qint64>{9};
    QTest::newRow("period ending the day before") << User << Trade << Value(DateTime{day20 - DayMs})
                                                  << Value(DateTime{day20 - 1}) << "" << QList<qint64>{};
    QTest::newRow("whole month") << User << Trade << Value(DateTime{day12}) << clientEnd20 << ""
                                 << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("one kind") << User << Trade << Value(DateTime{day12}) << clientEnd20 << "@Doc_WBill"
                              << QList<qint64>{8};
    QTest::newRow("no dates") << User << Trade << Value() << Value() << "@Doc_Pay_In" << QList<qint64>{6};
    QTest::newRow("business without the right")
        << User << DemoSeed::ProductionBusinessId << Value() << Value() << "" << QList<qint64>{};
    QTest::newRow("no business chosen") << Admin << qint64{0} << Value() << Value() << "" << QList<qint64>{};
    QTest::newRow("administrator in production") << Admin << DemoSeed::ProductionBusinessId << Value()
                                                 << Value() << "" << QList<qint64>{ProductionDoc};
}

void tst_DocList::documentsOfAPeriod() {
    QFETCH(QString, who);
    QFETCH(qint64, business);
    QFETCH(Value, from);
    QFETCH(Value, to);
    QFETCH(QString, flag);
    QFETCH(QList<qint64>, expected);
    m_server->execute("UPDATE Doc_Doc SET Doc_Date = ? WHERE id_Doc = 9",
                      {DateTime::fromDate(2024, 2, 20, 23).ms + 59 * 60000});
    auto c = m_server->login(who);
    QCOMPARE(listed(*c, Value(), business, from, to, flag), expected);
}

void tst_DocList::deletion_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("target"); // "new": an order saved here, "gone", "production"
    QTest::addColumn<int>("answer");     // -2: a server error
    QTest::newRow("order with its lines") << User << 9 << "new" << 1;
    QTest::newRow("deleted meanwhile") << User << 9 << "gone" << 0;
    QTest::newRow("business without the right") << User << 1 << "production" << -1;
    QTest::newRow("kind that is not the document's") << User << 5 << "new" << -2;
}

// "DocDel" takes the header with its lines, or nothing; the answer tells the list which rows stay.
void tst_DocList::deletion() {
    QFETCH(QString, who);
    QFETCH(int, kind);
    QFETCH(QString, target);
    QFETCH(int, answer);
    auto c = m_server->login(who);
    qint64 id = ProductionDoc;
    if (target != QLatin1String("production")) {
        QVector<Value> a(13);
        a[0] = -1;
        a[2] = SaleOper;
        QCOMPARE(c->call(names::method::BeginTruns).toInt(), 1);
        id = c->call(names::method::Doc_WHOrdEdit, a).toInt();
        ClientDataSet lines;
        lines.setProvider(c.get(), names::provider::dsDoc_WHOrdWare);
        lines.setParam("@id_WHOrd", id);
        lines.open();
        lines.append();
        lines.fieldByName("id_WHOrd")->setValue(Value(id));
        lines.fieldByName("WareName")->setValue(Value(QStringLiteral("Сахар")));
        lines.post();
        QCOMPARE(lines.applyUpdates(0), 0);
        QCOMPARE(c->call(names::method::CommitTrans).toInt(), 1);
    }
    if (target == QLatin1String("gone"))
        m_server->execute("DELETE FROM Doc_Ware WHERE id_Doc = ?", {id});
    if (target == QLatin1String("gone"))
        m_server->execute("DELETE FROM Doc_Doc WHERE id_Doc = ?", {id});
    const qint64 linesBefore =
        m_server->scalar("SELECT COUNT(*) FROM Doc_Ware WHERE id_Doc = ?", {id}).toInt();
    if (answer == -2) {
        QVERIFY_THROWS_EXCEPTION(ServerError, c->call(names::method::DocDel, {kind, id}));
    } else {
        QCOMPARE(c->call(names::method::DocDel, {kind, id}).toInt(), answer);
    }
    const bool gone = answer == 1 || target == QLatin1String("gone");
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM Doc_Doc WHERE id_Doc = ?", {id}).toInt(), gone ? 0 : 1);
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM Doc_Ware WHERE id_Doc = ?", {id}).toInt(),
             gone ? 0 : linesBefore);
}

RAVEL_TEST_GUILESS_MAIN(tst_DocList)

} // namespace tst_doc_list

#include "tst_doc_list.moc"
