/*
 * Checks which rows a text condition such as "id > 2 AND id <= 4" lets through, both when
 * FilterExpression is asked directly and when a ClientDataSet filters its view by the same text. A
 * text is parsed against a packet's fields, then put to single rows or to a list of row numbers,
 * and the result is compared with ids written out by hand or with the answers matches() gives on
 * whole rows. The tests that generate hundreds of rows use the second kind of reference, so they
 * rest on the hand-written table of matches_data(): a wrong rule there would be repeated in their
 * expected lists.
 */
#include "DataSetFixtures.h"
#include "platform/data/FilterExpression.h"
#include "tests/support/TestMain.h"

#include <QtTest>
#include <functional>

namespace tst_filterexpr {

using namespace ravel;
using namespace ravel::test;

// QtTest runs the private slots in declaration order, and a slot with a "_data" twin once for each
// row of the twin's table. The slots share no members: each builds its own packet or dataset, so
// one may change its rows freely.
class TestFilterExpr : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matches_data();
    void matches();
    void malformed_data();
    void malformed();
    void gridFilterThroughDataSet();
    void repeatedTextsInOnePass();
    void nullsBesideNamesThroughDataSet_data();
    void nullsBesideNamesThroughDataSet();
    void pickFollowsTheDataSetThroughChanges();
    void parsedTextFollowsTheFields();
};

