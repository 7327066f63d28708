/*
 * Checks what the profit reports and the last-shipments list ask the server for, and the records
 * they hand on to a drill-down or a settlements window, without opening any window. Where a read
 * is expected, the test first scripts an empty packet for the provider, then calls load() and
 * compares the recorded parameters as text. The remaining tests call the models and PrfKinds
 * directly with small values: kind flags, node identities, totals, icons and shades. Cases come
 * from data tables, and a case that expects no read stops before the recorded parameters are
 * touched.
 */
#include "common/Names.h"
#include "costing/profit/model/LastBayModel.h"
#include "costing/profit/model/PrfKinds.h"
#include "costing/profit/model/PrfReportModel.h"
#include "costing/profit/model/PrfTexts.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_prfmodels {

using namespace ravel;
using ravel::test::ScriptedSession;

using Kind = PrfReportModel::Kind;

// Turns a sent parameter into text so that a table row can list a whole request as strings. Null
// becomes "-", which keeps it apart from an empty string.
QString prfSent(const Params& ps, const char* name) {
    const Value v = paramValue(ps, QString::fromLatin1(name));
    if (v.isNull())
        return QStringLiteral("-");
    // Milliseconds are part of the format because an end of day sent as 23:59:59.000 must not pass
    // for 23:59:59.999.
    if (v.kind() == Value::Kind::DateTime)
        return v.toDateTime().toQDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"));
    return v.toVariant().toString();
}

// Describes four columns and adds no records, enough for a load whose request is the thing under
// test. The leaf argument names the key column, id_ContrAgent or id_Goods, so it has to suit the
// provider being scripted.
DataPacket prfEmpty(const char* leaf) {
    DataPacket p;
    p.fields = {FieldDef{QStringLiteral("ID"), FieldType::Integer, 0, 0},
                FieldDef{QString::fromLatin1(leaf), FieldType::Integer, 0, 0},
                FieldDef{QStringLiteral("InvSumm"), FieldType::Float, 0, 0},
                FieldDef{QStringLiteral("RealWareProff"), FieldType::Float, 0, 0}};
    return p;
}

// QtTest finds the slots by name and runs a test once for each row of the slot with the same name
// plus _data, so the two must be renamed together. drillDownRecord and settlementsPeriod have no
// table and run once.
class tst_PrfModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void kindsDialogRule_data();
    void kindsDialogRule();
    void reportRequest_data();
    void reportRequest();
    void turnover_data();
    void turnover();
    void nodeIdentity_data();
    void nodeIdentity();
    void drillDownRecord();
    void settlementsPeriod();
    void nodeLook_data();
    void nodeLook();
    void lastShipmentsRequest_data();
    void lastShipmentsRequest();
};

// Would catch OK passing with nothing ticked, a box written into another kind, or the ware drill-down still
// asking for no kind (which lists nothing).
void tst_PrfModels::kindsDialogRule_data() {
    QTest::addColumn<QVector<bool>>("boxes"); // record order: ware, finance, offset, rate; profit then costs
    QTest::addColumn<QString>("refusal");
    QTest::newRow("none ticked") << QVector<bool>(8, false) << prftext::NoKindChosen;
    // The single tick is the last one, CurLoss, so a check that looked at profit kinds alone would
    // refuse this row.
    QTest::newRow("one suffices") << QVector<bool>{false, false, false, false, false, false, false, true}
                                  << QString();
    QTest::newRow("every one, as the dialog opens") << QVector<bool>(8, true) << QString();
    QTest::newRow("offsets only") << QVector<bool>{false, false, false, false, true, true, false, false}
                                  << QString();
}

void tst_PrfModels::kindsDialogRule() {
    QFETCH(QVector<bool>, boxes);
    QFETCH(QString, refusal);
    PrfKinds::Flags f{};
    // The copy runs to the end of boxes without checking the room in f, and the loop below indexes
    // eight boxes, so every row must supply exactly eight values.
    std::copy(boxes.begin(), boxes.end(), f.begin());
    QCOMPARE(PrfKinds::check(f), refusal);
    TPL_DetailData d;
    d.WareProff = !boxes[0]; // what the record held is overwritten, an unticked box too
    PrfKinds::apply(f, d);
    // Listed in the order of the boxes column, so that index i means the same kind in both.
    // Reading the members directly, not through of(), shows a swapped pair that apply() and of()
    // might share.
    const bool members[] = {d.WareProff, d.WareLoss, d.FinProff, d.FinLoss,
                            d.OffProff,  d.OffLoss,  d.CurProff, d.CurLoss};
    for (int i = 0; i < 8; ++i)
        QCOMPARE(members[i], boxes[i]);
    QCOMPARE(PrfKinds::of(d), f);
    PrfKinds::wareKinds(d);
    // wareKinds() must also clear what apply() just set: after the row with all eight ticked, only
    // the two ware flags remain. The extra parentheses stop the macro from splitting the braced
    // list at its commas.
    QCOMPARE(PrfKinds::of(d), (PrfKinds::Flags{true, true, false, false, false, false, false, false}));
}

