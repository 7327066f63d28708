/*
 * Checks the editing model of filter conditions against a scripted filter server, with no widgets.
 * The first tests call free functions that turn typed input into value texts and back, or pick the
 * editors for a kind. The later ones load a UFConditionEdit from scripted replies, bring
 * conditions in with CopyFrom or Add, work on the current one and read the stored condition back.
 * Two object models are often in play, the frame's own and that of a source, tree or target task,
 * so several checks compare object pointers as well as values. Tests share no state: those that
 * need a server build their own and script its replies before the load that reads them.
 */
#include "common/Names.h"
#include "filter/model/UFConditionEdit.h"
#include "filter/model/UniverseFilter.h"
#include "filter/model/UniverseFilterUnit2.h"
#include "platform/data/Error.h"
#include "tests/filter/model/FilterUniverse.h"
#include "tests/support/ScriptedConnection.h"
#include "tests/support/TestMain.h"

#include <QtTest>
#include <memory>

namespace tst_ufconditionedit {

using namespace ravel;
using namespace filtertest;
using ravel::test::ScriptedConnection;

// The conditions frame without its widgets: what happens to the values typed for a kind when another is
// chosen, which editors a kind gets and the value texts they write, the value list, the object choice, the
// commands, and the copies to and from the task the dialog edits.

QDate theDay() {
    // Day 45366 when counted from 30 December 1899. A day above 12 also makes a swap of day and
    // month show up in the texts compared below.
    return QDate(2024, 3, 15);
}

// The day number of theDay(), as the query texts read it.
constexpr double TheDayNumber = 45366;

// Fields without rows: the reply has its columns, so a reader can look them up by name, but it
// names no parameter.
DataPacket noExtNames() {
    DataPacket p;
    p.fields = {{QStringLiteral("Type"), FieldType::Integer},
                {QStringLiteral("NumPrm"), FieldType::Integer},
                {QStringLiteral("Visible"), FieldType::Boolean},
                {QStringLiteral("ParName"), FieldType::String}};
    return p;
}

// The universe without the counterparty's group, as an older universe of the filter server gives it.
DataPacket relationsWithoutGroup() {
    // Starts from the full packet and copies its fields unchanged, so the reduced reply differs
    // from the usual one in its rows alone. Column 1 of a row is what is compared with RelGroup.
    const DataPacket all = relations();
    DataPacket p;
    p.fields = all.fields;
    QVector<Row> kept;
    for (const Row& r : all.rows)
        if (r[1].toInt() != RelGroup)
            kept.append(r);
    p.rows = kept;
    return p;
}


// Scripts the replies for a following edit.Load. Tests that also need a task call loadedTask
// first: it scripts its own replies and loads at once, so the task and the frame can be given
// different relations.
void scriptUniverse(ScriptedConnection& server, const DataPacket& rels = relations()) {
    server.rows(names::provider::dsGetObj, rels);
    server.rows(names::provider::dsGetUnivPropList, properties());
    server.rows(names::provider::dsOperExtDataNamez, noExtNames());
}

// A task loaded as the filter window's, or the tree's, is.
std::unique_ptr<TTaskMasterClass> loadedTask(ScriptedConnection& server,
                                             const DataPacket& rels = relations()) {
    // Loads before returning, so the caller can add conditions straight away. The task is given
    // the server's address, and the callers declare the server first so that it is destroyed after
    // the task.
    server.rows(names::provider::dsGetObj, rels);
    server.rows(names::provider::dsGetUnivPropList, properties());
    auto task = std::make_unique<TTaskMasterClass>(&server);
    LoadFilterObjects(server, Univ, *task);
    return task;
}

// Qt Test finds the private slots through the meta-object. A slot ending in _data isn't a test
// itself: it fills the table for the slot of the same name, which then runs once per row. The
// class has no fields, so nothing carries over from one row or test to the next.
class tst_UFConditionEdit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valuesStayWhileTheNewKindTakesThem_data();
    void valuesStayWhileTheNewKindTakesThem();
    void editorsFollowTheKindAndType_data();
    void editorsFollowTheKindAndType();
    void dateValueIsTheDayNumberWithTheTime_data();
    void dateValueIsTheDayNumberWithTheTime();
    void numberValueIsTheQuerysForm_data();
    void numberValueIsTheQuerysForm();
    void editorsStartFromAValue_data();
    void editorsStartFromAValue();
    void typedListValueKeepsItsValueApart_data();
    void typedListValueKeepsItsValueApart();
    void objectListShowsNamesAndKeepsIds();
    void objectChoiceNeedsABusinessForAnOutsideKind_data();
    void objectChoiceNeedsABusinessForAnOutsideKind();
    void addingFollowsTheTreeItem_data();
    void addingFollowsTheTreeItem();
    void commandsFollowTheCurrentCondition();
    void copyingInStopsAtAMissingTarget();
    void copyingBackLeavesTheTaskOnRefusal();
    void completenessMakesTheFirstGapCurrent();
};