// The lists are in table order, and matches() compares order as well as content. A comparison with
// Null is false whichever operator is used, so row 4 is in neither the Active = TRUE nor the
// Active = FALSE list, and row 6 is missing from both Name = and Name <>.
void TestFilterExpr::matches_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected"); // ids of the ledger rows that pass

    // 1 apple, 2 Banana, 3 cherry, 4 Апельсин, 5 it's, 6 Null name; see ledgerPacket().
    QTest::newRow("bracketed equality") << "[Name] = 'apple'" << QList<int>{1};
    QTest::newRow("texts compare with case") << "Name = 'APPLE'" << QList<int>{};
    QTest::newRow("UPPER") << "UPPER(Name) = 'APPLE'" << QList<int>{1};
    QTest::newRow("LOWER") << "LOWER([Name]) = 'banana'" << QList<int>{2};
    QTest::newRow("UPPER, the text first") << "'APPLE' = UPPER(Name)" << QList<int>{1};
    QTest::newRow("UPPER unequal skips Null") << "UPPER(Name) <> 'APPLE'" << QList<int>{2, 3, 4, 5};
    QTest::newRow("UPPER against a text with small letters") << "UPPER(Name) = 'Apple'" << QList<int>{};
    QTest::newRow("UPPER Cyrillic") << "UPPER(Name) = 'АПЕЛЬСИН'" << QList<int>{4};
    // Upper-cased, the names are APPLE, BANANA, CHERRY and so on. BANANA is longer than 'B' and
    // sorts after it, and Cyrillic letters come after the Latin ones, so just row 1 passes.
    QTest::newRow("UPPER ordered") << "UPPER(Name) < 'B'" << QList<int>{1};
    // Order goes by character code, where capitals precede small letters: "Banana" is below 'b'
    // because 'B' is, while "cherry" is not. An ordering that ignored case would drop row 2.
    QTest::newRow("texts ordered with case") << "Name < 'b'" << QList<int>{1, 2};
    QTest::newRow("field names without case") << "name = 'apple'" << QList<int>{1};
    QTest::newRow("keywords without case") << "id > 1 and id < 3" << QList<int>{2};
    QTest::newRow("extra blanks") << "  [Name]  =  'apple'  " << QList<int>{1};
    QTest::newRow("not equal skips Null") << "Name <> 'apple'" << QList<int>{2, 3, 4, 5};
    QTest::newRow("range") << "id > 2 AND id <= 4" << QList<int>{3, 4};
    QTest::newRow("or") << "id < 3 OR id >= 6" << QList<int>{1, 2, 6};
    QTest::newRow("and binds tighter than or") << "id = 1 OR id = 2 AND Active = TRUE" << QList<int>{1};
    // Without the parentheses AND would bind first and row 1 would pass too, through id = 1 alone.
    QTest::newRow("parentheses") << "(id = 1 OR id = 2) AND Active = FALSE" << QList<int>{2};
    QTest::newRow("not") << "NOT (id < 5)" << QList<int>{5, 6};
    QTest::newRow("constant first") << "3 < id" << QList<int>{4, 5, 6};
    QTest::newRow("like contains") << "Name LIKE '%an%'" << QList<int>{2};
    QTest::newRow("like prefix") << "Name LIKE 'a%'" << QList<int>{1};
    QTest::newRow("like suffix") << "Name LIKE '%y'" << QList<int>{3};
    QTest::newRow("like underscore") << "Name LIKE 'c_erry'" << QList<int>{3};
    // The parts must occur in the order written: "cherry" has an 'e' with an 'r' behind it, while
    // "apple" has an 'e' and no 'r'.
    QTest::newRow("like two wildcards") << "Name LIKE '%e%r%'" << QList<int>{3};
    QTest::newRow("like without wildcard") << "Name LIKE 'apple'" << QList<int>{1};
    QTest::newRow("upper like") << "UPPER(Name) LIKE '%AN%'" << QList<int>{2};
    QTest::newRow("upper like lower-case pattern") << "UPPER(Name) LIKE '%an%'" << QList<int>{};
    QTest::newRow("upper like Cyrillic") << "UPPER(Name) LIKE '%АПЕЛЬ%'" << QList<int>{4};
    // Row 4 passes because its first letter is the Cyrillic А, not the Latin one. Row 6 stays out:
    // NOT LIKE on a Null is false, unlike NOT put before a whole condition.
    QTest::newRow("not like") << "Name NOT LIKE '%a%'" << QList<int>{3, 4, 5};
    QTest::newRow("grid containment text")
        << "Name LIKE '%APP%' OR Name='APP' OR UPPER(Name) LIKE '%APP%' OR UPPER(Name)='APP'"
        << QList<int>{1};
    QTest::newRow("quote escape") << "Name = 'it''s'" << QList<int>{5};
    QTest::newRow("in numbers") << "id IN (1, 3, 5)" << QList<int>{1, 3, 5};
    QTest::newRow("in texts") << "Name IN ('apple','cherry')" << QList<int>{1, 3};
    QTest::newRow("not in") << "id NOT IN (1,2)" << QList<int>{3, 4, 5, 6};
    // NOT turns round a plain true or false. For the Null name of row 6 both equalities are false,
    // so the negation is true and the row passes, although Name <> 'apple' would refuse it.
    QTest::newRow("grid not in") << " NOT ( ([Name] = 'apple' OR [Name] = 'it''s')) "
                                 << QList<int>{2, 3, 4, 6};
    QTest::newRow("is null") << "Name IS NULL" << QList<int>{6};
    QTest::newRow("is not null") << "[Amount] IS NOT NULL" << QList<int>{1, 2, 4, 5, 6};
    QTest::newRow("always") << "1=1" << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("never") << "1=0" << QList<int>{};
    QTest::newRow("boolean equality") << "Active = TRUE" << QList<int>{1, 3, 6};
    QTest::newRow("boolean alone") << "Active" << QList<int>{1, 3, 6};
    QTest::newRow("boolean false") << "Active = FALSE" << QList<int>{2, 5};
    // A date without a time stands for 00:00 of that day, so equality finds just a row stored at
    // midnight, and a whole day has to be asked for as a range, as in the next row.
    QTest::newRow("date equality is midnight") << "Dt = '15.01.2024'" << QList<int>{1};
    QTest::newRow("date range") << "Dt >= '15.01.2024' AND Dt < '01.03.2024'" << QList<int>{1, 2, 5};
    QTest::newRow("date and time") << "Dt > '15.01.2024 12:00:00'" << QList<int>{2, 5, 6};
    QTest::newRow("float band, ends included") << "(Price>=1.995 AND Price<=2.005)" << QList<int>{1, 2, 3};
    QTest::newRow("float greater") << "Price > 2.005" << QList<int>{4};
    QTest::newRow("negative number") << "Price > -2" << QList<int>{1, 2, 3, 4, 6};
    QTest::newRow("currency against number") << "Amount > 0" << QList<int>{1, 4, 6};
    // 0.05 has no exact binary form, so this equality holds only if the amount and the constant
    // meet as the same decimal value.
    QTest::newRow("currency exact") << "Amount = 0.05" << QList<int>{6};
    QTest::newRow("currency negative") << "Amount < -2.5" << QList<int>{2};
    // A quoted constant is read as the type of the field it is compared with, here the integer 3.
    QTest::newRow("text into integer") << "id = '3'" << QList<int>{3};
    // The fraction must survive the comparison with an integer field: cut down to 2, the condition
    // would lose row 2.
    QTest::newRow("integer against fraction") << "id < 2.5" << QList<int>{1, 2};
    QTest::newRow("empty text") << "" << QList<int>{1, 2, 3, 4, 5, 6};
    // Conditions over constants alone are answered once; beside a field's they leave its answer or decide.
    QTest::newRow("always and a condition") << "(1=1) AND Name LIKE 'a%'" << QList<int>{1};
    QTest::newRow("a condition and always") << "Active AND (1=1)" << QList<int>{1, 3, 6};
    QTest::newRow("never or a condition") << "1=0 OR id = 2" << QList<int>{2};
    QTest::newRow("a condition or always") << "Name = 'apple' OR 1=1" << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("a condition and never") << "Name = 'apple' AND 'a'='b'" << QList<int>{};
    QTest::newRow("not never") << "NOT (1=0)" << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("true alone") << "TRUE" << QList<int>{1, 2, 3, 4, 5, 6};
    // NULL = NULL is false like other comparisons with Null, so the OR is left to id = 1. Were it
    // true, all six rows would pass.
    QTest::newRow("Null constant") << "NULL = NULL OR id = 1" << QList<int>{1};
    // A flag against a number, as the filter strip writes it: 0 false, anything else true; Null neither.
    QTest::newRow("ticked against a number") << "Active<>0" << QList<int>{1, 3, 6};
    QTest::newRow("unticked against a number") << "Active=0" << QList<int>{2, 5};
    // The time of day in seconds from midnight, whatever the day; a row without a date has none.
    QTest::newRow("time of day from") << "TIMEOFDAY(Dt)>=37800" << QList<int>{2, 5};
    // 86340 is 23:59:00 and 86400 the length of the day, so the half-open range covers the last
    // minute with its fractions of a second.
    QTest::newRow("time of day within a minute")
        << "TIMEOFDAY(Dt)>=86340 AND TIMEOFDAY(Dt)<86400" << QList<int>{5};
    // The opposite of the minute from 0 up to 60. Rows 1 and 6 have times inside that minute, and
    // a row without a date fails both halves instead of counting as outside.
    QTest::newRow("time of day outside a minute")
        << "(TIMEOFDAY(Dt)<0 OR TIMEOFDAY(Dt)>=60)" << QList<int>{2, 5};
}

