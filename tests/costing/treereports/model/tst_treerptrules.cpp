/*
 * Checks the rules behind the tree reports: calculated fields, month bands, shortfalls, red rows,
 * remembered rows and the parameters a load sends. Tests of loaded data script a provider's reply
 * in a ScriptedSession, load a TreeRptModel over it and read the outcome from its rows or from
 * what the scripted server recorded. The reply has to be scripted before the load. Band, colour
 * and key rules are called on TreeRptRules directly and need no session. The packet builders at
 * the top fix the column order and the tree keys that the loaded rows rely on.
 */
#include "common/Names.h"
#include "costing/treereports/model/TreeRptModel.h"
#include "costing/treereports/model/TreeRptRules.h"
#include "platform/data/Field.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_treerptrules {

using namespace ravel;
using ravel::test::ScriptedSession;

// Float is the default because figures make up the bulk of the columns; a String column passes its
// size as well.
FieldDef rptField(const char* name, FieldType t = FieldType::Float, int size = 0) {
    return FieldDef{QString::fromLatin1(name), t, size, 0};
}

// One ware row of "dsWPrft" with the figures the calculated fields read.
DataPacket profitRow(const Value& cost, const Value& profit, const Value& prjInv, const Value& prjProfit,
                     const Value& amount) {
    DataPacket p;
    p.fields = {rptField("id_Ctg_Goods", FieldType::Integer),
                rptField("id_BaseCtg_Goods", FieldType::Integer),
                rptField("id_Goods", FieldType::Integer),
                rptField("Name", FieldType::String, 255),
                rptField("InvSumm"),
                rptField("RealWareProff"),
                rptField("Prj_Inv"),
                rptField("Prj_WareProff"),
                rptField("AmountOper2")};
    // Values go in by position, so their order must follow the field list above. The -1 marks a
    // ware row: its parent category 5 stands in id_BaseCtg_Goods and the ware's own id 7 in
    // id_Goods.
    p.rows.push_back(
        {Value(-1), Value(5), Value(7), Value("Сахар"), cost, profit, prjInv, prjProfit, amount});
    return p;
}

// Material rows of "dsRPT_RR": the category, then a material.
DataPacket materialRows(const Value& stock, const Value& avg, const Value& price) {
    DataPacket p;
    p.fields = {rptField("id_Ctg_Goods", FieldType::Integer),
                rptField("id_BaseCtg_Goods", FieldType::Integer),
                rptField("id_Goods", FieldType::Integer),
                rptField("Name", FieldType::String, 255),
                rptField("AvgTotal"),
                rptField("Avg_Amount"),
                rptField("Avg_Price")};
    // The category carries its own id and no parent or ware, and it holds the same figures as the
    // material below. A shortfall missing here can therefore only come from the kind of row, not
    // from its numbers.
    p.rows.push_back({Value(5), Value(), Value(), Value("Клей"), avg, stock, price});
    p.rows.push_back({Value(-1), Value(5), Value(7), Value("Клей ПВА"), avg, stock, price});
    return p;
}

// Keeps an empty value ("-") apart from a zero ("0"), a difference several expected texts depend
// on. Ten significant digits hide binary rounding noise.
QString shown(const Value& v) {
    return v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble(), 'g', 10);
}

// The stock date lies before the period on purpose, so that a load which moved it into the period
// would show in the parameters sent.
TreeRptRequest request(const Value& business) {
    TreeRptRequest r;
    r.business = business;
    r.from = QDate(2024, 3, 15);
    r.to = QDate(2024, 5, 10);
    r.stockDate = QDate(2024, 2, 1);
    return r;
}

// Qt Test runs each slot once for every row of the "_data" slot of the same name. Since the class
// is declared in a source file, the moc output has to be included at the end.
class tst_TreeRptRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void profitabilityFields_data();
    void profitabilityFields();
    void monthBands_data();
    void monthBands();
    void periodSumAddsAllEighteenMonths();
    void shortfall_data();
    void shortfall();
    void redRows_data();
    void redRows();
    void rememberedKeys();
    void parametersAsSent_data();
    void parametersAsSent();
    void noBusinessReadsNothing();
};

