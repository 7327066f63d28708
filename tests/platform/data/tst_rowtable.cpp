#include "DataSetFixtures.h"
#include "platform/data/RowTable.h"
#include "tests/support/TestMain.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QtTest>
#include <cmath>

namespace tst_rowtable {

using namespace ravel;
using namespace ravel::test;

class TestRowTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cellsComeBackExactly_data();
    void cellsComeBackExactly();
    void editsMatchARowList_data();
    void editsMatchARowList();
    void textsKeepTheirIdentity();
    void utf8DecodesAsQString_data();
    void utf8DecodesAsQString();
    void everyShortSequenceDecodesAsTheDecoder();
    void appendingTablesAndTruncating();
    void ranksAcrossWordEdges_data();
    void ranksAcrossWordEdges();
    void longSparseColumnEditedInTheMiddle_data();
    void longSparseColumnEditedInTheMiddle();
};

QString describe(const Row& row) {
    QStringList parts;
    for (const Value& v : row)
        parts << v.debugText();
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Cell by cell, kinds included: a Float 1.0 is not an Integer 1, Null is not Unassigned.
void compareRows(const RowTable& t, const QVector<Row>& expected) {
    QCOMPARE(t.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        QVERIFY2(t.row(i) == expected[i], qPrintable(QStringLiteral("row %1: %2 instead of %3")
                                                         .arg(i)
                                                         .arg(describe(t.row(i)), describe(expected[i]))));
}

Value randomValue(QRandomGenerator& rng, int column) {
    const int pick = rng.bounded(10);
    if (pick < 3)
        return Value(); // many Nulls, as in the archive
    if (pick == 3)
        return column == 2 ? Value(qint64(rng.bounded(5))) : Value(QStringLiteral("чужой")); // another kind
    switch (column) {
    case 0:
        return Value(qint64(rng.generate64()));
    case 1:
        return Value(Currency{qint64(rng.bounded(2000000)) - 1000000});
    case 2:
        return Value(rng.bounded(1000) / 8.0);
    case 3:
        return Value(QStringLiteral("имя %1").arg(rng.bounded(7)));
    case 4:
        return Value(rng.bounded(2) == 0);
    default:
        return pick == 4 ? Value::unassigned() : Value(DateTime{qint64(rng.generate64() % 1000000000000)});
    }
}

void TestRowTable::cellsComeBackExactly_data() {
    QTest::addColumn<QVector<Row>>("rows");
    const QString longText(100000, QChar(u'ж'));
    const QByteArray bytes("\0\x01\xff zero inside", 16);
    QTest::newRow("every kind") << QVector<Row>{
        {Value(true), Value(qint64(-7)), Value(-0.5), Value(Currency{std::numeric_limits<qint64>::max()}),
         Value(DateTime::fromDate(1899, 12, 30, 6)), Value(QStringLiteral("Ёлка")), Value(bytes)},
        {Value(false), Value(std::numeric_limits<qint64>::min()), Value(1e300),
         Value(Currency{std::numeric_limits<qint64>::min()}), Value(DateTime{-1}), Value(longText),
         Value(QByteArray())}};
    QTest::newRow("null, empty text and unassigned")
        << QVector<Row>{{Value(), Value(QString()), Value::unassigned()},
                        {Value(QString()), Value(), Value()},
                        {Value::unassigned(), Value(QStringLiteral("")), Value(QStringLiteral("x"))}};
    QTest::newRow("a kind the column was not given")
        << QVector<Row>{{Value(1.0), Value(QStringLiteral("7"))},
                        {Value(qint64(1)), Value(qint64(7))},
                        {Value(Currency{10000}), Value(QByteArray("7"))}};
    QTest::newRow("signed zeros") << QVector<Row>{{Value(0.0), Value(-0.0)}, {Value(-0.0), Value(qint64(0))}};
    QTest::newRow("rows of different lengths") << QVector<Row>{
        {Value(1), Value(2), Value(3)}, {}, {Value(4)}, {Value(), Value(), Value(), Value(5)}};
    QVector<Row> wide;
    for (int r = 0; r < 150; ++r) // across several 64-row words of the null bits
        wide.push_back(
            {r % 3 == 0 ? Value() : Value(r), r % 5 == 0 ? Value() : Value(QString::number(r % 4))});
    QTest::newRow("nulls across words") << wide;
}

void TestRowTable::cellsComeBackExactly() {
    QFETCH(QVector<Row>, rows);
    const RowTable byRow(rows);
    compareRows(byRow, rows);
    QCOMPARE(byRow.toRows(), rows);
    // Copied cell by cell into typed columns, and a copy of the whole table, give the same.
    RowTable copied;
    copied.append(byRow);
    compareRows(copied, rows);
    const RowTable assigned = byRow;
    QVERIFY(assigned == byRow);
    QVERIFY(byRow == rows);
    // A cell is known to hold its value, to the kind and the sign of a zero, and nothing else; an update's
    // unchanged cells are found so and left out of what is sent twice.
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (int c = 0; c < byRow.columnCount() + 1; ++c) {
            const Value v = c < rows[r].size() ? rows[r][c] : Value();
            QVERIFY(byRow.holds(r, c, v));
            QCOMPARE(byRow.holds(r, c, Value::unassigned()), v.isUnassigned());
            QCOMPARE(byRow.holds(r, c, Value(QStringLiteral("иное"))), false);
            // A float beyond the integers (1e300) has no whole-number twin to ask for.
            if (v.kind() == Value::Kind::Float)
                QVERIFY(
                    !byRow.holds(r, c, Value(-v.asFloat())) &&
                    (!(std::fabs(v.asFloat()) < 9.2e18) || !byRow.holds(r, c, Value(qint64(v.asFloat())))));
            if (v.kind() == Value::Kind::Integer)
                QVERIFY(!byRow.holds(r, c, Value(double(v.asInt()))) &&
                        !byRow.holds(r, c, Value(v.asInt() + 1)));
        }
}

void TestRowTable::editsMatchARowList_data() {
    QTest::addColumn<bool>("squeezed");
    QTest::newRow("values packed") << false;
    QTest::newRow("full columns dense after a squeeze") << true;
}

void TestRowTable::editsMatchARowList() {
    // Random edits against a plain list of rows: every Null-to-value and value-to-Null change moves the
    // packed values of a column, so a wrong rank anywhere shows up as a wrong cell elsewhere.
    QFETCH(bool, squeezed);
    QRandomGenerator rng(20240501);
    const int columns = 6;
    QVector<Row> model;
    RowTable table;
    for (int r = 0; r < 300; ++r) {
        Row row;
        for (int c = 0; c < columns; ++c)
            row << randomValue(rng, c);
        model << row;
        table.append(row);
    }
    if (squeezed) {
        table.squeeze();
        QVERIFY(table.column(0).dense());
    }
    compareRows(table, model);
    for (int step = 0; step < 3000; ++step) {
        const int r = rng.bounded(static_cast<int>(model.size()));
        const int c = rng.bounded(columns);
        const Value v = randomValue(rng, c);
        model[r][c] = v;
        table.setValue(r, c, v);
        if (step % 500 == 0) {
            Row row;
            for (int k = 0; k < columns; ++k)
                row << randomValue(rng, k);
            model[r] = row;
            table.setRow(r, row);
            model.removeLast();
            table.removeLast();
            model << row;
            table.append(row);
        }
    }
    compareRows(table, model);
}

void TestRowTable::textsKeepTheirIdentity() {
    RowTable t;
    QVector<Row> rows;
    // Repeated names share pool entries; then so many distinct numbers that the pool stops deduplicating.
    for (int i = 0; i < 10000; ++i) {
        const Value name = i % 3 == 0 ? Value(QStringLiteral("Иванов")) : Value(QStringLiteral("Иванова"));
        const Value number = i % 7 == 0 ? Value(QString()) : Value(QStringLiteral("№%1").arg(i));
        rows << Row{name, number};
        t.append(rows.last());
    }
    t.squeeze();
    compareRows(t, rows);
    QVERIFY(t.column(0).texts().count() <= 2);
    // An edit after the pool stopped deduplicating still reads back its own text.
    t.setValue(5, 1, Value(QStringLiteral("№3")));
    t.setValue(6, 0, Value(QStringLiteral("Иванов")));
    QCOMPARE(t.value(5, 1), Value(QStringLiteral("№3")));
    QCOMPARE(t.value(6, 0), Value(QStringLiteral("Иванов")));
    QCOMPARE(t.value(3, 1), Value(QStringLiteral("№3")));
    QCOMPARE(t.value(7, 1), Value(QString()));
    QVERIFY(!t.column(1).isNull(7)); // empty text is a value
}

void TestRowTable::utf8DecodesAsQString_data() {
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ascii") << QByteArray("plain") << true;
    QTest::newRow("cyrillic and yo") << QStringLiteral("Ёжик в тумане").toUtf8() << true;
    QTest::newRow("outside the basic plane") << QStringLiteral("a\U0001F600b").toUtf8() << true;
    QTest::newRow("leading byte order mark") << QByteArray("\xEF\xBB\xBFtext") << true;
    QTest::newRow("stray continuation byte") << QByteArray("a\x80z") << false;
    QTest::newRow("cut sequence at the end") << QByteArray("ab\xD0") << false;
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false;
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("bad byte after a run of ascii") << QByteArray("abcdefghij\xFFkl") << false;
    QTest::newRow("four bytes after cyrillic") << QStringLiteral("Товар \U0001F600").toUtf8() << true;
    QTest::newRow("byte order mark inside") << QByteArray("ab\xEF\xBB\xBF") << true;
    QTest::newRow("noncharacter") << QByteArray("a\xEF\xBF\xBE") << true;
}

void TestRowTable::utf8DecodesAsQString() {
    QFETCH(QByteArray, utf8);
    QFETCH(bool, valid);
    TableColumn text;
    QCOMPARE(text.appendUtf8(utf8.constData(), utf8.size()), valid);
    QCOMPARE(text.value(0), Value(QString::fromUtf8(utf8)));
    // Into a column of another kind the text is kept whole, decoded the same way.
    TableColumn numbers;
    numbers.appendWord(TableColumn::Kind::Integer, 1);
    QCOMPARE(numbers.appendUtf8(utf8.constData(), utf8.size()), valid);
    QCOMPARE(numbers.value(1), Value(QString::fromUtf8(utf8)));
}

void TestRowTable::everyShortSequenceDecodesAsTheDecoder() {
    // Every text of two bytes, and of three after a lead byte of three, alone and after a run of ASCII
    // (the word-at-a-time path, then a bad byte left to the decoder): text and verdict as QStringDecoder's.
    const QByteArray ascii("Kod 1234");
    QByteArray utf8;
    const auto check = [&](TableColumn& col) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        const QString expected = decoder(utf8);
        const bool valid = col.appendUtf8(utf8.constData(), utf8.size());
        const QStringView got = col.textAt(col.packedCount() - 1);
        if (valid == decoder.hasError() || got != expected) {
            qWarning("bytes %s: %s, expected %s", utf8.toHex(' ').constData(), qPrintable(got.toString()),
                     qPrintable(expected));
            return false;
        }
        return true;
    };
    for (int a = 0; a < 256; ++a) {
        TableColumn col;
        for (int b = 0; b < 256; ++b) {
            utf8 = QByteArray(1, char(a)) + char(b);
            QVERIFY(check(col));
            utf8.prepend(ascii);
            QVERIFY(check(col));
        }
    }
    for (int a = 0xE0; a <= 0xEF; ++a)
        for (int b = 0; b < 256; ++b) {
            TableColumn col;
            for (int c = 0; c < 256; ++c) {
                utf8 = QByteArray(1, char(a)) + char(b) + char(c);
                QVERIFY(check(col));
            }
        }
}

void TestRowTable::appendingTablesAndTruncating() {
    const QVector<Row> first{{Value(1), Value("a")}, {Value(2), Value()}};
    const QVector<Row> second{{Value(2.5), Value("a"), Value(true)}, {}, {Value(3)}};
    RowTable t(first);
    t.append(RowTable(second));
    compareRows(t, first + second);
    // Back to the first table, as a decoder does when a message breaks off mid-row.
    t.ensureColumns(4);
    t.column(0).appendWord(TableColumn::Kind::Integer, 9);
    t.truncate(first.size(), 2);
    compareRows(t, first);
    QCOMPARE(t.columnCount(), 2);
    t.append(Row{Value(5), Value("b")});
    compareRows(t, first + QVector<Row>{{Value(5), Value("b")}});
}

// One edit of a column of integers: a value, or Null when null is set; removeLast drops the last row.
struct ColumnEdit {
    int row = 0;
    qint64 value = 0;
    bool null = false;
    bool removeLast = false;
};

ColumnEdit put(int row, qint64 value) {
    return {row, value, false, false};
}
ColumnEdit clear(int row) {
    return {row, 0, true, false};
}
ColumnEdit dropLast() {
    return {0, 0, false, true};
}

// Every cell as the model holds it and every packed row's rank the count of packed rows before it.
bool columnMatches(const TableColumn& col, const QVector<Value>& model, int step) {
    if (col.size() != model.size()) {
        qWarning("step %d: %lld rows instead of %lld", step, static_cast<long long>(col.size()),
                 static_cast<long long>(model.size()));
        return false;
    }
    qsizetype before = 0;
    for (qsizetype r = 0; r < model.size(); ++r) {
        if (col.value(r) != model[r]) {
            qWarning("step %d, row %lld: %s instead of %s", step, static_cast<long long>(r),
                     qPrintable(col.value(r).debugText()), qPrintable(model[r].debugText()));
            return false;
        }
        if (!col.packed(r))
            continue;
        if (!col.dense() && col.rank(r) != before) {
            qWarning("step %d, row %lld: rank %lld instead of %lld", step, static_cast<long long>(r),
                     static_cast<long long>(col.rank(r)), static_cast<long long>(before));
            return false;
        }
        ++before;
    }
    return col.packedCount() == before;
}

void TestRowTable::ranksAcrossWordEdges_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QVector<ColumnEdit>>("edits");
    QTest::addColumn<bool>("readEachStep");
    // Rows 0, 3, 6 ... Null; the packed bits are words of 64 rows.
    QTest::newRow("last row of a word packed, the next word read")
        << 200 << QVector<ColumnEdit>{put(63, 1), clear(64), put(65, 2)} << true;
    QTest::newRow("first row of a word cleared, later words read")
        << 200 << QVector<ColumnEdit>{clear(64), clear(128), put(0, 7)} << true;
    QTest::newRow("a pass from the first row to the last, read only at the end")
        << 200 << QVector<ColumnEdit>{put(0, 1),   put(3, 2),  put(63, 3),  clear(64),   put(66, 4),
                                      put(126, 5), clear(127), put(129, 6), put(192, 7), put(198, 8)}
        << false;
    QTest::newRow("a pass from the last row to the first")
        << 200 << QVector<ColumnEdit>{put(198, 1), clear(191), put(129, 2), put(63, 3), clear(1), put(0, 4)}
        << false;
    QTest::newRow("earlier word changed after a later one was read")
        << 200 << QVector<ColumnEdit>{put(150, 1), put(3, 2), clear(130), put(60, 3)} << true;
    QTest::newRow("last rows dropped across a word edge with stale counts")
        << 130 << QVector<ColumnEdit>{put(0, 1), clear(1), dropLast(), dropLast(), dropLast(), put(126, 5)}
        << false;
    QTest::newRow("rows dropped to a full word, then one packed after")
        << 129 << QVector<ColumnEdit>{clear(2), dropLast(), put(127, 9), clear(65), put(63, 8)} << true;
}

