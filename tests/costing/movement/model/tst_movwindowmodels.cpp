/*
 * Runs the three movement window models against a scripted server and checks which calls they send
 * and what they keep from the answers. Each test queues its replies first, then drives a model and
 * compares the model's state, the caller's record or the parameters the server received. A reply
 * code of 1 is an answer; -1 is a refusal whose arguments must not be taken over. The session is
 * created before the model that uses it and is local to one test run, so no replies carry over
 * between data rows.
 */
#include "common/Names.h"
#include "costing/movement/model/MovAdvModel.h"
#include "costing/movement/model/MovWHModel.h"
#include "costing/movement/model/MovWareUnModel.h"
#include "tests/costing/movement/model/MovPackets.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_movwindowmodels {

using namespace ravel;
using ravel::test::ScriptedSession;

// Looks a sent parameter up by name, so the checks do not depend on the position a model gives it
// in the list.
Value wmSent(const Params& ps, const char* name) {
    return paramValue(ps, QString::fromLatin1(name));
}

class tst_MovWindowModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneWarehouseWindowTakesTheRecord_data();
    void oneWarehouseWindowTakesTheRecord();
    void businessOfAWarehouseIsReadOnlyFromAnAnswerOfOne();
    void eachModeAsksItsProviders_data();
    void eachModeAsksItsProviders();
};

// The record starts with business 8 and the scripted answer carries 3, so the last column shows
// which one survived: 3 after an answered "GetWH", 8 when it is refused or not called.
void tst_MovWindowModels::oneWarehouseWindowTakesTheRecord_data() {
    QTest::addColumn<QVariant>("warehouse"); // the record's
    QTest::addColumn<bool>("readOneObj");
    QTest::addColumn<int>("getWH"); // 0: not called
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("business"); // the record's afterwards
    QTest::newRow("warehouse named") << QVariant(5) << false << 1 << "Торговля/Главный" << QVariant(3);
    QTest::newRow("GetWH refused keeps the record's business")
        << QVariant(5) << false << -1 << "" << QVariant(8);
    QTest::newRow("none and no single warehouse") << QVariant() << false << 0 << "" << QVariant(8);
    // Here the record names no warehouse; id 5 can come only from the "SnglObj_wh" answer, and
    // "GetWH" is still expected after it.
    QTest::newRow("the user's single warehouse")
        << QVariant() << true << 1 << "Торговля/Главный" << QVariant(3);
}

// Would catch the single warehouse taken without the option, a refused "GetWH" that still overwrites the
// business, or the frame set up again for the warehouse it shows.
void tst_MovWindowModels::oneWarehouseWindowTakesTheRecord() {
    QFETCH(QVariant, warehouse);
    QFETCH(bool, readOneObj);
    QFETCH(int, getWH);
    QFETCH(QString, text);
    QFETCH(QVariant, business);
    ScriptedSession s(7);
    if (readOneObj)
        s.server.answer(names::method::SnglObj_wh, Value(1),
                        {Value(), Value("Главный"), Value(5), Value("Торговля"), Value(3)});
    // In the answered case the name comes before the business name, while the expected text is
    // joined the other way round: "Главный" and "Торговля" become "Торговля/Главный". A refusal
    // carries no arguments at all.
    if (getWH)
        s.server.answer(names::method::GetWH, Value(getWH),
                        getWH == 1 ? QVector<Value>{Value(), Value("Главный"), Value("Торговля"), Value(3)}
                                   : QVector<Value>{});
    MovWHModel model(s.session);
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_Warehouse = Value::fromVariant(warehouse);
    p.id_business = Value(8);
    // setParams changes the record it is given: p.id_business goes in as 8 and is compared again
    // below. The true result means that the frame has to be set up, which also holds when no
    // warehouse is known.
    QVERIFY(model.setParams(p, true, readOneObj));
    // Fails if a queued call was not made, for example when the option is on but the single
    // warehouse was not asked for.
    QVERIFY(s.server.exhausted());
    QCOMPARE(model.warehouseText(), text);
    QCOMPARE(p.id_business.toVariant(), business);
    // Covers the refused row as well: the model keeps warehouse 5 although its text stays empty
    // and the business stays 8.
    if (!warehouse.isNull() || readOneObj)
        QCOMPARE(model.warehouse().toInt(), 5);
    // The same warehouse again does not set the frame up again.
    TParamBlnc again = p;
    // Queues a refusal in case the second call asks for the names again. No exhausted() follows,
    // so the test leaves open whether it does; what counts is the false result.
    if (getWH)
        s.server.answer(names::method::GetWH, Value(-1));
    QVERIFY(!model.setParams(again, true, false));
    // The parameters for the advanced window must carry the model's warehouse and leave the ware
    // empty.
    const TParamBlnc adv = model.advancedParams();
    QCOMPARE(adv.id_Warehouse, model.warehouse());
    QVERIFY(adv.id_Goods.isNull());
}

