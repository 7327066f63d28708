#include "common/Names.h"
#include "costing/orders/model/InvListModel.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <memory>

namespace tst_invlistmodel {

using namespace ravel;
using namespace ravel::server;

// The order list against the server: the period, the bold rows, the commands a row allows as its visas
// change, the deletion, and going to an order a costing window saved.
class tst_InvListModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void visasDriveTheCommands();
    void sentOnFactStaysVisaed();
    void savedOrderIsShown();

private:
    qint64 order(int number, const QDate& date);
    QString commands(const InvListModel& m) const;

    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<SocketConnection> m_conn;
};

void tst_InvListModel::initTestCase() {
    m_server = std::make_unique<test::TestServer>();
    Database db;
    db.open(m_server->dbPath());
    DemoSeed::seedCosting(db);
    m_conn = m_server->login(QStringLiteral("admin"));
    QVERIFY(m_conn);
}

void tst_InvListModel::cleanupTestCase() {
    m_conn.reset();
    m_server.reset();
}

qint64 tst_InvListModel::order(int number, const QDate& date) {
    m_server->execute(
        QStringLiteral("INSERT INTO Inv_Project (id_business, PrjNum, PrjDate, Name) VALUES (?, ?, ?, "
                       "'Заказ')"),
        {names::id::CostingBusiness, number, DateTime::fromQDate(date).ms});
    return m_server->scalar(QStringLiteral("SELECT MAX(id_Project) FROM Inv_Project")).toInt();
}

// The commands as letters: e edit, c copy, V/v visa/unvisa plan, F/f visa/unvisa fact, d delete.
QString tst_InvListModel::commands(const InvListModel& m) const {
    const InvListModel::Enabled e = m.enabled();
    QString s;
    s += e.edit ? "e" : "";
    s += e.copy ? "c" : "";
    s += e.visaPlan ? "V" : "";
    s += e.unvisaPlan ? "v" : "";
    s += e.visaFact ? "F" : "";
    s += e.unvisaFact ? "f" : "";
    s += e.remove ? "d" : "";
    return s;
}

// A new order shows in bold and cannot be deleted; its plan visa lifts both and opens the fact visa, which
// in turn can be taken back; once the plan is unvisaed the order is bold again.
void tst_InvListModel::visasDriveTheCommands() {
    const QDate day(2024, 7, 10);
    const qint64 id = order(701, day);
    order(702, day.addDays(20)); // outside the period
    InvListModel m(*m_conn);
    m.refresh(day.addDays(-1), day);
    QCOMPARE(m.rows().recordCount(), 1);
    QCOMPARE(m.numberAt(0), QStringLiteral("701"));
    QVERIFY(m.boldAt(0));
    QCOMPARE(commands(m), QStringLiteral("ecV"));
    m.setPlanVisa(true);
    QCOMPARE(m.currentOrder(), id);
    QVERIFY(!m.boldAt(0));
    QCOMPARE(commands(m), QStringLiteral("ecvFd"));
    m.setFactVisa(true);
    QCOMPARE(commands(m), QStringLiteral("ecvfd"));
    m.setFactVisa(false);
    m.setPlanVisa(false);
    QVERIFY(m.boldAt(0));
    QCOMPARE(commands(m), QStringLiteral("ecV"));
    m.setPlanVisa(true);
    m.remove();
    QVERIFY(m.rows().isEmpty());
    QCOMPARE(commands(m), QString());
}

// Once the fact was sent on its visa cannot be taken back, in the list nor on the server.
void tst_InvListModel::sentOnFactStaysVisaed() {
    const QDate day(2024, 8, 1);
    const qint64 id = order(711, day);
    InvListModel m(*m_conn);
    m.refresh(day, day);
    m.setPlanVisa(true);
    m.setFactVisa(true);
    m_server->execute(QStringLiteral("UPDATE Inv_Project SET SendFact = 1 WHERE id_Project = ?"), {id});
    m.refresh(day, day);
    QCOMPARE(commands(m), QStringLiteral("ecvd"));
    m.setFactVisa(false);
    QVERIFY(!m.rows().fieldByName(QStringLiteral("CheckDateFact"))->isNull());
}

// A costing window opened from the list saved order 722: the list reads again and stands on it.
void tst_InvListModel::savedOrderIsShown() {
    const QDate day(2024, 9, 2);
    order(721, day);
    InvListModel m(*m_conn);
    m.refresh(day, day);
    QCOMPARE(m.numberAt(m.rows().recNo() - 1), QStringLiteral("721"));
    const qint64 saved = order(722, day);
    m.showOrder(saved);
    QCOMPARE(m.rows().recordCount(), 2);
    QCOMPARE(m.currentOrder(), saved);
}

RAVEL_TEST_GUILESS_MAIN(tst_InvListModel)

} // namespace tst_invlistmodel

#include "tst_invlistmodel.moc"
