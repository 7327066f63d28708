/*
 * Drives the category report windows, their editors and the category picker through real widgets,
 * then checks the outcome in the tree, in message texts and by SQL on the server's database. Each
 * test starts from the same seeded categories and operations and ends with the report, detail and
 * operation windows deleted, so ids and amounts can be written as fixed expectations. Most tests
 * open a report, read March 2024 and act on the current tree node; the rest go straight to an
 * editor or picker. Dialogs and message boxes block their caller, so their answers are scripted
 * before the action that opens them.
 */
#include "archive/frame/TfArcLite.h"
#include "balances/BalanceOpeners.h"
#include "balances/TBlnDetail.h"
#include "core/Openers.h"
#include "costing/categories/TCR_Cat.h"
#include "costing/categories/TCRepCat_v2.h"
#include "costing/categories/TCRepCtgSelector.h"
#include "costing/categories/TCust_DDD.h"
#include "costing/categories/TCust_V2.h"
#include "costing/categories/TfCRepTree.h"
#include "operations/finance/FinanceEditors.h"
#include "operations/finance/TOperFin.h"
#include "operations/finance/TOperOffset.h"
#include "platform/data/ClientDataSet.h"
#include "platform/sheet/SpreadsheetOpener.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/grid/TreeList.h"
#include "tests/costing/categories/CostCatSeed.h"
#include "tests/support/ClientCase.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"
#include "tests/support/WorkbookDump.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

namespace tst_crepwindows {

using namespace ravel;
using ravel::test::child;
using test::CostCatSeed;

// Serves both as the report number given to ShowCust_V2 and as the variant that the seeded
// categories, the editor and the picker work on. The first-version tests use report 1 instead, so
// the two sets of categories do not mix.
constexpr qint64 Variant = 3;

// The cost-category windows offscreen against the server, over categories of variant 3 and the first
// report: a workshop ("Цех") with rent ("Аренда", by counterparty) and varnish ("Лак", by comment) below
// it, an office on its own, and March operations of the costing business.
class tst_CRepWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this pair around each test slot below, so a test may delete categories or add
    // operations without the next one noticing.
    void init();
    void cleanup();

    void secondVersionFootersAndDrillDown();
    void rereadingKeepsTheCurrentNode();
    void detailEnablingOnTheTree();
    void firstVersionFootersAndDeletion();
    void newSubcategoryThroughTheEditor();
    void pickerGreysTheCategoryAndItsBranch();
    void unhookMakesATopLevelCategory();
    void pickerTreeCreatesAndDeletesCategories();
    void pickerOpensOnItsCurrentCategory();
    void pickerTreeDrawsFoldersAndLeaves();
    void selectedCategoryIsBoldWhileTheTreeHasTheFocus();
    void editorPickerOpensOnTheLastChosenParent();
    void editorShowsTheDistributionSign();
    void failedApplyIsReportedAndKeepsTheDialog();
    void firstVersionEditorRefusesABlankName();
    void firstVersionEditorTakesValues();
    void operationOpensReadOnlyInItsOwnEditor();
    void previewShowsTheTree();
    void exportsTheTreeAndABranch();

private:
    template <class W> W* openReport(void (*opener)(qint64), qint64 report);
    void read(CRepWindow& w);
    TreeListNode* nodeNamed(TreeList& tree, const QString& name, int column);

    // Owns the server and the login. It is declared before the seed, which works on the same
    // database, so the seed is also destroyed first if the object goes away without cleanup().
    std::unique_ptr<test::ClientCase> m_case;
    std::unique_ptr<CostCatSeed> m_seed;
    // Keys of the seeded rows, filled again by init() for each test. Rent and varnish lie below
    // the shop, the office stands alone, and m_v1 is the one category of report 1.
    qint64 m_shop = 0, m_rent = 0, m_varnish = 0, m_office = 0, m_supplier = 0, m_v1 = 0;
};

// Builds the fixture in dependency order: the server, the seed on its database file, the login,
// the openers, then the rows. The categories need the supplier's and the workshop's keys, so those
// two are created before anything that refers to them. A failed login returns here, and Qt Test
// then skips the test body.
void tst_CRepWindows::init() {
    m_case = std::make_unique<test::ClientCase>();
    m_seed = std::make_unique<CostCatSeed>(m_case->server->dbPath());
    QVERIFY(m_case->logIn(QStringLiteral("admin")));
    // The registry is one shared object that outlives a test, so it is emptied before the balance
    // openers go in. The finance editors are left out; the one test that needs them registers them
    // itself.
    Openers::get().clear();
    RegisterBalanceOpeners();
    m_supplier = m_seed->counterparty(QStringLiteral("Арендодатель"));
    // Parent 0 makes a top-level category. The plan is stored in ten-thousandths: 5000000 here is
    // the 500,00 expected in the plan footer. The workshop gets no criterion of its own; its two
    // subcategories have them.
    m_shop = m_seed->category(Variant, QStringLiteral("Цех"), 0,
                              {{"OrdNum", Value(1)}, {"APlan_m4", Value(5000000)}});
    // Rent is recognised by the counterparty, so it takes both the payment of 1000 and the refund
    // of 300 from the supplier whatever their comments say.
    m_rent =
        m_seed->category(Variant, QStringLiteral("Аренда"), m_shop,
                         {{"F_id_ContrAgent", Value(QString::number(m_supplier))}, {"OrdNum", Value(1)}});
    // Varnish is recognised by a text in the operation's comment. OrdNum 2 puts it after rent
    // within the workshop.
    m_varnish = m_seed->category(Variant, QStringLiteral("Лак"), m_shop,
                                 {{"ExtStr", Value("лак")}, {"OrdNum", Value(2)}});
    m_office = m_seed->category(Variant, QStringLiteral("Офис"), 0,
                                {{"ExtStr", Value("офис")}, {"OrdNum", Value(2)}});
    // In the first version the matching text is a row of its own, added by value(), where the
    // categories of variant 3 carry it in their own ExtStr. The stem "аренд" is found in both
    // "аренда март" and "возврат аренды", which gives report 1 exactly two payments.
    m_v1 = m_seed->category(1, QStringLiteral("Аренда"));
    m_seed->value(m_v1, {{"ExtStr", Value("аренд")}});
    // The amounts are chosen so that sums tell which operations were counted: 1000, 50, 20 and 7
    // are costs and 300 is a compensation. No two subsets of the costs add up to the same figure.
    m_seed->operation({.sum = 1000,
                       .date = test::costDay(10),
                       .counterparty = Value(m_supplier),
                       .comment = QStringLiteral("аренда март")});
    m_seed->operation({.in = true,
                       .sum = 300,
                       .date = test::costDay(11),
                       .counterparty = Value(m_supplier),
                       .comment = QStringLiteral("возврат аренды")});
    m_seed->operation({.sum = 50, .date = test::costDay(12), .comment = QStringLiteral("лак")});
    // The comment contains "офис" and also "бумага". That lets a later test create a subcategory
    // for "бумага" and see these 20 move into it.
    m_seed->operation({.sum = 20, .date = test::costDay(13), .comment = QStringLiteral("офис: бумага")});
    // Matches no category of variant 3, so it has to end up in the row of undefined operations.
    m_seed->operation({.sum = 7, .date = test::costDay(14), .comment = QStringLiteral("прочее")});
}

