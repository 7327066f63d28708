#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/ui/grid/PrintWidths.h"
#include "platform/ui/grid/TreeList.h"
#include "tests/platform/ui/PaperPrinter.h"
#include "tests/support/ShownNumber.h"
#include "tests/support/TestMain.h"

#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace tst_treelist {

using namespace ravel;

// A budget tree: two sections, lines under them, one line whose parent is missing and two rows that name
// each other as parent.
DataPacket budget() {
    DataPacket p;
    p.fields = {{QStringLiteral("id"), FieldType::Integer, 0, 0},
                {QStringLiteral("id_Parent"), FieldType::Integer, 0, 0},
                {QStringLiteral("Name"), FieldType::String, 40, 0},
                {QStringLiteral("Plan"), FieldType::Float, 0, 0}};
    const auto row = [](int id, Value parent, const char* name, Value plan) {
        return Row{Value(id), parent, Value(name), plan};
    };
    p.rows = {row(11, Value(1), "rent", Value(300.0)),   row(1, Value(), "expenses", Value()),
              row(12, Value(1), "salary", Value(700.0)), row(2, Value(), "income", Value()),
              row(21, Value(2), "sales", Value(1500.0)), row(121, Value(12), "bonus", Value(50.0)),
              row(99, Value(98), "orphan", Value(1.0)),  row(7, Value(8), "loop a", Value()),
              row(8, Value(7), "loop b", Value())};
    return p;
}

QStringList names(const QVector<TreeListNode*>& nodes, int col) {
    QStringList out;
    for (const TreeListNode* n : nodes)
        out.append(n->value(col).toString());
    return out;
}

class TestTreeList : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ClientDataSet> ds;
    std::unique_ptr<TreeList> tree;
    int nameCol = -1;
    int planCol = -1;

