#include "archive/frame/ArcColumns.h"
#include "archive/model/ArcAnalizModel.h"
#include "archive/model/ArcModel.h"
#include "archive/model/ArcSummModel.h"
#include "core/TDM.h"
#include "core/model/OptionFlags.h"
#include "platform/data/Field.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/archive/ArcFrameHost.h"
#include "tests/support/DmFixture.h"
#include "tests/support/ShownNumber.h"
#include "tests/support/TestMain.h"

#include <QSignalSpy>
#include <QtTest>

namespace tst_arcmodel {

using namespace ravel;

// The archive model against the demo operations of the trade business (2024): 1 and 2 opening balances (2
// of two lines), 3 a purchase, 4 its payment, 5 a visaed sale of two lines, 6 the buyer's payment, 7 an
// expense, 8 a transfer between own accounts with a mirrored side, 9 an empty operation: twelve rows.

constexpr int AllRows = 12;

int rowsOf(ClientDataSet& ds, qint64 oper) {
    int n = 0;
    for (int row = 0; row < ds.visibleRowCount(); ++row)
        n += ds.valueAt(row, ds.fieldIndex("id_Oper")).toInt() == oper;
    return n;
}

class tst_ArcModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void parametersReachTheProvider();
    void localFilterFollowsTheUserMenu_data();
    void localFilterFollowsTheUserMenu();
    void reopenKeepsThePosition();
    void changedRowsAreFetchedAgainInPlaceOfTheOldOnes();
    void changedOperationLeavingTheParametersGoes();
    void failedFetchOfChangedRowsLeavesTheFrameOnTheRow();
    void messages_data();
    void messages();
    void calculatedFields();
    void analysisGroupSumsEqualTheSumsWindowTotals();
    void analysisShowsTheVisaInWordsAndGroupsByIt();

private:
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<ArcModel> m_model;
};

void tst_ArcModel::init() {
    m_server = std::make_unique<test::TestServer>();
    test::seedOperations(*m_server);
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "admin", "admin"));
    Options() = OptionFlags{};
    m_model = std::make_unique<ArcModel>(*m_dm);
    m_model->SetParams(test::yearOfTrade());
    m_model->Refresh(-1, false);
}

void tst_ArcModel::cleanup() {
    m_model.reset();
    m_dm.reset();
    m_server.reset();
}

void tst_ArcModel::parametersReachTheProvider() {
    ClientDataSet& ds = m_model->cdsArc;
    QCOMPARE(ds.recordCount(), AllRows);
    QCOMPARE(ds.param("@DateTo").toDateTime(), DateTime::fromDate(2024, 12, 31).dayEnd());
    // The menus take effect at the next refresh only.
    m_model->menus.miMirr = false;
    m_model->menus.visa = ArcMenuState::Visa::NonViza;
    QCOMPARE(ds.recordCount(), AllRows);
    m_model->Refresh(-1, false);
    QCOMPARE(ds.recordCount(), AllRows - 3); // the mirrored side and the two lines of the visaed sale
    // A counterparty group of -13 asks for the operations without a counterparty.
    TParamBlnc p = test::yearOfTrade();
    p.id_CAGroup = names::id::AllBusinesses;
    m_model->SetParams(p);
    m_model->menus = ArcMenuState{};
    m_model->Refresh(-1, false);
    QCOMPARE(ds.param("@CANone"), Value(true));
    QVERIFY(ds.param("@id_CAGroup").isNull());
    QCOMPARE(ds.recordCount(), 7);
}

void tst_ArcModel::localFilterFollowsTheUserMenu_data() {
    QTest::addColumn<int>("menu");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rows");
    // Operations 4 and 5 have the administrator (1) as checker, 7 the plain user (2).
    QTest::newRow("only mine") << int(ArcMenuState::User::Self) << "(1=1) AND (id_UserChecker=1)" << 3;
    QTest::newRow("unassigned") << int(ArcMenuState::User::NonUser) << "(1=1) AND (id_UserChecker IS NULL)"
                                << AllRows - 4;
    QTest::newRow("assigned") << int(ArcMenuState::User::Seted) << "(1=1) AND (id_UserChecker IS NOT NULL)"
                              << 4;
    QTest::newRow("everything") << int(ArcMenuState::User::All) << "(1=1)" << AllRows;
}