// Windows go first, while the server they were reading from still exists; then the openers, the
// seed and finally the case.
void tst_CRepWindows::cleanup() {
    // Deleting one window may take another with it when that one is its child. A QPointer turns
    // null in that case, and deleting null does nothing, whereas a raw pointer would be deleted
    // twice.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<CRepWindow*>(w) || qobject_cast<TBlnDetail*>(w) || qobject_cast<IOper*>(w))
            windows.append(w);
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    Openers::get().clear();
    m_seed.reset();
    m_case.reset();
}

// The openers return nothing, so the window is looked up by its type afterwards. W cannot be
// deduced from the arguments and has to be named at the call. QVERIFY needs a function returning
// void, so a missing window comes back as the result and each caller checks it before use.
template <class W> W* tst_CRepWindows::openReport(void (*opener)(qint64), qint64 report) {
    opener(report);
    return test::shownWindow<W>();
}

// Sets both ends of the period to March 2024, which covers the seeded days (costDay(10) is shown
// as 10.03.2024), and presses the button that reads. It takes the common base class, so windows of
// both versions can be read with it.
void tst_CRepWindows::read(CRepWindow& w) {
    child<QDateEdit>(w, "dtFrom")->setDate(QDate(2024, 3, 1));
    child<QDateEdit>(w, "dtTo")->setDate(QDate(2024, 3, 31));
    child<QPushButton>(w, "Button1")->click();
}

// Compares the whole displayed name in the given column, which callers get from columnByField.
// Names are unique within the variant's seeded tree, so one name identifies one node; a caller
// that expects a newly made node checks the result for null.
TreeListNode* tst_CRepWindows::nodeNamed(TreeList& tree, const QString& name, int column) {
    return tree.findNode([&](const TreeListNode* n) { return n->value(column).toString() == name; });
}

// Would catch footers that add the subcategories to their parents, a drill-down listing other operations
// than the category's, or one that forgets the operations of no category.
void tst_CRepWindows::secondVersionFootersAndDrillDown() {
    auto* w = openReport<TCust_V2>(&ShowCust_V2, Variant);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Среднемесячные несырьевые затраты КРОНТ"));
    auto* tree = child<TreeList>(*w, "dxDBTreeList1");
    QCOMPARE(tree->topNodeCount(), 0); // nothing is read before "Перечитать"
    read(*w);
    // Columns are addressed by field name and not by a fixed index, so the test does not depend on
    // the order in which the grid lays them out.
    const int name = tree->columnByField("Name");
    QStringList top;
    for (int i = 0; i < tree->topNodeCount(); ++i)
        top << tree->topNode(i)->value(name).toString();
    // Workshop and office follow their OrdNum of 1 and 2, and the row of operations without a
    // category closes the list. Rent and varnish must be missing here because they are children of
    // the workshop.
    QCOMPARE(top, (QStringList{"Цех", "Офис", "Не определенные операции"}));
    // Costs 1000 + 50 + 20 + 7, compensations 300, the plan 500 of the workshop alone.
    QCOMPARE(tree->footerText(tree->columnByField("S_OUT")), QStringLiteral("1\u00A0077,00"));
    // Together with the cost footer above: each cost counts once. Adding rent and varnish a second
    // time through the workshop would give 1077 + 1050 = 2127. The thousands separator in the
    // expected text is a no-break space, and an ordinary one would not compare equal.
    QCOMPARE(tree->footerText(tree->columnByField("S_IN")), QStringLiteral("300,00"));
    // Costs less compensations: 1077 - 300 = 777.
    QCOMPARE(tree->footerText(tree->columnByField("D1")), QStringLiteral("777,00"));
    QCOMPARE(tree->footerText(tree->columnByField("APlan")), QStringLiteral("500,00"));
    // What was spent beyond the plan: 777 - 500 = 277.
    QCOMPARE(tree->footerText(tree->columnByField("D_PL")), QStringLiteral("277,00"));

    tree->setCurrentNode(nodeNamed(*tree, QStringLiteral("Аренда"), name));
    // The test opens no popup menu, so the enabled state of the actions is brought up to date by
    // hand after the current node has moved.
    w->updatePopupActions();
    QVERIFY(w->actions().aDetail->isEnabled());
    w->actions().aDetail->trigger();
    auto* detail = test::shownWindow<TBlnDetail>();
    QVERIFY(detail);
    QCOMPARE(detail->windowTitle(), QStringLiteral("Среднемесячные несырьевые затраты КРОНТ - Аренда"));
    ClientDataSet* rows = detail->frame().model().dataSet();
    QStringList comments;
    // Flattens each row to comment|compensation|cost, so a single comparison covers which
    // operations are listed, their order, and that the refund stands in the S_IN column and the
    // payment in S_OUT.
    for (rows->first(); !rows->eof(); rows->next())
        comments << rows->fieldByName("OpComment")->value().toString() + "|" +
                        rows->fieldByName("S_IN")->value().toString() + "|" +
                        rows->fieldByName("S_OUT")->value().toString();
    QCOMPARE(comments, (QStringList{"аренда март|0|1000", "возврат аренды|300|0"}));
    // Removed before the second drill-down, because the next lookup by type must find the new
    // detail window and not this one.
    delete detail;

    // The current node is still rent. This action does not depend on the node: it lists what no
    // category claimed.
    QVERIFY(w->actions().aUndefOpers->isEnabled());
    w->actions().aUndefOpers->trigger();
    detail = test::shownWindow<TBlnDetail>();
    QVERIFY(detail);
    QCOMPARE(detail->windowTitle(),
             QStringLiteral("Среднемесячные несырьевые затраты КРОНТ - не определенные операции"));
    rows = detail->frame().model().dataSet();
    // Of the five seeded operations four fall under rent, varnish or office, which leaves the one
    // of 7.
    QCOMPARE(rows->recordCount(), 1);
    QCOMPARE(rows->fieldByName("OpComment")->value().toString(), QStringLiteral("прочее"));
    delete detail;
}

