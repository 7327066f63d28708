#include "RecordingDevice.h"
#include "SheetFixture.h"
#include "platform/data/DisplayFormat.h"
#include "platform/sheet/SheetError.h"
#include "platform/sheet/SheetLayout.h"
#include "platform/sheet/SheetPainter.h"
#include "platform/sheet/WorkbookWriter.h"
#include "platform/sheet/XlsxPackage.h"
#include "platform/sheet/XlsxTemplate.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_sheetprint {

using namespace ravel;
using ravel::test::RecordingDevice;
using ravel::test::SheetExtras;

const QString kMargins = QStringLiteral(
    R"(<pageMargins left="0.5" right="0.5" top="0.5" bottom="0.5" header="0.3" footer="0.3"/>)");

// Pages written to a PDF, counted the way a reader finds them: one page object each.
int pdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return static_cast<int>(QString::fromLatin1(f.readAll()).count(page));
}

class TestSheetPrint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachLineOnItsPage();
    void mergedTextAcrossABreak_data();
    void mergedTextAcrossABreak();
    void wrappedTextInLines();
    void trailingLineEndTakesNoRoom();
    void fittedSheetStaysOnPaper();
    void pdfHasEveryPage();
    void pdfOfChosenPages();
    void failedPdfLeavesNoFile_data();
    void failedPdfLeavesNoFile();
    void pageCountSettles();
    void bordersAndFills_data();
    void bordersAndFills();
    void edgesAtThePrintedAreasSide_data();
    void edgesAtThePrintedAreasSide();
    void centredAcrossCells();
    void figureNeverCut();
    void hiddenRowsAndColumnsNotPrinted();
    void marginCodes_data();
    void marginCodes();
    void headerAndFooterOnEveryPage();

private:
    QTemporaryDir m_dir;
    // Twenty rows of 100 points, "Строка N" in the first column, a bold title in row 1 repeated.
    QString lines(const QString& name);
    static QVector<QStringList> printed(const SheetLayout& layout);
};

QString TestSheetPrint::lines(const QString& name) {
    WorkbookWriter w;
    CellFormat title;
    title.bold = true;
    title.fontName = QStringLiteral("Arial");
    title.fontSize = 14;
    w.setCell(1, 1, Value(QStringLiteral("Заголовок")), title);
    w.setRowHeight(1, 100);
    CellFormat sum;
    sum.numberFormat = QStringLiteral("#,##0.00");
    for (int r = 2; r <= 20; ++r) {
        w.setRowHeight(r, 100);
        w.setValue(r, 1, Value(QStringLiteral("Строка %1").arg(r)));
        w.setCell(r, 2, Value(1000.5 * r), sum);
    }
    w.setColumnWidth(2, 20);
    const QString path = m_dir.filePath(name);
    w.save(path);
    SheetExtras x;
    x.pageMargins = kMargins;
    x.printTitles = QStringLiteral("$1:$1");
    test::addSheetExtras(path, x);
    return path;
}

QVector<QStringList> TestSheetPrint::printed(const SheetLayout& layout) {
    QVector<QStringList> out;
    for (int i = 0; i < layout.pageCount(); ++i) {
        RecordingDevice device;
        QPainter painter(&device);
        layout.paintPage(painter, i);
        painter.end();
        out.append(device.textList());
    }
    return out;
}

// Catches a row drawn on the wrong page, titles not repeated, a figure drawn unformatted, a text off its
// row: every line's text on its page, top to bottom, the title in its font.
void TestSheetPrint::eachLineOnItsPage() {
    const SheetLayout layout = SheetLayout::ofFile(lines(QStringLiteral("lines.xlsx")));
    QCOMPARE(layout.pageCount(), 4);
    for (int i = 0; i < layout.pageCount(); ++i) {
        RecordingDevice device;
        QPainter painter(&device);
        layout.paintPage(painter, i);
        painter.end();
        QStringList expected{QStringLiteral("Заголовок")};
        const int first = i == 0 ? 2 : 8 + (i - 1) * 6;
        for (int r = first; r <= std::min(20, i == 0 ? 7 : first + 5); ++r) {
            expected.append(QStringLiteral("Строка %1").arg(r));
            expected.append(DisplayFormat::formatFloat(1000.5 * r, QStringLiteral("#,##0.00")));
        }
        QCOMPARE(device.textList(), expected);
        QVERIFY(device.texts[0].bold);
        QCOMPARE(device.texts[0].pointSize, 14.0);
        QCOMPARE(device.texts[0].family, QStringLiteral("Arial"));
        // Each row's texts stand on its own 100 points, under the half-inch margin.
        for (int t = 0; t < device.texts.size(); ++t) {
            const double rowTop = 36 + (t + 1) / 2 * 100;
            QVERIFY2(device.texts[t].at.y() > rowTop && device.texts[t].at.y() <= rowTop + 100,
                     qPrintable(device.texts[t].text));
        }
        QVERIFY(device.texts[1].at.x() < device.texts[2].at.x()); // the figure right of its label
    }
}

