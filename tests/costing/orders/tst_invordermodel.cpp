#include "common/Names.h"
#include "costing/orders/model/CostHours.h"
#include "costing/orders/model/InvOrderModel.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <memory>

namespace tst_invordermodel {

using namespace ravel;
using namespace ravel::server;

constexpr qint64 Costing = names::id::CostingBusiness;
constexpr int DemoOrderNumber = 1001;

// An order's window cycle without the window, against the server: a new order saved with its lines and
// opened again, a copy, a save refused half-way leaving nothing and saved again once mended, the closed
// order's save and the visa. One server for the class with the demo costing rows.
class tst_InvOrderModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void newOrderIsSavedAndOpensEqual();
    void copyKeepsThePlanOnly();
    void refusedMaterialsLeaveNothingAndSaveAgain();
    void storedOrderRefusedLinesLeaveItAsItWas();
    void closedOrderSendsItsRecordAndTellsTheAnswer_data();
    void closedOrderSendsItsRecordAndTellsTheAnswer();
    void planVisaStoresThePlannedFigures();
    void automaticVisaOnlyAfterASave();
    void missingOrderIsSaidNotOpenedAsNew();
    void refusedSetupLeavesNoListAnswerBehind();
    void wareViewResetsTheGridOnce();
    void storedOrderEditedSavedOpensEqual();

private:
    SocketConnection& login(const QString& name);
    qint64 ware(const QString& name);
    qint64 manufacture(int code);
    qint64 demoOrder();
    // A material line of a ware of the trading business, which the save refuses with the lines' message;
    // then mended to a ware of the order's own business.
    void refuseForeignWare(InvOrderModel& m);
    void mendForeignWare(InvOrderModel& m);

    std::unique_ptr<test::TestServer> m_server;
    std::vector<std::unique_ptr<SocketConnection>> m_conns;
};

void tst_InvOrderModel::initTestCase() {
    m_server = std::make_unique<test::TestServer>();
    Database db;
    db.open(m_server->dbPath());
    DemoSeed::seedCosting(db);
    db.execute(QStringLiteral("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (?, ?, 7)"),
               {DemoSeed::UserGroupId, Costing});
}

void tst_InvOrderModel::cleanup() {
    m_conns.clear();
}

void tst_InvOrderModel::cleanupTestCase() {
    m_conns.clear();
    m_server.reset();
}

SocketConnection& tst_InvOrderModel::login(const QString& name) {
    m_conns.push_back(m_server->login(name));
    if (!m_conns.back())
        qFatal("login %s failed", qPrintable(name));
    return *m_conns.back();
}

qint64 tst_InvOrderModel::ware(const QString& name) {
    return m_server->scalar(QStringLiteral("SELECT id_Goods FROM PL_Goods WHERE Name = ?"), {name}).toInt();
}

qint64 tst_InvOrderModel::manufacture(int code) {
    return m_server->scalar(QStringLiteral("SELECT id_Manufact FROM Inv_MN WHERE Code = ?"), {code}).toInt();
}

qint64 tst_InvOrderModel::demoOrder() {
    return m_server
        ->scalar(QStringLiteral("SELECT id_Project FROM Inv_Project WHERE PrjNum = ?"), {DemoOrderNumber})
        .toInt();
}

void setValue(ClientDataSet& ds, const char* field, const Value& v) {
    if (ds.state() == DataSetState::Browse)
        ds.edit();
    ds.fieldByName(QLatin1String(field))->setValue(v);
}

void tst_InvOrderModel::refuseForeignWare(InvOrderModel& m) {
    m.wares().append();
    setValue(m.wares(), "id_Goods", Value(1)); // a ware of the trading business
    setValue(m.wares(), "AmountPlan", Value(5.0));
    m.wares().post();
    try {
        m.save(false, false);
        QFAIL("saved");
    } catch (const Error& e) {
        QCOMPARE(e.message(), InvOrderModel::TxtWaresRefused);
    }
}

