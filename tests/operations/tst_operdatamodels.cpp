#include "common/OperHeaderFields.h"
#include "operations/model/OperBudgetLinesModel.h"
#include "operations/model/OperExtDataModel.h"
#include "operations/model/SaveOperRecord.h"
#include "tests/operations/OperFixture.h"
#include "tests/support/ShownNumber.h"
#include "tests/support/TestMain.h"

namespace tst_operdatamodels {

using namespace ravel;
using Fx = test::OperFixture;

// The extra-data and budget-line models against the stand-in server, without widgets: what they load,
// how an edit, a clearing and a paste change a row, and what goes to the save.
class tst_OperDataModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { fx.start(); }
    void cleanup() { fx.stop(); }

    void extraDataOfANewOrAnExistingOperation();
    void extraDataReloadsOnlyForAnotherBusiness();
    void editingAValueClearsTheOtherTwo();
    void pasteIntoARow_data();
    void pasteIntoARow();
    void valuesGoToTheirPlacesAmongThe45();
    void budgetLinesOfANewOperationStartOutOfTheBudget();
    void choosingAnItemBringsTheLineBack();

private:
    qint64 savedOperation(const QVector<std::pair<int, Value>>& extra = {}) {
        QVector<Value> args = OperAddArgs(header(), nullptr);
        for (const auto& [at, v] : extra)
            args[at] = v;
        return AddOperRecord(*DM->rsCA, args);
    }
    ClientDataSet& header() {
        Fx::loadHeader(m_header, -1);
        return m_header;
    }

    test::OperFixture fx;
    ClientDataSet m_header;
};

// Catches the new operation's list read for an operation (it would show nothing to fill in), and an
// existing operation shown without its own values.
void tst_OperDataModels::extraDataOfANewOrAnExistingOperation() {
    OperExtDataModel fresh(*DM->rsCA);
    fresh.LoadExtDataVal(Value(), Value(Fx::Trade));
    QCOMPARE(fresh.cdsExtData.recordCount(), 2); // the visible definitions of the trade business
    QVERIFY(fresh.cdsExtData.locate("Type;NumPrm", {3, 1}));
    QCOMPARE(fresh.editCaption(), QStringLiteral("Значение параметра Срок оплаты"));
    QVERIFY(fresh.currentValue().isNull());

    const qint64 id = savedOperation({{ravel::operheader::arg::ExtraFirst + 15, Value("Д-7")}});
    OperExtDataModel own(*DM->rsCA);
    own.LoadExtDataVal(Value(id), Value(Fx::Trade));
    QVERIFY(own.cdsExtData.locate("Type;NumPrm", {2, 1}));
    QCOMPARE(own.currentValue(), Value("Д-7"));
    QCOMPARE(own.cdsExtData.fieldByName(OperExtDataModel::ValueTextField)->asString(), QStringLiteral("Д-7"));
}

// Catches a reload that would drop the user's edits when the editor loads the same business again.
void tst_OperDataModels::extraDataReloadsOnlyForAnotherBusiness() {
    const qint64 id = savedOperation({{ravel::operheader::arg::ExtraFirst + 15, Value("Д-7")}});
    OperExtDataModel m(*DM->rsCA);
    m.LoadExtDataVal(Value(), Value(Fx::Trade));
    QVERIFY(m.cdsExtData.locate("Type;NumPrm", {3, 1}));
    m.setCurrentValue(Value(DateTime::fromDate(2024, 5, 6)));
    m.LoadExtDataVal(Value(id), Value(Fx::Trade)); // same business: kept, even for another operation
    QVERIFY(m.cdsExtData.locate("Type;NumPrm", {3, 1}));
    QCOMPARE(m.currentValue(), Value(DateTime::fromDate(2024, 5, 6)));
    m.LoadExtDataVal(Value(), Value(server::DemoSeed::ProductionBusinessId));
    QCOMPARE(m.cdsExtData.recordCount(), 0);
    m.LoadExtDataVal(Value(id), Value());
    QVERIFY(m.cdsExtData.locate("Type;NumPrm", {2, 1}));
    QCOMPARE(m.currentValue(), Value("Д-7"));
}

