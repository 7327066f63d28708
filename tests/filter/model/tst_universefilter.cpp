/*
 * Loads a small universe into a TTaskMasterClass from a scripted connection and checks lookups,
 * conditions and the texts shown for them. Before each test or data row init makes a new
 * connection and task and runs LoadFilterObjects, so a test starts with relations and properties
 * but no conditions. Tests add conditions by ids through condition and objectCondition, which
 * return the entry in the task's own list. Pointers to relations and properties hold only until
 * the next load, which frees those items. Reads and calls need their answers scripted first.
 */
#include "common/Names.h"
#include "filter/model/UniverseFilter.h"
#include "filter/model/UniverseFilterUnit2.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Error.h"
#include "tests/filter/model/FilterUniverse.h"
#include "tests/support/ScriptedConnection.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_universefilter {

using namespace ravel;
using namespace filtertest;
using ravel::test::ScriptedConnection;

// The filter model filled from the filter server's universe: which relations and properties a task holds,
// how conditions bind to them and are copied between tasks, how they read to the user.

void loadUniverse(ScriptedConnection& server, TTaskMasterClass& task) {
    // Two reads are scripted for each load, so a test that reloads has to come through here again
    // or script both itself.
    server.rows(names::provider::dsGetObj, relations());
    server.rows(names::provider::dsGetUnivPropList, properties());
    LoadFilterObjects(server, Univ, task);
}

// Flattens the items to "caption=code", for example "Равно=3", so a mismatch in caption, code or
// order shows in one comparison.
QStringList captions(const QVector<FilterOperatorItem>& items) {
    QStringList out;
    for (const FilterOperatorItem& i : items)
        out << i.caption + QLatin1Char('=') + QString::number(i.code);
    return out;
}

// Qt Test calls init before and cleanup after each test function and each data row, so conditions
// added for one row are gone in the next.
class tst_UniverseFilter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void relationsAndProperties();
    void sameObjectInTwoRelations();
    void groupsAndFullNames();
    void universeWithoutRoot();
    void refusedLoadKeepsNothingHalfRead();
    void kindGuards();
    void firstIncompleteFilter_data();
    void firstIncompleteFilter();
    void usedMarksFollowConditions();
    void conditionsByIds();
    void conditionsSurviveNoFreedTarget();
    void extDataNames();
    void operatorLists_data();
    void operatorLists();
    void valueLabelsAndWords_data();
    void valueLabelsAndWords();
    void values_data();
    void values();
    void descriptions_data();
    void descriptions();
    void listedObjectsAreNamedByTheServer();

private:
    // Both helpers return null when the ids match nothing in the task, so a test can check a
    // refusal with the same call.
    TFilterData* condition(int id_Prop, int rel, int code, const QString& par1, const QString& par2 = {});
    TFilterData* objectCondition(int obj, int rel, int code, const QString& par1);

    // The task is built with the connection's address, so the connection is declared first and
    // outlives it.
    std::unique_ptr<ScriptedConnection> m_server;
    std::unique_ptr<TTaskMasterClass> m_task;
};

void tst_UniverseFilter::init() {
    m_server = std::make_unique<ScriptedConnection>();
    m_task = std::make_unique<TTaskMasterClass>(m_server.get());
    loadUniverse(*m_server, *m_task);
}

void tst_UniverseFilter::cleanup() {
    // The task goes before the connection it was given.
    m_task.reset();
    m_server.reset();
}

TFilterData* tst_UniverseFilter::condition(int id_Prop, int rel, int code, const QString& par1,
                                           const QString& par2) {
    // The object is passed as Null: property and relation alone are enough to find the target.
    if (!AddCondition(*m_task, Value(id_Prop), Value(), Value(rel), code, par1, par2))
        return nullptr;
    // AddCondition appends, so the new condition is the last one. The task holds it; deleting it
    // takes it out of the list.
    return m_task->Filters.last();
}

TFilterData* tst_UniverseFilter::objectCondition(int obj, int rel, int code, const QString& par1) {
    // The property is Null here, so the condition binds to the relation's object itself.
    if (!AddCondition(*m_task, Value(), Value(obj), Value(rel), code, par1, QString()))
        return nullptr;
    return m_task->Filters.last();
}