void tst_InvOrderModel::mendForeignWare(InvOrderModel& m) {
    setValue(m.wares(), "id_Goods", Value(ware(QStringLiteral("Краска триадная"))));
    setValue(m.wares(), "id_Manufact", Value(manufacture(19)));
    m.wares().post();
}

void fillHeader(InvOrderModel& m, int number) {
    setValue(m.order(), "PrjNum", Value(number));
    setValue(m.order(), "PrjDate", Value(DateTime::fromDate(2024, 6, 3)));
    setValue(m.order(), "Name", Value(QStringLiteral("Этикетка")));
    setValue(m.order(), "Amount1", Value(500.0));
    m.order().post();
}

// The order, its times (1 h 30 min of printing) and a planned film line come back as saved, and so does the
// fact costing kept in the record.
void tst_InvOrderModel::newOrderIsSavedAndOpensEqual() {
    SocketConnection& c = login(QStringLiteral("admin"));
    InvOrderModel m(c);
    m.load(-1, false);
    QVERIFY(m.isNew());
    QCOMPARE(m.times().recordCount(), 8);
    fillHeader(m, 601);
    QVERIFY(m.checkHeader().passed());
    m.times().setRecNo(3); // the printing line's work
    setValue(m.times(), "Val", costhours::durationOf(1.5));
    setValue(m.times(), "ValPlan", costhours::durationOf(2.0));
    m.times().post();
    m.wares().append();
    setValue(m.wares(), "id_Goods", Value(ware(QStringLiteral("Пленка полипропиленовая"))));
    setValue(m.wares(), "id_Manufact", Value(manufacture(19)));
    setValue(m.wares(), "AmountPlan", Value(90.0));
    setValue(m.wares(), "PricePlan", Value(210.0));
    m.wares().post();
    m.computeFact();
    QCOMPARE(*m.fact().sections[1].workTime, 1.5);
    QVERIFY(m.save(false, false));
    QVERIFY(!m.isNew());

    InvOrderModel back(c);
    back.load(m.orderId(), false);
    QCOMPARE(back.order().fieldByName(QStringLiteral("PrjNum"))->asInteger(), 601);
    QCOMPARE(back.order().fieldByName(QStringLiteral("Amount1"))->asFloat(), 500.0);
    QCOMPARE(*back.fact().sections[1].workTime, 1.5);
    QCOMPARE(*back.fact().sections[1].hourPrice, 1200.0);
    QCOMPARE(back.times().recordCount(), 8);
    back.times().setRecNo(3);
    QCOMPARE(*costhours::hoursOf(back.times().fieldByName(QStringLiteral("Val"))->value()), 1.5);
    QCOMPARE(*costhours::hoursOf(back.times().fieldByName(QStringLiteral("ValPlan"))->value()), 2.0);
    back.times().setRecNo(1);
    QVERIFY(back.times().fieldByName(QStringLiteral("Val"))->isNull());
    QCOMPARE(back.wares().recordCount(), 1);
    QCOMPARE(back.wares().fieldByName(QStringLiteral("PricePlan"))->asFloat(), 210.0);
    // Every time line is stored once, with the order.
    QCOMPARE(
        m_server
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM Inv_TimeItem WHERE id_Project = ?"), {m.orderId()})
            .toInt(),
        8);
}

