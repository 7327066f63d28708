/*
 * Checks how records end up in a spreadsheet template: what value a field turns into, how a marker
 * cell is replaced, how one row is repeated for a set of lines, and how row heights and Russian
 * dates come out. Field values pass through FieldToExcelValue, a single record through
 * FillMarkersFromRecord, and a set of lines through FillTemplateLines. Each test that works with
 * cells opens its own XlsxTemplate on the shared fixture, so the tests do not depend on one
 * another. The row and column numbers they expect are those of the fixture's layout. The last test
 * also saves the filled workbook and converts it with an external program.
 */
#include "core/export/ExcelTemplate.h"
#include "platform/data/ClientDataSet.h"
#include "platform/sheet/XlsxTemplate.h"
#include "tests/support/TestMain.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_exceltemplate {

using namespace ravel;

// RAVEL_TEST_DATA has to expand to a string literal, because the compiler joins it with the
// relative path that follows.
const QString kTemplate = QStringLiteral(RAVEL_TEST_DATA "/../../platform/sheet/data/template.xlsx");

// Lines with the fields the fixture's line row marks: Numb, WareName, Summ.
void makeLines(ClientDataSet& ds, int count) {
    ds.addField(QStringLiteral("Numb"), FieldType::Integer);
    ds.addField(QStringLiteral("WareName"), FieldType::String, 200);
    ds.addField(QStringLiteral("Summ"), FieldType::Currency, 2);
    ds.createDataSet();
    for (int i = 1; i <= count; ++i) {
        ds.append();
        ds.fieldByName(QStringLiteral("Numb"))->setValue(Value(i));
        ds.fieldByName(QStringLiteral("WareName"))->setValue(Value(QStringLiteral("Товар %1").arg(i)));
        ds.fieldByName(QStringLiteral("Summ"))->setValue(Value(Currency{i * 15000}));
        ds.post();
    }
}

// Qt Test runs the private slots as tests, and a slot named with _data supplies the rows for the
// slot of the same name without it.
class TestExcelTemplate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fieldValues();
    void markersAndRepeats();
    void linesRepeatTheRow_data();
    void linesRepeatTheRow();
    void rowGrowsToWrappedText();
    void formatDateRu_data();
    void formatDateRu();
    void filledWorkbookConvertsToPdf();
};

