#include "DataSetFixtures.h"
#include "platform/data/FilterExpression.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_filterexpr {

using namespace ravel;
using namespace ravel::test;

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
};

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
    QTest::newRow("UPPER ordered") << "UPPER(Name) < 'B'" << QList<int>{1};
    QTest::newRow("texts ordered with case") << "Name < 'b'" << QList<int>{1, 2};
    QTest::newRow("field names without case") << "name = 'apple'" << QList<int>{1};
    QTest::newRow("keywords without case") << "id > 1 and id < 3" << QList<int>{2};
    QTest::newRow("extra blanks") << "  [Name]  =  'apple'  " << QList<int>{1};
    QTest::newRow("not equal skips Null") << "Name <> 'apple'" << QList<int>{2, 3, 4, 5};
    QTest::newRow("range") << "id > 2 AND id <= 4" << QList<int>{3, 4};
    QTest::newRow("or") << "id < 3 OR id >= 6" << QList<int>{1, 2, 6};
    QTest::newRow("and binds tighter than or") << "id = 1 OR id = 2 AND Active = TRUE" << QList<int>{1};
    QTest::newRow("parentheses") << "(id = 1 OR id = 2) AND Active = FALSE" << QList<int>{2};
    QTest::newRow("not") << "NOT (id < 5)" << QList<int>{5, 6};
    QTest::newRow("constant first") << "3 < id" << QList<int>{4, 5, 6};
    QTest::newRow("like contains") << "Name LIKE '%an%'" << QList<int>{2};
    QTest::newRow("like prefix") << "Name LIKE 'a%'" << QList<int>{1};
    QTest::newRow("like suffix") << "Name LIKE '%y'" << QList<int>{3};
    QTest::newRow("like underscore") << "Name LIKE 'c_erry'" << QList<int>{3};
    QTest::newRow("like two wildcards") << "Name LIKE '%e%r%'" << QList<int>{3};
    QTest::newRow("like without wildcard") << "Name LIKE 'apple'" << QList<int>{1};
    QTest::newRow("upper like") << "UPPER(Name) LIKE '%AN%'" << QList<int>{2};
    QTest::newRow("upper like lower-case pattern") << "UPPER(Name) LIKE '%an%'" << QList<int>{};
    QTest::newRow("upper like Cyrillic") << "UPPER(Name) LIKE '%АПЕЛЬ%'" << QList<int>{4};
    QTest::newRow("not like") << "Name NOT LIKE '%a%'" << QList<int>{3, 4, 5};
    QTest::newRow("grid containment text")
        << "Name LIKE '%APP%' OR Name='APP' OR UPPER(Name) LIKE '%APP%' OR UPPER(Name)='APP'"
        << QList<int>{1};
    QTest::newRow("quote escape") << "Name = 'it''s'" << QList<int>{5};
    QTest::newRow("in numbers") << "id IN (1, 3, 5)" << QList<int>{1, 3, 5};
    QTest::newRow("in texts") << "Name IN ('apple','cherry')" << QList<int>{1, 3};
    QTest::newRow("not in") << "id NOT IN (1,2)" << QList<int>{3, 4, 5, 6};
    QTest::newRow("grid not in") << " NOT ( ([Name] = 'apple' OR [Name] = 'it''s')) "
                                 << QList<int>{2, 3, 4, 6};
    QTest::newRow("is null") << "Name IS NULL" << QList<int>{6};
    QTest::newRow("is not null") << "[Amount] IS NOT NULL" << QList<int>{1, 2, 4, 5, 6};
    QTest::newRow("always") << "1=1" << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("never") << "1=0" << QList<int>{};
    QTest::newRow("boolean equality") << "Active = TRUE" << QList<int>{1, 3, 6};
    QTest::newRow("boolean alone") << "Active" << QList<int>{1, 3, 6};
    QTest::newRow("boolean false") << "Active = FALSE" << QList<int>{2, 5};
    QTest::newRow("date equality is midnight") << "Dt = '15.01.2024'" << QList<int>{1};
    QTest::newRow("date range") << "Dt >= '15.01.2024' AND Dt < '01.03.2024'" << QList<int>{1, 2, 5};
    QTest::newRow("date and time") << "Dt > '15.01.2024 12:00:00'" << QList<int>{2, 5, 6};
    QTest::newRow("float band, ends included") << "(Price>=1.995 AND Price<=2.005)" << QList<int>{1, 2, 3};
    QTest::newRow("float greater") << "Price > 2.005" << QList<int>{4};
    QTest::newRow("negative number") << "Price > -2" << QList<int>{1, 2, 3, 4, 6};
    QTest::newRow("currency against number") << "Amount > 0" << QList<int>{1, 4, 6};
    QTest::newRow("currency exact") << "Amount = 0.05" << QList<int>{6};
    QTest::newRow("currency negative") << "Amount < -2.5" << QList<int>{2};
    QTest::newRow("text into integer") << "id = '3'" << QList<int>{3};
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
    QTest::newRow("Null constant") << "NULL = NULL OR id = 1" << QList<int>{1};
    // A flag against a number, as the filter strip writes it: 0 false, anything else true; Null neither.
    QTest::newRow("ticked against a number") << "Active<>0" << QList<int>{1, 3, 6};
    QTest::newRow("unticked against a number") << "Active=0" << QList<int>{2, 5};
    // The time of day in seconds from midnight, whatever the day; a row without a date has none.
    QTest::newRow("time of day from") << "TIMEOFDAY(Dt)>=37800" << QList<int>{2, 5};
    QTest::newRow("time of day within a minute")
        << "TIMEOFDAY(Dt)>=86340 AND TIMEOFDAY(Dt)<86400" << QList<int>{5};
    QTest::newRow("time of day outside a minute")
        << "(TIMEOFDAY(Dt)<0 OR TIMEOFDAY(Dt)>=60)" << QList<int>{2, 5};
}

