#include "common/Names.h"
#include "costing/categories/model/CRepModel.h"
#include "platform/data/Field.h"
#include "tests/costing/categories/model/CRepPackets.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_crepreportmodel {

using namespace ravel;
using test::crepPacket;

// The report rows as the windows compute and judge them: the second version's derived figures and
// footer copies, the first version's payment-only footers and date text, which rows may be edited or
// drilled into, and what is sent for a period.
class tst_CRepReportModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void secondVersionFigures_data();
    void secondVersionFigures();
    void firstVersionCountsPaymentsOnly_data();
    void firstVersionCountsPaymentsOnly();
    void detailAllowed_data();
    void detailAllowed();
    void categoryActions_data();
    void categoryActions();
    void readingSendsPeriodAndVariant();
    void detailRecordCarriesThePeriodRead();
    void deletionAnswerIsRead();
};

void tst_CRepReportModel::secondVersionFigures_data() {
    QTest::addColumn<Value>("pid");
    QTest::addColumn<Value>("in");
    QTest::addColumn<Value>("out");
    QTest::addColumn<Value>("plan");
    QTest::addColumn<double>("d1");
    QTest::addColumn<double>("dpl");
    QTest::addColumn<bool>("counted"); // the footer copies are set
    QTest::newRow("top-level example")
        << Value() << Value(300.0) << Value(1000.0) << Value(500.0) << 700.0 << 200.0 << true;
    QTest::newRow("same below the top")
        << Value(1) << Value(300.0) << Value(1000.0) << Value(500.0) << 700.0 << 200.0 << false;
    QTest::newRow("no plan") << Value() << Value(0.0) << Value(80.0) << Value() << 80.0 << 80.0 << true;
    QTest::newRow("compensations above costs")
        << Value() << Value(90.0) << Value(40.0) << Value(10.0) << -50.0 << -60.0 << true;
    QTest::newRow("empty figures") << Value() << Value() << Value() << Value() << 0.0 << 0.0 << true;
}

void tst_CRepReportModel::secondVersionFigures() {
    QFETCH(Value, pid);
    QFETCH(Value, in);
    QFETCH(Value, out);
    QFETCH(Value, plan);
    QFETCH(double, d1);
    QFETCH(double, dpl);
    QFETCH(bool, counted);
    test::ScriptedSession s;
    s.server.rows(names::provider::dsCRep,
                  crepPacket({"ID", "PID", "id_Cat", "id_Oper", "Name:s", "S_IN:f", "S_OUT:f", "APlan:f"},
                             {{Value(2), pid, Value(5), Value(), Value("Аренда"), in, out, plan}}));
    CRepModel m(s.session, CRepModel::Version::Second);
    m.setReport(3);
    m.load(QDate(2024, 3, 1), QDate(2024, 3, 31));
    ClientDataSet& ds = m.rows();
    QCOMPARE(ds.fieldByName("D1")->value().toDouble(), d1);
    QCOMPARE(ds.fieldByName("D_PL")->value().toDouble(), dpl);
    QCOMPARE(ds.fieldByName("SS_D1")->value().isNull(), !counted);
    QCOMPARE(ds.fieldByName("SS_PL")->value().isNull(), !counted);
    if (counted) {
        QCOMPARE(ds.fieldByName("SS_D1")->value().toDouble(), d1);
        QCOMPARE(ds.fieldByName("SS_PL")->value().toDouble(), dpl);
        QCOMPARE(ds.fieldByName("SS_IN")->value(), in);
        QCOMPARE(ds.fieldByName("SS_OUT")->value(), out);
        QCOMPARE(ds.fieldByName("SS_APLan")->value(), plan);
    } else {
        QVERIFY(ds.fieldByName("SS_IN")->value().isNull());
        QVERIFY(ds.fieldByName("SS_APLan")->value().isNull());
    }
}