// The columns par1 and par2 are the values expected after the change. Every row starts from the
// same pair set in the test: "10" and "20" for PSumm, "сок" and "20" for the other properties.
void tst_UFConditionEdit::valuesStayWhileTheNewKindTakesThem_data() {
    QTest::addColumn<int>("prop");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("par1");
    QTest::addColumn<QString>("par2");

    QTest::newRow("equal to contains keeps the text") << PComment << 3 << 13 << "сок"
                                                      << "";
    QTest::newRow("contains to begins with") << PComment << 13 << 15 << "сок"
                                             << "";
    QTest::newRow("to empty drops it") << PComment << 3 << 11 << ""
                                       << "";
    QTest::newRow("to not empty drops it") << PComment << 13 << 12 << ""
                                           << "";
    // Kind 9 takes two values and kind 5 takes one, so of "10" and "20" just the first is left.
    QTest::newRow("between to greater keeps the first") << PSumm << 9 << 5 << "10"
                                                        << "";
    // The second value is stored from the start, although kind 5 has no use for it. It has to
    // survive until the change to kind 9, which then shows "20".
    QTest::newRow("greater to between") << PSumm << 5 << 9 << "10"
                                        << "20";
    QTest::newRow("to true drops it") << PVisa << 3 << 1 << ""
                                      << "";
    QTest::newRow("to no operator drops it") << PSumm << 9 << 0 << ""
                                             << "";
    // Expected to end like the row above with code 0: both values go, and 77 doesn't leave "10"
    // behind for a kind that doesn't exist.
    QTest::newRow("an unknown code is no operator") << PSumm << 9 << 77 << ""
                                                    << "";
}

void tst_UFConditionEdit::valuesStayWhileTheNewKindTakesThem() {
    QFETCH(int, prop);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, par1);
    QFETCH(QString, par2);
    ScriptedConnection server;
    server.rows(names::provider::dsGetObj, relations());
    server.rows(names::provider::dsGetUnivPropList, properties());
    TTaskMasterClass task(&server);
    LoadFilterObjects(server, Univ, task);
    // The second value is given for all rows, also where the first kind takes one value, so the
    // test shows what becomes of a leftover.
    QVERIFY(
        AddCondition(task, Value(prop), Value(), Value(RelOper), from, prop == PSumm ? "10" : "сок", "20"));
    TFilterData& f = *task.GetFilter(0);
    // Reads the caption before the change on purpose. If the description is cached, this fills the
    // cache, and the last comparison then proves that SetConditionCode renews it. Without this
    // read a stale caption could go unnoticed.
    QVERIFY(!f.GetCaption().isEmpty());

    SetConditionCode(f, to, &server);
    QCOMPARE(f.Par1, par1);
    // Read through GetPar2() and not the field: what counts here is the second value as the
    // condition gives it out for its present kind.
    QCOMPARE(f.GetPar2(), par2);
    // The description follows the new kind and values, never the old ones cached.
    QCOMPARE(f.GetCaption(), ConditionDescription(f, &server));
}

void tst_UFConditionEdit::editorsFollowTheKindAndType_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");

    using E = UFValueEditor;
    // Takes the editors as enum values, so a wrong constant fails to compile, and stores them as
    // ints, which a QTest column holds without a declared metatype.
    auto row = [](const char* name, int code, int type, E first, E second) {
        QTest::newRow(name) << code << type << int(first) << int(second);
    };
    row("no kind", 0, fieldtype::Real, E::None, E::None);
    row("yes", condcode::IsTrue, fieldtype::Boolean, E::None, E::None);
    row("empty", condcode::Empty, fieldtype::Date, E::None, E::None);
    row("text equal", condcode::Equal, fieldtype::String, E::Text, E::None);
    row("text contains", condcode::Contains, fieldtype::String, E::Text, E::None);
    row("integer greater", condcode::Greater, fieldtype::Integer, E::Number, E::None);
    row("float between", condcode::Between, fieldtype::Real, E::Number, E::Number);
    row("date not between", condcode::NotBetween, fieldtype::Date, E::Date, E::Date);
    row("date equal", condcode::Equal, fieldtype::Date, E::Date, E::None);
    row("object equal", condcode::Equal, fieldtype::Object, E::Object, E::None);
    // For the list kinds the kind decides before the type: an object here and a number in the next
    // row both get the list editor, not the object or number field they get with Equal.
    row("object in list", condcode::InList, fieldtype::Object, E::List, E::None);
    row("number not in list", condcode::NotInList, fieldtype::Real, E::List, E::None);
    // A range of texts is never offered; were it saved so, the text still gets one field.
    row("text between", condcode::Between, fieldtype::String, E::Text, E::None);
    // Equal takes a value, yet a type without an editor of its own gets none, so callers must be
    // ready for None with such a kind too.
    row("other type", condcode::Equal, fieldtype::Other, E::None, E::None);
}

