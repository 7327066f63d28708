#include "accounts/model/ACardAdvModel.h"
#include "accounts/model/AccCardModel.h"
#include "common/Names.h"
#include "platform/data/Field.h"
#include "tests/support/CardPackets.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_accadvmodels {

using namespace ravel;
using ravel::test::ScriptedSession;

QStringList sentNames(ClientDataSet& rows) {
    QStringList names;
    for (const Param& p : rows.params())
        names.append(p.name);
    return names;
}

// "dsACard_Adv" rows: a text row, then one operation row as the table gives it.
DataPacket advRows(const Value& num, const Value& baseIn, const Value& baseOut, const Value& sumOut,
                   const Value& total) {
    DataPacket p;
    p.fields = {{QStringLiteral("OperNum"), FieldType::String, 255},
                {QStringLiteral("isRes"), FieldType::Boolean},
                {QStringLiteral("id_Oper"), FieldType::Integer},
                {QStringLiteral("OperVid"), FieldType::Integer},
                {QStringLiteral("OperSummABS_D"), FieldType::Float},
                {QStringLiteral("CurrencyOperShortName_D"), FieldType::String, 255},
                {QStringLiteral("SummSysCurABS_D"), FieldType::Float},
                {QStringLiteral("TotalRez"), FieldType::Float},
                {QStringLiteral("OperSummABS_K"), FieldType::Float},
                {QStringLiteral("CurrencyOperShortName_K"), FieldType::String, 255},
                {QStringLiteral("CAName"), FieldType::String, 312},
                {QStringLiteral("NAMEMain"), FieldType::String, 255},
                {QStringLiteral("SummSysCurABS_K"), FieldType::Float},
                {QStringLiteral("ExtInfo"), FieldType::String, 1000},
                {QStringLiteral("is_Mirr"), FieldType::Boolean}};
    const Value n;
    p.rows.append({n, true, n, n, n, n, n, n, n, n, n, "Российский рубль", n, "Входящий остаток", n});
    p.rows.append({num, false, 11, 2, sumOut, sumOut.isNull() ? n : Value("USD"), baseOut, total, n, n,
                   "Касса", "Российский рубль", baseIn, n, false});
    return p;
}

class tst_AccAdvModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstAsksNothingWithNothingListed();
    void firstSendsTheListsTheBusinessAndWholeDays();
    void firstCellsShowNumbersAsTextAndAmountsFormatted_data();
    void firstCellsShowNumbersAsTextAndAmountsFormatted();
    void secondAsksAlsoWithNothingListed();
    void secondReadsOnlyTheBusinessCurrencies();
};

// Catches a request sent while neither an account nor a group is listed.
void tst_AccAdvModels::firstAsksNothingWithNothingListed() {
    ScriptedSession s(7);
    ACardAdvModel model(s.session);
    ACardAdvParams p;
    p.list.business = 1;
    model.load(p);
    QVERIFY(!model.hasResult());
    QVERIFY(s.server.opened().isEmpty());
    QCOMPARE(model.printTitle(), QStringLiteral(" (валюта )"));
}

// Catches a parameter missing, out of order, or a period cut short of its last day.
void tst_AccAdvModels::firstSendsTheListsTheBusinessAndWholeDays() {
    ScriptedSession s(7);
    s.server.rows(names::provider::dsACard_Adv, advRows("5", Value(), 10.0, 10.0, 5.0));
    ACardAdvModel model(s.session);
    ACardAdvParams p;
    p.list.groupList = QStringLiteral("2");
    p.list.business = Value(); // none chosen goes as -1
    p.dateFrom = QDate(2024, 3, 1);
    p.dateTo = QDate(2024, 3, 31);
    model.load(p);
    QCOMPARE(s.server.opened(), QStringList{names::provider::dsACard_Adv});
    ClientDataSet& rows = model.rows();
    QCOMPARE(sentNames(rows), (QStringList{"@RETURN_VALUE", "@DateFrom", "@DateTo", "@id_AccList",
                                           "@id_AccGroupList", "@id_business"}));
    QVERIFY(rows.param("@id_AccList").isNull());
    QCOMPARE(rows.param("@id_AccGroupList").toString(), QStringLiteral("2"));
    QCOMPARE(rows.param("@id_business").toInt(), -1);
    QCOMPARE(rows.param("@DateFrom").toDateTime(), DateTime::fromDate(2024, 3, 1));
    QCOMPARE(rows.param("@DateTo").toDateTime(), DateTime::fromDate(2024, 3, 31, 23, 59, 59, 999));
    // The title comes from the first row, a text row without an account.
    QCOMPARE(model.printTitle(), QStringLiteral(" (валюта Российский рубль)"));
}

void tst_AccAdvModels::firstCellsShowNumbersAsTextAndAmountsFormatted_data() {
    QTest::addColumn<Value>("num");
    QTest::addColumn<Value>("baseIn");
    QTest::addColumn<Value>("baseOut");
    QTest::addColumn<Value>("sumOut");
    QTest::addColumn<QStringList>("cells");
    const QString nb(QChar(0x00A0));
    QTest::newRow("a number of digits stays as typed")
        << Value("125") << Value() << Value(1234.5) << Value(12.5)
        << QStringList{"125", "Касса", "1" + nb + "234,50", "12,50", "USD", "-3,00", "", ""};
    QTest::newRow("an incoming base amount goes before an outgoing one")
        << Value("А-7") << Value(99.0) << Value(1.0) << Value()
        << QStringList{"А-7", "Касса", "99,00", "", "", "-3,00", "", ""};
    QTest::newRow("no number, no base amount")
        << Value() << Value() << Value() << Value() << QStringList{"", "Касса", "", "", "", "-3,00", "", ""};
}

