#include "core/export/ExcelExport.h"
#include "core/export/TreeCommands.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/sheet/CellRef.h"
#include "platform/sheet/SpreadsheetOpener.h"
#include "platform/sheet/XlsxTemplate.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/grid/StringGrid.h"
#include "platform/ui/grid/TreeList.h"
#include "tests/support/TestMain.h"
#include "tests/support/WorkbookDump.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <map>
#include <memory>

namespace tst_excelexport {

using namespace ravel;
using ravel::test::compareWithGolden;
using ravel::test::dumpWorkbook;

// --- fixtures ---------------------------------------------------------------------------------------------

DateTime date(int y, int m, int d, int h = 0, int min = 0) {
    return DateTime::fromDate(y, m, d, h, min);
}

// Goods with the field kinds an export meets: texts with apostrophes and line breaks, Booleans, floats
// with more decimals than the sheet keeps, money with a sum footer, dates, a hidden code.
std::unique_ptr<ClientDataSet> goods() {
    auto ds = std::make_unique<ClientDataSet>();
    ds->addField("Name", FieldType::String, 100);
    ds->addField("Price", FieldType::Float);
    ds->addField("Active", FieldType::Boolean);
    ds->addField("Summ", FieldType::Currency)->setDisplayFormat("#,##0.00");
    ds->addField("WorkSum", FieldType::Float);
    ds->addField("Dt", FieldType::DateTime)->setDisplayFormat("dd.mm.yyyy");
    ds->addField("Stamp", FieldType::DateTime)->setDisplayFormat("dd.mm.yyyy hh:nn");
    ds->addField("Code", FieldType::Integer);
    ds->createDataSet();
    const QVector<QVector<Value>> rows{
        {Value(" Стол "), Value(1.234), Value(true), Value(Currency{12345000}), Value(1.23456789),
         Value(date(2024, 2, 1, 15, 30)), Value(date(2024, 2, 1, 15, 30)), Value(7)},
        {Value("'0012"), Value(2.5), Value(false), Value(Currency{5000}), Value(2.0), Value(),
         Value(date(2024, 3, 5)), Value(8)},
        {Value("Строка 1\r\nСтрока 2"), Value(3.0), Value(), Value(), Value(), Value(date(2024, 12, 31)),
         Value(), Value(9)},
        {Value("00123"), Value(), Value(true), Value(Currency{-10000}), Value(0.1), Value(), Value(),
         Value()},
        {Value("42"), Value(-0.005), Value(false), Value(), Value(), Value(), Value(), Value(11)},
    };
    for (const auto& row : rows) {
        ds->append();
        for (int i = 0; i < row.size(); ++i)
            ds->field(i)->setValue(row[i]);
        ds->post();
    }
    ds->first();
    return ds;
}

DataGridColumn column(const char* field, const char* title, bool visible = true) {
    DataGridColumn c;
    c.fieldName = QString::fromUtf8(field);
    c.title = QString::fromUtf8(title);
    c.visible = visible;
    return c;
}

// Two columns under "Товар", a one-level "Активен", two under "Суммы" with the sum footer, a hidden code
// between them, and a column bound to no field.
void setGoodsColumns(DataGrid& grid) {
    QVector<DataGridColumn> cols{column("Name", "Товар|Наименование"),
                                 column("Price", "Товар|Цена"),
                                 column("Active", "Активен"),
                                 column("Code", "Код", false),
                                 column("Summ", "Суммы|Сумма"),
                                 column("WorkSum", "Суммы|Трудоемкость"),
                                 column("Dt", "Дата"),
                                 column("Stamp", "Время"),
                                 column("", "Пусто")};
    cols[4].footers = {{DataGridFooterCell::Kind::Sum, {}, {}, {}}};
    cols[1].footers = {{DataGridFooterCell::Kind::Count, {}, {}, {}}};
    grid.setColumns(cols);
    grid.setFooterRowCount(1);
}

enum class Exporter { Eh, Rx, Dx, Adv };

class TestExcelExport : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> docs; // fresh for every test: it must see only its own files
    QStringList opened;

