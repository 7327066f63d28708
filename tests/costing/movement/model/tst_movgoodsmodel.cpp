/*
 * Drives MovGoodsModel against a scripted session that answers by provider name and records what
 * was opened and with which parameters. A test scripts the replies first, then loads the goods
 * tree, moves the focus or sets filters, and checks both the recorded reads and the model's
 * datasets. Reading the tree and reading one ware's operations are separate requests, so they are
 * counted under separate provider names.
 */
#include "common/Names.h"
#include "costing/movement/model/MovGoodsModel.h"
#include "costing/movement/model/MovTexts.h"
#include "platform/data/Field.h"
#include "tests/costing/movement/model/MovPackets.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_movgoodsmodel {

using namespace ravel;
using ravel::test::MovGoodsRow;
using ravel::test::ScriptedSession;

Value movSent(const Params& ps, const char* name) {
    return paramValue(ps, QString::fromLatin1(name));
}

// Names are decoded as UTF-8 because the tests use Cyrillic text, which Latin-1 would garble.
// Figures not passed here stay 0, and the reserve Values stay unset until a test fills them.
MovGoodsRow goodsRow(Value category, Value parent, Value ware, const char* name, double amountIn = 0,
                     double amount = 0) {
    MovGoodsRow r;
    r.category = category;
    r.parent = parent;
    r.ware = ware;
    r.name = QString::fromUtf8(name);
    r.amountIn = amountIn;
    r.amount = amount;
    return r;
}

// Qt Test runs each private slot as a test case. Each one builds its own session and model, so no
// recorded read or filter carries over to the next.
class tst_MovGoodsModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noWarehouseReadsNothing();
    void treeIsAskedForWholeDays();
    void tenFocusChangesReadTheOperationsOnce();
    void aCategoryOrNoRowClosesTheOperations();
    void filtersAndCalculatedFields();
};

// Would catch a read sent without a warehouse (the server would answer every warehouse's goods or fail).
void tst_MovGoodsModel::noWarehouseReadsNothing() {
    ScriptedSession s(7);
    MovGoodsModel model(s.session);
    model.load(Value(), Value(3), true);
    QVERIFY(s.server.opened().isEmpty());
    QVERIFY(!model.rows().active());
    s.server.rows(names::provider::dsMovGoods, test::movGoodsPacket({}));
    model.load(Value(5), Value(3), true);
    // Comparing the whole list, not just its last entry, shows that the two loads together made
    // one read.
    QCOMPARE(s.server.opened(), QStringList{names::provider::dsMovGoods});
}

// Would catch a period cut at the last day's midnight (its operations lost) or the show-empty flag lost.
void tst_MovGoodsModel::treeIsAskedForWholeDays() {
    ScriptedSession s(7);
    s.server.rows(names::provider::dsMovGoods, test::movGoodsPacket({}));
    MovGoodsModel model(s.session);
    model.setPeriod(QDate(2024, 3, 1), QDate(2024, 3, 31));
    model.load(Value(5), Value(3), false);
    const Params& sent = s.server.openedParams().first();
    QCOMPARE(movSent(sent, "@ID_Warehouse").toInt(), 5);
    QCOMPARE(movSent(sent, "@ShowNull").toBool(), false);
    QCOMPARE(movSent(sent, "@DateFrom").toDateTime(), DateTime::fromDate(2024, 3, 1));
    // The end is the last millisecond of 31 March, so an operation at 15:00 that day still falls
    // inside the period.
    QCOMPARE(movSent(sent, "@DateTo").toDateTime(), DateTime::fromDate(2024, 3, 31, 23, 59, 59, 999));
}

// Would catch every focus change reading the operations (keyboard scrolling would send a read per row) or
// a read of the first row instead of the last.
void tst_MovGoodsModel::tenFocusChangesReadTheOperationsOnce() {
    ScriptedSession s(7);
    s.server.rows(names::provider::dsMovGoods, test::movGoodsPacket({}));
    s.server.rows(names::provider::dsArcWare, test::movGoodsPacket({}));
    MovGoodsModel model(s.session);
    // Pins the default delay before shortening it to 40 to keep the test quick.
    QCOMPARE(model.opersDelay(), 500);
    model.setOpersDelay(40);
    model.setPeriod(QDate(2024, 3, 1), QDate(2024, 3, 2));
    model.load(Value(5), Value(3), true);
    for (int ware = 1; ware <= 10; ++ware)
        model.focusChanged(true, Value(ware));
    // The loop above never returns to the event loop, so a delayed read cannot have run yet; a
    // count above 0 would mean that focusChanged reads at once.
    QCOMPARE(s.server.opened().count(names::provider::dsArcWare), 0);
    // Spins the event loop until the count reaches 1, and stops there. The pending check that
    // follows is what shows that no further read is queued.
    QTRY_COMPARE(s.server.opened().count(names::provider::dsArcWare), 1);
    QVERIFY(!model.opersPending());
    const Params& sent = s.server.openedParams().last();
    QCOMPARE(movSent(sent, "@id_Goods").toInt(), 10);
    // focusChanged passes just the ware, so the warehouse must be the one remembered from load.
    QCOMPARE(movSent(sent, "@ID_Warehouse").toInt(), 5);
    // Visaed or not, as the tree counts them.
    QVERIFY(movSent(sent, "@HasViza").isNull());
    QCOMPARE(movSent(sent, "@DateTo").toDateTime(), DateTime::fromDate(2024, 3, 2, 23, 59, 59, 999));
}