void tst_CRepReportModel::firstVersionCountsPaymentsOnly_data() {
    QTest::addColumn<Value>("pid");
    QTest::addColumn<Value>("category");
    QTest::addColumn<Value>("date");
    QTest::addColumn<bool>("counted");
    QTest::addColumn<QString>("dateText");
    const Value day(DateTime::fromDate(2024, 3, 9, 15, 30));
    QTest::newRow("payment") << Value(1) << Value(5) << day << true << "09.03.2024";
    QTest::newRow("category's own line") << Value() << Value(5) << Value() << false << "";
    QTest::newRow("row under no category") << Value(1) << Value(0) << day << false << "09.03.2024";
    QTest::newRow("payment without a date") << Value(1) << Value(5) << Value() << true << "";
}

void tst_CRepReportModel::firstVersionCountsPaymentsOnly() {
    QFETCH(Value, pid);
    QFETCH(Value, category);
    QFETCH(Value, date);
    QFETCH(bool, counted);
    QFETCH(QString, dateText);
    test::ScriptedSession s;
    s.server.rows(names::provider::dsCRep,
                  crepPacket({"ID", "PID", "id_Cat", "XXX", "id_Oper", "LS:s", "SRub:f", "DateCreate:d",
                              "RateCB:f", "S_USD:f"},
                             {{Value(2), pid, category, Value(1), Value(77), Value("x"), Value(905.0), date,
                               Value(90.5), Value(10.0)}}));
    CRepModel m(s.session, CRepModel::Version::First);
    m.setReport(1);
    m.load(QDate(2024, 3, 1), QDate(2024, 3, 31));
    ClientDataSet& ds = m.rows();
    QCOMPARE(ds.fieldByName("SR_X")->value().isNull(), !counted);
    QCOMPARE(ds.fieldByName("SU_X")->value().isNull(), !counted);
    if (counted) {
        QCOMPARE(ds.fieldByName("SR_X")->value().toDouble(), 905.0);
        QCOMPARE(ds.fieldByName("SU_X")->value().toDouble(), 10.0);
    }
    QCOMPARE(ds.fieldByName("X_DS")->value().toString(), dateText);
}

void tst_CRepReportModel::detailAllowed_data() {
    QTest::addColumn<Value>("category");
    QTest::addColumn<bool>("children");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("leaf category") << Value(5) << false << true;
    QTest::newRow("category with children") << Value(5) << true << false;
    QTest::newRow("rate differences") << Value(-11) << false << true;
    QTest::newRow("undetermined leaf -12") << Value(-12) << false << true;
    QTest::newRow("-13") << Value(-13) << false << true;
    QTest::newRow("-12 with children") << Value(-12) << true << false;
    QTest::newRow("zero") << Value(0) << false << false;
    QTest::newRow("minus one") << Value(-1) << false << false;
    QTest::newRow("-1000 is no row") << Value(-1000) << false << false;
    QTest::newRow("none") << Value() << false << false;
}

void tst_CRepReportModel::detailAllowed() {
    QFETCH(Value, category);
    QFETCH(bool, children);
    QFETCH(bool, allowed);
    QCOMPARE(CRepModel::detailAllowed(category, children), allowed);
}

void tst_CRepReportModel::categoryActions_data() {
    QTest::addColumn<bool>("second");
    QTest::addColumn<Value>("pid");
    QTest::addColumn<Value>("category");
    QTest::addColumn<Value>("oper");
    QTest::addColumn<bool>("category_row");
    QTest::addColumn<bool>("operation_row");
    QTest::newRow("first: category") << false << Value() << Value(5) << Value() << true << false;
    QTest::newRow("first: payment") << false << Value(1) << Value(5) << Value(77) << false << true;
    QTest::newRow("second: top category") << true << Value() << Value(5) << Value() << true << false;
    QTest::newRow("second: subcategory") << true << Value(1) << Value(6) << Value() << true << false;
    QTest::newRow("second: summary") << true << Value() << Value(-12) << Value() << false << false;
    QTest::newRow("second: grouped operation") << true << Value(1) << Value(6) << Value(77) << false << true;
}

