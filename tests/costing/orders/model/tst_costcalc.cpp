#include "costing/orders/model/CostCalc.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_costcalc {

using namespace costcalc;
using costnum::F;

constexpr qint64 Plates = 31, Printing = 32, Lamination = 33, Cutting = 34;
constexpr qint64 PlatesLine = 100, PrintLine = 101, LamLine = 102, CutLine = 103;

// A fact model as the order window makes it: the sections' manufactures and lines, hour prices.
void prepare(TInvObj& inv) {
    const qint64 mn[] = {Plates, Printing, Lamination, Cutting};
    const qint64 lines[] = {PlatesLine, PrintLine, LamLine, CutLine};
    const double prices[] = {300, 1200, 800, 500};
    for (int i = 0; i < TInvObj::SectionCount; ++i) {
        inv.sections[i].mnId = mn[i];
        inv.sections[i].lineId = lines[i];
        inv.sections[i].hourPrice = prices[i];
    }
    inv.sections[1].mnId2 = Plates;
}

// The operations of the order as the server lists them: printed film made in printing and received in
// lamination, laminated film made there and received in cutting, 940 bags (a negative quantity counts by its
// size).
QVector<CostOperRow> operations() {
    return {{11, Printing, 1000, QStringLiteral("Пленка с печатью")},
            {11, Lamination, 1000, QStringLiteral("Пленка с печатью")},
            {12, Lamination, -950, QStringLiteral("Пленка ламинированная")},
            {12, Cutting, 950, QStringLiteral("Пленка ламинированная")},
            {-1, 0, -940, QStringLiteral("Готовая продукция")}};
}

QVector<CostTimeLine> times() {
    return {{PlatesLine, 0, 2.0, 3.0}, {PlatesLine, 1, 1.0, 1.5}, {PrintLine, 0, 5.0, 6.0},
            {PrintLine, 2, 1.0, 0.5},  {LamLine, 0, 4.0, {}},     {CutLine, 0, 2.0, 2.5},
            {CutLine, 2, {}, -0.5}};
}

QVector<CostRawLine> raws() {
    return {{Printing, false, 90.0, 200.0, 100.0, 20000.0},
            {Printing, false, 10.0, 300.0, 10.0, 3000.0},
            {Plates, false, {}, {}, 1.0, 50.0},
            {Plates, true, 2.0, 450.0, 2.0, 1000.0},
            {Lamination, false, 50.0, 100.0, {}, {}}};
}

// The costings over an order's lines and operations, and the tables that show them.
class tst_CostCalc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void factQuantitiesFromOperations();
    void printedWordIsMatchedAsWritten();
    void factCostsAndTariffs();
    void printingWithoutMaterialsHasNoExpense();
    void rawLineFigures_data();
    void rawLineFigures();
    void sumsOverLines();
    void preliminaryCosting();
    void preliminaryUnitCostNeedsPlanQuantity();
    void factTableShowsPlateCosts();
};

void tst_CostCalc::factQuantitiesFromOperations() {
    TInvObj fact;
    prepare(fact);
    computeFact(fact, {}, {}, operations(), {});
    QCOMPARE(*fact.sections[1].outQty, 1000.0);
    QCOMPARE(*fact.sections[2].semiQty, 1000.0);
    QCOMPARE(*fact.sections[2].outQty, 950.0);
    QCOMPARE(*fact.sections[3].semiQty, 950.0);
    QCOMPARE(*fact.sections[3].outQty, 940.0);
}

// "Печать" with a capital letter is not printed film: the printing section made nothing.
void tst_CostCalc::printedWordIsMatchedAsWritten() {
    TInvObj fact;
    prepare(fact);
    computeFact(fact, {}, {}, {{11, Printing, 1000, QStringLiteral("Печать офсетная")}}, {});
    QCOMPARE(*fact.sections[1].outQty, 0.0);
    QVERIFY(!fact.sections[1].unitCost());
}

