/*
 * Scripted replies stand in for the server: the model opens its two report datasets through the
 * connection, and the test reads back the reconciliation computed from them. The connection also
 * records what was opened and called, which lets the tests check the order of requests and their
 * absence.
 */
#include "archive/bank/model/BCImpModel.h"
#include "common/Names.h"
#include "platform/data/DataPacket.h"
#include "tests/support/ScriptedConnection.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_bcimpmodel {

using namespace ravel;
using ravel::test::ScriptedConnection;
namespace provider = ravel::names::provider;

// The warehouse report import's comparison of totals, its report rows scripted: what the base holds beside
// what the file said, per warehouse.

DataPacket comparison(const QVector<Row>& rows) {
    // The field order is the contract for the rows passed in: name, base amount, base sum, file
    // amount, file sum. Values are matched to fields by position.
    DataPacket p;
    p.fields = {{QStringLiteral("WHName"), FieldType::String, 255},
                {QStringLiteral("TotalAmount"), FieldType::Currency},
                {QStringLiteral("TotalSum"), FieldType::Currency},
                {QStringLiteral("AmountFile"), FieldType::Currency},
                {QStringLiteral("TotalFile"), FieldType::Currency}};
    p.rows = RowTable(rows);
    return p;
}

// A field but no rows: the message dataset opens normally and is empty.
DataPacket noMessages() {
    DataPacket p;
    p.fields = {{QStringLiteral("comment"), FieldType::String, 255}};
    return p;
}

class tst_BCImpModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reconciliationPerWarehouse();
    void nothingBeforeTheReport();
};

// The base's totals come first: a file that said more than was taken shows as a negative difference.
void tst_BCImpModel::reconciliationPerWarehouse() {
    ScriptedConnection server;
    BCImpModel model(server);
    // Both replies must be in place before openReport, which opens the datasets straight away.
    server.rows(provider::dsSelRep, comparison({{QStringLiteral("Кухня"), 10.5, 1200.0, 12.0, 1000.0},
                                                {QStringLiteral("Прочие склады"), 3.0, 300.0, 3.0, 300.0}}));
    server.rows(provider::dspBCRep, noMessages());
    ReportLoader::Result r;
    r.session = 5;
    r.mode = 1;
    // The same file figures as in the first scripted row, 12 and 1000.
    r.totals.kitchenAmount = 12;
    r.totals.kitchenSum = 1000;
    model.openReport(r);
    QCOMPARE(server.opened(), (QStringList{provider::dsSelRep, provider::dspBCRep}));

    const QVector<BCImpModel::Reconciliation> rows = model.reconciliation();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].warehouse, QStringLiteral("Кухня"));
    QCOMPARE(rows[0].baseAmount, 10.5);
    QCOMPARE(rows[0].fileAmount, 12.0);
    // Base minus file: 10.5 - 12 = -1.5 for the amount, while the sum gives 1200 - 1000 = 200, so
    // the two signs are independent. The second warehouse agrees on both and yields zeros.
    QCOMPARE(rows[0].amountDifference(), -1.5);
    QCOMPARE(rows[0].baseSum, 1200.0);
    QCOMPARE(rows[0].fileSum, 1000.0);
    QCOMPARE(rows[0].sumDifference(), 200.0);
    QCOMPARE(rows[1].warehouse, QStringLiteral("Прочие склады"));
    QCOMPARE(rows[1].amountDifference(), 0.0);
    QCOMPARE(rows[1].sumDifference(), 0.0);
}

// Neither constructing the model nor asking for the reconciliation may reach the server; before
// openReport the answer is just an empty list.
void tst_BCImpModel::nothingBeforeTheReport() {
    ScriptedConnection server;
    BCImpModel model(server);
    QVERIFY(model.reconciliation().isEmpty());
    QVERIFY(server.calls().isEmpty());
}

RAVEL_TEST_GUILESS_MAIN(tst_BCImpModel)

} // namespace tst_bcimpmodel

#include "tst_bcimpmodel.moc"