void tst_UniverseFilter::relationsAndProperties() {
    // Relations are opened before properties, and nothing else is read.
    QCOMPARE(m_server->opened(),
             (QStringList{names::provider::dsGetObj, names::provider::dsGetUnivPropList}));
    QCOMPARE(m_task->ObjCount(), 6);
    TObjData* root = m_task->FindRoot();
    QVERIFY(root);
    QCOMPARE(root->Name, QStringLiteral("Операция"));
    QCOMPARE(root->GetRelID().toInt(), RelOper);
    QCOMPARE(root->PropList.size(), 7);
    // Both ids are needed to find a relation's object, as one object kind can stand in several
    // relations.
    TObjData* lines = m_task->FindObj(LineObj, RelLine);
    QVERIFY(lines && lines->isDetail && lines->DataType == fieldtype::Object);
    QVERIFY(m_task->FindObj(ExtObj, RelExt)->isExtParam);
    QCOMPARE(m_task->FindObj(CAObj, RelCA)->ExtID.toInt(), 7);
    QCOMPARE(m_task->FindObj(CAObj, RelCA)->GetMinLen(), 2);
    // Type texts are read without regard to case or blanks.
    TPropData* str1 = m_task->FindProp(PStr1, RelOper);
    QVERIFY(str1);
    QCOMPARE(str1->DataType, fieldtype::String);
    QCOMPARE(m_task->FindProp(PVisa, RelOper)->DataType, fieldtype::Boolean);
    // A property of the root has no relation field, and the getter gives an empty string instead
    // of raising.
    QCOMPARE(m_task->FindProp(PDate, RelOper)->GetRelField(), QString());
    // A property answers the object-level questions from its relation.
    TPropData* city = m_task->FindProp(PCity, RelCA);
    QCOMPARE(city->GetTableName(), QStringLiteral("fv_CA"));
    QCOMPARE(city->GetKeyField(), QStringLiteral("id_ContrAgent"));
    QCOMPARE(city->GetRelParentID().toInt(), RelOper);
    QCOMPARE(city->GetObjID().toInt(), CAObj);
    QCOMPARE(city->GetPropID().toInt(), PCity);
    // Null for a property, while the relation it belongs to has "Name": this question is not
    // passed on to the relation.
    QVERIFY(city->GetNameField().isNull());
    QCOMPARE(m_task->FindRel(Value(RelCA))->GetNameField().toString(), QStringLiteral("Name"));
    QVERIFY(m_task->FindRel(Value(RelCA))->GetPropID().isNull());
    // Loading again rebuilds, never appends.
    loadUniverse(*m_server, *m_task);
    QCOMPARE(m_task->ObjCount(), 6);
    // Appending would have given 12 relations and 38 properties.
    QCOMPARE(m_task->PropCount(), 19);
}

void tst_UniverseFilter::sameObjectInTwoRelations() {
    TObjData* ca = m_task->FindObj(CAObj, RelCA);
    TObjData* repr = m_task->FindObj(CAObj, RelRepr);
    // One object kind under two relations gives two separate items.
    QVERIFY(ca && repr && ca != repr);
    // Each relation has its own copies of the kind's four properties, so a mark or a name set on
    // one does not show on the other.
    QCOMPARE(ca->PropList.size(), 4);
    QCOMPARE(repr->PropList.size(), 4);
    TPropData* caName = m_task->FindProp(PCAName, RelCA);
    TPropData* reprName = m_task->FindProp(PCAName, RelRepr);
    QVERIFY(caName && reprName && caName != reprName);
    QCOMPARE(reprName->Owner, repr);
    // The object and the relation both exist, but not together, so the lookup gives null instead
    // of the nearest match.
    QCOMPARE(m_task->FindObj(CAObj, RelGroup), nullptr);
    QCOMPARE(m_task->FindProp(PCAName, RelOper), nullptr);
}

