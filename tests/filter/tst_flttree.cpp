/*
 * Checks the tree that presents a grouped search result: its nodes, totals and columns, the
 * commands over its branches, and the conditions it derives from the current node for a narrower
 * search. The result packet and its grouping fields are built by hand in result() and groups(),
 * and every test passes them to TfFltTree::ShowResult before reading the TreeList inside the
 * frame. shown() flattens that tree to indented text, so one comparison covers nesting, order and
 * cell formatting. init() still logs a data module in to a test server before each test.
 */
#include "archive/frame/TfArc.h"
#include "core/TDM.h"
#include "filter/TfFltTree.h"
#include "platform/ui/grid/TreeList.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QTreeWidget>
#include <QtTest>

namespace tst_flttree {

using namespace ravel;
using UniverseFilterUnit2::TFltField;

// The result page's tree: the nodes and totals a grouping result shows, its columns, the branch commands,
// and the drill-down it hands to the window's search.

const DateTime Jan = DateTime::fromDate(2024, 1, 15);
// Carries a time of day, while the tree is expected to show the date alone.
const DateTime Feb = DateTime::fromDate(2024, 2, 3, 14, 30);

// Counterparty, day; then a sum and a count.
DataPacket result() {
    // The grouping columns come first, in the order of groups(), and the figures after them. The
    // rows of "Альфа" are split by "Бета", so the tree must gather them under one branch, and the
    // null day must show as "<пусто>".
    DataPacket p;
    p.fields = {{"CA", FieldType::String},
                {"Day", FieldType::DateTime},
                {"F0", FieldType::Float},
                {"F1", FieldType::Integer}};
    p.rows.append({"Альфа", Value(Jan), 10.0, qint64(2)});
    p.rows.append({"Бета", Value(), 5.0, qint64(1)});
    p.rows.append({"Альфа", Value(Feb), 20.5, qint64(3)});
    return p;
}

// One entry per grouping column of result(), in the same order: the tree's first level takes
// byName, the second byDay.
QVector<TFltField> groups() {
    TFltField byName;
    byName.Alias = 9;
    byName.TableName = "fv_CA";
    byName.NameField = Value("Name");
    TFltField byDay;
    byDay.Alias = 1;
    byDay.TableName = "fv_Oper";
    byDay.FieldName = "DateCreate";
    byDay.id_Prop = Value(qint64(1));
    return {byName, byDay};
}

// "text: cell cell" per node as the tree shows it, children indented.
QStringList shown(TreeList& tree) {
    QStringList out;
    // A std::function, because the lambda calls itself for the children and an auto variable
    // cannot be named in its own initializer.
    std::function<void(TreeListNode*, int)> add = [&](TreeListNode* n, int depth) {
        QStringList cells;
        for (int c = 1; c < tree.columnCount(); ++c)
            cells << tree.cellText(n, c);
        // Two spaces per level, then the node's text and its figures: a child of the first branch
        // reads "  15.01.2024: 10,00 2".
        out << QString(depth * 2, u' ') + tree.cellText(n, 0) + ": " + cells.join(u' ');
        for (int i = 0; i < n->childCount(); ++i)
            add(n->childNode(i), depth + 1);
    };
    for (int i = 0; i < tree.topNodeCount(); ++i)
        add(tree.topNode(i), 0);
    return out;
}

class tst_FltTree : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void showsGroupsTotalsAndColumns();
    void anotherSearchReplacesTheColumns();
    void operationsDrillIntoTheCurrentBranch();
    void branchCommandsFollowTheNode();

private:
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
};

void tst_FltTree::init() {
    m_server = std::make_unique<test::TestServer>();
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "admin", "admin"));
}

// The data module goes before the server it is logged in to.
void tst_FltTree::cleanup() {
    m_dm.reset();
    m_server.reset();
}

void tst_FltTree::showsGroupsTotalsAndColumns() {
    TfFltTree frame;
    frame.ShowResult(result(), groups(), {aggcode::Sum, aggcode::Count},
                     {"Сумма (Операция)", "Количество (Операция)"});
    auto* tree = test::child<TreeList>(frame, "dxTreeList");
    // A branch counts its child nodes.
    QCOMPARE(shown(*tree), (QStringList{"Альфа: 30,50 2", "  15.01.2024: 10,00 2", "  03.02.2024: 20,50 3",
                                        "Бета: 5,00 1", "  <пусто>: 5,00 1", "Все операции: 35,50 2"}));
    QCOMPARE(tree->columnCount(), 3);
    QCOMPARE(tree->headerCaption(0), QString());
    QCOMPARE(tree->headerCaption(1), QStringLiteral("Сумма (Операция)"));
    QCOMPARE(tree->headerCaption(2), QStringLiteral("Количество (Операция)"));
    for (int c = 1; c < tree->columnCount(); ++c)
        QVERIFY(tree->columnWidth(c) <= 180);
    // A long name is not cut to the figures' width.
    DataPacket longName;
    longName.fields = result().fields;
    const QString name = QStringLiteral("ЗАО «Поставщик промышленного оборудования и комплектующих»");
    longName.rows.append({name, Value(Jan), 10.0, qint64(2)});
    frame.ShowResult(longName, groups(), {aggcode::Sum, aggcode::Count}, {"Сумма", "Количество"});
    QVERIFY(tree->columnWidth(0) >= tree->view()->fontMetrics().horizontalAdvance(name));
    // The archive frame shows the window's rows only: no period, no refresh of its own.
    QVERIFY(!frame.arc()->model().FReopenEnabled);
    QVERIFY(!frame.arc()->actions().aRefreshe->isVisible());
}