// Hours from the fact time lines by kind, raw costs from the fact sums of each section's manufactures (the
// printing section also takes the plate-making one's, semi-finished lines apart), the printing expense and
// the staples and tapes per bag.
void tst_CostCalc::factCostsAndTariffs() {
    TInvObj fact;
    prepare(fact);
    const FactHeader h = computeFact(fact, times(), raws(), operations(), {150.0, 0.02, 0.015});
    const TLineObj& plates = fact.sections[0];
    QCOMPARE(*plates.workTime, 3.0);
    QCOMPARE(*plates.mountTime, 1.5);
    QCOMPARE(*plates.tuneTime, 0.0);
    QCOMPARE(*plates.rawCost, 0.0);
    QCOMPARE(*fact.sections[1].workTime, 6.0);
    QCOMPARE(*fact.sections[1].tuneTime, 0.5);
    QCOMPARE(*fact.sections[1].rawCost, 23050.0);
    QCOMPARE(*fact.sections[1].statCost, 150.0);
    QCOMPARE(*fact.sections[2].workTime, 0.0);
    QCOMPARE(*fact.sections[2].rawCost, 0.0);
    QCOMPARE(*fact.sections[3].tuneTime, 0.5);
    QVERIFY(std::fabs(*fact.sections[3].statCost - 0.035 * 940) < 1e-9);
    QCOMPARE(h.amount2, 940.0);
    QCOMPARE(h.inv1, 900.0);
    QCOMPARE(h.klisheAmount, 2.0);
    QCOMPARE(h.inv2, 1000.0);
    QCOMPARE(h.klisheAmount2, 2.0);
    // Chained: printing's cost per unit of film goes on to lamination.
    const double printingTotal = 23050 + 150 + 6.5 * 1200;
    QVERIFY(std::fabs(*fact.sections[1].unitCost() - printingTotal / 1000) < 1e-9);
    QVERIFY(std::fabs(*fact.sections[2].semiPrice - printingTotal / 1000) < 1e-9);
}

void tst_CostCalc::printingWithoutMaterialsHasNoExpense() {
    TInvObj fact;
    prepare(fact);
    computeFact(fact, {}, {}, operations(), {150.0, {}, {}});
    QCOMPARE(*fact.sections[1].statCost, 0.0);
    QCOMPARE(*fact.sections[3].statCost, 0.0);
}

void tst_CostCalc::rawLineFigures_data() {
    QTest::addColumn<CostRawLine>("line");
    QTest::addColumn<QString>("figures"); // ФПП, plan sum, delta, average price; semi-finished figures
    QTest::newRow("plan and fact") << CostRawLine{1, false, 10.0, 2.5, 12.0, 30.0} << "0 25 -5 2.5 | - - - -";
    QTest::newRow("fact without quantity")
        << CostRawLine{1, false, 10.0, 2.5, 0.0, 30.0} << "0 25 -5 30 | - - - -";
    QTest::newRow("nothing yet") << CostRawLine{1, false, {}, {}, {}, {}} << "0 0 0 0 | - - - -";
    QTest::newRow("semi-finished") << CostRawLine{1, true, 2.0, 450.0, 3.0, 1500.0}
                                   << "1 900 -600 500 | 1500 900 2 3";
}

void tst_CostCalc::rawLineFigures() {
    QFETCH(CostRawLine, line);
    QFETCH(QString, figures);
    const RawLineFigures f = ::rawLineFigures(line);
    auto n = [](const CostNum& v) { return v ? QString::number(*v) : QStringLiteral("-"); };
    QCOMPARE(QStringLiteral("%1 %2 %3 %4 | %5 %6 %7 %8")
                 .arg(f.fpp ? 1 : 0)
                 .arg(f.summOper2)
                 .arg(f.delta)
                 .arg(f.priceAvg)
                 .arg(n(f.pppPrice), n(f.pppPricePlan), n(f.kAmountPlan), n(f.kAmount)),
             figures);
}

