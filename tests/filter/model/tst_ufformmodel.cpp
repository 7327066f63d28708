/*
 * Drives UFFormModel with a scripted server in place of a database and checks both what it sends
 * and what it keeps. A test edits conditions in the task returned by a Begin call and stores them
 * with the matching Accept, adds grouping or aggregate rows, scripts the server's reply, then runs
 * a search or a save. The parameters the connection recorded, the model's filter and its row
 * datasets are read back afterwards. A business has to be chosen before a search, or the model
 * refuses it. The filter's Modified flag is often cleared by hand, so that a later check sees only
 * the step under test.
 */
#include "common/Names.h"
#include "filter/model/UFFormModel.h"
#include "filter/model/UniverseFilterUnit2.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "tests/filter/model/FilterUniverse.h"
#include "tests/support/ScriptedConnection.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_ufformmodel {

using namespace ravel;
using namespace filtertest;
using ravel::test::ScriptedConnection;
namespace provider = names::provider;

// The filter window's rules without a window: the parameters its searches send, the condition sets it
// keeps, its grouping and aggregate rows, the business's names in every task, and when closing asks.

// Each task reads the small universe from a script of its own, so that the model's connection holds the
// searches alone; the names loader records the businesses asked for, one entry per task named.
struct FormFixture {
    // Declared before the model, which takes it at construction, so it is built earlier and
    // destroyed later; namesAskedFor also precedes the model, since the names callback writes to
    // it.
    ScriptedConnection server;
    QStringList namesAskedFor;
    // The 7 comes back as @id_user in the searches. The first callback fills a task with the
    // universe's objects and properties, the second renames PDig3 for the business: business 2
    // gives "Вес 2", so a condition's text shows whose names its task carries.
    UFFormModel model{server, Univ, 7,
                      [](TTaskMasterClass& task) {
                          ScriptedConnection meta;
                          meta.rows(provider::dsGetObj, relations());
                          meta.rows(provider::dsGetUnivPropList, properties());
                          LoadFilterObjects(meta, Univ, task);
                      },
                      [this](TTaskMasterClass& task, const Value& b) {
                          namesAskedFor << b.toString();
                          // FindProp's result is used unchecked, so the task must already hold the
                          // loaded universe when the names callback runs.
                          task.FindProp(PDig3, RelOper)->Name = "Вес " + b.toString();
                      }};

    // A failed QVERIFY leaves only this helper: the test is marked failed, but the caller still
    // goes on to its Accept call and the checks after it.
    void condition(TTaskMasterClass& t, int prop, int rel, int code, const QString& par1) {
        QVERIFY(AddCondition(t, Value(prop), Value(), Value(rel), code, par1, QString()));
    }
    // A general condition through the dialog's road: edit task, then OK.
    void general(int prop, int rel, int code, const QString& par1) {
        condition(model.BeginGeneral(), prop, rel, code, par1);
        model.AcceptGeneral();
    }
    // New starts from an empty edit task, so the -1 names no set to copy. The set joins the filter
    // only at AcceptSet.
    void newSet(int prop, int rel, int code, const QString& par1) {
        condition(model.BeginSet(UFFormModel::SetEdit::New, -1), prop, rel, code, par1);
        model.AcceptSet();
    }
};

// The names of a read's parameters with their values' texts ("Null" for none), sorted.
QStringList sentParams(const Params& params) {
    // Only names are collected, so a parameter sent with a Null value is still listed, as
    // @FltExtPatam0 is for a search without extra data. Sorting makes the result independent of
    // the order of sending; it is case-sensitive, which puts @TreeSQL before @id_business in the
    // expected lists.
    QStringList out;
    for (const Param& p : params)
        out << p.name;
    out.sort();
    return out;
}

Value sent(const Params& params, const QString& name) {
    return paramValue(params, name);
}

// The tests count the rows or ignore them, so one Integer column is enough for a plain search and
// a tree search alike.
DataPacket oneRow() {
    DataPacket p;
    p.fields = {{"id_Oper", FieldType::Integer}};
    p.rows.append({Value(1)});
    return p;
}