void tst_UniverseFilter::groupsAndFullNames() {
    TObjData* ca = m_task->FindObj(CAObj, RelCA);
    // The two groups are "Адрес" and "адрес", as the checks below show.
    QCOMPARE(ca->Groups.size(), 2);
    TPropData* city = m_task->FindProp(PCity, RelCA);
    TPropData* street = m_task->FindProp(PStreet, RelCA);
    TPropData* house = m_task->FindProp(PHouse, RelCA);
    // The same pointer, not just equal names: properties with the same group text share one group.
    QCOMPARE(city->Group, street->Group);
    QCOMPARE(city->Group->Name, QStringLiteral("Адрес"));
    QCOMPARE(city->Group->Props.size(), 2);
    // Group names are compared with regard to case, so "адрес" starts a group of its own, unlike
    // the type texts, which ignore case.
    QVERIFY(house->Group != city->Group);
    QCOMPARE(house->Group->Name, QStringLiteral("адрес"));
    // The stored name is without its group; the group's name comes back in only when the full name
    // is built.
    QCOMPARE(city->Name, QStringLiteral("Город"));
    QCOMPARE(m_task->FindProp(PCAName, RelCA)->Group, nullptr);

    // The form is relation, a dot, group, a slash, property. Without a group the slash part is
    // left out, and for a property of the root the relation goes as well.
    QCOMPARE(city->GetFullName(), QStringLiteral("Контрагент.Адрес/Город"));
    QCOMPARE(m_task->FindProp(PCAName, RelCA)->GetFullName(), QStringLiteral("Контрагент.Наименование"));
    QCOMPARE(m_task->FindProp(PDate, RelOper)->GetFullName(), QStringLiteral("Дата"));
    QCOMPARE(ca->GetFullName(), QStringLiteral("Контрагент"));
}

void tst_UniverseFilter::universeWithoutRoot() {
    const DataPacket all = relations();
    DataPacket rels;
    rels.fields = all.fields;
    // Starts at 1 to leave out the root, which relies on relations() giving the root as its first
    // row.
    for (qsizetype i = 1; i < all.rows.size(); ++i)
        rels.rows.append(all.rows[i]);
    m_server->rows(names::provider::dsGetObj, rels);
    // The properties are passed complete, including those of the missing root, and the load must
    // cope with them.
    m_server->rows(names::provider::dsGetUnivPropList, properties());
    LoadFilterObjects(*m_server, Univ, *m_task);
    QCOMPARE(m_task->ObjCount(), 5);
    // Code that uses FindRoot has to allow for null.
    QCOMPARE(m_task->FindRoot(), nullptr);
}

// The second read refused (the scripted server refuses a read it has no rows for): the message names the
// failure, the relations read stay, no property does.
void tst_UniverseFilter::refusedLoadKeepsNothingHalfRead() {
    m_server->rows(names::provider::dsGetObj, relations());
    try {
        LoadFilterObjects(*m_server, Univ, *m_task);
        QFAIL("the refusal was swallowed");
    } catch (const Error& e) {
        // The prefix and the connection's own message are joined, so the provider that failed can
        // be read from the text.
        QCOMPARE(e.message(),
                 QStringLiteral("Не могу получить список объектов  Не заданы строки провайдера ") +
                     names::provider::dsGetUnivPropList);
    }
    QCOMPARE(m_task->ObjCount(), 6);
    // init had loaded 19 properties, so 0 shows that the old ones went although the new ones never
    // came.
    QCOMPARE(m_task->PropCount(), 0);
}

void tst_UniverseFilter::kindGuards() {
    TPropData* city = m_task->FindProp(PCity, RelCA);
    const QString guard = QStringLiteral("Неверное обращение к объекту");
    // True only when an Error with exactly the guard text is raised. Another message, or no error,
    // gives false, so a failure for some other reason does not pass.
    auto refused = [&](const std::function<void()>& f) {
        try {
            f();
        } catch (const Error& e) {
            return e.message() == guard;
        }
        return false;
    };
    // The minimum length belongs to a relation, so a property refuses to answer it.
    QVERIFY(refused([&] { (void)city->GetMinLen(); }));
    QVERIFY(refused([&] { city->SetTableName(QStringLiteral("x")); }));
    QVERIFY(refused([&] { city->SetRelParent(Value(1)); }));
    // The guard works the other way too: a relation's object has no field name to set.
    QVERIFY(refused([&] { m_task->FindRoot()->SetFieldName(QStringLiteral("x")); }));
    // The refused SetTableName changed nothing, since the table name is still the relation's.
    QCOMPARE(city->GetTableName(), QStringLiteral("fv_CA"));
}