// Catches the apostrophe, BIK padding and VAT texts going wrong.
void TestExcelTemplate::fieldValues() {
    ClientDataSet ds;
    // BIK and Code have the same type and 0 decimals, yet differ in the expected text: 44525 is
    // padded to nine digits, 7 is not padded.
    ds.addField(QStringLiteral("BIK"), FieldType::Currency, 0);
    ds.addField(QStringLiteral("Code"), FieldType::Currency, 0);
    ds.addField(QStringLiteral("VAT"), FieldType::Currency, 2);
    ds.addField(QStringLiteral("vatval"), FieldType::Currency, 2);
    ds.addField(QStringLiteral("Price"), FieldType::Currency, 2);
    ds.addField(QStringLiteral("Name"), FieldType::String, 50);
    ds.addField(QStringLiteral("Date"), FieldType::DateTime);
    ds.addField(QStringLiteral("Count"), FieldType::Integer);
    ds.createDataSet();
    ds.append();
    ds.fieldByName(QStringLiteral("BIK"))->setValue(Value(Currency{44525 * 10000LL}));
    ds.fieldByName(QStringLiteral("Code"))->setValue(Value(Currency{7 * 10000LL}));
    // A zero in either of the two VAT fields is expected as words, not as the number 0.
    ds.fieldByName(QStringLiteral("VAT"))->setValue(Value(Currency{0}));
    ds.fieldByName(QStringLiteral("vatval"))->setValue(Value(Currency{0}));
    ds.fieldByName(QStringLiteral("Price"))->setValue(Value(Currency{125000}));
    // A string made of digits gets a leading apostrophe, so that its zeros are not lost by reading
    // it as the number 12.
    ds.fieldByName(QStringLiteral("Name"))->setValue(Value(QStringLiteral("0012")));
    ds.fieldByName(QStringLiteral("Count"))->setValue(Value(3));
    ds.post();
    // The field is looked up and read at each call, so the same lambda sees the new VAT value
    // after the edit below.
    auto v = [&](const char* name) { return FieldToExcelValue(*ds.fieldByName(QLatin1String(name))); };
    QCOMPARE(v("BIK"), Value(QStringLiteral("'000044525")));
    QCOMPARE(v("Code"), Value(QStringLiteral("'7")));
    QCOMPARE(v("VAT"), Value(QStringLiteral("без НДС")));
    QCOMPARE(v("vatval"), Value(QStringLiteral("без НДС")));
    QCOMPARE(v("Price"), Value(Currency{125000}));
    QCOMPARE(v("Name"), Value(QStringLiteral("'0012")));
    // Date was never assigned in this record: a null field gives an empty string, not a null
    // value.
    QCOMPARE(v("Date"), Value(QString()));
    QCOMPARE(v("Count"), Value(qint64(3)));

    ds.edit();
    ds.fieldByName(QStringLiteral("VAT"))->setValue(Value(Currency{180000}));
    ds.fieldByName(QStringLiteral("VAT"))->setDisplayFormat(QStringLiteral("0%"));
    ds.post();
    // The expected text is built from displayText(), so this checks the apostrophe and the two
    // blanks put before it, not how the percent format itself works.
    QCOMPARE(v("VAT"), Value(QStringLiteral("'  ") + ds.fieldByName(QStringLiteral("VAT"))->displayText()));
}

// Catches a repeat numbered 3 filled without 2, a marker inside a longer text, and lost apostrophe texts.
void TestExcelTemplate::markersAndRepeats() {
    XlsxTemplate t(kTemplate);
    ClientDataSet ds;
    ds.addField(QStringLiteral("Name"), FieldType::String, 50);
    ds.addField(QStringLiteral("Title"), FieldType::String, 50);
    ds.addField(QStringLiteral("Absent"), FieldType::String, 50);
    ds.createDataSet();
    ds.append();
    ds.fieldByName(QStringLiteral("Name"))->setValue(Value(QStringLiteral("0012")));
    ds.fieldByName(QStringLiteral("Title"))->setValue(Value(QStringLiteral("Накладная")));
    ds.post();
    FillMarkersFromRecord(ds, {t, {}});
    // The apostrophe is not stored in the cell. It only keeps "0012" a string, unlike the plain
    // "12,5" below, which becomes a number.
    QCOMPARE(t.cellValue(8, 1), Value(QStringLiteral("0012"))); // stays text
    QCOMPARE(t.cellText(9, 1), QStringLiteral("^Name3"));
    QCOMPARE(t.cellText(1, 1), QStringLiteral("Накладная"));

    // The marker is only a part of this cell's text, so nothing is replaced and the call returns
    // false.
    QVERIFY(!ReplaceMarker({t, {}}, QStringLiteral("^Sum"), Value(1.0)));
    QCOMPARE(t.cellText(2, 2), QStringLiteral("Итого: ^Sum"));
    QVERIFY(ReplaceMarker({t, {}}, QStringLiteral("^Date"), Value(true)));
    QCOMPARE(t.cellText(2, 1), QStringLiteral("Да"));
    // Text that reads as a number is stored as one, with the comma taken as the decimal sign:
    // "12,5" becomes 12.5.
    QVERIFY(ReplaceMarker({t, {}}, QStringLiteral("^Total"), Value(QStringLiteral("12,5"))));
    QCOMPARE(t.cellValue(6, 1), Value(12.5));
}

void TestExcelTemplate::linesRepeatTheRow_data() {
    // The three counts are different cases: no line must still clear the row, one line needs no
    // copy, and three lines need two copies.
    QTest::addColumn<int>("count");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("three") << 3;
}

