#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>

namespace tst_wizmoneyserver {

using namespace ravel;
using namespace ravel::server;

// What the settling wizard asks of the server besides the balances: the first representative of a
// counterparty and the offset of a counterparty's payments. Demo: the buyer (counterparty 1) paid 1000 into
// the cash desk on 13 February (operation 6); the supplier (2) was paid 4000 on 6 February (operation 4);
// counterparty 20, added by a test, has no representative.
class tst_WizMoneyServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void firstRepresentative_data();
    void firstRepresentative();
    void paymentsAreOffsetOnTheirOwnMomentOnce();
    void paymentInAClosedDayIsLeftAlone();
    void offsettingOutsideTheUsersBusinessesWritesNothing();

private:
    std::unique_ptr<SocketConnection> login(const QString& user);
    double debt(SocketConnection& c, qint64 ca) {
        return c.call(names::method::GetCASumm, {1, ca}).toDouble();
    }
    qint64 operCount() const { return m_server->scalar("SELECT COUNT(*) FROM op_Oper2").toInt(); }

    std::unique_ptr<test::TestServer> m_server;
};

void tst_WizMoneyServer::init() {
    m_server = std::make_unique<test::TestServer>();
    Database db;
    db.open(m_server->dbPath());
    DemoSeed::seedCatalogs(db);
    DemoSeed::seedCurrencies(db);
    DemoSeed::seedOperations(db);
}

void tst_WizMoneyServer::cleanup() {
    m_server.reset();
}

std::unique_ptr<SocketConnection> tst_WizMoneyServer::login(const QString& user) {
    return m_server->login(user);
}

void tst_WizMoneyServer::firstRepresentative_data() {
    QTest::addColumn<qint64>("counterparty");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("the buyer") << qint64(1) << qint64(1);
    QTest::newRow("a second, newer representative does not win") << qint64(2) << qint64(2);
    QTest::newRow("the first one disabled: the next") << qint64(3) << qint64(-2); // filled in below
    QTest::newRow("none") << qint64(20) << qint64(-1);
}

// Catches a disabled or later representative answered, and "none" answered as a representative id.
void tst_WizMoneyServer::firstRepresentative() {
    QFETCH(qint64, counterparty);
    QFETCH(qint64, expected);
    m_server->execute("INSERT INTO CA_Repr (id_Repr, id_ContrAgent, id_business, Name) VALUES "
                      "(50, 2, 1, 'Поставщик, филиал'), (51, 3, 1, 'Сидоров-младший')");
    m_server->execute("UPDATE CA_Repr SET Disabled = 1 WHERE id_Repr = 3");
    m_server->execute(
        "INSERT INTO CA_ContrAgent (id_ContrAgent, id_business, Name) VALUES (20, 1, 'Одиночка')");
    if (expected == -2)
        expected = 51;
    auto c = login("admin");
    QVERIFY(c);
    QCOMPARE(c->call(names::method::GetFirstRepr, {counterparty}).toInt(), expected);
}

// Catches an offset on another day, in the wrong direction or for another sum, a payment offset twice by
// a second run, and an offset made for a transfer between own accounts or a profit.
void tst_WizMoneyServer::paymentsAreOffsetOnTheirOwnMomentOnce() {
    auto c = login("user");
    QVERIFY(c);
    // A profit from the buyer: not a settlement, so no offset.
    m_server->execute("INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, Id_CurrencyOper, "
                      "PriceOper_m4, RateOper, RateMain, id_Acc, id_Repr, id_ContrAgent, Koeff) VALUES "
                      "(1, 2, 1, ?, 1, 50000, 1, 1, 1, 1, 1, 1)",
                      {DateTime::fromDate(2024, 2, 20, 12).ms});
    const double before = debt(*c, 1);
    const qint64 count = operCount();
    QCOMPARE(c->call(names::method::OffPayment, {qint64(1)}).toInt(), 1);
    QCOMPARE(operCount(), count + 1);
    const QString made =
        m_server
            ->scalar("SELECT OperVid || '|' || OperTypeIn || '|' || PriceOper_m4 || '|' || id_Repr || '|' || "
                     "(DateCreate = (SELECT DateCreate FROM op_Oper2 WHERE id_Oper = 6)) || '|' || "
                     "COALESCE(CheckDate, '-') FROM op_Oper2 WHERE id_OperParent = 6")
            .toString();
    QCOMPARE(made, QStringLiteral("4|0|10000000|1|1|-"));
    // The payment of 1000 no longer counts against the buyer's debt.
    QCOMPARE(debt(*c, 1), before - 1000);
    QCOMPARE(m_server
                 ->scalar("SELECT COUNT(*) FROM op_OperHist WHERE id_Oper = "
                          "(SELECT id_Oper FROM op_Oper2 WHERE id_OperParent = 6)")
                 .toInt(),
             1);

    QCOMPARE(c->call(names::method::OffPayment, {qint64(1)}).toInt(), 0);
    QCOMPARE(operCount(), count + 1);
}

// Catches an operation written into a day that is closed.
void tst_WizMoneyServer::paymentInAClosedDayIsLeftAlone() {
    m_server->execute("INSERT INTO DD_Day (id_business, DayDate, State) VALUES (1, ?, 2)",
                      {DateTime::fromDate(2024, 2, 13).ms});
    auto c = login("admin");
    QVERIFY(c);
    const qint64 count = operCount();
    QCOMPARE(c->call(names::method::OffPayment, {qint64(1)}).toInt(), 0);
    QCOMPARE(operCount(), count);
}

// Catches a write into a business the user does not work in.
void tst_WizMoneyServer::offsettingOutsideTheUsersBusinessesWritesNothing() {
    m_server->execute("INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, Id_CurrencyOper, "
                      "PriceOper_m4, RateOper, RateMain, id_Acc, id_Repr, id_ContrAgent, Koeff) VALUES "
                      "(2, 2, 0, ?, 1, 70000, 1, 1, 3, 4, 4, 0)",
                      {DateTime::fromDate(2024, 2, 20, 12).ms});
    auto c = login("user");
    QVERIFY(c);
    const qint64 count = operCount();
    try {
        QVERIFY(c->call(names::method::OffPayment, {qint64(4)}).toInt() < 0);
    } catch (const std::exception&) {
    }
    QCOMPARE(operCount(), count);
}

RAVEL_TEST_GUILESS_MAIN(tst_WizMoneyServer)

} // namespace tst_wizmoneyserver

#include "tst_wizmoneyserver.moc"
