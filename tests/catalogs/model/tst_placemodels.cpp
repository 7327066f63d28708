/*
 * Exercises the models for grouped place lists, place and account details, and measures, with a
 * scripted server in place of the real one. Each test prepares answers, calls a model and then
 * compares the recorded arguments by position, since the server reads them in a fixed order. No
 * transaction is opened in these tests, so the first method sent is call 0. The models differ in
 * how they send a missing value: a place sends a Null group as Null, while an account sends -1. A
 * new record starts with id -1 and gets its real id only from an accepted save.
 */
#include "catalogs/places/model/AccDetailModel.h"
#include "catalogs/places/model/GroupedListModel.h"
#include "catalogs/places/model/MeasureModel.h"
#include "catalogs/places/model/PlaceDetailModel.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_placemodels {

using namespace ravel;
using ravel::test::ScriptedSession;
namespace method = ravel::names::method;
namespace provider = ravel::names::provider;

// The places' rules that need no database: what the list, detail and measure models send and what they
// keep when the server refuses.
class tst_PlaceModels : public QObject {
    Q_OBJECT

    static DataPacket measureRecord(const Value& business) {
        // One stored measure whose coefficient is Null and whose business the test chooses, so
        // that load() has to fill in both gaps itself.
        DataPacket p;
        // The four text fields come first, and the values of the row below follow the same order.
        for (const char* name : {"Name", "ShortName", "BaseName", "OKEI"})
            p.fields.append({QString::fromLatin1(name), FieldType::String});
        p.fields.append({QStringLiteral("id_BaseMeasure"), FieldType::Integer});
        p.fields.append({QStringLiteral("Koef"), FieldType::Float});
        p.fields.append({QStringLiteral("Disabled"), FieldType::Boolean});
        p.fields.append({QStringLiteral("id_Business"), FieldType::Integer});
        p.rows.append({QStringLiteral("ящик"), QStringLiteral("ящ"), QStringLiteral("шт"),
                       QStringLiteral("778"), Value(4), Value(), Value(false), business});
        return p;
    }

private Q_SLOTS:
    // Runs before every test and data row, so call indexes start again from 0 each time.
    void init() {
        m_scripted = std::make_unique<ScriptedSession>(7);
    }

    // The values -1, 0 and Null all mean no group and must reach the server as Null; only a real
    // id such as 5 is sent as it is.
    void regroupSendsNoGroupAsNull_data() {
        QTest::addColumn<Value>("chosen");
        QTest::addColumn<Value>("sent");
        QTest::newRow("a group") << Value(5) << Value(5);
        QTest::newRow("Без группы") << Value(-1) << Value();
        QTest::newRow("zero") << Value(0) << Value();
        QTest::newRow("nothing chosen") << Value() << Value();
    }
    // Each place kind regroups under its own group kind; a group of none must not go as a group id.
    void regroupSendsNoGroupAsNull() {
        QFETCH(Value, chosen);
        QFETCH(Value, sent);
        m_scripted->server.answer(method::xxx_SetGrp, 1);
        m_scripted->server.answer(method::xxx_SetGrp, 0);
        GroupedListModel model(m_scripted->session, PlaceKind::wareHouses());
        // Each object gets its own call: 11 is accepted, 12 is refused. The leading 3 in both
        // calls comes from the place kind, as the test never passes it.
        QCOMPARE(model.regroup({Value(11), Value(12)}, chosen), 1);
        QCOMPARE(m_scripted->server.calls().size(), 2);
        QCOMPARE(m_scripted->server.calls()[0].args, (QVector<Value>{3, 11, sent}));
        QCOMPARE(m_scripted->server.calls()[1].args, (QVector<Value>{3, 12, sent}));
    }

    // Only the answer 1 counts as deleted: a Null or another number is a row the server kept.
    void removeCountsWhatTheServerKept() {
        m_scripted->server.answer(method::Acc_Del, 1);
        m_scripted->server.answer(method::Acc_Del, 0);
        m_scripted->server.answer(method::Acc_Del, Value());
        m_scripted->server.answer(method::Acc_Del, 2);
        GroupedListModel model(m_scripted->session, PlaceKind::accounts());
        // The result is the number of rows still there, not the number deleted: of the answers 1,
        // 0, Null and 2 only the first is a deletion, which leaves 3. A refusal does not stop the
        // run.
        QCOMPARE(model.remove({Value(1), Value(2), Value(3), Value(4)}), 3);
        QCOMPARE(m_scripted->server.methods(), QStringList(4, QString(method::Acc_Del)));
    }

