/*
 * Reads the sample workbooks of the test data folder through SheetReader and compares the rows
 * with contents spelled out here. The .xlsx and .xls copies of one workbook are also held against
 * each other, so a change to one of them has to be made in both. Damaged files must end in
 * SheetError from both entry points, read and sheetNames. The last pair of slots needs no files:
 * it encodes answers in the xlswire format, spoils some of them and checks that decode tells the
 * whole ones from the rest.
 */
#include "SheetTestUtil.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetReader.h"
#include "platform/sheet/xlsread/XlsWire.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_sheetreader {

using namespace ravel;

// Qt Test runs the private slots in the order declared. A slot ending in _data is no test of its
// own: it supplies the rows for the slot named without the suffix, which then runs once for each
// row.
class TestSheetReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsEveryCellKind();
    void readsAnotherSheet();
    void readsTheOldBinaryFormat();
    void corruptFiles_data();
    void corruptFiles();
    void readerAnswers_data();
    void readerAnswers();
};

// Catches shared and inline strings, date styles and booleans read as the wrong kind.
void TestSheetReader::readsEveryCellKind() {
    const QVector<Row> rows = SheetReader::read(QStringLiteral(RAVEL_TEST_DATA "/template.xlsx"));
    QCOMPARE(rows.size(), 9);
    // The reader has to give every row the same width, which also keeps the fixed column indexes
    // below in range.
    for (const Row& r : rows)
        QCOMPARE(r.size(), 4);
    QCOMPARE(rows[0][0], Value(QStringLiteral("^Title")));
    QVERIFY(rows[0][1].isNull()); // styled but empty
    QCOMPARE(rows[1][0], Value(QStringLiteral("^Date")));
    QCOMPARE(rows[1][1], Value(QStringLiteral("Итого: ^Sum")));
    // Noon is stored as half a day, 45000.5 for this date, so a reader that cuts off the fraction
    // fails here.
    QCOMPARE(rows[1][2], Value(DateTime::fromDate(2023, 3, 15, 12)));
    QCOMPARE(rows[1][3], Value(1.25));
    QVERIFY(std::all_of(rows[2].begin(), rows[2].end(), [](const Value& v) { return v.isNull(); }));
    QCOMPARE(rows[5][3], Value(1.25)); // a formula gives its last result
    QCOMPARE(rows[8][1], Value(true));
    QCOMPARE(SheetReader::sheetNames(QStringLiteral(RAVEL_TEST_DATA "/template.xlsx")),
             (QStringList{"Лист1", "Other"}));
}

void TestSheetReader::readsAnotherSheet() {
    // Sheets count from 0: index 1 is "Other", and index 2 lies past the last of the two and must
    // throw.
    const QVector<Row> rows = SheetReader::read(QStringLiteral(RAVEL_TEST_DATA "/template.xlsx"), 1);
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows[0], (Row{Value(2.5)}));
    QCOMPARE(rows[4], (Row{Value(0.0)}));
    QVERIFY_THROWS_EXCEPTION(SheetError,
                             SheetReader::read(QStringLiteral(RAVEL_TEST_DATA "/template.xlsx"), 2));
}

// The same workbook saved in the old binary format: texts, numbers, dates and sheet names come through (a
// date-formatted cell as the date it shows); formula results and Booleans read as empty.
void TestSheetReader::readsTheOldBinaryFormat() {
    const QString path = QStringLiteral(RAVEL_TEST_DATA "/template.xls");
    const QVector<Row> rows = SheetReader::read(path);
    const QVector<Row> modern = SheetReader::read(QStringLiteral(RAVEL_TEST_DATA "/template.xlsx"));
    // A different row count ends the test here, before the loop uses the row numbers of one result
    // to index the other.
    QCOMPARE(rows.size(), modern.size());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 4; ++c) {
            Value expected = modern[r][c];
            if ((r == 5 && c == 3) || (r == 8 && c == 1)) // a formula, a Boolean
                expected = Value();
            else if (r == 1 && c == 2) // date-formatted: the date the cell shows
                expected = Value(DateTime::fromDate(2023, 3, 15));
            // value(c) gives an empty Value past the end of a row, where [] would read out of
            // range, so a row that leaves out its trailing empty cells still counts as equal.
            QVERIFY2(rows[r].value(c) == expected,
                     qPrintable(QStringLiteral("%1,%2: %3").arg(r).arg(c).arg(rows[r].value(c).debugText())));
        }
    }
    QCOMPARE(SheetReader::sheetNames(path), (QStringList{"Лист1", "Other"}));
    QCOMPARE(SheetReader::read(path, 1).last(), (Row{Value(0.0)}));
}

