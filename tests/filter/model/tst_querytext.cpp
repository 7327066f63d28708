/*
 * Compares generated query texts with literal ones, with no database behind them. Before each test
 * a scripted connection answers the two metadata requests from the small universe of
 * FilterUniverse, and a task is loaded from it. Tests then add conditions to that task and let
 * TaskQueryText turn them into SQL and extra-data lines, or pass grouping and aggregate records to
 * BuildTreeQuery. Single values and conditions run from data tables, one row per case, while
 * joins, sets and groupings have tests of their own. Blanks and line ends count in nearly all
 * comparisons, so a change in the generator's spacing shows up here.
 */
#include "common/Names.h"
#include "filter/model/UniverseFilter.h"
#include "filter/model/UniverseFilterUnit2.h"
#include "platform/data/Error.h"
#include "tests/filter/model/FilterUniverse.h"
#include "tests/support/ScriptedConnection.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_querytext {

using namespace ravel;
using namespace filtertest;
using ravel::test::ScriptedConnection;

// The query texts the client sends the filter server, byte for byte: one condition, the WHERE part and
// the extra-data lines, whole task queries with their joins, and grouping queries. Values that are no
// number where a number goes, no id where an id goes, or that would break a line are refused before
// anything is written.

// A text of lines, each ended by CR LF as the filter server reads it.
QString crlfLines(const QStringList& lines) {
    // The last line gets its CR LF too: {"WHERE", "1=1"} becomes "WHERE\r\n1=1\r\n". An empty list
    // gives an empty text.
    QString out;
    for (const QString& line : lines)
        out += line + QStringLiteral("\r\n");
    return out;
}

// Turns a thrown Error into its message, so that a test can compare it. When f returns normally
// the marker text comes back, which equals no expected message and so fails the comparison.
// Exceptions of other types pass through to the caller.
QString refusal(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.message();
    }
    return QStringLiteral("<not refused>");
}

// Shared by the expected grouping queries. It has no line end of its own because crlfLines adds
// it. A row of #Tmp2 without id_OperWare matches each T1 row of its operation and is_Mirr value;
// one with it matches only that ware row.
const QString Tmp2Join =
    QStringLiteral("JOIN #Tmp2 T ON T1.ID_Oper = T.ID_Oper AND T1.is_Mirr = T.is_Mirr AND "
                   "(T.id_OperWare IS NULL OR T1.id_OperWare = T.id_OperWare)");

// Qt Test finds the private slots by name: a slot ending in _data fills the table for the slot of
// the same name without the suffix, which then runs once per row. The helpers below are not slots,
// so they are not run as tests.
class tst_QueryText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void valueLiterals_data();
    void valueLiterals();
    void oneCondition_data();
    void oneCondition();
    void refusedValues_data();
    void refusedValues();
    void extraDataLines();
    void taskQuery();
    void relationsJoinedOnceParentsFirst();
    void drillDownAddsItsRelations();
    void additionalSets();
    void noConditions();
    void groupingQueries();

private:
    TFilterData* add(TTaskMasterClass& task, int prop, int rel, int code, const QString& par1,
                     const QString& par2 = {});
    TFilterData* addObject(TTaskMasterClass& task, int obj, int rel, int code, const QString& par1);
    std::unique_ptr<TTaskMasterClass> loaded();

    // Declared before m_task so that it is destroyed after it: the task is constructed with a raw
    // pointer to this connection.
    std::unique_ptr<ScriptedConnection> m_server;
    std::unique_ptr<TTaskMasterClass> m_task;
};

// Runs before each test function and again before each data row, so conditions added by one case
// do not reach the next. The connection has to exist first, because loaded() scripts its replies
// on it and hands it to the task.
void tst_QueryText::init() {
    m_server = std::make_unique<ScriptedConnection>();
    m_task = loaded();
}

// The task goes first, while the connection it was given still exists.
void tst_QueryText::cleanup() {
    m_task.reset();
    m_server.reset();
}

// Gives a task that knows the universe but holds no conditions. Both replies are scripted before
// LoadFilterObjects asks for them, and they are scripted anew on each call, so a test may load
// several tasks over the one connection.
std::unique_ptr<TTaskMasterClass> tst_QueryText::loaded() {
    auto task = std::make_unique<TTaskMasterClass>(m_server.get());
    m_server->rows(names::provider::dsGetObj, relations());
    m_server->rows(names::provider::dsGetUnivPropList, properties());
    LoadFilterObjects(*m_server, Univ, *task);
    return task;
}

