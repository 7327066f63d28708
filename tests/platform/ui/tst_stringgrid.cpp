#include "platform/ui/grid/StringGrid.h"
#include "tests/platform/ui/PaperPrinter.h"
#include "tests/support/TestMain.h"

#include <QHash>
#include <QPrinter>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace tst_stringgrid {

using namespace ravel;

class TestStringGrid : public QObject {
    Q_OBJECT

private:
    // A title row over four rows of a name and an amount.
    static void fill(StringGrid& g) {
        g.setColCount(3);
        g.setRowCount(5);
        g.setFixedRows(1);
        g.setFixedCols(1);
        g.setCell(1, 0, QStringLiteral("Имя"));
        g.setCell(2, 0, QStringLiteral("Сумма"));
        const char* names[] = {"b", "a", "C", "d"};
        const char* sums[] = {"10", "9,5", "1 200.25", "-3"};
        for (int r = 1; r <= 4; ++r) {
            g.setCell(0, r, QString::number(r));
            g.setCell(1, r, QString::fromLatin1(names[r - 1]));
            g.setCell(2, r, QString::fromLatin1(sums[r - 1]));
            g.setObject(1, r, r * 100);
        }
    }
    static QStringList column(const StringGrid& g, int col) {
        QStringList out;
        for (int r = g.fixedRows(); r < g.rowCount(); ++r)
            out.append(g.cell(col, r));
        return out;
    }

private Q_SLOTS:
    void cellsGrowTheGridAndKeepObjects() {
        StringGrid g;
        g.setCell(4, 6, QStringLiteral("x"));
        QCOMPARE(g.colCount(), 5);
        QCOMPARE(g.rowCount(), 7);
        g.setObject(4, 6, QStringLiteral("obj"));
        QCOMPARE(g.object(4, 6).toString(), QStringLiteral("obj"));
        QCOMPARE(g.cell(9, 9), QString()); // outside: empty, no growth
        QCOMPARE(g.colCount(), 5);
        g.clearCells();
        QCOMPARE(g.cell(4, 6), QString());
        QVERIFY(!g.object(4, 6).isValid());
    }

    // Would catch a bold label measured in the plain font (its last letters cut), a fit that narrows a
    // column the user widened, and one past its cap.
    void columnsFitTheirBoldTexts() {
        StringGrid g;
        g.setColCount(2);
        g.setRowCount(3);
        const QString label = QStringLiteral("Итого стоимость единицы продукции");
        g.setCell(0, 1, label);
        g.setCellBold(0, 1, true);
        g.setCell(0, 2, QStringLiteral("Тираж"));
        QFont bold = g.view()->font();
        bold.setBold(true);
        const int boldWidth = QFontMetrics(bold).horizontalAdvance(label);
        QVERIFY(boldWidth > g.view()->fontMetrics().horizontalAdvance(label));
        g.autoSizeColumns();
        QVERIFY(g.colWidth(0) > boldWidth);
        g.setColWidth(0, 100);
        g.widenColumnToTexts(0);
        QVERIFY(g.colWidth(0) > boldWidth);
        g.setColWidth(0, boldWidth + 50);
        g.widenColumnToTexts(0);
        QCOMPARE(g.colWidth(0), boldWidth + 50);
        g.setColWidth(0, 20);
        g.widenColumnToTexts(0, 80);
        QCOMPARE(g.colWidth(0), 80);
    }

    // A change of the column count keeps every cell at its column and row; the cells live in one block,
    // where a cell read at its old offset would come from another row.
    void columnCountChangesKeepCellsInPlace() {
        StringGrid g;
        fill(g);
        g.setCellBold(2, 3, true);
        g.setColCount(5);
        QCOMPARE(g.cell(1, 2), QStringLiteral("a"));
        QCOMPARE(g.cell(2, 3), QStringLiteral("1 200.25"));
        QCOMPARE(g.object(1, 4).toInt(), 400);
        QCOMPARE(g.cell(4, 3), QString());
        QVERIFY(g.model()->look(2, 3).bold);
        g.setCell(4, 4, QStringLiteral("new"));
        g.setColCount(2);
        QCOMPARE(g.cell(1, 4), QStringLiteral("d"));
        QCOMPARE(g.cell(0, 2), QStringLiteral("2"));
        QCOMPARE(g.cell(2, 3), QString());
        g.insertRows(2, 1);
        QCOMPARE(g.cell(1, 3), QStringLiteral("a"));
        QCOMPARE(g.cell(1, 2), QString());
        g.removeRows(1, 2);
        QCOMPARE(g.cell(1, 1), QStringLiteral("a"));
        QCOMPARE(g.rowCount(), 4);
    }