// "expected" is 1 when the tested condition, second in the list, is the incomplete one, and -1
// when it is complete.
void tst_UniverseFilter::firstIncompleteFilter_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("par1");
    QTest::addColumn<QString>("par2");
    QTest::addColumn<int>("expected");
    // Having a value does not help: without an operator a condition is incomplete.
    QTest::newRow("no operator yet") << 0 << "x"
                                     << "" << 1;
    QTest::newRow("not empty needs no value") << 12 << ""
                                              << "" << -1;
    QTest::newRow("true needs no value") << 1 << ""
                                         << "" << -1;
    QTest::newRow("equal without its value") << 3 << ""
                                             << "" << 1;
    QTest::newRow("contains without its value") << 13 << ""
                                                << "" << 1;
    QTest::newRow("in a list without its value") << 19 << ""
                                                 << "" << 1;
    // A range needs both values, and either one missing makes it incomplete.
    QTest::newRow("between with only the first value") << 9 << "1"
                                                       << "" << 1;
    QTest::newRow("not between with only the second") << 10 << ""
                                                      << "2" << 1;
    QTest::newRow("between with both") << 9 << "1"
                                       << "2" << -1;
}

void tst_UniverseFilter::firstIncompleteFilter() {
    QFETCH(int, code);
    QFETCH(QString, par1);
    QFETCH(QString, par2);
    QFETCH(int, expected);
    // A complete condition at index 0, so the answer 1 means the search passed over it.
    QVERIFY(condition(PNum, RelOper, 3, QStringLiteral("1")));
    QVERIFY(condition(PSumm, RelOper, code, par1, par2));
    QVERIFY(condition(PNum, RelOper, 0, QString())); // a later gap is not the first
    // If the tested condition is complete, the search goes on to the gap at index 2.
    QCOMPARE(m_task->FirstIncompleteFilter(), expected == -1 ? 2 : expected);
    if (expected == -1) {
        // Deleting a condition takes it out of the task's list, so two complete ones remain and
        // the result is -1.
        delete m_task->Filters.last();
        QCOMPARE(m_task->FirstIncompleteFilter(), -1);
    }
}

void tst_UniverseFilter::usedMarksFollowConditions() {
    TPropData* summ = m_task->FindProp(PSumm, RelOper);
    TPropData* num = m_task->FindProp(PNum, RelOper);
    TFilterData* a = condition(PSumm, RelOper, 5, QStringLiteral("1"));
    QVERIFY(summ->Used);
    // Changing the target has to move the mark: off the old item, onto the new one.
    a->SetTarget(num);
    QVERIFY(!summ->Used);
    QVERIFY(num->Used);
    // The mark is one flag: freeing either of two conditions on an item clears it.
    TFilterData* b = condition(PNum, RelOper, 3, QStringLiteral("2"));
    // Both conditions are on the number by now, since a was moved there. Deleting a clears the
    // mark although b still uses the item, so Used false does not prove that no condition names
    // it.
    delete a;
    QVERIFY(!num->Used);
    QCOMPARE(m_task->FilterCount(), 1);
    QCOMPARE(m_task->GetFilter(0), b);
    // Only the codes of a range carry a second value.
    b->Par2 = QStringLiteral("9");
    QCOMPARE(b->GetPar2(), QString());
    b->CondCode = condcode::NotBetween;
    QCOMPARE(b->GetPar2(), QStringLiteral("9"));
}