void tst_UFConditionEdit::editorsFollowTheKindAndType() {
    QFETCH(int, code);
    QFETCH(int, type);
    QFETCH(int, first);
    QFETCH(int, second);
    const UFEditorKinds kinds = EditorKindsFor(code, type);
    QCOMPARE(int(kinds.first), first);
    QCOMPARE(int(kinds.second), second);
}

// The text is the day number plus the time as a fraction of 86400 seconds. Noon is 43200 / 86400 =
// 0.5, which gives "45366.5".
void tst_UFConditionEdit::dateValueIsTheDayNumberWithTheTime_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("timed");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");

    QTest::newRow("day") << theDay() << false << QTime() << "45366";
    QTest::newRow("noon is half the day") << theDay() << true << QTime(12, 0) << "45366.5";
    QTest::newRow("a time left unchecked") << theDay() << false << QTime(12, 0) << "45366";
    // A fraction with no exact decimal form. With 15 significant digits the text is
    // 45366.3333333333, ten decimals, and 0.3333333333 of a day is a few microseconds short of
    // 08:00:00. Reading it back must round to the second, since cutting off would give 07:59:59.
    QTest::newRow("a third of the day")
        << theDay() << true << QTime(8, 0) << QString::number(TheDayNumber + 1.0 / 3.0, 'g', 15);
    // The text ends in .9999884259, just under 86399 seconds. Cutting off would read 23:59:58, and
    // rounding too coarsely would move the value to the next day.
    QTest::newRow("a second before midnight") << theDay() << true << QTime(23, 59, 59)
                                              << QString::number(TheDayNumber + 86399.0 / 86400.0, 'g', 15);
    QTest::newRow("midnight checked is the day") << theDay() << true << QTime(0, 0) << "45366";
    // The checked time doesn't count without a date: the result is an empty text, not a bare
    // "0.5".
    QTest::newRow("no date") << QDate() << true << QTime(12, 0) << "";
}

// Goes the whole way round: DateValueText writes, DateValueOf reads the result, and the
// description's own formatter is run on the same text.
void tst_UFConditionEdit::dateValueIsTheDayNumberWithTheTime() {
    QFETCH(QDate, date);
    QFETCH(bool, timed);
    QFETCH(QTime, time);
    QFETCH(QString, text);
    QCOMPARE(DateValueText(date, timed, time), text);
    // The editors read back what they wrote, to the second, however the fraction was rounded.
    const UFDateValue back = DateValueOf(text);
    // An empty text must read back as an invalid date. The checks below need a valid one, so the
    // row ends here.
    if (text.isEmpty()) {
        QVERIFY(!back.date.isValid());
        return;
    }
    QCOMPARE(back.date, date);
    // Midnight adds a zero fraction, so its text "45366" is the same as that of the day without a
    // time. The reader can't tell them apart, and the time is expected back as unchecked even
    // though it was checked when written.
    const bool shown = timed && time != QTime(0, 0);
    QCOMPARE(back.timed, shown);
    if (shown)
        QCOMPARE(back.time, time);
    // The description shows the same day and time.
    QCOMPARE(DateDisplayText(ValueToDateNumber(text)).left(10), date.toString("dd.MM.yyyy"));
}

// Typed numbers are converted to a form with a decimal point and no grouping. The field then shows
// that stored form with a comma, so "12,5" and "12.5" both come back as "12,5".
void tst_UFConditionEdit::numberValueIsTheQuerysForm_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown"); // the value as its field shows it again

    QTest::newRow("decimal comma") << "12,5"
                                   << "12.5"
                                   << "12,5";
    QTest::newRow("decimal point") << "12.5"
                                   << "12.5"
                                   << "12,5";
    // The groups are removed for the value and aren't put back for the field: "1 234 567,25" is
    // stored as "1234567.25" and shown as "1234567,25".
    QTest::newRow("grouped thousands") << "1 234 567,25"
                                       << "1234567.25"
                                       << "1234567,25";
    QTest::newRow("no-break space groups") << QString("1\u00A0234") << "1234"
                                           << "1234";
    QTest::newRow("negative") << "-0,5"
                              << "-0.5"
                              << "-0,5";
    // Zero is a value like the others. It must stay apart from the blank row below, whose empty
    // text means that no value was given.
    QTest::newRow("zero") << "0"
                          << "0"
                          << "0";
    QTest::newRow("blank") << "  "
                           << ""
                           << "";
    // The whole input has to be a number. A leading part that would parse, 12 here or 1,2 in the
    // next row, isn't taken, because the condition would then filter by something the user didn't
    // type.
    QTest::newRow("no number") << "12a"
                               << ""
                               << "";
    QTest::newRow("two separators") << "1,2,3"
                                    << ""
                                    << "";
}

