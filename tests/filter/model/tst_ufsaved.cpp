/*
 * Drives saving and loading of a UFFilterState against a scripted connection and temporary files,
 * then compares the whole state as text. A Fixture owns the connection and the filter, whose task
 * loader and names loader are lambdas, so every task gets the same small universe. A test fills
 * the filter, scripts the answers with scriptSave or scriptSavedFilter, makes the call, and checks
 * callLog and dump. Answers must be scripted before the call that uses them. Groups and aggregates
 * are not part of dump, so tests that care about them check them separately.
 */
#include "common/Names.h"
#include "filter/model/UFSavedFilter.h"
#include "filter/model/UniverseFilterUnit2.h"
#include "platform/data/Error.h"
#include "tests/filter/model/FilterUniverse.h"
#include "tests/support/ScriptedConnection.h"
#include "tests/support/TestMain.h"

#include <QTemporaryDir>
#include <QtTest>

namespace tst_ufsaved {

using namespace ravel;
using namespace filtertest;
using ravel::test::ScriptedConnection;
namespace method = names::method;

// Saving a universal filter on the server and in a ".fds" file, and reading it back: the order of the
// calls, what a failure at any call leaves, which changes mark the filter modified, and what a crafted
// file can and cannot do to the window's state.

// A condition in compact form: "rel/prop/obj code par1|par2", prop or obj "-" for Null.
QString conditionText(const TFilterData& f) {
    // A Null id is kept apart from id 0, which a plain toInt() could blur.
    auto id = [](const Value& v) { return v.isNull() ? QStringLiteral("-") : QString::number(v.toInt()); };
    // A sum of at least 5 reads "1/2/100 6 5|"; the bar stays when there is no second value. The
    // two parameters go in through one arg call, so a "%6" inside the first value is not taken for
    // a placeholder. GetPar2 is used rather than Par2, which may hold a leftover outside a range.
    // The condition must have a target, as it is dereferenced unchecked.
    return QStringLiteral("%1/%2/%3 %4 %5|%6")
        .arg(id(f.Target->GetRelID()), id(f.Target->GetPropID()), id(f.Target->GetObjID()))
        .arg(f.CondCode)
        .arg(f.Par1, f.GetPar2());
}

// The business and every set's conditions; "G:" the general set, "S0:" ... the additional ones.
QStringList dump(const UFFilterState& f) {
    // The business goes first, so a load that took the conditions but not the business still shows
    // as a difference.
    QStringList out{QStringLiteral("BSN %1").arg(f.BusinessID)};
    // A set without conditions still gives a line, "G: " with its trailing blank. The expected
    // lists rely on that to tell an empty set from one that does not exist.
    auto set = [&out](const QString& tag, const TTaskMasterClass& t) {
        QStringList c;
        for (int i = 0; i < t.FilterCount(); ++i)
            c << conditionText(*t.GetFilter(i));
        out << tag + ": " + c.join(QStringLiteral("; "));
    };
    set(QStringLiteral("G"), *f.General);
    // The number is the position in Sets, not the number the server or a file gave the set.
    for (size_t n = 0; n < f.Sets.size(); ++n)
        set(QStringLiteral("S%1").arg(n), *f.Sets[n]);
    return out;
}

// Every task reads the small universe from its own script, so that the save's connection holds the calls
// alone; the names loader records the businesses it was asked for.
struct Fixture {
    // Declared before the filter, which takes its address: members are built in this order and
    // destroyed in reverse, so the connection outlives the filter. The flag and the list below
    // also exist before the filter's lambdas can touch them.
    ScriptedConnection server;
    QStringList namesAskedFor;
    bool namesFail = false;
    UFFilterState filter{&server, Univ,
                         [](TTaskMasterClass& task) {
                             // This connection lives for one call of the loader, so each new task
                             // finds both reads scripted afresh, however many sets a test makes.
                             ScriptedConnection meta;
                             meta.rows(names::provider::dsGetObj, relations());
                             meta.rows(names::provider::dsGetUnivPropList, properties());
                             LoadFilterObjects(meta, Univ, task);
                         },
                         [this](TTaskMasterClass&, const Value& b) {
                             // Raised before the business is recorded, so namesAskedFor holds
                             // successful requests alone.
                             if (namesFail)
                                 throw Error(QStringLiteral("связь потеряна"));
                             namesAskedFor << b.toString();
                         }};

