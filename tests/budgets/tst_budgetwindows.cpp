/*
 * Drives the budget list, its tree and their dialogs as a user would and checks both what the
 * widgets show and what the database holds. Before each test a fresh server is started and filled
 * with one March budget and five operations; a test then logs in, opens the list or a bare tree,
 * and triggers actions. Dialogs and message boxes block, so their answers are queued in script
 * objects before the action that opens them. Expected figures all follow from the seeded plan and
 * operations, so changing that data changes the numbers throughout.
 */
#include "budgets/TBJList.h"
#include "budgets/TBJSort.h"
#include "budgets/TBJTreeSel.h"
#include "budgets/TBJdet.h"
#include "budgets/TMultiSelectAcc.h"
#include "budgets/TMultiSelectCA.h"
#include "budgets/TfBJTree.h"
#include "budgets/model/BudgetTexts.h"
#include "catalogs/counterparties/TfCaNavigator.h"
#include "catalogs/places/TAccsFrame.h"
#include "common/Funcs.h"
#include "common/Names.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/OptionFlags.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/net/SocketConnection.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/GuardedApplication.h"
#include "platform/ui/editors/OptionalDateEdit.h"
#include "platform/ui/grid/TreeList.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/DmFixture.h"
#include "tests/support/LoggedErrors.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace tst_budgetwindows {

using namespace ravel;
using ravel::test::child;
using server::DemoSeed;
namespace method = names::method;

// The budget windows offscreen against the server. The March budget of the trading business: the income
// base group "Поступления" with the buyer's line (plan 1000) and the cash line (opening 200, plan 300), and
// the expense base group "Платежи" with the section "Аренда" holding the item "Аренда офиса" (plan 500,
// correction 100) and the supplier's line without a plan. March brings a receipt from the buyer into cash
// (400), an offset with him (150), rent paid to the supplier (250, chosen for the rent item) and part of it
// returned (50), and a transfer from the bank into cash (100).
constexpr qint64 Trade = DemoSeed::TradeBusinessId;
// Accounts and counterparties are numbered separately: Cash and Buyer are both 1, and Bank and
// Supplier both 2. What an id means depends on the argument or column it is passed in, so swapping
// the two kinds compiles and only shows up as wrong figures.
constexpr qint64 Cash = 1;
constexpr qint64 Bank = 2;
constexpr qint64 Buyer = 1;
constexpr qint64 Supplier = 2;

// The year is fixed at 2031, the same one openList() filters by. With the default hour of 0 the
// value is the start of the day, as used for the period bounds; the operations pass hour 10 to
// fall inside the day.
Value day(int month, int d, int hour = 0) {
    return Value(DateTime::fromDate(2031, month, d, hour));
}

// Qt Test calls init() and cleanup() around every test function and around each row of a
// data-driven one, so no test sees changes made by another and they can run in any order. A
// function ending in _data supplies the rows for the test of the same name.
class tst_BudgetWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void listCreatesCopiesWritesOffAndDeletes();
    void failedSaveKeepsTheDialogOpen();
    void lostServerWhileSavingIsLoggedAndSaidAsSuch();
    void rightsEnableCommands_data();
    void rightsEnableCommands();
    void planAndFactAsShown_data();
    void planAndFactAsShown();
    void focusAfterDeletion_data();
    void focusAfterDeletion();
    void orderIsStoredFromZero();
    void counterpartiesAreAddedOnceEach();
    void accountsAreAddedOnceEach();
    void itemPickerRefusesASection();
    void sectionDialogChecksItsName();
    void correctionAloneWithRight103();
    void cellDetailListsTheOperationsOfItsFigure();
    void refreshShowsBothSides();
    void structureRightAddsAnItem();
    void debtorsFromTheBalanceAndRefusalsNamed();
    void marksCountTheLinesBelow();

private:
    void makeBudget();
    void addOperations();
    void oper(qint64 id, int kind, bool in, const Value& date, double sum, const Value& acc,
              const Value& accExt, const Value& ca);
    void logIn(const QString& user);
    std::unique_ptr<TBJList> openList();
    TreeListNode* node(TfBJTree& tree, const QString& name) const;
    // Returns the single value of the query as an integer, so it serves for ids, order numbers and
    // scaled amounts as well as for COUNT. Amounts come back multiplied by 10000: 150.5 is read as
    // 1505000.
    qint64 count(const QString& sql, std::initializer_list<Value> args = {}) const {
        return m_server->scalar(sql, args).toInt();
    }

    // The client in m_dm is connected to m_server, so it has to go first. cleanup() resets them
    // explicitly in that order instead of leaving it to member destruction.
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<QTemporaryDir> m_store;
    // Ids handed out by the server while makeBudget() runs: the budget, its three sections and the
    // rent line. They are valid only for the server of the current test.
    qint64 m_budget = 0, m_income = 0, m_expense = 0, m_rent = 0, m_office = 0;
};

void tst_BudgetWindows::init() {
    // A script that does not run as planned reports here, and QFAIL turns the report into a
    // failure of the running test. The handler is removed again at the end of cleanup().
    setScriptFailureHandler([](const QString& what) { QFAIL(qPrintable(what)); });
    m_store = std::make_unique<QTemporaryDir>();
    // Points the user settings at a temporary directory, so that settings stored by one test or by
    // the person running it do not influence the next one.
    UserStore::setCurrentDirectory(m_store->filePath("store"));
    // The option flags are global and outlive a test, so they are put back to their defaults
    // before any window is built.
    Options() = OptionFlags{};
    m_server = std::make_unique<test::TestServer>();
    // The order matters: both steps need the running server, and addOperations() ties two
    // operations to the budget and rent line whose ids makeBudget() stores.
    makeBudget();
    addOperations();
}

void tst_BudgetWindows::cleanup() {
    // Collected first: deleting a window deletes its own top-level children (its menus) too.
    QList<QPointer<QWidget>> windows;
    // Detail windows opened from the tree have no owner in the test, unlike the list, which the
    // test holds in a unique_ptr. They are found among the top-level widgets and deleted while the
    // client they were opened with still exists.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TBJdet*>(w))
            windows.append(w);
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    // A test may register an opener that captures its local variables by reference. Dropping the
    // openers here keeps such a function from being called after those locals are gone.
    Openers::get().clear();
    // Taken down from the user inwards: windows are already gone, then the client, then the server
    // it talks to, and last the directory with the settings. A test that never logged in has a
    // null m_dm, for which reset() does nothing.
    m_dm.reset();
    m_server.reset();
    m_store.reset();
    setScriptFailureHandler({});
}

