#include "autoposting/model/ApOperModel.h"
#include "autoposting/model/ApTexts.h"
#include "common/Names.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_apopermodel {

using namespace ravel;
using test::ScriptedSession;

class tst_ApOperModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void modesTravelAsTheirStoredCodes_data();
    void modesTravelAsTheirStoredCodes();
    void fieldsSendAValueOnlyWhenGiven();
    void aNewTemplateSendsItsSumsPreparedAndItsFieldsAsOneBatch();
};

void tst_ApOperModel::modesTravelAsTheirStoredCodes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("stored");
    QTest::newRow("пусто") << int(apmode::Empty) << 2;
    QTest::newRow("как в операции") << int(apmode::AsSource) << 0;
    QTest::newRow("указать") << int(apmode::Given) << 1;
    QTest::newRow("no caption") << int(apmode::Fourth) << 3;
    QTest::newRow("валюта операции") << int(apmode::CurOper) << 4;
    QTest::newRow("валюта зачета") << int(apmode::CurSys) << 5;
}

void tst_ApOperModel::modesTravelAsTheirStoredCodes() {
    QFETCH(int, mode);
    QFETCH(int, stored);
    QCOMPARE(apmode::stored(mode), stored);
    QCOMPARE(apmode::fromStored(stored), mode);
    // A code of no mode reads as none, and none is written as "как в операции".
    QCOMPARE(apmode::fromStored(9), int(apmode::None));
    QCOMPARE(apmode::stored(apmode::None), 0);
}

// The sums and read-only object codes are never written, nor a field without a mode; a value goes only
// under "указать", a number as its text with a point.
void tst_ApOperModel::fieldsSendAValueOnlyWhenGiven() {
    ScriptedSession s(7);
    ApOperModel model(s.session);
    model.item(apfield::Koeff) = {apmode::Given, 0};
    model.item(apfield::FirstText) = {apmode::AsSource, QStringLiteral("не отправится")};
    model.item(apcond::extraCode(1, 2)) = {apmode::Given, Value(1234.5)};
    model.item(apfield::Formal) = {apmode::None, 5};
    model.item(apcond::SumCode) = {apmode::Given, 1};
    model.item(12) = {apmode::Given, 1};
    model.item(apfield::OwnAll) = {apmode::Given, 1};
    QCOMPARE(model.operRows(9), (QVector<QVector<Value>>{{apcond::extraCode(1, 2), 9, 1, "1234.5", Value()},
                                                         {apfield::Koeff, 9, 1, 0, Value()},
                                                         {apfield::FirstText, 9, 0, Value(), Value()}}));
}

void tst_ApOperModel::aNewTemplateSendsItsSumsPreparedAndItsFieldsAsOneBatch() {
    ScriptedSession s(7);
    ApOperModel model(s.session);
    model.setCondition(3, QStringLiteral("Все"));
    model.kind = 2;
    model.direction = true;
    model.correct = false;
    model.name = QStringLiteral("Комиссия");
    model.item(apfield::Koeff) = {apmode::AsSource, Value()};
    // The operation sum is taken from the source: its formula and its currency chosen earlier go as Null.
    model.sum.mode = apmode::AsSource;
    model.sum.curMode = apmode::CurOper;
    model.sum.currency = 2;
    model.sum.data.formType = summkind::Percent;
    model.sum.data.Summ_Koeff = 10.0;
    // The offset sum has no mode at all: it is not sent.
    model.offsetSum.mode = apmode::None;
    model.offsetSum.curMode = apmode::None;
    s.server.answer(names::method::AP_ObjItemEdit, 41);
    s.server.answer(names::method::AP_ObjItemSummAdd, 70);
    s.server.answer(names::method::AP_OperClear, 1);
    s.server.answer(names::method::AP_OperAdd, 1);
    model.save(false);
    QCOMPARE(model.id(), qint64(41));
    QCOMPARE(model.sum.id, Value(70));
    QCOMPARE(s.server.methods(),
             (QStringList{"BeginTruns", "AP_ObjItemEdit", "BeginTruns", "AP_ObjItemSummAdd", "AP_OperClear",
                          "AP_OperAdd", "CommitTrans", "CommitTrans"}));
    const QVector<Value> sum = s.server.calls()[3].args;
    QCOMPARE(sum.size(), 20);
    QCOMPARE(sum[0], Value(-1));
    QCOMPARE(sum[1], Value(41));
    QCOMPARE(sum[3], Value(0));
    QCOMPARE(sum[4], Value(0));
    QVERIFY(sum[5].isNull());
    QVERIFY(sum[13].isNull());
    QCOMPARE(sum[14], Value(4));
    // What the user entered stays in the editor: only what was sent was prepared.
    QCOMPARE(model.sum.data.Summ_Koeff, Value(10.0));
    QVERIFY(s.server.exhausted());
}

RAVEL_TEST_GUILESS_MAIN(tst_ApOperModel)

} // namespace tst_apopermodel

#include "tst_apopermodel.moc"