void tst_PrfModels::reportRequest_data() {
    // QFETCH needs the same type that addColumn registered, so the kind travels as int and is cast
    // back to Kind in the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("business");
    QTest::addColumn<bool>("fromOn");
    QTest::addColumn<QString>("oper");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QStringList>("sent"); // business, from, to, operation, only non-zero, user
    QTest::addColumn<QVariant>("shown");
    const QString from = "10.02.2024 00:00:00.000", to = "12.03.2024 23:59:59.999";
    QTest::newRow("from the menu: no business, nothing read")
        << int(Kind::Counterparty) << QVariant() << false << "" << false << QStringList{} << QVariant();
    // Neither a Null business nor -1 causes a read when the operation text is blank, but load()
    // hands each back as it was given, so the two stay distinct.
    QTest::newRow("no business chosen")
        << int(Kind::Counterparty) << QVariant(-1) << false << "" << false << QStringList{} << QVariant(-1);
    QTest::newRow("a business, start off") << int(Kind::Counterparty) << QVariant(3) << false << "" << true
                                           << QStringList{"3", "-", to, "-", "true", "7"} << QVariant(3);
    QTest::newRow("a business, start on") << int(Kind::Counterparty) << QVariant(3) << true << "" << true
                                          << QStringList{"3", from, to, "-", "true", "7"} << QVariant(3);
    // The number is taken out of the text, "ТД-15" giving 15. Business 3 is still sent with it,
    // although load() returns -1 for the chooser.
    QTest::newRow("an operation number: the chooser shows none")
        << int(Kind::Counterparty) << QVariant(3) << false << "ТД-15" << true
        << QStringList{"3", "-", to, "15", "true", "7"} << QVariant(-1);
    QTest::newRow("an operation number without a business")
        << int(Kind::Ware) << QVariant() << false << " 42 " << true
        << QStringList{"-", "-", to, "42", "true", "-"} << QVariant(-1);
    // Text without digits still counts as an operation entered, so the report is read even with
    // business -1. Sending -1 as the operation keeps it from turning into a Null, which is what a
    // blank text sends.
    QTest::newRow("a number that names nothing sends -1")
        << int(Kind::Ware) << QVariant(-1) << false << "абв" << true
        << QStringList{"-1", "-", to, "-1", "true", "-"} << QVariant(-1);
}

// Would catch a report read without a business, a start sent while its box is off, an end not at the day's
// end, the operation number not parsed, or the ware report sending a user.
void tst_PrfModels::reportRequest() {
    QFETCH(int, kind);
    QFETCH(QVariant, business);
    QFETCH(bool, fromOn);
    QFETCH(QString, oper);
    QFETCH(bool, opened);
    QFETCH(QStringList, sent);
    QFETCH(QVariant, shown);
    // The 7 is the session's user, expected back in @id_User by the counterparty rows. The ware
    // rows expect Null there.
    ScriptedSession s(7);
    const Kind k = Kind(kind);
    const QString provider =
        k == Kind::Counterparty ? names::provider::dsCAPrfLoss : names::provider::dsWarePrfLoss;
    if (opened)
        s.server.rows(provider, prfEmpty(k == Kind::Counterparty ? "id_ContrAgent" : "id_Goods"));
    PrfReportModel model(s.session, k);
    // The start date is passed in every case, and fromOn alone decides whether it is sent:
    // 10.02.2024 at midnight when on, Null when off. The end, 12.03.2024, is stretched to the last
    // millisecond of its day.
    const Value got = model.load(Value::fromVariant(business),
                                 {QDate(2024, 2, 10), fromOn, QDate(2024, 3, 12)}, oper, true);
    QCOMPARE(got.toVariant(), shown);
    QCOMPARE(s.server.opened().size(), opened ? 1 : 0);
    if (!opened)
        return;
    const Params& p = s.server.openedParams().first();
    QCOMPARE((QStringList{prfSent(p, "@id_business"), prfSent(p, "@DateFrom"), prfSent(p, "@DateTo"),
                          prfSent(p, "@id_Oper"), prfSent(p, "@OnlyNotZerro"), prfSent(p, "@id_User")}),
             sent);
}