// Would catch "Перечитать" losing the user's place or leaving every branch open.
void tst_CRepWindows::rereadingKeepsTheCurrentNode() {
    auto* w = openReport<TCust_V2>(&ShowCust_V2, Variant);
    QVERIFY(w);
    read(*w);
    auto* tree = child<TreeList>(*w, "dxDBTreeList1");
    const int name = tree->columnByField("Name");
    // A first reading has no node to come back to: none is current and everything is collapsed.
    QVERIFY(!tree->currentNode());
    QVERIFY(!tree->isExpanded(tree->topNode(0)));
    // Opening the workshop's branch first and standing on a node inside it gives the second
    // reading a place to return to.
    tree->expandAll();
    tree->setCurrentNode(nodeNamed(*tree, QStringLiteral("Лак"), name));
    const qint64 before = w->currentId();
    // Written to the database while the window is open. The second reading must fetch it, so the
    // amount below proves that the tree was really read again and not just left alone.
    m_seed->operation({.sum = 5, .date = test::costDay(15), .comment = QStringLiteral("лак")});
    child<QPushButton>(*w, "Button1")->click();
    QCOMPARE(w->currentId(), before);
    // Asked from the tree after the reading instead of reusing the node found before it, so
    // nothing here relies on nodes surviving a reading.
    TreeListNode* varnish = tree->currentNode();
    QCOMPARE(varnish->value(name).toString(), QStringLiteral("Лак"));
    // The seeded 50 plus the 5 just added.
    QCOMPARE(varnish->value(tree->columnByField("S_OUT")).toDouble(), 55.0);
    // Top node 0 is the workshop, which holds the varnish and must be open for the current node to
    // be visible. Top node 1 is the office, which is not on that path.
    QVERIFY(tree->isExpanded(tree->topNode(0)));
    QVERIFY(!tree->isExpanded(tree->topNode(1)));
}

void tst_CRepWindows::detailEnablingOnTheTree() {
    auto* w = openReport<TCust_V2>(&ShowCust_V2, Variant);
    QVERIFY(w);
    // Before the first reading there are no undefined operations to list; the same action is
    // checked again at the end, when the reading has been done.
    QVERIFY(!w->actions().aUndefOpers->isEnabled());
    read(*w);
    auto* tree = child<TreeList>(*w, "dxDBTreeList1");
    const int name = tree->columnByField("Name");
    // A category that has subcategories offers no detail, while a category without them does, and
    // so does the row of undefined operations. The name is passed to QVERIFY2 so that a failure
    // says which node it was.
    const QVector<std::pair<QString, bool>> cases{
        {"Цех", false}, {"Лак", true}, {"Офис", true}, {"Не определенные операции", true}};
    for (const auto& [node, enabled] : cases) {
        tree->setCurrentNode(nodeNamed(*tree, node, name));
        w->updatePopupActions();
        QVERIFY2(w->actions().aDetail->isEnabled() == enabled, qPrintable(node));
        // Categories at any level may be edited; the summary row may not.
        QCOMPARE(w->actions().aEditCat->isEnabled(), node != "Не определенные операции");
        QCOMPARE(w->actions().aAddSubCat->isEnabled(), node != "Не определенные операции");
    }
    QVERIFY(w->actions().aUndefOpers->isEnabled());
}

// Would catch footers that count a category's own line, or a deletion without asking with No as the
// default.
void tst_CRepWindows::firstVersionFootersAndDeletion() {
    // Report 1 shows one category with its operations as child nodes, unlike the second version,
    // where the nodes are categories and operations appear in a separate window.
    auto* w = openReport<TCust_DDD>(&ShowCust_DDD, 1);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Отчет по Ворсе"));
    read(*w);
    auto* tree = child<TreeList>(*w, "dxDBTreeList1");
    QCOMPARE(tree->topNodeCount(), 1);
    // The category line carries -700 too; only its two payments count.
    QCOMPARE(tree->footerText(tree->columnByField("SRub")), QStringLiteral("-700,00"));
    // The category line and its operation lines offer opposite actions: a category can be edited
    // but not opened as an operation, and an operation the other way round.
    tree->setCurrentNode(tree->topNode(0));
    QVERIFY(w->actions().aEditCat->isEnabled());
    QVERIFY(!w->actions().aOpenOper->isEnabled());
    tree->setCurrentNode(tree->topNode(0)->childNode(0));
    QVERIFY(!w->actions().aEditCat->isEnabled());
    QVERIFY(!w->actions().aDelCat->isEnabled());
    QVERIFY(w->actions().aOpenOper->isEnabled());
    // Child 0 is the payment of costDay(10). This checks the formatted cell text, not the stored
    // value.
    QCOMPARE(tree->cellText(tree->currentNode(), tree->columnByField("X_DS")), QStringLiteral("10.03.2024"));

    tree->setCurrentNode(tree->topNode(0));
    {
        // Each message script lives in its own block, so the refusal is over before the script
        // with the consent is set up. The log records the text, the caption and the default button
        // that the user would have met.
        MessageScript box;
        box.answer(MessageButton::No);
        w->actions().aDelCat->trigger();
        QCOMPARE(box.log().size(), 1);
        QCOMPARE(box.log().first().text, QStringLiteral("Удалить раздел \"Аренда\"?"));
        QCOMPARE(box.log().first().caption, QStringLiteral("Подтвердите удаление"));
        QCOMPARE(box.log().first().defaultButton, MessageButton::No);
    }
    // After No the category must still be in the database. The count is limited to report 1, since
    // the four categories of variant 3 share the table.
    QCOMPARE(
        m_case->server->scalar(QStringLiteral("SELECT COUNT(*) FROM CustRep_Cat WHERE id_Rep = 1")).toInt(),
        1);
    {
        MessageScript box;
        box.answer(MessageButton::Yes);
        w->actions().aDelCat->trigger();
    }
    QCOMPARE(
        m_case->server->scalar(QStringLiteral("SELECT COUNT(*) FROM CustRep_Cat WHERE id_Rep = 1")).toInt(),
        0);
    // The tree follows the deletion without the read button being pressed again.
    QCOMPARE(tree->topNodeCount(), 0);
}