void TestSheetPrint::mergedTextAcrossABreak_data() {
    QTest::addColumn<int>("vAlign");
    QTest::addColumn<int>("page");
    QTest::newRow("top: on the page of its first rows") << int(VAlign::Top) << 0;
    QTest::newRow("bottom: on the page of its last rows") << int(VAlign::Bottom) << 1;
}

// Catches a merged block cut by a page break drawn twice, or on neither page.
void TestSheetPrint::mergedTextAcrossABreak() {
    QFETCH(int, vAlign);
    QFETCH(int, page);
    WorkbookWriter w;
    for (int r = 1; r <= 10; ++r)
        w.setRowHeight(r, 100);
    CellFormat f;
    f.vAlign = static_cast<VAlign>(vAlign);
    f.border = true;
    w.setCell(6, 1, Value(QStringLiteral("Объединено")), f);
    w.merge(CellRange{6, 1, 9, 2}); // rows 6 to 9 over the break after row 7
    w.setValue(10, 1, Value(QStringLiteral("Конец")));
    const QString path = m_dir.filePath(QStringLiteral("merge.xlsx"));
    w.save(path);
    SheetExtras x;
    x.pageMargins = kMargins;
    test::addSheetExtras(path, x);
    const SheetLayout layout = SheetLayout::ofFile(path);
    QCOMPARE(layout.pageCount(), 2);
    const QVector<QStringList> pages = printed(layout);
    QCOMPARE(pages[page].count(QStringLiteral("Объединено")), 1);
    QCOMPARE(pages[1 - page].count(QStringLiteral("Объединено")), 0);
    // A merged block is drawn before the single cells.
    QCOMPARE(pages[1], (page == 1 ? QStringList{"Объединено"} : QStringList{}) + QStringList{"Конец"});
}

// Catches a wrapped text drawn as one line past its cell, or a line feed's carriage return printed.
void TestSheetPrint::wrappedTextInLines() {
    WorkbookWriter w;
    CellFormat wrap;
    wrap.wrap = true;
    w.setCell(1, 1, Value(QStringLiteral("Первая строка\r\nВторая строка")), wrap);
    w.setColumnWidth(1, 30);
    const QString path = m_dir.filePath(QStringLiteral("wrapped.xlsx"));
    w.save(path);
    const SheetLayout layout = SheetLayout::ofFile(path);
    QVERIFY(layout.rowHeight(1) >= 30);
    const QVector<QStringList> pages = printed(layout);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0], (QStringList{QStringLiteral("Первая строка"), QStringLiteral("Вторая строка")}));
}

// Catches a text's trailing line end measured and printed as a line of its own: a row grown to the text is
// as tall as for the text without it, and a text at the bottom of its cell still sits on the bottom.
void TestSheetPrint::trailingLineEndTakesNoRoom() {
    WorkbookWriter w;
    CellFormat wrap;
    wrap.wrap = true;
    // Rows 1 and 2 grow to their texts; rows 3 and 4 are 60 points high.
    const QString text = QStringLiteral("Первая строка\r\nВторая строка");
    for (int r : {1, 3}) {
        w.setCell(r, 1, Value(text + QStringLiteral("\r\n")), wrap);
        w.setCell(r + 1, 1, Value(text), wrap);
    }
    w.setRowHeight(3, 60);
    w.setRowHeight(4, 60);
    w.setColumnWidth(1, 30);
    const QString path = m_dir.filePath(QStringLiteral("trailing.xlsx"));
    w.save(path);
    const SheetLayout layout = SheetLayout::ofFile(path);
    QCOMPARE(layout.rowHeight(1), layout.rowHeight(2));
    RecordingDevice device;
    QPainter painter(&device);
    layout.paintPage(painter, 0);
    painter.end();
    // The second line's baseline, row by row: as far below its row's top in each.
    QVector<double> second;
    for (const RecordingDevice::Text& t : device.texts)
        if (t.text == QStringLiteral("Вторая строка"))
            second.append(t.at.y());
    QCOMPARE(second.size(), 4);
    QCOMPARE(second[1] - second[0], layout.rowTop(2) - layout.rowTop(1));
    QCOMPARE(second[3] - second[2], layout.rowTop(4) - layout.rowTop(3));
}

