/*
 * Checks the models behind the balance's choosing and detail windows: the tree of objects to pick
 * from, the article and category details, and the list of closings. Each test scripts a provider's
 * answer in its own session, loads the model and then compares the parameters that were sent or
 * the result built from the rows. The picker tests share the debtors() rows, so a change there
 * moves the expected ids in several tests. Detail records go through InitBlnDetailData before a
 * test fills the fields it needs.
 */
#include "balances/model/BalanceArcModel.h"
#include "balances/model/BalanceSelModel.h"
#include "balances/model/BlnDetailModel.h"
#include "common/Names.h"
#include "tests/balances/model/BalancePackets.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_balancepickermodels {

using namespace ravel;
using ravel::test::ScriptedSession;
using Chosen = BalanceSelModel::Chosen;

// Debtors: an article over a group of two counterparties and one alone, a total, an "insignificant" row of
// the server's own (id 0) and a group marked negative; listed children before their parents to show the
// walk follows the tree, not the rows.
DataPacket debtors() {
    // Null fills the places before the object in question: after the amount come account, account
    // group, counterparty and counterparty group, so "n, n, Value(11)" is counterparty 11.
    const Value n;
    return test::balancePacket({
        test::bal(3, Value(2), 2, "ООО Альфа", 70, Value(100.0), n, n, Value(11)),
        test::bal(1, n, 0, "Дебиторы", 70, Value(350.0)),
        test::bal(2, Value(1), 1, "Покупатели", 70, Value(300.0), n, n, n, Value(5)),
        test::bal(4, Value(2), 2, "ООО Бета", 70, Value(200.0), n, n, Value(12)),
        test::bal(5, Value(1), 1, "ИП Гамма", 70, Value(50.0), n, n, Value(13)),
        test::bal(6, Value(1), 1, "Незначительные суммы", 70, Value(0.5), n, n, Value(0)),
        test::bal(7, Value(1), 1, "Без группы", 70, Value(0.1), n, n, Value(-4), Value(-1)),
        test::bal(8, n, 0, "Итого", 100, Value(350.0)),
    });
}

class tst_BalancePickerModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pickerSendsItsMode();
    void untouchedTreeGivesEveryObjectInTreeOrder_data();
    void untouchedTreeGivesEveryObjectInTreeOrder();
    void removedBranchTakesItsRowsAlong();
    void articleDetailWithoutStartListsFromTheBeginning();
    void categoryDetailSendsTheFlags();
    void closingsListAndTheMomentsBesideThem();
};

void tst_BalancePickerModels::pickerSendsItsMode() {
    ScriptedSession s(7);
    s.server.rows(names::provider::dsBal_v2, debtors());
    BalanceSelModel model(s.session);
    // The arguments are business, moment and mode; the mode goes out as @TechMode, and the Null
    // moment as a Null @Date.
    model.load(4, Value(), 2);
    const Params& p = s.server.openedParams().first();
    QCOMPARE(paramValue(p, "@TechMode").toInt(), 2);
    QCOMPARE(paramValue(p, "@id_business").toInt(), 4);
    QVERIFY(paramValue(p, "@Date").isNull());
    QVERIFY(paramValue(p, "@DateFrom").isNull());
    QCOMPARE(paramValue(p, "@MinCA").toDouble(), 0.0);
    // These names must be missing from the list altogether, as a Null value under one of them
    // would also fail here.
    for (const char* absent : {"@id_User", "@Deltaz", "@CurRez"})
        QVERIFY2(std::none_of(p.begin(), p.end(), [&](const Param& x) { return x.name == absent; }), absent);
}

void tst_BalancePickerModels::untouchedTreeGivesEveryObjectInTreeOrder_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVector<qint64>>("objects");
    // Down the tree, row 1 leads to 2, then its children 3 and 4, then 5, which gives 11, 12, 13.
    // Rows 6 and 7 hold 0 and -4 and are passed over, and row 2 has a group but no counterparty.
    QTest::newRow("debtors") << 1 << QVector<qint64>{11, 12, 13};
    QTest::newRow("creditors") << 2 << QVector<qint64>{11, 12, 13};
    // The same rows give nothing in mode 4: they name counterparties and no account.
    QTest::newRow("money") << 4 << QVector<qint64>{};
}

// Would catch rows of collapsed branches skipped, rows walked in the dataset's order, or an object of
// none, 0 or a negative id handed on.
void tst_BalancePickerModels::untouchedTreeGivesEveryObjectInTreeOrder() {
    QFETCH(int, mode);
    QFETCH(QVector<qint64>, objects);
    ScriptedSession s(7);
    s.server.rows(names::provider::dsBal_v2, debtors());
    BalanceSelModel model(s.session);
    model.load(1, Value(), mode);
    QVector<qint64> ids;
    // Nothing has been removed or expanded before this, so the untouched tree alone must give the
    // objects.
    for (const Chosen& c : model.chosen())
        ids.append(c.id);
    QCOMPARE(ids, objects);
    // The first one chosen is row 3, which checks that the name and amount travel with the id.
    if (mode == 1)
        QCOMPARE(model.chosen().first(), (Chosen{11, QStringLiteral("ООО Альфа"), Value(100.0)}));
}

// Would catch a removal that leaves the branch's rows to be added.
void tst_BalancePickerModels::removedBranchTakesItsRowsAlong() {
    ScriptedSession s(7);
    s.server.rows(names::provider::dsBal_v2, debtors());
    BalanceSelModel model(s.session);
    model.load(1, Value(), 1);
    // Takes the row's id and not the object's: row 2 is the group, and its children 3 and 4 go
    // with it, which leaves counterparty 13 of row 5.
    model.remove(2);
    QVERIFY(model.isRemoved(3));
    QCOMPARE(model.chosen(), (QVector<Chosen>{{13, QStringLiteral("ИП Гамма"), Value(50.0)}}));
    // Row 1 is the parent of row 5 as well, so nothing is left to choose.
    model.remove(1);
    QVERIFY(model.chosen().isEmpty());
    // Removal stays inside the model and calls no server method.
    QVERIFY(s.server.methods().isEmpty());
}