    // Returns the task the new element points to, not the vector's slot, so the reference stays
    // good when a later set makes the vector grow.
    TTaskMasterClass& addSet() {
        filter.Sets.push_back(filter.NewTask());
        return *filter.Sets.back();
    }
};

// Adds "sum >= value" on the root relation, for example "1/2/100 6 999|" in dump for 999. A failed
// QVERIFY here returns from this helper alone; the calling test is marked failed but runs on.
void addSumAtLeast(TTaskMasterClass& t, int value) {
    QVERIFY(AddCondition(t, Value(PSumm), Value(), Value(RelOper), condcode::GreaterOrEqual,
                         QString::number(value), QString()));
}

// "method" for each call, "method(set)" for FLT_CondAdd2.
QStringList callLog(const ScriptedConnection& s) {
    // Turns the recorded calls into the form the expected lists use, so that one list can both
    // script a save and check it.
    QStringList out;
    // Argument 7 of FLT_CondAdd2 is the set the condition belongs to: -1 for the general set,
    // otherwise the set's position. Without it, a condition sent to the wrong set would look the
    // same in the log.
    for (const ScriptedConnection::Call& c : s.calls())
        out << (c.method == method::FLT_CondAdd2 ? c.method + "(" + c.args.at(7).toString() + ")" : c.method);
    return out;
}

// Scripts the answers of every call a save makes (transaction methods answer by themselves): id for
// FLT_FilterAdd, 1 for the rest; the call numbered failAt (in the order made, the begin being 0) answers -1
// or, with refuse, raises.
void scriptSave(ScriptedConnection& s, const QStringList& order, int failAt = -1, bool refuse = false) {
    // The index counts the transaction calls too, although they get no answer, so failAt is a
    // position in the same list the log is compared with.
    for (int i = 0; i < order.size(); ++i) {
        // Cuts the set off the entry: "FLT_CondAdd2(-1)" is scripted as "FLT_CondAdd2".
        const QString m = order[i].section(u'(', 0, 0);
        if (m == method::BeginTrans || m == method::CommitTrans || m == method::RollbackTrans)
            continue;
        // Calls after failAt are scripted as well, though a save that stops there does not reach
        // them. Those answers are successes, so a later save can use them up without harm.
        if (i == failAt && refuse)
            s.refuse(m, QStringLiteral("сбой записи"));
        else
            s.answer(m, i == failAt ? Value(-1) : Value(m == method::FLT_FilterAdd ? 77 : 1));
    }
}

// Qt Test runs each "_data" slot first and then the slot of the same name once per row. Each test
// makes its own Fixture, so no state passes from one row or test to the next.
class tst_UFSaved : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saveCallsInOrder_data();
    void saveCallsInOrder();
    void saveChecksComeFirst_data();
    void saveChecksComeFirst();
    void failureAtAnyCallKeepsTheWindowsState_data();
    void failureAtAnyCallKeepsTheWindowsState();
    void savedFilterLoads();
    void unreadableSavedFilterChangesNothing();
    void modifiedFollowsTheUsersChanges();
    void fileRoundTrip_data();
    void fileRoundTrip();
    void craftedFiles_data();
    void craftedFiles();
};

// The "calls" column is both the script for the server and the log expected afterwards, so the
// counts in a row must agree with its list.
void tst_UFSaved::saveCallsInOrder_data() {
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("general");
    QTest::addColumn<QList<int>>("sets");
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("aggs");
    QTest::addColumn<QStringList>("calls");

    const QString cond = QString(method::FLT_CondAdd2);
    // The three general conditions go first as set -1, then one condition each for sets 0 and 1.
    // With no groups or aggregates, nothing stands between adding the filter and its conditions.
    QTest::newRow("new: three general, two sets of one")
        << false << 3 << QList<int>{1, 1} << 0 << 0
        << QStringList{method::BeginTrans, method::FLT_FilterAdd, cond + "(-1)", cond + "(-1)",
                       cond + "(-1)",      cond + "(0)",          cond + "(1)",  method::CommitTrans};
    // An existing filter is emptied by FilterClear before its groups, aggregates and conditions
    // are added again; without that they would be added to those already stored.
    QTest::newRow("existing: cleared before it is edited")
        << true << 1 << QList<int>{} << 2 << 1
        << QStringList{method::BeginTrans,   method::FilterClear,  method::FLT_FilterEdit,
                       method::FLT_GroupAdd, method::FLT_GroupAdd, method::FLT_AggAdd,
                       cond + "(-1)",        method::CommitTrans};
    // The empty set 0 makes no call, yet the next set keeps its number 1. A save that counted
    // non-empty sets would send "(0)" here.
    QTest::newRow("sets only, one of them empty")
        << false << 0 << QList<int>{0, 2} << 1 << 0
        << QStringList{method::BeginTrans, method::FLT_FilterAdd, method::FLT_GroupAdd,
                       cond + "(1)",       cond + "(1)",          method::CommitTrans};
}