// Catches a scale worked out but not applied: a sheet fitted to the page's width prints within the paper.
void TestSheetPrint::fittedSheetStaysOnPaper() {
    WorkbookWriter w;
    for (int c = 1; c <= 12; ++c) {
        w.setColumnWidth(c, 20);
        w.setValue(1, c, Value(QStringLiteral("Колонка %1").arg(c)));
    }
    const QString path = m_dir.filePath(QStringLiteral("fitted.xlsx"));
    w.save(path);
    SheetExtras x;
    x.pageMargins = kMargins;
    x.sheetPr = QStringLiteral(R"(<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr>)");
    x.pageSetup = QStringLiteral(R"(<pageSetup paperSize="9" fitToWidth="1" fitToHeight="0"/>)");
    test::addSheetExtras(path, x);
    const SheetLayout layout = SheetLayout::ofFile(path);
    QCOMPARE(layout.pageCount(), 1);
    QVERIFY(layout.scale() < 0.5);
    RecordingDevice device;
    QPainter painter(&device);
    layout.paintPage(painter, 0);
    painter.end();
    QCOMPARE(device.texts.size(), 12);
    QVERIFY(device.texts.last().text == QStringLiteral("Колонка 12"));
    QVERIFY(device.texts.last().at.x() < 595 - 36);
}

// Catches pages lost or added on the way to the file.
void TestSheetPrint::pdfHasEveryPage() {
    const SheetLayout layout = SheetLayout::ofFile(lines(QStringLiteral("pdf.xlsx")));
    const QString pdf = m_dir.filePath(QStringLiteral("lines.pdf"));
    layout.writePdf(pdf);
    QCOMPARE(pdfPages(pdf), layout.pageCount());
}

// Catches a printer's page choice ignored, or a choice of no page of the sheet printed as a blank page.
void TestSheetPrint::pdfOfChosenPages() {
    const SheetLayout layout = SheetLayout::ofFile(lines(QStringLiteral("chosen.xlsx")));
    const QString pdf = m_dir.filePath(QStringLiteral("chosen.pdf"));
    {
        QPdfWriter writer(pdf);
        QPageRanges ranges;
        ranges.addRange(2, 3);
        layout.print(writer, ranges);
    }
    QCOMPARE(pdfPages(pdf), 2);
    const QString beyond = m_dir.filePath(QStringLiteral("beyond.pdf"));
    QPdfWriter writer(beyond);
    QPageRanges ranges;
    ranges.addPage(9);
    QVERIFY_THROWS_EXCEPTION(SheetError, layout.print(writer, ranges));
}

void TestSheetPrint::failedPdfLeavesNoFile_data() {
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    QTest::newRow("broken book") << QStringLiteral(RAVEL_TEST_DATA "/broken_sheet.xlsx")
                                 << QStringLiteral("broken.pdf") << QStringLiteral("повреждена");
    QTest::newRow("empty sheet") << QString() << QStringLiteral("empty.pdf")
                                 << QStringLiteral("На листе нечего печатать");
    QTest::newRow("folder missing") << QStringLiteral("lines") << QStringLiteral("no/such/folder.pdf")
                                    << QStringLiteral("Не удалось записать файл");
}