// Qt Test calls a _data slot before the slot of the same name and then runs that slot for every
// row. The test bodies build their own FormFixture, so no conditions, replies or flags pass from
// one row or test to the next.
class tst_UFFormModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void searchSendsOneQueryPerSet_data();
    void searchSendsOneQueryPerSet();
    void anEarlierSearchsSetsAreNotSentAgain();
    void drillDownNarrowsEverySet();
    void searchRefusals_data();
    void searchRefusals();
    void groupingSearchSendsTheTreeQuery();
    void setsNewCopyAndProperties();
    void newStopsAtTenCopyDoesNot();
    void deletingASetMarksTheFilter();
    void groupingRowsAreCompletedAndKeptOnce();
    void groupingRowsMove_data();
    void groupingRowsMove();
    void aggregatesStartAndChooseByType_data();
    void aggregatesStartAndChooseByType();
    void businessChangeNamesEveryTask();
    void closeAsksAfterAnyChange_data();
    void closeAsksAfterAnyChange();
    void copiedFilterSavesAsNew();
};

void tst_UFFormModel::searchSendsOneQueryPerSet_data() {
    QTest::addColumn<int>("sets");
    QTest::addColumn<bool>("extra"); // a general condition on the extra data
    QTest::addColumn<QStringList>("params");

    // Without any set the general conditions still make a query of their own, numbered 0.
    QTest::newRow("general alone fills set 0")
        << 0 << false << QStringList{"@FltExtPatam0", "@SQLText0", "@id_business", "@id_user"};
    QTest::newRow("extra data gives lines")
        << 0 << true << QStringList{"@FltExtPatam0", "@SQLText0", "@id_business", "@id_user"};
    // The parameter pairs follow the sets: two sets make numbers 0 and 1, and the general
    // conditions add no third pair.
    QTest::newRow("two sets, the general task in each")
        << 2 << false << QStringList{"@FltExtPatam0", "@FltExtPatam1", "@SQLText0",
                                     "@SQLText1",     "@id_business",  "@id_user"};
}

void tst_UFFormModel::searchSendsOneQueryPerSet() {
    QFETCH(int, sets);
    QFETCH(bool, extra);
    QFETCH(QStringList, params);
    FormFixture f;
    f.model.SetBusiness(2);
    // A condition on the extra data must show in @FltExtPatam0; the one on PSumm leaves that
    // parameter Null.
    if (extra)
        f.general(PExtText, RelExt, condcode::Equal, "красный");
    else
        f.general(PSumm, RelOper, condcode::GreaterOrEqual, "100");
    for (int n = 0; n < sets; ++n)
        f.newSet(PNum, RelOper, condcode::Equal, QString::number(41 + n));
    f.server.rows(provider::dsGetData2, oneRow());
    f.model.RunSearch();

    QCOMPARE(f.server.opened(), QStringList{provider::dsGetData2});
    const Params& p = f.server.openedParams().first();
    QCOMPARE(sentParams(p), params);
    QCOMPARE(sent(p, "@id_user").toInt(), qint64(7));
    QCOMPARE(sent(p, "@id_business").toInt(), qint64(2));
    QCOMPARE(sent(p, "@FltExtPatam0").isNull(), !extra);
    if (extra) {
        const QString lines = sent(p, "@FltExtPatam0").toString();
        // Equality with the trimmed text means the lines carry no blank or line break at either
        // end.
        QCOMPARE(lines, lines.trimmed());
        QVERIFY2(lines.contains("красный"), qPrintable(lines));
    }
    for (int n = 0; n < sets; ++n) {
        // Each set's query holds its own condition and the general one.
        const QString sql = sent(p, "@SQLText" + QString::number(n)).toString();
        QVERIFY2(sql.contains(QString::number(41 + n)) && sql.contains("100"), qPrintable(sql));
        // 41 + 1 - n is the other set's number: 42 for n = 0 and 41 for n = 1. The formula fits
        // two sets only, so a row with more sets needs another check.
        QVERIFY2(!sql.contains(QString::number(41 + 1 - n)), qPrintable(sql));
    }
    QCOMPARE(f.model.Data().recordCount(), 1);
}

