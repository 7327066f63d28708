#include "common/Names.h"
#include "costing/orders/model/TInvObj.h"
#include "tests/support/ScriptedConnection.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_invobj {

using namespace ravel;
using costnum::F;

// Compares two costing numbers, none alike.
bool same(const CostNum& a, const CostNum& b) {
    return a.has_value() == b.has_value() && (!a || std::fabs(*a - *b) < 1e-9);
}

QString shown(const CostNum& v) {
    return v ? QString::number(*v) : QStringLiteral("none");
}

// The four chained sections: each section's figures, what the last one and the plate-making one add, how
// products are handed on and empty sections bypassed, and what the server gives the model when it is made.
class tst_InvObj : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sectionFigures();
    void unitCostOfTheLastSectionAddsMarkup_data();
    void unitCostOfTheLastSectionAddsMarkup();
    void mountingIsChargedOnceAtTheEnd();
    void chainHandsOnProducts_data();
    void chainHandsOnProducts();
    void emptyMiddleSectionsAreBypassed();
    void loadAsksTheServer_data();
    void loadAsksTheServer();
    void loadWithoutLineFails();
};

// A missing hour price leaves the work without a cost, which then counts as nothing in the total.
void tst_InvObj::sectionFigures() {
    TInvObj inv;
    TLineObj& s = inv.sections[1];
    QVERIFY(!s.semiCost() && !s.workCost() && !s.unitCost());
    QCOMPARE(s.totalCost(), 0.0);
    QVERIFY(s.isEmpty());
    s.semiQty = 10.0;
    s.semiPrice = 2.5;
    s.rawCost = 100.0;
    s.statCost = 20.0;
    s.workTime = 3.0;
    s.tuneTime = 1.0;
    QCOMPARE(*s.semiCost(), 25.0);
    QCOMPARE(s.rawTotal(), 145.0);
    QCOMPARE(s.rawSum(), 120.0);
    QCOMPARE(s.hours(), 4.0);
    QVERIFY(!s.workCost());
    QCOMPARE(s.totalCost(), 145.0);
    s.hourPrice = 50.0;
    QCOMPARE(*s.workCost(), 200.0);
    QCOMPARE(s.totalCost(), 345.0);
    QVERIFY(!s.isEmpty());
    s.outQty = 0.0;
    QVERIFY(!s.unitCost());
    s.outQty = 100.0;
    QCOMPARE(*s.unitCost(), 3.45); // no markup before the last section
}

void tst_InvObj::unitCostOfTheLastSectionAddsMarkup_data() {
    QTest::addColumn<double>("markup");
    QTest::addColumn<double>("unit");
    QTest::newRow("default markup") << TInvObj::DefaultMarkup << 3.02;
    QTest::newRow("markup 0") << 0.0 << 2.5;
}

void tst_InvObj::unitCostOfTheLastSectionAddsMarkup() {
    QFETCH(double, markup);
    QFETCH(double, unit);
    TInvObj inv;
    inv.markup = markup;
    TLineObj& cutting = inv.sections[3];
    cutting.rawCost = 1000.0;
    cutting.outQty = 400.0;
    QCOMPARE(cutting.totalCost(), 1000.0);
    QVERIFY(same(cutting.unitCost(), unit));
}

// 2 hours of mounting at 300 come to the cutting section whatever it holds, never to the plate-making one.
void tst_InvObj::mountingIsChargedOnceAtTheEnd() {
    TInvObj inv;
    TLineObj& plates = inv.sections[0];
    plates.mountTime = 2.0;
    plates.hourPrice = 300.0;
    QCOMPARE(plates.totalCost(), 0.0);
    QCOMPARE(inv.sections[3].totalCost(), 600.0);
    inv.sections[3].rawCost = 50.0;
    QCOMPARE(inv.sections[3].totalCost(), 650.0);
    QCOMPARE(inv.totalCost(), 650.0);
}

// The lamination section after a printing section that made 1000 at a unit cost of 2: what it takes.
void tst_InvObj::chainHandsOnProducts_data() {
    QTest::addColumn<CostNum>("printed");
    QTest::addColumn<CostNum>("received");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<CostNum>("semiQty");
    QTest::addColumn<CostNum>("semiPrice");
    QTest::newRow("the same quantity")
        << CostNum(1000) << CostNum(1000) << false << CostNum(1000) << CostNum(2);
    QTest::newRow("within 0.05") << CostNum(1000) << CostNum(999.97) << false << CostNum(999.97)
                                 << CostNum(2);
    QTest::newRow("less received spreads the cost")
        << CostNum(1000) << CostNum(900) << false << CostNum(900) << CostNum(2.0 * 1000 / 900);
    QTest::newRow("copied quantities")
        << CostNum(1000) << CostNum(900) << true << CostNum(1000) << CostNum(2);
    QTest::newRow("no output: no unit cost")
        << CostNum(0) << CostNum(900) << false << CostNum(900) << CostNum();
    QTest::newRow("nothing received keeps the price")
        << CostNum(1000) << CostNum(0) << false << CostNum(0) << CostNum(7);
    QTest::newRow("none received spreads into none")
        << CostNum(1000) << CostNum() << false << CostNum() << CostNum();
}