void TestFilterExpr::matches() {
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    const DataPacket p = ledgerPacket();
    // Field names are resolved against p.fields here, so the expression may be put only to rows
    // laid out in that field order.
    const auto expr = FilterExpression::parse(text, p.fields);
    QList<int> got;
    for (qsizetype i = 0; i < p.rows.size(); ++i) {
        const Row row = p.rows[i];
        const bool matched = expr->matches(row);
        // A table row read in place answers as the same row given whole.
        QCOMPARE(expr->matches(p.rows, i), matched);
        if (matched)
            got << static_cast<int>(row[0].toInt());
    }
    QCOMPARE(got, expected);
    // The rows picked from a list, as a dataset filters its view, are the same rows.
    QVector<int> all;
    for (int i = 0; i < p.rows.size(); ++i)
        all << i;
    QVector<int> picked;
    // select() takes and returns row numbers, not ids, which is why the ids are looked up
    // afterwards. The picked rows must keep the order of the list they came from.
    expr->select(p.rows, all, picked);
    QList<int> pickedIds;
    for (int i : picked)
        pickedIds << static_cast<int>(p.rows.value(i, 0).toInt());
    QCOMPARE(pickedIds, expected);
}

// Positions in the messages count from 1, and the end of the text is its length plus one: "Name =
// " has 7 characters, so the missing operand is reported at 8.
void TestFilterExpr::malformed_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // a part of the error text

    QTest::newRow("missing operand") << "Name = "
                                     << "unexpected end of text at position 8";
    // For a bracket or a quote left open the position is that of the opening sign, not the end of
    // the text where the search for its partner gave up.
    QTest::newRow("missing bracket") << "[Name = 'x'"
                                     << "missing ']' at position 1";
    QTest::newRow("unterminated text") << "Name = 'abc"
                                       << "unterminated text at position 8";
    QTest::newRow("unknown field") << "Nope = 1"
                                   << "Поле «Nope» не найдено";
    QTest::newRow("unknown bracketed field") << "[id] = 1 OR [Sum] > 2"
                                             << "Поле «Sum» не найдено";
    QTest::newRow("dangling AND") << "id > 1 AND"
                                  << "unexpected end of text at position 11";
    QTest::newRow("unclosed parenthesis") << "(id > 1"
                                          << "position 8";
    QTest::newRow("IN without list") << "id IN 1"
                                     << "expected '(' instead of '1' at position 7";
    QTest::newRow("LIKE without text") << "Name LIKE 5"
                                       << "LIKE needs a quoted pattern at position 11";
    // A constant is converted to its field's type while the text is parsed, so a bad date or
    // number is refused before any row is read.
    QTest::newRow("bad date") << "Dt = 'not a date'"
                              << "'not a date' is not a date";
    QTest::newRow("bad number for numeric field") << "Price = 'x'"
                                                  << "'x' is not a number";
    QTest::newRow("two operands") << "id = 1 2"
                                  << "unexpected '2' at position 8";
    // A boolean field may stand alone as a condition, as "Active" does in matches_data(); a text
    // field may not.
    QTest::newRow("text field alone") << "Name"
                                      << "comparison expected after field 'Name'";
    QTest::newRow("stray character") << "id # 1"
                                     << "unexpected '#' at position 4";
    QTest::newRow("IS without NULL") << "Name IS 'x'"
                                     << "expected NULL";
}