void tst_UFFormModel::anEarlierSearchsSetsAreNotSentAgain() {
    FormFixture f;
    f.model.SetBusiness(2);
    f.general(PSumm, RelOper, condcode::GreaterOrEqual, "100");
    f.newSet(PNum, RelOper, condcode::Equal, "41");
    f.newSet(PNum, RelOper, condcode::Equal, "42");
    f.server.rows(provider::dsGetData2, oneRow());
    f.model.RunSearch();
    f.model.DeleteSet(1);
    f.server.rows(provider::dsGetData2, oneRow());
    f.model.RunSearch();
    const Params& second = f.server.openedParams().last();
    // The first search filled @SQLText0 and @SQLText1. With set 1 deleted, number 1 must have no
    // value, or the deleted set's query would go out once more.
    QVERIFY(sent(second, "@SQLText1").isNull());
    QVERIFY(!sent(second, "@SQLText0").toString().contains("42"));
}

void tst_UFFormModel::drillDownNarrowsEverySet() {
    FormFixture f;
    f.model.SetBusiness(2);
    f.general(PSumm, RelOper, condcode::GreaterOrEqual, "100");
    f.newSet(PNum, RelOper, condcode::Equal, "41");
    f.newSet(PNum, RelOper, condcode::Equal, "42");
    QVERIFY(f.model.AddGroup(Value(RelCA), Value(CAObj), Value(PCity)));
    // The branch starts as the record of the grouping column PCity under RelCA and gets a
    // condition on top: equal to "Тверь", compared as text. DrillDownRecords returns records of
    // this shape for a branch of the result tree.
    UniverseFilterUnit2::TFltField branch =
        GroupColumnRecord(*f.model.filter().General, Value(PCity), Value(RelCA));
    branch.CondCode = Value(condcode::Equal);
    branch.Par1 = "Тверь";
    branch.TypeCode = fieldtype::String;
    f.server.rows(provider::dsGetData2, oneRow());
    f.model.RunSearch({branch});
    const Params& p = f.server.openedParams().first();
    // Neither the sets nor the general conditions mention the city, so finding it in both texts
    // shows that the branch narrows both queries and not just the first.
    for (const char* name : {"@SQLText0", "@SQLText1"}) {
        const QString sql = sent(p, name).toString();
        QVERIFY2(sql.contains("Тверь") && sql.contains("fv_CA"), qPrintable(sql));
    }
}

void tst_UFFormModel::searchRefusals_data() {
    QTest::addColumn<bool>("business");
    QTest::addColumn<bool>("emptySet");
    QTest::addColumn<QString>("message");
    QTest::newRow("no business") << false << false << "Не выбран бизнес";
    // The general condition on PSumm does not make up for the empty set.
    QTest::newRow("a set without conditions")
        << true << true << "Не заданы условия поиска\r\nВведены не все данные";
}

void tst_UFFormModel::searchRefusals() {
    QFETCH(bool, business);
    QFETCH(bool, emptySet);
    QFETCH(QString, message);
    FormFixture f;
    if (business)
        f.model.SetBusiness(2);
    f.general(PSumm, RelOper, condcode::GreaterOrEqual, "100");
    if (emptySet) {
        f.model.BeginSet(UFFormModel::SetEdit::New, -1);
        f.model.AcceptSet();
    }
    // Both kinds of search must refuse with the same message. The second pass goes on with the
    // first one's model and adds an aggregate row before TreeSearch.
    for (bool grouped : {false, true}) {
        try {
            if (grouped) {
                f.model.AddAgg(Value(RelOper), Value(PSumm), fieldtype::Real);
                f.model.TreeSearch();
            } else {
                f.model.RunSearch();
            }
            // Reached only when no Error was thrown; QFAIL records the failure and ends the test.
            QFAIL("the search ran");
        } catch (const Error& e) {
            QCOMPARE(e.message(), message);
        }
    }
    // The refusal has to come before any read reaches the server.
    QVERIFY(f.server.opened().isEmpty());
}