// Catches an operation number shown as money, the base-currency amount taken from the wrong side, or a
// Null amount shown as zero.
void tst_AccAdvModels::firstCellsShowNumbersAsTextAndAmountsFormatted() {
    QFETCH(Value, num);
    QFETCH(Value, baseIn);
    QFETCH(Value, baseOut);
    QFETCH(Value, sumOut);
    QFETCH(QStringList, cells);
    ScriptedSession s(7);
    s.server.rows(names::provider::dsACard_Adv, advRows(num, baseIn, baseOut, sumOut, -3.0));
    ACardAdvModel model(s.session);
    ACardAdvParams p;
    p.list.accList = QStringLiteral("1");
    p.list.business = 1;
    model.load(p);
    ClientDataSet& rows = model.rows();
    rows.first();
    QVERIFY(model.isTextRow());
    QCOMPARE(model.textOfRow(), QStringLiteral("Входящий остаток"));
    rows.next();
    QVERIFY(!model.isTextRow());
    QCOMPARE(model.operationCells(), cells);
    QCOMPARE(model.operationCells().size(), ACardAdvModel::CellCount);
}

// Catches the second card holding its request back while nothing is listed (the server answers no rows),
// or sending the currency and the column switches other than chosen.
void tst_AccAdvModels::secondAsksAlsoWithNothingListed() {
    ScriptedSession s(7);
    DataPacket empty;
    empty.fields = test::accCardRowFields();
    s.server.rows(names::provider::dsAccAdv, empty);
    AccCardModel model(s.session, CardOwnerKind::AccountList);
    AccCardParams p;
    p.dateFrom = p.dateTo = QDate(2024, 3, 5);
    p.id_Currency = 2;
    p.switches.calcRez = false;
    p.switches.repr = false;
    model.load(p);
    QVERIFY(model.hasResult());
    ClientDataSet& rows = model.rows();
    QCOMPARE(sentNames(rows),
             (QStringList{"@RETURN_VALUE", "@DateFrom", "@DateTo", "@id_AccList", "@id_AccGroupList",
                          "@id_business", "@id_User", "@id_Currency", "@Repr", "@Src", "@Imp_PayBasic",
                          "@AccInv_PayAssignment", "@Contract", "@OpComment", "@CalcRez"}));
    QVERIFY(rows.param("@id_AccList").isNull() && rows.param("@id_AccGroupList").isNull());
    QCOMPARE(rows.param("@id_business").toInt(), -1);
    QCOMPARE(rows.param("@id_User").toInt(), 7);
    QCOMPARE(rows.param("@id_Currency").toInt(), 2);
    QCOMPARE(rows.param("@CalcRez").toBool(), false);
    QCOMPARE(rows.param("@Repr").toBool(), false);
    QCOMPARE(rows.param("@Src").toBool(), true);
    // No summary rows: no lines but the opening and closing ones, and no currency.
    QVERIFY(model.resultCurrencies().isEmpty());
    QCOMPARE(model.lines().size(), 5);
}

// Catches the second card reading an extra-data dictionary it has no columns for, a refused read taking
// the former business's currencies away, a business change to none keeping them, or a business change
// resetting the columns or holding their layout back.
void tst_AccAdvModels::secondReadsOnlyTheBusinessCurrencies() {
    ScriptedSession s(7);
    AccCardModel model(s.session, CardOwnerKind::AccountList);
    QVERIFY(!model.setBusiness(-1));
    s.server.rows(names::provider::dsCur2, test::currencyNames({{1, "Рубль"}, {2, "Доллар"}}));
    QVERIFY(model.setBusiness(1));
    QCOMPARE(s.server.opened(), QStringList{names::provider::dsCur2});
    QCOMPARE(model.currencies().param("@id_Bsn").toInt(), 1);
    QCOMPARE(model.currencies().recordCount(), 2);
    QVERIFY(!model.setBusiness(1));

    QVERIFY_THROWS_EXCEPTION(std::exception, model.setBusiness(3)); // nothing scripted: the read fails
    QCOMPARE(model.business().toInt(), 1);
    QCOMPARE(model.currencies().recordCount(), 2);

    QVERIFY(model.setBusiness(-1));
    QVERIFY(model.business().isNull());
    QVERIFY(!model.currencies().active());
    // One layout for every business, never held back after a business change.
    QCOMPARE(model.layoutKey(QStringLiteral("K")), QStringLiteral("K\\TAccCard_adv_v2qqq0"));
    QVERIFY(model.mayStoreLayout());
    QCOMPARE(model.columns(), AccCardModel::standardColumns());
}

RAVEL_TEST_GUILESS_MAIN(tst_AccAdvModels)

} // namespace tst_accadvmodels

#include "tst_accadvmodels.moc"