void TestFilterExpr::malformed() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        // The result is not needed: parse() has to throw, and QFAIL is reached only if it returns.
        FilterExpression::parse(text, ledgerPacket().fields);
        QFAIL("parsed");
    } catch (const DataSetError& e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

// The text a grid's title filter builds, run through the dataset, with the numeric half-kopeck band.
void TestFilterExpr::gridFilterThroughDataSet() {
    ClientDataSet ds;
    ds.setData(ledgerPacket());
    // Active holds for rows 1, 3 and 6 and the price band for 1, 2 and 3, which leaves 1 and 3.
    ds.setFilter(QStringLiteral(" [Active] = TRUE AND (Price>=1.995 AND Price<=2.005) "));
    QCOMPARE(ds.recordCount(), 6); // not filtered yet
    ds.setFiltered(true);
    QCOMPARE(ids(ds), QList<int>({1, 3}));
    // Filtering is still on, so the new text takes effect at once, without another setFiltered().
    ds.setFilter(QStringLiteral("1=1"));
    QCOMPARE(ds.recordCount(), 6);
}

RAVEL_TEST_GUILESS_MAIN(TestFilterExpr)
// Picking rows, a pattern is tried once per pooled text: rows sharing a name share the answer, a row whose
// text is not in the list is left out, and a name stored after one pick is judged afresh in the next.
void TestFilterExpr::repeatedTextsInOnePass() {
    DataPacket p = ledgerPacket();
    // The 300 rows share two names, and both satisfy the condition below: "Апельсин" through ПЕЛ
    // and "Banana" through NAN.
    for (int i = 0; i < 300; ++i)
        p.rows.append(Row{Value(100 + i), Value(QString::fromUtf8(i % 3 ? "Апельсин" : "Banana")), Value(),
                          Value(), Value(), Value()});
    const auto expr = FilterExpression::parse(
        QStringLiteral("UPPER(Name) LIKE '%ПЕЛ%' OR UPPER(Name) LIKE '%NAN%' OR Name LIKE 'ch%'"), p.fields);
    // The packet is captured by reference, so each call reads the names as they stand then. Row 9
    // is the appended row with i = 3, a "Banana": it would pass, so its absence shows that
    // select() keeps to the list.
    const auto passing = [&] {
        QVector<int> from;
        for (int i = 0; i < p.rows.size(); ++i)
            if (i != 9)
                from << i;
        QVector<int> picked;
        expr->select(p.rows, from, picked);
        return QList<qsizetype>(picked.cbegin(), picked.cend());
    };
    QList<qsizetype> expected;
    for (qsizetype i = 0; i < p.rows.size(); ++i)
        if (i != 9 && expr->matches(p.rows[i]))
            expected << i;
    // Three ledger rows pass (Banana, cherry, Апельсин) and all 300 appended ones, less row 9:
    // 302.
    QCOMPARE(expected.size(), 3 + 300 - 1);
    QCOMPARE(passing(), expected);

    // Rows 7 and 8 both held "Апельсин" and passed. The first gets another name that passes
    // through 'ch%', the second one that fails, so the count drops by exactly one.
    p.rows.setValue(7, 1, Value(QStringLiteral("cherry pie")));
    p.rows.setValue(8, 1, Value(QStringLiteral("groats")));
    const QList<qsizetype> after = passing();
    QVERIFY(after.contains(7));
    QVERIFY(!after.contains(8));
    QCOMPARE(after.size(), expected.size() - 1);
}

void TestFilterExpr::nullsBesideNamesThroughDataSet_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("a name") << "Name LIKE 'app%'";
    QTest::newRow("the Nulls") << "Name IS NULL";
    QTest::newRow("grid containment text")
        << "Name LIKE '%AN%' OR Name='AN' OR UPPER(Name) LIKE '%AN%' OR UPPER(Name)='AN'";
}