    QString lastOpened() const { return opened.isEmpty() ? QString() : opened.last(); }

private Q_SLOTS:
    void init() {
        opened.clear();
        docs = std::make_unique<QTemporaryDir>();
        QVERIFY(docs->isValid());
        SpreadsheetOpener::setDocumentsFolder(docs->path());
        SpreadsheetOpener::setAvailableOverride(true);
        SpreadsheetOpener::setOpenHook([this](const QString& p) { opened.append(p); });
    }
    void cleanup() {
        SpreadsheetOpener::setOpenHook({});
        SpreadsheetOpener::setAvailableOverride(std::nullopt);
        SpreadsheetOpener::setDocumentsFolder({});
    }

    void sheetTextValue_data();
    void sheetTextValue();
    void dxCellValue_data();
    void dxCellValue();
    void advCellValue_data();
    void advCellValue();

    void ehGridGolden();
    void ehGridHeaderMerges_data();
    void ehGridHeaderMerges();
    void ehGridVerticalTitleReadsUpwards();
    void ehGridEmptyDataSetKeepsHeaderAndTotals();
    void ehGridCapsWideColumnsAndLeavesCursor();
    void ehGridClosedDataSetDoesNothing();
    void ehGridErrorCarriesPrefix();
    void rxGridGolden();
    void rxGridErrorIsSilent();
    void dxTreeGolden();
    void dxTreeBranch();
    void advGridGolden();
    void codesInTextFieldsStayTexts_data();
    void codesInTextFieldsStayTexts();

    void checkExcelWithoutApplication_data();
    void checkExcelWithoutApplication();
    void treeCommandsRefusalIsOneRussianBox();
};

// Would catch texts losing their apostrophe meaning, codes losing leading zeros, or dates left as texts.
void TestExcelExport::sheetTextValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Value>("expected");
    QTest::newRow("apostrophe keeps text") << "'0012" << Value("0012");
    QTest::newRow("lone apostrophe") << "'" << Value();
    QTest::newRow("empty") << "" << Value();
    QTest::newRow("whole number") << "42" << Value(42.0);
    QTest::newRow("decimal comma, sign") << "-1,5" << Value(-1.5);
    QTest::newRow("grouped by blanks") << "1 234,5" << Value(1234.5);
    QTest::newRow("leading zeros stay text") << "00123" << Value("00123");
    QTest::newRow("zero point five") << "0.5" << Value(0.5);
    QTest::newRow("account number stays text") << "40702810900000001234" << Value("40702810900000001234");
    QTest::newRow("date") << "01.02.2024" << Value(date(2024, 2, 1));
    QTest::newRow("date and time") << "01.02.2024 15:30" << Value(date(2024, 2, 1, 15, 30));
    QTest::newRow("no such day") << "31.02.2024" << Value("31.02.2024");
    QTest::newRow("letters") << "12 шт" << Value("12 шт");
}

void TestExcelExport::sheetTextValue() {
    QFETCH(QString, text);
    QFETCH(Value, expected);
    const Value v = SheetTextValue(text);
    QCOMPARE(v.kind(), expected.kind());
    QCOMPARE(v, expected);
}

// Would catch rounding that keeps three decimals or drops the one it should keep.
void TestExcelExport::dxCellValue_data() {
    QTest::addColumn<Value>("value");
    QTest::addColumn<Value>("expected");
    QTest::newRow("three decimals") << Value(1.236) << Value(1.24);
    QTest::newRow("one decimal") << Value(2.5) << Value(2.5);
    QTest::newRow("whole") << Value(3.0) << Value(3.0);
    QTest::newRow("integer") << Value(7) << Value(7.0);
    QTest::newRow("currency") << Value(Currency{12345}) << Value(1.23);
    QTest::newRow("null") << Value() << Value(QString());
    QTest::newRow("text unchanged") << Value(" 1,5 ") << Value(" 1,5 ");
    QTest::newRow("date") << Value(date(2024, 3, 5, 10, 0)) << Value("05.03.2024");
    QTest::newRow("true") << Value(true) << Value("Да");
    QTest::newRow("false") << Value(false) << Value("Нет");
    QTest::newRow("bytes as number") << Value(QByteArray(" 12,345 ")) << Value(12.35);
    QTest::newRow("bytes as text") << Value(QByteArray(" abc ")) << Value("abc");
}

