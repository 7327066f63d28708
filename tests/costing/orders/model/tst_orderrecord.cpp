/*
 * Checks the conversion between the costing's section figures and the flat order record, and the
 * check of an order's header. Two tests share an in-memory dataset left in insert state, so values
 * can be set at once and are posted before the model reads them back. One sends a model through
 * the record into a second model and compares them; the other starts from stored values alone. The
 * header test is table-driven and needs no dataset.
 */
#include "costing/orders/model/OrderRecord.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_orderrecord {

using namespace ravel;

// The fact costing kept in the order record and read back, and the header check.
class tst_OrderRecord : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void factSurvivesTheRecord();
    void storedRecordIntoTheModel();
    void headerCheck_data();
    void headerCheck();
};

// An in-memory order record with the section fields and the two prices, one row being edited.
void makeRecord(ClientDataSet& ds) {
    // The names come from the same mapping the model code offers, so a renamed section field needs
    // no change here. The fields must exist before createDataSet.
    for (int i = 0; i < TInvObj::SectionCount; ++i) {
        const SectionFields f = orderrec::sectionFields(i);
        for (const QString& name : {f.workDuration, f.tuneDuration, f.mountDuration})
            ds.addField(name, FieldType::DateTime);
        for (const QString& name : {f.hourPrice, f.outQty, f.rawSum, f.statCost, f.planRaw})
            ds.addField(name, FieldType::Float);
    }
    // These two belong to the order as a whole and are not in the section mapping, so they are
    // added by hand.
    ds.addField(QStringLiteral("Price"), FieldType::Float);
    ds.addField(QStringLiteral("Klishe_Inv2"), FieldType::Float);
    ds.createDataSet();
    ds.append();
}

// Saved and opened again, the model is the same: 40 days of cutting stay 960 hours, a missing duration
// stays missing in the record and reads back as 0 hours.
void tst_OrderRecord::factSurvivesTheRecord() {
    TInvObj fact;
    fact.sections[0].mountTime = 1.5;
    fact.sections[0].hourPrice = 300.0;
    fact.sections[1].workTime = 6.25;
    fact.sections[1].rawCost = 23050.0;
    fact.sections[1].statCost = 150.0;
    fact.sections[1].outQty = 1000.0;
    fact.sections[3].workTime = 960.0;
    fact.sections[3].outQty = 400.0;
    fact.sections[3].rawCost = 1000.0;
    ClientDataSet ds;
    makeRecord(ds);
    orderrec::writeFact(fact, ds);
    QVERIFY(ds.fieldByName(QStringLiteral("Time_Lam_Time"))->isNull());
    // The record holds raw materials and the stat cost as one sum: 23050 + 150 = 23200.
    QCOMPARE(ds.fieldByName(QStringLiteral("Raw_Print2"))->asFloat(), 23200.0);
    // The order's price is the unit cost of the last section, index 3.
    QVERIFY(std::fabs(ds.fieldByName(QStringLiteral("Price"))->asFloat() - *fact.sections[3].unitCost()) <
            1e-9);
    QVERIFY(ds.fieldByName(QStringLiteral("Klishe_Inv2"))->isNull()); // the plates made nothing
    ds.post();

    TInvObj back;
    // Section 2 of the saved model has no hour price, so the record holds none and loading must
    // leave this 800 alone. Section 0's stored 300 does get loaded.
    back.sections[2].hourPrice = 800.0; // the tariff: a stored price of none keeps it
    orderrec::loadFact(back, ds);
    for (int i = 0; i < TInvObj::SectionCount; ++i) {
        const TLineObj& a = fact.sections[i];
        const TLineObj& b = back.sections[i];
        // Values go through F because a figure never set in the first model comes back as 0, and
        // the two must count as equal.
        QCOMPARE(costnum::F(b.workTime), costnum::F(a.workTime));
        QCOMPARE(costnum::F(b.mountTime), costnum::F(a.mountTime));
        QCOMPARE(costnum::F(b.rawCost), costnum::F(a.rawCost));
        QCOMPARE(costnum::F(b.statCost), costnum::F(a.statCost));
        QCOMPARE(costnum::F(b.outQty), costnum::F(a.outQty));
    }
    QCOMPARE(*back.sections[2].hourPrice, 800.0);
    QCOMPARE(*back.sections[0].hourPrice, 300.0);
    QCOMPARE(*back.sections[3].workTime, 960.0);
}

// A record as stored by an earlier version: durations as day counts with their time of day.
void tst_OrderRecord::storedRecordIntoTheModel() {
    ClientDataSet ds;
    makeRecord(ds);
    ds.fieldByName(QStringLiteral("Time_Rez_Time"))->setValue(Value(DateTime::fromOle(36.5)));
    ds.fieldByName(QStringLiteral("Raw_Rez2"))->setValue(Value(500.0));
    ds.fieldByName(QStringLiteral("Raw_RezPriceStat"))->setValue(Value(32.9));
    ds.post();
    TInvObj fact;
    orderrec::loadFact(fact, ds);
    // 36.5 days of 24 hours are 876 hours, so neither the whole days nor the half day may be
    // dropped.
    QCOMPARE(*fact.sections[3].workTime, 876.0);
    // Loading undoes the stored sum: 500 less the stat part 32.9 leaves 467.1 of raw cost.
    QCOMPARE(*fact.sections[3].rawCost, 500.0 - 32.9);
    QCOMPARE(*fact.sections[3].statCost, 32.9);
    QCOMPARE(*fact.sections[3].outQty, 0.0);
    QCOMPARE(*fact.sections[1].workTime, 0.0);
}

void tst_OrderRecord::headerCheck_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<Value>("date");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Value>("amount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    const Value day(DateTime::fromDate(2024, 5, 2));
    // 0.005 is the smallest plan tried that passes, while 0.004 below is refused as no amount.
    QTest::newRow("complete") << "501" << day << "Пакет" << Value(0.005) << ""
                              << "";
    // A negative plan passes, so the check must not become a plain "greater than zero".
    QTest::newRow("negative plan") << "501" << day << "Пакет" << Value(-2.0) << ""
                                   << "";
    // Everything is missing here, yet the number is what gets reported: the first failure wins, in
    // the order number, date, name, amount.
    QTest::newRow("no number first") << "" << Value() << "" << Value() << orderrec::TxtNoNumber << "PrjNum";
    QTest::newRow("no date") << "501" << Value() << "" << Value() << orderrec::TxtNoDate << "PrjDate";
    // A name of a single space counts as missing.
    QTest::newRow("no name") << "501" << day << " " << Value(1.0) << orderrec::TxtNoName << "Name";
    QTest::newRow("plan 0.004") << "501" << day << "Пакет" << Value(0.004) << orderrec::TxtNoAmount
                                << "Amount1";
    QTest::newRow("no plan") << "501" << day << "Пакет" << Value() << orderrec::TxtNoAmount << "Amount1";
}

void tst_OrderRecord::headerCheck() {
    QFETCH(QString, number);
    QFETCH(Value, date);
    QFETCH(QString, name);
    QFETCH(Value, amount);
    QFETCH(QString, message);
    QFETCH(QString, field);
    const orderrec::HeaderCheck c = orderrec::checkHeader(number, date, name, amount);
    QCOMPARE(c.message, message);
    QCOMPARE(c.field, field);
    QCOMPARE(c.passed(), message.isEmpty());
}

RAVEL_TEST_GUILESS_MAIN(tst_OrderRecord)

} // namespace tst_orderrecord

#include "tst_orderrecord.moc"