// Comes before any window is created, since the windows work through this client. Tests that
// change rights or operations by SQL do so before calling it, so that client and windows start
// from the final data.
void tst_BudgetWindows::logIn(const QString& user) {
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, user, user));
}

// Builds the budget through the same server methods the dialogs use, so the data passes the
// server's own checks. Passing -1 as the first argument creates a record, and the result is its
// new id, which the later calls use as budget, parent or section.
void tst_BudgetWindows::makeBudget() {
    auto c = m_server->login(QStringLiteral("admin"));
    QVERIFY(c);
    m_budget = c->call(method::BJ_ObjEdit, {-1, Trade, "Март", day(3, 1), day(3, 31)}).toInt();
    m_income = c->call(method::BJ_TreeEdit, {-1, m_budget, "Поступления", Value(), true, Value()}).toInt();
    m_expense = c->call(method::BJ_TreeEdit, {-1, m_budget, "Платежи", Value(), false, Value()}).toInt();
    // Passing m_expense as the parent makes this a nested section; the two calls above pass a null
    // parent and so create top-level groups. The test data needs this second level for deleting an
    // only child and for marking lines below a group.
    m_rent = c->call(method::BJ_TreeEdit, {-1, m_budget, "Аренда", m_expense, false, Value()}).toInt();
    // After the section and name come counterparty, account, opening and plan. A line has either a
    // counterparty, an account or a name of its own; the buyer's line leaves its name blank and is
    // shown under the counterparty's name.
    c->call(method::BJ_ItemEdit,
            {-1, m_income, "", Buyer, Value(), Value(), 1000.0, false, Value(), false, false});
    c->call(method::BJ_ItemEdit,
            {-1, m_income, "", Value(), Cash, 200.0, 300.0, false, Value(), false, false});
    // The only line with a flag set. Two tests count on it: a copied budget keeps the plan of
    // exactly one line, and exactly one line has isDirect = 1. Setting a flag on another line
    // would change those counts.
    m_office = c->call(method::BJ_ItemEdit, {-1, m_rent, "Аренда офиса", Value(), Value(), Value(), 500.0,
                                             false, 100.0, true, false})
                   .toInt();
    c->call(method::BJ_ItemEdit,
            {-1, m_expense, "", Supplier, Value(), Value(), Value(), false, Value(), false, false});
    QVERIFY(m_office > 0);
}

// Writes the operation straight into the table. The sum is stored as a whole number of
// ten-thousandths, so 400 becomes 4000000; rounding rather than truncating keeps a fraction that
// has no exact binary form from losing its last unit. Currency and both rates are 1, so amounts
// need no conversion.
void tst_BudgetWindows::oper(qint64 id, int kind, bool in, const Value& date, double sum, const Value& acc,
                             const Value& accExt, const Value& ca) {
    m_server->execute(
        QStringLiteral(
            "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, "
            "Id_CurrencyOper, PriceOper_m4, RateOper, RateMain, id_Acc, id_Acc_Ext, id_ContrAgent, "
            "Koeff) VALUES (?, ?, ?, ?, ?, 1, ?, 1, 1, ?, ?, ?, 0)"),
        {id, Trade, kind, in ? 1 : 0, date, qRound64(sum * 10000), acc, accExt, ca});
}

void tst_BudgetWindows::addOperations() {
    oper(9101, 2, true, day(3, 5, 10), 400, Cash, Value(), Buyer);
    // An offset settles with the buyer without moving money, so it carries no account. It
    // therefore adds 150 to the buyer's executed figure and nothing to the cash line.
    oper(9102, 4, true, day(3, 10, 10), 150, Value(), Value(), Buyer);
    oper(9103, 2, false, day(3, 12, 10), 250, Bank, Value(), Supplier);
    oper(9104, 2, true, day(3, 15, 10), 50, Bank, Value(), Supplier);
    // A transfer is one record: it leaves the bank, with cash as the external account and no
    // counterparty. The cash line must still count it as a receipt of 100, which with the buyer's
    // 400 makes 500.
    oper(9106, 2, false, day(3, 20, 10), 100, Bank, Cash, Value());
    // Links the payment and its refund to the rent line, which has no counterparty or account to
    // be matched by. Its actual figure of 250 - 50 = 200 comes from these two links.
    for (qint64 op : {9103, 9104})
        m_server->execute(
            QStringLiteral("INSERT INTO BJ_OperRel (id_Oper, id_BJ_Obj, id_BJ_Item) VALUES (?, ?, ?)"),
            {op, m_budget, m_office});
}

// Dates and business are set before Reload() so the rows are read with them. The range runs to the
// end of April because the first test adds an April budget and expects to see it in the list.
std::unique_ptr<TBJList> tst_BudgetWindows::openList() {
    auto w = std::make_unique<TBJList>();
    w->InitDates();
    child<QDateEdit>(*w, "dtFrom")->setDate(QDate(2031, 3, 1));
    child<QDateEdit>(*w, "dtTo")->setDate(QDate(2031, 4, 30));
    w->businessSelector().SetID_Bsn(Trade);
    w->Reload(-1);
    return w;
}

// Finds a row by the name it displays, so counterparty and account lines are found under names
// such as "Касса". The result is null when no row has the name, and tests use that to check that a
// row is absent.
TreeListNode* tst_BudgetWindows::node(TfBJTree& tree, const QString& name) const {
    return tree.tree().findNode([&](const TreeListNode* n) { return tree.rowOf(n).name == name; });
}

