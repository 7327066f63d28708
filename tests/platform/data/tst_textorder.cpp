/*
 * Checks how texts are ordered, first through a data set's index and filter, then by calling
 * TextOrder and Value directly. The comparison tests take pairs from data tables and ask for each
 * pair in both directions. The data set tests each fill a new ClientDataSet with append, set and
 * post, then walk it from first to eof and compare the names in the order met. Nothing is shared
 * between tests but the constant arrival list, whose order matters: the filter test expects its
 * rows in that order.
 */
#include "platform/data/ClientDataSet.h"
#include "platform/data/TextOrder.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_textorder {

using namespace ravel;

// Names as they arrive; the server's Russian collation puts "Ё" beside "Е", not after "Я".
const QStringList Arrival{"Яблоко", "Ёлка", "Жук", "ёж", "Ель", "Дом", "елка", "Еж"};

// Loads the arrival list into a new data set and reads it back through one index on Name. Either
// argument is a field name or empty; empty leaves the index ascending or case-sensitive.
QStringList sortedBy(const QString& descFields, const QString& caseInsFields) {
    ClientDataSet ds;
    ds.addField(QStringLiteral("Name"), FieldType::String, 50);
    ds.createDataSet();
    for (const QString& name : Arrival) {
        ds.append();
        ds.field(0)->setValue(name);
        ds.post();
    }
    // Added only after all the rows are posted, so the index has to order rows already there.
    // Placing a new row into an active index is checked in the last test.
    ds.addIndex(QStringLiteral("ix"), QStringLiteral("Name"), descFields, caseInsFields);
    ds.setIndexName(QStringLiteral("ix"));
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.field(0)->asString();
    return out;
}

// Takes its own copy, so the caller's list stays in ascending order. A plain reversal is the right
// expectation for a descending index only while no two names compare equal; a duplicate in the
// arrival list or a full tie would leave their order open.
QStringList reversed(QStringList l) {
    std::reverse(l.begin(), l.end());
    return l;
}

class TestTextOrder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void indexOrder_data();
    void indexOrder();
    void comparisons_data();
    void comparisons();
    void filterRangeTakesYoWithYe();
    void numberedComparisons_data();
    void numberedComparisons();
    void numberedFieldSortsAndPlacesAsNumbers();
};

void TestTextOrder::indexOrder_data() {
    QTest::addColumn<QString>("desc");
    QTest::addColumn<QString>("caseIns");
    QTest::addColumn<QStringList>("expected");

    // Capitals first as before; within them and within small letters "Ё" sorts as "Е".
    const QStringList cs{"Дом", "Еж", "Ёлка", "Ель", "Жук", "Яблоко", "ёж", "елка"};
    // Case folded; of two names equal but for "Ё", the one with "Е" first.
    const QStringList ci{"Дом", "Еж", "ёж", "елка", "Ёлка", "Ель", "Жук", "Яблоко"};
    // In the case-insensitive list the tie-break is really exercised: "ёж" arrives before "Еж" and
    // "Ёлка" before "елка", so a sort that held them equal and kept arrival order would give both
    // pairs the other way round.
    QTest::newRow("ascending") << ""
                               << "" << cs;
    QTest::newRow("descending") << "Name"
                                << "" << reversed(cs);
    QTest::newRow("case-insensitive ascending") << ""
                                                << "Name" << ci;
    QTest::newRow("case-insensitive descending") << "Name"
                                                 << "Name" << reversed(ci);
}

// Would catch "Ёлка" sorted after "Яблоко" (code-point order) in an index or a grid's title sort.
void TestTextOrder::indexOrder() {
    QFETCH(QString, desc);
    QFETCH(QString, caseIns);
    QFETCH(QStringList, expected);
    QCOMPARE(sortedBy(desc, caseIns), expected);
}

void TestTextOrder::comparisons_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("caseSensitive");
    QTest::addColumn<int>("caseInsensitive");

    // By code point capital "Ё" (U+0401) comes before "А" and small "ё" (U+0451) after "я"
    // (U+044F), so the two cases go wrong in opposite directions and both need rows.
    QTest::newRow("yo beside ye") << "Ёлка"
                                  << "Ель" << -1 << -1;
    QTest::newRow("yo before zhe") << "Ёж"
                                   << "Жук" << -1 << -1;
    QTest::newRow("small yo before ya") << "ёж"
                                        << "я" << -1 << -1;
    QTest::newRow("ye first when equal but for yo") << "Елка"
                                                    << "Ёлка" << -1 << -1;
    QTest::newRow("case only") << "ЕЛЬ"
                               << "ель" << -1 << 0;
    // Folding drops the difference of case but not that of "Ё" from "Е": this pair becomes 0,
    // while "Елка" and "Ёлка" above stay at -1.
    QTest::newRow("yo and case") << "ЁЖ"
                                 << "ёж" << -1 << 0;
    QTest::newRow("prefix first") << "Ел"
                                  << "Ёлка" << -1 << -1;
    QTest::newRow("same") << "Ёлка"
                          << "Ёлка" << 0 << 0;
    // The two orders disagree in sign here: "Z" (0x5A) is below "a" (0x61), but folded "z" is
    // above "a".
    QTest::newRow("latin untouched") << "Zebra"
                                     << "apple" << -1 << 1;
    QTest::newRow("empty first") << ""
                                 << "Ё" << -1 << -1;
}