void tst_UFFormModel::groupingSearchSendsTheTreeQuery() {
    FormFixture f;
    f.model.SetBusiness(2);
    f.general(PSumm, RelOper, condcode::GreaterOrEqual, "100");
    f.newSet(PNum, RelOper, condcode::Equal, "41");
    f.newSet(PNum, RelOper, condcode::Equal, "42");
    // A row without a property groups by the object itself, through its Name column; the next one
    // groups by the property PDate, whose column is OperDate.
    QVERIFY(f.model.AddGroup(Value(RelCA), Value(CAObj), Value()));
    QVERIFY(f.model.AddGroup(Value(RelOper), Value(OperObj), Value(PDate)));
    f.model.AddAgg(Value(RelOper), Value(PSumm), fieldtype::Real);
    f.model.AddAgg(Value(RelOper), Value(PNum), fieldtype::Integer);
    // Row 1 is the second aggregate. It starts as a sum, like row 0, and becomes a count, so the
    // codes and captions checked below differ by row.
    QVERIFY(f.model.SetAggCode(1, aggcode::Count));
    QVERIFY(f.model.Grouped());
    f.server.rows(provider::dsGetDataTree, oneRow());
    QList<QPair<int, int>> told;
    const UFFormModel::TreeResult r = f.model.TreeSearch([&](int set, int count) {
        told.append({set, count});
    });

    // The callback runs once per set, in order, with the set's zero-based number first.
    QCOMPARE(told, (QList<QPair<int, int>>{{0, 2}, {1, 2}}));
    QCOMPARE(f.server.opened(), QStringList{provider::dsGetDataTree});
    const Params& p = f.server.openedParams().first();
    // The tree search sends the same pair of parameters per set as a plain search and adds the
    // grouping query as @TreeSQL.
    QCOMPARE(sentParams(p), (QStringList{"@FltExtPatam0", "@FltExtPatam1", "@SQLText0", "@SQLText1",
                                         "@TreeSQL", "@id_business", "@id_user"}));
    const QString tree = sent(p, "@TreeSQL").toString();
    QVERIFY2(tree.contains("fv_CA") && tree.contains("OperDate"), qPrintable(tree));
    // Groups, codes and captions come back in the order their rows were added. UFResultTree is
    // built from the rows, the number of groups and the codes, so codes in another order would
    // total the wrong columns.
    QCOMPARE(r.groups.size(), 2);
    QCOMPARE(r.groups[0].NameField.toString(), QStringLiteral("Name"));
    QCOMPARE(r.groups[1].FieldName, QStringLiteral("OperDate"));
    QCOMPARE(r.aggCodes, (QVector<int>{aggcode::Sum, aggcode::Count}));
    // A caption is the property's name with the aggregate's in brackets: "Сумма (Сумма)" is the
    // sum of a property that is itself named "Сумма".
    QCOMPARE(r.aggCaptions, (QStringList{"Сумма (Сумма)", "Номер (Кол-во)"}));
    QCOMPARE(r.rows.rows.size(), 1);
}

void tst_UFFormModel::setsNewCopyAndProperties() {
    FormFixture f;
    f.model.SetBusiness(2);
    f.newSet(PNum, RelOper, condcode::Equal, "41");
    // The second condition goes straight into the stored set, past the Begin and Accept calls;
    // clearing Modified then leaves the copy as the only step that can raise it.
    TTaskMasterClass& first = *f.model.filter().Sets[0];
    f.condition(first, PSumm, RelOper, condcode::Less, "5");
    f.model.filter().Modified = false;

    // "Копировать" opens with the set's two conditions; OK appends the edited copy, the original stays.
    TTaskMasterClass& edit = f.model.BeginSet(UFFormModel::SetEdit::Copy, 0);
    QCOMPARE(edit.FilterCount(), 2);
    // The copy's first condition becomes "99" while set 0 must keep "41": the conditions
    // themselves are copied, not shared between the two tasks.
    edit.GetFilter(0)->Par1 = "99";
    f.model.AcceptSet();
    QCOMPARE(f.model.SetCount(), 2);
    QCOMPARE(f.model.filter().Sets[0]->GetFilter(0)->Par1, QStringLiteral("41"));
    QCOMPARE(f.model.filter().Sets[1]->GetFilter(0)->Par1, QStringLiteral("99"));
    QCOMPARE(f.model.filter().Sets[1]->FilterCount(), 2);
    QCOMPARE(f.model.SetTexts().size(), 2);
    QVERIFY(f.model.SetTexts()[1].contains("99"));
    QVERIFY(f.model.filter().Modified);

    // A cancelled copy or new set adds nothing and changes nothing.
    f.model.filter().Modified = false;
    f.model.BeginSet(UFFormModel::SetEdit::Copy, 0);
    f.model.CancelSet();
    // New must open empty although it is given index 0 and the edit before it was a copy of that
    // set, so nothing may be left over from the cancelled edit.
    QVERIFY(f.model.BeginSet(UFFormModel::SetEdit::New, 0).FilterCount() == 0);
    f.model.CancelSet();
    QCOMPARE(f.model.SetCount(), 2);
    QVERIFY(!f.model.filter().Modified);

    // "Свойства" edits the set in place.
    TTaskMasterClass& props = f.model.BeginSet(UFFormModel::SetEdit::Properties, 1);
    // Set 1 came in with two conditions. They are cleared in the edit task and one is added, so a
    // count of 1 after OK shows that the edit replaces the set's content.
    props.ClearFilters();
    f.condition(props, PComment, RelOper, condcode::Contains, "аренда");
    f.model.AcceptSet();
    QCOMPARE(f.model.SetCount(), 2);
    QCOMPARE(f.model.filter().Sets[1]->FilterCount(), 1);
    QVERIFY(f.model.SetTexts()[1].contains("аренда"));
    QVERIFY(f.model.filter().Modified);
}

