#include "common/Names.h"
#include "costing/orders/model/InvOrderModel.h"
#include "platform/data/DataPacket.h"
#include "platform/data/Field.h"
#include "tests/support/ScriptedConnection.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_planprice {

using namespace ravel;
using ravel::test::ScriptedConnection;

// The plan price a picked ware's line gets: what the costing asks the server and which answer it keeps.
class tst_PlanPrice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pickedWareTakesTheLargestDefaultPrice_data();
    void pickedWareTakesTheLargestDefaultPrice();
};

// The raw-material lines as the server sends a new order's: no line.
DataPacket emptyWareLines() {
    DataPacket p;
    const auto f = [](const char* name, FieldType t, int size = 0) {
        return FieldDef{QString::fromLatin1(name), t, size, 0};
    };
    p.fields = {f("id_Inv_Ware", FieldType::Integer), f("id_Project", FieldType::Integer),
                f("id_Goods", FieldType::Integer),    f("id_Measure", FieldType::Integer),
                f("id_Manufact", FieldType::Integer), f("PLLid_Goods", FieldType::Integer),
                f("AmountPlan", FieldType::Float),    f("PricePlan", FieldType::Float),
                f("Amount", FieldType::Float),        f("Summ", FieldType::Float),
                f("GName", FieldType::String, 255),   f("MSName", FieldType::String, 50),
                f("MNName", FieldType::String, 50)};
    return p;
}

void tst_PlanPrice::pickedWareTakesTheLargestDefaultPrice_data() {
    QTest::addColumn<QVariantList>("defaults"); // the price each kind answers; an invalid entry: -1
    QTest::addColumn<QVariant>("lastPrice"); // "PL_LastPrice"'s answer; a string: refused; invalid: unasked
    QTest::addColumn<double>("price");
    QTest::newRow("largest of the three") << QVariantList{12.5, 40.0, 3.0} << QVariant() << 40.0;
    QTest::newRow("a kind the server cannot price offers none")
        << QVariantList{12.5, QVariant(), 3.0} << QVariant() << 12.5;
    QTest::newRow("none at all: the last price")
        << QVariantList{0.0, QVariant(), 0.0} << QVariant(7.25) << 7.25;
    QTest::newRow("under half a kopeck: the last price")
        << QVariantList{0.004, 0.0, 0.0} << QVariant(7.25) << 7.25;
    QTest::newRow("half a kopeck is a price") << QVariantList{0.005, 0.0, 0.0} << QVariant() << 0.005;
    QTest::newRow("refused last price keeps the default")
        << QVariantList{0.004, 0.0, 0.0} << QVariant(QStringLiteral("нет цены")) << 0.004;
}

// Would catch the default prices not asked, asked of the wrong kinds, the smallest kept, a failed kind taken
// as 0 over the others, or the last price asked while a default price was there.
void tst_PlanPrice::pickedWareTakesTheLargestDefaultPrice() {
    QFETCH(QVariantList, defaults);
    QFETCH(QVariant, lastPrice);
    QFETCH(double, price);
    ScriptedConnection c;
    c.rows(names::provider::dsInvWare, emptyWareLines());
    InvOrderModel m(c);
    m.reloadRawLines();
    c.answer(names::method::PL_WareMeasureGet, Value(1), {Value::unassigned(), Value(3), Value("кг")});
    for (const QVariant& d : defaults)
        c.answer(names::method::PL_GetDefPriceGoods, d.isValid() ? Value(1) : Value(-1),
                 {Value::unassigned(), Value::unassigned(), d.isValid() ? Value(d.toDouble()) : Value()});
    if (lastPrice.typeId() == QMetaType::QString)
        c.refuse(names::method::PL_LastPrice, lastPrice.toString());
    else if (lastPrice.isValid())
        c.answer(names::method::PL_LastPrice, Value(lastPrice.toDouble()));
    m.putWare(false, 5, QStringLiteral("Пленка"), 6, 19, QStringLiteral("Участок печати"));
    QVERIFY(c.exhausted());
    QStringList kinds;
    for (const ScriptedConnection::Call& call : c.calls())
        if (call.method == names::method::PL_GetDefPriceGoods)
            kinds << QString::number(call.args[0].toInt()) + QLatin1Char('/') +
                         QString::number(call.args[1].toInt());
    QCOMPARE(kinds, (QStringList{"5/33", "5/44", "5/99"}));
    QCOMPARE(m.wares().recordCount(), 1);
    QCOMPARE(m.wares().fieldByName(QStringLiteral("PricePlan"))->value().toDouble(), price);
    QCOMPARE(m.wares().fieldByName(QStringLiteral("MSName"))->value().toString(), QStringLiteral("кг"));
}

RAVEL_TEST_GUILESS_MAIN(tst_PlanPrice)

} // namespace tst_planprice

#include "tst_planprice.moc"