void tst_UniverseFilter::conditionsByIds() {
    // The property exists under other relations, but not under this one.
    QVERIFY(!condition(PCAName, RelGroup, 3, QStringLiteral("x")));
    QVERIFY(!objectCondition(GroupObj, RelCA, 3, QStringLiteral("1")));
    // A refused condition leaves no empty entry in the list.
    QCOMPARE(m_task->FilterCount(), 0);
    TFilterData* onRepr = condition(PCAName, RelRepr, 13, QStringLiteral("ab"));
    QCOMPARE(onRepr->Target, m_task->FindProp(PCAName, RelRepr));
    // Dates are held as day numbers in text: 45352 is 01.03.2024 and 45382 is 31.03.2024.
    TFilterData* range = condition(PDate, RelOper, 9, QStringLiteral("45352"), QStringLiteral("45382"));
    TFilterData* objects = objectCondition(CAObj, RelCA, 19, QStringLiteral("3;4"));
    QCOMPARE(objects->Target, m_task->FindObj(CAObj, RelCA));

    // Another task of the same universe finds the same items by their ids.
    ScriptedConnection other;
    TTaskMasterClass copy(&other);
    loadUniverse(other, copy);
    for (TFilterData* f : {onRepr, range, objects})
        QVERIFY(CopyCondition(copy, *f));
    // The copies keep the order in which they were made, which the indexes below rely on.
    QCOMPARE(copy.FilterCount(), 3);
    // Compared with the copy's own items: a target still pointing into the first task would dangle
    // once that task was reloaded or freed.
    QCOMPARE(copy.GetFilter(0)->Target, copy.FindProp(PCAName, RelRepr));
    QCOMPARE(copy.GetFilter(1)->Par2, QStringLiteral("45382"));
    QCOMPARE(copy.GetFilter(2)->Target, copy.FindObj(CAObj, RelCA));
    // A second value outside a range is not copied.
    onRepr->Par2 = QStringLiteral("stale");
    // The code is 13, not a range, so the leftover second value is dropped on the way and cannot
    // reappear if the copy's code is changed later.
    QVERIFY(CopyCondition(copy, *onRepr));
    QCOMPARE(copy.GetFilter(3)->Par2, QString());

    // A saved condition row of "dsCond".
    ClientDataSet row;
    for (const char* f : {"id_Prop", "id_Obj", "id_Rel", "CondCode"})
        row.addField(QString::fromLatin1(f), FieldType::Integer);
    row.addField(QStringLiteral("Par1"), FieldType::String, 1000);
    row.addField(QStringLiteral("Par2"), FieldType::String, 1000);
    row.createDataSet();
    row.append();
    // The row names a property and an object. The property decides the target, as the check below
    // shows.
    row.fieldByName(QStringLiteral("id_Prop"))->setValue(Value(PCity));
    row.fieldByName(QStringLiteral("id_Obj"))->setValue(Value(CAObj));
    row.fieldByName(QStringLiteral("id_Rel"))->setValue(Value(RelCA));
    row.fieldByName(QStringLiteral("CondCode"))->setValue(Value(15));
    row.fieldByName(QStringLiteral("Par1"))->setValue(Value(QStringLiteral("Мос")));
    row.post();
    QVERIFY(AddConditionFromRow(copy, row));
    QCOMPARE(copy.Filters.last()->Target, copy.FindProp(PCity, RelCA));
    QCOMPARE(copy.Filters.last()->CondCode, quint8(15));

    // Swaps the first and third entries. The conditions themselves stay where they are in memory,
    // so the earlier pointers still hold.
    m_task->ExchangeFilters(0, 2);
    QCOMPARE(m_task->GetFilter(0), objects);
    QCOMPARE(m_task->GetFilter(2), onRepr);
}

// Reloading the universe frees the items the conditions named: they are left without a target, which
// describes as nothing, instead of pointing at freed memory.
void tst_UniverseFilter::conditionsSurviveNoFreedTarget() {
    TFilterData* f = condition(PCity, RelCA, 3, QStringLiteral("x"));
    // The reload leaves the conditions in the list and only takes their targets away.
    loadUniverse(*m_server, *m_task);
    QCOMPARE(f->Target, nullptr);
    // Code that reads a condition after a reload has to check the target for null; the description
    // does so and gives an empty text.
    QCOMPARE(ConditionDescription(*f, m_server.get()), QString());
    m_task->ClearFilters();
    QCOMPARE(m_task->FilterCount(), 0);
}

void tst_UniverseFilter::extDataNames() {
    DataPacket names;
    names.fields = {{QStringLiteral("Type"), FieldType::Integer},
                    {QStringLiteral("NumPrm"), FieldType::Integer},
                    {QStringLiteral("Visible"), FieldType::Boolean},
                    {QStringLiteral("ParName"), FieldType::String}};
    // Type and NumPrm together pick the property: 1 with 3 is the third number, 2 with 1 the first
    // string.
    names.rows.append({1, 3, true, QStringLiteral("Вес")});
    names.rows.append({2, 1, false, QStringLiteral("Склад")});
    m_server->rows(names::provider::dsOperExtDataNamez, names);
    TPropData* dig3 = m_task->FindProp(PDig3, RelOper);
    TPropData* str1 = m_task->FindProp(PStr1, RelOper);
    // Set beforehand so that the row with Visible false can be seen to take it away.
    str1->Shown = true;
    LoadExtDataNames(Value(2), *m_server, *m_task);
    QCOMPARE(dig3->Name, QStringLiteral("Вес"));
    QVERIFY(dig3->Shown);
    // An invisible parameter is hidden and its name is not taken: "Склад" does not replace the old
    // name.
    QCOMPARE(str1->Name, QStringLiteral("Доп. строка 1"));
    QVERIFY(!str1->Shown);
    // A property the business does not name keeps what it had.
    QCOMPARE(m_task->FindProp(PSumm, RelOper)->Name, QStringLiteral("Сумма"));

    // The next business hides a parameter that the previous one had named.
    names.rows = {{1, 3, false, QStringLiteral("Масса")}};
    m_server->rows(names::provider::dsOperExtDataNamez, names);
    LoadExtDataNames(Value(3), *m_server, *m_task);
    // The name from business 2 stays while the property is hidden; it is not put back to what the
    // universe gave.
    QCOMPARE(dig3->Name, QStringLiteral("Вес"));
    QVERIFY(!dig3->Shown);
}