void tst_BudgetWindows::listCreatesCopiesWritesOffAndDeletes() {
    logIn(QStringLiteral("admin"));
    auto w = openList();
    QCOMPARE(w->model().currentId(), m_budget);
    QVERIFY(node(w->tree(), QStringLiteral("Аренда офиса")));

    // Returns a script for the budget dialog that types a name and period and presses OK. The
    // inner lambda captures by value because it runs later, when the action opens the dialog and
    // the arguments of this call no longer exist.
    const auto fill = [](const QString& name, const QDate& from, const QDate& to) {
        return [=](QDialog& d) {
            child<QLineEdit>(d, "edName")->setText(name);
            child<OptionalDateEdit>(d, "dtDFrom")->setOptionalDate(from);
            child<OptionalDateEdit>(d, "dtDTo")->setOptionalDate(to);
            child<QPushButton>(d, "btnOk")->click();
        };
    };
    {
        // The script lives only for this block, and the action has to be triggered inside it:
        // trigger() does not return until the dialog is closed, and only the queued function can
        // close it.
        ModalScript modal;
        modal.add(fill(QStringLiteral("Апрель"), QDate(2031, 4, 1), QDate(2031, 4, 30)));
        w->actions().aAdd->trigger();
    }
    const qint64 april = count("SELECT id_BJ_Obj FROM BJ_Obj WHERE Name = 'Апрель'");
    QVERIFY(april > 0);
    QCOMPARE(w->model().currentId(), april);
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Tree WHERE id_BJ_Obj = ?", {april}), qint64(0));

    // The copy takes the name and period typed and the content of the budget that was current.
    QVERIFY(w->model().rows().locate(QStringLiteral("id_BJ_Obj"), Value(m_budget)));
    {
        ModalScript modal;
        // Only the name is changed; the period stays as the dialog offers it. The check on the
        // offered name shows that the copy starts from March, made current just above, and not
        // from April, which was current after being created.
        modal.add([](QDialog& d) {
            QCOMPARE(child<QLineEdit>(d, "edName")->text(), QStringLiteral("Март"));
            child<QLineEdit>(d, "edName")->setText(QStringLiteral("Март, копия"));
            child<QPushButton>(d, "btnOk")->click();
        });
        w->actions().aCopy->trigger();
    }
    const qint64 copy = count("SELECT id_BJ_Obj FROM BJ_Obj WHERE Name = 'Март, копия'");
    QVERIFY(copy > 0);
    QCOMPARE(w->model().currentId(), copy);
    // Three sections and four lines are the whole content of the March budget, including the
    // nested section "Аренда", so the copy has to go below the top level to reach these counts.
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Tree WHERE id_BJ_Obj = ?", {copy}), qint64(3));
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Item i JOIN BJ_Tree t ON t.id_BJ_Tree = i.id_BJ_Tree "
                   "WHERE t.id_BJ_Obj = ?",
                   {copy}),
             qint64(4));
    // Only the constant line keeps its plan.
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Item i JOIN BJ_Tree t ON t.id_BJ_Tree = i.id_BJ_Tree "
                   "WHERE t.id_BJ_Obj = ? AND i.PlanDelta_m4 IS NOT NULL",
                   {copy}),
             qint64(1));

    // The copy is still the current budget, so writing off, undoing and deleting all act on it.
    // That is why two budgets, March and April, are left at the end.
    QVERIFY(w->actions().aWriteOff->isEnabled());
    QVERIFY(!w->actions().aUndoWriteOff->isEnabled());
    {
        MessageScript box;
        box.answer(MessageButton::Yes);
        w->actions().aWriteOff->trigger();
        QCOMPARE(box.texts(), QStringList{bjtext::AskWriteOff});
    }
    // The query returns the checker's id rather than a number of rows. The condition on DateCheck
    // makes the comparison cover both marks of a write-off: who did it and that a date was set.
    QCOMPARE(count("SELECT id_Checker FROM BJ_Obj WHERE id_BJ_Obj = ? AND DateCheck IS NOT NULL", {copy}),
             DemoSeed::AdminUserId);
    QVERIFY(!w->actions().aWriteOff->isEnabled());
    QVERIFY(w->actions().aUndoWriteOff->isEnabled());
    {
        MessageScript box;
        box.answer(MessageButton::Yes);
        w->actions().aUndoWriteOff->trigger();
    }
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Obj WHERE id_BJ_Obj = ? AND DateCheck IS NULL", {copy}),
             qint64(1));

    {
        MessageScript box;
        box.answer(MessageButton::Yes);
        w->actions().aDelete->trigger();
        QCOMPARE(box.texts(), QStringList{bjtext::AskDeleteBudget});
    }
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Obj WHERE id_BJ_Obj = ?", {copy}), qint64(0));
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Tree WHERE id_BJ_Obj = ?", {copy}), qint64(0));
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Obj"), qint64(2));

    // A filter in capitals or small letters keeps the same rows; blanks keep all.
    auto* filter = child<QLineEdit>(*w, "FilterEdit");
    // Three letters in lower case find "Апрель" and hide "Март". The field itself turns them into
    // capitals, which is why the text read back differs from the text set.
    filter->setText(QStringLiteral("апр"));
    QCOMPARE(w->model().rows().visibleRowCount(), 1);
    QCOMPARE(filter->text(), QStringLiteral("АПР"));
    filter->setText(QStringLiteral("   "));
    QCOMPARE(w->model().rows().visibleRowCount(), 2);
}

// A refused save closed the dialog and lost what was typed; now it says why and stays.
void tst_BudgetWindows::failedSaveKeepsTheDialogOpen() {
    logIn(QStringLiteral("admin"));
    auto w = openList();
    // The script is set up before the action because trigger() blocks while the dialog is open.
    // Results needed afterwards are carried out through the captured flag.
    ModalScript modal;
    bool stayed = false;
    modal.add([&stayed](QDialog& d) {
        MessageScript box;
        box.answer(MessageButton::Ok);
        child<QLineEdit>(d, "edName")->setText(QStringLiteral("Наоборот"));
        // The end before the start: the server refuses the budget.
        child<OptionalDateEdit>(d, "dtDFrom")->setOptionalDate(QDate(2031, 5, 31));
        child<OptionalDateEdit>(d, "dtDTo")->setOptionalDate(QDate(2031, 5, 1));
        child<QPushButton>(d, "btnOk")->click();
        // Read before Cancel is pressed, since after that the dialog is closed whatever the save
        // did. Cancel is then needed to end the dialog and let trigger() return.
        stayed = d.isVisible() && d.result() != QDialog::Accepted;
        QCOMPARE(box.texts(), QStringList{bjtext::SaveFailed});
        child<QPushButton>(d, "btnCancel")->click();
    });
    w->actions().aAdd->trigger();
    QVERIFY(stayed);
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Obj"), qint64(1));
}