// Adds a condition on a property; the null second Value says that no object is compared.
// AddCondition appends to Filters, so the new condition is the last entry. A null result means
// that the condition was not accepted; the values themselves are checked only when the text is
// built.
TFilterData* tst_QueryText::add(TTaskMasterClass& task, int prop, int rel, int code, const QString& par1,
                                const QString& par2) {
    if (!AddCondition(task, Value(prop), Value(), Value(rel), code, par1, par2))
        return nullptr;
    return task.Filters.last();
}

// The counterpart for a condition on the object of a relation: the property is null and the
// object's id is given instead.
TFilterData* tst_QueryText::addObject(TTaskMasterClass& task, int obj, int rel, int code,
                                      const QString& par1) {
    if (!AddCondition(task, Value(), Value(obj), Value(rel), code, par1, QString()))
        return nullptr;
    return task.Filters.last();
}

void tst_QueryText::valueLiterals_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a quote doubled") << 4 << 3 << false << "O'Neil"
                                     << "'O''Neil'";
    // The quote inside is doubled as usual, but no outer quotes are added: the LIKE text puts them
    // around the percent signs.
    QTest::newRow("a pattern supplies its quotes") << 4 << 13 << false << "d'Ar"
                                                   << "d''Ar";
    // The comma must become a point, since in SQL a comma would separate two values.
    QTest::newRow("a decimal comma") << 6 << 6 << false << "12,5"
                                     << "12.5";
    QTest::newRow("an integer") << 5 << 3 << false << "-42"
                                << "-42";
    QTest::newRow("a day") << 7 << 3 << false << "45352"
                           << "'2024.03.01'";
    // A bare day as the upper bound of a range is stretched to its last second; otherwise BETWEEN
    // would stop at midnight and lose the operations of that day.
    QTest::newRow("a range's upper day") << 7 << 9 << true << "45352"
                                         << "'2024.03.01 23:59:59'";
    // Here the value has its own time, 0.25 of a day, which is kept and not replaced by the end of
    // the day.
    QTest::newRow("an upper bound with its time") << 7 << 10 << true << "45352,25"
                                                  << "'2024.03.01 06:00:00'";
    // The same day and the same upper flag as in the range, but with code 8 the day is not
    // stretched: the code decides together with the flag.
    QTest::newRow("an upper bound outside a range") << 7 << 8 << true << "45352"
                                                    << "'2024.03.01'";
    // With a day number of zero the date part is left out, while the blank before the time stays.
    QTest::newRow("half a day") << 7 << 3 << false << "0.5"
                                << "' 12:00:00'";
    QTest::newRow("no date") << 7 << 3 << false << ""
                             << "''";
    // A type the conversion does not handle gives an empty text, without even quotes.
    QTest::newRow("another type") << 3 << 3 << false << "1"
                                  << "";
}

void tst_QueryText::valueLiterals() {
    QFETCH(int, type);
    QFETCH(int, code);
    QFETCH(bool, upper);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    // The argument order differs from that of the columns: value and upper come before type and
    // code.
    QCOMPARE(SqlValueText(value, upper, type, code), expected);
}