void TestRowTable::ranksAcrossWordEdges() {
    // A rank left stale across a word, or counted again from a wrong word, reads another row's value.
    QFETCH(int, rows);
    QFETCH(QVector<ColumnEdit>, edits);
    QFETCH(bool, readEachStep);
    TableColumn col;
    QVector<Value> model;
    for (int r = 0; r < rows; ++r) {
        model << (r % 3 == 0 ? Value() : Value(qint64(r * 10)));
        col.append(model.last());
    }
    QVERIFY(columnMatches(col, model, -1));
    for (int i = 0; i < edits.size(); ++i) {
        const ColumnEdit& e = edits[i];
        if (e.removeLast) {
            col.removeLast();
            model.removeLast();
        } else {
            const Value v = e.null ? Value() : Value(e.value);
            col.set(e.row, v);
            model[e.row] = v;
        }
        if (readEachStep)
            QVERIFY(columnMatches(col, model, i));
    }
    QVERIFY(columnMatches(col, model, static_cast<int>(edits.size())));
    col.append(Value(qint64(-1)));
    model << Value(qint64(-1));
    QVERIFY(columnMatches(col, model, static_cast<int>(edits.size()) + 1));
}

void TestRowTable::longSparseColumnEditedInTheMiddle_data() {
    QTest::addColumn<bool>("texts");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("null");
    QTest::addColumn<bool>("dense");
    // 30,000 rows, every third one holding a value: packed after the load. An edit near the end moves few
    // values and leaves it packed; one near the start would move thousands and makes it dense first.
    QTest::newRow("number put near the end") << false << 29998 << false << false;
    QTest::newRow("number put near the start") << false << 1 << false << true;
    QTest::newRow("number cleared near the start") << false << 3 << true << true;
    QTest::newRow("text put near the end") << true << 29999 << false << false;
    QTest::newRow("text put near the start") << true << 2 << false << true;
    QTest::newRow("text cleared near the start") << true << 0 << true << true;
}