// Catches a half-written or empty PDF left behind by a failure.
void TestSheetPrint::failedPdfLeavesNoFile() {
    QFETCH(QString, book);
    QFETCH(QString, target);
    QFETCH(QString, message);
    if (book.isEmpty()) {
        book = m_dir.filePath(QStringLiteral("empty.xlsx"));
        WorkbookWriter().save(book);
    } else if (book == QLatin1String("lines")) {
        book = lines(QStringLiteral("target.xlsx"));
    }
    const QString pdf = m_dir.filePath(target);
    try {
        SheetLayout::ofFile(book).writePdf(pdf);
        QFAIL("no error");
    } catch (const SheetError& e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    QVERIFY(!QFile::exists(pdf));
}

// Catches a page count printed that is not the count printed: the count's own text pushes the sheet onto
// another page, so the count is written again and the second layout is the one printed.
void TestSheetPrint::pageCountSettles() {
    WorkbookWriter w;
    CellFormat wrap;
    wrap.wrap = true;
    for (int r = 1; r <= 7; ++r)
        w.setRowHeight(r, 100);
    w.setCell(8, 1, Value(QStringLiteral("^PageCount")), wrap); // the height left to the spreadsheet
    w.setColumnWidth(1, 12);
    const QString path = m_dir.filePath(QStringLiteral("count.xlsx"));
    w.save(path);
    SheetExtras x;
    x.pageMargins = kMargins;
    test::addSheetExtras(path, x);
    XlsxTemplate sheet(path);
    const auto cell = sheet.findCell(QStringLiteral("^PageCount"));
    QVERIFY(cell);
    QStringList written;
    const QString two = QStringLiteral("две страницы, и эти слова тоже занимают несколько строк колонки");
    const SheetLayout layout = SheetLayout::withPageCount(sheet, [&](const SheetLayout& counted) {
        const int pages = counted.pageCount();
        // One page: the last row stays on it until the words of the count make it taller than the room left.
        const QString text = pages == 1
                                 ? QStringLiteral("одна страница, и её слова занимают много строк узкой "
                                                  "колонки, так что строка растёт выше страницы")
                                 : two;
        written.append(text);
        sheet.setText(cell->first, cell->second, text);
    });
    QCOMPARE(written.size(), 2);
    QCOMPARE(written.last(), two);
    QCOMPARE(layout.pageCount(), 2);
    QCOMPARE(layout.horizontalBreaks(), 1);
    QCOMPARE(printed(layout)[1].join(QLatin1Char(' ')), two);
}

void TestSheetPrint::bordersAndFills_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("fills");
    QTest::newRow("a boxed cell") << 0 << 4 << 0;
    QTest::newRow("a filled cell") << 1 << 0 << 1;
    QTest::newRow("a boxed and filled merged block: one fill, its outline") << 2 << 8 << 1;
    // Eight rows of 100 points: the page ends after row 7, inside the block.
    QTest::newRow("a block cut by a page break: its outline's part on the page") << 3 << 4 << 1;
}

// Catches a fill drawn per covered cell of a merge (stripes on paper), lines drawn across a merged block,
// an edge lost, or a block's part off its page drawn onto it.
void TestSheetPrint::bordersAndFills() {
    QFETCH(int, kind);
    QFETCH(int, lines);
    QFETCH(int, fills);
    WorkbookWriter w;
    CellFormat f;
    f.border = kind != 1;
    f.fillColor = kind == 0 ? QColor() : QColor(Qt::yellow);
    if (kind < 2) {
        w.setCell(2, 2, Value(QStringLiteral("x")), f);
    } else {
        w.setCell(7, 2, Value(QStringLiteral("x")), f);
        w.formatRange(CellRange{7, 2, 8, 3}, [&](CellFormat& c) { c = f; });
        w.merge(CellRange{7, 2, 8, 3});
    }
    for (int r = 1; r <= 8 && kind == 3; ++r)
        w.setRowHeight(r, 100);
    const QString path = m_dir.filePath(QStringLiteral("borders.xlsx"));
    w.save(path);
    SheetExtras x;
    x.pageMargins = kMargins;
    if (kind == 3) // a break between the block's two rows
        x.rowBreaks =
            QStringLiteral(R"(<rowBreaks count="1" manualBreakCount="1"><brk id="7" man="1"/></rowBreaks>)");
    test::addSheetExtras(path, x);
    const SheetLayout layout = SheetLayout::ofFile(path);
    RecordingDevice device;
    QPainter painter(&device);
    layout.paintPage(painter, layout.pageCount() - 1);
    painter.end();
    QCOMPARE(device.lines, lines);
    QCOMPARE(device.fills, fills);
}

void TestSheetPrint::edgesAtThePrintedAreasSide_data() {
    QTest::addColumn<int>("dpi");
    QTest::newRow("screen") << 96;
    QTest::newRow("preview at its zoom") << 82;
    QTest::newRow("printer") << 300;
}