private Q_SLOTS:
    void init() {
        ds = std::make_unique<ClientDataSet>();
        ds->setData(budget());
        tree = std::make_unique<TreeList>();
        const int band = tree->addBand(QStringLiteral("Бюджет"));
        nameCol = tree->addColumn(QStringLiteral("Статья"), QStringLiteral("Name"), band, 150);
        planCol = tree->addColumn(QStringLiteral("План"), QStringLiteral("Plan"), band, 80);
        tree->setColumnFooter(planCol, TreeListColumn::Footer::Sum);
        tree->setDataSet(ds.get(), QStringLiteral("id"), QStringLiteral("id_Parent"));
        tree->resize(400, 300);
        tree->show();
        QVERIFY(QTest::qWaitForWindowExposed(tree.get()));
    }
    void cleanup() {
        tree.reset();
        ds.reset();
    }

    // Would catch children attached to the wrong parent, lost orphans, or a parent loop swallowing rows.
    void buildsFromKeyAndParent() {
        // The dataset's current row ("rent") is shown: its parent opens.
        QCOMPARE(tree->currentNode(), tree->nodeByKey(Value(11)));
        QVERIFY(tree->isExpanded(tree->nodeByKey(Value(1))));
        tree->collapseAll();
        QCOMPARE(names(tree->displayedNodes(), nameCol),
                 (QStringList{"expenses", "income", "orphan", "loop b"}));
        QCOMPARE(tree->allNodes().size(), 9);
        TreeListNode* salary =
            tree->findNode([&](const TreeListNode* n) { return n->value(nameCol).toString() == "salary"; });
        QVERIFY(salary);
        QCOMPARE(salary->level(), 1);
        QCOMPARE(salary->parentNode()->value(nameCol).toString(), QStringLiteral("expenses"));
        QCOMPARE(salary->childNode(0)->value(nameCol).toString(), QStringLiteral("bonus"));
        QCOMPARE(salary->userData().toLongLong(), 12);
        QCOMPARE(tree->nodeByKey(Value(121))->level(), 2);
        QCOMPARE(tree->nodeByKey(Value(7))->parentNode(), tree->nodeByKey(Value(8)));
        QCOMPARE(tree->nodeByKey(Value(8))->parentNode(), nullptr);
        QCOMPARE(tree->headerCaption(planCol), QStringLiteral("Бюджет|План"));
    }

    // Would catch a column left at its definition's width over a longer caption, node text or total (the
    // balance's «Сырьевые затраты произво…»), a width the owner or the user set being fitted over, and a
    // deeper node shown on expanding left cut.
    void columnsFitTheirTexts() {
        TreeList t;
        t.resize(900, 300);
        const int name = t.addColumn(QStringLiteral("Статья"), {}, -1, 40);
        const int plan = t.addColumn(QStringLiteral("На начало периода"), {}, -1, 30);
        const int fixed = t.addColumn(QStringLiteral("Код"), {}, -1, 100);
        const int dragged = t.addColumn(QStringLiteral("Примечание"), {}, -1, 100);
        t.setColumnFooter(plan, TreeListColumn::Footer::Sum);
        t.setFooterVisible(true);
        t.setColumnWidth(fixed, 40);
        t.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        const QString longName = QStringLiteral("Сырьевые затраты производства");
        const QString deeper = QStringLiteral("Курсовые разницы по расчетам с поставщиками");
        TreeListNode* top =
            t.addNode(nullptr, {Value(longName), Value(1234567.0), Value("A-000001"), Value("x")});
        t.addNode(top, {Value(deeper), Value(1.0), Value("A-000002"), Value("y")});
        QCoreApplication::processEvents();
        auto* view = t.findChild<QTreeWidget*>();
        view->header()->resizeSection(dragged, 60); // the user narrows it
        const QFontMetrics fm = view->fontMetrics();
        QVERIFY(t.columnWidth(name) > fm.horizontalAdvance(longName) + view->indentation());
        QVERIFY(t.columnWidth(plan) > fm.horizontalAdvance(QStringLiteral("На начало периода")));
        QVERIFY(t.columnWidth(plan) > fm.horizontalAdvance(t.footerText(plan)));
        QCOMPARE(t.columnWidth(fixed), 40);
        t.setExpanded(top, true);
        QCoreApplication::processEvents();
        QVERIFY(t.columnWidth(name) > fm.horizontalAdvance(deeper) + 2 * view->indentation());
        QCOMPARE(t.columnWidth(dragged), 60);
        QCOMPARE(t.columnWidth(fixed), 40);
    }

    void expandAndCollapse() {
        tree->expandAll();
        QCOMPARE(tree->displayedNodes().size(), 9);
        tree->collapseAll();
        QCOMPARE(tree->displayedNodes().size(), 4);
        TreeListNode* expenses = tree->nodeByKey(Value(1));
        tree->setExpanded(expenses, true);
        QCOMPARE(names(tree->displayedNodes(), nameCol),
                 (QStringList{"expenses", "rent", "salary", "income", "orphan", "loop b"}));
        QCOMPARE(names(tree->displayedNodes(expenses), nameCol), (QStringList{"expenses", "rent", "salary"}));
        tree->setExpanded(expenses, false);
        QCOMPARE(names(tree->displayedNodes(expenses), nameCol), (QStringList{"expenses"}));
        // Making a deep node current opens its parents.
        tree->setCurrentNode(tree->nodeByKey(Value(121)));
        QVERIFY(tree->isExpanded(tree->nodeByKey(Value(12))));
        QVERIFY(tree->isExpanded(expenses));
    }

    // Would catch a tree and a dataset that disagree on the current record.
    void currentNodeFollowsDataSet() {
        tree->setCurrentNode(tree->nodeByKey(Value(21)));
        QCOMPARE(ds->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("sales"));
        QVERIFY(ds->locate(QStringLiteral("id"), Value(121)));
        QCOMPARE(tree->currentNode(), tree->nodeByKey(Value(121)));
    }

    // Would catch the analysis's footer adding the figures held (0,015 shown "0,02") while its leaves show
    // 0,01 each, and a footer shown in another shape than its cells («4550,00» under «4 550,00»).
    void footerSumsTheLeavesAsShownInTheirShape() {
        TreeList t;
        TreeListColumn sum;
        sum.caption = QStringLiteral("Сумма");
        sum.footer = TreeListColumn::Footer::Sum;
        sum.displayFormat = QString(DisplayFormat::MoneyShape);
        const int col = t.addColumn(sum);
        t.setFooterVisible(true);
        TreeListNode* group = t.addNode(nullptr, {Value(4550.0)}); // a group line: not a leaf, not added
        for (double v : {0.005, 0.005, 0.005, 4549.984})
            t.addNode(group, {Value(v)});
        QCOMPARE(t.footerText(col), test::shown("4 550.01"));
    }

    // Would catch a rebuild that forgets what the user opened or a footer that does not follow edits.
    void followsDataSetChanges() {
        TreeListNode* income = tree->nodeByKey(Value(2));
        tree->setExpanded(income, true);
        tree->setCurrentNode(tree->nodeByKey(Value(21)));
        QCOMPARE(tree->footerValue(planCol).toDouble(), 1851.0); // leaves only: rent, bonus, sales, orphan
        ds->append();
        ds->fieldByName(QStringLiteral("id"))->setValue(Value(22));
        ds->fieldByName(QStringLiteral("id_Parent"))->setValue(Value(2));
        ds->fieldByName(QStringLiteral("Name"))->setValue(Value("grants"));
        ds->fieldByName(QStringLiteral("Plan"))->setValue(Value(49.0));
        ds->post();
        QCOMPARE(tree->nodeByKey(Value(22))->parentNode(), tree->nodeByKey(Value(2)));
        QVERIFY(tree->isExpanded(tree->nodeByKey(Value(2))));
        QCOMPARE(tree->footerValue(planCol).toDouble(), 1900.0);
        QCOMPARE(tree->footerText(planCol), QStringLiteral("1900,00"));
        QCOMPARE(tree->footerValue(nameCol), Value());
    }

    // Would catch a tree that tells its host of a node change when the set it shows dies: the host that
    // owned the set is being destroyed then.
    void aDyingDataSetEmptiesTheTreeQuietly() {
        QVERIFY(tree->currentNode());
        int told = 0;
        connect(tree.get(), &TreeList::currentNodeChanged, this, [&told] { ++told; });
        ds.reset();
        QCOMPARE(told, 0);
        QCOMPARE(tree->topNodeCount(), 0);
        QCOMPARE(tree->dataSet(), nullptr);
    }

    void layoutRoundTrip() {
        tree->setColumnWidth(nameCol, 210);
        tree->setColumnVisible(planCol, false);
        const QByteArray saved = tree->saveLayout();

        TreeList other;
        other.addBand(QStringLiteral("Бюджет"));
        other.addColumn(QStringLiteral("План"), QStringLiteral("Plan"), 0, 80);
        other.addColumn(QStringLiteral("Статья"), QStringLiteral("Name"), 0, 150);
        QVERIFY(other.restoreLayout(saved));
        QCOMPARE(other.columnWidth(other.columnByField(QStringLiteral("Name"))), 210);
        QVERIFY(!other.isColumnVisible(other.columnByField(QStringLiteral("Plan"))));
        tree->setColumnVisible(planCol, true);
        other.setColumnVisible(0, true);
        // The saved order puts "Name" first although it was added second.
        QCOMPARE(other.visibleColumns().first(), other.columnByField(QStringLiteral("Name")));
        QVERIFY(!other.restoreLayout("{"));
    }

    // Would catch a look hook that reaches the screen but not the paper (or the reverse), a blank cell that
    // still shows its text or picture, or a picture put into another column than the first shown.
    void looksAndPicturesOnScreenAndPaper() {
        QPixmap pix(8, 8);
        pix.fill(Qt::blue);
        const QIcon icon(pix);
        tree->setCellLookHook(
            [&](const TreeListNode* n, int col, TreeListTarget target, TreeListCellLook& look) {
                const QString name = n->value(nameCol).toString();
                if (name == "income") {
                    look.bold = true;
                    look.background = target == TreeListTarget::Screen ? QColor(Qt::red) : QColor(Qt::yellow);
                }
                if (name == "rent")
                    look.blank = true;
                if (name == "salary" && col == planCol) {
                    look.hasText = true;
                    look.text = QStringLiteral("-700");
                    look.foreground = Qt::black;
                }
            });
        tree->setRowPictureHook([&](const TreeListNode* n) { return n->childCount() ? icon : QIcon(); });
        tree->expandAll();
        TreeListNode* income = tree->nodeByKey(Value(2));
        TreeListNode* rent = tree->nodeByKey(Value(11));
        TreeListNode* salary = tree->nodeByKey(Value(12));
        QCOMPARE(income->data(planCol, Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
        QVERIFY(income->data(nameCol, Qt::FontRole).value<QFont>().bold());
        QVERIFY(!income->data(nameCol, Qt::DecorationRole).isNull());
        QVERIFY(income->data(planCol, Qt::DecorationRole).isNull());
        QCOMPARE(rent->data(planCol, Qt::DisplayRole).toString(), QString());
        QCOMPARE(salary->data(planCol, Qt::DisplayRole).toString(), QStringLiteral("-700"));
        QCOMPARE(salary->data(nameCol, Qt::DisplayRole).toString(), QStringLiteral("salary"));

        tree->setColumnVisible(planCol, true);
        const QVector<TreeListPrintedRow> printed = tree->printedRows();
        QCOMPARE(printed.size(), tree->displayedNodes().size());
        const auto rowOf = [&](const QString& name) {
            for (const TreeListPrintedRow& r : printed)
                if (r.texts.value(0) == name)
                    return r;
            return TreeListPrintedRow{};
        };
        QCOMPARE(rowOf("income").looks.value(1).background, QColor(Qt::yellow));
        QVERIFY(rowOf("income").picture);
        QCOMPARE(rowOf("income").level, 0);
        QCOMPARE(rowOf("salary").texts, (QStringList{"salary", "-700"}));
        QCOMPARE(rowOf("salary").level, 1);
        QVERIFY(!rowOf("sales").picture);
        // The blank row prints as an empty line.
        QVERIFY(std::any_of(printed.begin(), printed.end(), [](const TreeListPrintedRow& r) {
            return r.texts == QStringList{"", ""};
        }));
    }

    // Would catch a print that loses rows at a page break or never ends on a row taller than the page.
    void printsEveryRowOnPages() {
        QTemporaryDir dir;
        tree->printSettings().title = QStringLiteral("Баланс (01-03-2024)");
        tree->expandAll();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("tree.pdf")));
        QCOMPARE(tree->print(&printer), 1);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("tree.pdf"))).size() > 0);
        // Enough rows for several pages.
        TreeList big;
        big.addColumn(QStringLiteral("A"));
        for (int i = 0; i < 300; ++i)
            big.addNode(nullptr, {Value(i)});
        QPrinter second(QPrinter::HighResolution);
        second.setOutputFormat(QPrinter::PdfFormat);
        second.setOutputFileName(dir.filePath(QStringLiteral("big.pdf")));
        const int pages = big.print(&second);
        QVERIFY2(pages > 3 && pages < 30, qPrintable(QString::number(pages)));
        QCOMPARE(big.printedRows().size(), 300);
    }

    // Would catch a sort that mixes the children of different parents, compares figures as texts ("1500"
    // before "300"), forgets its order when the dataset is read again, or a title click that does not turn
    // it.
    void sortsWithinEachParent() {
        tree->expandAll();
        tree->sortBy(planCol, Qt::DescendingOrder);
        const auto childNames = [&](qint64 key) {
            QStringList out;
            TreeListNode* n = tree->nodeByKey(Value(key));
            for (int i = 0; i < n->childCount(); ++i)
                out.append(n->childNode(i)->value(nameCol).toString());
            return out;
        };
        QCOMPARE(childNames(1), (QStringList{"salary", "rent"}));
        // Null plans sort first ascending, so last descending; figures by value.
        QCOMPARE(names(tree->displayedNodes(), nameCol).first(), QStringLiteral("orphan"));
        tree->sortBy(planCol, Qt::AscendingOrder);
        QCOMPARE(childNames(1), (QStringList{"rent", "salary"}));
        ds->first();
        ds->edit();
        ds->fieldByName(QStringLiteral("Plan"))->setValue(Value(900.0)); // rent now above salary
        ds->post();
        QCOMPARE(childNames(1), (QStringList{"salary", "rent"}));
        QVERIFY(tree->isExpanded(tree->nodeByKey(Value(1))));

        QSignalSpy sorted(tree.get(), &TreeList::sortChanged);
        auto* header = tree->view()->header();
        const QPoint title(header->sectionViewportPosition(nameCol) + 10, header->height() - 4);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        QCOMPARE(tree->sortColumn(), nameCol);
        QCOMPARE(tree->sortOrder(), Qt::AscendingOrder);
        QCOMPARE(childNames(1), (QStringList{"rent", "salary"}));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        QCOMPARE(tree->sortOrder(), Qt::DescendingOrder);
        QCOMPARE(childNames(1), (QStringList{"salary", "rent"}));
        QCOMPARE(sorted.count(), 2);
    }

    // Would catch bands missing from the paper, a band caption spanning a hidden column, the page set-up not
    // reaching the printer, or pages that together lose or repeat a row.
    void printsBandsAndEveryRowOnce() {
        TreeList t;
        const int first = t.addBand(QStringLiteral("Название"));
        const int state = t.addBand(QStringLiteral("Остаток"));
        t.addColumn(QStringLiteral("Название"), {}, first, 200);
        const int amount = t.addColumn(QStringLiteral("Кол-во"), {}, state, 60);
        t.addColumn(QStringLiteral("Сумма"), {}, state, 60);
        t.addColumn(QStringLiteral("Без ленты"), {}, -1, 60);
        for (int i = 0; i < 120; ++i) {
            TreeListNode* parent = t.addNode(nullptr, {Value(QString::number(i)), Value(i), Value(i * 2.0)});
            t.addNode(parent, {Value(QStringLiteral("child")), Value(1), Value(1.0)});
        }
        t.expandAll();
        t.setExpanded(t.topNode(0), false);
        QCOMPARE(t.printedBands().size(), 3);
        QCOMPARE(t.printedBands()[1].caption, QStringLiteral("Остаток"));
        QCOMPARE(t.printedBands()[1].count, 2);
        t.setColumnVisible(amount, false);
        QCOMPARE(t.printedBands()[1].count, 1);
        QCOMPARE(t.printedBands()[2].first, 2);

        t.printSettings().orientation = QPageLayout::Landscape;
        t.printSettings().marginsMm = QMarginsF(11.6, 25.4, 8.5, 25.4);
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("bands.pdf")));
        const int pages = t.print(&printer);
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
        QCOMPARE(printer.pageLayout().margins(QPageLayout::Millimeter).left(), 11.6);
        QVERIFY(pages > 1);
        QCOMPARE(t.printedPages().size(), pages);
        int next = 0;
        for (const TreeListPrintedPage& page : t.printedPages()) {
            QCOMPARE(page.firstRow, next);
            next += page.rowCount;
        }
        QCOMPARE(next, t.printedRows().size());
        QCOMPARE(next, 239); // the first node's child is collapsed
    }

    // The rows are laid out in screen pixels and scaled onto the paper: the texts must come out the same
    // size on paper whatever the printer's resolution, or a fine printer (or a PDF) gets letters a dozen
    // times too tall, overlapping the neighbouring cells.
    void printsTextsTheSameSizeAtAnyResolution() {
        TreeList t;
        const int band = t.addBand(QStringLiteral("Остаток"));
        t.addColumn(QStringLiteral("Название"), {}, -1, 200);
        t.addColumn(QStringLiteral("Сумма"), {}, band, 80);
        for (int i = 0; i < 60; ++i)
            t.addNode(nullptr, {Value(QStringLiteral("Статья %1").arg(i)), Value(i * 10.5)});
        t.printSettings().title = QStringLiteral("Бюджет");
        test::PaperPrinter screen(96);
        const int pages = t.print(&screen);
        QVERIFY(!screen.texts.isEmpty());
        for (int dpi : {300, 600, 1200}) {
            test::PaperPrinter paper(dpi);
            QCOMPARE(t.print(&paper), pages);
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

    // Would catch a text lost on paper where its column cannot be widened (the names' column leaves the
    // page no room): a right-aligned amount, a caption or a band with a word wider than its column ending in
    // "…" or clipped, or a row kept one line tall so that its lines run into the next row.
    void printsTooWideTextsWholeOnMoreLines() {
        TreeList t;
        const int band = t.addBand(QStringLiteral("Исходящее состояние"));
        t.addColumn(QStringLiteral("Название"), {}, -1, 1500);
        t.addColumn(QStringLiteral("Единица измерения"), {}, -1, 40);
        t.addColumn(QStringLiteral("Сумма"), {}, band, 40);
        t.addNode(nullptr,
                  {Value(QStringLiteral("Продукты")), Value(QStringLiteral("шт")), Value(1234567.89)});
        t.addNode(nullptr, {Value(QStringLiteral("Напитки")), Value(QStringLiteral("л")), Value(5.0)});
        t.printSettings().title = QStringLiteral("Движение товаров за период с 01.01.2024 по 31.12.2024");
        test::PaperPrinter paper(300);
        QCOMPARE(t.print(&paper), 1);
        const auto bare = [](QString text) {
            text.removeIf([](QChar c) { return c.isSpace(); });
            return text;
        };
        QStringList printed;
        for (const auto& text : paper.texts)
            printed.append(text.text);
        const QString all = printed.join(QLatin1Char('|'));
        QVERIFY2(!all.contains(QChar(0x2026)), qPrintable(all));
        const QString amount = t.printedRows().value(0).texts.value(2);
        QVERIFY(amount.startsWith(QStringLiteral("1")));
        // Each text comes out whole, as lines drawn one after another.
        for (const QString& whole : {t.printSettings().title, QStringLiteral("Исходящее состояние"),
                                     QStringLiteral("Единица измерения"), amount})
            QVERIFY2(bare(printed.join(QString())).contains(bare(whole)),
                     qPrintable(whole + u" among " + all));
        QVERIFY2(!printed.contains(amount), qPrintable(all));
        double amountEnd = -1;
        for (const auto& text : paper.texts) {
            if (!text.text.isEmpty() && bare(amount).contains(bare(text.text)) && text.text.size() > 1)
                amountEnd = std::max(amountEnd, text.at.y());
        }
        const auto next = std::find_if(paper.texts.begin(), paper.texts.end(), [](const auto& text) {
            return text.text == QStringLiteral("Напитки");
        });
        QVERIFY(next != paper.texts.end());
        QVERIFY2(next->at.y() > amountEnd,
                 qPrintable(QStringLiteral("%1 / %2").arg(next->at.y()).arg(amountEnd)));
    }

    void wrapsForPaper_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("minLines");
        QTest::newRow("fits") << QStringLiteral("Сумма") << 300.0 << 1;
        QTest::newRow("by words") << QStringLiteral("Входящее состояние на начало") << 90.0 << 2;
        QTest::newRow("a word wider than the column") << QStringLiteral("Контрагент") << 25.0 << 2;
        QTest::newRow("an amount") << QStringLiteral("1 234 567,89") << 40.0 << 2;
        QTest::newRow("words and a long word") << QStringLiteral("Ед. измерения товара") << 30.0 << 3;
        QTest::newRow("own line breaks") << QStringLiteral("Итого\nза месяц") << 300.0 << 2;
        // A narrower column is one put out of sight: cut on one line.
        const QFontMetricsF m{QFont()};
        const double least = 4 * m.averageCharWidth() + 1;
        QTest::newRow("combining marks") << QString(QStringLiteral("и\u0306")).repeated(16) << least << 3;
    }

    // Would catch a word wider than its column ended in "…" or cut off, a line left wider than the column
    // where it could break, or a letter parted from its combining mark.
    void wrapsForPaper() {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(int, minLines);
        const QFont font;
        const QFontMetricsF m(font);
        const QString out = wrappedForPaper(font, text, width);
        const QStringList lines = out.split(QLatin1Char('\n'));
        QVERIFY2(lines.size() >= minLines, qPrintable(out));
        const auto bare = [](QString s) {
            s.removeIf([](QChar c) { return c.isSpace(); });
            return s;
        };
        QCOMPARE(bare(out), bare(text));
        QVERIFY(!out.contains(QChar(0x2026)));
        for (const QString& line : lines) {
            QVERIFY2(!line.isEmpty() && !line.front().isMark(), qPrintable(out));
            const bool oneCharacter = line.size() == 1 || (line.size() == 2 && line.at(1).isMark());
            QVERIFY2(m.horizontalAdvance(line) <= width || oneCharacter, qPrintable(line));
        }
    }

    // Would catch a print that cuts a currency's name or a column's caption the screen's narrow column
    // cuts, on a page with room to spare: what the screen hides can be dragged into view, not on paper.
    void printsCutTextsWholeWhereThePageHasRoom() {
        TreeList t;
        t.addBand(QStringLiteral("Название"));
        const int units = t.addBand(QStringLiteral(" "));
        const int avg = t.addBand(QStringLiteral("Среднее состояние"));
        t.addColumn(QStringLiteral("Название"), {}, 0, 250);
        t.addColumn(QStringLiteral("Ед. измерения"), {}, units, 40);
        t.addColumn(QStringLiteral("Валюта"), {}, units, 40);
        t.addColumn(QStringLiteral("Сумма"), {}, avg, 30);
        t.addNode(nullptr, {Value(QStringLiteral("Бакалея")), Value(QStringLiteral("кг")),
                            Value(QStringLiteral("Российский рубль")), Value(QStringLiteral("5661,82"))});
        test::PaperPrinter paper(300);
        QCOMPARE(t.print(&paper), 1);
        QStringList printed;
        for (const auto& text : paper.texts)
            printed.append(text.text);
        for (const QString& whole : {QStringLiteral("Российский рубль"), QStringLiteral("Ед. измерения"),
                                     QStringLiteral("Среднее состояние"), QStringLiteral("5661,82")})
            QVERIFY2(printed.contains(whole),
                     qPrintable(whole + QStringLiteral(" among ") + printed.join(QLatin1Char('|'))));
        QVERIFY2(!printed.join(QString()).contains(QChar(0x2026)),
                 qPrintable(printed.join(QLatin1Char('|'))));
    }

    // Would catch a cell whose wrapped lines outnumber a page's: its row was drawn whole on one page and the
    // lines past the paper's end were lost, with no "…" left to tell of them.
    void printsNoLinePastThePagesEnd() {
        TreeList t;
        t.addColumn(QStringLiteral("Примечание"), {}, -1, 60);
        t.addColumn(QStringLiteral("Название"), {}, -1, 1500);
        QStringList words;
        for (int i = 0; i < 400; ++i)
            words.append(QStringLiteral("слово%1").arg(i));
        t.addNode(nullptr, {Value(QStringLiteral("Краткое")), Value(QStringLiteral("Первая"))});
        t.addNode(nullptr, {Value(words.join(QLatin1Char(' '))), Value(QStringLiteral("Вторая"))});
        test::PaperPrinter paper(300);
        t.print(&paper);
        const double printable = paper.pageLayout().paintRect(QPageLayout::Point).height();
        QStringList past;
        for (const auto& text : paper.texts)
            if (text.at.y() > printable)
                past.append(QStringLiteral("\"%1\" at %2 pt").arg(text.text).arg(text.at.y()));
        QVERIFY2(past.isEmpty(), qPrintable(QStringLiteral("%1 lines past %2 pt, the last %3")
                                                .arg(past.size())
                                                .arg(printable)
                                                .arg(past.value(past.size() - 1))));
    }

    // Would catch a caption cut on paper ("Входящее состоя…") where the page leaves no room to widen its
    // column but each of its words fits there on a line of its own; the rows must start below the taller
    // captions.
    void printsCaptionsOnMoreLinesWhereTheirWordsFit() {
        TreeList t;
        const int band = t.addBand(QStringLiteral("Входящее состояние на начало"));
        t.addColumn(QStringLiteral("Название"), {}, -1, 1500);
        t.addColumn(QStringLiteral("Количество товара"), {}, band, 90);
        t.addColumn(QStringLiteral("Сумма"), {}, band, 90);
        t.addNode(nullptr, {Value(QStringLiteral("Продукты")), Value(12), Value(345.5)});
        test::PaperPrinter paper(300);
        QCOMPARE(t.print(&paper), 1);
        QStringList printed;
        for (const auto& text : paper.texts)
            printed.append(text.text);
        const QString all = printed.join(QLatin1Char('|'));
        QVERIFY2(!all.contains(QChar(0x2026)), qPrintable(all));
        // Each caption is printed whole as lines one below another, above the first row.
        const auto lastLineOf = [&](const QString& caption) -> double {
            for (int first = 0; first < paper.texts.size(); ++first) {
                QStringList parts;
                for (int i = first;
                     i < paper.texts.size() && parts.join(QLatin1Char(' ')).size() < caption.size(); ++i) {
                    if (i > first && paper.texts[i].at.y() <= paper.texts[i - 1].at.y())
                        break;
                    parts.append(paper.texts[i].text);
                }
                if (parts.size() > 1 && parts.join(QLatin1Char(' ')) == caption)
                    return paper.texts[first + parts.size() - 1].at.y();
            }
            return -1;
        };
        const double bandLine = lastLineOf(QStringLiteral("Входящее состояние на начало"));
        const double columnLine = lastLineOf(QStringLiteral("Количество товара"));
        QVERIFY2(bandLine >= 0 && columnLine >= 0, qPrintable(all));
        const auto row = std::find_if(paper.texts.begin(), paper.texts.end(), [](const auto& text) {
            return text.text == QStringLiteral("Продукты");
        });
        QVERIFY(row != paper.texts.end());
        QVERIFY(columnLine > bandLine);
        QVERIFY(row->at.y() > columnLine);
    }

    void paperWidths_data() {
        QTest::addColumn<QVector<double>>("widths");
        QTest::addColumn<QVector<double>>("needed");
        QTest::addColumn<double>("room");
        QTest::addColumn<QVector<double>>("expected");
        QTest::newRow("room for all") << QVector<double>{100, 40, 40} << QVector<double>{80, 90, 60} << 700.0
                                      << QVector<double>{100, 90, 60};
        QTest::newRow("shared by need") << QVector<double>{100, 40, 40} << QVector<double>{0, 100, 80}
                                        << 230.0 << QVector<double>{100, 70, 60};
        QTest::newRow("no room") << QVector<double>{500, 40} << QVector<double>{0, 90} << 400.0
                                 << QVector<double>{500, 40};
        QTest::newRow("never narrowed")
            << QVector<double>{100, 40} << QVector<double>{10, 20} << 400.0 << QVector<double>{100, 40};
        QTest::newRow("needs unknown")
            << QVector<double>{100, 40} << QVector<double>{} << 400.0 << QVector<double>{100, 40};
    }

    // Would catch columns grown past the page, narrowed below the screen's widths, or the spare given to a
    // column that needs none.
    void paperWidths() {
        QFETCH(QVector<double>, widths);
        QFETCH(QVector<double>, needed);
        QFETCH(double, room);
        QFETCH(QVector<double>, expected);
        QCOMPARE(widenedForPaper(widths, needed, room), expected);
    }

    void manualNodes() {
        TreeList t;
        const int c = t.addColumn(QStringLiteral("A"));
        TreeListNode* root = t.addNode(nullptr, {Value("root")}, 5);
        TreeListNode* child = t.addNode(root, {Value("child")});
        QCOMPARE(child->level(), 1);
        QCOMPARE(t.cellText(child, c), QStringLiteral("child"));
        QCOMPARE(root->userData().toInt(), 5);
        t.deleteNode(child);
        QCOMPARE(t.allNodes().size(), 1);
    }
};

RAVEL_TEST_MAIN(TestTreeList)

} // namespace tst_treelist

#include "tst_treelist.moc"