// The list depends on the type and, for strings and objects, on the detail and extra-data flags.
// The expected lists fix the order too, which is not the order of the codes.
void tst_UniverseFilter::operatorLists_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("detail");
    QTest::addColumn<bool>("ext");
    QTest::addColumn<QStringList>("expected");
    // A string of a detail loses the list operators and those for the start and end of the text.
    QTest::newRow("string of a detail")
        << 4 << true << false
        << QStringList{"Равно=3", "Не равно=4", "Пустое=11", "Не пустое=12", "Содержит=13", "Не содержит=14"};
    QTest::newRow("string") << 4 << false << false
                            << QStringList{"Равно=3",
                                           "Не равно=4",
                                           "Пустое=11",
                                           "Не пустое=12",
                                           "Входит в список=19",
                                           "Не входит в список=20",
                                           "Содержит=13",
                                           "Не содержит=14",
                                           "Начинается с=15",
                                           "Не начинается с=16",
                                           "Заканчивается на=17",
                                           "Не заканчивается на=18"};
    // Only two operators remain for an object of the extra data, both of them positive.
    QTest::newRow("object of the extra data")
        << 2 << false << true << QStringList{"Равно=3", "Входит в список=19"};
    QTest::newRow("object") << 2 << false << false
                            << QStringList{"Равно=3",      "Не равно=4",         "Пустое=11",
                                           "Не пустое=12", "Входит в список=19", "Не входит в список=20"};
    QTest::newRow("Boolean") << 3 << false << false
                             << QStringList{"Да=1", "Нет=2", "Пустое=11", "Не пустое=12"};
    // Both flags are set here and the full list still comes, so they do not narrow dates.
    QTest::newRow("date")
        << 7 << true << true
        << QStringList{"Равно=3",   "Не равно=4",         "Больше=5",           "Больше или равно=6",
                       "Меньше=7",  "Меньше или равно=8", "Находится между=9",  "Не находится между=10",
                       "Пустое=11", "Не пустое=12",       "Входит в список=19", "Не входит в список=20"};
    QTest::newRow("any other type") << 1 << false << false << QStringList{};
}

void tst_UniverseFilter::operatorLists() {
    QFETCH(int, type);
    QFETCH(bool, detail);
    QFETCH(bool, ext);
    QFETCH(QStringList, expected);
    // Starts with an entry that must vanish, also in the row whose expected list is empty.
    QVector<FilterOperatorItem> items{{QStringLiteral("stale"), 99}};
    FillOperatorList(items, type, detail, ext);
    QCOMPARE(captions(items), expected);
}

// The labels depend on the code alone, the words on type and code. An empty second label means the
// operator takes one value, and two empty labels mean it takes none.
void tst_UniverseFilter::valueLabelsAndWords_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("words");
    QTest::newRow("false") << 3 << 2 << ""
                           << ""
                           << ": Нет";
    // Equality reads as a colon instead of a word, as in "Сумма :  10".
    QTest::newRow("equal") << 4 << 3 << "Значение"
                           << ""
                           << ": ";
    QTest::newRow("not in a list") << 2 << 20 << "Значение"
                                   << ""
                                   << "кроме: ";
    QTest::newRow("empty") << 4 << 11 << ""
                           << ""
                           << "Пустое";
    QTest::newRow("number between") << 6 << 9 << "1-е значение"
                                    << "2-е значение"
                                    << "Находится между ";
    QTest::newRow("string greater") << 4 << 5 << "Значение"
                                    << ""
                                    << "Больше ";
    // A date has its own wording for the same codes: 6 is "с(включительно) " here but "Больше или
    // равно" for a number.
    QTest::newRow("date from including") << 7 << 6 << "Значение"
                                         << ""
                                         << "с(включительно) ";
    QTest::newRow("date not in a period") << 7 << 10 << "1-е значение"
                                          << "2-е значение"
                                          << "Не в период ";
    // An operator that the Boolean list does not offer gives no words but still has its value
    // label.
    QTest::newRow("Boolean greater") << 3 << 5 << "Значение"
                                     << ""
                                     << "";
    QTest::newRow("contains") << 4 << 13 << "Значение"
                              << ""
                              << "";
}