void tst_TreeRptRules::profitabilityFields_data() {
    QTest::addColumn<Value>("cost");
    QTest::addColumn<Value>("profit");
    QTest::addColumn<Value>("prjInv");
    QTest::addColumn<Value>("prjProfit");
    QTest::addColumn<Value>("amount");
    QTest::addColumn<QString>("expected"); // TotalS / Delta / AvgInv / AvgInv_Prj
    // 2000 + 850 = 2850 turnover; 850 - 1050 = -200 against the order; 2000 / 40 = 50 and 1800 /
    // 40 = 45 per unit.
    QTest::newRow("all figures") << Value(2000.0) << Value(850.0) << Value(1800.0) << Value(1050.0)
                                 << Value(40.0) << "2850/-200/50/45";
    // Only the difference needs the order to exist. The order's average still comes out as 0,
    // since an empty order cost counts as zero: 0 / 10.
    QTest::newRow("no order: the difference stays empty")
        << Value(300.0) << Value(-100.0) << Value() << Value() << Value(10.0) << "200/-/30/0";
    QTest::newRow("nothing shipped: no averages")
        << Value(0.0) << Value(0.0) << Value(10.0) << Value(5.0) << Value(0.0) << "0/-5/-/-";
    // The order profit is 0 here, not empty, so the difference is 0 - 0 = 0 rather than "-". An
    // empty quantity gives no averages, just as a zero one does.
    QTest::newRow("empty figures count as zero")
        << Value() << Value() << Value() << Value(0.0) << Value() << "0/0/-/-";
}

// Would catch a difference made against a missing order (shown as the whole profit), an average divided by
// a zero quantity, or an empty cost read as no turnover at all.
void tst_TreeRptRules::profitabilityFields() {
    QFETCH(Value, cost);
    QFETCH(Value, profit);
    QFETCH(Value, prjInv);
    QFETCH(Value, prjProfit);
    QFETCH(Value, amount);
    QFETCH(QString, expected);
    // The number is the session's user id, the one that parametersAsSent expects to find in
    // "@id_User".
    ScriptedSession s(7);
    s.server.rows(names::provider::dsWPrft, profitRow(cost, profit, prjInv, prjProfit, amount));
    TreeRptModel m(s.session, TreeRptKind::InvPrft);
    QVERIFY(m.load(request(Value(1))));
    // Reads the row the cursor stands on after the load; the packet has just one.
    const auto f = [&](const char* n) { return shown(m.rows().findField(QLatin1String(n))->value()); };
    QCOMPARE(QStringList({f("TotalS"), f("Delta"), f("AvgInv"), f("AvgInv_Prj")}).join('/'), expected);
}

void tst_TreeRptRules::monthBands_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("visible");
    // "first" and "last" are the captions at both ends of the full set of 18, shown or not. With a
    // start in March 2024 the last is 17 months on, August 2025.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("15 March to 10 May") << QDate(2024, 3, 15) << QDate(2024, 5, 10)
                                        << QStringList{"03.2024", "04.2024", "05.2024"} << "03.2024"
                                        << "08.2025";
    QStringList eighteen;
    // i / 12 carries into the next year: i = 11 gives 12.2023, i = 12 gives 01.2024 and i = 17
    // gives 06.2024.
    for (int i = 0; i < 18; ++i)
        eighteen << QDate(2023, 1 + i % 12, 1).addYears(i / 12).toString("MM.yyyy");
    QTest::newRow("24 months: the first 18")
        << QDate(2023, 1, 20) << QDate(2024, 12, 31) << eighteen << "01.2023"
        << "06.2024";
    QTest::newRow("one day") << QDate(2024, 2, 29) << QDate(2024, 2, 29) << QStringList{"02.2024"}
                             << "02.2024"
                             << "07.2025";
    // The bands are still counted from the start's month; they are merely all hidden.
    QTest::newRow("the end before the start")
        << QDate(2024, 5, 1) << QDate(2024, 3, 31) << QStringList{} << "05.2024"
        << "10.2025";
    QTest::newRow("across a year's end")
        << QDate(2024, 12, 31) << QDate(2025, 1, 1) << QStringList{"12.2024", "01.2025"} << "12.2024"
        << "05.2026";
}

// Would catch a band counted from the start's day instead of its month, the month of the end left out,
// more than 18 bands, or bands shown past the end's month.
void tst_TreeRptRules::monthBands() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, visible);
    QFETCH(QString, first);
    QFETCH(QString, last);
    const QVector<MonthBand> bands = TreeRptRules::monthBands(from, to);
    // A failed QCOMPARE leaves the function, so first() and last() below are not reached with an
    // empty list.
    QCOMPARE(bands.size(), 18);
    QStringList shownBands;
    for (const MonthBand& b : bands)
        if (b.visible)
            shownBands << b.caption;
    QCOMPARE(shownBands, visible);
    QCOMPARE(bands.first().caption, first);
    QCOMPARE(bands.last().caption, last);
}