void tst_UFSaved::saveCallsInOrder() {
    QFETCH(bool, existing);
    QFETCH(int, general);
    QFETCH(QList<int>, sets);
    QFETCH(int, groups);
    QFETCH(int, aggs);
    QFETCH(QStringList, calls);
    Fixture fx;
    UFFilterState& f = fx.filter;
    // Has to be above 0, or the save is turned down before its first call.
    f.BusinessID = 3;
    // -1 marks a filter the server does not have yet and makes the save take the FLT_FilterAdd
    // path; 12 makes it clear and edit.
    f.FilterID = existing ? 12 : -1;
    // Set beforehand so that the check after the save shows the mark being taken off, not merely
    // never set.
    f.Modified = true;
    for (int i = 0; i < general; ++i)
        addSumAtLeast(*f.General, 100 + i);
    for (int n : sets) {
        TTaskMasterClass& t = fx.addSet();
        for (int i = 0; i < n; ++i)
            addSumAtLeast(t, i);
    }
    for (int i = 0; i < groups; ++i)
        f.Groups.append({Value(RelCA), Value(CAObj), Value(PCity + i)});
    for (int i = 0; i < aggs; ++i)
        f.Aggs.append({Value(RelOper), Value(PSumm), Value(0)});
    scriptSave(fx.server, calls);

    QCOMPARE(SaveFilterOnServer(f, QStringLiteral("  Крупные  ")), UFSaveResult::Saved);
    QCOMPARE(callLog(fx.server), calls);
    // All scripted answers were used, so no expected call was left out.
    QVERIFY(fx.server.exhausted());
    // A new filter takes the id that FLT_FilterAdd answered; an existing one keeps its own.
    QCOMPARE(f.FilterID, existing ? 12 : 77);
    QVERIFY(!f.Modified);
    // The name goes as typed; every call after the first names the filter the save is writing.
    QCOMPARE(f.FilterName, QStringLiteral("  Крупные  "));
    for (const ScriptedConnection::Call& c : fx.server.calls()) {
        // FLT_FilterAdd carries name, universe and business but no filter id, since the id is what
        // it returns.
        if (c.method == method::FLT_FilterAdd)
            QCOMPARE(c.args, (QVector<Value>{"  Крупные  ", Value(Univ), Value(3)}));
        else if (c.method != method::BeginTrans && c.method != method::CommitTrans)
            QCOMPARE(c.args.first().toInt(), f.FilterID);
    }
}

// Each row breaks one condition and satisfies the others, so the result names the check that
// stopped the save.
void tst_UFSaved::saveChecksComeFirst_data() {
    QTest::addColumn<qint64>("business");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("conditions");
    QTest::addColumn<int>("result");

    QTest::newRow("no business") << qint64(-1) << "Имя" << true << int(UFSaveResult::NoBusiness);
    // 0 is refused like -1, while 2 in the rows below passes this check.
    QTest::newRow("business 0") << qint64(0) << "Имя" << true << int(UFSaveResult::NoBusiness);
    // A name of blanks and tabs counts as none, although a name with some text is saved with its
    // outer blanks.
    QTest::newRow("blank name") << qint64(2) << " \t " << true << int(UFSaveResult::NoName);
    QTest::newRow("no conditions") << qint64(2) << "Имя" << false << int(UFSaveResult::NoConditions);
}

void tst_UFSaved::saveChecksComeFirst() {
    QFETCH(qint64, business);
    QFETCH(QString, name);
    QFETCH(bool, conditions);
    QFETCH(int, result);
    Fixture fx;
    fx.filter.BusinessID = business;
    fx.filter.FilterName = QStringLiteral("прежнее");
    if (conditions)
        addSumAtLeast(*fx.filter.General, 1);
    // Compared as int because the expected result travels through an int column of the data table.
    QCOMPARE(int(SaveFilterOnServer(fx.filter, name)), result);
    // Not even a transaction was begun, so a refused save has nothing to roll back.
    QVERIFY(fx.server.calls().isEmpty());
    // The new name is not taken over when a check fails.
    QCOMPARE(fx.filter.FilterName, QStringLiteral("прежнее"));
}

