/*
 * Drives the state service and the row check through tables of cases and small in-memory datasets,
 * with a scripted connection in place of a server. The pure decision is tested on hand-built
 * facts, the reading of those facts from a dataset row is tested separately, and the calls that
 * change an operation are tested by what they send and how they read the reply. A last table
 * covers the check that a row names its counterparty well enough. The test class has no fields:
 * each case builds its own objects, so no case depends on another having run.
 */
#include "common/Names.h"
#include "operations/model/OperFields.h"
#include "operations/model/OperStateService.h"
#include "operations/model/OperTexts.h"
#include "platform/data/ClientDataSet.h"
#include "tests/support/ScriptedConnection.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_operstate {

using namespace ravel;

using Action = OperStateService::Action;

// The rules of an operation's state, which need no server: when the visa, its removal and the mark are
// offered, what the server is sent for each and which answers count as done, and when a row is complete
// enough for a visa.
class tst_OperState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with its table by name: rules_data() runs first, then rules() once per
    // row. Renaming one without the other leaves the test without its data.
    void rules_data();
    void rules();
    void sentAndAnswered_data();
    void sentAndAnswered();
    void factsOfARow();
    void operHasCA_data();
    void operHasCA();
};

// Catches an action offered on an operation in the wrong state (a visa twice, an unvisa in a closed day, a
// mark on a visaed one, a visa of a reservation), a refusal without its message, or the unvisa refused on
// the client for want of a right the server alone judges.
void tst_OperState::rules_data() {
    // The values streamed into newRow() must follow this column order and these exact types. Five
    // bools stand side by side, so two of them swapped in a row still compile and silently test
    // another case.
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("visaed");
    QTest::addColumn<bool>("blocked");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<bool>("reservation");
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("text");
    // An empty text stands for a refusal without a message as well as for an allowed action.
    const QString none;
    // action, visaed, blocked, marked, reservation, right -> allowed, message
    QTest::newRow("visa: open operation")
        << Action::Visa << false << false << false << false << true << true << none;
    QTest::newRow("visa: marked operation")
        << Action::Visa << false << false << true << false << true << true << none;
    QTest::newRow("visa: already visaed")
        << Action::Visa << true << false << false << false << true << false << none;
    QTest::newRow("visa: closed day")
        << Action::Visa << false << true << false << false << true << false << none;
    QTest::newRow("visa: reservation")
        << Action::Visa << false << false << false << true << true << false << none;
    // The one row with a message: the missing right is the sole obstacle here, so the user has to
    // be told about it.
    QTest::newRow("visa: no right") << Action::Visa << false << false << false << false << false << false
                                    << OperTexts::TxtNoVisaRight;
    // State outranks the right: with the visa already set, the refusal stays silent even though
    // the right is missing too. Judging the right first would return the message and fail this
    // row.
    QTest::newRow("visa: visaed, no right")
        << Action::Visa << true << false << false << false << false << false << none;
    QTest::newRow("unvisa: visaed") << Action::Unvisa << true << false << false << false << true << true
                                    << none;
    // Same facts as the row above except for the right, and still allowed, so the right has no say
    // in the verdict on an unvisa.
    QTest::newRow("unvisa: left to the server's right")
        << Action::Unvisa << true << false << false << false << false << true << none;
    QTest::newRow("unvisa: not visaed")
        << Action::Unvisa << false << false << false << false << true << false << none;
    QTest::newRow("unvisa: closed day")
        << Action::Unvisa << true << true << false << false << true << false << none;
    QTest::newRow("mark: open operation")
        << Action::Mark << false << false << false << false << true << true << none;
    // A closed day stops the visa and its removal but not the mark.
    QTest::newRow("mark: closed day")
        << Action::Mark << false << true << false << false << true << true << none;
    QTest::newRow("mark: already marked")
        << Action::Mark << false << false << true << false << true << false << none;
    QTest::newRow("mark: visaed") << Action::Mark << true << false << false << false << true << false << none;
    // Unlike the visa, a mark refused for want of the right gives no message.
    QTest::newRow("mark: no right") << Action::Mark << false << false << false << false << false << false
                                    << none;
    QTest::newRow("unmark: marked") << Action::Unmark << false << false << true << false << true << true
                                    << none;
    QTest::newRow("unmark: not marked")
        << Action::Unmark << false << false << false << false << true << false << none;
    QTest::newRow("unmark: marked, visaed")
        << Action::Unmark << true << false << true << false << true << false << none;
    QTest::newRow("unmark: no right")
        << Action::Unmark << false << false << true << false << false << false << none;
}