// The alias in each expected text is T plus the relation's id. A second value is given only for
// the range.
void tst_QueryText::oneCondition_data() {
    addConditionColumns();
    // ISNULL lets a missing name compare as an empty string; without it a NULL would make the
    // comparison neither true nor false.
    QTest::newRow("string equal") << PCAName << RelCA << 3 << "O'Neil"
                                  << ""
                                  << "ISNULL(T5.Name,'')='O''Neil'";
    QTest::newRow("string contains") << PCAName << RelCA << 13 << "ab"
                                     << ""
                                     << "ISNULL(T5.Name,'') LIKE '%ab%'";
    QTest::newRow("begins with") << PCAName << RelCA << 16 << "ab"
                                 << ""
                                 << "ISNULL(T5.Name,'') NOT LIKE 'ab%'";
    QTest::newRow("ends with") << PCAName << RelCA << 17 << "ab"
                               << ""
                               << "ISNULL(T5.Name,'') LIKE '%ab'";
    // A test for NULL must see the bare column: wrapped in ISNULL(...,'') it would never be true.
    QTest::newRow("string empty, not wrapped") << PCAName << RelCA << 11 << ""
                                               << ""
                                               << "T5.Name IS NULL";
    // The list is split at semicolons and each item is trimmed before it is quoted, so " a; b;c "
    // gives three clean literals.
    QTest::newRow("string list") << PCAName << RelCA << 19 << " a; b;c "
                                 << ""
                                 << "ISNULL(T5.Name,'') IN ('a','b','c')";
    QTest::newRow("string list, negated") << PCAName << RelCA << 20 << "a; b;c"
                                          << ""
                                          << "ISNULL(T5.Name,'') NOT IN ('a','b','c')";
    // Only the semicolon splits, so there are two items. Each quote in the second is doubled, and
    // the bracket and the OR remain characters of one string.
    QTest::newRow("a quote in a list item stays in its literal")
        << PCAName << RelCA << 19 << "O'Neil;x') OR ('1'='1"
        << ""
        << "ISNULL(T5.Name,'') IN ('O''Neil','x'') OR (''1''=''1')";
    // The upper day 45382 is 2024.03.31 and is taken to its end. The column stays bare, since the
    // two bounds already cover whole days.
    QTest::newRow("date range, not wrapped") << PDate << RelOper << 9 << "45352"
                                             << "45382"
                                             << "T1.OperDate BETWEEN '2024.03.01' AND '2024.03.31 23:59:59'";
    // A bare day has to match any time on that day, so the column is cut to its date by the
    // conversion to text and back.
    QTest::newRow("date equal, the day compared")
        << PDate << RelOper << 3 << "45352"
        << ""
        << "CAST(CONVERT(VARCHAR, T1.OperDate, 1) AS DATETIME)='2024.03.01'";
    // With a time in the value the exact moment is meant; cutting the column to its day would make
    // it never equal to 12:00.
    QTest::newRow("date with a time, not wrapped") << PDate << RelOper << 3 << "45352.5"
                                                   << ""
                                                   << "T1.OperDate='2024.03.01 12:00:00'";
    // Each item is converted as a date, and the column is cut to its day as for a single bare day.
    QTest::newRow("date list items are dates")
        << PDate << RelOper << 19 << "45352;45353"
        << ""
        << "CAST(CONVERT(VARCHAR, T1.OperDate, 1) AS DATETIME) IN ('2024.03.01','2024.03.02')";
    QTest::newRow("number") << PSumm << RelOper << 6 << "12,5"
                            << ""
                            << "T1.Summ>=12.5";
    // Numbers are written without quotes, and the blank after the semicolon is dropped.
    QTest::newRow("number list") << PNum << RelOper << 20 << "3; 4"
                                 << ""
                                 << "T1.OperNum NOT IN (3,4)";
    // The operator's code alone carries the answer, so both values stay empty.
    QTest::newRow("Boolean") << PVisa << RelOper << 2 << ""
                             << ""
                             << "T1.HasViza=0";
    // The object is compared by the parent's link column, T1.id_ContrAgent, so its own table is
    // not needed. Blanks around the id are dropped.
    QTest::newRow("object") << 0 << RelCA << 3 << " 7 "
                            << ""
                            << "T1.id_ContrAgent=7";
    // The root has no parent column: it is compared by its own key, never by a "T0".
    QTest::newRow("the root object") << 0 << RelOper << 12 << ""
                                     << ""
                                     << "T1.ID_Oper IS NOT NULL";
    // The same kind of object as in relation 5, but the column is id_Repr: it is the relation that
    // decides, not the object.
    QTest::newRow("objects") << 0 << RelRepr << 20 << "3;4"
                             << ""
                             << "T1.id_Repr NOT IN (3,4)";
    // A detail has many lines per operation, so the condition asks whether one of them matches
    // instead of joining them, which would repeat the operation.
    QTest::newRow("detail, in a list") << PLineItem << RelLine << 19 << "3;4"
                                       << ""
                                       << " EXISTS(SELECT * FROM fv_BJLine T7 (NOLOCK) WHERE T1.ID_Oper = "
                                          "T7.ID_Oper AND T7.id_BJ_Item IN (3,4))";
    // The negation stands outside the subquery: no line may have item 3 or 4. Inside, NOT IN would
    // accept an operation with any other line beside those. The doubled blanks are part of the
    // expected text.
    QTest::newRow("detail, not in a list")
        << PLineItem << RelLine << 20 << "3;4"
        << ""
        << "NOT  EXISTS(SELECT * FROM fv_BJLine T7 (NOLOCK) WHERE T1.ID_Oper = T7.ID_Oper AND "
           "T7.id_BJ_Item  IN (3,4))";
    // Not equal follows the same rule: the comparison inside is turned to =5 and the NOT is put
    // before EXISTS.
    QTest::newRow("detail, not equal: the value untouched")
        << PLineItem << RelLine << 4 << "5"
        << ""
        << "NOT  EXISTS(SELECT * FROM fv_BJLine T7 (NOLOCK) WHERE T1.ID_Oper = T7.ID_Oper AND "
           "T7.id_BJ_Item=5)";
    QTest::newRow("detail, greater") << PLineSumm << RelLine << 5 << "100"
                                     << ""
                                     << " EXISTS(SELECT * FROM fv_BJLine T7 (NOLOCK) WHERE T1.ID_Oper = "
                                        "T7.ID_Oper AND T7.Summ>100)";
}