void tst_UFSaved::failureAtAnyCallKeepsTheWindowsState_data() {
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("failAt");
    QTest::addColumn<bool>("refuse");

    // Calls of a new filter: BeginTrans, FLT_FilterAdd, FLT_GroupAdd, FLT_AggAdd, FLT_CondAdd2 (-1), (0);
    // of an existing one FilterClear and FLT_FilterEdit take FLT_FilterAdd's place.
    for (bool existing : {false, true}) {
        // The bound is the index of CommitTrans, which the loop leaves out, as it does BeginTrans
        // at 0. A new filter fails at calls 1 to 5, an existing one at 1 to 6, each both ways: 22
        // rows.
        const int calls = existing ? 7 : 6;
        for (int i = 1; i < calls; ++i)
            for (bool refuse : {false, true})
                QTest::addRow("%s, call %d %s", existing ? "existing" : "new", i,
                              refuse ? "raises" : "answers -1")
                    << existing << i << refuse;
    }
}

void tst_UFSaved::failureAtAnyCallKeepsTheWindowsState() {
    QFETCH(bool, existing);
    QFETCH(int, failAt);
    QFETCH(bool, refuse);
    const QString cond = QString(method::FLT_CondAdd2);
    // Has to match the state built below: one group, one aggregate, one general condition and one
    // in set 0. If either changes, failAt points at another call.
    const QStringList order =
        existing
            ? QStringList{method::BeginTrans,   method::FilterClear, method::FLT_FilterEdit,
                          method::FLT_GroupAdd, method::FLT_AggAdd,  cond + "(-1)",
                          cond + "(0)",         method::CommitTrans}
            : QStringList{method::BeginTrans, method::FLT_FilterAdd, method::FLT_GroupAdd, method::FLT_AggAdd,
                          cond + "(-1)",      cond + "(0)",          method::CommitTrans};
    Fixture fx;
    UFFilterState& f = fx.filter;
    f.BusinessID = 3;
    f.FilterID = existing ? 12 : -1;
    f.Modified = true;
    addSumAtLeast(*f.General, 5);
    addSumAtLeast(fx.addSet(), 6);
    f.Groups.append({Value(RelCA), Value(CAObj), Value()});
    f.Aggs.append({Value(RelOper), Value(PSumm), Value(1)});
    // Taken before the save, as the text of a state that a failed save must not touch.
    const QStringList before = dump(f);
    scriptSave(fx.server, order, failAt, refuse);

    QCOMPARE(SaveFilterOnServer(f, QStringLiteral("Имя")), UFSaveResult::Failed);
    // The failing call is itself in the log, hence the + 1. With failAt 2 on a new filter the log
    // is BeginTrans, FLT_FilterAdd, FLT_GroupAdd, RollbackTrans: nothing is sent after the failure
    // but the rollback.
    QStringList expected = order.mid(0, failAt + 1);
    expected << method::RollbackTrans;
    QCOMPARE(callLog(fx.server), expected);
    // The rollback ended the transaction; one left open would also hold up the second save below.
    QCOMPARE(fx.server.heldTransactions(), 0);
    // A new filter stays new: the id the server gave went with the rollback.
    QCOMPARE(f.FilterID, existing ? 12 : -1);
    QVERIFY(f.Modified);
    QCOMPARE(dump(f), before);
    // Groups and aggregates are not in dump, so their survival is checked by count.
    QCOMPARE(f.Groups.size(), 1);
    QCOMPARE(f.Aggs.size(), 1);

    // The next save starts over the same way, never editing a filter the rollback removed.
    ScriptedConnection& s = fx.server;
    // The connection keeps its log across saves, so the second save's calls are those after this
    // index.
    const int made = static_cast<int>(s.calls().size());
    scriptSave(s, order);
    QCOMPARE(SaveFilterOnServer(f, QStringLiteral("Имя")), UFSaveResult::Saved);
    // For a new filter the order again holds FLT_FilterAdd, which it would not if the failed save
    // had left an id behind.
    QCOMPARE(callLog(s).mid(made), order);
}