void TestRowTable::longSparseColumnEditedInTheMiddle() {
    QFETCH(bool, texts);
    QFETCH(int, row);
    QFETCH(bool, null);
    QFETCH(bool, dense);
    const auto valueOf = [texts](int i) {
        return texts ? Value(QStringLiteral("имя %1").arg(i % 100)) : Value(qint64(i));
    };
    RowTable t;
    QVector<Row> model;
    for (int i = 0; i < 30000; ++i) {
        model << Row{i % 3 == 0 ? valueOf(i) : Value(), Value(qint64(i))};
        t.append(model.last());
    }
    t.squeeze();
    QVERIFY(!t.column(0).dense());
    const Value v = null ? Value() : valueOf(row + 7);
    t.setValue(row, 0, v);
    model[row][0] = v;
    QCOMPARE(t.column(0).dense(), dense);
    compareRows(t, model);
    // Then a pass of edits through the rows, appends and a drop, as after any other load.
    for (int i = 5; i < 30000; i += 997) {
        const Value w = i % 2 ? Value() : valueOf(i * 3);
        t.setValue(i, 0, w);
        model[i][0] = w;
    }
    t.append(Row{valueOf(1), Value(qint64(-1))});
    model << Row{valueOf(1), Value(qint64(-1))};
    t.removeLast();
    model.removeLast();
    t.append(Row{Value(), Value(qint64(-2))});
    model << Row{Value(), Value(qint64(-2))};
    compareRows(t, model);
}

RAVEL_TEST_GUILESS_MAIN(TestRowTable)

} // namespace tst_rowtable

#include "tst_rowtable.moc"