void tst_UFFormModel::newStopsAtTenCopyDoesNot() {
    FormFixture f;
    f.model.SetBusiness(2);
    for (int n = 0; n < 10; ++n) {
        // Asked with 0 to 9 sets in place; the answer turns false at ten.
        QVERIFY(f.model.CanAddSet());
        f.newSet(PNum, RelOper, condcode::Equal, QString::number(n));
    }
    QVERIFY(!f.model.CanAddSet());
    // Copying set 9, the last one, still goes through while CanAddSet says no, and brings the
    // count to 11.
    f.model.BeginSet(UFFormModel::SetEdit::Copy, 9);
    f.model.AcceptSet();
    QCOMPARE(f.model.SetCount(), 11);
}

void tst_UFFormModel::deletingASetMarksTheFilter() {
    FormFixture f;
    f.model.SetBusiness(2);
    f.newSet(PNum, RelOper, condcode::Equal, "1");
    f.newSet(PNum, RelOper, condcode::Equal, "2");
    f.model.filter().Modified = false;
    f.model.DeleteSet(0);
    QVERIFY(f.model.filter().Modified);
    QCOMPARE(f.model.SetCount(), 1);
    QVERIFY(f.model.SetTexts().first().contains("2"));
    // Clearing the general conditions is a change too.
    f.general(PSumm, RelOper, condcode::Less, "3");
    // Accepting a general condition is itself a change, so the flag is cleared again to see the
    // effect of ClearGeneral alone.
    f.model.filter().Modified = false;
    f.model.ClearGeneral();
    QVERIFY(f.model.filter().Modified);
    QVERIFY(f.model.GeneralText().isEmpty());
}

void tst_UFFormModel::groupingRowsAreCompletedAndKeptOnce() {
    FormFixture f;
    QVERIFY(f.model.AddGroup(Value(RelCA), Value(CAObj), Value(PCity)));
    QVERIFY(f.model.filter().Modified);
    f.model.filter().Modified = false;
    // The same relation, object and property again is refused and changes nothing; another relation of the
    // same object is another column.
    QVERIFY(!f.model.AddGroup(Value(RelCA), Value(CAObj), Value(PCity)));
    QVERIFY(!f.model.filter().Modified);
    QVERIFY(f.model.AddGroup(Value(RelRepr), Value(CAObj), Value()));
    QVERIFY(f.model.AddGroup(Value(99), Value(1), Value(2))); // an item the universe lacks keeps its ids

    ClientDataSet& g = f.model.Groups();
    QCOMPARE(g.recordCount(), 3);
    g.first();
    // AddGroup was given ids only; the text, table, column and the link to the parent relation are
    // filled in from the universe.
    QCOMPARE(g.fieldByName("GrpText")->asString(), QStringLiteral("Контрагент.Адрес/Город"));
    QCOMPARE(g.fieldByName("TableName")->asString(), QStringLiteral("fv_CA"));
    QCOMPARE(g.fieldByName("FieldName")->asString(), QStringLiteral("City"));
    QCOMPARE(g.fieldByName("id_RelParent")->value().toInt(), qint64(RelOper));
    QCOMPARE(g.fieldByName("RelField")->asString(), QStringLiteral("id_ContrAgent"));
    g.next();
    // With no property given, the text has no property part and id_Prop stays Null; the object's
    // name column is kept for the grouping instead.
    QCOMPARE(g.fieldByName("GrpText")->asString(), QStringLiteral("Чужой объект"));
    QCOMPARE(g.fieldByName("ObjNameField")->asString(), QStringLiteral("Name"));
    QVERIFY(g.fieldByName("id_Prop")->value().isNull());
    g.next();
    QVERIFY(g.fieldByName("GrpText")->value().isNull());
    QCOMPARE(g.fieldByName("id_Rel")->value().toInt(), qint64(99));

    f.model.filter().Modified = false;
    f.model.DeleteGroup(2);
    QCOMPARE(g.recordCount(), 2);
    QVERIFY(f.model.filter().Modified);
}