// A copy of the visaed demo order: a new order without visas, the planned lines only, no fact times; the
// original stays as it was.
void tst_InvOrderModel::copyKeepsThePlanOnly() {
    const qint64 original = demoOrder();
    m_server->execute(
        QStringLiteral("UPDATE Inv_Project SET CheckDate = 1, id_Checker = 1 WHERE id_Project = ?"),
        {original});
    m_server->execute(QStringLiteral("UPDATE Inv_TimeItem SET Val = ValPlan WHERE id_Project = ?"),
                      {original});
    m_server->execute(QStringLiteral("INSERT INTO Inv_Ware (id_Project, id_Goods, id_Manufact, AmountPlan) "
                                     "VALUES (?, ?, ?, 0)"),
                      {original, ware(QStringLiteral("Краска триадная")), manufacture(19)});
    SocketConnection& c = login(QStringLiteral("admin"));
    InvOrderModel m(c);
    m.load(original, true);
    QVERIFY(m.isNew());
    QVERIFY(!m.planVisaed());
    QCOMPARE(m.wares().recordCount(), 2);
    for (const CostTimeLine& t : m.timeLines())
        QVERIFY(!t.factHours && t.planHours);
    setValue(m.order(), "PrjNum", Value(602));
    m.order().post();
    QVERIFY(m.save(false, false));
    QVERIFY(m.orderId() != original);
    QCOMPARE(m_server
                 ->scalar(QStringLiteral(
                              "SELECT (SELECT COUNT(*) FROM Inv_Ware WHERE id_Project = ?1) || '/' || "
                              "(SELECT COUNT(*) FROM Inv_TimeItem WHERE id_Project = ?1 AND Val IS NULL) "
                              "|| '/' || (SELECT COUNT(*) FROM Inv_Ware WHERE id_Project = ?2) || '/' || "
                              "(SELECT CheckDate IS NULL FROM Inv_Project WHERE id_Project = ?1)"),
                          {m.orderId(), original})
                 .toString(),
             QStringLiteral("2/8/3/1"));
}

// The material list is refused after the record and the times were sent: nothing of the order is stored,
// the error names the list, and the window keeps its data; mended, the same model saves it all.
void tst_InvOrderModel::refusedMaterialsLeaveNothingAndSaveAgain() {
    SocketConnection& c = login(QStringLiteral("admin"));
    InvOrderModel m(c);
    m.load(-1, false);
    fillHeader(m, 603);
    refuseForeignWare(m);
    QCOMPARE(m_server->scalar(QStringLiteral("SELECT COUNT(*) FROM Inv_Project WHERE PrjNum = 603")).toInt(),
             0);
    QVERIFY(m.isNew());
    QVERIFY(m.order().changeCount() > 0);
    mendForeignWare(m);
    QVERIFY(m.save(false, false));
    QCOMPARE(
        m_server
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM Inv_Project p JOIN Inv_Ware w ON w.id_Project = "
                                    "p.id_Project WHERE p.PrjNum = 603"))
            .toInt(),
        1);
}

// A stored order goes in one request: a refused material line stops it after the record was sent, and
// the order stays as it was stored, the window keeping its edits; mended, all of it is stored.
void tst_InvOrderModel::storedOrderRefusedLinesLeaveItAsItWas() {
    SocketConnection& c = login(QStringLiteral("admin"));
    InvOrderModel m(c);
    m.load(-1, false);
    fillHeader(m, 607);
    QVERIFY(m.save(false, false));
    const qint64 order = m.orderId();
    setValue(m.order(), "Name", Value(QStringLiteral("Этикетка новая")));
    m.order().post();
    refuseForeignWare(m);
    const auto stored = [&] {
        return m_server
            ->scalar(QStringLiteral("SELECT Name || '/' || (SELECT COUNT(*) FROM Inv_Ware w WHERE "
                                    "w.id_Project = p.id_Project) FROM Inv_Project p WHERE id_Project = ?"),
                     {order})
            .toString();
    };
    QCOMPARE(stored(), QStringLiteral("Этикетка/0"));
    QVERIFY(m.order().changeCount() > 0);
    QCOMPARE(m.wares().changeCount(), 1);
    mendForeignWare(m);
    QVERIFY(m.save(false, false));
    QCOMPARE(stored(), QStringLiteral("Этикетка новая/1"));
    QCOMPARE(m.wares().changeCount(), 0);
    QCOMPARE(m.orderId(), order);
}

// With a fact visa only the record's comment goes; the save answers true (the window closes) whatever the
// server did, and a refused comment is told, never shown as saved.
void tst_InvOrderModel::closedOrderSendsItsRecordAndTellsTheAnswer_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("saved");
    QTest::newRow("with right 1001") << "admin" << true;
    QTest::newRow("without it") << "user" << false;
}