// Each row gives the user's group a set of function numbers and the commands expected to be
// enabled, one digit per command in the order named above the columns. 110 is in every row, so the
// first row shows that it enables none of these commands by itself.
void tst_BudgetWindows::rightsEnableCommands_data() {
    QTest::addColumn<QList<int>>("funcs");
    // list: add, edit, copy, delete, write off
    QTest::addColumn<QString>("list");
    // tree on the section "Аренда": edit, delete, order, add a group, add lines, mark
    QTest::addColumn<QString>("tree");
    QTest::addColumn<bool>("deleted"); // the server's answer to deleting the line "Аренда офиса"
    QTest::newRow("view only") << QList<int>{110} << "00000"
                               << "000000" << false;
    QTest::newRow("100 create") << QList<int>{110, 100} << "10100"
                                << "000000" << false;
    // 101 deletes a whole budget but not a line inside it; removing lines belongs to 104. Hence
    // the list shows delete as enabled here while the tree and the server's answer do not.
    QTest::newRow("101 delete") << QList<int>{110, 101} << "00010"
                                << "000000" << false;
    // Editing a section is open to 102 and to 103, but ordering only to 102 among the single
    // rights. Marking is off in each single-right row and on only in the last one, where all of
    // them are held together.
    QTest::newRow("102 edit") << QList<int>{110, 102} << "01001"
                              << "101000" << false;
    QTest::newRow("103 correction") << QList<int>{110, 103} << "00000"
                                    << "100000" << false;
    QTest::newRow("104 structure") << QList<int>{110, 104} << "00000"
                                   << "010110" << true;
    QTest::newRow("all") << QList<int>{110, 100, 101, 102, 103, 104} << "11111"
                         << "111111" << true;
}

void tst_BudgetWindows::rightsEnableCommands() {
    QFETCH(QList<int>, funcs);
    QFETCH(QString, list);
    QFETCH(QString, tree);
    QFETCH(bool, deleted);
    for (int f : funcs)
        m_server->execute(
            QStringLiteral("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (?, ?, ?)"),
            {DemoSeed::UserGroupId, Trade, f});
    // The line of the rent item is free of operations here, so only the right decides.
    m_server->execute(QStringLiteral("DELETE FROM BJ_OperRel"));
    logIn(QStringLiteral("user"));
    auto w = openList();
    // Writes one digit per action, left to right, so a mismatch shows in the failure text which
    // command differs. "10100" for the list means add and copy are enabled and edit, delete and
    // write off are not.
    const auto bits = [](std::initializer_list<QAction*> actions) {
        QString out;
        for (QAction* a : actions)
            out += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    };
    const TBJList::Actions& l = w->actions();
    QCOMPARE(bits({l.aAdd, l.aEdit, l.aCopy, l.aDelete, l.aWriteOff}), list);
    TfBJTree& t = w->tree();
    // LocateNode() takes a line id first and a section id second; the one not being looked for is
    // passed as -13. The name check that follows makes sure the focus really moved before the
    // commands are read.
    t.LocateNode(-13, m_rent);
    QCOMPARE(t.GetSelectedName(), QStringLiteral("Аренда"));
    const TfBJTree::Actions& a = t.actions();
    QCOMPARE(bits({a.aProperty, a.aDelete, a.aSort, a.aNewGroup, a.aAddItem, a.aMarkDirect}).left(5),
             tree.left(5));
    QCOMPARE(a.aMarkDirect->isEnabled(), tree.at(5) == QLatin1Char('1'));
    t.LocateNode(m_office, -13);
    const bool offered = a.aDelete->isEnabled();
    QCOMPARE(offered, deleted);
    // What the window does not offer the server refuses as well.
    const BJRow office = t.selectedRow();
    // Calls the model directly, past the disabled action, so the request reaches the server even
    // without the right. The row count below then confirms the answer: the line is gone exactly
    // when deletion was allowed.
    const bool answered = t.model().remove(office);
    QCOMPARE(answered, deleted);
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Item WHERE id_BJ_Item = ?", {m_office}), deleted ? 0 : 1);
}

// Each row checks one cell. The buyer has 400 paid and 150 offset, so 550 of a plan of 1000 is 55
// percent. Cash has opening 200 plus plan 300 and receives 400 + 100, so 500 of 500 is 100
// percent.
void tst_BudgetWindows::planAndFactAsShown_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value"); // NaN: an empty cell
    QTest::addColumn<QColor>("background");
    const double none = qQNaN();
    // A default QColor is invalid and stands for a cell with no background of its own, which is
    // different from a white one.
    const QColor plain;
    QTest::newRow("buyer executed") << "ООО «Ромашка»"
                                    << "SSS" << 550.0 << QColor(255, 255, 170);
    QTest::newRow("buyer fulfilled") << "ООО «Ромашка»"
                                     << "PRC" << 55.0 << plain;
    QTest::newRow("cash plan") << "Касса"
                               << "APlan" << 500.0 << QColor(255, 255, 204);
    QTest::newRow("cash fulfilled") << "Касса"
                                    << "PRC" << 100.0 << plain;
    QTest::newRow("rent correction") << "Аренда офиса"
                                     << "PlanCorrect" << 100.0 << QColor(229, 229, 229);
    QTest::newRow("rent paid less refund") << "Аренда офиса"
                                           << "S_Pay" << 200.0 << plain;
    // The percentage is taken of the corrected plan: 200 paid of 500 + 100 gives 33.33. Measured
    // against the plan of 500 alone it would be 40.
    QTest::newRow("rent fulfilled") << "Аренда офиса"
                                    << "PRC" << 100.0 / 3 << plain;
    // With no plan there is nothing to take a percentage of, so the cell is empty rather than 0.
    // The same holds for a sum with no operations behind it, such as the supplier's offsets.
    QTest::newRow("supplier without plan") << "ЗАО «Поставщик»"
                                           << "PRC" << none << plain;
    QTest::newRow("supplier without offsets") << "ЗАО «Поставщик»"
                                              << "S_Off" << none << plain;
    // A group sums the lines under it: 550 for the buyer and 500 for cash make 1050.
    QTest::newRow("income group") << "Поступления"
                                  << "SSS" << 1050.0 << QColor(255, 255, 170);
    // The planned balance is income less expense: (1000 + 500) - (500 + 100) = 900. The red
    // background covers the whole row, so the empty percentage cell next to it is red too.
    QTest::newRow("balance check red") << "Сальдо"
                                       << "APlan" << 900.0 << QColor(255, 0, 0);
    QTest::newRow("balance check no percentage") << "Сальдо"
                                                 << "PRC" << none << QColor(255, 0, 0);
}