void tst_UFConditionEdit::numberValueIsTheQuerysForm() {
    QFETCH(QString, typed);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QCOMPARE(NumberValueText(typed), value);
    QCOMPARE(NumberFieldText(value), shown);
    // The query text takes every value the field writes.
    if (!value.isEmpty())
        QCOMPARE(SqlValueText(value, false, fieldtype::Real, condcode::Equal), value);
}

// par1 and par2 are what the source condition holds, startPar1 and startPar2 what PrepareValues
// must leave in it. Numbers start from 0 and dates from today, while texts and lists stay empty.
void tst_UFConditionEdit::editorsStartFromAValue_data() {
    QTest::addColumn<int>("prop");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("par1");
    QTest::addColumn<QString>("par2");
    QTest::addColumn<QString>("startPar1");
    QTest::addColumn<QString>("startPar2");

    // The start value of a date is the current day, so the expected text is computed when the
    // table is built instead of being written out.
    const QString today = DateValueText(QDate::currentDate(), false, QTime());
    QTest::newRow("new range of numbers") << PSumm << 9 << ""
                                          << ""
                                          << "0"
                                          << "0";
    QTest::newRow("range keeps its values") << PSumm << 10 << "1"
                                            << "2"
                                            << "1"
                                            << "2";
    // Two changes at once: the empty first value becomes "0", and the "7", which kind 5 doesn't
    // take, is cleared.
    QTest::newRow("one number drops a second") << PSumm << 5 << ""
                                               << "7"
                                               << "0"
                                               << "";
    QTest::newRow("new date") << PDate << 3 << ""
                              << "" << today << "";
    QTest::newRow("new range of dates") << PDate << 9 << ""
                                        << "" << today << today;
    // A stored date isn't replaced by today, and its fraction, noon here, stays with it.
    QTest::newRow("date keeps its value") << PDate << 7 << "45366.5"
                                          << ""
                                          << "45366.5"
                                          << "";
    QTest::newRow("text stays empty") << PComment << 3 << ""
                                      << ""
                                      << ""
                                      << "";
    // The property is a number, but the kind takes a list. A start value of "0" would be an entry
    // nobody chose.
    QTest::newRow("number list stays empty") << PSumm << 19 << ""
                                             << ""
                                             << ""
                                             << "";
}

void tst_UFConditionEdit::editorsStartFromAValue() {
    QFETCH(int, prop);
    QFETCH(int, code);
    QFETCH(QString, par1);
    QFETCH(QString, par2);
    QFETCH(QString, startPar1);
    QFETCH(QString, startPar2);
    ScriptedConnection server;
    auto source = loadedTask(server);
    QVERIFY(AddCondition(*source, Value(prop), Value(), Value(RelOper), code, par1, {}));
    // Set on the field directly, so that the second value is there whatever the kind is. The row
    // with "7" under a one-value kind depends on this.
    source->GetFilter(0)->Par2 = par2;
    scriptUniverse(server);
    UFConditionEdit edit(server);
    // Load comes before CopyFrom: the copied conditions must find their targets in the frame's own
    // model, which Load fills.
    edit.Load(Univ, Value(1));
    edit.CopyFrom(*source);
    QCOMPARE(edit.Current(), 0);
    // PrepareValues reports whether it altered anything. The range with "1" and "2" and the empty
    // text expect false, while the new range that goes from empty to "0" and "0" expects true.
    const bool changes = startPar1 != par1 || startPar2 != par2;
    QCOMPARE(edit.PrepareValues(), changes);
    const TFilterData& f = *edit.CurrentCondition();
    QCOMPARE(f.Par1, startPar1);
    // Compares the field itself, not GetPar2(), so a second value that was merely hidden and not
    // cleared would fail here.
    QCOMPARE(f.Par2, startPar2);
    // The description follows the values the editors show.
    QCOMPARE(f.Caption, ConditionDescription(*edit.CurrentCondition(), &server));
}

// A list entry has two forms: the value for the query, with a decimal point or a day number, and
// the text shown to the user, with a decimal comma or a written date.
void tst_UFConditionEdit::typedListValueKeepsItsValueApart_data() {
    QTest::addColumn<Value>("typed");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("fraction") << Value(1234.5) << "1234.5"
                              << "1234,5";
    QTest::newRow("whole float") << Value(2.0) << "2"
                                 << "2";
    // 0.125 is exact in binary, so this is a true tie: the shown text rounds up to 0,13. The value
    // keeps all its digits, so rounding for display doesn't change what the filter compares with.
    QTest::newRow("two decimals at most") << Value(0.125) << "0.125"
                                          << "0,13";
    QTest::newRow("integer") << Value(qint64(7)) << "7"
                             << "7";
    // The time of day is zero, so the text has no time part. The next row, at noon, shows both.
    QTest::newRow("date") << Value(DateTime::fromQDate(theDay())) << "45366"
                          << "15.03.2024";
    QTest::newRow("date and time") << Value(DateTime::fromDate(2024, 3, 15, 12, 0)) << "45366.5"
                                   << "15.03.2024 12:00:00";
    // Typed text keeps its outer spaces in both forms, unlike the object names, which ListEntries
    // trims.
    QTest::newRow("text") << Value(QStringLiteral(" Альфа ")) << " Альфа "
                          << " Альфа ";
}