void TestExcelExport::dxCellValue() {
    QFETCH(Value, value);
    QFETCH(Value, expected);
    QCOMPARE(DxCellValue(value), expected);
}

// Would catch blank-grouped numbers or either decimal separator staying texts, or letters read as numbers.
void TestExcelExport::advCellValue_data() {
    QTest::addColumn<Value>("cell");
    QTest::addColumn<QString>("format");
    QTest::addColumn<Value>("expected");
    QTest::newRow("blank groups, comma") << Value("1 234,50") << "" << Value(1234.5);
    QTest::newRow("blank groups, point") << Value(" 1 234.50 ") << "" << Value(1234.5);
    QTest::newRow("no-break blank") << Value(QString("12") + QChar(0xA0) + "345") << "" << Value(12345.0);
    QTest::newRow("letters stay text") << Value("abc1") << "" << Value("abc1");
    QTest::newRow("line break") << Value(" итого\r\nза месяц ") << "" << Value("итого за месяц");
    QTest::newRow("empty") << Value("  ") << "" << Value();
    QTest::newRow("number value rounded") << Value(2.345) << "0.0" << Value(2.3);
    QTest::newRow("more digits than the sheet keeps")
        << Value("4600000000000123") << "" << Value("4600000000000123");
    QTest::newRow("leading zeros") << Value("0012") << "" << Value("0012");
}

void TestExcelExport::advCellValue() {
    QFETCH(Value, cell);
    QFETCH(QString, format);
    QFETCH(Value, expected);
    QCOMPARE(AdvCellValue(cell, format), expected);
}

// The whole data-grid export against its golden file: merged group titles, the one-level title merged
// down, hidden column left out, values typed as the sheet types them, "worksum" format, totals row.
void TestExcelExport::ehGridGolden() {
    auto ds = goods();
    DataGrid grid;
    grid.setDataSet(ds.get());
    setGoodsColumns(grid);
    const QString path = ExportEhGridToExcel(grid, QStringLiteral("Товары на складе"));
    QCOMPARE(opened, QStringList{path});
    QVERIFY(path.startsWith(docs->path() + "/Товары на складе "));
    compareWithGolden(dumpWorkbook(path), RAVEL_TEST_DATA, "export_ehgrid.txt");
}

void TestExcelExport::ehGridHeaderMerges_data() {
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("merges");
    QTest::newRow("three share a group") << QStringList{"G|a", "G|b", "G|c"} << QStringList{"A1:C1"};
    QTest::newRow("shared group next to a one-level title")
        << QStringList{"G|a", "G|b", "Y"} << QStringList{"A1:B1", "C1:C2"};
    QTest::newRow("one-level title between") << QStringList{"G|a", "Y", "G|b"} << QStringList{"B1:B2"};
    QTest::newRow("three levels") << QStringList{"G|a|x", "G|a|y", "G|b|z", "H"}
                                  << QStringList{"A1:C1", "A2:B2", "D1:D3"};
    QTest::newRow("same name under other groups") << QStringList{"П|Сумма", "Р|Сумма"} << QStringList{};
    QTest::newRow("short caption under a group")
        << QStringList{"G|a|x", "G|a"} << QStringList{"A1:B1", "B2:B3"};
    QTest::newRow("levels trimmed") << QStringList{" G | a", "G|b "} << QStringList{"A1:B1"};
    QTest::newRow("one level only") << QStringList{"a", "a"} << QStringList{};
}

