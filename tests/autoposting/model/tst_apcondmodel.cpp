/*
 * Runs ApCondModel against a scripted server: a test queues the answers, lets the model work and
 * compares the calls the server recorded. An answer has to be queued before the model makes the
 * call that takes it. Two of the tests save a new condition, one accepted and one refused; the
 * other two read rows, captions and visibility from the model without queuing anything. Each test
 * has its own session and model, so their order does not matter.
 */
#include "autoposting/model/ApCondModel.h"
#include "autoposting/model/ApTexts.h"
#include "common/Names.h"
#include "platform/data/DataPacket.h"
#include "platform/data/Error.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_apcondmodel {

using namespace ravel;
using test::ScriptedSession;

// Gives a packet with columns and no rows. The id columns are declared as strings too, which is
// enough here because there is no value to convert.
DataPacket emptyList(std::initializer_list<const char*> fields) {
    DataPacket p;
    for (const char* f : fields)
        p.fields.append({QString::fromLatin1(f), FieldType::String, 50});
    return p;
}

// A new condition of business 3 with no lists: what a save sends is all that matters here.
void loadNew(ScriptedSession& s, ApCondModel& model) {
    s.server.rows(names::provider::dsFormal, emptyList({"id_FormalDistrib", "Name"}));
    s.server.rows(names::provider::dsFunc, emptyList({"id_FuncDistrib", "Name"}));
    s.server.rows(names::provider::dsCur2, emptyList({"Id_Currency", "Name"}));
    s.server.rows(names::provider::dsExtData_v2, emptyList({"Type", "NumPrm", "ParName"}));
    // This is the one method call that loading makes, so the save test finds BsnByID at the head
    // of the recorded methods, before the first transaction.
    s.server.answer(names::method::BsnByID, 1, {Value::unassigned(), QStringLiteral("Торговля")});
    // The id -1 marks a condition not saved yet; the refused save below expects to find it
    // unchanged.
    model.load(-1, 3, false);
}

using Rows = QVector<QVector<Value>>;

class tst_ApCondModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsSentAsTheServerComparesThem_data();
    void rowsSentAsTheServerComparesThem();
    void newConditionIsSavedInOneTransaction();
    void refusedRowRollsBackAndKeepsTheConditionNew();
    void offsettingKindClearsAnOtherObjectButARepresentative();
};

// A sent row holds the code, the operator, the first value and the second value. The sum goes
// under code 5.
void tst_ApCondModel::rowsSentAsTheServerComparesThem_data() {
    QTest::addColumn<int>("op");
    QTest::addColumn<Value>("first");
    QTest::addColumn<Value>("second");
    QTest::addColumn<Rows>("sent");
    // numberOf drops the space between the thousands and reads the comma as the decimal sign, so
    // the row carries 1234.5 and not a text.
    QTest::newRow("a typed 1 234,5 goes as the number")
        << 0 << ApCondModel::numberOf("1 234,5") << Value() << Rows{{5, 0, 1234.5, Value()}};
    // A second value typed under "между" is not sent once the operator is "=" again.
    QTest::newRow("= sends no second value")
        << 0 << Value(10.0) << Value(20.0) << Rows{{5, 0, 10.0, Value()}};
    QTest::newRow("между sends both") << 6 << Value(10.0) << Value(20.5) << Rows{{5, 6, 10.0, 20.5}};
    QTest::newRow("outside sends both") << 7 << Value(1.0) << Value(2.0) << Rows{{5, 7, 1.0, 2.0}};
    // Operator 4 compares with the first value alone, so without it there is nothing to send, even
    // though a second value is set. Under 6, in the next case, the second value is enough for a
    // row.
    QTest::newRow("no value, no row") << 4 << Value() << Value(3.0) << Rows{};
    QTest::newRow("an empty first value under между")
        << 6 << Value() << Value(3.0) << Rows{{5, 6, Value(), 3.0}};
}

void tst_ApCondModel::rowsSentAsTheServerComparesThem() {
    QFETCH(int, op);
    QFETCH(Value, first);
    QFETCH(Value, second);
    QFETCH(Rows, sent);
    // The session is needed to construct the model; condRows() works from the parameters alone and
    // no answer is queued.
    ScriptedSession s(7);
    ApCondModel model(s.session);
    model.params().sum = {op, first, second};
    QCOMPARE(model.condRows(), sent);
}