void tst_InvOrderModel::closedOrderSendsItsRecordAndTellsTheAnswer() {
    QFETCH(QString, user);
    QFETCH(bool, saved);
    m_server->execute(
        QStringLiteral("INSERT INTO Inv_Project (id_business, PrjNum, Name, Amount1, CheckDate, "
                       "CheckDateFact) VALUES (?, 604, 'Закрыт', 100, 1, 1)"),
        {Costing});
    const qint64 order = m_server->scalar(QStringLiteral("SELECT MAX(id_Project) FROM Inv_Project")).toInt();
    SocketConnection& c = login(user);
    InvOrderModel m(c);
    m.load(order, false);
    QVERIFY(m.readOnly(true));
    setValue(m.order(), "Comment", Value(QStringLiteral("принят")));
    m.order().post();
    QVERIFY(m.save(false, false));
    QCOMPARE(m.refusal().isEmpty(), saved);
    QCOMPARE(m_server
                 ->scalar(QStringLiteral("SELECT COALESCE(Comment, '-') || Amount1 FROM Inv_Project WHERE "
                                         "id_Project = ?"),
                          {order})
                 .toString(),
             saved ? QStringLiteral("принят100.0") : QStringLiteral("-100.0"));
}

// The plan visa saves the planned figures first: the plan's unit cost over the plan quantity with the
// markup, the planned materials of each section; the server then sets the visa.
void tst_InvOrderModel::planVisaStoresThePlannedFigures() {
    SocketConnection& c = login(QStringLiteral("admin"));
    InvOrderModel m(c);
    m.load(-1, false);
    fillHeader(m, 605);
    m.wares().append();
    setValue(m.wares(), "id_Goods", Value(ware(QStringLiteral("Пленка полипропиленовая"))));
    setValue(m.wares(), "id_Manufact", Value(manufacture(19)));
    setValue(m.wares(), "AmountPlan", Value(10.0));
    setValue(m.wares(), "PricePlan", Value(200.0));
    m.wares().post();
    QCOMPARE(m.lineWithoutPlanPrice(), -1);
    QVERIFY(m.visa(false));
    const QVector<Row> r = [&] {
        Database db;
        db.open(m_server->dbPath());
        return db.query(
            QStringLiteral("SELECT Inv_Prev_m4, Raw_Print1_m4, CheckDate IS NOT NULL FROM Inv_Project "
                           "WHERE id_Project = ?"),
            {m.orderId()});
    }();
    QCOMPARE(r[0][1].toInt(), 2000 * 10000);
    QCOMPARE(r[0][0].toInt(), qint64(std::llround((2000.0 / 500 + 0.52) * 10000)));
    QCOMPARE(r[0][2].toInt(), 1);
}

// In the background the order is saved whole and then visaed; when the save is refused (the fact is closed,
// so its lines are not taken) no visa is set over the half-saved order.
void tst_InvOrderModel::automaticVisaOnlyAfterASave() {
    SocketConnection& c = login(QStringLiteral("admin"));
    {
        m_server->execute(QStringLiteral("UPDATE Inv_Project SET CheckDate = NULL WHERE id_Project = ?"),
                          {demoOrder()});
        InvOrderModel m(c);
        m.load(demoOrder(), false);
        QVERIFY(m.saveAndVisaAutomatically());
        QVERIFY(!m_server
                     ->scalar(QStringLiteral("SELECT CheckDate FROM Inv_Project WHERE id_Project = ?"),
                              {demoOrder()})
                     .isNull());
    }
    m_server->execute(
        QStringLiteral("INSERT INTO Inv_Project (id_business, PrjNum, Name, Amount1, CheckDateFact) "
                       "VALUES (?, 606, 'Закрыт', 100, 1)"),
        {Costing});
    const qint64 closed = m_server->scalar(QStringLiteral("SELECT MAX(id_Project) FROM Inv_Project")).toInt();
    InvOrderModel m(c);
    m.load(closed, false);
    m.times().first();
    setValue(m.times(), "ValPlan", costhours::durationOf(1.0));
    m.times().post();
    QVERIFY_THROWS_EXCEPTION(Error, m.saveAndVisaAutomatically());
    QVERIFY(
        m_server->scalar(QStringLiteral("SELECT CheckDate FROM Inv_Project WHERE id_Project = ?"), {closed})
            .isNull());
}