// Catches the last column's right edge (or the last row's bottom) lost on paper: the page's block is clipped
// at its cells' extent, and a line drawn on that extent is half outside it.
void TestSheetPrint::edgesAtThePrintedAreasSide() {
    QFETCH(int, dpi);
    WorkbookWriter w;
    CellFormat boxed;
    boxed.border = true;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            w.setCell(r, c, Value(QStringLiteral("x")), boxed);
    const QString path = m_dir.filePath(QStringLiteral("edges.xlsx"));
    w.save(path);
    SheetExtras x;
    x.pageMargins = kMargins;
    test::addSheetExtras(path, x);
    const SheetLayout layout = SheetLayout::ofFile(path);
    QImage page(dpi * 85 / 10, dpi * 11, QImage::Format_RGB32);
    page.setDotsPerMeterX(qRound(dpi / 0.0254));
    page.setDotsPerMeterY(qRound(dpi / 0.0254));
    page.fill(Qt::white);
    QPainter painter(&page);
    layout.paintPage(painter, 0);
    painter.end();
    auto dark = [&](int px, int py) { return qGray(page.pixel(px, py)) < 160; };
    // The grid's outline: its first and last dark column along a line through the middle of row 1's
    // cells' upper half, and its first and last dark row down column A's upper part.
    int top = -1, bottom = -1;
    const int probeX = page.width() / 16 + dpi / 4;
    for (int py = 0; py < page.height(); ++py)
        if (dark(probeX, py)) {
            if (top < 0)
                top = py;
            bottom = py;
        }
    QVERIFY2(top >= 0, "no horizontal line at all");
    const int probeY = top + 2 + dpi / 40;
    int segments = 0;
    for (int px = 1; px < page.width(); ++px)
        if (dark(px, probeY) && !dark(px - 1, probeY))
            ++segments;
    QCOMPARE(segments, 4); // three cells: their left edges and the last one's right
    int across = 0;
    for (int py = top; py <= bottom; ++py)
        if (dark(probeX, py) && (py == 0 || !dark(probeX, py - 1)))
            ++across;
    QVERIFY2(across >= 4, qPrintable(QString::number(across))); // three rows: top edges and the last bottom
}

// Catches a title centred across a run of cells drawn centred on its first cell alone.
void TestSheetPrint::centredAcrossCells() {
    WorkbookWriter w;
    CellFormat across;
    across.hAlign = HAlign::CenterAcross;
    w.setCell(1, 1, Value(QStringLiteral("Заголовок")), across);
    for (int c = 2; c <= 4; ++c)
        w.setCell(1, c, Value(), across);
    w.setValue(1, 6, Value(QStringLiteral("справа")));
    const QString path = m_dir.filePath(QStringLiteral("across.xlsx"));
    w.save(path);
    SheetExtras x;
    x.pageMargins = kMargins;
    test::addSheetExtras(path, x);
    const SheetLayout layout = SheetLayout::ofFile(path);
    RecordingDevice device;
    QPainter painter(&device);
    layout.paintPage(painter, 0);
    painter.end();
    QCOMPARE(device.textList(), (QStringList{"Заголовок", "справа"}));
    // Columns A to D of 48 points each from the margin: the middle is at 36 + 96; the text is narrower
    // than two columns, so it starts right of column A.
    QVERIFY2(device.texts[0].at.x() > 36 + 48, qPrintable(QString::number(device.texts[0].at.x())));
    QVERIFY(device.texts[0].at.x() < 36 + 96);
}

// Catches an amount clipped by a narrow column, which would print other digits than the sheet holds.
void TestSheetPrint::figureNeverCut() {
    WorkbookWriter w;
    CellFormat money;
    money.numberFormat = QStringLiteral("#,##0.00");
    w.setCell(1, 1, Value(1234567.89), money);
    w.setCell(1, 2, Value(QStringLiteral("текст")), CellFormat{});
    w.setColumnWidth(1, 4);
    const QString path = m_dir.filePath(QStringLiteral("narrow.xlsx"));
    w.save(path);
    const SheetLayout layout = SheetLayout::ofFile(path);
    RecordingDevice device;
    QPainter painter(&device);
    layout.paintPage(painter, 0);
    painter.end();
    QCOMPARE(device.textList().first(), DisplayFormat::formatFloat(1234567.89, QStringLiteral("#,##0.00")));
    QVERIFY(device.texts.first().pointSize < 11);
    QVERIFY(device.texts.first().at.x() >= layout.contentRect(0).left()); // starts inside its column
}