// Would catch the unticked start sent as a Null the server reads as the period after the last closing.
void tst_BalancePickerModels::articleDetailWithoutStartListsFromTheBeginning() {
    ScriptedSession s(7);
    // An empty answer is enough, as the test reads the parameters and the returned bool.
    s.server.rows(names::provider::dsBalDet, DataPacket{});
    BlnDetailModel model(s.session);
    TBlnDetailData d;
    InitBlnDetailData(d);
    d.id_business = 1;
    d.OrdNum = 163;
    d.id_ContrAgent = 11;
    QVERIFY(model.loadArticle(d, Value(), Value()));
    const Params& p = s.server.openedParams().first();
    // A Null start goes out as the smallest moment DateTime can hold, while the Null end two lines
    // down stays Null. The two bounds are therefore not treated alike.
    QCOMPARE(paramValue(p, "@DateFrom").toDateTime().ms, DateTime::MinMs);
    QVERIFY(paramValue(p, "@Date").isNull());
    QCOMPARE(paramValue(p, "@OrdNum").toInt(), 163);
    QCOMPARE(paramValue(p, "@id_CA").toInt(), 11);
    // A field the test never sets after InitBlnDetailData reaches the server as Null.
    QVERIFY(paramValue(p, "@id_WareHouse").isNull());
    // Without a business the load returns false before opening anything, so the count of opens
    // stays at the 1 from the first call.
    d.id_business = -1;
    QVERIFY(!model.loadArticle(d, Value(), Value()));
    QCOMPARE(s.server.opened().size(), 1);
}

void tst_BalancePickerModels::categoryDetailSendsTheFlags() {
    ScriptedSession s(7);
    DataPacket rows;
    rows.fields = {{QStringLiteral("id_Oper"), FieldType::Integer},
                   {QStringLiteral("WorkSum"), FieldType::Float}};
    // The total is 1234.5 - 0.25 = 1234.25, so the negative row has to be subtracted; the text
    // groups thousands with a no-break space and has a decimal comma.
    rows.rows = {{Value(1), Value(1234.5)}, {Value(2), Value(-0.25)}};
    s.server.rows(names::provider::dsBlnDet2, rows);
    BlnDetailModel model(s.session);
    TBlnDetailData d;
    InitBlnDetailData(d);
    d.id_business = 1;
    d.isCRN = true;
    d.id_Manufact = 10;
    const Value at(DateTime::fromDate(2024, 3, 10, 23, 59, 59, 999));
    QVERIFY(model.loadCategory(d, at));
    const Params& p = s.server.openedParams().first();
    // Both flags are sent, the set one as true and the unset one as false.
    QCOMPARE(paramValue(p, "@isCRN").toBool(), true);
    QCOMPARE(paramValue(p, "@isUp").toBool(), false);
    QCOMPARE(paramValue(p, "@id_Manufact").toInt(), 10);
    QCOMPARE(paramValue(p, "@Date").toDateTime(), at.toDateTime());
    // In the money shape of the figures above it.
    QCOMPARE(BlnDetailModel::totalText(model.categoryRows()), QStringLiteral("1\u00A0234,25"));
}

// Would catch a list read for the chooser's business instead of the one loaded, or moments a second off.
void tst_BalancePickerModels::closingsListAndTheMomentsBesideThem() {
    ScriptedSession s(7);
    DataPacket rows;
    rows.fields = {{QStringLiteral("id_Rez"), FieldType::AutoInc},
                   {QStringLiteral("DateCreate"), FieldType::DateTime},
                   {QStringLiteral("id_business"), FieldType::Integer},
                   {QStringLiteral("Name"), FieldType::String, 50}};
    // The row belongs to business 1 while the list is loaded for -1, so model.business() shows
    // which of the two the model keeps.
    rows.rows = {{Value(1), Value(DateTime::fromDate(2024, 3, 10, 10)), Value(1), Value("Закрытие")}};
    s.server.rows(names::provider::dsRezGetList, rows);
    BalanceArcModel model(s.session);
    // Before a list is loaded there is no closing to stand beside, and the moment is Null.
    QVERIFY(model.momentBeside(true).isNull());
    model.loadList(-1, QDate(2024, 3, 1), QDate(2024, 3, 31));
    const Params& p = s.server.openedParams().first();
    // Here -1 is passed to the server as it is, unlike in the article detail, which refuses it.
    QCOMPARE(paramValue(p, "@id_business").toInt(), -1);
    QCOMPARE(paramValue(p, "@DateFrom").toDateTime(), DateTime::fromDate(2024, 3, 1));
    // The chosen last day is included whole: its date is widened to the last millisecond, while
    // the first day starts at midnight.
    QCOMPARE(paramValue(p, "@DateTo").toDateTime(), DateTime::fromDate(2024, 3, 31, 23, 59, 59, 999));
    QCOMPARE(model.business(), -1);
    // The closing is at 10:00:00, so true gives the second before it, 9:59:59, and false the
    // second after, 10:00:01.
    QCOMPARE(model.momentBeside(true).toDateTime(), DateTime::fromDate(2024, 3, 10, 9, 59, 59));
    QCOMPARE(model.momentBeside(false).toDateTime(), DateTime::fromDate(2024, 3, 10, 10, 0, 1));
}

RAVEL_TEST_GUILESS_MAIN(tst_BalancePickerModels)

} // namespace tst_balancepickermodels

#include "tst_balancepickermodels.moc"