void tst_PrfModels::turnover_data() {
    QTest::addColumn<QVariant>("inv");
    QTest::addColumn<QVariant>("profit");
    QTest::addColumn<double>("total");
    // The total is cost plus profit with Null counted as zero: 800 + 200 = 1000, and a loss lowers
    // it, 120 - 40 = 80.
    QTest::newRow("cost and profit") << QVariant(800.0) << QVariant(200.0) << 1000.0;
    QTest::newRow("no cost") << QVariant() << QVariant(200.0) << 200.0;
    QTest::newRow("a loss") << QVariant(120.0) << QVariant(-40.0) << 80.0;
    QTest::newRow("nothing") << QVariant() << QVariant() << 0.0;
}

void tst_PrfModels::turnover() {
    QFETCH(QVariant, inv);
    QFETCH(QVariant, profit);
    QFETCH(double, total);
    QCOMPARE(PrfReportModel::totalS(Value::fromVariant(inv), Value::fromVariant(profit)).toDouble(), total);
}

// Would catch a group's -1 kept as an identity (every top row would match it) or an empty leaf matching.
void tst_PrfModels::nodeIdentity_data() {
    QTest::addColumn<bool>("hasNode");
    QTest::addColumn<QVariant>("leaf");
    QTest::addColumn<QVariant>("group");
    QTest::addColumn<qint64>("keptLeaf");
    QTest::addColumn<qint64>("keptGroup");
    // In the expected columns -13 marks an identity that is not kept: a Null leaf, a group of -1,
    // or both when there is no node.
    QTest::newRow("a counterparty in a group")
        << true << QVariant(9562) << QVariant(4) << qint64(9562) << qint64(4);
    QTest::newRow("a group row") << true << QVariant() << QVariant(4) << qint64(-13) << qint64(4);
    QTest::newRow("a top row") << true << QVariant(9561) << QVariant(-1) << qint64(9561) << qint64(-13);
    QTest::newRow("no node") << false << QVariant(9561) << QVariant(4) << qint64(-13) << qint64(-13);
}

void tst_PrfModels::nodeIdentity() {
    QFETCH(bool, hasNode);
    QFETCH(QVariant, leaf);
    QFETCH(QVariant, group);
    QFETCH(qint64, keptLeaf);
    QFETCH(qint64, keptGroup);
    ScriptedSession s(7);
    PrfReportModel model(s.session, Kind::Counterparty);
    const PrfReportModel::NodeIds ids =
        model.idsOf(hasNode, Value::fromVariant(leaf), Value::fromVariant(group));
    QCOMPARE(ids.leaf, keptLeaf);
    QCOMPARE(ids.group, keptGroup);
    // A node must be found again by its own values. The top row is kept as leaf 9561 and group
    // -13, so it matches through its leaf although its group value is -1. With no node both ids
    // are -13 and nothing matches, hence the comparison with hasNode.
    QCOMPARE(PrfReportModel::matches(ids, Value::fromVariant(leaf), Value::fromVariant(group)), hasNode);
    QVERIFY(!PrfReportModel::matches(ids, Value(), Value(-1)));
}

// Would catch the ware drill-down sending no kind, the counterparty drill-down losing the report's period or
// operation, or a business of none sent as Null.
void tst_PrfModels::drillDownRecord() {
    ScriptedSession s(7);
    s.server.rows(names::provider::dsCAPrfLoss, prfEmpty("id_ContrAgent"));
    PrfReportModel ca(s.session, Kind::Counterparty);
    const PrfPeriod period{QDate(2024, 3, 1), true, QDate(2024, 3, 31)};
    // The load has to come before detailData(), which is not given the operation number: the 15
    // checked below is what the model remembers from this call.
    ca.load(Value(3), period, QStringLiteral("15"), true);
    TPL_DetailData d = ca.detailData(Value(3), Value(9562), period);
    QCOMPARE(d.id_business, 3);
    QCOMPARE(d.id_Oper.toInt(), 15);
    QCOMPARE(d.id_ContrAgent.toInt(), 9562);
    QVERIFY(d.id_Goods.isNull());
    // QDateTime equality compares instants, so the expected value is built in UTC. A local time
    // would miss by the machine's offset.
    QCOMPARE(d.DateFrom.toDateTime().toQDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC));
    QCOMPARE(d.Date.toDateTime().toQDateTime(),
             QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59, 999), Qt::UTC));
    QCOMPARE(PrfKinds::of(d), PrfKinds::Flags{}); // the dialog asks
    QVERIFY(ca.asksKinds());
    // With the start switched off, DateFrom stays Null although 1 March is passed, and a Null
    // business becomes -1.
    d = ca.detailData(Value(), Value(9562), {QDate(2024, 3, 1), false, QDate(2024, 3, 31)});
    QCOMPARE(d.id_business, -1);
    QVERIFY(d.DateFrom.isNull());

    // This model is never loaded, so the ware record has to come from the arguments alone.
    PrfReportModel ware(s.session, Kind::Ware);
    d = ware.detailData(Value(3), Value(9581), period);
    QVERIFY(!ware.asksKinds());
    QCOMPARE(d.id_Goods.toInt(), 9581);
    // The ware record leaves both dates Null even though detailData() is given the same period as
    // above.
    QVERIFY(d.id_ContrAgent.isNull() && d.Date.isNull() && d.DateFrom.isNull());
    QCOMPARE(PrfKinds::of(d), (PrfKinds::Flags{true, true, false, false, false, false, false, false}));
}

