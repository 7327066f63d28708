/*
 * Checks which row actions ArcLiteModel offers for one archive row, and what its visa removal
 * reports for each server answer. Each test gets a fresh scripted session, model and in-memory
 * data set from init(). makeRow() then turns a RowFacts into a posted row, and the model reads it
 * through the data set pointer it was given. Action states are compared by name and must come
 * without a server call, while unVisa() scripts the one reply it needs and checks the call that
 * was sent.
 */
#include "archive/model/ArcLiteModel.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "platform/data/Field.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_arclitemodel {

using namespace ravel;
using ravel::test::ScriptedSession;

// The light archive frame's rules over rows made here, the server scripted: which row actions a row
// allows, and the visa's removal.

constexpr qint64 Me = 7;
constexpr qint64 Other = 8;

// One archive row as the actions read it.
struct RowFacts {
    // The tables fill these fields by position, so their order matters: {102, false, Me, 0, false,
    // true} sets hasChild through its sixth value. Swapping two bool fields would still compile
    // but change what the cases mean.
    int kind = 1;
    bool visaed = false;
    qint64 checker = 0; // 0: nobody processes it
    int state = 0;      // -1: marked
    bool blocked = false;
    bool hasChild = false;
    bool account = false;
    bool counterparty = false;
    bool warehouse = false;
};

// The row actions besides those every row allows.
const QStringList RowActions{QStringLiteral("aProperty"), QStringLiteral("aShowArcAnaliz"),
                             QStringLiteral("aBuffAdd"), QStringLiteral("aBuffDel"),
                             QStringLiteral("aLCBuffAdd")};

// Reduces the states to the sorted names of enabled actions, leaving out those in RowActions,
// which actionStates() checks separately. Sorting makes the comparison independent of the order in
// which the model lists its actions.
QStringList enabledOf(const QVector<QPair<QString, bool>>& states) {
    QStringList names;
    for (const auto& [name, enabled] : states)
        if (enabled && !RowActions.contains(name))
            names << name;
    names.sort();
    return names;
}

class tst_ArcLiteModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each data row as well, so no case sees the row or
    // the recorded calls of another.
    void init();
    void cleanup();
    void actionStates_data();
    void actionStates();
    void noRowsAllowNothing();
    void unVisa_data();
    void unVisa();

private:
    void makeRow(const RowFacts& facts);

    std::unique_ptr<ScriptedSession> m_scripted;
    std::unique_ptr<ArcLiteModel> m_model;
    std::unique_ptr<ClientDataSet> m_rows;
};

void tst_ArcLiteModel::init() {
    m_scripted = std::make_unique<ScriptedSession>(Me);
    m_model = std::make_unique<ArcLiteModel>(m_scripted->session);
    m_rows = std::make_unique<ClientDataSet>();
    // makeRow() finds these columns by name, so a new fact needs its column here as well as a
    // set() line there.
    for (const char* name : {"id_Oper", "OperVid", "id_UserChecker", "OperState", "HasChild", "id_Acc",
                             "id_ContrAgent", "id_Warehouse"})
        m_rows->addField(QString::fromLatin1(name), FieldType::Integer);
    m_rows->addField(QStringLiteral("CheckDate"), FieldType::DateTime);
    m_rows->addField(QStringLiteral("Blocked"), FieldType::Boolean);
    m_rows->createDataSet();
    // The model gets a plain pointer and m_rows keeps ownership, which is why cleanup() resets the
    // model first.
    m_model->setDataSet(m_rows.get());
}

// Goes from user to used: the model before the rows and the session it was given. Left to the
// destructor, the members would go in reverse order of declaration, the rows before the model.
void tst_ArcLiteModel::cleanup() {
    m_model.reset();
    m_rows.reset();
    m_scripted.reset();
}

void tst_ArcLiteModel::makeRow(const RowFacts& f) {
    // A default Value() stands for a null field. That is how a row without a visa, checker,
    // account, counterparty or warehouse is stored, so checker 0 becomes null and not user 0.
    auto set = [this](const char* name, const Value& v) { m_rows->fieldByName(name)->setValue(v); };
    m_rows->append();
    set("id_Oper", Value(qint64(42)));
    set("OperVid", Value(qint64(f.kind)));
    set("CheckDate", f.visaed ? Value(DateTime::fromDate(2024, 3, 1)) : Value());
    set("id_UserChecker", f.checker == 0 ? Value() : Value(f.checker));
    set("OperState", Value(qint64(f.state)));
    set("Blocked", Value(f.blocked));
    set("HasChild", Value(qint64(f.hasChild ? 1 : 0)));
    set("id_Acc", f.account ? Value(qint64(3)) : Value());
    set("id_ContrAgent", f.counterparty ? Value(qint64(4)) : Value());
    set("id_Warehouse", f.warehouse ? Value(qint64(5)) : Value());
    m_rows->post();
}

