#include "costing/orders/model/CostHours.h"
#include "costing/orders/model/OrderLines.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_orderlines {

using namespace ravel;

// What a time or raw-material line shows as the user types into it, and the raw-material page's narrowing.
class tst_OrderLines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typedHoursSetTheDuration_data();
    void typedHoursSetTheDuration();
    void durationShownAsTyped();
    void wareLineFigures();
    void wareFilter_data();
    void wareFilter();
};

void timeTable(ClientDataSet& ds) {
    ds.addField(QStringLiteral("ValPlan"), FieldType::DateTime);
    ds.addField(QStringLiteral("Val"), FieldType::DateTime);
    ds.addField(QStringLiteral("TimePricePlan"), FieldType::Float);
    orderlines::setUpTimeFields(ds);
    ds.createDataSet();
}

Value field(const ClientDataSet& ds, const char* name) {
    return ds.fieldByName(QLatin1String(name))->value();
}

void typeInto(ClientDataSet& ds, const char* name, const Value& v) {
    if (ds.state() == DataSetState::Browse)
        ds.edit();
    ds.fieldByName(QLatin1String(name))->setValue(v);
}

void tst_OrderLines::typedHoursSetTheDuration_data() {
    QTest::addColumn<QVariant>("typed"); // fact hours; invalid: cleared
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QVariant>("sum");        // at 200 an hour
    QTest::addColumn<QVariant>("difference"); // plan 2 hours less the fact
    QTest::newRow("one and a half hours") << QVariant(1.5) << "01:30" << QVariant(300.0) << QVariant(0.5);
    QTest::newRow("thirty hours") << QVariant(30.0) << "1 06:00" << QVariant(6000.0) << QVariant(-28.0);
    QTest::newRow("forty days") << QVariant(960.0) << "40 00:00" << QVariant(192000.0) << QVariant(-958.0);
    QTest::newRow("cleared") << QVariant() << "" << QVariant() << QVariant();
}

// Would catch hours typed that never reach the stored duration (the save would lose them), a duration shown
// without its days, or a sum left from before a cleared value.
void tst_OrderLines::typedHoursSetTheDuration() {
    QFETCH(QVariant, typed);
    QFETCH(QString, shown);
    QFETCH(QVariant, sum);
    QFETCH(QVariant, difference);
    ClientDataSet ds;
    timeTable(ds);
    ds.append();
    typeInto(ds, "TimePricePlan", Value(200.0));
    typeInto(ds, "ValPlan2", Value(2.0));
    typeInto(ds, "Val2", Value(5.0));
    typeInto(ds, "Val2", Value::fromVariant(typed));
    ds.post();
    QCOMPARE(field(ds, "Val").isNull(), !typed.isValid());
    if (typed.isValid())
        QCOMPARE(*costhours::hoursOf(field(ds, "Val")), typed.toDouble());
    QCOMPARE(field(ds, "ValShown").toString(), shown);
    QCOMPARE(field(ds, "ValPlanShown").toString(), QStringLiteral("02:00"));
    QCOMPARE(field(ds, "SummF").isNull(), !sum.isValid());
    if (sum.isValid())
        QCOMPARE(field(ds, "SummF").toDouble(), sum.toDouble());
    QCOMPARE(field(ds, "SummPlan").toDouble(), 400.0);
    QCOMPARE(field(ds, "rrr").isNull(), !difference.isValid());
    if (difference.isValid())
        QCOMPARE(field(ds, "rrr").toDouble(), difference.toDouble());
    // The price difference counts a missing fact as nothing done.
    QCOMPARE(field(ds, "rrrPPP").toDouble(), 200.0 * (2.0 - typed.toDouble()));
}

// A duration stored by the server (one day six hours) reads as 30 hours and shows its day.
void tst_OrderLines::durationShownAsTyped() {
    ClientDataSet ds;
    timeTable(ds);
    ds.append();
    typeInto(ds, "Val", Value(DateTime::fromOle(1.25)));
    ds.post();
    QCOMPARE(field(ds, "Val2").toDouble(), 30.0);
    QCOMPARE(field(ds, "ValShown").toString(), QStringLiteral("1 06:00"));
    QVERIFY(field(ds, "SummF").isNull()); // no hour price
    QVERIFY(field(ds, "rrrPPP").isNull());
}

// A semi-finished product line carries its figures apart; another ware on the same line clears them.
void tst_OrderLines::wareLineFigures() {
    ClientDataSet ds;
    for (const char* f : {"AmountPlan", "PricePlan", "Amount", "Summ"})
        ds.addField(QLatin1String(f), FieldType::Float);
    ds.addField(QStringLiteral("PLLid_Goods"), FieldType::Integer);
    orderlines::setUpWareFields(ds);
    ds.createDataSet();
    ds.append();
    typeInto(ds, "PLLid_Goods", Value(7));
    typeInto(ds, "AmountPlan", Value(10.0));
    typeInto(ds, "PricePlan", Value(3.0));
    typeInto(ds, "Amount", Value(4.0));
    typeInto(ds, "Summ", Value(20.0));
    ds.post();
    QCOMPARE(field(ds, "FPP").toBool(), true);
    QCOMPARE(field(ds, "SummOper2").toDouble(), 30.0);
    QCOMPARE(field(ds, "Delta").toDouble(), 10.0);
    QCOMPARE(field(ds, "PriceAvg").toDouble(), 5.0);
    QCOMPARE(field(ds, "PPPPrice").toDouble(), 20.0);
    QCOMPARE(field(ds, "K_AmountPlan").toDouble(), 10.0);
    typeInto(ds, "PLLid_Goods", Value());
    typeInto(ds, "Amount", Value());
    ds.post();
    QCOMPARE(field(ds, "FPP").toBool(), false);
    QVERIFY(field(ds, "PPPPrice").isNull());
    QCOMPARE(field(ds, "PriceAvg").toDouble(), 20.0); // no quantity: the sum itself
}

void tst_OrderLines::wareFilter_data() {
    QTest::addColumn<qint64>("manufact");
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("text");
    using orderlines::WareView;
    QTest::newRow("all") << qint64(-1) << int(WareView::All) << "";
    QTest::newRow("section") << qint64(5) << int(WareView::All) << "id_Manufact=5";
    QTest::newRow("plan of all") << qint64(0) << int(WareView::PlanOnly) << "AmountPlan>0";
    QTest::newRow("fact of a section")
        << qint64(5) << int(WareView::FactOnly) << "id_Manufact=5 AND Amount>0";
}

void tst_OrderLines::wareFilter() {
    QFETCH(qint64, manufact);
    QFETCH(int, view);
    QFETCH(QString, text);
    QCOMPARE(orderlines::wareFilterText(manufact, static_cast<orderlines::WareView>(view)), text);
}

RAVEL_TEST_GUILESS_MAIN(tst_OrderLines)

} // namespace tst_orderlines

#include "tst_orderlines.moc"