void tst_QueryText::oneCondition() {
    QFETCH(int, prop);
    QFETCH(int, rel);
    QFETCH(int, code);
    QFETCH(QString, par1);
    QFETCH(QString, par2);
    QFETCH(QString, expected);
    // Property 0 in the table means a condition on the relation's object, whose id is looked up
    // from the relation.
    if (prop)
        QVERIFY(add(*m_task, prop, rel, code, par1, par2));
    else
        QVERIFY(addObject(*m_task, m_task->FindRel(Value(rel))->ID, rel, code, par1));
    const TaskQuery q = TaskQueryText(*m_task, nullptr);
    // WHERE stands on a line of its own and the condition on the next. The cut is reliable because
    // no value in this table contains a line break.
    const QStringList lines = q.sql.split(QStringLiteral("\r\n"));
    const qsizetype where = lines.indexOf(QStringLiteral("WHERE"));
    // indexOf gives -1 when the line is missing, and 0 would mean that no SELECT and FROM came
    // before it.
    QVERIFY(where > 0);
    // The WHERE line drops the leading blank of an affirmed subquery.
    QCOMPARE(lines[where + 1], expected.trimmed());
    // The record as the result tree would give it, with its type left to its type text.
    UniverseFilterUnit2::TFltField r;
    // This record is filled by hand and does not depend on the data row: Alias 5 becomes T5, and
    // FieldName and Par1 supply the rest of the text.
    r.Alias = 5;
    r.ParentAlias = Value(1);
    r.id_Prop = Value(1);
    r.FieldName = QStringLiteral("Name");
    r.FieldType = QStringLiteral("STR");
    r.CondCode = Value(3);
    r.Par1 = QStringLiteral("x");
    QCOMPARE(ConditionSqlText(r), QStringLiteral("ISNULL(T5.Name,'')='x'"));
    // Compared after the call on purpose: TypeCode was not set above, and ConditionSqlText fills
    // it in from FieldType.
    QCOMPARE(r.TypeCode, fieldtype::String);
    // Without an operator there is no condition, and the text is empty rather than an error.
    r.CondCode = Value();
    QCOMPARE(ConditionSqlText(r), QString());
}

void tst_QueryText::refusedValues_data() {
    QTest::addColumn<int>("prop"); // 0: the object of the relation
    QTest::addColumn<int>("rel");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("par1");
    QTest::addColumn<QString>("message");
    // The placeholder takes the value at fault, which for a list is the single item and not the
    // whole text.
    const QString number = QStringLiteral("В условии поиска значение «%1» не является числом");
    const QString id = QStringLiteral("В условии поиска значение «%1» не является кодом объекта");
    QTest::newRow("a number with letters") << PSumm << RelOper << 3 << "12a" << number.arg("12a");
    // Code 5 takes one value, so the semicolon splits nothing and the message quotes the text
    // whole.
    QTest::newRow("a stacked statement")
        << PNum << RelOper << 5 << "1; DROP TABLE fv_Oper" << number.arg("1; DROP TABLE fv_Oper");
    // A list is split first: "1" passes as a number and "2) OR (1=1" is the item refused, so each
    // item is checked by itself.
    QTest::newRow("a list item closing the list")
        << PNum << RelOper << 19 << "1;2) OR (1=1" << number.arg("2) OR (1=1");
    QTest::newRow("a comment") << PSumm << RelOper << 7 << "5 --" << number.arg("5 --");
    QTest::newRow("an id with a condition") << 0 << RelCA << 3 << "3 OR 1=1" << id.arg("3 OR 1=1");
    QTest::newRow("an id list with a subquery") << 0 << RelCA << 19 << "3;(SELECT 1)" << id.arg("(SELECT 1)");
    // An empty id is refused as well, since it would leave the comparison without a right side.
    QTest::newRow("an empty id") << 0 << RelCA << 4 << "" << id.arg("");
    // Dates are expected as day numbers, so a written date is refused even though a person can
    // read it.
    QTest::newRow("a date as its text")
        << PDate << RelOper << 3 << "01.03.2024"
        << QStringLiteral("В условии поиска значение «01.03.2024» не является датой");
}