    // Would catch fixed cells that can be selected or edited like data cells.
    void fixedCellsAreNotData() {
        StringGrid g;
        fill(g);
        g.setEditable(true);
        const QAbstractItemModel* m = g.view()->model();
        QVERIFY(!(m->flags(m->index(0, 1)) & Qt::ItemIsSelectable));
        QVERIFY(!(m->flags(m->index(2, 0)) & Qt::ItemIsEditable));
        QVERIFY(m->flags(m->index(2, 1)) & Qt::ItemIsEditable);
    }

    void merges() {
        StringGrid g;
        fill(g);
        g.mergeCells(1, 0, 2, 1);
        QCOMPARE(g.cellBlock(2, 0), QRect(1, 0, 2, 1));
        QVERIFY(g.isBaseCell(1, 0));
        QVERIFY(!g.isBaseCell(2, 0));
        QCOMPARE(g.view()->columnSpan(0, 1), 2);
        // An overlapping block replaces the older one.
        g.mergeCells(2, 0, 1, 3);
        QCOMPARE(g.cellBlock(1, 0), QRect(1, 0, 1, 1));
        QCOMPARE(g.view()->rowSpan(0, 2), 3);
        QCOMPARE(g.merges().size(), 1);
        // Inserting rows above moves the block; deleting a row it covers drops it.
        g.insertRows(0, 2);
        QCOMPARE(g.cellBlock(2, 2), QRect(2, 2, 1, 3));
        g.removeRows(3);
        QVERIFY(g.merges().isEmpty());
        g.mergeCells(0, 0, 1, 1);
        QVERIFY(g.merges().isEmpty()); // a one-cell block is no merge
    }

    // A report's merges: a title block three rows high, then a text row merged every third row. Blocks
    // are looked up by the rows they start on; one starting above the row (the tall title) must still be
    // found, a split one must leave the view too, and the lookup must follow rows moved by an insert.
    void manyMergesAreFoundAndSplit() {
        StringGrid g;
        g.setColCount(5);
        g.setRowCount(3000);
        g.mergeCells(0, 0, 1, 3);
        g.mergeCells(1, 0, 4, 1);
        for (int r = 3; r < 3000; r += 3)
            g.mergeCells(1, r, 4, 1);
        QCOMPARE(g.merges().size(), 1001);
        QCOMPARE(g.cellBlock(0, 2), QRect(0, 0, 1, 3));
        QCOMPARE(g.cellBlock(3, 0), QRect(1, 0, 4, 1));
        QCOMPARE(g.cellBlock(1, 2), QRect(1, 2, 1, 1));
        QCOMPARE(g.cellBlock(4, 2997), QRect(1, 2997, 4, 1));
        QCOMPARE(g.cellBlock(4, 2998), QRect(4, 2998, 1, 1));
        QVERIFY(!g.isBaseCell(2, 1500));
        QCOMPARE(g.view()->columnSpan(1500, 1), 4);

        g.mergeCells(2, 1499, 1, 2); // over the block of row 1500
        QCOMPARE(g.cellBlock(3, 1500), QRect(3, 1500, 1, 1));
        QCOMPARE(g.cellBlock(2, 1500), QRect(2, 1499, 1, 2));
        QCOMPARE(g.view()->columnSpan(1500, 1), 1);
        QCOMPARE(g.view()->rowSpan(1499, 2), 2);
        g.splitCells(2, 1500); // the new block goes; the one it replaced stays gone
        QCOMPARE(g.view()->rowSpan(1499, 2), 1);
        QCOMPARE(g.merges().size(), 1000);

        g.insertRows(1, 2);
        QCOMPARE(g.cellBlock(0, 2), QRect(0, 0, 1, 3)); // starts above the insert: stays
        QCOMPARE(g.cellBlock(2, 5), QRect(1, 5, 4, 1));
        QCOMPARE(g.cellBlock(4, 2999), QRect(1, 2999, 4, 1));
        QCOMPARE(g.view()->columnSpan(2999, 1), 4);
        g.clearMerges();
        QCOMPARE(g.cellBlock(4, 2999), QRect(4, 2999, 1, 1));
        QCOMPARE(g.view()->columnSpan(2999, 1), 1);
    }