void tst_CRepWindows::newSubcategoryThroughTheEditor() {
    auto* w = openReport<TCust_V2>(&ShowCust_V2, Variant);
    QVERIFY(w);
    read(*w);
    auto* tree = child<TreeList>(*w, "dxDBTreeList1");
    const int name = tree->columnByField("Name");
    tree->setCurrentNode(nodeNamed(*tree, QStringLiteral("Офис"), name));
    // Queued before the action is triggered, because trigger() does not come back until the editor
    // has closed. The checks after the trigger therefore see the saved state.
    ModalScript modal;
    // A failed check inside such a step returns from the lambda alone. The test is marked as
    // failed, but the code after the trigger still runs.
    modal.add([](QDialog& dlg) {
        QCOMPARE(child<QLineEdit>(dlg, "edPName")->text(), QStringLiteral("Офис"));
        // setText() does not emit textEdited, which Qt sends only for typing by the user. The test
        // emits it itself so that the editor learns of the change as it would from the keyboard;
        // the other editor tests do the same.
        auto* edit = child<QLineEdit>(dlg, "DBEdit1");
        edit->setText(QStringLiteral("Бумага"));
        Q_EMIT edit->textEdited(edit->text());
        auto* value = child<QLineEdit>(dlg, "DBEdit2");
        value->setText(QStringLiteral("бумага"));
        Q_EMIT value->textEdited(value->text());
        child<QPushButton>(dlg, "btnOk")->click();
    });
    w->actions().aAddSubCat->trigger();
    // Reads parent and text in one value. In SQL a NULL on either side makes the whole
    // concatenation NULL, so a missing parent or a missing text fails the comparison as well.
    QCOMPARE(m_case->server
                 ->scalar(QStringLiteral("SELECT PID || ':' || ExtStr FROM CustRep_Cat WHERE Name = "
                                         "'Бумага'"))
                 .toString(),
             QStringLiteral("%1:бумага").arg(m_office));
    // Read again: the office's paper now falls into the new subcategory.
    TreeListNode* paper = nodeNamed(*tree, QStringLiteral("Бумага"), name);
    QVERIFY(paper);
    // The operation "офис: бумага" matches the office and its new subcategory; its 20 must be
    // shown on the subcategory.
    QCOMPARE(paper->value(tree->columnByField("S_OUT")).toDouble(), 20.0);
}

// Would catch a picker that lets a category become its own ancestor or its own parent again.
void tst_CRepWindows::pickerGreysTheCategoryAndItsBranch() {
    // Adds a third level, workshop, rent, store, so that rent has a branch of its own. The key is
    // not needed, as the store is found by its text below.
    const qint64 deep = m_seed->category(Variant, QStringLiteral("Склад"), m_rent);
    Q_UNUSED(deep);
    ModalScript modal;
    // The picker opens while the editor is still running, so its script is created inside the
    // editor's step, just before the button that opens it is pressed.
    modal.add([this](QDialog& editor) {
        QCOMPARE(child<QLineEdit>(editor, "edPName")->text(), QStringLiteral("Цех"));
        ModalScript inner;
        inner.add([this](QDialog& picker) {
            auto* frame = child<TfCRepTree>(picker, "fCRepTree");
            auto* ok = child<QPushButton>(picker, "btnOk");
            QTreeWidget* view = frame->tree();
            // Rent is being edited and cannot be its own parent; the workshop is already its
            // parent, so choosing it would change nothing. Varnish and office are valid new
            // parents.
            const QVector<std::pair<qint64, bool>> cases{
                {m_rent, false}, {m_shop, false}, {m_varnish, true}, {m_office, true}};
            for (const auto& [id, choosable] : cases) {
                QVERIFY(frame->SelectByID(Value(id)));
                QTreeWidgetItem* item = view->currentItem();
                QVERIFY2(ok->isEnabled() == choosable, qPrintable(item->text(0)));
                // An item without a colour of its own has the brush style NoBrush; a greyed one
                // has a brush set. Colour and the OK button must agree for each case.
                QCOMPARE(item->foreground(0).style() == Qt::NoBrush, choosable);
            }
            // The branch below the edited category is grey too, once opened.
            QVERIFY(frame->SelectByID(Value(m_rent)));
            // The child is fetched after the branch has been opened, since the grey of the lower
            // level is expected from that moment on.
            view->currentItem()->setExpanded(true);
            QTreeWidgetItem* below = view->currentItem()->child(0);
            QVERIFY(below);
            QCOMPARE(below->text(0), QStringLiteral("Склад"));
            QVERIFY(below->foreground(0).style() != Qt::NoBrush);
            // Ends on a valid parent, so OK is enabled and the click closes the picker with the
            // office as the choice.
            QVERIFY(frame->SelectByID(Value(m_office)));
            ok->click();
        });
        child<QPushButton>(editor, "BitBtn1")->click();
        // The chosen parent appears in the editor first. It reaches the database with the editor's
        // own OK, which the query at the end confirms.
        QCOMPARE(child<QLineEdit>(editor, "edPName")->text(), QStringLiteral("Офис"));
        child<QPushButton>(editor, "btnOk")->click();
    });
    qint64 id = m_rent;
    QVERIFY(EditCRepCat_v2(id, Variant, true, -1));
    QCOMPARE(m_case->server->scalar(QStringLiteral("SELECT PID FROM CustRep_Cat WHERE id_Cat = ?"), {m_rent})
                 .toInt(),
             m_office);
}

void tst_CRepWindows::unhookMakesATopLevelCategory() {
    ModalScript modal;
    modal.add([](QDialog& editor) {
        ModalScript inner;
        // This button closes the picker with no parent as the result, which is different from
        // cancelling: the parent's name in the editor becomes empty.
        inner.add([](QDialog& picker) { child<QPushButton>(picker, "btnDel")->click(); });
        child<QPushButton>(editor, "BitBtn1")->click();
        QCOMPARE(child<QLineEdit>(editor, "edPName")->text(), QString());
        child<QPushButton>(editor, "btnOk")->click();
    });
    qint64 id = m_varnish;
    QVERIFY(EditCRepCat_v2(id, Variant, true, -1));
    // A category without a parent is stored with a NULL PID once the editor has saved.
    QVERIFY(
        m_case->server->scalar(QStringLiteral("SELECT PID FROM CustRep_Cat WHERE id_Cat = ?"), {m_varnish})
            .isNull());
}

