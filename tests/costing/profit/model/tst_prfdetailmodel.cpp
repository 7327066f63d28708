/*
 * Checks PrfDetailModel through a ScriptedSession instead of a real server. Each test scripts the
 * row packets for a provider name, makes the model calls, and then looks at how many reads were
 * opened, with which parameters, and what the model answers. A reply has to be scripted before the
 * call that reads it. The two table-driven tests take their cases from the matching _data slot,
 * and every test builds its own session and model, so no state passes between them.
 */
#include "common/Names.h"
#include "costing/profit/model/PrfDetailModel.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_prfdetailmodel {

using namespace ravel;
using ravel::test::ScriptedSession;

FieldDef pdField(const char* name, FieldType t) {
    return FieldDef{QString::fromLatin1(name), t, 0, 0};
}

// Rows of "dsPrfLoss" as a test writes them: operation, kind, mirror side, visa date.
DataPacket pdRows(std::initializer_list<std::tuple<int, int, bool, Value>> rows) {
    DataPacket p;
    // Rows are matched to fields by position, so this list and the push_back below must keep the
    // same order.
    p.fields = {pdField("id_Oper", FieldType::Integer), pdField("OperVid", FieldType::Integer),
                pdField("is_Mirr", FieldType::Boolean), pdField("CheckDate", FieldType::DateTime)};
    for (const auto& [oper, kind, mirr, check] : rows)
        p.rows.push_back({Value(oper), Value(kind), Value(mirr), check});
    return p;
}

// Rows of the extra-data dictionary: type, parameter number, caption, visibility. The string
// column is built by hand because pdField puts 0 where it needs 50.
DataPacket pdDict(std::initializer_list<std::tuple<int, int, QString, bool>> rows) {
    DataPacket p;
    p.fields = {pdField("Type", FieldType::Integer), pdField("NumPrm", FieldType::Integer),
                FieldDef{QStringLiteral("ParName"), FieldType::String, 50, 0},
                pdField("Visible", FieldType::Boolean)};
    for (const auto& [type, num, name, visible] : rows)
        p.rows.push_back({Value(type), Value(num), Value(name), Value(visible)});
    return p;
}

// Q_OBJECT in a .cpp file needs the .moc include at the end, or the class has no meta-object code.
// Qt Test pairs a slot with its data by name, so renaming one means renaming its _data slot too.
class tst_PrfDetailModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsOnlyWithABusinessOrAnOperation_data();
    void readsOnlyWithABusinessOrAnOperation();
    void sendsTheRecordUnchanged();
    void extraDataColumnsOncePerBusiness();
    void rowCommands_data();
    void rowCommands();
    void rereadTakesTheChosenBusinessOnly();
};

void tst_PrfDetailModel::readsOnlyWithABusinessOrAnOperation_data() {
    QTest::addColumn<QVariant>("shown");
    QTest::addColumn<QVariant>("oper");
    QTest::addColumn<bool>("opened");
    QTest::newRow("a business") << QVariant(3) << QVariant() << true;
    QTest::newRow("no business, no operation") << QVariant(-1) << QVariant() << false;
    QTest::newRow("an operation by number without a business") << QVariant(-1) << QVariant(95002) << true;
}

// Would catch a report opened by operation number (business -1) losing its details, or a read without either.
void tst_PrfDetailModel::readsOnlyWithABusinessOrAnOperation() {
    QFETCH(QVariant, shown);
    QFETCH(QVariant, oper);
    QFETCH(bool, opened);
    ScriptedSession s(7);
    // An empty packet is enough, since the test counts reads and looks at the record, not at rows.
    if (opened)
        s.server.rows(names::provider::dsPrfLoss, pdRows({}));
    PrfDetailModel model(s.session);
    TPL_DetailData d;
    d.id_business = shown.toInt();
    d.id_Oper = Value::fromVariant(oper);
    d.WareProff = true;
    model.load(d, Value::fromVariant(shown));
    QCOMPARE(s.server.opened().size(), opened ? 1 : 0);
    // Holds in the unread case too. In the last case it shows that 95002 survives a load with
    // business -1.
    QCOMPARE(model.record().id_Oper, d.id_Oper);
}