// Catches a row that keeps a second value of another type, which the save would send as well.
void tst_OperDataModels::editingAValueClearsTheOtherTwo() {
    OperExtDataModel m(*DM->rsCA);
    m.LoadExtDataVal(Value(), Value()); // no business: the fields without rows
    ClientDataSet& ds = m.cdsExtData;
    ds.append();
    ds.fieldByName("Type")->setValue(Value(1));
    ds.fieldByName("NumPrm")->setValue(Value(4));
    ds.fieldByName("StrVal")->setValue(Value("лишнее"));
    ds.fieldByName("DateVal")->setValue(Value(DateTime::fromDate(2024, 1, 1)));
    ds.post();
    m.setCurrentValue(Value(7.5));
    QVERIFY(ds.fieldByName("StrVal")->value().isNull());
    QVERIFY(ds.fieldByName("DateVal")->value().isNull());
    QCOMPARE(ds.fieldByName(OperExtDataModel::ValueTextField)->asString(), test::shown("7.5"));
    QVector<Value> out(45, Value::unassigned());
    m.GetExtDataParams(out);
    QCOMPARE(out[3], Value(7.5));
    m.clearCurrent();
    m.GetExtDataParams(out);
    QCOMPARE(out[3].kind(), Value::Kind::Null);
}

void tst_OperDataModels::pasteIntoARow_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<Value>("expected");
    const Value old[] = {Value(1.0), Value("было"), Value(DateTime::fromDate(2024, 1, 1))};
    QTest::newRow("number with blanks and a comma") << 1 << "1 234,5" << Value(1234.5);
    QTest::newRow("number reading as 0 keeps the value") << 1 << "0" << old[0];
    QTest::newRow("text that is no number keeps the value") << 1 << "сто" << old[0];
    QTest::newRow("text") << 2 << "  вставлено " << Value("  вставлено ");
    QTest::newRow("date never") << 3 << "01.02.2024" << old[2];
}

// Catches a paste that writes 0 over a number, or text into a date.
void tst_OperDataModels::pasteIntoARow() {
    QFETCH(int, type);
    QFETCH(QString, clipboard);
    QFETCH(Value, expected);
    OperExtDataModel m(*DM->rsCA);
    m.LoadExtDataVal(Value(), Value()); // no business: the fields without rows
    m.cdsExtData.append();
    m.cdsExtData.fieldByName("Type")->setValue(Value(type));
    m.cdsExtData.fieldByName("NumPrm")->setValue(Value(1));
    const Value old[] = {Value(1.0), Value("было"), Value(DateTime::fromDate(2024, 1, 1))};
    m.cdsExtData.post();
    m.setCurrentValue(old[type - 1]);
    m.pasteText(clipboard);
    QCOMPARE(m.cdsExtData.state(), DataSetState::Browse);
    QCOMPARE(m.currentValue(), expected);
}