void tst_UFFormModel::groupingRowsMove_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("delta");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<bool>("moved");
    const QStringList asAdded{"Дата", "Сумма", "Номер"};
    // A delta of -1 moves a row towards the start, 1 towards the end. Moving row 1 up turns Дата,
    // Сумма, Номер into Сумма, Дата, Номер.
    QTest::newRow("up") << 1 << -1 << QStringList{"Сумма", "Дата", "Номер"} << true;
    QTest::newRow("down to the end") << 1 << 1 << QStringList{"Дата", "Номер", "Сумма"} << true;
    // A move past either end is ignored: the order stays and Modified is not raised.
    QTest::newRow("first stays first") << 0 << -1 << asAdded << false;
    QTest::newRow("last stays last") << 2 << 1 << asAdded << false;
}

void tst_UFFormModel::groupingRowsMove() {
    QFETCH(int, row);
    QFETCH(int, delta);
    QFETCH(QStringList, order);
    QFETCH(bool, moved);
    FormFixture f;
    for (int prop : {PDate, PSumm, PNum})
        QVERIFY(f.model.AddGroup(Value(RelOper), Value(OperObj), Value(prop)));
    f.model.filter().Modified = false;
    f.model.MoveGroup(row, delta);
    QStringList shown;
    ClientDataSet& g = f.model.Groups();
    // Read before the loop below, which takes the cursor to the end.
    const int current = g.recNo();
    for (g.first(); !g.eof(); g.next())
        shown << g.fieldByName("GrpText")->asString();
    QCOMPARE(shown, order);
    // A moved row is still current, and the new order is a change to save.
    QCOMPARE(f.model.filter().Modified, moved);
    // recNo counts from 1 and row from 0: row 1 moved by -1 is record 1, moved by 1 it is record
    // 3.
    if (moved)
        QCOMPARE(current, row + delta + 1);
    // The filter's own list must follow the shown rows. Only PDate or PSumm can come first in the
    // cases above, so testing for those two is enough.
    QCOMPARE(f.model.filter().Groups.at(0).id_Prop.toInt(), qint64(order[0] == "Дата" ? PDate : PSumm));
}

void tst_UFFormModel::aggregatesStartAndChooseByType_data() {
    QTest::addColumn<int>("prop");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("startsAs");
    QTest::addColumn<QVector<int>>("offered");
    const QVector<int> all{aggcode::Sum, aggcode::Average, aggcode::Count, aggcode::Maximum,
                           aggcode::Minimum};
    // Dates are not summed or averaged, so a date starts as the minimum while numbers start as the
    // sum. The offered codes are compared in order as well.
    QTest::newRow("date") << PDate << int(fieldtype::Date) << "Мин."
                          << QVector<int>{aggcode::Count, aggcode::Maximum, aggcode::Minimum};
    QTest::newRow("real") << PSumm << int(fieldtype::Real) << "Сумма" << all;
    QTest::newRow("integer") << PNum << int(fieldtype::Integer) << "Сумма" << all;
}