void tst_InvObj::chainHandsOnProducts() {
    QFETCH(CostNum, printed);
    QFETCH(CostNum, received);
    QFETCH(bool, copy);
    QFETCH(CostNum, semiQty);
    QFETCH(CostNum, semiPrice);
    TInvObj inv;
    TLineObj& printing = inv.sections[1];
    printing.rawCost = 2000.0;
    printing.outQty = printed;
    TLineObj& lamination = inv.sections[2];
    lamination.semiQty = received;
    lamination.semiPrice = 7.0;
    lamination.workTime = 1.0; // not empty: pass 2 leaves it
    inv.chain(copy);
    QVERIFY2(same(lamination.semiQty, semiQty), qPrintable(shown(lamination.semiQty)));
    QVERIFY2(same(lamination.semiPrice, semiPrice), qPrintable(shown(lamination.semiPrice)));
    // Its cost without output counts as nothing in what it hands on.
    QCOMPARE(lamination.rawTotal(), F(lamination.semiCost()));
}

// Both middle sections empty: the lamination section first takes the plate-making section's output, then the
// cutting section takes the empty printing section's (none), and the middle sections hold nothing.
void tst_InvObj::emptyMiddleSectionsAreBypassed() {
    TInvObj inv;
    TLineObj& plates = inv.sections[0];
    plates.rawCost = 90.0;
    plates.outQty = 3.0;
    inv.sections[3].workTime = 2.0;
    inv.chain(false);
    for (int i : {1, 2}) {
        QVERIFY(!inv.sections[i].semiQty);
        QVERIFY(!inv.sections[i].semiPrice);
    }
    QVERIFY(!inv.sections[3].semiQty);
    QVERIFY(!inv.sections[3].semiPrice);
    QCOMPARE(inv.sections[3].rawTotal(), 0.0);
}

// The markup: a stored tariff replaces 0.52, 0 included; none keeps it.
void tst_InvObj::loadAsksTheServer_data() {
    QTest::addColumn<Value>("markupTariff");
    QTest::addColumn<double>("markup");
    QTest::newRow("no tariff") << Value() << 0.52;
    QTest::newRow("tariff 0") << Value(0.0) << 0.0;
    QTest::newRow("tariff 0.6") << Value(0.6) << 0.6;
}

void tst_InvObj::loadAsksTheServer() {
    QFETCH(Value, markupTariff);
    QFETCH(double, markup);
    test::ScriptedConnection c;
    c.answer(names::method::GetINV_Form, markupTariff);
    const qint64 mn[] = {31, 32, 33, 34};
    for (int i = 0; i < TInvObj::SectionCount; ++i) {
        // The printing section's second manufacture is the plate-making section's: not asked again.
        c.answer(names::method::Inv_GetMN, Value(mn[i]));
        c.answer(names::method::INV_LinesPrice, Value(1),
                 {Value::unassigned(), Value::unassigned(), Value(100 + i),
                  i == 2 ? Value() : Value(10.0 * (i + 1))});
    }
    TInvObj inv;
    inv.load(c);
    QVERIFY(c.exhausted());
    QCOMPARE(inv.markup, markup);
    QCOMPARE(c.calls().first().args, (QVector<Value>{Value(24), Value(-13)}));
    QVector<Value> codes;
    for (const auto& call : c.calls())
        if (call.method == QString(names::method::Inv_GetMN))
            codes += call.args;
    QCOMPARE(codes, (QVector<Value>{Value(23), Value(19), Value(18), Value(21)}));
    QStringList got;
    for (const TLineObj& s : inv.sections)
        got << QStringLiteral("%1 %2/%3 line %4 at %5")
                   .arg(s.sectionCaption)
                   .arg(s.mnId)
                   .arg(s.mnId2)
                   .arg(s.lineId)
                   .arg(shown(s.hourPrice));
    QCOMPARE(got,
             (QStringList{"№ 1 Формный уч. 31/0 line 100 at 10", "№ 2 Уч. Печати 32/31 line 101 at 20",
                          "№ 3 Уч. Ламинир. 33/0 line 102 at none", "№ 4 Уч. Резки 34/0 line 103 at 40"}));
    TInvObj plan;
    plan.takeSetup(inv);
    for (int i = 0; i < TInvObj::SectionCount; ++i) {
        QCOMPARE(plan.sections[i].mnId, inv.sections[i].mnId);
        QCOMPARE(plan.sections[i].lineId, inv.sections[i].lineId);
        QVERIFY(same(plan.sections[i].hourPrice, inv.sections[i].hourPrice));
        QVERIFY(!plan.sections[i].outQty);
    }
    QCOMPARE(plan.markup, markup);
    QCOMPARE(c.calls()[2].method, QString(names::method::INV_LinesPrice));
    QCOMPARE(c.calls()[2].args.mid(0, 2), (QVector<Value>{Value(1), Value(43)}));
}

// A section whose line the server does not know cannot be costed: the model says so.
void tst_InvObj::loadWithoutLineFails() {
    test::ScriptedConnection c;
    c.answer(names::method::GetINV_Form, Value());
    c.answer(names::method::Inv_GetMN, Value(31));
    c.answer(names::method::INV_LinesPrice, Value(0),
             {Value::unassigned(), Value::unassigned(), Value(), Value()});
    TInvObj inv;
    try {
        inv.load(c);
        QFAIL("no error");
    } catch (const Error& e) {
        QCOMPARE(e.message(), QStringLiteral("Не задана производственная линия участка «№ 1 Формный уч.»"));
    }
}

RAVEL_TEST_GUILESS_MAIN(tst_InvObj)

} // namespace tst_invobj

#include "tst_invobj.moc"