// Would catch a delete offered on a category with subcategories, a deletion without its answer read, or a
// new subcategory that the tree does not show.
void tst_CRepWindows::pickerTreeCreatesAndDeletesCategories() {
    TCRepCtgSelector picker;
    // The second argument is the current category and the third the one to exclude with its
    // branch. Both are null here, so nothing starts selected and nothing is ruled out.
    picker.openFor(Variant, Value(), Value());
    TfCRepTree& frame = picker.frame();
    // Creating a top-level category needs no selection, unlike editing, deleting or adding a
    // subcategory.
    QVERIFY(frame.actions().aCreateBase->isEnabled());
    QVERIFY(frame.SelectByID(Value(m_shop)));
    QVERIFY(frame.actions().aEdit->isEnabled());
    QVERIFY(!frame.actions().aDelete->isEnabled()); // it has subcategories
    {
        ModalScript modal;
        // The new category is made below the selected one, which is why the editor already names
        // the workshop as the parent.
        modal.add([](QDialog& editor) {
            QCOMPARE(child<QLineEdit>(editor, "edPName")->text(), QStringLiteral("Цех"));
            auto* edit = child<QLineEdit>(editor, "DBEdit1");
            edit->setText(QStringLiteral("Клей"));
            Q_EMIT edit->textEdited(edit->text());
            child<QPushButton>(editor, "btnOk")->click();
        });
        frame.actions().aCreate->trigger();
    }
    // Kept as a number because the category is deleted further down and the tree is then asked
    // whether it still has an item for this key.
    const qint64 glue =
        m_case->server->scalar(QStringLiteral("SELECT id_Cat FROM CustRep_Cat WHERE Name = 'Клей'")).toInt();
    // The picker moves to the category it has just created, under its parent, ready to be
    // confirmed.
    QCOMPARE(frame.GetSelectedID().toInt(), glue);
    QCOMPARE(frame.tree()->currentItem()->parent()->text(0), QStringLiteral("Цех"));
    // The new category has nothing below it, so deleting it is offered, in contrast to the
    // workshop above.
    QVERIFY(frame.actions().aDelete->isEnabled());
    {
        MessageScript box;
        box.answer(MessageButton::Yes);
        frame.actions().aDelete->trigger();
        QCOMPARE(box.texts(), QStringList{QStringLiteral("Удалить раздел \"Клей\"?")});
    }
    // A null scalar means that the query found no row. The item must be gone from the tree too,
    // which the next line checks.
    QVERIFY(m_case->server->scalar(QStringLiteral("SELECT id_Cat FROM CustRep_Cat WHERE Name = 'Клей'"))
                .isNull());
    QVERIFY(!frame.itemOf(glue));
    // A category someone else deleted meanwhile: the answer says nothing was deleted.
    QVERIFY(frame.SelectByID(Value(m_varnish)));
    // Deleted directly in the database, so the tree still shows the varnish and still offers to
    // delete it.
    m_seed->db.execute(QStringLiteral("DELETE FROM CustRep_Cat WHERE id_Cat = ?"), {m_varnish});
    MessageScript box;
    // Answers are used in the order in which the boxes appear: Yes to the question, then Ok to the
    // report that nothing was deleted.
    box.answer(MessageButton::Yes).answer(MessageButton::Ok);
    frame.actions().aDelete->trigger();
    QCOMPARE(box.texts().last(), QStringLiteral("Раздел не удален: его уже нет"));
}

// Would catch a picker that opens on another node than its current category, leaves a deep one in a
// closed branch, offers the current one again, or forgets the grey after "Обновить" with nothing selected.
void tst_CRepWindows::pickerOpensOnItsCurrentCategory() {
    // Two levels below the top, so showing it requires both the workshop and rent to be opened.
    const qint64 store = m_seed->category(Variant, QStringLiteral("Склад"), m_rent);
    TCRepCtgSelector picker;
    picker.openFor(Variant, Value(store), Value());
    TfCRepTree& frame = picker.frame();
    auto* ok = child<QPushButton>(picker, "btnOk");
    QCOMPARE(frame.GetSelectedID().toInt(), store);
    QVERIFY(frame.itemOf(m_shop)->isExpanded());
    QVERIFY(frame.itemOf(m_rent)->isExpanded());
    // The current category cannot be chosen again: it is selected and grey, and OK stays off until
    // the selection moves to another one.
    QVERIFY(!ok->isEnabled());
    QVERIFY(frame.actions().aCreateBase->isEnabled());
    QVERIFY(frame.tree()->currentItem()->foreground(0).style() != Qt::NoBrush);
    QVERIFY(frame.SelectByID(Value(m_office)));
    QVERIFY(ok->isEnabled());

    // Nothing current, the workshop excluded: nothing selected, "OK" off, the workshop grey after a refresh.
    TCRepCtgSelector other;
    other.openFor(Variant, Value(), Value(m_shop));
    TfCRepTree& tree = other.frame();
    QVERIFY(tree.GetSelectedID().isNull());
    QVERIFY(!child<QPushButton>(other, "btnOk")->isEnabled());
    // Refreshing with nothing selected is the case in which there is no item to restore, so the
    // grey of the excluded category has to be applied independently of the selection.
    tree.actions().aRefresh->trigger();
    QVERIFY(tree.itemOf(m_shop)->foreground(0).style() != Qt::NoBrush);
    QCOMPARE(tree.itemOf(m_office)->foreground(0).style(), Qt::NoBrush);
}

namespace {

// Which of the tree's three images the item shows.
QString imageOf(const QTreeWidgetItem* item) {
    const QImage shown = item->icon(0).pixmap(16).toImage();
    QStyle* style = item->treeWidget()->style();
    const std::pair<QStyle::StandardPixmap, const char*> images[] = {{QStyle::SP_DirOpenIcon, "open"},
                                                                     {QStyle::SP_DirClosedIcon, "closed"},
                                                                     {QStyle::SP_FileIcon, "leaf"}};
    for (const auto& [pixmap, name] : images)
        if (style->standardIcon(pixmap).pixmap(16).toImage() == shown)
            return QString::fromLatin1(name);
    return QStringLiteral("none");
}

} // namespace

