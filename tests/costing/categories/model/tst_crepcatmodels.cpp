/*
 * Runs the two category editor models and the picker's tree model against a scripted session. A
 * test first queues the server's answers, then loads, edits and saves through the model, and last
 * compares the recorded calls, query parameters and applied changes with what should have been
 * sent. Answers queued for the same provider are used in turn, so their order must follow the
 * order in which the model asks. Positions such as newValues.at(7) follow the field order of
 * crepCategory: 1 is id_Rep, 3 is PID and 7 is id_FormalDistrib.
 */
#include "common/Names.h"
#include "costing/categories/model/CRepCatModel.h"
#include "costing/categories/model/CRepCatV2Model.h"
#include "costing/categories/model/CRepTreeModel.h"
#include "platform/data/Field.h"
#include "tests/costing/categories/model/CRepPackets.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_crepcatmodels {

using namespace ravel;
using test::crepCategory;
using test::crepPacket;

// Both distribution lists have the same two rows and differ only in the name of the key column.
// The ids 7 and 3 are the ones the tests store in categories, with or without a minus.
DataPacket noDistribs(const char* key) {
    return crepPacket({key, "Name:s"}, {{Value(7), Value("Аренда")}, {Value(3), Value("Цех")}});
}

// The category editors and the picker's tree without a server: the distribution sign split and put back,
// a refused change kept for editing, a new category saved with its values in one transaction, and which
// categories the picker offers.
class tst_CRepCatModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void distributionSign_data();
    void distributionSign();
    void refusedChangeKeepsTheEditedSigns();
    void namesOfObjectsAndParent();
    void newSecondVersionCategoryIsAddedWithItsSettings();
    void newCategoryAndValuesTogether_data();
    void newCategoryAndValuesTogether();
    void blankNameIsRefused();
    void pickerTree();

private:
    void scriptSecondVersion(test::ScriptedSession& s, const Value& formal, const Value& func);
};

// Category 9 has no parent here, so a single dsCCP answer is enough. Call this before the model's
// load, which uses up the answers.
void tst_CRepCatModels::scriptSecondVersion(test::ScriptedSession& s, const Value& formal,
                                            const Value& func) {
    s.server.rows(names::provider::dsCCP, crepCategory(Value(9), Value(), formal, func));
    s.server.rows(names::provider::dsFormal, noDistribs("id_FormalDistrib"));
    s.server.rows(names::provider::dsFunc, noDistribs("id_FuncDistrib"));
}

// A minus on the stored id means "<>": -7 reads as "anything but 7". The editor shows this as a
// flag and the plain id 7, and saving has to join the two again.
void tst_CRepCatModels::distributionSign_data() {
    QTest::addColumn<Value>("stored");
    QTest::addColumn<bool>("shownNot");
    QTest::addColumn<Value>("shownEntry");
    QTest::addColumn<bool>("savedNot"); // the sign chosen before saving
    QTest::addColumn<Value>("sent");    // Unassigned: nothing changed, no packet
    QTest::newRow("<> kept") << Value(-7) << true << Value(7) << true << Value::unassigned();
    QTest::newRow("<> switched to =") << Value(-7) << true << Value(7) << false << Value(7);
    QTest::newRow("= switched to <>") << Value(7) << false << Value(7) << true << Value(-7);
    // With no entry chosen there is no id to carry the sign, so setting the flag changes nothing
    // and Null stays Null.
    QTest::newRow("none stays none") << Value() << false << Value() << true << Value::unassigned();
}