void tst_ArcModel::localFilterFollowsTheUserMenu() {
    QFETCH(int, menu);
    QFETCH(QString, text);
    QFETCH(int, rows);
    m_server->exec("UPDATE op_Oper2 SET id_UserChecker = 1 WHERE id_Oper = 4;"
                   "UPDATE op_Oper2 SET id_UserChecker = 2 WHERE id_Oper = 7");
    m_model->menus.user = static_cast<ArcMenuState::User>(menu);
    m_model->Refresh(-1, false);
    QCOMPARE(m_model->localFilter(), text);
    QCOMPARE(m_model->cdsArc.recordCount(), rows);
    // A title filter of the grid stands beside the checker filter.
    m_model->cdsArc.setFilter("OperVid = 2");
    const int payments[] = {1, 3, 2, 5}; // of the rows of kind 2: 4, 6, 7 and both sides of 8
    QCOMPARE(m_model->cdsArc.recordCount(), payments[menu]);
}

void tst_ArcModel::reopenKeepsThePosition() {
    ClientDataSet& ds = m_model->cdsArc;
    QVERIFY(ds.locate("id_Oper", Value(6)));
    const int recNo = ds.recNo();
    m_model->Reopen(-1, false);
    QCOMPARE(ds.fieldByName("id_Oper")->value().toInt(), qint64(6));
    // Gone on the server: the same record number, or the last row when fewer remain.
    m_server->exec("UPDATE op_Oper2 SET Deleted = 1 WHERE id_Oper = 6");
    m_model->Reopen(6, false);
    QCOMPARE(ds.recNo(), recNo);
    QCOMPARE(ds.fieldByName("id_Oper")->value().toInt(), qint64(7));
    ds.last();
    m_server->exec("UPDATE op_Oper2 SET Deleted = 1 WHERE id_Oper IN (8, 9)");
    m_model->Reopen(9, false);
    QCOMPARE(ds.recNo(), ds.recordCount());
    // The mirrored side is found by both keys.
    m_model->Reopen(5, false);
    QCOMPARE(ds.fieldByName("id_Oper")->value().toInt(), qint64(5));
}

// The refresh of changed rows fetches the changed operation itself and every remembered one, replacing
// their old rows, with every field of the archive row, and stays on the changed operation.
void tst_ArcModel::changedRowsAreFetchedAgainInPlaceOfTheOldOnes() {
    Options().FArcOptim = true;
    ClientDataSet& ds = m_model->cdsArc;
    QVERIFY(ds.locate("id_Oper", Value(3)));
    m_server->exec("UPDATE op_Oper2 SET PriceOper_m4 = 12345678 WHERE id_Oper IN (6, 8);"
                   "UPDATE op_OperWare SET PriceOper_m4 = 1000000 WHERE id_Oper = 5");
    QSignalSpy after(m_model.get(), &ArcModel::afterRefresh);
    QVERIFY(!m_model->OperChanged(-8, 0)); // remembered
    QVERIFY(!m_model->OperChanged(-5, 0));
    QCOMPARE(ds.recordCount(), AllRows);
    QVERIFY(m_model->OperChanged(6, 0));
    QCOMPARE(after.count(), 1);
    QCOMPARE(after.first().first().toLongLong(), qint64(6));
    QCOMPARE(ds.recordCount(), AllRows);
    QCOMPARE(rowsOf(ds, 5), 2);
    QCOMPARE(rowsOf(ds, 8), 2);
    QCOMPARE(test::summOfOperation(ds, 6), 1234.5678);
    QCOMPARE(test::summOfOperation(ds, 8), 2 * 1234.5678);
    QCOMPARE(test::summOfOperation(ds, 5), 10 * 100.0 + 20 * 100.0);
    QCOMPARE(ds.fieldByName("id_Oper")->value().toInt(), qint64(6));
    QVERIFY(m_model->FChangedOpers.isEmpty());
    for (const char* name : {"CreatorFIO", "RateOper", "Id_CurrencyOper", "CurrencyOperName", "BusinessNum"})
        QVERIFY2(!ds.fieldByName(name)->value().isNull(), name);
    QCOMPARE(ds.changeCount(), 0);
}

void tst_ArcModel::changedOperationLeavingTheParametersGoes() {
    Options().FArcOptim = true;
    m_model->menus.visa = ArcMenuState::Visa::NonViza;
    m_model->Refresh(-1, false);
    ClientDataSet& ds = m_model->cdsArc;
    QCOMPARE(rowsOf(ds, 4), 1);
    m_server->exec("UPDATE op_Oper2 SET CheckDate = DateCreate WHERE id_Oper = 4");
    QVERIFY(m_model->OperChanged(4, 0));
    QCOMPARE(rowsOf(ds, 4), 0);
    // An operation the archive did not show yet appears with its rows.
    m_server->exec("UPDATE op_Oper2 SET CheckDate = NULL WHERE id_Oper = 5");
    QVERIFY(m_model->OperChanged(5, 0));
    QCOMPARE(rowsOf(ds, 5), 2);
}