void tst_ArcLiteModel::actionStates_data() {
    QTest::addColumn<RowFacts>("row");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QStringList>("enabled");
    const QString cancel = "aCancelSeted", del = "aDelete", getMi = "aGetMi", cor = "aNewCor",
                  copy = "aNewCopyOper", change = "aDoChangeOper", mark = "aSetError", unmark = "aUnSetError",
                  unassign = "aUnSetUser", unvisa = "aUnViza", card = "aAccCard", settle = "aBalance",
                  stock = "aWHRep";
    // aUnViza is expected here although the row has no visa; in this table a closed day, a
    // multiple selection or both go with its absence.
    QTest::newRow("nobody's open operation")
        << RowFacts{} << true << QStringList{del, getMi, copy, cor, unvisa};
    // Checker 7 is the session's own user, so aGetMi gives way to aCancelSeted, aSetError and
    // aUnSetUser. With checker 8 in the next case only aUnSetUser remains of these.
    QTest::newRow("own open operation")
        << RowFacts{1, false, Me} << true << QStringList{cancel, del, copy, cor, mark, unassign, unvisa};
    QTest::newRow("another's open operation: neither taken nor marked")
        << RowFacts{2, false, Other} << true << QStringList{del, copy, cor, unassign, unvisa};
    QTest::newRow("own marked operation") << RowFacts{1, false, Me, -1} << true
                                          << QStringList{cancel, del, copy, cor, unmark, unassign, unvisa};
    QTest::newRow("own operation with changes")
        << RowFacts{102, false, Me, 0, false, true} << true
        << QStringList{cancel, del, change, copy, cor, mark, unassign, unvisa};
    QTest::newRow("visaed: no processing, no deletion")
        << RowFacts{1, true, Me} << true << QStringList{copy, cor, unvisa};
    QTest::newRow("visaed in a closed day: the visa stays")
        << RowFacts{1, true, Me, 0, true} << true << QStringList{copy, cor};
    // The checker is null, as in the first case, yet aGetMi is missing: kinds 201 and -1 rule it
    // out together with copying and correction.
    QTest::newRow("reservation: not processed here") << RowFacts{201} << true << QStringList{del, unvisa};
    QTest::newRow("rate difference: not processed here") << RowFacts{-1} << true << QStringList{del, unvisa};
    QTest::newRow("several rows: one-row actions off")
        << RowFacts{1, false, Me, 0, false, true} << false << QStringList{copy, cor};
    // The reports follow the row's participants, whatever its state.
    QTest::newRow("money row: the account's card")
        << RowFacts{2, true, Me, 0, true, false, true} << true << QStringList{copy, cor, card};
    // The false here means several rows, yet both reports stay on, unlike the one-row actions in
    // the case above.
    QTest::newRow("ware row: settlements and the warehouse's movement")
        << RowFacts{1, true, Me, 0, true, false, false, true, true} << false
        << QStringList{copy, cor, settle, stock};
}

void tst_ArcLiteModel::actionStates() {
    QFETCH(RowFacts, row);
    QFETCH(bool, single);
    QFETCH(QStringList, enabled);
    // The table lists names in reading order, so they are sorted to match enabledOf().
    enabled.sort();
    makeRow(row);
    const QVector<QPair<QString, bool>> states = m_model->actionStates(single);
    QCOMPARE(enabledOf(states), enabled);
    for (const auto& [name, on] : states)
        if (RowActions.contains(name))
            QVERIFY2(on, qPrintable(name));
    // The states must come from the row alone; no call may reach the server, not even while the
    // model is being set up.
    QVERIFY(m_scripted->server.calls().isEmpty());
}

// The data set has columns but no row, so even the actions in RowActions must be off.
void tst_ArcLiteModel::noRowsAllowNothing() {
    for (const auto& [name, on] : m_model->actionStates(true))
        QVERIFY2(!on, qPrintable(name));
}

void tst_ArcLiteModel::unVisa_data() {
    QTest::addColumn<Value>("answer");
    QTest::addColumn<bool>("removed");
    QTest::newRow("removed") << Value(qint64(1)) << true;
    QTest::newRow("refused") << Value(qint64(0)) << false;
    // A null answer counts as a refusal, just like 0.
    QTest::newRow("no answer") << Value() << false;
}

void tst_ArcLiteModel::unVisa() {
    QFETCH(Value, answer);
    QFETCH(bool, removed);
    makeRow(RowFacts{1, true, Me});
    m_scripted->server.answer(names::method::OP_OperDelCheckDate_v2, answer);
    QCOMPARE(m_model->unVisaCurrent(), removed);
    // Exactly one call is expected, whatever the answer. This also guarantees that calls()[0]
    // below exists.
    QCOMPARE(m_scripted->server.methods(), QStringList{names::method::OP_OperDelCheckDate_v2});
    // 42 is the id_Oper that makeRow() writes, and it is the sole argument.
    QCOMPARE(m_scripted->server.calls()[0].args, QVector<Value>{Value(qint64(42))});
}

RAVEL_TEST_GUILESS_MAIN(tst_ArcLiteModel)

} // namespace tst_arclitemodel

#include "tst_arclitemodel.moc"