void tst_UFConditionEdit::typedListValueKeepsItsValueApart() {
    QFETCH(Value, typed);
    QFETCH(QString, value);
    QFETCH(QString, text);
    const UFListEntry e = UFConditionEdit::ListEntryOf(typed);
    QCOMPARE(e.value, value);
    QCOMPARE(e.text, text);
}

void tst_UFConditionEdit::objectListShowsNamesAndKeepsIds() {
    ScriptedConnection server;
    auto source = loadedTask(server);
    // The stored list has blanks around its ids. They must not reach the entries, which are
    // expected with "12" and "15".
    QVERIFY(AddCondition(*source, Value(), Value(CAObj), Value(RelCA), condcode::InList, " 12; 15", {}));
    scriptUniverse(server);
    UFConditionEdit edit(server);
    edit.Load(Univ, Value(1));
    // Made current, the copy describes itself: the names come from the filter server.
    server.answer(names::method::FLT_ObjGetProp, 1, {Value(), Value(), QStringLiteral("Альфа")});
    server.answer(names::method::FLT_ObjGetProp, 1, {Value(), Value(), QStringLiteral("Бета")});
    edit.CopyFrom(*source);
    QCOMPARE(edit.CurrentCondition()->Caption, QStringLiteral("Контрагент :  Альфа; Бета"));

    // The names are scripted a second time because ListEntries asks the server again and doesn't
    // reuse the answers the description got. The blanks around the first name must be gone in the
    // entry.
    server.answer(names::method::FLT_ObjGetProp, 1, {Value(), Value(), QStringLiteral("  Альфа ")});
    server.answer(names::method::FLT_ObjGetProp, 1, {Value(), Value(), QStringLiteral("Бета")});
    const QVector<UFListEntry> entries = edit.ListEntries();
    QCOMPARE(entries, (QVector<UFListEntry>{{"12", "Альфа"}, {"15", "Бета"}}));
    // Each name is asked for the object kind and its id.
    const auto& calls = server.calls();
    // Two calls come from the description made in CopyFrom and two from ListEntries, so the calls
    // checked below are at 2 and 3.
    QCOMPARE(calls.size(), 4);
    QCOMPARE(calls[2].args[0].toInt(), qint64(CAObj));
    QCOMPARE(calls[2].args[1].toInt(), qint64(12));
    QCOMPARE(calls[3].args[1].toInt(), qint64(15));
    // All scripted answers are used up at this point, so SetListEntries below has to build its
    // description from the names in the entries it is given.
    QVERIFY(server.exhausted());

    // Keeps the entry for 15, drops 12 and adds 20. The value is written anew from the entries, as
    // "15;20" without the blanks of the stored list.
    edit.SetListEntries({entries[1], {"20", "Гамма"}});
    const TFilterData& f = *edit.CurrentCondition();
    QCOMPARE(f.Par1, QStringLiteral("15;20"));
    QCOMPARE(f.Caption, QStringLiteral("Контрагент :  Бета;Гамма"));
    QCOMPARE(SqlListConditionText(f.CondCode, f.Par1), QStringLiteral(" IN (15,20)"));
    // An empty list clears the value, and an empty value must then give no entries at all, not a
    // single blank one.
    edit.SetListEntries({});
    QCOMPARE(f.Par1, QString());
    QVERIFY(edit.ListEntries().isEmpty());
}

// Columns refused, handlerBusiness and boxBusiness are the expected results. Where no business is
// passed on, the first form is a null Value and the second is -1.
void tst_UFConditionEdit::objectChoiceNeedsABusinessForAnOutsideKind_data() {
    QTest::addColumn<int>("rel");
    QTest::addColumn<int>("obj");
    QTest::addColumn<Value>("business");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<Value>("handlerBusiness");
    QTest::addColumn<qint64>("boxBusiness");

    QTest::newRow("outside kind, business") << RelCA << CAObj << Value(3) << false << Value(3) << qint64(3);
    QTest::newRow("outside kind, none") << RelCA << CAObj << Value() << true << Value() << qint64(-1);
    // Business 0 counts as none: the choice is refused just as for a null one, and the 0 isn't
    // passed on.
    QTest::newRow("outside kind, business 0") << RelCA << CAObj << Value(0) << true << Value() << qint64(-1);
    // An object kind of the universe itself can be chosen without a business, so nothing is
    // refused even though both business results are empty.
    QTest::newRow("own kind, none") << RelGroup << GroupObj << Value() << false << Value() << qint64(-1);
}