// Would catch equal groups left apart, texts of other groups merged, or short captions not merged down.
void TestExcelExport::ehGridHeaderMerges() {
    QFETCH(QStringList, titles);
    QFETCH(QStringList, merges);
    auto ds = goods();
    DataGrid grid;
    grid.setDataSet(ds.get());
    QVector<DataGridColumn> cols;
    for (const QString& t : titles)
        cols.append(column("Name", t.toUtf8().constData()));
    grid.setColumns(cols);
    QStringList written;
    for (const QString& line : dumpWorkbook(ExportEhGridToExcel(grid, QString())))
        if (line.startsWith("merge "))
            written.append(line.mid(6));
    written.sort();
    merges.sort();
    QCOMPARE(written, merges);
}

// Would catch an upward grid caption exported lying down, or every caption turned.
void TestExcelExport::ehGridVerticalTitleReadsUpwards() {
    auto ds = goods();
    DataGrid grid;
    grid.setDataSet(ds.get());
    QVector<DataGridColumn> cols{column("Name", "Наименование"), column("Name", "Виза")};
    cols[1].verticalTitle = true;
    grid.setColumns(cols);
    const QStringList lines = dumpWorkbook(ExportEhGridToExcel(grid, QString()));
    const auto cell = [&](const QString& ref) {
        for (const QString& l : lines)
            if (l.startsWith(ref + ' '))
                return l;
        return QString();
    };
    QVERIFY2(cell("B1").contains("rot=90"), qPrintable(cell("B1")));
    QVERIFY2(!cell("A1").contains("rot="), qPrintable(cell("A1")));
    QVERIFY2(!cell("B2").contains("rot="), qPrintable(cell("B2")));
}

// Would catch a totals row placed over the header or dropped when there are no rows.
void TestExcelExport::ehGridEmptyDataSetKeepsHeaderAndTotals() {
    auto ds = goods();
    ds->setFilter("Code = 1000");
    ds->setFiltered(true);
    QCOMPARE(ds->recordCount(), 0);
    DataGrid grid;
    grid.setDataSet(ds.get());
    setGoodsColumns(grid);
    const XlsxTemplate sheet(ExportEhGridToExcel(grid, QString()));
    QCOMPARE(sheet.cellText(1, 1), QStringLiteral("Товар"));
    QCOMPARE(sheet.cellText(2, 1), QStringLiteral("Наименование"));
    QCOMPARE(sheet.cellText(3, 1), QStringLiteral("Итого"));

    QCOMPARE(sheet.cellValue(3, 4), Value(0.0)); // the sum column: fifth grid column, the code is hidden
    QCOMPARE(sheet.lastRow(), 3);
}

// Would catch the width cap missing, and an export that leaves the dataset moved or its controls off.
void TestExcelExport::ehGridCapsWideColumnsAndLeavesCursor() {
    auto ds = goods();
    ds->setRecNo(3);
    ds->edit();
    ds->fieldByName("Name")->setValue(Value(QString(300, QChar(u'ш'))));
    ds->post();
    DataGrid grid;
    grid.setDataSet(ds.get());
    setGoodsColumns(grid);
    grid.setFooterRowCount(2); // two footer rows: no totals row
    const XlsxTemplate sheet(ExportEhGridToExcel(grid, QStringLiteral("Т")));
    // 100 characters as the file stores them, with the spreadsheet's cell padding.
    QVERIFY2(sheet.columnWidth(1) > 100 && sheet.columnWidth(1) < 101,
             qPrintable(QString::number(sheet.columnWidth(1))));
    QVERIFY(sheet.columnWidth(2) > 0 && sheet.columnWidth(2) < 20);
    QCOMPARE(sheet.lastRow(), 3 + 2 + 5 - 1);
    QCOMPARE(ds->recNo(), 3);
    QVERIFY(!ds->controlsDisabled());
}