// Catches a value put into the wrong one of the 45 places (which the server stores in another slot), a
// row of an unknown type or number taken, and a place without a row not left unassigned.
void tst_OperDataModels::valuesGoToTheirPlacesAmongThe45() {
    OperExtDataModel m(*DM->rsCA);
    m.LoadExtDataVal(Value(), Value()); // no business: the fields without rows
    ClientDataSet& ds = m.cdsExtData;
    const struct {
        int type, num;
        Value value;
    } rows[] = {{1, 1, 1.5},
                {1, 15, 2.5},
                {2, 1, "a"},
                {2, 15, "b"},
                {3, 1, DateTime::fromDate(2024, 1, 2)},
                {3, 15, DateTime::fromDate(2024, 3, 4)},
                {4, 1, 9.0},
                {1, 16, 9.0},
                {1, 0, 9.0},
                {2, 15, "later"},
                {1, 7, Value()}};
    for (const auto& r : rows) {
        ds.append();
        ds.fieldByName("Type")->setValue(Value(r.type));
        ds.fieldByName("NumPrm")->setValue(Value(r.num));
        const char* f = r.type == 1 || r.type == 4 ? "DigVal" : r.type == 2 ? "StrVal" : "DateVal";
        ds.fieldByName(QString::fromLatin1(f))->setValue(r.value);
        ds.post();
    }
    QVector<Value> out(45, Value::unassigned());
    m.GetExtDataParams(out);
    QCOMPARE(out[0], Value(1.5));
    QCOMPARE(out[14], Value(2.5));
    QCOMPARE(out[15], Value("a"));
    QCOMPARE(out[29], Value("later"));
    QCOMPARE(out[30], Value(DateTime::fromDate(2024, 1, 2)));
    QCOMPARE(out[44], Value(DateTime::fromDate(2024, 3, 4)));
    QCOMPARE(out[6].kind(), Value::Kind::Null); // a row with no value clears its place
    int unassigned = 0;
    for (const Value& v : out)
        unassigned += v.isUnassigned() ? 1 : 0;
    QCOMPARE(unassigned, 45 - 7);
}

// Catches a new operation counted into every budget by default, and an existing operation's lines
// overwritten by the same rule.
void tst_OperDataModels::budgetLinesOfANewOperationStartOutOfTheBudget() {
    OperBudgetLinesModel fresh(*DM->rsCA);
    fresh.Load(-1, Fx::Trade, -1);
    QCOMPARE(fresh.cdsBJ_ByOper.recordCount(), 2);
    fresh.MarkAllNotUse();
    QCOMPARE(fresh.cdsBJ_ByOper.recNo(), 1);
    QVERIFY(fresh.notUseAt(0) && fresh.notUseAt(1));
    QCOMPARE(fresh.PostAndGetChanges(), 2);

    const qint64 id = savedOperation();
    OperBudgetLinesModel existing(*DM->rsCA);
    existing.Load(id, Fx::Trade, -1);
    existing.MarkAllNotUse();
    QCOMPARE(existing.PostAndGetChanges(), 0);
    QVERIFY(existing.Save(-1)); // nothing to send
}

// Catches a chosen item saved while the line still says "not in the budget", and a save of the loaded
// operation's lines (-1) that does not reach that operation.
void tst_OperDataModels::choosingAnItemBringsTheLineBack() {
    const qint64 id = savedOperation();
    OperBudgetLinesModel m(*DM->rsCA);
    m.Load(id, Fx::Trade, -1);
    QVERIFY(m.cdsBJ_ByOper.locate("id_BJ_Obj", Value(1)));
    m.cdsBJ_ByOper.edit();
    m.cdsBJ_ByOper.fieldByName("NotUse")->setValue(Value(true));
    m.cdsBJ_ByOper.post();
    QVERIFY(m.canChooseItem());
    m.setItem(Value(2), "Зарплата");
    QCOMPARE(m.cdsBJ_ByOper.fieldByName("NotUse")->value(), Value(false));
    QVERIFY(m.Save(-1));
    QCOMPARE(fx.count("SELECT id_BJ_Item FROM BJ_OperRel WHERE id_Oper = ? AND id_BJ_Obj = 1 AND NotUse = 0",
                      {id}),
             qint64(2));
    // The chooser's delete: no item.
    m.setItem(Value(), QString());
    QVERIFY(m.Save(-1));
    QCOMPARE(
        fx.count("SELECT COUNT(*) FROM BJ_OperRel WHERE id_Oper = ? AND id_BJ_Obj = 1 AND id_BJ_Item IS NULL",
                 {id}),
        qint64(1));
}

RAVEL_TEST_GUILESS_MAIN(tst_OperDataModels)

} // namespace tst_operdatamodels

#include "tst_operdatamodels.moc"