// "Сумма за период" adds every month's sum whatever the period: a month beyond the shown bands still counts,
// an empty month counts 0.
void tst_TreeRptRules::periodSumAddsAllEighteenMonths() {
    DataPacket p;
    p.fields = {rptField("ID", FieldType::AutoInc), rptField("id_CAGroup", FieldType::Integer),
                rptField("Name", FieldType::String, 255)};
    Row row{Value(1), Value(), Value("Покупатель")};
    for (int n = 0; n < 18; ++n) {
        // Each turn adds one field and one value, which keeps the row as long as the field list
        // after the three leading columns.
        p.fields.append(FieldDef{TreeRptRules::monthField(n, "_CRN_OperSum"), FieldType::Float, 0, 0});
        row << (n == 4 ? Value() : Value(double(n + 1)));
    }
    p.rows.push_back(row);
    ScriptedSession s(7);
    s.server.rows(names::provider::dsCA_W, p);
    TreeRptModel m(s.session, TreeRptKind::CA_W);
    QVERIFY(m.load(request(Value(1))));
    // 1 + 2 + ... + 18 = 171, less the 5 of the month left empty at n = 4. The requested period
    // spans three months, so summing those alone would give 1 + 2 + 3 = 6.
    QCOMPARE(m.rows().findField("SSS")->value().toDouble(), 171.0 - 5.0);
}

void tst_TreeRptRules::shortfall_data() {
    QTest::addColumn<Value>("stock");
    QTest::addColumn<Value>("avg");
    QTest::addColumn<Value>("price");
    QTest::addColumn<QString>("material"); // D_Amount / D_Summ
    // 10 - 3 = 7 missing, and 7 x 2.5 = 17.5 to buy them.
    QTest::newRow("stock of 3 against a month of 10 at 2.5")
        << Value(3.0) << Value(10.0) << Value(2.5) << "7/17.5";
    // Stock that just covers the month leaves both fields empty, not zero.
    QTest::newRow("stock equal to the month") << Value(10.0) << Value(10.0) << Value(2.5) << "-/-";
    QTest::newRow("stock above the month") << Value(12.0) << Value(10.0) << Value(2.5) << "-/-";
    // Empty stock counts as zero, so 4 - 0 = 4 is missing. An empty price makes the sum 0, not
    // empty.
    QTest::newRow("no stock and no price") << Value() << Value(4.0) << Value() << "4/0";
    // A negative stock adds to the need: 4 - (-2) = 6.
    QTest::newRow("negative stock") << Value(-2.0) << Value(4.0) << Value(1.0) << "6/6";
}

// Would catch a shortfall on a category row, on a material that holds enough, or a value from the missing
// quantity before it was stored.
void tst_TreeRptRules::shortfall() {
    QFETCH(Value, stock);
    QFETCH(Value, avg);
    QFETCH(Value, price);
    QFETCH(QString, material);
    ScriptedSession s(7);
    s.server.rows(names::provider::dsRPT_RR, materialRows(stock, avg, price));
    TreeRptModel m(s.session, TreeRptKind::PL_RR);
    // This kind loads without a business, unlike PL_W in noBusinessReadsNothing.
    QVERIFY(m.load(request(Value())));
    ClientDataSet& ds = m.rows();
    ds.first();
    QVERIFY(ds.findField("D_Amount")->value().isNull());
    QVERIFY(ds.findField("D_Summ")->value().isNull());
    ds.next();
    QCOMPARE(shown(ds.findField("D_Amount")->value()) + "/" + shown(ds.findField("D_Summ")->value()),
             material);
}

void tst_TreeRptRules::redRows_data() {
    QTest::addColumn<Value>("delta");
    QTest::addColumn<bool>("red");
    // An empty difference is red although it is not below zero, so it must not be read as 0.
    QTest::newRow("empty") << Value() << true;
    QTest::newRow("below zero") << Value(-0.01) << true;
    QTest::newRow("exactly zero") << Value(0.0) << false;
    QTest::newRow("above zero") << Value(3.0) << false;
}

void tst_TreeRptRules::redRows() {
    QFETCH(Value, delta);
    QFETCH(bool, red);
    QCOMPARE(TreeRptRules::redDelta(delta), red);
}

// A ware row is found again by its ware, a category or group row by its own id; the -1 that ware rows carry
// as category must never match another ware row.
void tst_TreeRptRules::rememberedKeys() {
    const MovNodeKeys ware = TreeRptRules::rememberKeys(Value(7), Value(-1));
    QCOMPARE(ware.ware, 7);
    // The -1 is dropped when the keys are taken. Were it kept, ware 8 below would match through
    // its category, as it carries the same -1.
    QCOMPARE(ware.category, MovNodeKeys::None);
    QVERIFY(!ware.matches(Value(8), Value(-1)));
    QVERIFY(ware.matches(Value(7), Value(-1)));
    const MovNodeKeys category = TreeRptRules::rememberKeys(Value(), Value(5));
    QCOMPARE(category.ware, MovNodeKeys::None);
    QVERIFY(category.matches(Value(), Value(5)));
    const MovNodeKeys none = TreeRptRules::rememberKeys(Value(), Value());
    // With nothing remembered, a ware row's -1 must not pass for a match either.
    QVERIFY(!none.matches(Value(), Value(-1)));
}