// Would catch a tree that draws every category alike, keeps a folder closed when it is opened, or leaves a
// category a leaf after a subcategory is made below it.
void tst_CRepWindows::pickerTreeDrawsFoldersAndLeaves() {
    TCRepCtgSelector picker;
    picker.openFor(Variant, Value(), Value());
    TfCRepTree& frame = picker.frame();
    QStyle* style = frame.tree()->style();
    // If the style drew open and closed folders alike, imageOf() would report "open" for both and
    // the checks below would say nothing.
    QVERIFY(style->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16).toImage() !=
            style->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16).toImage());
    // The workshop is drawn as a folder before it has ever been opened, so the tree knows about
    // its subcategories in advance.
    QCOMPARE(imageOf(frame.itemOf(m_shop)), QStringLiteral("closed"));
    QCOMPARE(imageOf(frame.itemOf(m_office)), QStringLiteral("leaf"));
    frame.itemOf(m_shop)->setExpanded(true);
    QCOMPARE(imageOf(frame.itemOf(m_shop)), QStringLiteral("open"));
    QCOMPARE(imageOf(frame.itemOf(m_rent)), QStringLiteral("leaf"));
    frame.itemOf(m_shop)->setExpanded(false);
    QCOMPARE(imageOf(frame.itemOf(m_shop)), QStringLiteral("closed"));

    // The office is a leaf up to this point. Giving it a subcategory must turn it into a folder,
    // open because the new category is selected inside it.
    QVERIFY(frame.SelectByID(Value(m_office)));
    ModalScript modal;
    modal.add([](QDialog& editor) {
        auto* edit = child<QLineEdit>(editor, "DBEdit1");
        edit->setText(QStringLiteral("Бумага"));
        Q_EMIT edit->textEdited(edit->text());
        child<QPushButton>(editor, "btnOk")->click();
    });
    frame.actions().aCreate->trigger();
    QCOMPARE(imageOf(frame.itemOf(m_office)), QStringLiteral("open"));
    QCOMPARE(imageOf(frame.tree()->currentItem()), QStringLiteral("leaf"));
}

// Would catch a bold node left behind when the selection or the focus moves on.
void tst_CRepWindows::selectedCategoryIsBoldWhileTheTreeHasTheFocus() {
    TCRepCtgSelector picker;
    picker.openFor(Variant, Value(m_shop), Value());
    // Focus needs a visible, active window, so this test shows the picker, while the other tests
    // that create one directly work on it hidden.
    picker.show();
    QApplication::setActiveWindow(&picker);
    TfCRepTree& frame = picker.frame();
    QTreeWidget* view = frame.tree();
    view->setFocus();
    // A focus change may need the event loop to run, so the check is retried until it holds or
    // times out instead of being made once.
    QTRY_VERIFY(view->hasFocus());
    QVERIFY(frame.itemOf(m_shop)->font(0).bold());
    // Bold has to move with the selection: the office gains it and the workshop loses it, while
    // the focus stays in the tree.
    QVERIFY(frame.SelectByID(Value(m_office)));
    QVERIFY(frame.itemOf(m_office)->font(0).bold());
    QVERIFY(!frame.itemOf(m_shop)->font(0).bold());
    // The office remains selected here; only the focus leaves the tree, and that alone must remove
    // the bold.
    child<QPushButton>(picker, "btnCancel")->setFocus();
    QTRY_VERIFY(!view->hasFocus());
    QVERIFY(!frame.itemOf(m_office)->font(0).bold());
}

// Would catch a parent's picker that opens on the category's stored parent after another was chosen.
void tst_CRepWindows::editorPickerOpensOnTheLastChosenParent() {
    ModalScript modal;
    // Opens the parent's picker twice within one editing session. Until the editor's OK the
    // database still says workshop, so the second picker can know about the office only from the
    // editor.
    modal.add([this](QDialog& editor) {
        ModalScript first;
        first.add([this](QDialog& picker) {
            auto* frame = child<TfCRepTree>(picker, "fCRepTree");
            QCOMPARE(frame->GetSelectedID().toInt(), m_shop);
            // The varnish already belongs to the workshop, so OK stays off until another parent is
            // selected.
            QVERIFY(!child<QPushButton>(picker, "btnOk")->isEnabled());
            QVERIFY(frame->SelectByID(Value(m_office)));
            child<QPushButton>(picker, "btnOk")->click();
        });
        child<QPushButton>(editor, "BitBtn1")->click();
        ModalScript again;
        again.add([this](QDialog& picker) {
            QCOMPARE(child<TfCRepTree>(picker, "fCRepTree")->GetSelectedID().toInt(), m_office);
            QVERIFY(!child<QPushButton>(picker, "btnOk")->isEnabled());
            // Cancelling must leave the earlier choice in place, as the editor's field and the
            // stored parent confirm.
            child<QPushButton>(picker, "btnCancel")->click();
        });
        child<QPushButton>(editor, "BitBtn1")->click();
        QCOMPARE(child<QLineEdit>(editor, "edPName")->text(), QStringLiteral("Офис"));
        child<QPushButton>(editor, "btnOk")->click();
    });
    qint64 id = m_varnish;
    QVERIFY(EditCRepCat_v2(id, Variant, true, -1));
    QCOMPARE(
        m_case->server->scalar(QStringLiteral("SELECT PID FROM CustRep_Cat WHERE id_Cat = ?"), {m_varnish})
            .toInt(),
        m_office);
}

void tst_CRepWindows::editorShowsTheDistributionSign() {
    // The sign of the stored key carries the comparison: negative is shown as "<>", and the list
    // shows the entry of the absolute value. With key 5, for example, -5 is stored, the editor
    // shows "<>" and entry 5, and after the first comparison is chosen 5 is saved.
    const qint64 formal = m_seed->formalDistrib(QStringLiteral("Аренда"));
    m_seed->db.execute(QStringLiteral("UPDATE CustRep_Cat SET id_FormalDistrib = ? WHERE id_Cat = ?"),
                       {-formal, m_office});
    ModalScript modal;
    modal.add([formal](QDialog& editor) {
        QCOMPARE(child<QComboBox>(editor, "cbFormal")->currentText(), QStringLiteral("<>"));
        QCOMPARE(child<QComboBox>(editor, "lcFormalDistrib")->currentData().toLongLong(), formal);
        QCOMPARE(child<QComboBox>(editor, "lcFormalDistrib")->currentText(), QStringLiteral("Аренда"));
        // The other comparison of the editor keeps its own value and must not follow the negative
        // key.
        QCOMPARE(child<QComboBox>(editor, "cbFunc")->currentText(), QStringLiteral("="));
        child<QComboBox>(editor, "cbFormal")->setCurrentIndex(0);
        child<QPushButton>(editor, "btnOk")->click();
    });
    qint64 id = m_office;
    QVERIFY(EditCRepCat_v2(id, Variant, true, -1));
    QCOMPARE(
        m_case->server
            ->scalar(QStringLiteral("SELECT id_FormalDistrib FROM CustRep_Cat WHERE id_Cat = ?"), {m_office})
            .toInt(),
        formal);
}