void tst_UniverseFilter::valueLabelsAndWords() {
    QFETCH(int, type);
    QFETCH(int, code);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, words);
    QCOMPARE(FirstValueLabel(code), first);
    QCOMPARE(SecondValueLabel(code), second);
    QCOMPARE(ConditionCaption(type, code), words);
}

void tst_UniverseFilter::values_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a day") << "45352" << 45352.0 << "01.03.2024";
    // Outer blanks are ignored and the comma counts as a decimal point. The fraction is the part
    // of the day, so .5 is 12:00:00.
    QTest::newRow("a day at noon, comma") << " 45352,5 " << 45352.5 << "01.03.2024 12:00:00";
    // Reading stops at the semicolon, so a list is represented by its first value.
    QTest::newRow("a list's first value") << " 45352,5; 45353 " << 45352.5 << "01.03.2024 12:00:00";
    // Without whole days the date is left out and the time stands alone.
    QTest::newRow("a time alone") << "0.5" << 0.5 << "12:00:00";
    // Unreadable text gives 0, and 0 is shown as nothing rather than as a date.
    QTest::newRow("no number") << "abc" << 0.0 << "";
    QTest::newRow("empty") << "" << 0.0 << "";
}

void tst_UniverseFilter::values() {
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(QString, shown);
    QCOMPARE(ValueToDateNumber(text), number);
    QCOMPARE(DateDisplayText(ValueToDateNumber(text)), shown);
    // From here on the checks do not use the row and simply repeat with each one.
    QCOMPARE(FieldTypeCode(QStringLiteral(" float ")), fieldtype::Real);
    QCOMPARE(FieldTypeCode(QStringLiteral("Date")), fieldtype::Date);
    // An unknown type text falls back to Other instead of raising.
    QCOMPARE(FieldTypeCode(QStringLiteral("MONEY")), fieldtype::Other);
    QCOMPARE(VariantDisplayText(Value(true), {}, {}, {}), QStringLiteral("Да"));
    QCOMPARE(VariantDisplayText(Value(), {}, {}, {}), QString());
    // The date and time formats are applied separately and joined by a blank; "nn" is the minutes.
    QCOMPARE(VariantDisplayText(Value(DateTime::fromDate(2024, 3, 1, 9, 30)), {},
                                QStringLiteral("dd.mm.yyyy"), QStringLiteral("hh:nn")),
             QStringLiteral("01.03.2024 09:30"));
    // The format is written with a point while the text comes out with a comma, padded to two
    // places.
    QCOMPARE(VariantDisplayText(Value(1234.5), QStringLiteral("0.00"), {}, {}), QStringLiteral("1234,50"));
}

void tst_UniverseFilter::descriptions_data() {
    addConditionColumns();
    // The two blanks before the first date are the one that ends the operator's words and the one
    // put before a value. A change to either shows in these rows.
    QTest::newRow("a date period") << PDate << RelOper << 9 << "45352"
                                   << "45382"
                                   << "Дата в период  01.03.2024 и 31.03.2024";
    // The operator has no words, but both blanks around the empty place remain.
    QTest::newRow("contains: no operator words") << PCAName << RelCA << 13 << "ab"
                                                 << ""
                                                 << "Контрагент.Наименование  ab";
    // With code 0 there is a single blank between name and value, unlike "contains", which also
    // has no words.
    QTest::newRow("no operator chosen") << PSumm << RelOper << 0 << "10"
                                        << ""
                                        << "Сумма 10";
    QTest::newRow("a list of dates shows its first") << PDate << RelOper << 19 << "45352;45353"
                                                     << ""
                                                     << "Дата :  01.03.2024";
    QTest::newRow("a fraction as people write it") << PSumm << RelOper << 5 << "1234.5"
                                                   << ""
                                                   << "Сумма Больше  1234,5";
    // Numbers are parsed and written anew, not copied: "1e3" comes out as 1000 and "-0.5" as -0,5.
    QTest::newRow("a range of numbers") << PSumm << RelOper << 9 << "-0.5"
                                        << "1e3"
                                        << "Сумма Находится между  -0,5 и 1000";
    // The 7 is stored in the condition but left out of the text, as the code is no range.
    QTest::newRow("a second value outside a range") << PNum << RelOper << 6 << "5"
                                                    << "7"
                                                    << "Номер Больше или равно  5";
    QTest::newRow("empty") << PCity << RelCA << 11 << ""
                           << ""
                           << "Контрагент.Адрес/Город Пустое";
}