void tst_CRepReportModel::categoryActions() {
    QFETCH(bool, second);
    QFETCH(Value, pid);
    QFETCH(Value, category);
    QFETCH(Value, oper);
    QFETCH(bool, category_row);
    QFETCH(bool, operation_row);
    test::ScriptedSession s;
    s.server.rows(names::provider::dsCRep,
                  crepPacket({"ID", "PID", "id_Cat", "id_Oper", "Name:s", "LS:s", "S_IN:f", "S_OUT:f",
                              "APlan:f", "SRub:f", "S_USD:f", "DateCreate:d"},
                             {{Value(2), pid, category, oper, Value(), Value(), Value(), Value(), Value(),
                               Value(), Value(), Value()}}));
    CRepModel m(s.session, second ? CRepModel::Version::Second : CRepModel::Version::First);
    m.load(QDate(2024, 3, 1), QDate(2024, 3, 31));
    QCOMPARE(m.categoryRow(), category_row);
    QCOMPARE(m.operationRow(), operation_row);
}

void tst_CRepReportModel::readingSendsPeriodAndVariant() {
    test::ScriptedSession s;
    s.server.rows(names::provider::dsCRep, crepPacket({"ID", "PID"}, {}));
    s.server.rows(names::provider::dsCRep, crepPacket({"ID", "PID"}, {}));
    CRepModel second(s.session, CRepModel::Version::Second);
    second.setReport(4);
    second.load(QDate(2024, 3, 1), QDate(2024, 3, 31));
    const Params& p = s.server.openedParams().at(0);
    QCOMPARE(paramValue(p, "@DateFrom").toDateTime(), DateTime::fromDate(2024, 3, 1));
    QCOMPARE(paramValue(p, "@DateTo").toDateTime(), DateTime::fromDate(2024, 3, 31, 23, 59, 59, 999));
    QCOMPARE(paramValue(p, "@id_Rep").toInt(), 4);
    QCOMPARE(paramValue(p, "@V").toInt(), 2);
    QCOMPARE(paramValue(p, "@id_X").toInt(), -1);
    // The first version asks for its report's rows alone.
    CRepModel first(s.session, CRepModel::Version::First);
    first.setReport(1);
    first.load(QDate(2024, 3, 1), QDate(2024, 3, 1));
    const Params& q = s.server.openedParams().at(1);
    QVERIFY(paramValue(q, "@V").isNull());
    QCOMPARE(paramValue(q, "@DateTo").toDateTime(), DateTime::fromDate(2024, 3, 1, 23, 59, 59, 999));
}

void tst_CRepReportModel::detailRecordCarriesThePeriodRead() {
    test::ScriptedSession s;
    s.server.rows(names::provider::dsCRep, crepPacket({"ID", "PID"}, {}));
    CRepModel m(s.session, CRepModel::Version::Second);
    m.setReport(3);
    m.load(QDate(2024, 2, 1), QDate(2024, 2, 29));
    const TBlnDetailData d = m.detailRecord(Value(-1000));
    QCOMPARE(d.DateFrom.toDateTime(), DateTime::fromDate(2024, 2, 1));
    QCOMPARE(d.DateTo.toDateTime(), DateTime::fromDate(2024, 2, 29, 23, 59, 59, 999));
    QCOMPARE(d.id_Rep.toInt(), 3);
    QCOMPARE(d.id_X.toInt(), -1000);
}

void tst_CRepReportModel::deletionAnswerIsRead() {
    test::ScriptedSession s;
    s.server.answer(names::method::CustRep_CatDel, Value(1));
    s.server.answer(names::method::CustRep_CatDel, Value(0));
    CRepModel m(s.session, CRepModel::Version::Second);
    QVERIFY(m.deleteCategory(5));
    QVERIFY(!m.deleteCategory(5));
    QCOMPARE(s.server.calls().at(0).args, QVector<Value>{Value(5)});
}

RAVEL_TEST_GUILESS_MAIN(tst_CRepReportModel)

} // namespace tst_crepreportmodel

#include "tst_crepreportmodel.moc"