void tst_BudgetWindows::planAndFactAsShown() {
    QFETCH(QString, row);
    QFETCH(QString, field);
    QFETCH(double, value);
    QFETCH(QColor, background);
    logIn(QStringLiteral("admin"));
    auto w = openList();
    TfBJTree& t = w->tree();
    TreeListNode* n = node(t, row);
    QVERIFY(n);
    const int col = t.tree().columnByField(field);
    QVERIFY(col >= 0);
    // The percentage column has its own format, and other sums are grouped by thousands. Comparing
    // the formatted text also hides the endless fraction of 100 / 3, which is shown with two
    // decimals.
    const QString format =
        field == QLatin1String("PRC") ? QStringLiteral("0.00") : QStringLiteral("### ### ### ##0.00");
    QCOMPARE(t.tree().cellText(n, col),
             qIsNaN(value) ? QString() : DisplayFormat::formatFloat(value, format));
    QCOMPARE(t.tree().cellLook(n, col, TreeListTarget::Screen).background, background);
    // Sections are bold.
    QCOMPARE(t.tree().cellLook(n, col, TreeListTarget::Screen).bold, t.rowOf(n).isSection());
}

void tst_BudgetWindows::focusAfterDeletion_data() {
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("focused");
    // Levels in name order: "Платежи" ("Аренда" with its one item, the supplier), "Поступления" ("Касса",
    // the buyer).
    QTest::newRow("only child: its section") << "Аренда офиса"
                                             << "Аренда";
    QTest::newRow("first of two: the next sibling") << "Касса"
                                                    << "ООО «Ромашка»";
    QTest::newRow("last of several: the new last child") << "ООО «Ромашка»"
                                                         << "Касса";
    QTest::newRow("last top-level node: the first") << "Поступления"
                                                    << "Платежи";
    QTest::newRow("first top-level node: the next") << "Платежи"
                                                    << "Поступления";
}

void tst_BudgetWindows::focusAfterDeletion() {
    QFETCH(QString, deleted);
    QFETCH(QString, focused);
    // A line with operations chosen for it cannot be deleted, which would block the rent item and
    // the sections above it. Removing the links leaves only the focus rule to be tested.
    m_server->execute(QStringLiteral("DELETE FROM BJ_OperRel"));
    logIn(QStringLiteral("admin"));
    // The tree as the section dialogs show it: sections and lines, no total rows.
    TfBJTree t;
    // The first argument is the section to focus, here none, and the null fifth argument asks for
    // both income and expense. refreshShowsBothSides() passes an id and true there and gets the
    // income side only.
    t.Init(Value(qint64(-1)), 0, m_budget, false, Value(), Trade);
    TreeListNode* n = node(t, deleted);
    QVERIFY(n);
    t.tree().makeVisible(n);
    t.tree().setCurrentNode(n);
    MessageScript box;
    box.answer(MessageButton::Yes);
    t.DeleteCurrent();
    // Exactly one message means the question was asked and no refusal followed it.
    QCOMPARE(box.log().size(), 1);
    QCOMPARE(t.GetSelectedName(), focused);
    QVERIFY(!node(t, deleted));
}

void tst_BudgetWindows::orderIsStoredFromZero() {
    logIn(QStringLiteral("admin"));
    auto w = openList();
    TfBJTree& t = w->tree();
    t.LocateNode(-13, m_expense);
    QVERIFY(t.actions().aSort->isEnabled());
    ModalScript modal;
    QStringList shown;
    modal.add([&shown](QDialog& d) {
        // The script receives a plain QDialog. The cast is valid only because the action triggered
        // below opens this very dialog class; a script queued for another action must cast to that
        // action's dialog.
        auto& sort = static_cast<TBJSort&>(d);
        QVERIFY(!sort.actions().aUpGrp->isEnabled());
        sort.actions().aAlf->trigger();
        shown = sort.names();
        child<QPushButton>(d, "btnOk")->click();
    });
    t.actions().aSort->trigger();
    QCOMPARE(shown, (QStringList{QStringLiteral("Платежи"), QStringLiteral("Поступления")}));
    // Income was created first, but by name "Платежи" precedes "Поступления", so sorting has to
    // swap them. The stored numbers are the positions counted from zero: 0 for expense and 1 for
    // income.
    QCOMPARE(count("SELECT OrdNum FROM BJ_Tree WHERE id_BJ_Tree = ?", {m_expense}), qint64(0));
    QCOMPARE(count("SELECT OrdNum FROM BJ_Tree WHERE id_BJ_Tree = ?", {m_income}), qint64(1));
    // The tree follows the stored order: the expense group now comes first.
    QCOMPARE(t.rowOf(t.tree().topNode(0)).name, QStringLiteral("Платежи"));
}

void tst_BudgetWindows::counterpartiesAreAddedOnceEach() {
    logIn(QStringLiteral("admin"));
    auto w = openList();
    TfBJTree& t = w->tree();
    t.LocateNode(-13, m_income);
    QVERIFY(t.actions().aAddCounterparties->isEnabled());
    // A set that starts with the buyer, who already has a line in this section. If the picker
    // gathers him as well he is still counted once, so its size is the number of counterparty
    // lines expected afterwards.
    QSet<qint64> gathered{Buyer};
    ModalScript modal;
    modal.add([&gathered](QDialog& d) {
        auto& select = static_cast<TMultiSelectCA&>(d);
        QCOMPARE(d.windowTitle(), QStringLiteral("Выбор контрагентов"));
        QVERIFY(!child<QPushButton>(d, "btnOk")->isEnabled());
        // Offers everything twice and then one entry again. The number gathered must still equal
        // the number of visible rows, which shows that repeated offers are dropped.
        select.actions().aAddAll->trigger();
        select.actions().aAddAll->trigger();
        select.actions().aAddOne->trigger();
        QCOMPARE(select.gathered().entries().size(), select.navigator().counterparties()->visibleRowCount());
        for (const BJGatherList::Entry& e : select.gathered().entries())
            gathered.insert(e.id);
        child<QPushButton>(d, "btnOk")->click();
    });
    t.actions().aAddCounterparties->trigger();
    QVERIFY(gathered.size() > 1);
    // The buyer's line was there already: the section keeps one line per counterparty.
    QCOMPARE(
        count("SELECT COUNT(*) FROM BJ_Item WHERE id_BJ_Tree = ? AND id_ContrAgent IS NOT NULL", {m_income}),
        qint64(gathered.size()));
    // Looks for counterparties with more than one line. The cash line has no counterparty and is
    // filtered out, so it cannot form a group of its own.
    QCOMPARE(count("SELECT COUNT(*) FROM (SELECT id_ContrAgent FROM BJ_Item WHERE id_BJ_Tree = ? AND "
                   "id_ContrAgent IS NOT NULL GROUP BY id_ContrAgent HAVING COUNT(*) > 1)",
                   {m_income}),
             qint64(0));
    // The tree shows the new lines under the section it kept focused.
    QCOMPARE(t.GetSelectedName(), QStringLiteral("Поступления"));
}