// The record reaches the server as it is, the eight flags in their order and "@NeedOperData" set.
void tst_PrfDetailModel::sendsTheRecordUnchanged() {
    ScriptedSession s(7);
    s.server.rows(names::provider::dsPrfLoss, pdRows({}));
    PrfDetailModel model(s.session);
    TPL_DetailData d;
    d.id_business = 3;
    d.id_ContrAgent = Value(9562);
    // The end of the day gives the value a time part, so the separate comparison of "@Date" below
    // would notice it being cut to a plain date.
    d.Date = Value(DateTime::fromDate(2024, 3, 31).dayEnd());
    d.FinLoss = true;
    d.CurProff = true;
    model.load(d, Value(3));
    const Params& p = s.server.openedParams().first();
    QStringList got;
    for (const char* n : {"@id_business", "@id_ContrAgent", "@id_Goods", "@id_Oper", "@DateFrom",
                          "@NeedOperData", "@WareProff", "@WareLoss", "@FinProff", "@FinLoss", "@OffProff",
                          "@OffLoss", "@CurProff", "@CurLoss"}) {
        const Value v = paramValue(p, QString::fromLatin1(n));
        // A null becomes "-", so an id that was not set cannot be mistaken for false or for empty
        // text.
        got << (v.isNull() ? QStringLiteral("-") : v.toVariant().toString());
    }
    // Must follow the order of the names above. The flags start after "@NeedOperData", so FinLoss
    // is the fourth of them and CurProff the seventh.
    QCOMPARE(got, (QStringList{"3", "9562", "-", "-", "-", "true", "false", "false", "false", "true", "false",
                               "false", "true", "false"}));
    QCOMPARE(paramValue(p, QStringLiteral("@Date")), d.Date);
}

// Would catch the dictionary read on every load, or a column named by its number in the wrong prefix.
void tst_PrfDetailModel::extraDataColumnsOncePerBusiness() {
    ScriptedSession s(7);
    s.server.rows(names::provider::dsExtDataDict, pdDict({{1, 2, QStringLiteral("Вес"), true},
                                                          {2, 15, QStringLiteral("Склад"), false},
                                                          {3, 1, QStringLiteral("Срок"), true}}));
    // Answers the second read, the one for business 4.
    s.server.rows(names::provider::dsExtDataDict, pdDict({}));
    PrfDetailModel model(s.session);
    // Business -1 opens nothing, so the first scripted reply is still there for business 3.
    QVERIFY(!model.extColumns(-1));
    QCOMPARE(s.server.opened().size(), 0);
    const auto first = model.extColumns(3);
    QVERIFY(first);
    // The hidden column is counted as well; visibility is a property of the column, not a filter.
    QCOMPARE(first->size(), 3);
    // The type picks the prefix and the number follows unpadded: (1, 2) gives Dig2, (2, 15) gives
    // Str15, (3, 1) gives Date1.
    QCOMPARE((*first)[0].field, QStringLiteral("Dig2"));
    QCOMPARE((*first)[0].title, QStringLiteral("Бюджет|Вес"));
    QVERIFY((*first)[0].visible);
    QCOMPARE((*first)[1].field, QStringLiteral("Str15"));
    QVERIFY(!(*first)[1].visible);
    QCOMPARE((*first)[2].field, QStringLiteral("Date1"));
    // Asking again for the same business gives no result rather than the same columns, so a caller
    // has to keep the first answer.
    QVERIFY(!model.extColumns(3));
    QCOMPARE(s.server.opened().size(), 1);
    // An empty dictionary still gives a result, which keeps "no extra columns" apart from "nothing
    // new".
    QVERIFY(model.extColumns(4));
    QCOMPARE(s.server.opened().size(), 2);
}