// Would catch "<>" lost on opening or saving, or a negative id shown to the lookup that knows no such entry.
void tst_CRepCatModels::distributionSign() {
    QFETCH(Value, stored);
    QFETCH(bool, shownNot);
    QFETCH(Value, shownEntry);
    QFETCH(bool, savedNot);
    QFETCH(Value, sent);
    test::ScriptedSession s;
    // The functional distribution stays at a plain 3 in every row, which shows that the sign of
    // one field does not spill over to the other.
    scriptSecondVersion(s, stored, Value(3));
    CRepCatV2Model m(s.session);
    // The arguments are the category, its report and the parent for a new category; -1 means there
    // is none.
    m.load(9, 3, -1);
    QCOMPARE(m.formalNegated(), shownNot);
    QCOMPARE(m.category().fieldByName("id_FormalDistrib")->value(), shownEntry);
    QCOMPARE(m.funcNegated(), false);
    QCOMPARE(m.category().fieldByName("id_FuncDistrib")->value().toInt(), 3);
    m.setFormalNegated(savedNot);
    QVERIFY(m.save());
    // Null is a real stored value, so Unassigned marks the rows where nothing may change. The loop
    // accepts either no packet at all or one whose old and new ids agree.
    if (sent.isUnassigned()) {
        // What goes back equals what was read.
        for (const auto& a : s.server.applied())
            for (const RowChange& c : a.changes.changes)
                QCOMPARE(c.newValues.at(7), c.oldValues.at(7));
        return;
    }
    QCOMPARE(s.server.applied().size(), 1);
    // The field showed 7 on opening and still shows 7, so the change comes from the flag alone. In
    // the row that switches to "=", 7 must go out as new and -7 as old: the old value is the id as
    // the server stored it, not as the editor displayed it.
    const RowChange& c = s.server.applied().first().changes.changes.first();
    QCOMPARE(c.newValues.at(7), sent);
    QCOMPARE(c.oldValues.at(7), stored);
    // The variant goes with the row.
    QCOMPARE(c.newValues.at(1).toInt(), 3);
}

// Would catch a refused change that closes the editor as if saved, or leaves the lookup on a negative id.
void tst_CRepCatModels::refusedChangeKeepsTheEditedSigns() {
    test::ScriptedSession s;
    // One sign is set by the user and the other is read from the server, so both ways a flag can
    // be raised are covered.
    scriptSecondVersion(s, Value(7), Value(-3));
    s.server.applyAnswer(names::provider::dsCCP,
                         ApplyResult{{{0, QStringLiteral("Раздел не может быть вложен "
                                                         "в самого себя")}},
                                     {}});
    CRepCatV2Model m(s.session);
    m.load(9, 3, -1);
    m.setFormalNegated(true);
    // Saving needs -7 and -3 in the packet, but after the refusal the editor stays open. The
    // fields must then hold 7 and 3 again with both flags still raised, or the lookups would find
    // no entry and a second save would start from the wrong ids.
    QVERIFY(!m.save());
    QVERIFY(m.formalNegated());
    QVERIFY(m.funcNegated());
    QCOMPARE(m.category().fieldByName("id_FormalDistrib")->value().toInt(), 7);
    QCOMPARE(m.category().fieldByName("id_FuncDistrib")->value().toInt(), 3);
}

void tst_CRepCatModels::namesOfObjectsAndParent() {
    test::ScriptedSession s;
    s.server.rows(names::provider::dsCCP,
                  crepCategory(Value(9), Value(4), Value(), Value(), Value("12"), Value(33)));
    s.server.answer(names::method::GetCAName, Value("ООО «Поставщик»"));
    s.server.answer(names::method::GetAccName, Value("Касса"));
    // This second dsCCP answer is for parent 4, whose name the editor shows. crepCategory names
    // every category "Аренда", hence the parent name expected below.
    s.server.rows(names::provider::dsCCP, crepCategory(Value(4), Value(), Value(), Value()));
    s.server.rows(names::provider::dsFormal, noDistribs("id_FormalDistrib"));
    s.server.rows(names::provider::dsFunc, noDistribs("id_FuncDistrib"));
    CRepCatV2Model m(s.session);
    m.load(9, 3, -1);
    QCOMPARE(m.counterpartyName(), QStringLiteral("ООО «Поставщик»"));
    QCOMPARE(m.accountName(), QStringLiteral("Касса"));
    QCOMPARE(m.parentName(), QStringLiteral("Аренда"));
    // The category keeps its counterparty as the text "12", but the name is asked for with the
    // integer 12.
    QCOMPARE(s.server.calls().at(0).args, QVector<Value>{Value(12)});
    // Queries come in the order category, parent, distribution list, so index 1 is the parent's
    // and index 2 is the first list's, which is asked for by business.
    QCOMPARE(s.server.openedParams().at(1), (Params{{"@id_Cat", Value(4)}}));
    QCOMPARE(paramValue(s.server.openedParams().at(2), "@id_Bsn").toInt(), 24);
    // "Отцепить" leaves no parent.
    m.setParent(Value(), QString());
    QVERIFY(m.category().fieldByName("PID")->value().isNull());
    // The Null parent must travel in the change itself; if it were dropped from the packet, the
    // category would stay under 4.
    QVERIFY(m.save());
    QVERIFY(s.server.applied().first().changes.changes.first().newValues.at(3).isNull());
}