// The account picker gathers each account of the business once, however often it is offered, and every
// gathered account becomes one line of the section.
void tst_BudgetWindows::accountsAreAddedOnceEach() {
    logIn(QStringLiteral("admin"));
    auto w = openList();
    TfBJTree& t = w->tree();
    t.LocateNode(-13, m_expense);
    QVERIFY(t.actions().aAddAccounts->isEnabled());
    int offered = 0;
    ModalScript modal;
    modal.add([&offered](QDialog& d) {
        auto& select = static_cast<TMultiSelectAcc&>(d);
        QCOMPARE(d.windowTitle(), QStringLiteral("Выбор счетов"));
        QVERIFY(!child<QPushButton>(d, "btnOk")->isEnabled());
        // The full list, as the tree's top node shows it.
        select.accounts().selectGroup(Value(-2));
        // One account is offered three times here and the others twice, yet the gathered list must
        // be as long as the visible list.
        select.actions().aAddOne->trigger();
        select.actions().aAddAll->trigger();
        select.actions().aAddAll->trigger();
        offered = select.accounts().rows().visibleRowCount();
        QCOMPARE(select.gathered().entries().size(), offered);
        child<QPushButton>(d, "btnOk")->click();
    });
    t.actions().aAddAccounts->trigger();
    // Nothing pending means the dialog did open and its script ran, so the checks inside it were
    // not skipped.
    QCOMPARE(modal.pending(), 0);
    QVERIFY(offered > 1);
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Item WHERE id_BJ_Tree = ? AND id_Acc IS NOT NULL", {m_expense}),
             qint64(offered));
    // DISTINCT ignores nulls, so the supplier's line is not counted. The section had no account
    // lines before, and this count equal to the one above means that no account was added twice.
    QCOMPARE(count("SELECT COUNT(DISTINCT id_Acc) FROM BJ_Item WHERE id_BJ_Tree = ?", {m_expense}),
             qint64(offered));
    QCOMPARE(t.GetSelectedName(), QStringLiteral("Платежи"));
}

void tst_BudgetWindows::itemPickerRefusesASection() {
    logIn(QStringLiteral("admin"));
    ModalScript modal;
    modal.add([this](QDialog& d) {
        auto& picker = static_cast<TBJTreeSel&>(d);
        picker.tree().LocateNode(-13, m_rent);
        MessageScript box;
        box.answer(MessageButton::Ok);
        // The first OK, with a section focused, is refused and leaves the dialog open, which lets
        // the same script choose the rent line and press OK again.
        child<QPushButton>(d, "btnOk")->click();
        QCOMPARE(box.texts(), QStringList{bjtext::NoItemChosen});
        picker.tree().LocateNode(m_office, -13);
        child<QPushButton>(d, "btnOk")->click();
    });
    // Both variables are filled by the call, and -1 means nothing is chosen beforehand. Within
    // this function the variable hides the helper of the same name.
    Value node(qint64(-1));
    QString name;
    QVERIFY(SelectBJTreeNode(node, name, m_budget, Value(), Trade, true, 10));
    QCOMPARE(node.toInt(), m_office);
    QCOMPARE(name, QStringLiteral("Аренда офиса"));
}

void tst_BudgetWindows::sectionDialogChecksItsName() {
    logIn(QStringLiteral("admin"));
    auto w = openList();
    TfBJTree& t = w->tree();
    t.LocateNode(-13, m_expense);
    ModalScript modal;
    modal.add([](QDialog& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Новый раздел бюджета, расходы"));
        QCOMPARE(child<QLineEdit>(d, "DBEdit5")->text(), QStringLiteral("Платежи"));
        auto* name = child<QLineEdit>(d, "DBEdit1");
        MessageScript box;
        // Two answers are queued because two attempts fail: the first with a name of blanks only,
        // the second with a name already used. Their order in the final comparison is the order of
        // the attempts.
        box.answer(MessageButton::Ok).answer(MessageButton::Ok);
        name->setText(QStringLiteral("   "));
        child<QPushButton>(d, "btnOk")->click();
        // Names are compared folded: the sibling "Аренда" takes this one.
        name->setText(QStringLiteral("АРЕНДА"));
        child<QPushButton>(d, "btnOk")->click();
        QCOMPARE(box.texts(), (QStringList{bjtext::NoPieceName, bjtext::NameTaken}));
        QVERIFY(d.result() != QDialog::Accepted);
        name->setText(QStringLiteral("Связь"));
        child<QPushButton>(d, "btnOk")->click();
    });
    t.actions().aNewGroup->trigger();
    const qint64 made = count("SELECT id_BJ_Tree FROM BJ_Tree WHERE Name = 'Связь'");
    QVERIFY(made > 0);
    // The new section becomes a child of the group that was focused when the command was given. It
    // is also focused afterwards, which the two property dialogs below depend on.
    QCOMPARE(count("SELECT PID FROM BJ_Tree WHERE id_BJ_Tree = ?", {made}), m_expense);
    QCOMPARE(t.GetSelectedName(), QStringLiteral("Связь"));

    // Renaming asks about the change; leaving the name as it was asks nothing.
    modal.add([made](QDialog& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Раздел бюджета: Связь (%1), расходы").arg(made));
        // A script with no answers queued: it only watches, and its empty log shows that saving an
        // unchanged name raises no question.
        MessageScript none;
        child<QPushButton>(d, "btnOk")->click();
        QVERIFY(none.log().isEmpty());
    });
    t.actions().aProperty->trigger();
    modal.add([](QDialog& d) {
        child<QLineEdit>(d, "DBEdit1")->setText(QStringLiteral("Связь и интернет"));
        MessageScript box;
        box.answer(MessageButton::Yes);
        child<QPushButton>(d, "btnOk")->click();
        // value(0) gives an empty string when no message appeared, so a missing question fails the
        // check instead of reading past the end of the list.
        QVERIFY(box.texts().value(0).startsWith(bjtext::ChangedData + QLatin1Char('\n')));
    });
    t.actions().aProperty->trigger();
    QCOMPARE(m_server->scalar("SELECT Name FROM BJ_Tree WHERE id_BJ_Tree = ?", {made}).toString(),
             QStringLiteral("Связь и интернет"));
}