// Would catch a refused fetch of changed rows leaving the frame off its operation, its rows half gone, its
// controls disabled or its host not told.
void tst_ArcModel::failedFetchOfChangedRowsLeavesTheFrameOnTheRow() {
    Options().FArcOptim = true;
    ClientDataSet& ds = m_model->cdsArc;
    QVERIFY(ds.locate("id_Oper", Value(6)));
    // More operations than the server fetches at once: it refuses the list.
    for (qint64 id = 100; id < 10101; ++id)
        m_model->OperChanged(-id, 0);
    QSignalSpy after(m_model.get(), &ArcModel::afterRefresh);
    bool refused = false;
    try {
        m_model->OperChanged(3, 0);
    } catch (const std::exception&) {
        refused = true;
    }
    QVERIFY(refused);
    QCOMPARE(after.count(), 1);
    QVERIFY(!ds.controlsDisabled());
    QCOMPARE(ds.recordCount(), AllRows);
    QCOMPARE(ds.fieldByName("id_Oper")->value().toInt(), qint64(3));
    // The next change is fetched as usual.
    QVERIFY(m_model->OperChanged(5, 0));
    QCOMPARE(rowsOf(ds, 5), 2);
    QCOMPARE(ds.fieldByName("id_Oper")->value().toInt(), qint64(5));
}

void tst_ArcModel::messages_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<int>("message");
    QTest::addColumn<qint64>("wParam");
    QTest::addColumn<int>("refreshes");
    QTest::addColumn<QList<qint64>>("remembered");
    QTest::addColumn<int>("rows");
    QTest::newRow("a change refreshes")
        << false << false << 13 << qint64(4) << 1 << QList<qint64>{} << AllRows;
    QTest::newRow("operation 0 changes nothing")
        << false << false << 13 << qint64(0) << 0 << QList<qint64>{} << AllRows;
    QTest::newRow("a batch waits for its end")
        << false << true << 13 << qint64(4) << 0 << QList<qint64>{} << AllRows;
    QTest::newRow("a negated id is remembered, batch or not")
        << false << true << 13 << qint64(-57) << 0 << QList<qint64>{57} << AllRows;
    QTest::newRow("a refresh request runs during a batch")
        << false << true << 16 << qint64(4) << 1 << QList<qint64>{} << AllRows;
    QTest::newRow("a deletion removes the rows")
        << false << false << 17 << qint64(5) << 1 << QList<qint64>{} << AllRows - 2;
    QTest::newRow("read-only ignores changes")
        << true << false << 13 << qint64(4) << 0 << QList<qint64>{} << AllRows;
    QTest::newRow("read-only ignores deletions")
        << true << false << 17 << qint64(5) << 0 << QList<qint64>{} << AllRows;
}

void tst_ArcModel::messages() {
    QFETCH(bool, readOnly);
    QFETCH(bool, batch);
    QFETCH(int, message);
    QFETCH(qint64, wParam);
    QFETCH(int, refreshes);
    QFETCH(QList<qint64>, remembered);
    QFETCH(int, rows);
    m_model->FReadOnly = readOnly;
    m_model->FBatchRunning = batch;
    QSignalSpy after(m_model.get(), &ArcModel::afterRefresh);
    switch (message) {
    case 13:
        m_model->OperChanged(wParam, 0);
        break;
    case 16:
        m_model->RefreshRequested(wParam, 0);
        break;
    case 17:
        m_model->OperDeleted(wParam);
        break;
    }
    QCOMPARE(after.count(), refreshes);
    QCOMPARE(QList<qint64>(m_model->FChangedOpers), remembered);
    QCOMPARE(m_model->cdsArc.recordCount(), rows);
}

void tst_ArcModel::calculatedFields() {
    ClientDataSet& ds = m_model->cdsArc;
    QVERIFY(ds.locate("id_Oper", Value(5)));
    // The sale of sugar: 10 at 95 for a cost of 60.
    QCOMPARE(ds.fieldByName("SummOperOut")->value().toDouble(), 950.0);
    QVERIFY(ds.fieldByName("SummOperIn")->value().isNull());
    QCOMPARE(ds.fieldByName("Rent")->value().toDouble(), 350.0 * 100 / 600);
    // No cost, no profitability: the stock opening balance.
    QVERIFY(ds.locate("id_Oper", Value(2)));
    QVERIFY(ds.fieldByName("Rent")->value().isNull());
    QCOMPARE(ds.fieldByName("SummOperIn")->value().toDouble(),
             ds.fieldByName("SummOper")->value().toDouble());
}