void TestExcelExport::ehGridClosedDataSetDoesNothing() {
    ClientDataSet ds;
    ds.addField("Name", FieldType::String, 10);
    DataGrid grid;
    grid.setDataSet(&ds);
    SpreadsheetOpener::setAvailableOverride(false); // not even the check runs
    QCOMPARE(ExportEhGridToExcel(grid, "x"), QString());
    QVERIFY(opened.isEmpty());
}

// Would catch a failed save escaping without the export's prefix, or leaving the controls disabled.
void TestExcelExport::ehGridErrorCarriesPrefix() {
    QTemporaryDir tmp;
    QFile blocker(tmp.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SpreadsheetOpener::setDocumentsFolder(tmp.filePath("file/sub"));
    auto ds = goods();
    DataGrid grid;
    grid.setDataSet(ds.get());
    try {
        ExportEhGridToExcel(grid, "x");
        QFAIL("no error");
    } catch (const SilentAbort&) {
        QFAIL("silent abort");
    } catch (const Error& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Произошла ошибка при выгрузке данных в Excel\r\n")) &&
                     e.message().size() > 50,
                 qPrintable(e.message()));
    }
    QVERIFY(!ds->controlsDisabled());
    QVERIFY(opened.isEmpty());
}

// The plain grid: one caption row, values through their display formats, no totals.
void TestExcelExport::rxGridGolden() {
    auto ds = goods();
    ds->fieldByName("Price")->setDisplayFormat("0.0");
    DataGrid grid;
    grid.setDataSet(ds.get());
    setGoodsColumns(grid);
    grid.setColumn(2, column("Active", " ")); // a blank caption leaves the column empty
    const QString path = ExportRxGridToExcel(grid, QString());
    QCOMPARE(opened, QStringList{path});
    compareWithGolden(dumpWorkbook(path), RAVEL_TEST_DATA, "export_rxgrid.txt");
}