// A dataset's text column as it stands after a load, most rows filled and every fifth Null: a Null row
// keeps its own answer, not that of the name whose pool id its empty slot holds. Would catch a pick that
// reads a Null row's slot as a name.
void TestFilterExpr::nullsBesideNamesThroughDataSet() {
    QFETCH(QString, text);
    DataPacket p = ledgerPacket();
    // Of the 300 rows 60 are Null, 120 "Banana" and 120 "apple". With the ledger's own rows "Name
    // IS NULL" keeps 61 and each of the other two texts 121.
    for (int i = 0; i < 300; ++i)
        p.rows.append(Row{Value(100 + i), i % 5 == 0 ? Value() : Value(i % 2 ? "Banana" : "apple"), Value(),
                          Value(), Value(), Value()});
    const auto expr = FilterExpression::parse(text, p.fields);
    QList<int> expected;
    for (qsizetype i = 0; i < p.rows.size(); ++i)
        if (expr->matches(p.rows[i]))
            expected << static_cast<int>(p.rows.value(i, 0).toInt());
    ClientDataSet ds;
    ds.setData(p);
    ds.setFilter(text);
    ds.setFiltered(true);
    // These two checks keep the comparison from holding trivially: a text that kept nothing, or
    // everything, would say little about the Null rows.
    QVERIFY(!expected.isEmpty());
    QVERIFY(expected.size() < p.rows.size());
    QCOMPARE(ids(ds), expected);
}