// Would catch the business taken from an argument the server left as sent when it refused.
void tst_MovWindowModels::businessOfAWarehouseIsReadOnlyFromAnAnswerOfOne() {
    ScriptedSession s(7);
    s.server.answer(names::method::UNSel_WHBsn, Value(1), {Value(), Value(3), Value()});
    // The refusal carries 99 in the place where the answer before it had the business, so a model
    // that ignores the code would return 99 for warehouse 6 instead of an empty value.
    s.server.answer(names::method::UNSel_WHBsn, Value(-1), {Value(), Value(99), Value()});
    MovAdvModel model(s.session);
    QCOMPARE(model.businessOfWarehouse(Value(5)).toInt(), 3);
    QVERIFY(model.businessOfWarehouse(Value(6)).isNull());
    QCOMPARE(model.layout().cells().size(), 1); // "пусто" before any read
}

// The lists are written as "name=value" and split again in the test, so a value here must not
// contain an equals sign. An empty right side means that the parameter is expected to read as
// empty text.
void tst_MovWindowModels::eachModeAsksItsProviders_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("opers");
    QTest::addColumn<QStringList>("treeLists");
    QTest::addColumn<QStringList>("operLists");
    QTest::newRow("warehouses") << 1 << QString(names::provider::dsWare_Mov)
                                << QString(names::provider::dsUnArcWare)
                                << QStringList{"@IDWHList=1,2", "@IDWHGroupList=11"}
                                << QStringList{"@IDWHList=1,2", "@IDWHGroupList=11"};
    QTest::newRow("counterparty lists")
        << 101 << QString(names::provider::dsCAWare_Mov) << QString(names::provider::dsUnArcWare_CA)
        << QStringList{"@IDContrAgentList=5", "@IDContrAgentGroupList=6"}
        << QStringList{"@IDContrAgentList=5", "@IDContrAgentGroupList=6"};
    // The one counterparty shares the tree provider with the lists but has its own provider for
    // the operations, which takes an id in place of the two lists.
    QTest::newRow("one counterparty")
        << 201 << QString(names::provider::dsCAWare_Mov) << QString(names::provider::dsWareCASmp)
        << QStringList{"@IDContrAgentList=5", "@IDContrAgentGroupList="} << QStringList{"@ID_ContrAgent=5"};
}

// Would catch a mode reading another mode's provider, a list asked of the wrong callback, or the one
// counterparty sent as text where its id goes.
void tst_MovWindowModels::eachModeAsksItsProviders() {
    QFETCH(int, mode);
    QFETCH(QString, tree);
    QFETCH(QString, opers);
    QFETCH(QStringList, treeLists);
    QFETCH(QStringList, operLists);
    ScriptedSession s(7);
    // Both providers return no rows: the test looks at the requests, not at the figures.
    s.server.rows(tree, test::movGoodsPacket({}));
    s.server.rows(opers, test::movGoodsPacket({}));
    MovWareUnModel model(s.session);
    MovWareUnModel::Lists lists;
    lists.warehouses = [] { return Value("1,2"); };
    lists.warehouseGroups = [] { return Value("11"); };
    lists.counterparties = [] { return Value("5"); };
    // Assigned for mode 101 alone, so mode 201 has no group callback and must send
    // "@IDContrAgentGroupList" empty.
    if (mode == MovWareUnModel::CounterpartyListMode)
        lists.counterpartyGroups = [] { return Value("6"); };
    lists.wares = [] { return Value("8"); };
    model.init(mode, Value(3), lists);
    model.setPeriod(QDate(2024, 1, 1), QDate(2024, 1, 31));
    model.load();
    model.loadOpers(Value(8));
    // The order matters for the indexes below: request 0 is the tree from load(), request 1 the
    // operations from loadOpers().
    QCOMPARE(s.server.opened(), (QStringList{tree, opers}));
    const Params& t = s.server.openedParams()[0];
    QCOMPARE(wmSent(t, "@ID").toInt(), mode);
    QCOMPARE(wmSent(t, "@id_business").toInt(), 3);
    QCOMPARE(wmSent(t, "@IDGoodsList").toString(), QStringLiteral("8"));
    QVERIFY(wmSent(t, "@IDGoodsGroupList").isNull()); // an unassigned callback sends it empty
    QCOMPARE(wmSent(t, "@ShowNull").toBool(), true);
    for (const QString& l : treeLists) {
        const QStringList kv = l.split(QLatin1Char('='));
        QCOMPARE(wmSent(t, qPrintable(kv[0])).toString(), kv[1]);
    }
    const Params& o = s.server.openedParams()[1];
    for (const QString& l : operLists) {
        const QStringList kv = l.split(QLatin1Char('='));
        QCOMPARE(wmSent(o, qPrintable(kv[0])).toString(), kv[1]);
    }
    // The callback returns the text "5", and comparing as text would pass for a number and a
    // string alike; the kind is what proves that the id went out as an integer.
    if (mode == MovWareUnModel::CounterpartyMode)
        QCOMPARE(wmSent(o, "@ID_ContrAgent").kind(), Value::Kind::Integer);
    QCOMPARE(wmSent(o, "@id_Goods").toInt(), 8);
    QVERIFY(wmSent(o, "@HasViza").isNull());
    // The period set once before load() must reach the operations request too.
    QCOMPARE(wmSent(o, "@DateFrom").toDateTime(), DateTime::fromDate(2024, 1, 1));
    // A category row closes the operations without a read.
    model.loadOpers(Value());
    QVERIFY(!model.opers().active());
    QCOMPARE(s.server.opened().size(), 2);
}

RAVEL_TEST_GUILESS_MAIN(tst_MovWindowModels)

} // namespace tst_movwindowmodels

#include "tst_movwindowmodels.moc"