// The modes of the time sums and the none a sum of nothing gives.
void tst_CostCalc::sumsOverLines() {
    QCOMPARE(*costsum::timePlan(times(), PlatesLine, costsum::AllTimes), 3.0);
    QCOMPARE(*costsum::timePlan(times(), PlatesLine, costsum::AllButMounting), 2.0);
    QCOMPARE(*costsum::timeFact(times(), PrintLine, 2), 0.5);
    QVERIFY(!costsum::timeFact(times(), LamLine, costsum::AllTimes));
    QCOMPARE(*costsum::rawPlan(raws(), Printing), 21000.0);
    QVERIFY(!costsum::rawFact(raws(), Lamination));
    QCOMPARE(*costsum::rawFact(raws(), 0), 0.0);
    QVERIFY(!costsum::ware2Qty(operations(), Cutting, PrintedWord));
}

// The plan: hours from the plan lines, each section's planned materials as its semi-finished value, the
// plate-making section apart.
void tst_CostCalc::preliminaryCosting() {
    TInvObj plan;
    prepare(plan);
    const std::array<SectionLine, 4> lines{SectionLine{double(PlatesLine), 300.0},
                                           SectionLine{double(PrintLine), 1200.0}, SectionLine{{}, 800.0},
                                           SectionLine{double(CutLine), 500.0}};
    plan.chain(false);
    computePreliminary(plan, lines, times(), raws());
    QCOMPARE(*plan.sections[0].workTime, 2.0);
    QCOMPARE(*plan.sections[0].mountTime, 1.0);
    QCOMPARE(*plan.sections[0].semiPrice, 900.0);
    QCOMPARE(*plan.sections[1].workTime, 6.0);
    QCOMPARE(*plan.sections[1].semiPrice, 21000.0);
    QVERIFY(!plan.sections[2].workTime);
    QCOMPARE(*plan.sections[2].semiPrice, 5000.0);
    QVERIFY(!plan.sections[3].semiPrice);
    QVERIFY(!plan.sections[3].outQty && !plan.sections[3].unitCost());
    const QVector<GridRow> rows = preliminaryRows(plan, 1000.0);
    QCOMPARE(rows.size(), 10);
    // Works without the plate-making section: 6 h printing, 2 h cutting; the plates' mounting goes to the
    // end.
    QCOMPARE(*rows[6].cells[4], 6 * 1200.0 + 2 * 500.0);
    const double total = 21000 + 5000 + 6 * 1200 + 2 * 500 + 1 * 300;
    QCOMPARE(*rows[7].cells[4], total);
    QVERIFY(std::fabs(*rows[8].cells[4] - (total / 1000 + 0.52)) < 1e-9);
    QCOMPARE(*rows[9].cells[0], 2 * 300.0 + 900.0);
    QVERIFY(!rows[9].cells[1]);
    QCOMPARE(*planUnitCost(plan, 1000.0), *rows[8].cells[4]);
}

void tst_CostCalc::preliminaryUnitCostNeedsPlanQuantity() {
    TInvObj plan;
    const QVector<GridRow> rows = preliminaryRows(plan, 0.0);
    QCOMPARE(rows[8].label, QStringLiteral("Итого стоимость единицы продукции"));
    QVERIFY(!rows[8].cells[4]);
    QVERIFY(!planUnitCost(plan, {}));
}

// The plate-making section's raw cost in the fact table is the fact sum of the semi-finished lines, as of
// the last refresh, and it has no statistical costs of its own.
void tst_CostCalc::factTableShowsPlateCosts() {
    TInvObj fact;
    QVector<CostRawLine> lines = raws();
    refreshPlateCosts(fact, lines);
    QCOMPARE(*factRows(fact)[3].cells[0], 1000.0);
    lines[3].summ = 1200.0;
    refreshPlateCosts(fact, lines);
    const QVector<GridRow> rows = factRows(fact);
    QCOMPARE(rows.size(), 16);
    QCOMPARE(*rows[3].cells[0], 1200.0);
    QVERIFY(!rows[4].cells[0]);
    QCOMPARE(rows[15].label, QStringLiteral("Себестоимость единицы готовой продукции (полуфабриката)"));
}

RAVEL_TEST_GUILESS_MAIN(tst_CostCalc)

} // namespace tst_costcalc

#include "tst_costcalc.moc"