void TestSheetReader::corruptFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("missing") << "no-such-file.xls";
    QTest::newRow("plain text") << "not_a_workbook.xlsx";
    QTest::newRow("truncated zip") << "truncated.xlsx";
    QTest::newRow("sheet not well-formed") << "broken_sheet.xlsx";
    QTest::newRow("ole header only") << "damaged.xls";
    QTest::newRow("part of 4 GB declared") << "forged_size.xlsx";
}

void TestSheetReader::corruptFiles() {
    QFETCH(QString, file);
    const QString path = QStringLiteral(RAVEL_TEST_DATA "/") + file;
    QVERIFY_THROWS_EXCEPTION(SheetError, SheetReader::read(path));
    // Asking for the names alone must fail too, even for the workbook whose damage lies in a
    // sheet.
    QVERIFY_THROWS_EXCEPTION(SheetError, SheetReader::sheetNames(path));
}

// The .xls reading process's answer is checked before use: a cut, padded or forged answer is no answer.
void TestSheetReader::readerAnswers_data() {
    using namespace xlswire;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("whole");
    const QVector<Row> rows{{Value(1.5), Value("текст")}, {Value(DateTime::fromDate(2024, 2, 29)), Value()}};
    const QByteArray good = encodeRows(rows, 2);
    QTest::newRow("rows") << good << true;
    QTest::newRow("names") << encodeNames({"Лист1"}) << true;
    QTest::newRow("refusal") << encodeRefusal("нет") << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("cut") << good.left(good.size() - 3) << false;
    QTest::newRow("padded") << good + QByteArray(1, '\0') << false;
    // Only the first four bytes differ; from offset 4 on the answer is the good one.
    QTest::newRow("wrong magic") << QByteArray("XXXX") + good.mid(4) << false;
    QByteArray huge = good;
    // With all four bytes alike the count is 0x7f7f7f7f, over two billion, in either byte order.
    huge[12] = huge[13] = huge[14] = huge[15] = char(0x7f); // a row count far beyond the bytes that follow
    QTest::newRow("huge count") << huge << false;
    // Rows of width 0 take up no cell bytes, so the length of the answer cannot bear out a count
    // of 1000. Zero rows of width 0 is an ordinary empty sheet and passes.
    QTest::newRow("rows of no cells") << encodeRows(QVector<Row>(1000), 0) << false;
    QTest::newRow("empty sheet") << encodeRows({}, 0) << true;
    // An .xls sheet has at most 256 columns, so 300 is refused although no byte is missing.
    QTest::newRow("wider than a book") << encodeRows({Row(300, Value(1.0))}, 300) << false;
    QByteArray badTag = good;
    // The tag of the first cell comes right after the row count, which ends at offset 15.
    badTag[16] = char(9);
    QTest::newRow("unknown tag") << badTag << false;
}

void TestSheetReader::readerAnswers() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, whole);
    xlswire::Answer a;
    QCOMPARE(xlswire::decode(bytes, a), whole);
    // Only the answer that decodes to known rows is looked into; for the others the verdict is the
    // whole test.
    if (QByteArray(QTest::currentDataTag()) == "rows") {
        QCOMPARE(a.rows.size(), 2);
        QVERIFY(a.rows[0][0] == Value(1.5));
        QVERIFY(a.rows[0][1] == Value("текст"));
        QVERIFY(a.rows[1][0] == Value(DateTime::fromDate(2024, 2, 29)));
        QVERIFY(a.rows[1][1].isNull());
    }
}

RAVEL_TEST_GUILESS_MAIN(TestSheetReader)

} // namespace tst_sheetreader

#include "tst_sheetreader.moc"