// Adding the condition succeeds in each case; the refusal comes only from TaskQueryText, when the
// value would go into the text.
void tst_QueryText::refusedValues() {
    QFETCH(int, prop);
    QFETCH(int, rel);
    QFETCH(int, code);
    QFETCH(QString, par1);
    QFETCH(QString, message);
    if (prop)
        QVERIFY(add(*m_task, prop, rel, code, par1));
    else
        QVERIFY(addObject(*m_task, m_task->FindRel(Value(rel))->ID, rel, code, par1));
    QCOMPARE(refusal([&] { TaskQueryText(*m_task, nullptr); }), message);
}

void tst_QueryText::extraDataLines() {
    // Five conditions on the extra data, on its object and on its text property, which later
    // become five lines in the order they were added here.
    addObject(*m_task, ExtObj, RelExt, 19, QStringLiteral("3;4"));
    addObject(*m_task, ExtObj, RelExt, 4, QStringLiteral("3"));
    add(*m_task, PExtText, RelExt, 3, QStringLiteral("Синий"));
    add(*m_task, PExtText, RelExt, 13, QStringLiteral("ab"));
    add(*m_task, PExtText, RelExt, 11, QString());
    const TaskQuery q = TaskQueryText(*m_task, nullptr);
    // Only extra-data conditions: nothing narrows the query itself.
    QCOMPARE(q.sql,
             crlfLines({QStringLiteral("SELECT  T1.ID_Oper FROM "), QStringLiteral("fv_Oper T1 (NOLOCK)"),
                        QStringLiteral("WHERE"), QStringLiteral("1=1")}));
    // Parts are closed by </> and lines are parted by CR LF, with none after the last. Strings
    // stand without quotes here, unlike in the SQL: code 3 on the text gives "=Синий".
    QCOMPARE(q.ext.toString(), QStringLiteral("id_ExtData</>0</> IN (3,4)</>\r\n"
                                              "id_ExtData</>1</><>3</>\r\n"
                                              "id_ExtData</>0</>=Синий</>\r\n"
                                              "id_ExtData</>0</></>\r\n"
                                              "id_ExtData</>1</> IS NULL</>"));

    // Nothing in a value may end its line or its part of it.
    for (const QString& bad : {QStringLiteral("a</>1"), QStringLiteral("a\r\nX</>0</>=1</>")}) {
        // The earlier conditions are cleared so that the bad value is the only one left. The first
        // value holds the mark that closes a part, the second a line break followed by what would
        // read as a further line.
        m_task->ClearFilters();
        add(*m_task, PExtText, RelExt, 3, bad);
        QCOMPARE(refusal([&] { TaskQueryText(*m_task, nullptr); }),
                 QStringLiteral("В условии поиска по дополнительным данным значение «%1» содержит "
                                "недопустимые знаки")
                     .arg(bad));
    }
    m_task->ClearFilters();
    // For an object the value must be an id, so this one gets the message about ids and not the
    // one about forbidden characters.
    addObject(*m_task, ExtObj, RelExt, 3, QStringLiteral("3</>1"));
    QCOMPARE(refusal([&] { TaskQueryText(*m_task, nullptr); }),
             QStringLiteral("В условии поиска значение «3</>1» не является кодом объекта"));
}