// Catches a leftover template row, a missing copy, or copies taking another row's values.
void TestExcelTemplate::linesRepeatTheRow() {
    QFETCH(int, count);
    XlsxTemplate t(kTemplate);
    ClientDataSet ds;
    makeLines(ds, count);
    FillTemplateLines(ds, {t, {}}, QStringLiteral("^Numb"), false);
    // With no lines the template row stays, emptied, so ^Total is in row 6 for both 0 and 1 lines.
    // For 3 lines it moves to row 8.
    const int rows = std::max(count, 1);
    for (int i = 0; i < count; ++i) {
        // Row 5 is the fixture's line row. The integer written there is read back from the sheet
        // as a double.
        QCOMPARE(t.cellValue(5 + i, 1), Value(double(i + 1)));
        QCOMPARE(t.cellText(5 + i, 2), QStringLiteral("Товар %1").arg(i + 1));
        QCOMPARE(t.cellValue(5 + i, 4), Value((i + 1) * 1.5));
        // Asked at column 3, the second cell of the merge, so a copied row must have its own
        // merged area over columns 2 and 3.
        QCOMPARE(t.mergedArea(5 + i, 3), (CellRange{5 + i, 2, 5 + i, 3}));
        QCOMPARE(t.rowHeight(5 + i), 12.75);
    }
    if (count == 0) {
        QVERIFY(t.cellValue(5, 1).isNull());
        QVERIFY(t.cellValue(5, 2).isNull());
        QVERIFY(t.cellValue(5, 4).isNull());
    }
    QCOMPARE(t.cellText(5 + rows, 1), QStringLiteral("^Total"));
    QVERIFY(!t.findCell(QStringLiteral("^Numb")));
}

// Catches rows that shrink, and a height not scaled by the number of wrapped lines.
void TestExcelTemplate::rowGrowsToWrappedText() {
    XlsxTemplate t(kTemplate);
    const MeasureCanvas canvas{96};
    // Column A is 40 pixels wide: each of these words takes a line of its own.
    QVERIFY(ReplaceMarker({t, {}}, QStringLiteral("^Numb"), Value(QStringLiteral("WWWWW WWWWW WWWWW")), false,
                          &canvas));
    // Three lines, each as tall as the printer sets the font or a template line, whichever is taller.
    QVERIFY2(t.rowHeight(5) >= 3 * 12.75 && t.rowHeight(5) < 3 * 16,
             qPrintable(QString::number(t.rowHeight(5))));
    // 100 is more than three wrapped lines need, so the row must keep this height and not be cut
    // down to the text.
    t.setRowHeight(8, 100);
    QVERIFY(ReplaceMarker({t, {}}, QStringLiteral("^Name"), Value(QStringLiteral("WWWWW WWWWW WWWWW")), false,
                          &canvas));
    QCOMPARE(t.rowHeight(8), 100.0);
    QVERIFY(ReplaceMarker({t, {}}, QStringLiteral("^Total"), Value(QStringLiteral("short")), false, &canvas));
    // One short line fits the height the row already has, so it stays as it was.
    QCOMPARE(t.rowHeight(6), 12.75);
}