    // The caller's variables start at 9 so that a write shows. With the answer 0 they must stay 9,
    // although the server also returned 3 and 4.
    void locateTakesTheOutArguments() {
        GroupedListModel model(m_scripted->session, PlaceKind::manufactures());
        Value business = 9, group = 9;
        m_scripted->server.answer(method::UNSel_ManufBsn, 0, {Value::unassigned(), Value(3), Value(4)});
        QVERIFY(!model.locate(Value(20), business, group));
        QCOMPARE(business, Value(9));
        QCOMPARE(group, Value(9));
        // An object of no business is placed in business -1.
        m_scripted->server.answer(method::UNSel_ManufBsn, 1, {Value::unassigned(), Value(), Value(4)});
        QVERIFY(model.locate(Value(20), business, group));
        QCOMPARE(business, Value(-1));
        QCOMPARE(group, Value(4));
    }

    // Three forms of refusal: for a place, neither zero, -1 nor Null may be taken for an id.
    void refusedPlaceSaveKeepsTheRecord_data() {
        QTest::addColumn<Value>("answer");
        QTest::newRow("zero") << Value(0);
        QTest::newRow("minus one") << Value(-1);
        QTest::newRow("Null") << Value();
    }
    // A refused save must not hand the answer back as the new object's id.
    void refusedPlaceSaveKeepsTheRecord() {
        QFETCH(Value, answer);
        m_scripted->server.answer(method::WH_Edit, answer);
        PlaceDetailModel model(m_scripted->session, PlaceKind::wareHouses());
        PlaceRecord rec;
        rec.name = QStringLiteral("Склад 2");
        // The record was never stored, so it starts with id -1 and has to keep it.
        QVERIFY(!model.save(rec));
        QCOMPARE(rec.id, Value(-1));
    }

    void placeSaveSendsTheRecordInTheServersOrder() {
        // A new object goes through the same method as an edit, with -1 as its id, and the answer
        // 41 becomes the record's id.
        m_scripted->server.answer(method::MN_Edit, 41);
        PlaceDetailModel model(m_scripted->session, PlaceKind::manufactures());
        PlaceRecord rec;
        rec.name = QStringLiteral("Цех");
        rec.addr = QStringLiteral("ул. Ленина\n");
        rec.business = 2;
        rec.group = Value();
        rec.needSend = false;
        rec.showInRoot = true;
        QVERIFY(model.save(rec));
        QCOMPARE(rec.id, Value(41));
        // The arguments are compared whole, so a change of their order fails here. The line break
        // at the end of the address is sent as typed, and the empty group stays Null.
        QCOMPARE(m_scripted->server.calls()[0].args,
                 (QVector<Value>{-1, QStringLiteral("Цех"), 2, QStringLiteral("ул. Ленина\n"), false, false,
                                 Value(), true}));
    }

    // The account's save sends "no group" and "no business" as -1, and an edited account keeps its id
    // whatever number the server answers.
    void accountSaveSendsNoneAsMinusOne() {
        AccDetailModel model(m_scripted->session);
        AccRecord rec;
        rec.id = 15;
        rec.name = QStringLiteral("Касса");
        rec.business = Value();
        rec.group = 0;
        // The answer 1 only says that the save was done; taking it for an id would turn account 15
        // into account 1.
        m_scripted->server.answer(method::Acc_Edit, 1);
        QVERIFY(model.save(rec));
        QCOMPARE(rec.id, Value(15));
        const QVector<Value>& sent = m_scripted->server.calls()[0].args;
        QCOMPARE(sent.size(), 12);
        // Index 3 is the business, which was Null, and index 10 is the group, which was 0; both go
        // as -1.
        QCOMPARE(sent[3], Value(-1));
        QCOMPARE(sent[10], Value(-1));

        // A new account has no id yet, so this time the answer is taken as one. Its group 6 is a
        // real id and is sent unchanged at index 10.
        AccRecord added;
        added.group = 6;
        m_scripted->server.answer(method::Acc_Edit, 33);
        QVERIFY(model.save(added));
        QCOMPARE(added.id, Value(33));
        QCOMPARE(m_scripted->server.calls()[1].args[10], Value(6));

        // Zero refuses the save, so the new account must stay at -1.
        AccRecord refused;
        m_scripted->server.answer(method::Acc_Edit, 0);
        QVERIFY(!model.save(refused));
        QCOMPARE(refused.id, Value(-1));
    }