// A holder of 103 alone changes the correction of a line and nothing else.
void tst_BudgetWindows::correctionAloneWithRight103() {
    for (int f : {110, 103})
        m_server->execute(
            QStringLiteral("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (?, ?, ?)"),
            {DemoSeed::UserGroupId, Trade, f});
    logIn(QStringLiteral("user"));
    auto w = openList();
    TfBJTree& t = w->tree();
    t.LocateNode(m_office, -13);
    QVERIFY(t.actions().aProperty->isEnabled());
    QVERIFY(!t.actions().aAddItem->isEnabled());
    ModalScript modal;
    modal.add([](QDialog& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Статья, расходы"));
        // Checks the fields that stay locked one by one; passing the name to QVERIFY2 tells which
        // of them was open when it fails.
        for (const char* locked : {"DBEdit1", "DBEdit2", "DBEdit3", "DBCheckBox1", "DBCheckBox2", "BitBtn1"})
            QVERIFY2(!child<QWidget>(d, locked)->isEnabled(), locked);
        auto* correction = child<QLineEdit>(d, "DBEdit4");
        QVERIFY(correction->isEnabled());
        correction->setText(QStringLiteral("150,5"));
        child<QPushButton>(d, "btnOk")->click();
    });
    t.actions().aProperty->trigger();
    // The comma is the decimal separator typed by the user, and 150.5 is stored as 1505000
    // ten-thousandths.
    QCOMPARE(count("SELECT PlanCorrect_m4 FROM BJ_Item WHERE id_BJ_Item = ?", {m_office}), qint64(1505000));
    QCOMPARE(t.GetSelectedName(), QStringLiteral("Аренда офиса"));
}

void tst_BudgetWindows::cellDetailListsTheOperationsOfItsFigure() {
    logIn(QStringLiteral("admin"));
    auto w = openList();
    TfBJTree& t = w->tree();
    t.LocateNode(m_office, -13);
    QVERIFY(t.actions().aDetail->isEnabled());
    t.actions().aDetail->trigger();
    // The detail window is not returned by the action, so it is looked up among the top-level
    // widgets. It stays open until cleanup() deletes it.
    TBJdet* det = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<TBJdet*>(top))
            det = found;
    QVERIFY(det);
    QCOMPARE(det->windowTitle(), QStringLiteral("Детализация по статье \"Аренда офиса\""));
    ClientDataSet& rows = det->rows();
    QCOMPARE(rows.param("@id_BJ_Item").toInt(), m_office);
    QVERIFY(rows.param("@id_Acc").isNull() && rows.param("@DateRep").isNull());
    QSet<qint64> opers;
    double pay = 0;
    for (int r = 0; r < rows.visibleRowCount(); ++r) {
        opers.insert(rows.valueAt(r, rows.fieldIndex("id_Oper")).toInt());
        // The refund has to come with a minus sign for this sum to hold: 250 paid and 50 returned
        // give the 200 that the tree shows for the line.
        pay += rows.valueAt(r, rows.fieldIndex("S_Pay")).toDouble();
    }
    QCOMPARE(opers, (QSet<qint64>{9103, 9104}));
    QCOMPARE(pay, 200.0);

    // An account line sends its account and no item.
    TreeListNode* cash = node(t, QStringLiteral("Касса"));
    t.tree().makeVisible(cash);
    t.tree().setCurrentNode(cash);
    t.actions().aDetail->trigger();
    TBJdet* second = nullptr;
    // The first window is still open, so the search must skip it. Finding another one also shows
    // that each request opens its own window.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<TBJdet*>(top); found && found != det)
            second = found;
    QVERIFY(second);
    QCOMPARE(second->rows().param("@id_Acc").toInt(), Cash);
    QVERIFY(second->rows().param("@id_BJ_Item").isNull());
    double cashPay = 0;
    for (int r = 0; r < second->rows().visibleRowCount(); ++r)
        cashPay += second->rows().valueAt(r, second->rows().fieldIndex("S_Pay")).toDouble();
    QCOMPARE(cashPay, 500.0);
}

// The section picker of an income section shows that side; after "Обновить" both, keeping the focus.
void tst_BudgetWindows::refreshShowsBothSides() {
    logIn(QStringLiteral("admin"));
    TfBJTree t;
    // Starts with the income group focused and only the income side loaded, so the expense group
    // is absent until the refresh.
    t.Init(Value(m_income), 0, m_budget, false, Value(true), Trade);
    QCOMPARE(t.GetSelectedName(), QStringLiteral("Поступления"));
    QVERIFY(!node(t, QStringLiteral("Платежи")));
    t.actions().aRefreshe->trigger();
    QVERIFY(node(t, QStringLiteral("Платежи")));
    QCOMPARE(t.GetSelectedName(), QStringLiteral("Поступления"));
    // A line is found again by its line id.
    t.LocateNode(m_office, -13);
    t.Refresh();
    QCOMPARE(t.GetSelectedItemId().toInt(), m_office);
}

// Adding a line is structure (104), as the server takes it: a holder of 104 without 102 adds an item.
void tst_BudgetWindows::structureRightAddsAnItem() {
    for (int f : {110, 104})
        m_server->execute(
            QStringLiteral("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (?, ?, ?)"),
            {DemoSeed::UserGroupId, Trade, f});
    logIn(QStringLiteral("user"));
    auto w = openList();
    TfBJTree& t = w->tree();
    t.LocateNode(-13, m_rent);
    QVERIFY(t.actions().aAddItem->isEnabled());
    ModalScript modal;
    modal.add([](QDialog& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Добавление статьи, расходы"));
        QCOMPARE(child<QLineEdit>(d, "DBEdit5")->text(), QStringLiteral("Аренда"));
        QVERIFY(!child<QWidget>(d, "BitBtn2")->isVisible());
        child<QLineEdit>(d, "DBEdit1")->setText(QStringLiteral("Уборка"));
        child<QLineEdit>(d, "DBEdit3")->setText(QStringLiteral("75,5"));
        child<QPushButton>(d, "btnOk")->click();
    });
    // The new line is focused after the dialog closes. Its plan was typed as 75,5 and is stored as
    // 755000 ten-thousandths.
    t.actions().aAddItem->trigger();
    QCOMPARE(count("SELECT PlanDelta_m4 FROM BJ_Item WHERE id_BJ_Tree = ? AND Name = 'Уборка'", {m_rent}),
             qint64(755000));
    QCOMPARE(t.GetSelectedName(), QStringLiteral("Уборка"));
}