// An order gone since the list showed it, or one the user may not see, is named in an error; opening it
// as a new order would save the user's edits as another order.
void tst_InvOrderModel::missingOrderIsSaidNotOpenedAsNew() {
    SocketConnection& c = login(QStringLiteral("admin"));
    InvOrderModel m(c);
    try {
        m.load(987654, false);
        QFAIL("opened");
    } catch (const Error& e) {
        QCOMPARE(e.message(), QStringLiteral("Заказ с кодом 987654 не найден"));
    }
}

// The lists are asked for ahead of the costing setup; an open whose setup is refused (a section without
// its production line) leaves none of their answers behind: the lines read after it are as stored then.
void tst_InvOrderModel::refusedSetupLeavesNoListAnswerBehind() {
    const qint64 order = demoOrder();
    const qint64 first =
        m_server
            ->scalar(QStringLiteral("SELECT MIN(id_Inv_Ware) FROM Inv_Ware WHERE id_Project = ?"), {order})
            .toInt();
    SocketConnection& c = login(QStringLiteral("admin"));
    InvOrderModel m(c);
    m.load(order, false);
    const int lines = m.wares().recordCount();
    QVERIFY(lines > 0);
    const QString moveLine = QStringLiteral("UPDATE Inv_Lines SET Code = Code + ? WHERE Section = 2");
    m_server->execute(moveLine, {1000});
    try {
        m.load(order, false);
        QFAIL("opened");
    } catch (const Error& e) {
        QCOMPARE(e.message(), QStringLiteral("Не задана производственная линия участка «№ 2 Уч. Печати»"));
    }
    m_server->execute(moveLine, {-1000});
    m_server->execute(QStringLiteral("UPDATE Inv_Ware SET AmountPlan = 77 WHERE id_Inv_Ware = ?"), {first});
    m.reloadRawLines();
    QCOMPARE(m.wares().recordCount(), lines);
    m.wares().first();
    QCOMPARE(m.wares().fieldByName(QStringLiteral("id_Inv_Ware"))->asInteger(), first);
    QCOMPARE(m.wares().fieldByName(QStringLiteral("AmountPlan"))->asFloat(), 77.0);
    m.load(order, false);
    QCOMPARE(m.wares().fieldByName(QStringLiteral("AmountPlan"))->asFloat(), 77.0);
    QCOMPARE(*m.fact().sections[1].hourPrice, 1200.0);
}

// Each new view of the material lines resets their grid once, whatever view it follows; the same view
// again leaves it; reading every line under a filtered view resets it once.
void tst_InvOrderModel::wareViewResetsTheGridOnce() {
    m_server->execute(
        QStringLiteral("INSERT INTO Inv_Project (id_business, PrjNum, Name, Amount1) VALUES (?, "
                       "608, 'Виды', 100)"),
        {Costing});
    const qint64 order = m_server->scalar(QStringLiteral("SELECT MAX(id_Project) FROM Inv_Project")).toInt();
    const qint64 print = manufacture(19);
    const qint64 plates = manufacture(23);
    for (const auto& [section, plan] : {std::pair{print, 5.0}, {print, 0.0}, {plates, 2.0}})
        m_server->execute(
            QStringLiteral("INSERT INTO Inv_Ware (id_Project, id_Goods, id_Manufact, AmountPlan) "
                           "VALUES (?, ?, ?, ?)"),
            {order, ware(QStringLiteral("Краска триадная")), section, plan});
    SocketConnection& c = login(QStringLiteral("admin"));
    InvOrderModel m(c);
    m.load(order, false);
    QSignalSpy resets(&m.wares(), &ClientDataSet::dataReset);
    using orderlines::WareView;
    struct Step {
        qint64 section;
        WareView view;
        int rows;
        int resets;
    };
    for (const Step& s : {Step{print, WareView::All, 2, 1}, Step{print, WareView::PlanOnly, 1, 2},
                          Step{print, WareView::PlanOnly, 1, 2}, Step{plates, WareView::All, 1, 3},
                          Step{-1, WareView::All, 3, 4}, Step{-1, WareView::PlanOnly, 2, 5}}) {
        m.setWareView(s.section, s.view);
        QCOMPARE(m.wares().recordCount(), s.rows);
        QCOMPARE(resets.count(), s.resets);
    }
    // The costing reads every line whatever the view shows: the filtered grid is reset once for it and
    // keeps its view.
    QCOMPARE(m.rawLines().size(), 3);
    QCOMPARE(resets.count(), 6);
    QVERIFY(m.wares().filtered());
    QCOMPARE(m.wares().recordCount(), 2);
}