void tst_UniverseFilter::descriptions() {
    QFETCH(int, prop);
    QFETCH(int, rel);
    QFETCH(int, code);
    QFETCH(QString, par1);
    QFETCH(QString, par2);
    QFETCH(QString, expected);
    TFilterData* f = condition(prop, rel, code, par1, par2);
    // The first request builds the caption and keeps it.
    QCOMPARE(f->GetCaption(), expected);
    // Cached until refreshed by force.
    f->Par1 = QStringLiteral("changed");
    RefreshConditionCaption(*f, false, m_server.get());
    QCOMPARE(f->Caption, expected);
    // A condition on a property is described without the server; only listed objects need it.
    QVERIFY(m_server->calls().isEmpty());
}

void tst_UniverseFilter::listedObjectsAreNamedByTheServer() {
    // Four entries, one of them no number, to see that each keeps its place in the result.
    TFilterData* f = objectCondition(CAObj, RelCA, 19, QStringLiteral("3;4;5;x"));
    // The answers are used in the order given: 3 becomes "Альфа", 4 gets a 0, 5 becomes "Бета".
    // The name comes back as the third output argument.
    m_server->answer(names::method::FLT_ObjGetProp, Value(1),
                     {Value::unassigned(), Value::unassigned(), Value(QStringLiteral("Альфа"))});
    // An object the server does not know is named by nothing; the others are still asked.
    m_server->answer(names::method::FLT_ObjGetProp, Value(0));
    m_server->answer(names::method::FLT_ObjGetProp, Value(1),
                     {Value::unassigned(), Value::unassigned(), Value(QStringLiteral("Бета"))});
    RefreshConditionCaption(*f, true, m_server.get());
    // Entries 4 and "x" leave empty places, so the names still line up with the ids "3;4;5;x".
    QCOMPARE(f->Caption, QStringLiteral("Контрагент :  Альфа; ; Бета; "));
    QCOMPARE(m_server->calls().size(), 3); // "x" is no id: nothing is asked for it
    // The first argument is the object kind and the second the id from the list.
    QCOMPARE(m_server->calls()[0].args[0].toInt(), CAObj);
    QCOMPARE(m_server->calls()[2].args[1].toInt(), 5);
    QCOMPARE(f->GetFirstName(), QStringLiteral("Альфа"));
    // One name per entry, the empty ones included.
    QCOMPARE(f->Names.size(), 4);

    // The same object kind under another relation, so the text starts with that relation's name.
    TFilterData* g = objectCondition(CAObj, RelRepr, 3, QStringLiteral("3"));
    // A single answer is enough for the three conditions below: f has its caption already and h is
    // on a property.
    m_server->answer(names::method::FLT_ObjGetProp, Value(1),
                     {Value::unassigned(), Value::unassigned(), Value(QStringLiteral("Альфа"))});
    TFilterData* h = condition(PSumm, RelOper, 3, QStringLiteral("10"));
    // Descriptions already kept are not asked for again.
    QCOMPARE(TaskConditionsText(*m_task),
             QStringLiteral("Контрагент :  Альфа; ; Бета; \r\nЧужой объект :  Альфа\r\nСумма :  10"));
    // Building the task's text also left the captions on the conditions, so a later call finds
    // them ready.
    QCOMPARE(g->Caption, QStringLiteral("Чужой объект :  Альфа"));
    QCOMPARE(h->Caption, QStringLiteral("Сумма :  10"));
    // The one answer scripted for g was used.
    QVERIFY(m_server->exhausted());
}

RAVEL_TEST_GUILESS_MAIN(tst_UniverseFilter)

} // namespace tst_universefilter

#include "tst_universefilter.moc"