// The codes the grid never shows and the three kinds of extra-data values travel with every save, in the
// order of the codes; a number of a sum or a number field goes as a number and a date as a date, for the
// server to keep and match.
void tst_ApCondModel::newConditionIsSavedInOneTransaction() {
    ScriptedSession s(7);
    ApCondModel model(s.session);
    loadNew(s, model);
    ApCondParams& p = model.params();
    p.name = QStringLiteral("Оплаты");
    // This becomes the row with code 11 and operator 6.
    p.offsetSum = {apcond::OpBetween, Value(1.5), Value(2.0)};
    p.carried[22] = 7.5; // a number in a text row goes as its text
    const DateTime day = DateTime::fromDate(2026, 3, 1);
    // The three extra values are put in against the order of their codes, so the expected rows
    // also prove that the model sorts them: (1, 15), then (2, 1), then (3, 2).
    p.extra[apcond::extraCode(3, 2)] = day;
    p.extra[apcond::extraCode(2, 1)] = QStringLiteral("Склад");
    p.extra[apcond::extraCode(1, 15)] = 12.25;
    // The server's answer is the id of the new condition. It becomes the model's id and the first
    // argument of each row added below.
    s.server.answer(names::method::AP_ObjEdit, 41);
    s.server.answer(names::method::AP_CondClear, 1);
    // Five rows are due: the offset sum, the carried code 22 and the three extra values.
    for (int i = 0; i < 5; ++i)
        s.server.answer(names::method::AP_CondAdd, 1);
    model.save();
    QCOMPARE(model.id(), qint64(41));
    // The rows are written in a second transaction opened inside the first, and both commits come
    // last. A failure among the rows can thus still undo AP_ObjEdit.
    QCOMPARE(s.server.methods(), (QStringList{"BsnByID", "BeginTruns", "AP_ObjEdit", "BeginTruns",
                                              "AP_CondClear", "AP_CondAdd", "AP_CondAdd", "AP_CondAdd",
                                              "AP_CondAdd", "AP_CondAdd", "CommitTrans", "CommitTrans"}));
    Rows added;
    for (const auto& call : s.server.calls())
        if (call.method == names::method::AP_CondAdd)
            added.append(call.args);
    // Carried and extra values have no operator of their own and go with 0 and an empty second
    // value.
    QCOMPARE(added, (Rows{{41, 11, 6, 1.5, 2.0},
                          {41, 22, 0, "7.5", Value()},
                          {41, apcond::extraCode(1, 15), 0, 12.25, Value()},
                          {41, apcond::extraCode(2, 1), 0, "Склад", Value()},
                          {41, apcond::extraCode(3, 2), 0, day, Value()}}));
    // An answer left in the queue would mean that the model skipped a call.
    QVERIFY(s.server.exhausted());
}

void tst_ApCondModel::refusedRowRollsBackAndKeepsTheConditionNew() {
    ScriptedSession s(7);
    ApCondModel model(s.session);
    loadNew(s, model);
    model.params().name = QStringLiteral("Оплаты");
    model.params().sum = {4, Value(100.0), Value()};
    s.server.answer(names::method::AP_ObjEdit, 41);
    s.server.answer(names::method::AP_CondClear, 1);
    // The refusal comes after AP_ObjEdit has already answered 41, the point at which a careless
    // model would have taken over the new id.
    s.server.answer(names::method::AP_CondAdd, -1);
    try {
        model.save();
        // Reached only when save() returns without throwing.
        QFAIL("a refused row must fail the save");
    } catch (const Error& e) {
        QCOMPARE(e.message(), aptext::SaveFailed);
    }
    // The id must stay -1: 41 was rolled back, and a second attempt has to create the condition
    // instead of editing one that does not exist.
    QCOMPARE(model.id(), qint64(-1));
    QCOMPARE(s.server.methods().last(), QStringLiteral("RollbackTrans"));
    // Counts what is still open after the rollback; a leftover would keep later work inside a dead
    // transaction.
    QCOMPARE(s.server.heldTransactions(), 0);
}

void tst_ApCondModel::offsettingKindClearsAnOtherObjectButARepresentative() {
    ScriptedSession s(7);
    ApCondModel model(s.session);
    ApCondParams& p = model.params();
    // Object kind 2 is not a representative, so switching to condition kind 4 has to clear both
    // its kind and its name.
    p.other.set(2, 5, QStringLiteral("Касса"), true);
    model.setKind(4);
    QCOMPARE(p.other.kind(), 0);
    QVERIFY(p.other.name.isEmpty());
    QCOMPARE(model.rowCaption(apcond::Other), aptext::Representative);
    p.other.set(7, 9, QStringLiteral("Иванов"), true);
    // Leaves kind 4 first, so that the next call is a real change of kind with the representative
    // already chosen. Kind 7 is the one that survives it.
    model.setKind(2);
    model.setKind(4);
    QCOMPARE(p.other.repr, Value(9));
    QVERIFY(!model.rowShown(apcond::Own));
    QVERIFY(!model.rowShown(apcond::SumSys));
    QVERIFY(model.rowShown(apcond::SumOper));
}

RAVEL_TEST_GUILESS_MAIN(tst_ApCondModel)

} // namespace tst_apcondmodel

#include "tst_apcondmodel.moc"