void tst_UFConditionEdit::objectChoiceNeedsABusinessForAnOutsideKind() {
    QFETCH(int, rel);
    QFETCH(int, obj);
    QFETCH(Value, business);
    QFETCH(bool, refused);
    QFETCH(Value, handlerBusiness);
    QFETCH(qint64, boxBusiness);
    ScriptedConnection server;
    auto source = loadedTask(server);
    QVERIFY(AddCondition(*source, Value(), Value(obj), Value(rel), condcode::Equal, {}, {}));
    scriptUniverse(server);
    UFConditionEdit edit(server);
    edit.Load(Univ, business);
    edit.CopyFrom(*source);
    const UFObjectChoice c = edit.ObjectChoiceFor();
    QCOMPARE(c.noBusiness, refused);
    // Compares nullness first and the numbers only when there is one, so a null can't pass for a 0
    // after conversion.
    QCOMPARE(c.business.isNull(), handlerBusiness.isNull());
    if (!handlerBusiness.isNull())
        QCOMPARE(c.business.toInt(), handlerBusiness.toInt());
    QCOMPARE(c.boxBusiness, boxBusiness);
    QCOMPARE(c.objKind, obj);
    // The outside id tells the two sorts of kind apart: it is set for RelCA and null for RelGroup,
    // whose row skips the checks inside the if below.
    QCOMPARE(c.extId.isNull(), rel != RelCA);
    if (rel == RelCA) {
        QCOMPARE(c.extId.toInt(), qint64(7));
        QCOMPARE(c.minLen, 2);
        QCOMPARE(c.caption, QStringLiteral("Контрагент"));
    }

    // The choice made: the id, the name, and a description that needs no server.
    edit.SetObjectChoice(44, QStringLiteral("Дельта"));
    const TFilterData& f = *edit.CurrentCondition();
    QCOMPARE(f.Par1, QStringLiteral("44"));
    QCOMPARE(f.Names, QStringList{"Дельта"});
    QCOMPARE(edit.ObjectName(), QStringLiteral("Дельта"));
    // Only the end is compared, since the part before the colon differs between the two relations.
    // On failure the whole caption is printed.
    QVERIFY2(f.Caption.endsWith(QStringLiteral(":  Дельта")), qPrintable(f.Caption));
}

// A prop of 0 means that the tree item is the relation itself; otherwise it is that property of
// the relation.
void tst_UFConditionEdit::addingFollowsTheTreeItem_data() {
    QTest::addColumn<int>("prop");
    QTest::addColumn<int>("rel");
    QTest::addColumn<bool>("usedBefore");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("property") << PSumm << RelOper << false << true;
    QTest::newRow("property used already") << PSumm << RelOper << true << true;
    QTest::newRow("property of a detail") << PLineSumm << RelLine << false << true;
    QTest::newRow("object") << 0 << RelCA << false << true;
    QTest::newRow("object used already") << 0 << RelCA << true << true;
    // The detail relation can't be a condition, although the row for a property of it above is
    // allowed.
    QTest::newRow("detail relation") << 0 << RelLine << false << false;
    QTest::newRow("extra-data parameter") << 0 << RelExt << false << true;
    // The one case where earlier use forbids adding: an extra-data parameter may have one
    // condition, while properties and objects may have several.
    QTest::newRow("extra-data parameter used") << 0 << RelExt << true << false;
}

void tst_UFConditionEdit::addingFollowsTheTreeItem() {
    QFETCH(int, prop);
    QFETCH(int, rel);
    QFETCH(bool, usedBefore);
    QFETCH(bool, allowed);
    ScriptedConnection server;
    // The tree keeps a task of its own: its items are found in the frame's task by their ids.
    auto tree = loadedTask(server);
    // Both results are cast to the common base because the two branches of the conditional must
    // have one type.
    TUFDBObj* item = prop ? static_cast<TUFDBObj*>(tree->FindProp(prop, rel))
                          : static_cast<TUFDBObj*>(tree->FindRel(Value(rel)));
    QVERIFY(item);
    scriptUniverse(server);
    UFConditionEdit edit(server);
    edit.Load(Univ, Value(1));
    if (usedBefore)
        QCOMPARE(edit.Add(*item), 0);
    QCOMPARE(edit.CanAdd(item), allowed);
    QCOMPARE(edit.IsUsedExtParam(item), usedBefore && rel == RelExt);
    // A new condition goes to the end, so its index is the old count. For a property used already
    // the count is 1, Add gives 1 and the count becomes 2; for a used parameter Add gives -1 and
    // the count stays 1.
    const int count = edit.Count();
    QCOMPARE(edit.Add(*item), allowed ? count : -1);
    QCOMPARE(edit.Count(), count + (allowed ? 1 : 0));
    if (allowed) {
        const TFilterData& f = *edit.CurrentCondition();
        QCOMPARE(int(f.CondCode), 0);
        QVERIFY(f.Par1.isEmpty() && f.Par2.isEmpty());
        // The condition must point into the frame's own model and not at the tree's item, because
        // the two tasks own separate objects. The relation id on the next line shows that it is
        // still the matching one.
        QVERIFY(f.Target != item);
        QCOMPARE(f.Target->GetRelID().toInt(), qint64(rel));
    }
    QVERIFY(!edit.CanAdd(nullptr));
}