// Without grouping fields only the totals line remains, and the columns of the earlier result must
// go: one text column and one figure instead of three columns. The figure 12.345 is shown with two
// decimals.
void tst_FltTree::anotherSearchReplacesTheColumns() {
    TfFltTree frame;
    frame.ShowResult(result(), groups(), {aggcode::Sum, aggcode::Count}, {"Сумма", "Количество"});
    DataPacket p;
    p.fields = {{"F0", FieldType::Float}};
    p.rows.append({12.345});
    frame.ShowResult(p, {}, {aggcode::Sum}, {"Сумма"});
    auto* tree = test::child<TreeList>(frame, "dxTreeList");
    QCOMPARE(tree->columnCount(), 2);
    QCOMPARE(shown(*tree), QStringList{"Все операции: 12,35"});
}

void tst_FltTree::operationsDrillIntoTheCurrentBranch() {
    TfFltTree frame;
    frame.ShowResult(result(), groups(), {aggcode::Sum, aggcode::Count}, {"Сумма", "Количество"});
    auto* tree = test::child<TreeList>(frame, "dxTreeList");
    QVector<TFltField> asked;
    int runs = 0;
    // The conditions are read inside the callback, at the moment the search would run, so they
    // belong to the node current at that time.
    frame.OnGetArc = [&] {
        ++runs;
        asked = frame.NodeConditions();
    };

    // Nothing current, then "Все операции": the search runs without narrowing.
    frame.actions().aGetArc->trigger();
    QCOMPARE(runs, 1);
    QVERIFY(asked.isEmpty());
    // The totals line is the last top-level node; it stands for all rows and therefore gives no
    // condition.
    tree->setCurrentNode(tree->topNode(tree->topNodeCount() - 1));
    frame.actions().aGetArc->trigger();
    QVERIFY(asked.isEmpty());

    // Бета / <пусто>: the day is empty, the counterparty equal to its name.
    tree->setCurrentNode(tree->topNode(1)->childNode(0));
    frame.actions().aGetArc->trigger();
    // The node's own level comes first and its parent's after it: the day at index 0, the
    // counterparty at index 1.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0].CondCode.toInt(), qint64(condcode::Empty));
    QCOMPARE(asked[0].FieldName, QStringLiteral("DateCreate"));
    QCOMPARE(asked[1].CondCode.toInt(), qint64(condcode::Equal));
    QCOMPARE(asked[1].Par1, QStringLiteral("Бета"));

    // A top-level branch narrows by its own level only.
    tree->setCurrentNode(tree->topNode(0));
    frame.actions().aGetArc->trigger();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].Par1, QStringLiteral("Альфа"));
}

void tst_FltTree::branchCommandsFollowTheNode() {
    TfFltTree frame;
    frame.ShowResult(result(), groups(), {aggcode::Sum}, {"Сумма"});
    auto* tree = test::child<TreeList>(frame, "dxTreeList");
    const TfFltTree::Actions& a = frame.actions();
    // With no current node there is no branch for these three commands to act on.
    QVERIFY(!a.aExpandNode->isEnabled() && !a.aCollapseNode->isEnabled() && !a.aNodeExp->isEnabled());

    TreeListNode* alpha = tree->topNode(0);
    tree->setCurrentNode(alpha);
    // Closed first, so the expand command has something to change and the check after it cannot
    // pass by itself.
    tree->setExpanded(alpha, false);
    a.aExpandNode->trigger();
    QVERIFY(tree->isExpanded(alpha));
    a.aCollapseNode->trigger();
    QVERIFY(!tree->isExpanded(alpha));
    a.aExpandAll->trigger();
    // Checked on the other branch, which is not current: the "all" commands do not depend on the
    // chosen node.
    QVERIFY(tree->isExpanded(tree->topNode(1)));
    a.aCollapseAll->trigger();
    QVERIFY(!tree->isExpanded(alpha) && !tree->isExpanded(tree->topNode(1)));

    // A leaf can be exported but neither opened nor closed.
    tree->setCurrentNode(alpha->childNode(0));
    QVERIFY(!a.aExpandNode->isEnabled() && !a.aCollapseNode->isEnabled());
    QVERIFY(a.aNodeExp->isEnabled());
}

RAVEL_TEST_MAIN(tst_FltTree)

} // namespace tst_flttree

#include "tst_flttree.moc"