// Builds a provider's answer from field names and rows. A field is a string if it is called "Name"
// or starts with "Par", and an integer otherwise, so a new text field needs a name of that kind or
// a change here. Row values go by position and must follow the order of the names.
DataPacket packet(const QStringList& fields, const QVector<Row>& rows) {
    DataPacket p;
    for (const QString& name : fields)
        p.fields.append(
            {name, name.startsWith("Par") || name == "Name" ? FieldType::String : FieldType::Integer});
    for (const Row& r : rows)
        p.rows.append(r);
    return p;
}

// Holds five reads for one saved filter: properties, conditions, set numbers, groups and
// aggregates.
void scriptSavedFilter(ScriptedConnection& s) {
    const Value none;
    s.rows(names::provider::dsFltProp, packet({"Name", "id_business"}, {{"Сохраненный", 4}}));
    // CondNum places a condition: -1 is the general set, other numbers are additional sets. Number
    // 1 is left out on purpose, so sets 0 and 2 must come out as positions 0 and 1.
    s.rows(names::provider::dsCond, packet({"id_Cond", "id_Filter", "id_Prop", "id_Rel", "CondCode", "id_Obj",
                                            "CondNum", "Par1", "Par2"},
                                           {{1, 9, PSumm, RelOper, 9, none, -1, "10", "20"},
                                            {2, 9, none, RelCA, 19, CAObj, -1, "7", ""},
                                            // A property the universe no longer has is dropped.
                                            {3, 9, 999, RelOper, 3, none, 0, "1", ""},
                                            {4, 9, PCity, RelCA, 13, none, 0, "Москва", ""},
                                            {5, 9, PComment, RelOper, 11, none, 2, "", ""}}));
    s.rows(names::provider::dsCondList, packet({"CondNum"}, {{-1}, {0}, {2}}));
    s.rows(names::provider::dsGrp, packet({"id_Filter", "id_Prop", "id_Obj", "id_Rel"},
                                          {{9, PCity, none, RelCA}, {9, none, CAObj, RelCA}}));
    s.rows(names::provider::dsAggs,
           packet({"id_Aggs", "id_Filter", "id_Prop", "AggCode", "id_Rel"}, {{1, 9, PSumm, 0, RelOper}}));
}

void tst_UFSaved::savedFilterLoads() {
    Fixture fx;
    UFFilterState& f = fx.filter;
    // A set from before the load, which must be replaced and not kept in front of the loaded ones.
    fx.addSet();
    f.Modified = true;
    scriptSavedFilter(fx.server);
    LoadSavedFilter(f, 9);
    QVERIFY(fx.server.exhausted());
    QCOMPARE(f.FilterID, qint64(9));
    QCOMPARE(f.FilterName, QStringLiteral("Сохраненный"));
    // A property names its relation's object kind as its object.
    QCOMPARE(dump(f), (QStringList{"BSN 4", "G: 1/2/100 9 10|20; 5/-/200 19 7|", "S0: 5/12/200 13 Москва|",
                                   "S1: 1/4/100 11 |"}));
    // The second group has a Null property and an object, the reverse of the first, so both kinds
    // are read.
    QCOMPARE(f.Groups.size(), 2);
    QCOMPARE(f.Groups[1].id_Obj.toInt(), qint64(CAObj));
    QCOMPARE(f.Aggs.size(), 1);
    QVERIFY(!f.Modified);
    // Every set read its extra-data names for the filter's business.
    QCOMPARE(fx.namesAskedFor, (QStringList{"4", "4", "4"}));

    // A new filter reads nothing and frees the sets.
    LoadSavedFilter(f, -1);
    // No answer is scripted for this load, and the connection refuses reads it has no rows for, so
    // a read would have raised.
    QCOMPARE(f.FilterID, qint64(-1));
    QVERIFY(f.FilterName.isEmpty());
    QVERIFY(f.Sets.empty());
    QVERIFY(f.Groups.isEmpty());
}