// Every cell of a dataset's visible rows, calculated ones too, row by row.
QStringList cellsOf(const ClientDataSet& ds) {
    QStringList out;
    for (int r = 0; r < ds.visibleRowCount(); ++r) {
        QStringList cells;
        for (int f = 0; f < ds.fieldCount(); ++f) {
            const Value v = ds.valueAt(r, f);
            cells << (v.isNull() ? QStringLiteral("-") : v.toString());
        }
        out << cells.join(u'|');
    }
    return out;
}

// A stored order opened, its lines edited (plan amounts and prices, a time line's hours), saved and opened
// again holds what the edited window held, cell by cell, in both lists.
void tst_InvOrderModel::storedOrderEditedSavedOpensEqual() {
    SocketConnection& c = login(QStringLiteral("admin"));
    qint64 order = 0;
    {
        InvOrderModel m(c);
        m.load(-1, false);
        fillHeader(m, 609);
        double plan = 10;
        for (const char* name : {"Краска триадная", "Пленка полипропиленовая", "Краска триадная"}) {
            m.wares().append();
            setValue(m.wares(), "id_Goods", Value(ware(QString::fromUtf8(name))));
            setValue(m.wares(), "id_Manufact", Value(manufacture(19)));
            setValue(m.wares(), "AmountPlan", Value(++plan));
            setValue(m.wares(), "PricePlan", Value(100.0));
            m.wares().post();
        }
        QVERIFY(m.save(false, false));
        order = m.orderId();
    }
    InvOrderModel edit(c);
    edit.load(order, false);
    QCOMPARE(edit.wares().recordCount(), 3);
    for (edit.wares().first(); !edit.wares().eof(); edit.wares().next()) {
        const double amount = edit.wares().fieldByName(QStringLiteral("AmountPlan"))->asFloat();
        setValue(edit.wares(), "AmountPlan", Value(amount * 2));
        setValue(edit.wares(), "PricePlan", Value(100.25));
        edit.wares().post();
    }
    edit.times().setRecNo(2);
    setValue(edit.times(), "ValPlan", costhours::durationOf(3.25));
    edit.times().post();
    QVERIFY(edit.save(false, false));
    InvOrderModel back(c);
    back.load(order, false);
    QCOMPARE(cellsOf(back.wares()), cellsOf(edit.wares()));
    QCOMPARE(cellsOf(back.times()), cellsOf(edit.times()));
    back.times().setRecNo(2);
    QCOMPARE(*costhours::hoursOf(back.times().fieldByName(QStringLiteral("ValPlan"))->value()), 3.25);
    back.wares().first();
    QCOMPARE(back.wares().fieldByName(QStringLiteral("AmountPlan"))->asFloat(), 22.0); // 11 doubled
    QCOMPARE(back.wares().fieldByName(QStringLiteral("SummOper2"))->asFloat(), 22.0 * 100.25);
}

RAVEL_TEST_GUILESS_MAIN(tst_InvOrderModel)

} // namespace tst_invordermodel

#include "tst_invordermodel.moc"