void tst_TreeRptRules::parametersAsSent_data() {
    // The kind travels as an int and is cast back in the test, so the enum needs no metatype of
    // its own.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("profitability") << int(TreeRptKind::InvPrft)
                                   << QStringList{"@DateFrom=15.03.2024 00:00:00.000",
                                                  "@DateTo=10.05.2024 23:59:59.999",
                                                  "@id_business=1",
                                                  "@id_Oper=",
                                                  "@OnlyNotZerro=1",
                                                  "@IDGoodsList=7,9",
                                                  "@IDGoodsGroupList="};
    QTest::newRow("by counterparty: the user is the session's")
        << int(TreeRptKind::CA_W)
        << QStringList{"@DateFrom=15.03.2024 00:00:00.000",
                       "@DateTo=10.05.2024 23:59:59.999",
                       "@id_business=1",
                       "@id_Oper=",
                       "@OnlyNotZerro=1",
                       "@IDGoodsList=7,9",
                       "@IDGoodsGroupList=",
                       "@IDCAList=3",
                       "@IDCAGroupList=",
                       "@id_User=42"};
    // The stock date stays on 1 February and only gains the end of its day. The chosen wares are
    // not sent for this kind.
    QTest::newRow("materials: the stock date as chosen")
        << int(TreeRptKind::PL_RR)
        << QStringList{"@DateFrom=15.03.2024 00:00:00.000", "@DateTo=10.05.2024 23:59:59.999",
                       "@DateWH=01.02.2024 23:59:59.999"};
    QTest::newRow("average stock") << int(TreeRptKind::WHAvg)
                                   << QStringList{"@DateFrom=15.03.2024 00:00:00.000",
                                                  "@DateTo=10.05.2024 23:59:59.999",
                                                  "@id_business=1",
                                                  "@ShowNull=0",
                                                  "@IDWHList=",
                                                  "@IDWHGroupList=11",
                                                  "@IDGoodsList=7,9",
                                                  "@IDGoodsGroupList="};
}

// Would catch a day bound off by a day, a stock date moved into the period, a list sent as something other
// than the chosen ids, or a user id other than the session's.
void tst_TreeRptRules::parametersAsSent() {
    QFETCH(int, kind);
    QFETCH(QStringList, sent);
    ScriptedSession s(42);
    const TreeRptSpec& spec = TreeRptSpec::of(TreeRptKind(kind));
    // The reply has the profitability columns whatever the kind, because only the parameters sent
    // are examined.
    s.server.rows(spec.provider, profitRow(Value(), Value(), Value(), Value(), Value()));
    TreeRptModel m(s.session, TreeRptKind(kind));
    TreeRptRequest r = request(Value(1));
    r.wares = Value("7,9");
    r.counterparties = Value("3");
    r.warehouseGroups = Value("11");
    QVERIFY(m.load(r));
    QStringList got;
    for (const Param& p : s.server.openedParams().first()) {
        const Value& v = p.value;
        // Milliseconds are printed so that the last instant of a day, 23:59:59.999, can be told
        // from the next midnight.
        const QString text = v.kind() == Value::Kind::DateTime
                                 ? v.toDateTime().toQDateTime().toString("dd.MM.yyyy HH:mm:ss.zzz")
                             : v.kind() == Value::Kind::Boolean ? QString::number(v.toBool())
                                                                : v.toString();
        got << p.name + "=" + text;
    }
    // Comparing whole lists also pins the order of the parameters and catches an extra or missing
    // one.
    QCOMPARE(got, sent);
}

// Opening from the main window sends no business: nothing is read and the rows stay closed.
void tst_TreeRptRules::noBusinessReadsNothing() {
    // Both an empty business and -1 mean that none was chosen. Each gets a fresh session, so the
    // list of opened providers starts empty.
    for (const Value& none : {Value(), Value(-1)}) {
        ScriptedSession s(7);
        TreeRptModel m(s.session, TreeRptKind::PL_W);
        QVERIFY(!m.load(request(none)));
        QVERIFY(s.server.opened().isEmpty());
        QVERIFY(!m.rows().active());
    }
}

RAVEL_TEST_GUILESS_MAIN(tst_TreeRptRules)

} // namespace tst_treerptrules

#include "tst_treerptrules.moc"