    void sorting_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("texts ignore case") << 1 << int(Qt::AscendingOrder) << QStringList{"a", "b", "C", "d"};
        QTest::newRow("numbers by value, comma and blanks read")
            << 2 << int(Qt::AscendingOrder) << QStringList{"-3", "9,5", "10", "1 200.25"};
        QTest::newRow("descending") << 2 << int(Qt::DescendingOrder)
                                    << QStringList{"1 200.25", "10", "9,5", "-3"};
    }

    // Would catch text order for numbers, fixed rows moving, or rows falling apart while sorting.
    void sorting() {
        QFETCH(int, col);
        QFETCH(int, order);
        QFETCH(QStringList, expected);
        StringGrid g;
        fill(g);
        g.mergeCells(1, 0, 2, 1);
        g.setCurrentCell(1, 1); // "b"
        g.sortByColumn(col, Qt::SortOrder(order));
        QCOMPARE(column(g, col), expected);
        QCOMPARE(g.cell(1, 0), QStringLiteral("Имя"));
        QCOMPARE(g.cellBlock(1, 0), QRect(1, 0, 2, 1));
        // Every row keeps its cells and objects together.
        for (int r = 1; r < g.rowCount(); ++r)
            QCOMPARE(g.object(1, r).toInt(), g.cell(0, r).toInt() * 100);
        QCOMPARE(g.cell(1, g.currentRow()), QStringLiteral("b"));
    }

    // Would catch the grid's own sort putting "Ёлка" after "Яблоко", or following the locale's collation
    // and so sorting one way under one locale and another under the next.
    void cyrillicTextsSortWithYoBesideYe() {
        StringGrid g;
        g.setColCount(1);
        const QStringList names{"Яблоко", "ель", "Ёлка", "еж", "Дом"};
        g.setRowCount(static_cast<int>(names.size()));
        for (int r = 0; r < names.size(); ++r)
            g.setCell(0, r, names[r]);
        g.sortByColumn(0, Qt::AscendingOrder);
        QCOMPARE(column(g, 0), (QStringList{"Дом", "еж", "Ёлка", "ель", "Яблоко"}));
        g.sortByColumn(0, Qt::DescendingOrder);
        QCOMPARE(column(g, 0), (QStringList{"Яблоко", "ель", "Ёлка", "еж", "Дом"}));
    }

    void titleClickToggles() {
        StringGrid g;
        fill(g);
        g.setSortOnTitleClick(true);
        g.resize(400, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        const QPoint title = g.view()->visualRect(g.view()->model()->index(0, 2)).center();
        QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, title);
        QCOMPARE(column(g, 2).first(), QStringLiteral("-3"));
        QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, title);
        QCOMPARE(column(g, 2).first(), QStringLiteral("1 200.25"));
        QCOMPARE(g.sortOrder(), Qt::DescendingOrder);
    }

    void exportTable() {
        StringGrid g;
        fill(g);
        g.mergeCells(1, 0, 2, 1);
        g.setColWidth(2, 77);
        g.setRowHeight(3, 40);
        const StringGridTable t = g.exportTable();
        QCOMPARE(t.rowCount, 5);
        QCOMPARE(t.colCount, 3);
        QCOMPARE(t.fixedRows, 1);
        QCOMPARE(t.cells[3][2], QStringLiteral("1 200.25"));
        QCOMPARE(t.merges, (QVector<QRect>{QRect(1, 0, 2, 1)}));
        QCOMPARE(t.colWidths[2], 77);
        QCOMPARE(t.rowHeights[3], 40);
        QCOMPARE(t.defaultRowHeight, g.defaultRowHeight());
    }

    // Would catch pagination that loses rows or never repeats the title row.
    // Separate blocks add up to one selection; a plain select starts over.
    void selectionJoinsBlocks() {
        StringGrid g;
        fill(g);
        g.selectRect(QRect(2, 1, 1, 2));
        g.selectRect(QRect(1, 4, 1, 1), true);
        QCOMPARE(g.selectedCells(), (QVector<QPoint>{{2, 1}, {2, 2}, {1, 4}}));
        g.selectRect(QRect(2, 3, 1, 1));
        QCOMPARE(g.selectedCells(), (QVector<QPoint>{{2, 3}}));
    }

    // Rows a collapsed group hides must follow the rows around it: a group left at its old rows after an
    // insert would hide the wrong operations, one kept after its head is removed would hide orphans.
    void rowGroupsCollapseAndFollowRowChanges() {
        StringGrid g;
        g.setColCount(3);
        g.setRowCount(10);
        g.setFixedRows(1);
        g.addRowGroup(3, 3); // rows 3, 4, 5
        QCOMPARE(g.groupHeadOf(5), 3);
        QCOMPARE(g.groupHeadOf(6), -1);
        QVERIFY(g.isGroupExpanded(3));
        QSignalSpy toggled(&g, &StringGrid::groupToggled);
        g.setAllGroupsExpanded(false);
        QVERIFY(g.isRowShown(3));
        QVERIFY(!g.isRowShown(4));
        QVERIFY(!g.isRowShown(5));
        QVERIFY(g.isRowShown(6));

        g.insertRows(1, 2); // above: the group moves down
        QCOMPARE(g.groupHeadOf(5), 5);
        QVERIFY(g.isRowShown(5));
        QVERIFY(!g.isRowShown(6));
        QVERIFY(!g.isRowShown(7));
        QVERIFY(g.isRowShown(3));
        g.insertRows(6, 1); // inside: the group grows
        QCOMPARE(g.groupHeadOf(8), 5);
        QVERIFY(!g.isRowShown(8));
        QVERIFY(g.isRowShown(9));

        g.removeRows(6, 2); // two rows below the head
        QCOMPARE(g.groupHeadOf(6), 5);
        QCOMPARE(g.groupHeadOf(7), -1);
        QVERIFY(!g.isRowShown(6));
        QVERIFY(g.isRowShown(7));

        // A click on column 0 of the head opens it, as the user opens a group.
        const QModelIndex head = g.view()->model()->index(5, 0);
        Q_EMIT g.view()->clicked(head);
        QVERIFY(g.isGroupExpanded(5));
        QVERIFY(g.isRowShown(6));
        QCOMPARE(toggled.size(), 1);
        QCOMPARE(toggled.at(0).at(0).toInt(), 5);
        QCOMPARE(toggled.at(0).at(1).toBool(), true);
        // A click on another column of the head, or on column 0 outside a group, toggles nothing.
        Q_EMIT g.view()->clicked(g.view()->model()->index(5, 1));
        Q_EMIT g.view()->clicked(g.view()->model()->index(2, 0));
        QCOMPARE(toggled.size(), 1);

        g.setGroupExpanded(5, false);
        g.removeRows(5, 1); // the head: the group is gone and its rows show
        QCOMPARE(g.rowGroupCount(), 0);
        QVERIFY(g.isRowShown(5));
    }

    // An overlapping group replaces the older one, and a sort drops groups whose rows it scattered.
    void rowGroupsOverlapAndSort() {
        StringGrid g;
        fill(g);
        g.addRowGroup(1, 2);
        g.addRowGroup(2, 2);
        QCOMPARE(g.rowGroupCount(), 1);
        QCOMPARE(g.groupHeadOf(1), -1);
        QCOMPARE(g.groupHeadOf(3), 2);
        g.setGroupExpanded(2, false);
        QVERIFY(!g.isRowShown(3));
        // A cell reset keeps the hidden rows hidden: the view forgets them on a model reset.
        g.setRowCount(5);
        g.setCell(1, 3, QStringLiteral("x"));
        QVERIFY(!g.isRowShown(3));
        g.sortByColumn(2);
        QCOMPARE(g.rowGroupCount(), 0);
        for (int r = 1; r < g.rowCount(); ++r)
            QVERIFY(g.isRowShown(r));
    }

    // Groups added top down take no search; one that reaches back into an earlier group, or into a group
    // that rows inserted above pushed down, still replaces it.
    void rowGroupsAddedTopDownStillDropOverlaps() {
        StringGrid g;
        g.setColCount(2);
        g.setRowCount(20);
        g.addRowGroup(1, 2); // rows 1, 2
        g.addRowGroup(3, 2); // rows 3, 4
        g.addRowGroup(6, 3); // rows 6, 7, 8
        QCOMPARE(g.rowGroupCount(), 3);
        g.addRowGroup(2, 2); // rows 2, 3: over the first two
        QCOMPARE(g.rowGroupCount(), 2);
        QCOMPARE(g.groupHeadOf(1), -1);
        QCOMPARE(g.groupHeadOf(3), 2);
        QCOMPARE(g.groupHeadOf(7), 6);

        g.insertRows(0, 3);   // the groups move to rows 5, 6 and 9 to 11
        g.addRowGroup(11, 2); // the last row of the moved group
        QCOMPARE(g.groupHeadOf(9), -1);
        QCOMPARE(g.groupHeadOf(12), 11);
        g.removeRows(0, 6); // the first group's head goes; the last group is at rows 5, 6
        g.addRowGroup(6, 1);
        QCOMPARE(g.rowGroupCount(), 1);
        QCOMPARE(g.groupHeadOf(5), -1);
        QCOMPARE(g.groupHeadOf(6), 6);
        g.clearRowGroups();
        g.addRowGroup(0, 2);
        QCOMPARE(g.groupHeadOf(1), 0);
    }

    void printsPages() {
        QTemporaryDir dir;
        StringGrid g;
        fill(g);
        g.setRowCount(200);
        for (int r = 1; r < 200; ++r)
            g.setCell(1, r, QString::number(r));
        g.printSettings().title = QStringLiteral("Курсы");
        g.printSettings().pageFooter = QStringLiteral("%p / %n");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("grid.pdf")));
        const int pages = g.print(&printer);
        QVERIFY2(pages > 1, qPrintable(QString::number(pages)));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("grid.pdf"))).size() > 0);
        g.setRowCount(3);
        QCOMPARE(g.print(&printer), 1);
    }

    // The table is laid out in screen pixels and scaled onto the paper: the title, the cells and the
    // footer must come out the same size on paper whatever the printer's resolution.
    void printsTextsTheSameSizeAtAnyResolution() {
        StringGrid g;
        fill(g);
        g.printSettings().title = QStringLiteral("Курсы");
        g.printSettings().pageHeader = QStringLiteral("Валюта");
        g.printSettings().pageFooter = QStringLiteral("%p / %n");
        test::PaperPrinter screen(96);
        const int pages = g.print(&screen);
        QVERIFY(!screen.texts.isEmpty());
        for (int dpi : {300, 600, 1200}) {
            test::PaperPrinter paper(dpi);
            QCOMPARE(g.print(&paper), pages);
            QCOMPARE(paper.texts.size(), screen.texts.size());
            for (int i = 0; i < paper.texts.size(); ++i) {
                QCOMPARE(paper.texts[i].text, screen.texts[i].text);
                QVERIFY2(qAbs(paper.texts[i].points - screen.texts[i].points) < 0.01,
                         qPrintable(QStringLiteral("%1 dpi: \"%2\" at %3 pt, on screen %4 pt")
                                        .arg(dpi)
                                        .arg(paper.texts[i].text)
                                        .arg(paper.texts[i].points)
                                        .arg(screen.texts[i].points)));
            }
        }
    }

    // Would catch a column of pictures (an operation's kind) printed empty, or its pictures put in other
    // rows or columns than the screen shows them in.
    void printsColumnPictures() {
        StringGrid g;
        g.setColCount(3);
        g.setRowCount(4);
        g.setFixedRows(1);
        const QStringList names{QStringLiteral("Тип"), QStringLiteral("Номер"), QStringLiteral("Сумма")};
        for (int c = 0; c < 3; ++c)
            g.setCell(c, 0, names[c]);
        for (int r = 1; r < 4; ++r) {
            g.setCell(1, r, QStringLiteral("01-%1").arg(r));
            g.setCell(2, r, QString::number(r * 100));
        }
        QPixmap mark(16, 16);
        mark.fill(Qt::darkGreen);
        // The second operation has no kind picture.
        g.setColumnPictures(0, [&mark](int, int row) { return row == 1 || row == 3 ? mark : QPixmap(); });
        test::PaperPrinter paper(300);
        QCOMPARE(g.print(&paper), 1);
        QCOMPARE(paper.pictures.size(), 2);
        const auto textAt = [&paper](const QString& text) {
            for (const auto& t : paper.texts)
                if (t.text == text)
                    return t.at;
            return QPointF(-1, -1);
        };
        for (int i = 0; i < 2; ++i) {
            const QRectF& at = paper.pictures[i];
            QVERIFY2(at.right() < textAt(QStringLiteral("01-%1").arg(i == 0 ? 1 : 3)).x(), "left of its number");
            // Level with its row: the number's baseline lies within the picture's height.
            const double baseline = textAt(QStringLiteral("01-%1").arg(i == 0 ? 1 : 3)).y();
            QVERIFY2(at.top() < baseline && baseline < at.bottom() + at.height() / 2,
                     qPrintable(QStringLiteral("%1..%2 against %3").arg(at.top()).arg(at.bottom()).arg(baseline)));
            QVERIFY(at.width() > 0 && at.height() > 0);
        }
        g.setColumnPictures(0, {});
        test::PaperPrinter plain(300);
        g.print(&plain);
        QVERIFY(plain.pictures.isEmpty());
    }

    // Would catch a text lost on paper where its column cannot be widened (the second column leaves the
    // page no room): a right-aligned amount or a caption's word wider than the column ending in "…" or
    // clipped, or its row kept as tall as on the screen so that the lines run into the next row.
    void printsTooWideTextsWholeOnMoreLines() {
        StringGrid g;
        g.setColCount(2);
        g.setRowCount(3);
        g.setFixedRows(1);
        g.setColWidth(0, 40);
        g.setColWidth(1, 1500);
        g.setColAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        g.setCell(0, 0, QStringLiteral("Количество"));
        g.setCell(0, 1, QStringLiteral("1234567890,55"));
        g.setCell(1, 1, QStringLiteral("Курс доллара США"));
        g.setCell(1, 2, QStringLiteral("Итого"));
        test::PaperPrinter paper(300);
        QCOMPARE(g.print(&paper), 1);
        QStringList printed;
        QHash<QString, double> baseline;
        for (const auto& text : paper.texts) {
            printed.append(text.text);
            baseline.insert(text.text, text.at.y());
        }
        const QString all = printed.join(QLatin1Char('|'));
        QVERIFY2(!all.contains(QChar(0x2026)), qPrintable(all));
        for (const QString& whole : {QStringLiteral("Количество"), QStringLiteral("1234567890,55")}) {
            QVERIFY2(!printed.contains(whole), qPrintable(all));
            QVERIFY2(printed.join(QString()).contains(whole), qPrintable(whole + u" among " + all));
        }
        QVERIFY(printed.contains(QStringLiteral("Курс доллара США")));
        // The amount's last line above the next row's text.
        double amountEnd = -1;
        for (const auto& text : paper.texts) {
            if (!text.text.isEmpty() && QStringLiteral("1234567890,55").contains(text.text))
                amountEnd = std::max(amountEnd, text.at.y());
        }
        QVERIFY(amountEnd > 0);
        QVERIFY2(baseline.value(QStringLiteral("Итого")) > amountEnd, qPrintable(all));
    }

    // Would catch a column the user hid by narrowing it to a pixel (the account card's column dialog does
    // so) printed as a ladder of single letters, each of its rows as many lines tall as its text has
    // letters: the print ran to many pages where the same grid without those texts takes one.
    void printsAColumnNarrowedToAPixelWithoutGrowingItsRows() {
        StringGrid g;
        g.setColCount(3);
        g.setRowCount(31);
        g.setFixedRows(1);
        g.setColWidth(0, 80);
        g.setColWidth(1, 1); // hidden by the user
        g.setColWidth(2, 1500);
        g.setCell(0, 0, QStringLiteral("Дата"));
        g.setCell(2, 0, QStringLiteral("Содержание"));
        for (int r = 1; r < g.rowCount(); ++r) {
            g.setCell(0, r, QStringLiteral("01.03.2026"));
            g.setCell(2, r, QStringLiteral("Оплата поставщику"));
        }
        test::PaperPrinter without(300);
        const int pages = g.print(&without);
        for (int r = 1; r < g.rowCount(); ++r)
            g.setCell(1, r, QStringLiteral("Комментарий к операции номер %1").arg(r));
        test::PaperPrinter with(300);
        QCOMPARE(g.print(&with), pages);
    }

    // Would catch a cell wrapped onto two lines on paper in a row as tall as one, where the page leaves no
    // room to widen its column: its lines ran over the row above and the row below.
    void printsRowsAsTallAsTheirWrappedCells() {
        StringGrid g;
        g.setColCount(2);
        g.setRowCount(2);
        g.setFixedRows(1);
        g.setColWidth(0, 90);
        g.setColWidth(1, 1500);
        g.setCell(0, 0, QStringLiteral("Входящее состояние"));
        g.setCell(1, 0, QStringLiteral("Название"));
        g.setCell(0, 1, QStringLiteral("1 234,55"));
        test::PaperPrinter paper(300);
        QCOMPARE(g.print(&paper), 1);
        QHash<QString, double> baseline;
        QStringList printed;
        for (const auto& text : paper.texts) {
            baseline.insert(text.text, text.at.y());
            printed.append(text.text);
        }
        for (const QString& text : {QStringLiteral("Входящее"), QStringLiteral("состояние"), QStringLiteral("1 234,55")})
            QVERIFY2(baseline.contains(text), qPrintable(printed.join(QLatin1Char('|'))));
        const double line = baseline[QStringLiteral("состояние")] - baseline[QStringLiteral("Входящее")];
        QVERIFY(line > 0);
        // The first line below the grid's top, the next row a line below the last.
        QVERIFY2(baseline[QStringLiteral("Входящее")] >= 0.7 * line,
                 qPrintable(QStringLiteral("%1 / %2").arg(baseline[QStringLiteral("Входящее")]).arg(line)));
        QVERIFY2(baseline[QStringLiteral("1 234,55")] - baseline[QStringLiteral("состояние")] >= line,
                 qPrintable(QStringLiteral("%1 / %2")
                                .arg(baseline[QStringLiteral("1 234,55")] - baseline[QStringLiteral("состояние")])
                                .arg(line)));
    }

    // Would catch an amount or a name cut on paper by the screen's narrow column where the page has room,
    // or a cell of several lines widened to hold its whole text on one.
    void printsCutTextsWholeWhereThePageHasRoom() {
        StringGrid g;
        g.setColCount(3);
        g.setRowCount(2);
        g.setColWidth(0, 40);
        g.setColWidth(1, 40);
        g.setColWidth(2, 60);
        g.setColAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        g.setCell(0, 0, QStringLiteral("1234567890,55"));
        g.setCell(1, 0, QStringLiteral("Российский рубль"));
        g.setRowHeight(1, 80);
        const QString lines = QStringLiteral("Остаток на начало периода по всем складам");
        g.setCell(2, 1, lines);
        test::PaperPrinter paper(300);
        QCOMPARE(g.print(&paper), 1);
        QStringList printed;
        for (const auto& text : paper.texts)
            printed.append(text.text);
        QVERIFY2(printed.contains(QStringLiteral("1234567890,55")), qPrintable(printed.join(QLatin1Char('|'))));
        QVERIFY2(printed.contains(QStringLiteral("Российский рубль")), qPrintable(printed.join(QLatin1Char('|'))));
        // Wrapped at a width near its widest word, not laid out on one line.
        const auto at = std::find_if(paper.texts.begin(), paper.texts.end(),
                                     [&](const auto& t) { return lines.startsWith(t.text.left(7)); });
        QVERIFY(at != paper.texts.end());
        QVERIFY2(at->text.size() < lines.size(), qPrintable(at->text));
    }
};

RAVEL_TEST_MAIN(TestStringGrid)

} // namespace tst_stringgrid

#include "tst_stringgrid.moc"