void tst_PrfDetailModel::rowCommands_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("visaed");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("params"); // none: "-"; else read-only, copy, delete, reservation, mirror
    const Value visa(DateTime::fromDate(2024, 3, 5));
    QTest::newRow("open an unvisaed one") << 1 << false << int(PrfDetailModel::Action::Open) << "0 0 0 0 1";
    QTest::newRow("a visaed one opens read-only")
        << 1 << true << int(PrfDetailModel::Action::Open) << "1 0 0 0 1";
    QTest::newRow("a visaed one cannot be deleted")
        << 2 << true << int(PrfDetailModel::Action::Delete) << "-";
    QTest::newRow("delete an unvisaed one")
        << 2 << false << int(PrfDetailModel::Action::Delete) << "0 0 1 0 1";
    // A visa blocks deletion and makes opening read-only, but a copy of a visaed row is still
    // editable: "0 1 0 0 1".
    QTest::newRow("copy") << 4 << true << int(PrfDetailModel::Action::Copy) << "0 1 0 0 1";
    // Kind 201 sets the fourth digit; kind 1 opened the same way leaves it 0.
    QTest::newRow("a reservation opens as one")
        << 201 << false << int(PrfDetailModel::Action::Open) << "0 0 0 1 1";
}

void tst_PrfDetailModel::rowCommands() {
    QFETCH(int, kind);
    QFETCH(bool, visaed);
    QFETCH(int, action);
    QFETCH(QString, params);
    ScriptedSession s(7);
    // A null CheckDate is what makes the row unvisaed. The mirror side is true in every case,
    // hence the closing 1 in each expected string.
    s.server.rows(names::provider::dsPrfLoss,
                  pdRows({{95002, kind, true, visaed ? Value(DateTime::fromDate(2024, 3, 5)) : Value()}}));
    PrfDetailModel model(s.session);
    TPL_DetailData d;
    d.id_business = 3;
    model.load(d, Value(3));
    QVERIFY(model.hasRows());
    QCOMPARE(model.canDelete(), !visaed);
    QCOMPARE(model.currentKind(), kind);
    // No row is selected first: after load the commands already apply to the single row.
    const std::optional<TOperParamz> p = model.operParams(PrfDetailModel::Action(action));
    if (params == "-") {
        QVERIFY(!p);
        // Leaves before the checks below, which dereference p.
        return;
    }
    QVERIFY(p);
    QCOMPARE(p->id_Oper, 95002);
    QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5")
                 .arg(int(p->ReadOnly))
                 .arg(int(p->IsCopy))
                 .arg(int(p->DelMode))
                 .arg(int(p->IsRez))
                 .arg(int(p->is_Mirr)),
             params);
}

// "Перечитать" changes the business only: the period, the ids and the kinds stay.
void tst_PrfDetailModel::rereadTakesTheChosenBusinessOnly() {
    ScriptedSession s(7);
    s.server.rows(names::provider::dsPrfLoss, pdRows({}));
    PrfDetailModel model(s.session);
    TPL_DetailData d;
    d.id_business = 3;
    d.id_Goods = Value(9581);
    d.WareLoss = true;
    // rereadRecord builds on the record stored here, so load has to come first.
    model.load(d, Value(3));
    const TPL_DetailData again = model.rereadRecord(Value(5));
    QCOMPARE(again.id_business, 5);
    QCOMPARE(again.id_Goods.toInt(), 9581);
    QVERIFY(again.WareLoss && !again.WareProff);
    // A null choice becomes -1, the same "no business" value the other tests use.
    QCOMPARE(model.rereadRecord(Value()).id_business, -1);
}

RAVEL_TEST_GUILESS_MAIN(tst_PrfDetailModel)

} // namespace tst_prfdetailmodel

#include "tst_prfdetailmodel.moc"