void tst_CRepCatModels::newSecondVersionCategoryIsAddedWithItsSettings() {
    test::ScriptedSession s;
    // No rows come back for a new category, but the packet still has to name all the fields,
    // because the test then fills the new record through them.
    s.server.rows(names::provider::dsCCP,
                  crepPacket({"id_Cat", "id_Rep", "Name:s", "PID", "ExtStr:s", "id_Acc", "F_id_ContrAgent:s",
                              "id_FormalDistrib", "id_FuncDistrib", "APlan:f", "isCat:b", "F_OperVid:s",
                              "OrdNum", "GrpOper:b"},
                             {}));
    s.server.rows(names::provider::dsCCP, crepCategory(Value(4), Value(), Value(), Value()));
    s.server.rows(names::provider::dsFormal, noDistribs("id_FormalDistrib"));
    s.server.rows(names::provider::dsFunc, noDistribs("id_FuncDistrib"));
    s.server.answer(names::method::CustRep_CatAdd, Value(41));
    CRepCatV2Model m(s.session);
    // A category of -1 asks for a new one, here in report 3 under parent 4.
    m.load(-1, 3, 4);
    // A new child opens with its parent filled.
    QCOMPARE(m.parentName(), QStringLiteral("Аренда"));
    m.category().fieldByName("Name")->setValue(Value("Клей"));
    m.category().fieldByName("id_FormalDistrib")->setValue(Value(7));
    m.category().fieldByName("APlan")->setValue(Value(150.5));
    m.setCounterparty(Value(12), QStringLiteral("Поставщик"));
    m.setFormalNegated(true);
    QVERIFY(m.save());
    // The id the server returned replaces the -1, so the editor now knows the category as an
    // existing one.
    QCOMPARE(m.categoryId(), 41);
    // The arguments go by position: report, name and parent come first. The 7 chosen above goes
    // out as -7 because of the flag, and counterparty 12 goes out as the text "12". Settings left
    // alone are sent as Null, so that the later ones keep their places.
    const QVector<Value> args = s.server.calls().last().args;
    QCOMPARE(args, (QVector<Value>{Value(3), Value("Клей"), Value(4), Value(), Value(-7), Value(), Value(),
                                   Value(true), Value(150.5), Value("12")}));
}

void tst_CRepCatModels::newCategoryAndValuesTogether_data() {
    QTest::addColumn<bool>("valuesStored");
    QTest::newRow("values stored") << true;
    QTest::newRow("values refused") << false;
}

// Would catch a category left on the server without its values when the values are refused.
void tst_CRepCatModels::newCategoryAndValuesTogether() {
    QFETCH(bool, valuesStored);
    test::ScriptedSession s;
    s.server.rows(names::provider::dsCCP, crepPacket({"id_Cat", "id_Rep", "Name:s", "PID"}, {}));
    s.server.rows(names::provider::dsCCFlt,
                  crepPacket({"id_FLT", "id_Cat", "F_OperVid:s", "F_id_ContrAgent:s", "ExtStr:s"}, {}));
    s.server.answer(names::method::CustRep_CatAdd, Value(42));
    // Only the values are refused. The category itself is accepted and gets id 42 in both runs, so
    // nothing but the rollback can remove it.
    if (!valuesStored)
        s.server.applyAnswer(names::provider::dsCCFlt, ApplyResult{{{0, QStringLiteral("Контрагент: нужно "
                                                                                       "целое число")}},
                                                                   {}});
    CRepCatModel m(s.session);
    m.load(-1);
    m.category().fieldByName("Name")->setValue(Value("  Аренда "));
    // The new value row has no category yet, as the id is not known before saving. The model has
    // to put 42 into it between adding the category and sending the values.
    m.values().append();
    m.values().fieldByName("ExtStr")->setValue(Value("аренда"));
    m.values().post();
    if (valuesStored) {
        QCOMPARE(m.save(1), 42);
        // The values are sent as a change packet and not as a method call, so they do not appear
        // between the add and the commit. The names are compared letter for letter, "BeginTruns"
        // included.
        QCOMPARE(s.server.methods(), (QStringList{"BeginTruns", "CustRep_CatAdd", "CommitTrans"}));
        const RowChange& v = s.server.applied().first().changes.changes.first();
        QCOMPARE(v.newValues.at(1).toInt(), 42);
    } else {
        // A refusal leaves save as an exception, so the caller cannot take a returned id for
        // success, and the transaction is rolled back on the way out.
        QVERIFY_THROWS_EXCEPTION(std::exception, m.save(1));
        QCOMPARE(s.server.methods(), (QStringList{"BeginTruns", "CustRep_CatAdd", "RollbackTrans"}));
    }
    // Call 0 opens the transaction and call 1 adds the category. The name arrives without the
    // spaces typed around it, and the arguments are the same whether or not the values are stored
    // later.
    QCOMPARE(s.server.calls().at(1).args,
             (QVector<Value>{Value(1), Value("Аренда"), Value(), Value(), Value(), Value(), Value(),
                             Value(true), Value(), Value()}));
}