void tst_UFConditionEdit::commandsFollowTheCurrentCondition() {
    ScriptedConnection server;
    scriptUniverse(server);
    UFConditionEdit edit(server);
    edit.Load(Univ, Value(1));
    QVERIFY(!edit.CanDelete());
    QVERIFY(!edit.CanMoveUp());
    QVERIFY(!edit.CanMoveDown());
    // A reference to the frame's own task, so the pointers taken from it can be compared with the
    // targets of the conditions below.
    TTaskMasterClass& task = edit.Task();
    TUFDBObj* a = task.FindProp(PSumm, RelOper);
    TUFDBObj* b = task.FindProp(PComment, RelOper);
    TUFDBObj* c = task.FindProp(PDate, RelOper);
    for (TUFDBObj* item : {a, b, c})
        edit.Add(*item);
    // Each Add makes the new condition current, so after three the last one, index 2, is current.
    QCOMPARE(edit.Current(), 2);
    QVERIFY(edit.CanDelete());
    QVERIFY(edit.CanMoveUp());
    QVERIFY(!edit.CanMoveDown());
    edit.Select(0);
    QVERIFY(!edit.CanMoveUp());
    QVERIFY(edit.CanMoveDown());
    // An index out of range leaves nothing current instead of keeping the old choice.
    edit.Select(7);
    QCOMPARE(edit.Current(), -1);
    QVERIFY(!edit.CanMoveUp());
    QVERIFY(!edit.CanMoveDown());
    // CanDelete still holds with nothing current, because there are conditions. A true result
    // therefore doesn't mean that CurrentCondition() has something to give.
    QVERIFY(edit.CanDelete());

    // Moving exchanges with the neighbour; the current index stays where it was.
    edit.Select(1);
    // From a, b, c with index 1 current this gives b, a, c. The index stays 1, so the current
    // condition is now a and not the b that was moved.
    edit.MoveUp();
    QCOMPARE(edit.Current(), 1);
    QCOMPARE(task.GetFilter(0)->Target, b);
    QCOMPARE(task.GetFilter(1)->Target, a);
    // Exchanges indexes 1 and 2, giving b, c, a.
    edit.MoveDown();
    QCOMPARE(edit.Current(), 1);
    QCOMPARE(task.GetFilter(1)->Target, c);
    QCOMPARE(task.GetFilter(2)->Target, a);
    edit.Select(2);
    // On the last condition MoveDown does nothing, so it may be called without asking CanMoveDown
    // first.
    edit.MoveDown();
    QCOMPARE(task.GetFilter(2)->Target, a);

    // Deleting the last makes the one above current; the last of all leaves none.
    edit.DeleteCurrent();
    QCOMPARE(edit.Count(), 2);
    QCOMPARE(edit.Current(), 1);
    // No condition points at a any more, so its mark of being used must be cleared along with the
    // deletion.
    QVERIFY(!a->Used);
    edit.Select(0);
    // Deleting b at index 0 leaves the index as it is, and c moves up into it.
    edit.DeleteCurrent();
    QCOMPARE(edit.Current(), 0);
    QCOMPARE(edit.CurrentCondition()->Target, c);
    edit.Clear();
    QCOMPARE(edit.Count(), 0);
    QCOMPARE(edit.Current(), -1);
    QVERIFY(!edit.CanDelete());
    // With nothing to delete the call must do nothing.
    edit.DeleteCurrent();
    QCOMPARE(edit.Count(), 0);
}

// The source has conditions on three targets, and the frame's universe lacks the middle one. The
// comment's property does exist there, but it comes after the gap and isn't copied either.
void tst_UFConditionEdit::copyingInStopsAtAMissingTarget() {
    ScriptedConnection server;
    auto source = loadedTask(server);
    QVERIFY(AddCondition(*source, Value(PSumm), Value(), Value(RelOper), condcode::Greater, "1", {}));
    QVERIFY(AddCondition(*source, Value(PGroupName), Value(), Value(RelGroup), condcode::Equal, "x", {}));
    QVERIFY(AddCondition(*source, Value(PComment), Value(), Value(RelOper), condcode::Contains, "y", {}));
    scriptUniverse(server, relationsWithoutGroup());
    UFConditionEdit edit(server);
    edit.Load(Univ, Value(1));
    edit.CopyFrom(*source);
    // The group is not in this universe: it and the ones after it are dropped without a word.
    QCOMPARE(edit.Count(), 1);
    QCOMPARE(edit.Current(), 0);
    QCOMPARE(edit.CurrentCondition()->Par1, QStringLiteral("1"));
    // The kept condition is tied to the frame's own object, and the source below still has all
    // three of its conditions.
    QVERIFY(edit.CurrentCondition()->Target != source->GetFilter(0)->Target);
    QCOMPARE(source->FilterCount(), 3);
}