void TestFilterExpr::matches() {
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);
    const DataPacket p = ledgerPacket();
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
    expr->select(p.rows, all, picked);
    QList<int> pickedIds;
    for (int i : picked)
        pickedIds << static_cast<int>(p.rows.value(i, 0).toInt());
    QCOMPARE(pickedIds, expected);
}

void TestFilterExpr::malformed_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // a part of the error text

    QTest::newRow("missing operand") << "Name = "
                                     << "unexpected end of text at position 8";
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
    QTest::newRow("bad date") << "Dt = 'not a date'"
                              << "'not a date' is not a date";
    QTest::newRow("bad number for numeric field") << "Price = 'x'"
                                                  << "'x' is not a number";
    QTest::newRow("two operands") << "id = 1 2"
                                  << "unexpected '2' at position 8";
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
    ds.setFilter(QStringLiteral(" [Active] = TRUE AND (Price>=1.995 AND Price<=2.005) "));
    QCOMPARE(ds.recordCount(), 6); // not filtered yet
    ds.setFiltered(true);
    QCOMPARE(ids(ds), QList<int>({1, 3}));
    ds.setFilter(QStringLiteral("1=1"));
    QCOMPARE(ds.recordCount(), 6);
}

RAVEL_TEST_GUILESS_MAIN(TestFilterExpr)
// Picking rows, a pattern is tried once per pooled text: rows sharing a name share the answer, a row whose
// text is not in the list is left out, and a name stored after one pick is judged afresh in the next.
void TestFilterExpr::repeatedTextsInOnePass() {
    DataPacket p = ledgerPacket();
    for (int i = 0; i < 300; ++i)
        p.rows.append(Row{Value(100 + i), Value(QString::fromUtf8(i % 3 ? "Апельсин" : "Banana")), Value(),
                          Value(), Value(), Value()});
    const auto expr = FilterExpression::parse(
        QStringLiteral("UPPER(Name) LIKE '%ПЕЛ%' OR UPPER(Name) LIKE '%NAN%' OR Name LIKE 'ch%'"), p.fields);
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
    QCOMPARE(expected.size(), 3 + 300 - 1);
    QCOMPARE(passing(), expected);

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
    QVERIFY(!expected.isEmpty());
    QVERIFY(expected.size() < p.rows.size());
    QCOMPARE(ids(ds), expected);
}

} // namespace tst_filterexpr

#include "tst_filterexpr.moc"