// Catches a row or column the template hides printed all the same, or leaving its room.
void TestSheetPrint::hiddenRowsAndColumnsNotPrinted() {
    WorkbookWriter w;
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 3; ++c)
            w.setValue(r, c, Value(QStringLiteral("R%1C%2").arg(r).arg(c)));
    const QString path = m_dir.filePath(QStringLiteral("hidden.xlsx"));
    w.save(path);
    SheetExtras x;
    x.cols = QStringLiteral(R"(<cols><col min="2" max="2" width="9.140625" hidden="1"/></cols>)");
    test::addSheetExtras(path, x);
    {
        XlsxPackage book = XlsxPackage::load(path);
        QByteArray sheet = book.entry(QStringLiteral("xl/worksheets/sheet1.xml"));
        QVERIFY(sheet.contains("<row r=\"3\""));
        sheet.replace("<row r=\"3\"", "<row r=\"3\" hidden=\"1\"");
        book.setEntry(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
        book.save(path);
    }
    const SheetLayout layout = SheetLayout::ofFile(path);
    QCOMPARE(layout.page(0).shownRows(layout), (QVector<int>{1, 2, 4}));
    QCOMPARE(layout.page(0).shownColumns(layout), (QVector<int>{1, 3}));
    RecordingDevice device;
    QPainter painter(&device);
    layout.paintPage(painter, 0);
    painter.end();
    QCOMPARE(device.textList(), (QStringList{"R1C1", "R1C3", "R2C1", "R2C3", "R4C1", "R4C3"}));
    QCOMPARE(device.texts[4].at.y(), device.texts[2].at.y() + 15); // row 4 right under row 2
}

void TestSheetPrint::marginCodes_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("centre by default") << "Страница &P из &N" << QStringList{"", "Страница 2 из 5", ""};
    QTest::newRow("three parts") << "&LСлева&CПосередине&RЛист &A"
                                 << QStringList{"Слева", "Посередине", "Лист Лист1"};
    QTest::newRow("fonts and sizes dropped")
        << R"(&L&"Arial,Bold"&14Заявка &B&I&K00FF00x)" << QStringList{"Заявка x", "", ""};
    QTest::newRow("ampersand and date") << "&R&& &D" << QStringList{"", "", "& 15.03.2024"};
}

// Catches a header or footer printed with its codes, or a page number that is not the page's.
void TestSheetPrint::marginCodes() {
    QFETCH(QString, code);
    QFETCH(QStringList, parts);
    const auto texts = SheetPainter::marginTexts(code, 2, 5, QStringLiteral("Лист1"),
                                                 QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    QCOMPARE((QStringList{texts[0].text, texts[1].text, texts[2].text}), parts);
}

// Catches a footer left off the paper or a page count that is not the layout's.
void TestSheetPrint::headerAndFooterOnEveryPage() {
    WorkbookWriter w;
    for (int r = 1; r <= 5; ++r) {
        w.setRowHeight(r, 300);
        w.setValue(r, 1, Value(QStringLiteral("Строка %1").arg(r)));
    }
    const QString path = m_dir.filePath(QStringLiteral("footer.xlsx"));
    w.save(path);
    SheetExtras x;
    x.pageMargins = QStringLiteral(
        R"(<pageMargins left="0.5" right="0.5" top="1" bottom="1" header="0.5" footer="0.5"/>)");
    x.headerFooter = QStringLiteral("<headerFooter><oddHeader>&amp;L&amp;\"Arial,Bold\"Заявка</oddHeader>"
                                    "<oddFooter>&amp;CСтраница &amp;P из &amp;N</oddFooter></headerFooter>");
    test::addSheetExtras(path, x);
    const SheetLayout layout = SheetLayout::ofFile(path);
    QCOMPARE(layout.pageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        RecordingDevice device;
        QPainter painter(&device);
        layout.paintPage(painter, i);
        painter.end();
        const QStringList texts = device.textList();
        QCOMPARE(texts.mid(texts.size() - 2),
                 (QStringList{QStringLiteral("Заявка"), QStringLiteral("Страница %1 из 3").arg(i + 1)}));
        const auto& header = device.texts[texts.size() - 2];
        const auto& footer = device.texts.last();
        QVERIFY(header.bold);
        QVERIFY2(header.at.y() > 36 && header.at.y() < 72, qPrintable(QString::number(header.at.y())));
        QVERIFY2(footer.at.y() > 842 - 72 && footer.at.y() < 842 - 36,
                 qPrintable(QString::number(footer.at.y())));
        QVERIFY(std::abs(footer.at.x() - 595 / 2.0) < 60); // centred
    }
}

RAVEL_TEST_MAIN(TestSheetPrint)

} // namespace tst_sheetprint

#include "tst_sheetprint.moc"