// Grouped by kind, the analysis's group sums add up to the sums window's column totals of the same rows.
void tst_ArcModel::analysisGroupSumsEqualTheSumsWindowTotals() {
    ClientDataSet& ds = m_model->cdsArc;
    QVector<ArcAnalizModel::SourceColumn> shown;
    QVector<ArcSummModel::SourceColumn> all;
    for (const DataGridColumn& c : ArcColumns()) {
        all.append({c.title, c.fieldName});
        if (c.visible)
            shown.append({c.title, c.fieldName});
    }
    ArcAnalizModel analysis;
    analysis.copyFrom(ds, shown);
    QCOMPARE(analysis.cdsData2.recordCount(), AllRows);
    const QVector<ArcAnalizModel::Group> groups = analysis.groupBy({"OperVid"});
    QCOMPARE(groups.size(), 5); // kinds 102, 101, 1, 2, 0
    const QVector<ArcSummModel::ColumnTotal> totals = ArcSummModel::columnTotals(ds, all);
    for (const char* field : {"SummOper", "AmountOper", "OperTotalDeltaCrn"}) {
        double grouped = 0;
        for (const ArcAnalizModel::Group& g : groups)
            grouped += g.sums.value(field);
        double fromSums = std::nan("");
        for (const auto& c : ArcColumns())
            if (c.fieldName == QLatin1String(field))
                for (const ArcSummModel::ColumnTotal& t : totals)
                    if (t.title == c.title)
                        fromSums = t.sum;
        QCOMPARE(grouped, fromSums);
        QCOMPARE(grouped, ds.aggregate(QStringLiteral("SUM(%1)").arg(field)).toDouble());
    }
    // The sale's group: two lines of 950 and 2400.
    for (const ArcAnalizModel::Group& g : groups)
        if (g.value.toInt() == 1)
            QVERIFY2(analysis.summaryText(g.sums).contains("Сумма=" + test::shown("7,350.00")),
                     qPrintable(analysis.summaryText(g.sums)));
    QCOMPARE(ArcSummModel::totalText(-1234567.5), test::shown("-1 234 567.50"));
}

// The archive draws the visa as a picture from "HasViza" over "OperState" (0, or -1 when marked): copied
// as it is, the column showed 0 for visaed and plain rows alike and grouped them all into one group.
void tst_ArcModel::analysisShowsTheVisaInWordsAndGroupsByIt() {
    ClientDataSet source;
    source.addField("id_Oper", FieldType::Integer);
    source.addField("OperVid", FieldType::Integer);
    source.addField("OperState", FieldType::Integer);
    source.addField("HasViza", FieldType::Boolean);
    source.addField("SummOper", FieldType::Float);
    source.createDataSet();
    const struct {
        qint64 id;
        qint64 state;
        bool visaed;
        double sum;
    } rows[] = {{1, 0, true, 100}, {2, 0, false, 20}, {3, -1, false, 3}, {4, 0, true, 50}, {5, 0, false, 7}};
    for (const auto& r : rows) {
        source.append();
        source.fieldByName("id_Oper")->setValue(Value(r.id));
        source.fieldByName("OperVid")->setValue(Value(qint64(1)));
        source.fieldByName("OperState")->setValue(Value(r.state));
        source.fieldByName("HasViza")->setValue(Value(r.visaed));
        source.fieldByName("SummOper")->setValue(Value(r.sum));
        source.post();
    }
    ArcAnalizModel analysis;
    analysis.copyFrom(source, {{"Виза", "OperState"}, {"Сумма|Сумма", "SummOper"}});
    QStringList shown;
    for (int row = 0; row < analysis.cdsData2.recordCount(); ++row)
        shown << analysis.cdsData2.displayTextAt(row, analysis.cdsData2.fieldIndex("OperState"));
    QCOMPARE(shown, (QStringList{"Да", "Нет", "Помечена", "Да", "Нет"}));

    const QVector<ArcAnalizModel::Group> groups = analysis.groupBy({"OperState"});
    QStringList texts;
    for (const ArcAnalizModel::Group& g : groups)
        texts << analysis.groupText(g);
    QCOMPARE(texts, (QStringList{"Виза: Да [Сумма=150,00]", "Виза: Нет [Сумма=27,00]",
                                 "Виза: Помечена [Сумма=3,00]"}));
}

RAVEL_TEST_GUILESS_MAIN(tst_ArcModel)

} // namespace tst_arcmodel

#include "tst_arcmodel.moc"