// Every month is written in lower case in a date: March to August as January is.
void TestExcelTemplate::formatDateRu_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("march") << QDate(2024, 3, 5) << "dd mmmm yyyy г."
                           << "05 марта 2024 г.";
    QTest::newRow("january") << QDate(2024, 1, 15) << "d mmmm yyyy"
                             << "15 января 2024";
    QTest::newRow("april") << QDate(2024, 4, 1) << "dd mmmm yyyy"
                           << "01 апреля 2024";
    QTest::newRow("may") << QDate(2024, 5, 9) << "dd mmmm"
                         << "09 мая";
    QTest::newRow("june") << QDate(2024, 6, 9) << "dd mmmm"
                          << "09 июня";
    QTest::newRow("august") << QDate(2024, 8, 9) << "dd mmmm"
                            << "09 августа";
    // Two letters m give the month's number, four give its name in the form used after a day.
    QTest::newRow("digits") << QDate(2024, 12, 31) << "dd.mm.yy"
                            << "31.12.24";
    // The quoted part is copied without its quotes, and its letters are not read as format codes.
    QTest::newRow("quoted literal") << QDate(2024, 2, 29) << "\"от \"d mmmm"
                                    << "от 29 февраля";
    // 30 December 1899 is day zero of DateTime, so it counts as no date and gives empty text.
    QTest::newRow("zero date") << QDate(1899, 12, 30) << "dd mmmm yyyy"
                               << "";
}

void TestExcelTemplate::formatDateRu() {
    QFETCH(QDate, date);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(
        FormatDateRu(format, Value(DateTime::fromQDate(date)), QLocale(QLocale::Russian, QLocale::Russia)),
        expected);
    // A null value gives empty text whatever the format. This is repeated for each data row.
    QCOMPARE(FormatDateRu(format, Value()), QString());
}

// Catches a workbook that our own reader accepts but a spreadsheet program rejects or repairs: the
// template filled with a header and 50 lines goes through a headless office conversion.
void TestExcelTemplate::filledWorkbookConvertsToPdf() {
    const QString office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (office.isEmpty())
        QSKIP("libreoffice is not on PATH: the PDF conversion is not checked (apt-get install "
              "libreoffice-calc-nogui to run it)");
    // Holds the workbook, the office profile and the PDF, and is removed with them when the test
    // ends.
    QTemporaryDir dir;
    XlsxTemplate t(kTemplate);
    ClientDataSet header;
    header.addField(QStringLiteral("Title"), FieldType::String, 50);
    header.addField(QStringLiteral("Date"), FieldType::DateTime);
    header.createDataSet();
    header.append();
    header.fieldByName(QStringLiteral("Title"))->setValue(Value(QStringLiteral("Накладная № 7")));
    header.fieldByName(QStringLiteral("Date"))->setValue(Value(DateTime::fromDate(2024, 3, 15)));
    header.post();
    FillMarkersFromRecord(header, {t, {}});
    ClientDataSet lines;
    makeLines(lines, 50);
    // 50 lines fill the template row and 49 added ones, which makes the saved file exercise
    // inserted rows and the cells moved below them.
    FillTemplateLines(lines, {t, {}}, QStringLiteral("^Numb"), true);
    const QString xlsx = dir.filePath(QStringLiteral("filled.xlsx"));
    t.save(xlsx);

    QProcess p;
    // A profile of its own, so an office the user has open does not take the job over.
    p.start(office, {QStringLiteral("-env:UserInstallation=") +
                         QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                     QStringLiteral("--outdir"), dir.path(), xlsx});
    // Waits up to three minutes, since the first start has to create the new profile. It also
    // returns false when the process could not be started.
    QVERIFY2(p.waitForFinished(180000), "the conversion did not finish");
    // Read before the checks, so that each failure below can show what the converter wrote.
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() == 0, qPrintable(err));
    // Exit code 0 is not taken as proof of success: an error mentioned in the output fails the
    // test too.
    QVERIFY2(!err.contains(QLatin1String("error"), Qt::CaseInsensitive), qPrintable(err));
    QFile pdf(dir.filePath(QStringLiteral("filled.pdf")));
    QVERIFY2(pdf.open(QIODevice::ReadOnly), qPrintable(err));
    // A PDF starts with these five characters. Together with the size check this rules out an
    // empty or cut-off output file.
    QVERIFY(pdf.read(5) == "%PDF-");
    QVERIFY(pdf.size() > 1000);
}

RAVEL_TEST_MAIN(TestExcelTemplate)

} // namespace tst_exceltemplate

#include "tst_exceltemplate.moc"