void tst_UFSaved::unreadableSavedFilterChangesNothing() {
    Fixture fx;
    UFFilterState& f = fx.filter;
    f.BusinessID = 2;
    addSumAtLeast(*f.General, 3);
    const QStringList before = dump(f);
    // Nothing scripted: the read is refused.
    try {
        LoadSavedFilter(f, 9);
        QFAIL("an unreadable filter loaded");
    } catch (const Error& e) {
        // Only the start is compared, since the rest of the message comes from the connection.
        QVERIFY2(e.message().startsWith(QStringLiteral("Ошибка при чтении фильтра ")),
                 qPrintable(e.message()));
    }
    QCOMPARE(f.FilterID, qint64(-1));
    QCOMPARE(dump(f), before);

    // Read up to the sets, then the business's names fail: still nothing of it is taken.
    scriptSavedFilter(fx.server);
    // All five reads now succeed and the failure comes later, when the names are loaded. This
    // catches a load that writes into the window's state as it goes.
    fx.namesFail = true;
    try {
        LoadSavedFilter(f, 9);
        QFAIL("a filter whose sets could not be made loaded");
    } catch (const Error& e) {
        // The cause is appended straight to the prefix.
        QCOMPARE(e.message(), QStringLiteral("Ошибка при чтении фильтра связь потеряна"));
    }
    QCOMPARE(f.FilterID, qint64(-1));
    // The name had already been read as "Сохраненный", so an empty one shows that it was held back
    // until everything had succeeded.
    QVERIFY(f.FilterName.isEmpty());
    QCOMPARE(dump(f), before);

    // A file likewise.
    QTemporaryDir dir;
    const QString path = dir.filePath("f.fds");
    fx.namesFail = false;
    // A second fixture writes the file, so the filter under test keeps its business 2 and its own
    // condition, different from the file's.
    Fixture writer;
    writer.filter.BusinessID = 5;
    addSumAtLeast(*writer.filter.General, 1);
    WriteFilterFile(writer.filter, path);
    fx.namesFail = true;
    QVERIFY_THROWS_EXCEPTION(Error, ReadFilterFile(f, path));
    // Neither business 5 nor the file's condition came through.
    QCOMPARE(dump(f), before);
    // AddCondition on a task does not set the mark by itself, so it was false from the start and
    // the failed loads left it so.
    QVERIFY(!f.Modified);
}

void tst_UFSaved::modifiedFollowsTheUsersChanges() {
    QTemporaryDir dir;
    const QString path = dir.filePath("f.fds");
    Fixture fx;
    UFFilterState& f = fx.filter;
    // Assigning the list directly does not mark the filter; the methods of UFFilterState do.
    f.Groups = {{Value(RelCA), Value(CAObj), Value()}, {Value(RelOper), Value(), Value(PDate)}};
    // A move to the same place changes nothing, so it must not mark the filter.
    f.MoveGroup(1, 1);
    QVERIFY(!f.Modified);
    // Takes the second group to the front, so the date property ends up at index 0.
    f.MoveGroup(1, 0);
    QVERIFY(f.Modified);
    QCOMPARE(f.Groups[0].id_Prop.toInt(), qint64(PDate));

    f.Modified = false;
    // Marks the filter even though the general set is already empty.
    f.ClearGeneral();
    QVERIFY(f.Modified);

    f.Modified = false;
    WriteFilterFile(f, path);
    QVERIFY(!f.Modified);
    // A file read is no change of the user's: the mark stays as it was, either way.
    ReadFilterFile(f, path);
    QVERIFY(!f.Modified);
    // The second read starts from a set mark, to catch a read that clears it as well as one that
    // sets it.
    f.Modified = true;
    ReadFilterFile(f, path);
    QVERIFY(f.Modified);
}

void tst_UFSaved::fileRoundTrip_data() {
    QTest::addColumn<qint64>("business");
    QTest::addColumn<QStringList>("general"); // "prop code par1 par2" on the root, or "obj:id" a counterparty
    QTest::addColumn<QList<QStringList>>("sets");

    QTest::newRow("general only") << qint64(4) << QStringList{"2 9 10 20", "obj:7"} << QList<QStringList>{};
    QTest::newRow("no general conditions")
        << qint64(4) << QStringList{} << QList<QStringList>{{"4 13 склад"}, {"2 5 1,5"}};
    // The empty set has to be written too; otherwise the set after it would come back as S0.
    QTest::newRow("an empty set before another")
        << qint64(4) << QStringList{"1 7 01.01.2024"} << QList<QStringList>{{}, {"3 3 12"}};
    // Covers quotes, markup, outer blanks and text that looks like a section and a key. It also
    // takes business -1 through the file.
    QTest::newRow("values the ini reader would change")
        << qint64(-1) << QStringList{"4 13 \"в кавычках\"", "4 13 '1'", "4 13 </>&amp;", "4 13   поля  "}
        << QList<QStringList>{{"4 14 [FLT0] id_Obj0=5 ;x"}};
}