// The counterparty's settlements open on the start date, for one day, also when the start is switched off.
void tst_PrfModels::settlementsPeriod() {
    const TParamBlnc p = PrfReportModel::balanceParams(Value(9562), QDate(2024, 3, 1));
    QCOMPARE(p.id_ContrAgent.toInt(), 9562);
    QVERIFY(p.id_business.isNull());
    QCOMPARE(p.DateFrom.toDateTime().toQDateTime().date(), QDate(2024, 3, 1));
    // The end is the day after the start, 1 March giving 2 March. Only the dates are compared, not
    // the times.
    QCOMPARE(p.DateTo.toDateTime().toQDateTime().date(), QDate(2024, 3, 2));
    const Value last(DateTime::fromDate(2024, 3, 14, 12));
    const TParamBlnc day = LastBayModel::balanceParams(Value(9562), last);
    // Here both ends equal the value passed in, unlike the report's settlements, which end a day
    // later.
    QCOMPARE(day.DateFrom, last);
    QCOMPARE(day.DateTo, last);
}

void tst_PrfModels::nodeLook_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("leaf");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("shade");
    QTest::newRow("counterparty report, a top group")
        << int(Kind::Counterparty) << 0 << false << -1 << int(PrfReportModel::Shade::Root);
    QTest::newRow("counterparty report, a counterparty below")
        << int(Kind::Counterparty) << 2 << true << 0 << int(PrfReportModel::Shade::Group);
    QTest::newRow("counterparty report, a subgroup")
        << int(Kind::Counterparty) << 1 << false << 1 << int(PrfReportModel::Shade::Group);
    QTest::newRow("ware report, a top category")
        << int(Kind::Ware) << 0 << false << 3 << int(PrfReportModel::Shade::Root);
    // nodeShade() gets the level and not the leaf flag, so at level 1 the report itself decides:
    // Group for counterparties, None for wares. The icon also depends on the leaf flag, and a leaf
    // has icon 0 in both reports.
    QTest::newRow("ware report, a ware")
        << int(Kind::Ware) << 1 << true << 0 << int(PrfReportModel::Shade::None);
}

void tst_PrfModels::nodeLook() {
    QFETCH(int, kind);
    QFETCH(int, level);
    QFETCH(bool, leaf);
    QFETCH(int, icon);
    QFETCH(int, shade);
    ScriptedSession s(7);
    PrfReportModel model(s.session, Kind(kind));
    QCOMPARE(model.nodeIcon(level, leaf), icon);
    QCOMPARE(int(model.nodeShade(level)), shade);
}

void tst_PrfModels::lastShipmentsRequest_data() {
    QTest::addColumn<QVariant>("business");
    QTest::addColumn<bool>("opened");
    QTest::newRow("from the menu: nothing read") << QVariant() << false;
    // Unlike the profit reports, this list is read for -1 too, and only a Null business skips the
    // read.
    QTest::newRow("no business chosen is read") << QVariant(-1) << true;
    QTest::newRow("a business") << QVariant(3) << true;
}

void tst_PrfModels::lastShipmentsRequest() {
    QFETCH(QVariant, business);
    QFETCH(bool, opened);
    ScriptedSession s(7);
    if (opened)
        s.server.rows(names::provider::dsCAByDateLastBay, prfEmpty("id_ContrAgent"));
    LastBayModel model(s.session);
    model.load(Value::fromVariant(business), QDate(2024, 3, 1), QDate(2024, 3, 31));
    QCOMPARE(s.server.opened().size(), opened ? 1 : 0);
    if (!opened)
        return;
    const Params& p = s.server.openedParams().first();
    // load() takes no start switch here, so DateFrom is expected in both cases that read, at
    // midnight of the first day. The business text comes from the row, giving "-1" or "3".
    QCOMPARE((QStringList{prfSent(p, "@id_business"), prfSent(p, "@DateFrom"), prfSent(p, "@DateTo"),
                          prfSent(p, "@id_User")}),
             (QStringList{business.toString(), "01.03.2024 00:00:00.000", "31.03.2024 23:59:59.999", "7"}));
}

RAVEL_TEST_GUILESS_MAIN(tst_PrfModels)

} // namespace tst_prfmodels

#include "tst_prfmodels.moc"