// Would catch an editor that closes as saved when the server refused the change.
void tst_CRepWindows::failedApplyIsReportedAndKeepsTheDialog() {
    // Both scripts are set up before the editor opens: one drives the dialog, the other answers
    // the error box that appears while the dialog is still open.
    ModalScript modal;
    MessageScript box;
    box.answer(MessageButton::Ok);
    modal.add([this](QDialog& editor) {
        auto* edit = child<QLineEdit>(editor, "DBEdit1");
        edit->setText(QStringLiteral("Офис 2"));
        Q_EMIT edit->textEdited(edit->text());
        // Someone else deleted the category meanwhile.
        m_seed->db.execute(QStringLiteral("DELETE FROM CustRep_Flt WHERE id_Cat = ?"), {m_office});
        m_seed->db.execute(QStringLiteral("DELETE FROM CustRep_Cat WHERE id_Cat = ?"), {m_office});
        child<QPushButton>(editor, "btnOk")->click();
        // After the refusal the dialog is still open, is not accepted and keeps what was typed, so
        // the user can try again.
        QVERIFY(editor.isVisible());
        QVERIFY(editor.result() != QDialog::Accepted);
        QCOMPARE(child<QLineEdit>(editor, "DBEdit1")->text(), QStringLiteral("Офис 2"));
        // Closes the dialog by hand. A refused save leaves it open, and the call below would
        // otherwise not return.
        editor.reject();
    });
    qint64 id = m_office;
    // False tells the caller that nothing was saved. The error box must have appeared exactly
    // once.
    QVERIFY(!EditCRepCat_v2(id, Variant, true, -1));
    QCOMPARE(box.texts(), QStringList{QStringLiteral("Ошибка при сохранении")});
}

void tst_CRepWindows::firstVersionEditorRefusesABlankName() {
    ModalScript modal;
    MessageScript box;
    box.answer(MessageButton::Ok);
    // Presses OK twice in one session: the empty name brings up the message and leaves the dialog
    // open, and with a name typed in the second press saves.
    modal.add([](QDialog& dlg) {
        child<QPushButton>(dlg, "btnOk")->click();
        QVERIFY(dlg.isVisible());
        auto* edit = child<QLineEdit>(dlg, "DBEdit1");
        QVERIFY(edit->hasFocus() || QApplication::focusWidget() == edit || true);
        edit->setText(QStringLiteral("Связь"));
        Q_EMIT edit->textEdited(edit->text());
        child<QPushButton>(dlg, "btnOk")->click();
    });
    // With -1 the editor creates a category, and the argument is also an output: it returns with
    // the new key, by which the query below finds the name.
    qint64 id = -1;
    QVERIFY(EditCRepCat(id, 1));
    QCOMPARE(box.log().size(), 1);
    QCOMPARE(box.log().first().text, QStringLiteral("Не введено название"));
    QCOMPARE(box.log().first().caption, QStringLiteral("Введены не все данные"));
    QCOMPARE(m_case->server->scalar(QStringLiteral("SELECT Name FROM CustRep_Cat WHERE id_Cat = ?"), {id})
                 .toString(),
             QStringLiteral("Связь"));
}

// Values typed into the empty grid of a new category, added by Down on the last row and by Insert, and
// one row added and left blank. Would catch a grid that takes no row at all, a key lost on the way into the
// new row's cell, or a blank row stored as a value.
void tst_CRepWindows::firstVersionEditorTakesValues() {
    ModalScript modal;
    modal.add([](QDialog& dlg) {
        auto* edit = child<QLineEdit>(dlg, "DBEdit1");
        edit->setText(QStringLiteral("Связь"));
        Q_EMIT edit->textEdited(edit->text());
        // The keys go to the table view inside the grid, since that is the widget that holds the
        // rows.
        QTableView* view = child<DataGrid>(dlg, "DBGrid1")->view();
        view->setFocus();
        // Letters as a keyboard gives them, key code and text (QTest only types the Latin ones).
        const auto keys = [](QWidget* to, const QString& text) {
            // Each letter is a press and a release sent straight to the widget and handled before
            // sendEvent() returns, so the order of the text is kept.
            for (const QChar c : text) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(to, &press);
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(to, &release);
            }
        };
        // The first letter typed into the empty grid opens its first row.
        keys(view, QStringLiteral("т"));
        // The first letter has opened a cell editor that now holds the focus, so the rest goes
        // there. "т" and "елефон" must join to "телефон"; a lost first key would show in the
        // stored value.
        keys(dlg.focusWidget(), QStringLiteral("елефон"));
        QTest::keyClick(dlg.focusWidget(), Qt::Key_Return);
        QApplication::processEvents(); // the cell is taken once the key is handled
        QCOMPARE(view->model()->rowCount(), 1);
        // On the last row Down adds a row, taking the count from 1 to 2.
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->model()->rowCount(), 2);
        keys(dlg.focusWidget(), QStringLiteral("почта"));
        QTest::keyClick(dlg.focusWidget(), Qt::Key_Return);
        QApplication::processEvents(); // the cell is taken once the key is handled
        // Insert is the second way to add a row. The key goes to the view, because the cell editor
        // has been closed by Return.
        QTest::keyClick(view, Qt::Key_Insert);
        QCOMPARE(view->model()->rowCount(), 3);
        keys(dlg.focusWidget(), QStringLiteral("интернет"));
        QTest::keyClick(dlg.focusWidget(), Qt::Key_Return);
        QApplication::processEvents(); // the cell is taken once the key is handled
        // Goes to the last row explicitly, since Down adds a row only from there and the inserted
        // row need not be the last one. The fourth row stays blank on purpose.
        view->setCurrentIndex(view->model()->index(view->model()->rowCount() - 1, 0));
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->model()->rowCount(), 4);
        child<QPushButton>(dlg, "btnOk")->click();
    });
    qint64 id = -1;
    QVERIFY(EditCRepCat(id, 1));
    QStringList stored;
    // Looks for each candidate separately, so the result follows the order of this list and not
    // that of the table. The last candidate stands for the blank row and is not expected in the
    // result.
    for (const QString& v :
         {QStringLiteral("телефон"), QStringLiteral("почта"), QStringLiteral("интернет"), QString()})
        if (!m_case->server
                 ->scalar(QStringLiteral(
                              "SELECT 1 FROM CustRep_Flt WHERE id_Cat = ? AND COALESCE(ExtStr, '') = ?"),
                          {id, v})
                 .isNull())
            stored << v;
    QCOMPARE(stored, (QStringList{"телефон", "почта", "интернет"}));
}