// Would catch operations of the previous ware left on show after the focus moves to a category (a
// row with no ware) or off the rows, or a server read made for either.
void tst_MovGoodsModel::aCategoryOrNoRowClosesTheOperations() {
    ScriptedSession s(7);
    s.server.rows(names::provider::dsMovGoods, test::movGoodsPacket({}));
    s.server.rows(names::provider::dsArcWare,
                  test::movGoodsPacket({goodsRow(Value(-1), Value(4), Value(9), "x")}));
    MovGoodsModel model(s.session);
    model.load(Value(5), Value(3), true);
    // Attached after load, so the count below covers the focus steps alone.
    QSignalSpy changed(&model, &MovGoodsModel::opersChanged);
    model.focusChanged(true, Value(9));
    // Called directly so that the test need not wait out the focus delay.
    model.loadWareOpers();
    QVERIFY(model.hasOpers());
    model.focusChanged(true, Value());
    model.loadWareOpers();
    QVERIFY(!model.opers().active());
    model.focusChanged(false, Value());
    model.loadWareOpers();
    QVERIFY(!model.hasOpers());
    // Three focus steps give three signals, though just the first, on ware 9, goes to the server:
    // closing must be announced too, or a view would keep showing old rows.
    QCOMPARE(changed.count(), 3);
    QCOMPARE(s.server.opened().count(names::provider::dsArcWare), 1);
}

// Would catch a filter judged on another row than the one filtered, a reserve rest not calculated in the
// dataset, or two rows of one tree sharing a key.
void tst_MovGoodsModel::filtersAndCalculatedFields() {
    ScriptedSession s(7);
    MovGoodsRow reserved = goodsRow(Value(-1), Value(4), Value(11), "резерв");
    reserved.amountRez = Value(10.0);
    reserved.sumRez = Value(4.0);
    s.server.rows(
        names::provider::dsMovGoods,
        test::movGoodsPacket({goodsRow(Value(4), Value(), Value(), "Категория", 2, 2),
                              goodsRow(Value(-1), Value(4), Value(10), "с движением", 2, 0),
                              goodsRow(Value(-1), Value(4), Value(12), "с остатком", 0, 3), reserved}));
    MovGoodsModel model(s.session);
    model.load(Value(5), Value(3), true);
    ClientDataSet& ds = model.rows();
    QCOMPARE(ds.visibleRowCount(), 4);
    // locate moves the cursor, and the field reads after it take their values from that row, so it
    // has to come first.
    QVERIFY(ds.locate(movfield::id_Goods, Value(11)));
    // Reserve amount 10 less reserve sum 4 gives 6.
    QCOMPARE(ds.findField(movfield::DeltaRez)->value().toDouble(), 6.0);
    // The prefix keeps wares and categories apart: ware 4 would be "g4" and category 4 is "c4". A
    // ware's parent key uses the category prefix, so it matches its category's own key.
    QCOMPARE(ds.findField(movfield::NodeKey)->value().toString(), QStringLiteral("g11"));
    QCOMPARE(ds.findField(movfield::NodeParent)->value().toString(), QStringLiteral("c4"));
    QVERIFY(ds.locate(movfield::id_Ctg_Goods, Value(4)));
    QCOMPARE(ds.findField(movfield::NodeKey)->value().toString(), QStringLiteral("c4"));
    QVERIFY(ds.findField(movfield::NodeParent)->value().isNull());

    // Reads by visible row index rather than through the cursor, so the result depends on the
    // filter and not on the last locate.
    const auto names = [&] {
        QStringList out;
        for (int r = 0; r < ds.visibleRowCount(); ++r)
            out << ds.valueAt(r, ds.fieldIndex(movfield::Name)).toString();
        return out;
    };
    // The category and "с движением" both have an incoming amount of 2; the other two rows have 0
    // and drop out.
    model.setFilters({true, false, false});
    QCOMPARE(names(), (QStringList{"Категория", "с движением"}));
    // Now the balance decides: 2 and 3 stay, while "с движением" goes because its balance is 0
    // despite its movement.
    model.setFilters({false, true, false});
    QCOMPARE(names(), (QStringList{"Категория", "с остатком"}));
    // The category has no reserve of its own and is hidden although its child matches, so each row
    // is judged by its own figures.
    model.setFilters({false, false, true});
    QCOMPARE(names(), (QStringList{"резерв"}));
    // Clearing the filters must bring back all four rows without another load.
    model.setFilters({});
    QCOMPARE(ds.visibleRowCount(), 4);
}

// The class is declared in a .cpp file, so its generated moc code has to be included after it, at
// the end.
RAVEL_TEST_GUILESS_MAIN(tst_MovGoodsModel)

} // namespace tst_movgoodsmodel

#include "tst_movgoodsmodel.moc"