void tst_QueryText::taskQuery() {
    add(*m_task, PCAName, RelCA, 13, QStringLiteral("ab"));
    QCOMPARE(TaskQueryText(*m_task, nullptr).sql,
             QStringLiteral("SELECT  T1.ID_Oper FROM \r\nfv_Oper T1 (NOLOCK)\r\n"
                            "LEFT JOIN fv_CA T5 (NOLOCK) ON T1.id_ContrAgent = T5.id_ContrAgent\r\n"
                            "WHERE\r\nISNULL(T5.Name,'') LIKE '%ab%'\r\n"));
    // Added to the same task, so the query now has two conditions in the order they were added.
    // AND ends the first line and nothing follows the last; the number needs no further join, as
    // its column is in T1.
    add(*m_task, PSumm, RelOper, 6, QStringLiteral("12,5"));
    const TaskQuery q = TaskQueryText(*m_task, nullptr);
    QVERIFY(
        q.sql.endsWith(QStringLiteral("WHERE\r\nISNULL(T5.Name,'') LIKE '%ab%' AND\r\nT1.Summ>=12.5\r\n")));
    // With no extra-data condition ext is null, not an empty text.
    QVERIFY(q.ext.isNull());
    // A line break in a value is the value's, not a place to join conditions.
    m_task->ClearFilters();
    add(*m_task, PComment, RelOper, 3, QStringLiteral("a\r\nb"));
    QVERIFY(TaskQueryText(*m_task, nullptr)
                .sql.endsWith(QStringLiteral("WHERE\r\nISNULL(T1.OpComment,'')='a\r\nb'\r\n")));
}

void tst_QueryText::relationsJoinedOnceParentsFirst() {
    // Two properties of one relation: its table once.
    add(*m_task, PCAName, RelCA, 13, QStringLiteral("ab"));
    // City and Name both come from T5, so one LEFT JOIN must do for the two conditions; a second
    // with the same alias would not be valid SQL.
    add(*m_task, PCity, RelCA, 3, QStringLiteral("Тверь"));
    QCOMPARE(TaskQueryText(*m_task, nullptr).sql.count(QStringLiteral("LEFT JOIN")), 1);

    // A relation two levels down comes after its parent, which no condition names; the object of such a
    // relation needs only its parent, whose link column it compares.
    m_task->ClearFilters();
    // The name is read from T6, whose join refers to T5, so T5 has to be joined before it.
    add(*m_task, PGroupName, RelGroup, 3, QStringLiteral("Опт"));
    addObject(*m_task, GroupObj, RelGroup, 19, QStringLiteral("2;3"));
    QCOMPARE(TaskQueryText(*m_task, nullptr).sql,
             crlfLines({QStringLiteral("SELECT  T1.ID_Oper FROM "), QStringLiteral("fv_Oper T1 (NOLOCK)"),
                        QStringLiteral("LEFT JOIN fv_CA T5 (NOLOCK) ON T1.id_ContrAgent = T5.id_ContrAgent"),
                        QStringLiteral("LEFT JOIN fv_CAGroup T6 (NOLOCK) ON T5.id_CAGroup = T6.id_CAGroup"),
                        QStringLiteral("WHERE"), QStringLiteral("ISNULL(T6.Name,'')='Опт' AND"),
                        QStringLiteral("T5.id_CAGroup IN (2,3)")}));
    m_task->ClearFilters();
    // Left alone, the object condition needs T5 for its id_CAGroup column but not T6, so the
    // second join disappears.
    addObject(*m_task, GroupObj, RelGroup, 3, QStringLiteral("2"));
    QCOMPARE(TaskQueryText(*m_task, nullptr).sql,
             crlfLines({QStringLiteral("SELECT  T1.ID_Oper FROM "), QStringLiteral("fv_Oper T1 (NOLOCK)"),
                        QStringLiteral("LEFT JOIN fv_CA T5 (NOLOCK) ON T1.id_ContrAgent = T5.id_ContrAgent"),
                        QStringLiteral("WHERE"), QStringLiteral("T5.id_CAGroup=2")}));
}