// A dataset's pick of the rows by one text column goes straight along the table while its live rows are
// the table's own in arrival order (from the first row or a later one), by the rows' numbers once an insert
// has put one among them, and the index sorts what it kept. After every change the visible rows are those
// a loop over the unfiltered view keeps, each row judged whole; the conditions mix Nulls, names that differ
// in case (Cyrillic included), LIKE patterns and a grid's containment text, alone and beside another field.
void TestFilterExpr::pickFollowsTheDataSetThroughChanges() {
    constexpr int Rows = 1000;
    DataPacket p;
    p.fields = {{QStringLiteral("id"), FieldType::Integer, 0, FieldKey},
                {QStringLiteral("Name"), FieldType::String, 50, 0},
                {QStringLiteral("Kind"), FieldType::Integer, 0, 0}};
    // Row 1 gets "КОНТРАГЕНТ 7", row 2 "Ёлка 14", row 3 "Контрагент 21", row 5 Null. The number
    // runs through 150 values, so over 1000 rows the same names come back and pooled texts are
    // shared.
    const auto name = [](int i) -> Value {
        if (i % 5 == 0)
            return Value();
        const int n = i * 7 % 150;
        if (i % 3 == 1)
            return Value(QStringLiteral("КОНТРАГЕНТ %1").arg(n));
        if (i % 11 == 2)
            return Value(QStringLiteral("Ёлка %1").arg(n));
        return Value(QStringLiteral("Контрагент %1").arg(n));
    };
    for (int i = 0; i < Rows; ++i)
        p.rows.append({Value(i), name(i), Value(i % 4)});
    // arg() replaces all four %1 at once, and the percent signs around them stay as wildcards:
    // "ЁЛКА" gives Name LIKE '%ЁЛКА%' OR Name='ЁЛКА' and the same pair over UPPER(Name).
    const auto contains = [](const char* x) {
        const QString t = QString::fromUtf8(x);
        return QStringLiteral("Name LIKE '%%1%' OR Name='%1' OR UPPER(Name) LIKE '%%1%' OR UPPER(Name)='%1'")
            .arg(t);
    };
    // One of these, NOT LIKE '%3%' OR UPPER(Name) LIKE '%3%', is true for every name there is and
    // false for Null, so it separates the Null rows from all others.
    const QStringList texts{contains("КОНТРАГЕНТ 12"),
                            contains("ЁЛКА"),
                            QStringLiteral("UPPER(Name) = 'КОНТРАГЕНТ 14'"),
                            QStringLiteral("Name LIKE 'Контрагент 1%'"),
                            QStringLiteral("Name LIKE '%агент _4'"),
                            QStringLiteral("Name NOT LIKE '%1%'"),
                            QStringLiteral("Name IS NULL"),
                            QStringLiteral("Name = 'КОНТРАГЕНТ 7' OR Name IS NULL"),
                            QStringLiteral("Name LIKE 'Ёлка%' OR UPPER(Name) LIKE '%КОНТРАГЕНТ 3%'"),
                            QStringLiteral("Name NOT LIKE '%3%' OR UPPER(Name) LIKE '%3%'"),
                            QStringLiteral("(") + contains("КОНТРАГЕНТ 1") +
                                QStringLiteral(") AND Kind = 2")};
    ClientDataSet ds;
    ds.setData(p);
    // Taken before the first change, so that a later step can return to the rows as loaded.
    const ClientDataSet::RowsMark asRead = ds.markRows();
    // Stays empty until the last step, which sets it to the same test it gives the dataset;
    // check() then demands both the text and this test.
    std::function<bool(int)> recordPasses;
    // The filter goes off first, so that the reference is gathered from the full view, in its
    // current index order. The ids are compared as ordered lists, which makes a pick with the
    // right rows in the wrong order fail too.
    const auto check = [&](const char* step) {
        ds.setFiltered(false);
        QVector<Row> shown;
        for (int v = 0; v < ds.visibleRowCount(); ++v)
            shown.append({ds.valueAt(v, 0), ds.valueAt(v, 1), ds.valueAt(v, 2)});
        for (const QString& text : texts) {
            const auto expr = FilterExpression::parse(text, p.fields);
            QList<int> expected;
            for (const Row& row : shown)
                if (expr->matches(row) && (!recordPasses || recordPasses(static_cast<int>(row[0].toInt()))))
                    expected << static_cast<int>(row[0].toInt());
            ds.setFilter(text);
            ds.setFiltered(true);
            QVERIFY2(ids(ds) == expected,
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(step), text)));
            ds.setFiltered(false);
        }
    };
    // The steps build on each other: each starts from the rows, the index and the current record
    // the previous ones left, so moving one changes what the later ones test.
    const QVector<std::pair<const char*, std::function<void()>>> steps{
        {"as read", [] {}},
        {"sorted by name, down",
         [&] {
             // The names repeat and many are Null, so id follows as a second key to settle the
             // order among equals.
             ds.addIndex(QStringLiteral("names"), QStringLiteral("Name;id"), QStringLiteral("Name"));
             ds.setIndexName(QStringLiteral("names"));
         }},
        {"unsorted", [&] { ds.setIndexName(QString()); }},
        {"the first row deleted",
         [&] {
             ds.setRecNo(1);
             ds.deleteRecord();
         }},
        {"a row in the middle deleted",
         [&] {
             ds.setRecNo(500);
             ds.deleteRecord();
         }},
        {"a row appended",
         [&] {
             ds.append();
             ds.field(0)->setValue(5000);
             // In small letters this name is found by the containment text only through its UPPER
             // parts.
             ds.field(1)->setValue(QStringLiteral("контрагент 12"));
             ds.post();
         }},
        {"a row inserted among the others",
         [&] {
             ds.setRecNo(300);
             ds.insert();
             ds.field(0)->setValue(5001);
             // One name that meets several of the texts: it begins with Ёлка and contains
             // КОНТРАГЕНТ 12.
             ds.field(1)->setValue(QStringLiteral("Ёлка КОНТРАГЕНТ 120"));
             ds.post();
         }},
        {"an insert cancelled",
         [&] {
             ds.setRecNo(400);
             ds.insert();
             ds.field(0)->setValue(5002);
             ds.cancel();
         }},
        {"the changes cancelled", [&] { ds.cancelUpdates(); }},
        {"filtered, then a kept row renamed",
         [&] {
             // The filter is on while the rows change, and neither new value satisfies it. The
             // record count is read after the first post, so the second edit goes to the last row
             // of the view as it is by then.
             ds.setFilter(contains("КОНТРАГЕНТ 12"));
             ds.setFiltered(true);
             ds.first();
             ds.edit();
             ds.field(1)->setValue(QStringLiteral("другой"));
             ds.post();
             ds.setRecNo(ds.recordCount());
             ds.edit();
             ds.field(1)->setValue(Value());
             ds.post();
         }},
        {"a name being edited",
         [&] {
             // There is no post here: check() begins while the edit is still open.
             ds.setRecNo(20);
             ds.edit();
             ds.field(1)->setValue(QStringLiteral("ёлка 12"));
         }},
        {"a row of a new name deleted",
         [&] {
             ds.append();
             ds.field(0)->setValue(5003);
             ds.field(1)->setValue(QStringLiteral("КОНТРАГЕНТ 12 новый"));
             ds.post();
             ds.setRecNo(2);
             ds.deleteRecord();
         }},
        {"the rows as read put back", [&] { ds.restoreRows(asRead); }},
        {"an own test beside the text",
         [&] {
             // The test is given twice, as a function of the id for the expected list and as the
             // dataset's own handler, and the two must stay the same rule.
             recordPasses = [](int id) { return id % 3 != 0; };
             ds.onFilterRecord = [](ClientDataSet& d) { return d.field(0)->value().toInt() % 3 != 0; };
         }},
    };
    for (const auto& [step, change] : steps) {
        change();
        check(step);
    }
}