    // A measure is tied to its business only once stored: a refused save sends no link.
    void refusedMeasureSaveTiesNothing() {
        MeasureModel model(m_scripted->session);
        MeasureRecord rec;
        rec.name = QStringLiteral("коробка");
        rec.business = 3;
        m_scripted->server.answer(method::SetMeasureDetail, 0);
        QVERIFY(!model.save(rec));
        QCOMPARE(rec.id, Value(-1));
        QCOMPARE(m_scripted->server.methods(), QStringList{method::SetMeasureDetail});
        // The first argument is the call type: 0 adds, 1 edits and 2 deletes, all through the same
        // method.
        QCOMPARE(m_scripted->server.calls()[0].args[0], Value(0));

        // The refused record still has id -1, so saving it again is another add. The detail call
        // is now call 1 and the link to the business call 2.
        m_scripted->server.answer(method::SetMeasureDetail, 77);
        m_scripted->server.answer(method::SetMeasureBusiness, 1);
        QVERIFY(model.save(rec));
        QCOMPARE(rec.id, Value(77));
        // The link is sent as text with a comma after the id, so business 3 becomes "3,".
        QCOMPARE(m_scripted->server.calls()[2].args, (QVector<Value>{77, QStringLiteral("3,")}));

        // An edit goes with call type 1; a measure of no business is tied to "-1,".
        rec.business = Value();
        // The record now has id 77, which makes this save an edit. Its two calls are numbers 3 and
        // 4.
        m_scripted->server.answer(method::SetMeasureDetail, 77);
        m_scripted->server.answer(method::SetMeasureBusiness, 1);
        QVERIFY(model.save(rec));
        QCOMPARE(m_scripted->server.calls()[3].args[0], Value(1));
        QCOMPARE(m_scripted->server.calls()[4].args[1], Value(QStringLiteral("-1,")));
    }

    // Deleting uses call type 2 with the id as second argument. The answer 0 means that the
    // measure is still there.
    void measureDeleteCountsOnlyAPositiveAnswer() {
        MeasureModel model(m_scripted->session);
        m_scripted->server.answer(method::SetMeasureDetail, 0);
        QVERIFY(!model.remove(Value(8)));
        QCOMPARE(m_scripted->server.calls()[0].args[0], Value(2));
        QCOMPARE(m_scripted->server.calls()[0].args[1], Value(8));
        m_scripted->server.answer(method::SetMeasureDetail, 8);
        QVERIFY(model.remove(Value(8)));
    }

    // A stored measure of business 0 or none keeps the business its opener gave; the coefficient of none
    // reads as 1.
    void measureLoadKeepsTheOpenersBusiness_data() {
        // The opener's business is 3. A stored 6 replaces it, while a stored 0 or Null leaves the
        // 3 in place.
        QTest::addColumn<Value>("stored");
        QTest::addColumn<Value>("kept");
        QTest::newRow("its own") << Value(6) << Value(6);
        QTest::newRow("zero") << Value(0) << Value(3);
        QTest::newRow("none") << Value() << Value(3);
    }
    void measureLoadKeepsTheOpenersBusiness() {
        QFETCH(Value, stored);
        QFETCH(Value, kept);
        m_scripted->server.rows(provider::dsGetMeasure, measureRecord(stored));
        MeasureModel model(m_scripted->session);
        MeasureRecord rec;
        // The id tells load() which measure to read, and the business must be set beforehand
        // because it is the fallback when the stored one is empty.
        rec.id = 12;
        rec.business = 3;
        QVERIFY(model.load(rec));
        QCOMPARE(rec.business, kept);
        // The packet holds Null for the coefficient, so this 1.0 is the model's default.
        QCOMPARE(rec.koef, 1.0);
        QCOMPARE(rec.baseMeasure, Value(4));
        QCOMPARE(rec.okei, QStringLiteral("778"));
    }

private:
    std::unique_ptr<ScriptedSession> m_scripted;
};

// The class name is used unqualified, so the macro has to stand inside the namespace.
RAVEL_TEST_GUILESS_MAIN(tst_PlaceModels)

} // namespace tst_placemodels

#include "tst_placemodels.moc"