void tst_QueryText::drillDownAddsItsRelations() {
    add(*m_task, PSumm, RelOper, 5, QStringLiteral("0"));
    // A grouping column becomes a condition once it is given an operator and a value. Passed as
    // the third argument, it comes after the task's own conditions and brings in the joins of T5
    // and T6, which the condition on the sum alone would not need.
    UniverseFilterUnit2::TFltField node = GroupColumnRecord(*m_task, Value(PGroupName), Value(RelGroup));
    node.CondCode = Value(3);
    node.Par1 = QStringLiteral("Опт");
    QCOMPARE(TaskQueryText(*m_task, nullptr, {node}).sql,
             crlfLines({QStringLiteral("SELECT  T1.ID_Oper FROM "), QStringLiteral("fv_Oper T1 (NOLOCK)"),
                        QStringLiteral("LEFT JOIN fv_CA T5 (NOLOCK) ON T1.id_ContrAgent = T5.id_ContrAgent"),
                        QStringLiteral("LEFT JOIN fv_CAGroup T6 (NOLOCK) ON T5.id_CAGroup = T6.id_CAGroup"),
                        QStringLiteral("WHERE"), QStringLiteral("T1.Summ>0 AND"),
                        QStringLiteral("ISNULL(T6.Name,'')='Опт'")}));
}

// A search with general conditions and two additional sets: each set's query holds its own conditions and
// then the general ones; the extra data goes as lines beside its query.
void tst_QueryText::additionalSets() {
    // Each set is a separate task with its own list of conditions, and all of them are loaded over
    // the one connection of this test.
    std::unique_ptr<TTaskMasterClass> general = loaded();
    add(*general, PDate, RelOper, 9, QStringLiteral("45352"), QStringLiteral("45382"));
    add(*general, PLineSumm, RelLine, 5, QStringLiteral("100"));
    std::unique_ptr<TTaskMasterClass> set0 = loaded();
    add(*set0, PCAName, RelCA, 13, QStringLiteral("ab"));
    std::unique_ptr<TTaskMasterClass> set1 = loaded();
    add(*set1, PSumm, RelOper, 6, QStringLiteral("1000"));
    addObject(*set1, ExtObj, RelExt, 19, QStringLiteral("3;4"));
    add(*set1, PExtText, RelExt, 3, QStringLiteral("Синий"));

    // The expected tail of each query below. The blank before EXISTS stays here because the
    // subquery is not the first condition after WHERE.
    const QString generalWhere = QStringLiteral(
        "T1.OperDate BETWEEN '2024.03.01' AND '2024.03.31 23:59:59' AND\r\n"
        " EXISTS(SELECT * FROM fv_BJLine T7 (NOLOCK) WHERE T1.ID_Oper = T7.ID_Oper AND T7.Summ>100)\r\n");
    const TaskQuery q0 = TaskQueryText(*set0, general.get());
    QCOMPARE(q0.sql, QStringLiteral("SELECT  T1.ID_Oper FROM \r\n"
                                    "fv_Oper T1 (NOLOCK)\r\n"
                                    "LEFT JOIN fv_CA T5 (NOLOCK) ON T1.id_ContrAgent = T5.id_ContrAgent\r\n"
                                    "WHERE\r\n"
                                    "ISNULL(T5.Name,'') LIKE '%ab%' AND\r\n") +
                         generalWhere);
    QVERIFY(q0.ext.isNull());
    // The two extra-data conditions leave no trace in the SQL: no join and no WHERE line, only the
    // sum followed by the general conditions.
    const TaskQuery q1 = TaskQueryText(*set1, general.get());
    QCOMPARE(q1.sql, QStringLiteral("SELECT  T1.ID_Oper FROM \r\n"
                                    "fv_Oper T1 (NOLOCK)\r\n"
                                    "WHERE\r\n"
                                    "T1.Summ>=1000 AND\r\n") +
                         generalWhere);
    // Only the set's own extra data appears here, since the general task has no such conditions.
    QCOMPARE(q1.ext.toString(),
             QStringLiteral("id_ExtData</>0</> IN (3,4)</>\r\nid_ExtData</>0</>=Синий</>"));
    // The general task alone, when there is no additional set.
    QCOMPARE(TaskQueryText(*general, general.get()).sql,
             QStringLiteral("SELECT  T1.ID_Oper FROM \r\nfv_Oper T1 (NOLOCK)\r\nWHERE\r\n") + generalWhere);
}

// The general task has a condition, but it does not stand in for the set's own: a set without
// conditions is refused instead of giving a query on the general ones alone.
void tst_QueryText::noConditions() {
    std::unique_ptr<TTaskMasterClass> general = loaded();
    add(*general, PSumm, RelOper, 5, QStringLiteral("1"));
    QCOMPARE(refusal([&] { TaskQueryText(*m_task, general.get()); }),
             QStringLiteral("Не заданы условия поиска\r\nВведены не все данные"));
}