// A filter text read again after the fields changed is read for the new fields: the same words find the
// field where it now stands and compare a number column as numbers.
void TestFilterExpr::parsedTextFollowsTheFields() {
    // As text, '5' equals "5" but not "05", so just row 1 passes here; as integers, in the packet
    // "numbers" below, both rows with 5 pass.
    DataPacket texts;
    texts.fields = {{QStringLiteral("id"), FieldType::Integer, 0, FieldKey},
                    {QStringLiteral("Code"), FieldType::String, 10, 0}};
    texts.rows = {{Value(1), Value(QStringLiteral("5"))},
                  {Value(2), Value(QStringLiteral("05"))},
                  {Value(3), Value(QStringLiteral("7"))}};
    DataPacket swapped;
    swapped.fields = {texts.fields[1], texts.fields[0]};
    swapped.rows = {{Value(QStringLiteral("7")), Value(1)},
                    {Value(QStringLiteral("5")), Value(2)},
                    {Value(QStringLiteral("05")), Value(3)}};
    DataPacket numbers = texts;
    numbers.fields[1].type = FieldType::Integer;
    numbers.rows = {{Value(1), Value(5)}, {Value(2), Value(5)}, {Value(3), Value(7)}};
    ClientDataSet ds;
    ds.setData(texts);
    ds.setFilter(QStringLiteral("Code = '5'"));
    ds.setFiltered(true);
    QCOMPARE(ids(ds), QList<int>({1}));
    // New data leaves the filter text and its switch in place. Code now stands first: an
    // expression still reading the second column would look at the ids.
    ds.setData(swapped);
    QCOMPARE(ids(ds), QList<int>({2}));
    ds.setData(numbers);
    QCOMPARE(ids(ds), QList<int>({1, 2}));
    // Another text is set in between, so the return to Code = '5' has the same words read once
    // more, now for an integer field.
    ds.setFilter(QStringLiteral("Code > '5'"));
    QCOMPARE(ids(ds), QList<int>({3}));
    ds.setFilter(QStringLiteral("Code = '5'"));
    QCOMPARE(ids(ds), QList<int>({1, 2}));
    // Back to the text column with the words unchanged: a result kept from the integer reading
    // would give 1 and 2 here.
    ds.setData(texts);
    QCOMPARE(ids(ds), QList<int>({1}));
}

} // namespace tst_filterexpr

#include "tst_filterexpr.moc"