void tst_UFSaved::fileRoundTrip() {
    QFETCH(qint64, business);
    QFETCH(QStringList, general);
    QFETCH(QList<QStringList>, sets);
    // Parses the compact form of the data rows. A failed QVERIFY returns from the lambda, not from
    // the test.
    auto fill = [](TTaskMasterClass& t, const QStringList& conds) {
        for (const QString& c : conds) {
            if (c.startsWith("obj:")) {
                QVERIFY(AddCondition(t, Value(), Value(CAObj), Value(RelCA), condcode::InList, c.mid(4), {}));
                continue;
            }
            // "2 9 10 20" splits into property 2, code 9 and the rest "10 20".
            const QString prop = c.section(u' ', 0, 0);
            const QString code = c.section(u' ', 1, 1);
            // Takes everything from the third field on with its blanks. In "4 13   поля  " one of
            // the three blanks is the separator, so the value keeps two in front and two behind.
            const QString rest = c.section(u' ', 2);
            // Only code 9, the range, splits the rest in two: "10 20" gives 10 and 20. For other
            // codes a blank belongs to the value.
            const QString par2 = code == "9" ? rest.section(u' ', 1) : QString();
            const QString par1 = code == "9" ? rest.section(u' ', 0, 0) : rest;
            QVERIFY(AddCondition(t, Value(prop.toInt()), Value(), Value(RelOper), code.toInt(), par1, par2));
        }
    };
    QTemporaryDir dir;
    // The file name is not ASCII, so the path handling is exercised as well.
    const QString path = dir.filePath("фильтр.fds");
    Fixture written;
    written.filter.BusinessID = business;
    fill(*written.filter.General, general);
    for (const QStringList& s : sets)
        fill(written.addSet(), s);
    WriteFilterFile(written.filter, path);

    Fixture read;
    // The reading filter starts with a foreign condition and three sets, more than any row writes.
    // A read that added to the state or left surplus sets would differ in dump.
    addSumAtLeast(*read.filter.General, 999);
    read.addSet();
    read.addSet();
    read.addSet();
    read.filter.FilterName = QStringLiteral("Имя окна");
    read.filter.Groups.append({Value(RelCA), Value(CAObj), Value()});
    ReadFilterFile(read.filter, path);
    QCOMPARE(dump(read.filter), dump(written.filter));
    // Name and grouping are the window's own.
    QCOMPARE(read.filter.FilterName, QStringLiteral("Имя окна"));
    QCOMPARE(read.filter.Groups.size(), 1);
    // The descriptions read alike, a listed object named by the server for each.
    for (ScriptedConnection* c : {&written.server, &read.server})
        for (int i = 0; i < general.size(); ++i)
            c->answer(method::FLT_ObjGetProp, Value(1), {Value::unassigned(), Value::unassigned(), "Альфа"});
    // Each connection has one answer per general condition, but only a listed object such as
    // "obj:7" asks for a name. The spare answers stay unused, which is why exhausted() is not
    // checked.
    QCOMPARE(TaskConditionsText(*read.filter.General), TaskConditionsText(*written.filter.General));
}

