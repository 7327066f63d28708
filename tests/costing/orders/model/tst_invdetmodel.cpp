#include "common/Names.h"
#include "costing/orders/model/InvDetModel.h"
#include "tests/support/ScriptedConnection.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_invdetmodel {

using namespace ravel;
using ravel::test::ScriptedConnection;

// What the cost detail asks the server for each way the costing window opens it.
class tst_InvDetModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requestOfEachOpening_data();
    void requestOfEachOpening();
};

void tst_InvDetModel::requestOfEachOpening_data() {
    QTest::addColumn<qint64>("order");
    QTest::addColumn<qint64>("manufact");
    QTest::addColumn<qint64>("sentOrder");
    QTest::addColumn<QVariant>("sentManufact");
    QTest::addColumn<int>("mode");
    QTest::newRow("a section") << qint64(7) << qint64(19) << qint64(7) << QVariant(qint64(19)) << 126;
    QTest::newRow("every section") << qint64(7) << qint64(0) << qint64(7) << QVariant() << 126;
    QTest::newRow("the products") << qint64(7) << qint64(-1) << qint64(7) << QVariant() << -126;
    QTest::newRow("an order given negated")
        << qint64(-7) << qint64(19) << qint64(7) << QVariant(qint64(19)) << 126;
}

// Would catch the products asked as a section (mode 126), a manufacture of 0 sent as a filter that matches
// nothing, or a negated order id reaching the server.
void tst_InvDetModel::requestOfEachOpening() {
    QFETCH(qint64, order);
    QFETCH(qint64, manufact);
    QFETCH(qint64, sentOrder);
    QFETCH(QVariant, sentManufact);
    QFETCH(int, mode);
    ScriptedConnection c;
    c.rows(names::provider::dsInvWare, DataPacket{});
    InvDetModel m(c);
    m.load(order, manufact);
    QCOMPARE(c.opened(), QStringList{names::provider::dsInvWare});
    const Params& p = c.openedParams().first();
    QCOMPARE(paramValue(p, QStringLiteral("@id_Project")).toInt(), sentOrder);
    QVERIFY(paramValue(p, QStringLiteral("@PrjNum")).isNull());
    QCOMPARE(paramValue(p, QStringLiteral("@id_Manufact")).isNull(), !sentManufact.isValid());
    if (sentManufact.isValid())
        QCOMPARE(paramValue(p, QStringLiteral("@id_Manufact")).toInt(), sentManufact.toLongLong());
    QCOMPARE(paramValue(p, QStringLiteral("@Mode")).toInt(), mode);
}

RAVEL_TEST_GUILESS_MAIN(tst_InvDetModel)

} // namespace tst_invdetmodel

#include "tst_invdetmodel.moc"