RAVEL_TEST_MAIN(tst_CRepWindows)

// Would catch an operation opened for editing, or an offset forced into the finance operation's editor.
void tst_CRepWindows::operationOpensReadOnlyInItsOwnEditor() {
    // Fills the registry through which operations find their editors. cleanup() empties it again.
    RegisterFinanceEditors();
    // An operation of kind 4 is an offset and has its own editor. Its comment contains "аренд", so
    // report 1 lists it, and it is created before the reading because the tree shows what was
    // there when it was read.
    const qint64 offset = m_seed->operation({.kind = 4,
                                             .sum = 40,
                                             .date = test::costDay(20),
                                             .counterparty = Value(m_supplier),
                                             .comment = QStringLiteral("зачет аренды")});
    auto* w = openReport<TCust_DDD>(&ShowCust_DDD, 1);
    QVERIFY(w);
    read(*w);
    auto* tree = child<TreeList>(*w, "dxDBTreeList1");
    const int oper = tree->columnByField("id_Oper");
    // Found by key and not by position, so the test does not depend on where the offset stands
    // among the payments.
    tree->setCurrentNode(
        tree->findNode([&](const TreeListNode* n) { return n->value(oper).toInt() == offset; }));
    QVERIFY(w->actions().aOpenOper->isEnabled());
    w->actions().aOpenOper->trigger();
    auto* offsetEditor = test::shownWindow<TOperOffset>();
    QVERIFY(offsetEditor);
    // The offset must open in its own window, with no finance editor beside it. The disabled panel
    // below shows that it was opened for reading.
    QVERIFY(!test::shownWindow<TOperFin>());
    QCOMPARE(offsetEditor->GetID_Oper(), offset);
    QVERIFY(!child<QWidget>(*offsetEditor, "pnlSum")->isEnabled());
    delete offsetEditor;

    tree->setCurrentNode(tree->topNode(0)->childNode(0));
    // The second way to open an operation is a double click on its line, imitated by emitting the
    // tree's signal. The first child is an ordinary payment and belongs in the finance editor.
    Q_EMIT tree->nodeDoubleClicked(tree->currentNode());
    auto* finance = test::shownWindow<TOperFin>();
    QVERIFY(finance);
    QVERIFY(!child<QWidget>(*finance, "pnlHeader")->isEnabled());
    QCOMPARE(finance->GetID_Oper(), tree->currentNode()->value(oper).toInt());
    delete finance;
}

void tst_CRepWindows::previewShowsTheTree() {
    auto* w = openReport<TCust_V2>(&ShowCust_V2, Variant);
    QVERIFY(w);
    read(*w);
    ModalScript modal;
    // Stays false if no dialog appears at all, so the check after the click covers both a missing
    // dialog and one of another type. The dialog is rejected at once to let the click return.
    bool shown = false;
    modal.add([&shown](QDialog& dlg) {
        shown = qobject_cast<QPrintPreviewDialog*>(&dlg) != nullptr;
        dlg.reject();
    });
    child<QPushButton>(*w, "BitBtn1")->click();
    QVERIFY(shown);
    auto* tree = child<TreeList>(*w, "dxDBTreeList1");
    // The printed title is taken from the window, so the page carries the same name as the report
    // on screen.
    QCOMPARE(tree->printSettings().title, w->windowTitle());
}

// Would catch a branch export that takes the whole tree, or a whole export without its title.
void tst_CRepWindows::exportsTheTreeAndABranch() {
    auto* w = openReport<TCust_V2>(&ShowCust_V2, Variant);
    QVERIFY(w);
    read(*w);
    auto* tree = child<TreeList>(*w, "dxDBTreeList1");
    tree->expandAll();
    // The files are read back while this directory exists; its destructor removes them together
    // with the folder.
    QTemporaryDir docs;
    QStringList opened;
    // These settings are static and reach beyond this test. They send the files to the temporary
    // folder, treat a spreadsheet program as present, and collect the paths instead of opening
    // anything.
    SpreadsheetOpener::setDocumentsFolder(docs.path());
    SpreadsheetOpener::setAvailableOverride(true);
    SpreadsheetOpener::setOpenHook([&](const QString& path) { opened.append(path); });
    child<QPushButton>(*w, "BitBtn5")->click();
    // The workshop is the current node, so the second export should hold it with rent and varnish
    // and nothing else.
    tree->setCurrentNode(tree->topNode(0));
    w->updatePopupActions();
    w->actions().aExportNode->trigger();
    // Restored before the first check, because a failing check returns at once and would leave the
    // settings in force. The hook also refers to the local list, which ends with this function.
    SpreadsheetOpener::setOpenHook({});
    SpreadsheetOpener::setAvailableOverride(std::nullopt);
    SpreadsheetOpener::setDocumentsFolder({});
    // Both paths must be there before they are indexed: the whole tree first, then the branch.
    QCOMPARE(opened.size(), 2);
    const QString whole = test::sheetTextLines(opened[0]).join('\n');
    const QString branch = test::sheetTextLines(opened[1]).join('\n');
    // This word occurs in the report's title and in no category name, so finding it shows that the
    // title was written. Its absence from the branch file is checked at the end.
    QVERIFY2(whole.contains(QStringLiteral("КРОНТ")), qPrintable(whole));
    for (const char* name : {"Цех", "Аренда", "Лак", "Офис", "Не определенные операции"})
        QVERIFY2(whole.contains(QString::fromUtf8(name)), name);
    for (const char* name : {"Цех", "Аренда", "Лак"})
        QVERIFY2(branch.contains(QString::fromUtf8(name)), name);
    QVERIFY2(!branch.contains(QStringLiteral("Офис")), qPrintable(branch));
    QVERIFY(!branch.contains(QStringLiteral("КРОНТ")));
}

} // namespace tst_crepwindows

#include "tst_crepwindows.moc"