void tst_UFConditionEdit::copyingBackLeavesTheTaskOnRefusal() {
    ScriptedConnection server;
    // The roles are reversed here: the frame knows the group, and the task to be written to
    // doesn't.
    auto target = loadedTask(server, relationsWithoutGroup());
    QVERIFY(AddCondition(*target, Value(PSumm), Value(), Value(RelOper), condcode::Less, "9", {}));
    scriptUniverse(server);
    UFConditionEdit edit(server);
    edit.Load(Univ, Value(1));
    QCOMPARE(edit.Add(*edit.Task().FindProp(PComment, RelOper)), 0);
    QCOMPARE(edit.Add(*edit.Task().FindProp(PGroupName, RelGroup)), 1);
    try {
        edit.CopyTo(*target);
        // Reached only if CopyTo didn't throw; without it a silent partial copy would pass this
        // block.
        QFAIL("a condition the task cannot hold was copied");
    } catch (const Error& e) {
        QCOMPARE(e.message(), QStringLiteral("Ошибка при чтении условий фильтра"));
    }
    // The old condition with "9" is still there, so a refused copy must not have cleared or partly
    // replaced the task's list.
    QCOMPARE(target->FilterCount(), 1);
    QCOMPARE(target->GetFilter(0)->Par1, QStringLiteral("9"));

    // Without the group everything goes back, in order, into the task's own model.
    edit.Select(1);
    edit.DeleteCurrent();
    edit.Select(0);
    // The kind is set before the value, since a new condition has kind 0, under which no value is
    // kept.
    edit.SetCode(condcode::Contains);
    edit.SetValue(1, QStringLiteral("сок"));
    edit.CopyTo(*target);
    // Still one condition, and now it is the copied one: CopyTo replaces the list and doesn't
    // append to the "9".
    QCOMPARE(target->FilterCount(), 1);
    const TFilterData& f = *target->GetFilter(0);
    QCOMPARE(f.Target, static_cast<TUFDBObj*>(target->FindProp(PComment, RelOper)));
    QCOMPARE(int(f.CondCode), int(condcode::Contains));
    QCOMPARE(f.Par1, QStringLiteral("сок"));
}

void tst_UFConditionEdit::completenessMakesTheFirstGapCurrent() {
    ScriptedConnection server;
    scriptUniverse(server);
    UFConditionEdit edit(server);
    edit.Load(Univ, Value(1));
    QCOMPARE(edit.CheckComplete(), -1);
    TTaskMasterClass& task = edit.Task();
    edit.Add(*task.FindProp(PSumm, RelOper));
    edit.SetCode(condcode::Between);
    // Fills both ends of the new range with "0", which is why this condition isn't reported as a
    // gap below.
    edit.PrepareValues();
    edit.Add(*task.FindProp(PComment, RelOper));
    edit.SetCode(condcode::Equal);
    edit.Add(*task.FindProp(PVisa, RelOper));
    // This kind takes no value, so the condition is complete as soon as the kind is set.
    edit.SetCode(condcode::IsTrue);
    // The range starts from zeros and is complete; the text has no value yet.
    QCOMPARE(edit.CheckComplete(), 1);
    // The check moved the current index from 2 to the incomplete condition.
    QCOMPARE(edit.Current(), 1);
    edit.SetValue(1, QStringLiteral("x"));
    // Moves away from the repaired condition, so that the check after it can show that a complete
    // list leaves the current index alone.
    edit.Select(2);
    QCOMPARE(edit.CheckComplete(), -1);
    QCOMPARE(edit.Current(), 2);
    // A number field left holding no number leaves its condition incomplete.
    edit.Select(0);
    // The first argument picks the value: 1 writes Par1 and 2 writes Par2. PSumm is a number, so
    // "abc" is stored as an empty text.
    edit.SetValue(2, QStringLiteral("abc"));
    QCOMPARE(edit.CurrentCondition()->Par2, QString());
    edit.Select(2);
    QCOMPARE(edit.CheckComplete(), 0);
}

// The class is defined in a source file, so its generated meta-object code has to be included here
// too. That code names the class with its namespace, hence the include after the closing brace.
RAVEL_TEST_GUILESS_MAIN(tst_UFConditionEdit)

} // namespace tst_ufconditionedit

#include "tst_ufconditionedit.moc"