// The balance picker's debtors become lines with the amount as their opening; a counterparty the section
// holds already is refused by the server, and the tree names it instead of passing over it.
void tst_BudgetWindows::debtorsFromTheBalanceAndRefusalsNamed() {
    logIn(QStringLiteral("admin"));
    QList<std::pair<int, Value>> asked;
    // Replaces the balance picker with a function that offers two debtors at once and records what
    // it was asked. It captures a local by reference, so it must not be used after this test;
    // cleanup() clears it.
    Openers::get().SelectBalanceObjects.set(
        [&asked](qint64 business, const Value& moment, int mode, const Openers::BalanceObjectAdder& add) {
            asked.append({mode, moment});
            Q_UNUSED(business);
            add(Buyer, QStringLiteral("ООО «Ромашка»"), Value(-120.0));
            add(Supplier, QStringLiteral("ЗАО «Поставщик»"), Value(-250.0));
            return true;
        });
    auto w = openList();
    TfBJTree& t = w->tree();
    t.LocateNode(-13, m_income);
    MessageScript box;
    box.answer(MessageButton::Ok);
    t.actions().aAddDebtors->trigger();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().first, 1);
    // The balance is asked for at the start of the budget's period, so the amounts are the debts
    // the period opens with.
    QCOMPARE(asked.first().second.toDateTime().ms, day(3, 1).toDateTime().ms);
    QCOMPARE(box.texts(), QStringList{bjtext::NotAdded + QStringLiteral("ООО «Ромашка»")});
    // The balance gives the debt as -250, while the line keeps the opening as +250, stored as
    // 2500000. The supplier came after the refused buyer, so one refusal does not stop the rest.
    // His line in the expense group is no obstacle, as only lines of the same section count.
    QCOMPARE(count("SELECT PlanIn_m4 FROM BJ_Item WHERE id_BJ_Tree = ? AND id_ContrAgent = ?",
                   {m_income, Supplier}),
             qint64(2500000));
    QCOMPARE(
        count("SELECT COUNT(*) FROM BJ_Item WHERE id_BJ_Tree = ? AND id_ContrAgent = ?", {m_income, Buyer}),
        qint64(1));
}

void tst_BudgetWindows::marksCountTheLinesBelow() {
    logIn(QStringLiteral("admin"));
    auto w = openList();
    TfBJTree& t = w->tree();
    t.LocateNode(-13, m_expense);
    MessageScript box;
    // Yes answers the question and Ok closes the message with the number of lines marked.
    box.answer(MessageButton::Yes).answer(MessageButton::Ok);
    t.actions().aMarkState->trigger();
    QCOMPARE(box.texts(),
             (QStringList{bjtext::AskMarkPrefix + QStringLiteral("\"Платежи\"") + bjtext::AskMarkState,
                          QStringLiteral("Помечено 2 элементов")}));
    // The two lines are the supplier's, directly in the group, and the rent item one section
    // deeper, so marking goes through all levels below. The isDirect count stays at the one line
    // created with that flag, which shows that the other mark is untouched.
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Item WHERE isInState = 1"), qint64(2));
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Item WHERE isDirect = 1"), qint64(1));
}

// A save stopped by the server going away: the dialog stays, says the connection failed under its own
// caption, and the error is logged, as every command's failure is.
void tst_BudgetWindows::lostServerWhileSavingIsLoggedAndSaidAsSuch() {
    // Set up before the login so that every error of the test is caught, and checked at the end
    // against the full list of entries.
    test::LoggedErrors errors;
    QVERIFY(errors.installed());
    logIn(QStringLiteral("admin"));
    auto w = openList();
    const QString lost =
        QStringLiteral("Соединение с сервером приложений 127.0.0.1:%1 потеряно (сервер закрыл соединение)")
            .arg(m_server->port());
    ModalScript modal;
    bool stayed = false;
    modal.add([&](QDialog& d) {
        MessageScript box;
        box.answer(MessageButton::Ok);
        child<QLineEdit>(d, "edName")->setText(QStringLiteral("Новый"));
        child<OptionalDateEdit>(d, "dtDFrom")->setOptionalDate(QDate(2031, 5, 1));
        child<OptionalDateEdit>(d, "dtDTo")->setOptionalDate(QDate(2031, 5, 31));
        // The server goes away after the dialog has opened and been filled in, so the save is the
        // first request to meet the lost connection.
        m_server->stopListening();
        child<QPushButton>(d, "btnOk")->click();
        stayed = d.isVisible() && d.result() != QDialog::Accepted;
        QCOMPARE(box.texts(), QStringList{"Ошибка связи с сервером\r\n" + lost});
        QCOMPARE(box.log()[0].caption, bjtext::CapSaveFailed);
        child<QPushButton>(d, "btnCancel")->click();
    });
    // The list then reads its rows again: the user is told once more.
    MessageScript after;
    after.answer(MessageButton::Ok);
    w->actions().aAdd->trigger();
    QVERIFY(stayed);
    const QString gone =
        QStringLiteral("Соединение с сервером приложений 127.0.0.1:%1 потеряно").arg(m_server->port());
    QCOMPARE(after.texts(), QStringList{"Ошибка связи с сервером\r\n" + gone + "."});
    // Two failures give two entries in order: the save, whose text names the reason, and the later
    // reading of the list, which only says the connection is lost. The closing full stop belongs
    // to the message box and is absent from the log.
    QCOMPARE(errors.entries(), QStringList({"ESocketError - Иванов Иван Иванович - " + lost,
                                            "ESocketError - Иванов Иван Иванович - " + gone}));
}

// Runs the class under the application type passed here. The class is defined in a .cpp file and
// has Q_OBJECT, so the generated .moc has to be included at the end for its slots to be found and
// linked.
RAVEL_TEST_RUN(tst_BudgetWindows, ravel::GuardedApplication)

} // namespace tst_budgetwindows

#include "tst_budgetwindows.moc"