// Would catch the comparison that filters, locate and sorts share disagreeing with itself.
void TestTextOrder::comparisons() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, caseSensitive);
    QFETCH(int, caseInsensitive);
    // Results are compared as exact numbers, so the comparison must return -1, 0 or 1 and not just
    // a value of the right sign.
    QCOMPARE(TextOrder::compare(a, b), caseSensitive);
    QCOMPARE(TextOrder::compare(b, a), -caseSensitive);
    QCOMPARE(TextOrder::compare(a, b, Qt::CaseInsensitive), caseInsensitive);
    QCOMPARE(TextOrder::compare(b, a, Qt::CaseInsensitive), -caseInsensitive);
    QCOMPARE(Value::compare(Value(a), Value(b)), caseSensitive);
    QCOMPARE(Value::compare(Value(a), Value(b), true), caseInsensitive);
    QCOMPARE(Value::sameValue(Value(a), Value(b), true), caseInsensitive == 0);
}

// Would catch a filter on a range of letters that loses the names starting with "Ё".
void TestTextOrder::filterRangeTakesYoWithYe() {
    ClientDataSet ds;
    ds.addField(QStringLiteral("Name"), FieldType::String, 50);
    ds.createDataSet();
    for (const QString& name : Arrival) {
        ds.append();
        ds.field(0)->setValue(name);
        ds.post();
    }
    // The comparison is case-sensitive, so "ёж" and "елка" drop out: small letters sort after all
    // the capitals, past the upper bound. "Ёлка" stays because its first letter counts as "Е".
    ds.setFilter(QStringLiteral("[Name] >= 'Е' AND [Name] < 'Ж'"));
    ds.setFiltered(true);
    QStringList seen;
    for (ds.first(); !ds.eof(); ds.next())
        seen << ds.field(0)->asString();
    // No index is set, so the rows come in arrival order.
    QCOMPARE(seen, (QStringList{"Ёлка", "Ель", "Еж"}));
}

void TestTextOrder::numberedComparisons_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");

    QTest::newRow("9 before 10") << "01-9"
                                 << "01-10" << -1;
    QTest::newRow("10 before 24") << "01-10"
                                  << "01-24" << -1;
    // 2 is less than 10, so the second group is not reached; as texts "10-1" would come first.
    QTest::newRow("first group decides") << "2-100"
                                         << "10-1" << -1;
    QTest::newRow("plain numbers") << "99"
                                   << "100" << -1;
    // Both second groups are worth 9, yet the result is not 0: the zeros break the tie.
    QTest::newRow("leading zeros count last") << "01-09"
                                              << "01-9" << -1;
    QTest::newRow("same") << "01-9"
                          << "01-9" << 0;
    QTest::newRow("letters between as text") << "А-2"
                                             << "Б-1" << -1;
    QTest::newRow("yo beside ye still") << "Ёлка 2"
                                        << "Ель 1" << -1;
    QTest::newRow("shorter prefix first") << "01"
                                          << "01-1" << -1;
    QTest::newRow("digit against letter by code") << "A1"
                                                  << "AB" << -1;
    QTest::newRow("dash against digit by code") << "A-"
                                                << "A1" << -1;
    QTest::newRow("no digits as compare") << "Ель"
                                          << "Жук" << -1;
    // The first run is 2 to the power 64, one more than an unsigned 64-bit integer holds. Both
    // runs have 20 digits, so length cannot decide either.
    QTest::newRow("long runs beyond 64 bits") << "1-18446744073709551616"
                                              << "1-99999999999999999999" << -1;
}

// Would catch operation numbers ordered as texts ("01-10" before "01-9") or an order that is no order
// (a and b both before the other).
void TestTextOrder::numberedComparisons() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(TextOrder::compareNumbered(a, b), expected);
    QCOMPARE(TextOrder::compareNumbered(b, a), -expected);
}

// Would catch a numbered field whose index still orders texts, an index of another field that took the
// numbered order, or a row written into a numbered index at its text's place.
void TestTextOrder::numberedFieldSortsAndPlacesAsNumbers() {
    ClientDataSet ds;
    ds.setNumberedFields(QStringLiteral("OperNum"));
    ds.addField(QStringLiteral("OperNum"), FieldType::String, 20);
    ds.addField(QStringLiteral("Other"), FieldType::String, 20);
    ds.createDataSet();
    // Both fields get the same text, so a difference between the two index orders can come only
    // from OperNum being numbered.
    for (const char* number : {"01-24", "01-9", "01-10", "02-1", "01-100"}) {
        ds.append();
        ds.field(0)->setValue(QString::fromLatin1(number));
        ds.field(1)->setValue(QString::fromLatin1(number));
        ds.post();
    }
    // Leaves the cursor at the end, which is why it starts with first() on each call. It holds the
    // data set by reference and so sees the index chosen last.
    const auto order = [&ds](int field) {
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.field(field)->asString();
        return out;
    };
    ds.addIndex(QStringLiteral("ixOther"), QStringLiteral("Other"));
    ds.setIndexName(QStringLiteral("ixOther"));
    QCOMPARE(order(1), (QStringList{"01-10", "01-100", "01-24", "01-9", "02-1"}));
    // The third argument makes the index descending: 100, 24, 10, 9 within group 01.
    ds.addIndex(QStringLiteral("ixNum"), QStringLiteral("OperNum"), QStringLiteral("OperNum"));
    ds.setIndexName(QStringLiteral("ixNum"));
    QCOMPARE(order(0), (QStringList{"02-1", "01-100", "01-24", "01-10", "01-9"}));
    // Posted while the numbered index is active. 11 belongs between 24 and 10; in descending text
    // order "01-11" would stand before "01-100".
    ds.append();
    ds.field(0)->setValue(QStringLiteral("01-11"));
    ds.post();
    QCOMPARE(order(0), (QStringList{"02-1", "01-100", "01-24", "01-11", "01-10", "01-9"}));
}

RAVEL_TEST_GUILESS_MAIN(TestTextOrder)

} // namespace tst_textorder

#include "tst_textorder.moc"