void TestExcelExport::rxGridErrorIsSilent() {
    QTemporaryDir tmp;
    QFile blocker(tmp.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SpreadsheetOpener::setDocumentsFolder(tmp.filePath("file/sub"));
    auto ds = goods();
    DataGrid grid;
    grid.setDataSet(ds.get());
    QCOMPARE(ExportRxGridToExcel(grid, "x"), QString());
    QVERIFY(opened.isEmpty());
    QVERIFY(!ds->controlsDisabled());
}

// Two bands over three shown columns (a fourth hidden), two top groups, the second collapsed.
struct TreeFixture {
    TreeList tree;
    TreeListNode* groupA = nullptr;
    TreeListNode* groupB = nullptr;
    TreeListNode* ware = nullptr;

    TreeFixture() {
        const int main = tree.addBand(QStringLiteral("Основное"));
        const int money = tree.addBand(QStringLiteral("Деньги"));
        tree.addColumn(QStringLiteral("Название"), {}, main);
        tree.addColumn(QStringLiteral("Кол-во"), {}, main);
        tree.addColumn(QStringLiteral("Скрытая"), {}, main);
        tree.addColumn(QStringLiteral("Цена"), {}, money);
        tree.addColumn(QStringLiteral("Дата"), {}, money);
        tree.setColumnVisible(2, false);
        groupA = tree.addNode(nullptr, {Value("Группа А"), Value(10), Value("x"), Value(), Value()});
        ware = tree.addNode(groupA,
                            {Value("Товар 1"), Value(4), Value("x"), Value(1.236), Value(date(2024, 5, 6))});
        tree.addNode(ware, {Value("Партия"), Value(true), Value("x"), Value("'12"), Value("7,5")});
        tree.addNode(groupA, {Value(2.5), Value(6), Value("x"), Value(Currency{20000}), Value()});
        groupB = tree.addNode(nullptr, {Value("Группа Б"), Value(1), Value("x"), Value(), Value()});
        tree.addNode(groupB, {Value("Не видно"), Value(1), Value("x"), Value(), Value()});
        tree.setExpanded(groupA, true);
        tree.setExpanded(ware, true);
        tree.setExpanded(groupB, false);
    }
};

// Bands merged over their columns, captions on grey, depth shown by blanks, top nodes bold on a light fill,
// collapsed nodes' children left out, the hidden column skipped.
void TestExcelExport::dxTreeGolden() {
    TreeFixture f;
    const QString path = ExportDxTreeToExcel(f.tree, QStringLiteral("Дерево"));
    QCOMPARE(opened, QStringList{path});
    compareWithGolden(dumpWorkbook(path), RAVEL_TEST_DATA, "export_dxtree.txt");
}

// Would catch a branch export that takes the whole tree or loses the branch's own depth.
void TestExcelExport::dxTreeBranch() {
    TreeFixture f;
    {
        const XlsxTemplate sheet(ExportDxTreeToExcel(f.tree, QString(), f.groupB));
        QCOMPARE(sheet.cellText(3, 1), QStringLiteral("Группа Б"));
        QCOMPARE(sheet.lastRow(), 3);
    }
    {
        const XlsxTemplate sheet(ExportDxTreeToExcel(f.tree, QString(), f.ware));
        QCOMPARE(sheet.cellText(3, 1), QStringLiteral("    Товар 1"));
        QCOMPARE(sheet.cellText(4, 1), QStringLiteral("        Партия"));
        QCOMPARE(sheet.lastRow(), 4);
        QVERIFY(!sheet.cellFont(3, 1).bold);
    }
}

// Fixed rows kept, the fixed column's place kept empty, a hidden column closed up, blocks across columns
// merged row by row (a block over two rows only in its base row's text), numbers typed, a tall row.
void TestExcelExport::advGridGolden() {
    StringGrid grid;
    grid.setColCount(5);
    grid.setRowCount(4);
    grid.setFixedCols(1);
    grid.setFixedRows(1);
    const QStringList rows[] = {{"№", "Показатель", "", "Скрыто", "Итог"},
                                {"1", "Выручка", "1 234,50", "x", "'007"},
                                {"2", "Блок", "", "x", "12.5"},
                                {"3", "", "", "x", "abc1"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c)
            grid.setCell(c, r, rows[r][c]);
    grid.setColHidden(3, true);
    grid.mergeCells(1, 0, 2, 1); // "Показатель" over two columns
    grid.mergeCells(1, 2, 3, 2); // "Блок": three columns (one hidden) by two rows
    grid.setRowHeight(1, 40);
    const QString path = ExportAdvGridToExcel(grid, QStringLiteral("Отчет"));
    QCOMPARE(opened, QStringList{path});
    compareWithGolden(dumpWorkbook(path), RAVEL_TEST_DATA, "export_advgrid.txt");
}

// Would catch a barcode or an account number held in a text field written as a number: the sheet shows
// 4.6E+12 and drops the digits past the fifteenth.
void TestExcelExport::codesInTextFieldsStayTexts_data() {
    QTest::addColumn<Exporter>("exporter");
    QTest::newRow("data grid") << Exporter::Eh;
    QTest::newRow("plain grid") << Exporter::Rx;
}

void TestExcelExport::codesInTextFieldsStayTexts() {
    QFETCH(Exporter, exporter);
    ClientDataSet ds;
    ds.addField("Barcode", FieldType::String, 30);
    ds.addField("Qty", FieldType::Integer);
    ds.createDataSet();
    const QStringList codes{"4600000000000", "40702810900000001234", "'0012", "12,5"};
    for (const QString& code : codes) {
        ds.append();
        ds.fieldByName("Barcode")->setValue(Value(code));
        ds.fieldByName("Qty")->setValue(Value(4600000000000LL));
        ds.post();
    }
    DataGrid grid;
    grid.setDataSet(&ds);
    const QString path = exporter == Exporter::Eh ? ExportEhGridToExcel(grid, QString())
                                                  : ExportRxGridToExcel(grid, QString());
    const XlsxTemplate sheet(path);
    for (int i = 0; i < codes.size(); ++i) {
        const Value cell = sheet.cellValue(2 + i, 1);
        QCOMPARE(cell.kind(), Value::Kind::String);
        QCOMPARE(cell.asString(), codes[i].startsWith(u'\'') ? codes[i].mid(1) : codes[i]);
        QCOMPARE(sheet.cellValue(2 + i, 2).toDouble(), 4600000000000.0); // a number field stays one
    }
}

void TestExcelExport::checkExcelWithoutApplication_data() {
    QTest::addColumn<Exporter>("exporter");
    QTest::newRow("CheckExcel") << Exporter(-1);
    QTest::newRow("data grid") << Exporter::Eh;
    QTest::newRow("plain grid") << Exporter::Rx;
    QTest::newRow("tree") << Exporter::Dx;
    QTest::newRow("string grid") << Exporter::Adv;
}

// Would catch an exporter that skips the check, a wrong text, or a check that changes something first.
void TestExcelExport::checkExcelWithoutApplication() {
    QFETCH(Exporter, exporter);
    SpreadsheetOpener::setAvailableOverride(false);
    auto ds = goods();
    ds->setRecNo(2);
    DataGrid grid;
    grid.setDataSet(ds.get());
    TreeFixture tree;
    StringGrid strings;
    strings.setColCount(1);
    strings.setRowCount(1);
    const std::map<Exporter, std::function<void()>> run{
        {Exporter(-1), [] { CheckExcel(); }},
        {Exporter::Eh, [&] { ExportEhGridToExcel(grid, "x"); }},
        {Exporter::Rx, [&] { ExportRxGridToExcel(grid, "x"); }},
        {Exporter::Dx, [&] { ExportDxTreeToExcel(tree.tree, "x"); }},
        {Exporter::Adv, [&] { ExportAdvGridToExcel(strings, "x"); }},
    };
    MessageScript script;
    script.answer(MessageButton::Ok);
    bool aborted = false;
    try {
        run.at(exporter)();
    } catch (const SilentAbort&) {
        aborted = true;
    }
    QVERIFY(aborted);
    QCOMPARE(script.log().size(), 1);
    QCOMPARE(script.log().first().kind, MessageKind::Error);
    QCOMPARE(script.log().first().text, QStringLiteral("Excel не установлен!"));
    QVERIFY(opened.isEmpty());
    QCOMPARE(QDir(docs->path()).entryList(QDir::Files), QStringList());
    QCOMPARE(ds->recNo(), 2);
    QVERIFY(!ds->controlsDisabled());

    SpreadsheetOpener::setAvailableOverride(true);
    CheckExcel(); // passes without a box
    QCOMPARE(script.log().size(), 1);
}

// The report trees' export caught the refusal's silent end as an error and showed it: a second box,
// «Operation aborted.», after «Excel не установлен!».
void TestExcelExport::treeCommandsRefusalIsOneRussianBox() {
    SpreadsheetOpener::setAvailableOverride(false);
    QWidget owner;
    TreeFixture tree;
    TreeCommands commands(&owner, &tree.tree, [] { return QStringLiteral("Дерево"); }, {});
    for (QAction* exportAction : {commands.actions().aExport, commands.actions().aExportBranch}) {
        tree.tree.setCurrentNode(tree.groupA);
        MessageScript script;
        script.answer(MessageButton::Ok);
        exportAction->setEnabled(true);
        exportAction->trigger();
        QCOMPARE(script.log().size(), 1);
        QCOMPARE(script.log().first().text, QStringLiteral("Excel не установлен!"));
    }
    SpreadsheetOpener::setAvailableOverride(std::nullopt);
}

RAVEL_TEST_MAIN(TestExcelExport)

} // namespace tst_excelexport

#include "tst_excelexport.moc"