void tst_CRepCatModels::blankNameIsRefused() {
    test::ScriptedSession s;
    s.server.rows(names::provider::dsCCP, crepPacket({"id_Cat", "id_Rep", "Name:s", "PID"}, {}));
    s.server.rows(names::provider::dsCCFlt, crepPacket({"id_FLT", "id_Cat", "ExtStr:s"}, {}));
    CRepCatModel m(s.session);
    m.load(-1);
    // A name of spaces alone counts as missing. The check returns the message, its caption and the
    // field at fault, and it needs no answer from the server.
    m.category().fieldByName("Name")->setValue(Value("   "));
    const ModelCheck c = m.check();
    QCOMPARE(c.text, QStringLiteral("Не введено название"));
    QCOMPARE(c.caption, QStringLiteral("Введены не все данные"));
    QCOMPARE(c.field, QStringLiteral("Name"));
}

// Would catch a picker that offers the edited category, one below it or the current parent.
void tst_CRepCatModels::pickerTree() {
    test::ScriptedSession s;
    // The rows form the chain 1, 2, 3, a second top category 4, and category 5, whose parent 99 is
    // not in the packet.
    s.server.rows(names::provider::dsCCP,
                  crepPacket({"id_Cat", "Name:s", "PID"}, {{Value(1), Value("Цех"), Value()},
                                                           {Value(2), Value("Аренда"), Value(1)},
                                                           {Value(3), Value("Склад"), Value(2)},
                                                           {Value(4), Value("Офис"), Value()},
                                                           {Value(5), Value("Потерянный"), Value(99)}}));
    CRepTreeModel m(s.session);
    // Category 2 plays the one being edited.
    m.setExcluded(Value(2));
    m.read(3);
    QCOMPARE(paramValue(s.server.openedParams().first(), "@id_Cat").toInt(), -1);
    QCOMPARE(paramValue(s.server.openedParams().first(), "@id_Rep").toInt(), 3);
    const QVector<CRepNode> top = m.children(Value(), false);
    QCOMPARE(top.size(), 2); // a category whose parent is missing is not shown
    QCOMPARE(top[0].name, QStringLiteral("Цех"));
    const QVector<CRepNode> second = m.children(Value(1), false);
    QCOMPARE(second.size(), 1);
    QVERIFY(second[0].excluded);
    // Children take the flag of their parent from the caller: 3 was never named as excluded, yet
    // it is, because it lies below 2. Passing false here would offer it, and choosing it would put
    // 2 inside its own branch.
    const QVector<CRepNode> third = m.children(Value(2), second[0].excluded);
    QVERIFY(third[0].excluded);
    QVERIFY(m.hasChildren(2));
    QVERIFY(!m.hasChildren(3));
    // The path runs from the top category down to the one asked for and includes both ends.
    QCOMPARE(m.path(3), (QVector<qint64>{1, 2, 3}));
    // In the rows above the parent of 2 is 1, but 4 is passed as the current parent, so this rule
    // is tested apart from the tree. Category 1 can be chosen; 4 is refused as the current parent,
    // 2 as the edited category and 3 as lying below it.
    const Value currentParent(4);
    QVERIFY(CRepTreeModel::selectable(top[0], currentParent));
    QVERIFY(!CRepTreeModel::selectable(top[1], currentParent));
    QVERIFY(!CRepTreeModel::selectable(second[0], currentParent));
    QVERIFY(!CRepTreeModel::selectable(third[0], currentParent));
}

RAVEL_TEST_GUILESS_MAIN(tst_CRepCatModels)

} // namespace tst_crepcatmodels

#include "tst_crepcatmodels.moc"