void tst_OperState::rules() {
    QFETCH(Action, action);
    QFETCH(bool, visaed);
    QFETCH(bool, blocked);
    QFETCH(bool, marked);
    QFETCH(bool, reservation);
    QFETCH(bool, right);
    QFETCH(bool, allowed);
    QFETCH(QString, text);
    OperStateService::Facts f;
    f.visaed = visaed;
    f.blocked = blocked;
    f.marked = marked;
    f.reservation = reservation;
    f.visaRight = right;
    const OperStateService::Verdict v = OperStateService::judge(action, f);
    QCOMPARE(v.allowed, allowed);
    QCOMPARE(v.text, text);
    // The caption comes only together with a text, so a silent refusal must leave both empty.
    QCOMPARE(v.caption, text.isEmpty() ? QString() : OperTexts::CapVisaImpossible);
}

// Catches a call sent with the arguments in another order or the mark's state inverted, and an answer other
// than 1 (0, -1, 2, Null) taken for success.
void tst_OperState::sentAndAnswered_data() {
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVector<Value>>("sent");
    QTest::addColumn<Value>("answer");
    QTest::addColumn<bool>("done");
    // Marking and unmarking share one server method and differ only in the second argument, -1 to
    // set and 0 to clear, which is why there is no fourth name here.
    const QString visa = names::method::OP_OperSetCheckDate_v2;
    const QString unvisa = names::method::OP_OperDelCheckDate_v2;
    const QString mark = names::method::OP_OperSetOperState_v2;
    const QVector<Value> visaArgs{Value(42), Value(7)};
    const QVector<Value> unvisaArgs{Value(42)};
    const QVector<Value> markArgs{Value(42), Value(-1)};
    const QVector<Value> unmarkArgs{Value(42), Value(0)};
    QTest::newRow("visa done") << Action::Visa << visa << visaArgs << Value(1) << true;
    QTest::newRow("visa refused") << Action::Visa << visa << visaArgs << Value(0) << false;
    QTest::newRow("visa answered Null") << Action::Visa << visa << visaArgs << Value() << false;
    QTest::newRow("unvisa done") << Action::Unvisa << unvisa << unvisaArgs << Value(1) << true;
    QTest::newRow("unvisa refused") << Action::Unvisa << unvisa << unvisaArgs << Value(0) << false;
    // 2 and -1 are here because a test for "not zero" would accept them; only an answer equal to 1
    // counts as done.
    QTest::newRow("unvisa answered 2") << Action::Unvisa << unvisa << unvisaArgs << Value(2) << false;
    QTest::newRow("unvisa answered -1") << Action::Unvisa << unvisa << unvisaArgs << Value(-1) << false;
    QTest::newRow("mark done") << Action::Mark << mark << markArgs << Value(1) << true;
    QTest::newRow("mark refused") << Action::Mark << mark << markArgs << Value(0) << false;
    QTest::newRow("unmark done") << Action::Unmark << mark << unmarkArgs << Value(1) << true;
}

void tst_OperState::sentAndAnswered() {
    QFETCH(Action, action);
    QFETCH(QString, method);
    QFETCH(QVector<Value>, sent);
    QFETCH(Value, answer);
    QFETCH(bool, done);
    test::ScriptedConnection server;
    // The answer is scripted under the expected method name before the service makes its call.
    server.answer(method, answer);
    OperStateService state(server);
    bool result = false;
    switch (action) {
    case Action::Visa:
        result = state.visa(42, Value(7));
        break;
    case Action::Unvisa:
        result = state.unvisa(42);
        break;
    case Action::Mark:
    case Action::Unmark:
        // Both actions go through mark(), whose flag is true for Mark and false for Unmark. For
        // operation 42 that has to arrive as (42, -1) or (42, 0).
        result = state.mark(42, action == Action::Mark);
        break;
    }
    QCOMPARE(result, done);
    // The list must hold exactly this one name, so an additional call fails too. QCOMPARE leaves
    // the function on a mismatch, so first() below is not reached when nothing was sent.
    QCOMPARE(server.methods(), QStringList{method});
    const QVector<Value>& args = server.calls().first().args;
    // Sizes are compared first because the loop indexes args by the length of sent; the index is
    // the failure message, showing which argument differs.
    QCOMPARE(args.size(), sent.size());
    for (int i = 0; i < sent.size(); ++i)
        QVERIFY2(Value::sameValue(args[i], sent[i]), qPrintable(QString::number(i)));
}