void tst_UFSaved::craftedFiles_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("refusal"); // empty: read
    QTest::addColumn<QStringList>("state");

    // The state craftedFiles builds before reading; a refused file must leave exactly this.
    const QStringList untouched{"BSN 2", "G: 1/2/100 6 999|", "S0: "};
    // The last digit of a key is the condition's index: "Par10" is the first value of condition 0
    // and "Par20" its second.
    const QByteArray cond = "id_Obj0=\r\nid_Prop0=2\r\nid_Rel0=1\r\nCondCode0=6\r\nPar10=5\r\nPar20=\r\n";
    QTest::newRow("no general section")
        << QByteArray("[FLT-1]\r\n" + cond) << ufsavetext::NotAFilterFile << untouched;
    // Without "[FLT-1]" no sets are read, not even the "[FLT0]" that is there. The file still
    // counts as a filter file, so its business is taken and the old conditions go.
    QTest::newRow("set 0 without the general set")
        << QByteArray("[general]\r\nBSN=3\r\n[FLT0]\r\n" + cond) << QString() << QStringList{"BSN 3", "G: "};
    // "[FLT0]" is missing, so reading stops there and "[FLT1]" is ignored.
    QTest::newRow("sets after a missing one are not read")
        << QByteArray("[general]\r\nBSN=3\r\n[FLT-1]\r\n[FLT1]\r\n" + cond) << QString()
        << QStringList{"BSN 3", "G: "};
    // The leading 1 is not used: a value that is not wholly a number gives -1, and the conditions
    // are still read.
    QTest::newRow("business that is no number")
        << QByteArray("[general]\r\nBSN=1; DROP TABLE\r\n[FLT-1]\r\n" + cond) << QString()
        << QStringList{"BSN -1", "G: 1/2/100 6 5|"};
    // 4294967298 is 2^32 + 2. Cut to 32 bits it would become 2, a property that exists, so the
    // condition must be dropped rather than bound to it.
    QTest::newRow("huge id that would wrap to the root")
        << QByteArray("[general]\r\nBSN=3\r\n[FLT-1]\r\nid_Obj0=\r\nid_Prop0=4294967298\r\nid_Rel0=1\r\n"
                      "CondCode0=3\r\nPar10=1\r\n")
        << QString() << QStringList{"BSN 3", "G: "};
    // Conditions 0 and 1 are dropped for their property ids, and condition 2 is still read: a bad
    // condition is skipped and does not end the set.
    QTest::newRow("ids that are no numbers")
        << QByteArray("[general]\r\nBSN=3\r\n[FLT-1]\r\nid_Obj0=\r\nid_Prop0=2 OR 1=1\r\nid_Rel0=1\r\n"
                      "CondCode0=3\r\nPar10=1\r\nid_Obj1=\r\nid_Prop1=0x2\r\nid_Rel1=1\r\nCondCode1=3\r\n") +
               "Par11=2\r\n" + "id_Obj2=\r\nid_Prop2=2\r\nid_Rel2=1\r\nCondCode2=3\r\nPar12=3\r\n"
        << QString() << QStringList{"BSN 3", "G: 1/2/100 3 3|"};
    // The condition is dropped although its ids are good.
    QTest::newRow("unknown condition code")
        << QByteArray(
               "[general]\r\nBSN=3\r\n[FLT-1]\r\nid_Obj0=\r\nid_Prop0=2\r\nid_Rel0=1\r\nCondCode0=99\r\n")
        << QString() << QStringList{"BSN 3", "G: "};
    // The ini reader takes one pair of quotes off a value; what is left is a value, never more keys.
    QTest::newRow("quotes and markup stay values")
        << QByteArray(
               "[general]\r\nBSN=3\r\n[FLT-1]\r\nid_Obj0=\r\nid_Prop0=4\r\nid_Rel0=1\r\nCondCode0=13\r\n"
               "Par10=' OR ''='\r\nPar20=</script>\r\n")
        << QString() << QStringList{"BSN 3", "G: 1/4/100 13  OR ''=|"};
    QTest::newRow("binary") << QByteArray("\xff\xfe[general]\x00\x01\x02", 9) << ufsavetext::NotAFilterFile
                            << untouched;
    // The length is given because the constructor would otherwise stop at the NUL and see an
    // ordinary "[general]" section.
    QTest::newRow("text with a NUL") << QByteArray("[general]\r\nBSN=3\r\n\0[FLT-1]\r\n", 24)
                                     << ufsavetext::NotAFilterFile << untouched;
    QTest::newRow("empty file") << QByteArray() << ufsavetext::NotAFilterFile << untouched;
}

void tst_UFSaved::craftedFiles() {
    QFETCH(QByteArray, content);
    QFETCH(QString, refusal);
    QFETCH(QStringList, state);
    QTemporaryDir dir;
    const QString path = dir.filePath("crafted.fds");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing writes out the buffered content before ReadFilterFile opens the path.
    file.close();

    Fixture fx;
    UFFilterState& f = fx.filter;
    f.BusinessID = 2;
    addSumAtLeast(*f.General, 999);
    fx.addSet();
    try {
        ReadFilterFile(f, path);
        // Reached when nothing was raised, so it fails the rows that expect a refusal.
        QVERIFY2(refusal.isEmpty(), "a file that is no filter file was read");
    } catch (const Error& e) {
        // A row that expects a successful read has an empty refusal, so an unexpected error fails
        // here. The message names the file, hence the arg.
        QCOMPARE(e.message(), refusal.arg(path));
        QVERIFY(!f.Modified);
    }
    // Checked after both outcomes: the new state for a file that was read, the old one for a
    // refused file.
    QCOMPARE(dump(f), state);
}

RAVEL_TEST_GUILESS_MAIN(tst_UFSaved)

} // namespace tst_ufsaved

#include "tst_ufsaved.moc"