void tst_UFFormModel::aggregatesStartAndChooseByType() {
    QFETCH(int, prop);
    QFETCH(int, type);
    QFETCH(QString, startsAs);
    QFETCH(QVector<int>, offered);
    FormFixture f;
    // The same property twice gives two rows.
    f.model.AddAgg(Value(RelOper), Value(prop), type);
    f.model.AddAgg(Value(RelOper), Value(prop), type);
    ClientDataSet& a = f.model.Aggs();
    QCOMPARE(a.recordCount(), 2);
    // Both rows start alike, so it does not matter which one is current.
    QCOMPARE(a.fieldByName("CondName")->asString(), startsAs);
    QCOMPARE(f.model.AggCodesOffered(1), offered);
    QVERIFY(f.model.filter().Modified);

    f.model.filter().Modified = false;
    const bool sumAllowed = offered.contains(aggcode::Sum);
    QCOMPARE(f.model.SetAggCode(0, aggcode::Sum), sumAllowed);
    // Setting the code a row already has succeeds but is no change. A number already starts as a
    // sum, so SetAggCode returns true and Modified stays false; for a date the sum is refused and
    // Modified stays false too.
    QCOMPARE(f.model.filter().Modified, sumAllowed && startsAs != "Сумма");
    QVERIFY(f.model.SetAggCode(0, aggcode::Count));
    a.first();
    QCOMPARE(a.fieldByName("CondName")->asString(), QStringLiteral("Кол-во"));
    QCOMPARE(f.model.filter().Aggs[0].AggCode.toInt(), qint64(aggcode::Count));
    QVERIFY(f.model.filter().Modified);

    // Row 0 alone was turned into a count, so the row left over must still show its starting
    // aggregate.
    f.model.DeleteAgg(0);
    QCOMPARE(a.recordCount(), 1);
    QCOMPARE(a.fieldByName("CondName")->asString(), startsAs);
}

void tst_UFFormModel::businessChangeNamesEveryTask() {
    FormFixture f;
    f.model.SetBusiness(2);
    f.newSet(PDig3, RelOper, condcode::Equal, "1");
    f.newSet(PNum, RelOper, condcode::Equal, "2");
    QVERIFY(f.model.SetTexts()[0].contains("Вес 2"));
    // Drops the entries of the steps above, so that only later requests for names are counted.
    f.namesAskedFor.clear();
    // Choosing the current business again returns false and loads no names.
    QVERIFY(!f.model.SetBusiness(2));
    QVERIFY(f.namesAskedFor.isEmpty());
    QVERIFY(f.model.AddGroup(Value(RelOper), Value(OperObj), Value(PDig3)));
    QCOMPARE(f.model.Groups().fieldByName("GrpText")->asString(), QStringLiteral("Вес 2"));
    QVERIFY(f.model.SetBusiness(3));
    // Two sets, the edit task and the general task; the grouping row names the column anew.
    QCOMPARE(f.namesAskedFor, QStringList(4, "3"));
    QCOMPARE(f.model.Business(), qint64(3));
    QCOMPARE(f.model.Groups().fieldByName("GrpText")->asString(), QStringLiteral("Вес 3"));
    QVERIFY2(f.model.SetTexts()[0].contains("Вес 3"), qPrintable(f.model.SetTexts()[0]));
}

void tst_UFFormModel::closeAsksAfterAnyChange_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("nameEdit");
    QTest::addColumn<bool>("asks");
    QTest::newRow("nothing") << ""
                             << "Продажи" << false;
    QTest::newRow("blanks around the name") << ""
                                            << "  Продажи " << false;
    // No condition or row has changed since the save here; a name that differs from the saved one
    // is enough to ask.
    QTest::newRow("only the name") << ""
                                   << "Продажи 2" << true;
    QTest::newRow("a grouping row") << "group"
                                    << "Продажи" << true;
    QTest::newRow("an aggregate") << "agg"
                                  << "Продажи" << true;
    QTest::newRow("general conditions") << "general"
                                        << "Продажи" << true;
    // Adds the same grouping row as the "group" case and saves again, after which closing must not
    // ask.
    QTest::newRow("saved after the change") << "saved"
                                            << "Продажи" << false;
}