// Catches the facts of a row read from other fields than the archive and the editors share.
void tst_OperState::factsOfARow() {
    ClientDataSet ds;
    ds.addField("CheckDate", FieldType::DateTime);
    ds.addField("Blocked", FieldType::Boolean);
    ds.addField("OperState", FieldType::Integer);
    ds.addField("OperVid", FieldType::Integer);
    ds.createDataSet();
    ds.append();
    ds.fieldByName("CheckDate")->setValue(DateTime::fromDate(2024, 2, 5));
    ds.fieldByName("Blocked")->setValue(true);
    ds.fieldByName("OperState")->setValue(-1);
    ds.fieldByName("OperVid")->setValue(201);
    ds.post();
    const OperStateService::Facts f = OperStateService::factsOf(ds);
    // The dataset has no field for the right, yet visaRight is expected to be true: factsOf() does
    // not take it from the row. OperState -1 reads as marked and OperVid 201 as a reservation.
    QVERIFY(f.visaed && f.blocked && f.marked && f.reservation && f.visaRight);
    // The same row is edited so that the four facts read from it have to turn false: a Null
    // CheckDate means no visa, and OperVid 1 is no reservation. visaRight is left out, as it does
    // not come from these fields.
    ds.edit();
    ds.fieldByName("CheckDate")->setValue(Value());
    ds.fieldByName("Blocked")->setValue(false);
    ds.fieldByName("OperState")->setValue(0);
    ds.fieldByName("OperVid")->setValue(1);
    ds.post();
    const OperStateService::Facts g = OperStateService::factsOf(ds);
    QVERIFY(!g.visaed && !g.blocked && !g.marked && !g.reservation);
}

// Kind 0 fails even with the names filled in, while kind 101 passes without any. For kinds 1 and 2
// the rows show that both the counterparty's and the business's names are needed before the
// representative matters.
void tst_OperState::operHasCA_data() {
    QTest::addColumn<int>("vid");
    QTest::addColumn<Value>("caName");
    QTest::addColumn<Value>("repr");
    QTest::addColumn<Value>("reprEx");
    QTest::addColumn<Value>("bsnName");
    QTest::addColumn<Value>("reprName");
    QTest::addColumn<bool>("withReprEx");
    QTest::addColumn<bool>("result");
    const Value n;
    QTest::newRow("empty kind") << 0 << Value("ООО") << Value(5) << n << Value("ТД") << n << true << false;
    QTest::newRow("opening balance") << 101 << n << Value(5) << n << n << n << true << true;
    QTest::newRow("representative without counterparty")
        << 1 << n << Value(5) << n << Value("ТД") << n << true << false;
    QTest::newRow("no business") << 1 << Value("ООО") << n << n << n << n << true << false;
    // Differs from the last row in id_Repr: with 5 there the row is complete, although id_Repr_Ex
    // and a name are set as well.
    QTest::newRow("representative known")
        << 1 << Value("ООО") << Value(5) << Value(6) << Value("ТД") << Value("Иванов") << true << true;
    // With the id_Repr_Ex field absent, a Null id_Repr beside a name is accepted.
    QTest::newRow("no field id_Repr_Ex")
        << 2 << Value("ООО") << n << n << Value("ТД") << Value("Иванов") << false << true;
    QTest::newRow("unresolved, no name")
        << 2 << Value("ООО") << n << Value(6) << Value("ТД") << n << true << true;
    // The failing combination: id_Repr is Null, id_Repr_Ex is 6 and a name is present. Take away
    // the name, as in the row above, and the result is true.
    QTest::newRow("unresolved with a name")
        << 2 << Value("ООО") << n << Value(6) << Value("ТД") << Value("Иванов") << true << false;
}

void tst_OperState::operHasCA() {
    QFETCH(int, vid);
    QFETCH(Value, caName);
    QFETCH(Value, repr);
    QFETCH(Value, reprEx);
    QFETCH(Value, bsnName);
    QFETCH(Value, reprName);
    QFETCH(bool, withReprEx);
    QFETCH(bool, result);
    ClientDataSet ds;
    ds.addField("OperVid", FieldType::Integer);
    ds.addField("ContrAgentName", FieldType::String, 50);
    ds.addField("id_Repr", FieldType::Integer);
    // A missing field and a field holding Null are different cases, so the field itself is left
    // out. This has to be decided before createDataSet(), and the value below is written under the
    // same condition.
    if (withReprEx)
        ds.addField("id_Repr_Ex", FieldType::Integer);
    ds.addField("BusinessName", FieldType::String, 50);
    ds.addField("ReprName", FieldType::String, 255);
    ds.createDataSet();
    ds.append();
    ds.fieldByName("OperVid")->setValue(vid);
    ds.fieldByName("ContrAgentName")->setValue(caName);
    ds.fieldByName("id_Repr")->setValue(repr);
    if (withReprEx)
        ds.fieldByName("id_Repr_Ex")->setValue(reprEx);
    ds.fieldByName("BusinessName")->setValue(bsnName);
    ds.fieldByName("ReprName")->setValue(reprName);
    ds.post();
    QCOMPARE(OperHasCA(ds), result);
}

// The test class is declared with Q_OBJECT in a .cpp, so its moc output is included at the end,
// once the class is defined; without that include the meta-object code would be missing at link
// time.
RAVEL_TEST_GUILESS_MAIN(tst_OperState)

} // namespace tst_operstate

#include "tst_operstate.moc"