// The last argument of AggregateRecord picks the function: 0 gives SUM, 1 AVG, 2 COUNT, 3 MAX and
// 4 MIN. Results are named F0, F1 and so on by their place in the list. Grouping columns come
// first in SELECT, so ORDER BY can name them by number; without grouping columns both GROUP BY and
// ORDER BY are left out. A null property in GroupColumnRecord stands for the relation's NameField,
// so relation 6 gives T6.Name.
void tst_QueryText::groupingQueries() {
    // The task only supplies relations and properties here. It has no conditions, and none are
    // needed: the operations are narrowed by the join with #Tmp2 and not by a WHERE part.
    const TTaskMasterClass& g = *m_task;
    // Two levels with a sum and a count.
    QCOMPARE(BuildTreeQuery(g,
                            {GroupColumnRecord(g, Value(PCAName), Value(RelCA)),
                             GroupColumnRecord(g, Value(PGroupName), Value(RelGroup))},
                            {AggregateRecord(g, Value(PSumm), Value(RelOper), 0),
                             AggregateRecord(g, Value(PNum), Value(RelOper), 2)}),
             crlfLines({QStringLiteral("SELECT"), QStringLiteral(" T5.Name, "), QStringLiteral(" T6.Name, "),
                        QStringLiteral("F0=SUM(T1.Summ), "), QStringLiteral("F1=COUNT(T1.OperNum)"),
                        QStringLiteral("FROM"), QStringLiteral("fv_Oper T1 (NOLOCK)"),
                        QStringLiteral("LEFT JOIN fv_CA T5 (NOLOCK) ON T1.id_ContrAgent = T5.id_ContrAgent"),
                        QStringLiteral("LEFT JOIN fv_CAGroup T6 (NOLOCK) ON T5.id_CAGroup = T6.id_CAGroup"),
                        Tmp2Join, QStringLiteral("GROUP BY"), QStringLiteral(" T5.Name, "),
                        QStringLiteral(" T6.Name"), QStringLiteral("ORDER BY"), QStringLiteral("1, "),
                        QStringLiteral("2")}));
    // No grouping row, one aggregate of the root.
    QCOMPARE(BuildTreeQuery(g, {}, {AggregateRecord(g, Value(PSumm), Value(RelOper), 0)}),
             crlfLines({QStringLiteral("SELECT"), QStringLiteral("F0=SUM(T1.Summ)"), QStringLiteral("FROM"),
                        QStringLiteral("fv_Oper T1 (NOLOCK)"), Tmp2Join}));
    // By an object's name two levels down, with the maximum of a relation no grouping names: every
    // relation the text reads is joined, parents first.
    QCOMPARE(BuildTreeQuery(g, {GroupColumnRecord(g, Value(), Value(RelGroup))},
                            {AggregateRecord(g, Value(PCAName), Value(RelRepr), 3),
                             AggregateRecord(g, Value(PSumm), Value(RelOper), 1),
                             AggregateRecord(g, Value(PNum), Value(RelOper), 4)}),
             crlfLines({QStringLiteral("SELECT"), QStringLiteral(" T6.Name, "),
                        QStringLiteral("F0=MAX(T9.Name), "), QStringLiteral("F1=AVG(T1.Summ), "),
                        QStringLiteral("F2=MIN(T1.OperNum)"), QStringLiteral("FROM"),
                        QStringLiteral("fv_Oper T1 (NOLOCK)"),
                        QStringLiteral("LEFT JOIN fv_CA T5 (NOLOCK) ON T1.id_ContrAgent = T5.id_ContrAgent"),
                        QStringLiteral("LEFT JOIN fv_CAGroup T6 (NOLOCK) ON T5.id_CAGroup = T6.id_CAGroup"),
                        QStringLiteral("LEFT JOIN fv_CA T9 (NOLOCK) ON T1.id_Repr = T9.id_ContrAgent"),
                        Tmp2Join, QStringLiteral("GROUP BY"), QStringLiteral(" T6.Name"),
                        QStringLiteral("ORDER BY"), QStringLiteral("1")}));
}

RAVEL_TEST_GUILESS_MAIN(tst_QueryText)

} // namespace tst_querytext

#include "tst_querytext.moc"