void tst_UFFormModel::closeAsksAfterAnyChange() {
    QFETCH(QString, change);
    QFETCH(QString, nameEdit);
    QFETCH(bool, asks);
    FormFixture f;
    f.model.SetBusiness(2);
    f.general(PSumm, RelOper, condcode::Less, "3");
    // The first save adds the filter, and the answer to FLT_FilterAdd becomes its id, as
    // copiedFilterSavesAsNew checks with 13.
    f.server.answer(names::method::FLT_FilterAdd, Value(5));
    f.server.answer(names::method::FLT_CondAdd2, Value(1));
    QCOMPARE(f.model.Save("Продажи"), UFSaveResult::Saved);
    QVERIFY(!f.model.CloseNeedsQuestion("Продажи"));
    if (change == "group" || change == "saved")
        f.model.AddGroup(Value(RelOper), Value(OperObj), Value(PDate));
    else if (change == "agg")
        f.model.AddAgg(Value(RelOper), Value(PSumm), fieldtype::Real);
    else if (change == "general")
        f.general(PSumm, RelOper, condcode::Less, "4");
    if (change == "saved") {
        // The filter has an id by now, so FilterClear and FLT_FilterEdit take the place of
        // FLT_FilterAdd; the new grouping row also needs an answer to FLT_GroupAdd.
        f.server.answer(names::method::FilterClear, Value(1));
        f.server.answer(names::method::FLT_FilterEdit, Value(1));
        f.server.answer(names::method::FLT_GroupAdd, Value(1));
        f.server.answer(names::method::FLT_CondAdd2, Value(1));
        QCOMPARE(f.model.Save("Продажи"), UFSaveResult::Saved);
    }
    QCOMPARE(f.model.CloseNeedsQuestion(nameEdit), asks);
}

void tst_UFFormModel::copiedFilterSavesAsNew() {
    FormFixture f;
    DataPacket head;
    head.fields = {{"Name", FieldType::String}, {"id_business", FieldType::Integer}};
    head.rows.append({QStringLiteral("Закупки"), Value(2)});
    DataPacket conds;
    conds.fields = {{"id_Prop", FieldType::Integer},  {"id_Rel", FieldType::Integer},
                    {"CondCode", FieldType::Integer}, {"id_Obj", FieldType::Integer},
                    {"CondNum", FieldType::Integer},  {"Par1", FieldType::String},
                    {"Par2", FieldType::String}};
    // CondNum -1 marks a general condition: its "5" must turn up in GeneralText.
    conds.rows.append({Value(PSumm), Value(RelOper), Value(condcode::Less), Value(), Value(-1), "5", ""});
    DataPacket setList;
    setList.fields = {{"CondNum", FieldType::Integer}};
    setList.rows.append({Value(-1)});
    DataPacket grp;
    grp.fields = {{"id_Filter", FieldType::Integer},
                  {"id_Prop", FieldType::Integer},
                  {"id_Obj", FieldType::Integer},
                  {"id_Rel", FieldType::Integer}};
    // The stored row holds ids only; the text checked after opening comes from the universe.
    grp.rows.append({Value(12), Value(PCity), Value(CAObj), Value(RelCA)});
    DataPacket aggs;
    aggs.fields = {{"id_Aggs", FieldType::Integer},
                   {"id_Filter", FieldType::Integer},
                   {"id_Prop", FieldType::Integer},
                   {"AggCode", FieldType::Integer},
                   {"id_Rel", FieldType::Integer}};
    f.server.rows(provider::dsFltProp, head);
    f.server.rows(provider::dsCond, conds);
    f.server.rows(provider::dsCondList, setList);
    f.server.rows(provider::dsGrp, grp);
    f.server.rows(provider::dsAggs, aggs);
    // The true opens filter 12 as a copy: its content is read, but the model's FilterID is -1, so
    // the save below adds a filter and takes the id the server answers, 13.
    f.model.Open(12, true);

    QCOMPARE(f.model.Caption(), QStringLiteral("Закупки"));
    QCOMPARE(f.model.filter().FilterID, qint64(-1));
    QCOMPARE(f.model.Business(), qint64(2));
    QVERIFY(f.model.GeneralText().contains("5"));
    QCOMPARE(f.model.Groups().fieldByName("GrpText")->asString(), QStringLiteral("Контрагент.Адрес/Город"));
    QVERIFY(!f.model.CloseNeedsQuestion("Закупки"));

    f.server.answer(names::method::FLT_FilterAdd, Value(13));
    f.server.answer(names::method::FLT_GroupAdd, Value(1));
    f.server.answer(names::method::FLT_CondAdd2, Value(1));
    QCOMPARE(f.model.Save("Закупки"), UFSaveResult::Saved);
    // FilterClear goes with saving an existing filter; a call here would mean that the copy was
    // not saved as a new one.
    QVERIFY(!f.server.methods().contains(names::method::FilterClear));
    QCOMPARE(f.model.filter().FilterID, qint64(13));
}

RAVEL_TEST_GUILESS_MAIN(tst_UFFormModel)

} // namespace tst_ufformmodel

#include "tst_ufformmodel.moc"
