/*
 * Drives the budget methods and data providers of a test server through client connections and
 * compares the answers with rows read straight from its database. Budgets are built through the
 * server's own methods, while operations, links to budget lines and user rights are inserted by
 * SQL, so the inputs of a figure do not depend on the code that edits them. The usual path is a
 * budget from makeBudget, operations from addOperations, links from link, then a tree or detail
 * opened in a ClientDataSet. Expected figures are hand-computed from those fixed amounts, so
 * changing one amount or date in the helpers shifts the expectations of several tests. Ids and
 * amounts are read back as stored, money as integers of 1/10000.
 */
#include "common/Funcs.h"
#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <cmath>

namespace tst_budgets {

using namespace ravel;
using namespace ravel::server;
namespace method = names::method;

// Budgets of the trading business over the catalog seed: cash (account 1), the bank account (2), the buyer
// "ООО «Ромашка»" (counterparty 1) and the supplier "ЗАО «Поставщик»" (2). The March budget holds an income
// base group with a counterparty line and an account line, and an expense base group with a subsection
// holding the item "Аренда офиса" and a counterparty line.
constexpr qint64 Trade = DemoSeed::TradeBusinessId;
// The second business serves as the foreign one: budgets, objects and rights placed there must not
// mix with those of the trading business.
constexpr qint64 Production = DemoSeed::ProductionBusinessId;
constexpr qint64 Cash = 1;
constexpr qint64 Bank = 2;
constexpr qint64 Buyer = 1;
constexpr qint64 Supplier = 2;
// A counterparty that a budget of the trading business must refuse; the bulk adding test expects
// an Error for it.
constexpr qint64 ProductionBuyer = 4;
// Finance and Offset go into op_Oper2.OperVid. The tests expect sums of the first kind in S_Pay
// and sums of the second in S_Off.
constexpr int Finance = 2;
constexpr int Offset = 4;

// All dates fall in 2025. With the default hour the value is midnight at the start of the day, so
// an end date made this way names a day and not its last moment.
Value day(int month, int d, int hour = 0) {
    return Value(DateTime::fromDate(2025, month, d, hour));
}

// Ids the server gave out while makeBudget ran. Sections and lines live in different tables
// (BJ_Tree and BJ_Item), so a section id and a line id may be equal and must not be swapped in a
// call.
struct Budget {
    qint64 id = 0;
    qint64 income = 0, expense = 0, rent = 0;             // sections
    qint64 buyer = 0, cash = 0, office = 0, supplier = 0; // lines
};

// QtTest runs init and cleanup around each test function and around each row of its _data
// function, so every run gets a server of its own. Checks that count a whole table without a
// budget id rely on that: a budget left by another test would break them.
class tst_Budgets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void budgetIsCreatedListedWrittenOffAndDeleted();
    void badBudgetsAreRefused_data();
    void badBudgetsAreRefused();
    void copyFillsAnEmptyBudgetInOneTransaction();
    void rightsDecideTheAnswers_data();
    void rightsDecideTheAnswers();
    void planAndFactOfTheTree_data();
    void planAndFactOfTheTree();
    void cellDetailListsTheOperationsOfItsFigure_data();
    void cellDetailListsTheOperationsOfItsFigure();
    void itemChosenInAnOperationMovesTheFact();
    void permitsLimitTheFactToWhatTheUserSees();
    void orderIsStoredFromZero();
    void modesAndSidesOfTheTree_data();
    void modesAndSidesOfTheTree();
    void bulkAddingAddsEachObjectOnce();
    void marksChangeOnlyTheFlagsSent();
    void sectionsKeepTheirNamesSidesAndLinks();

private:
    // For queries that answer one number. A comparison works too, since SQLite gives 1 or 0 for
    // it; the rights test uses that for conditions such as COUNT(*) = 0.
    qint64 count(const QString& sql, std::initializer_list<Value> args = {}) {
        return m_server->scalar(sql, args).toInt();
    }
    Budget makeBudget(SocketConnection& c);
    void addOperations();
    qint64 oper(qint64 id, int kind, bool in, const Value& date, double sum, const Value& acc,
                const Value& accExt, const Value& ca);
    void link(qint64 oper, const Budget& b, qint64 item);
    void grant(std::initializer_list<int> funcs, qint64 business = Trade);
    static void openTree(ClientDataSet& ds, SocketConnection& c, qint64 budget, const Value& rep = Value(),
                         const Value& op = Value());

    // Declared before m_admin so that the connection is destroyed first, the order that cleanup
    // also follows.
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<SocketConnection> m_admin;
};

// The administrator's session does the setup in all tests. If the login fails, QVERIFY marks init
// as failed and QtTest skips the test function, which is why the tests use m_admin without
// checking it.
void tst_Budgets::init() {
    m_server = std::make_unique<test::TestServer>();
    m_admin = m_server->login(QStringLiteral("admin"));
    QVERIFY(m_admin);
}

// The connection goes before the server it talks to.
void tst_Budgets::cleanup() {
    m_admin.reset();
    m_server.reset();
}

// Writes an operation directly into the table, always in the trading business, in currency 1 with
// both rates 1, so no conversion enters the expected figures. The sum is stored in
// ten-thousandths: 400 becomes 4000000, and qRound64 keeps a binary fraction from losing the last
// unit. The caller chooses the id, which has to be unused; the tests refer to operations by these
// numbers.
qint64 tst_Budgets::oper(qint64 id, int kind, bool in, const Value& date, double sum, const Value& acc,
                         const Value& accExt, const Value& ca) {
    m_server->execute(
        QStringLiteral(
            "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, "
            "Id_CurrencyOper, PriceOper_m4, RateOper, RateMain, id_Acc, id_Acc_Ext, id_ContrAgent, "
            "Koeff) VALUES (?, ?, ?, ?, ?, 1, ?, 1, 1, ?, ?, ?, 0)"),
        {id, Trade, kind, in ? 1 : 0, date, qRound64(sum * 10000), acc, accExt, ca});
    return id;
}

// Ties an operation to a budget line, which is how a line without an account or counterparty, such
// as the rent item, gets its fact. NotUse is left to the table's default; the plan and fact test
// inserts its unused link by hand for that reason.
void tst_Budgets::link(qint64 op, const Budget& b, qint64 item) {
    m_server->execute(
        QStringLiteral("INSERT INTO BJ_OperRel (id_Oper, id_BJ_Obj, id_BJ_Item) VALUES (?, ?, ?)"),
        {op, b.id, item});
}

// Rights belong to the user's group and to one business, so the same function granted in another
// business is a separate row. The tests grant before the user logs in.
void tst_Budgets::grant(std::initializer_list<int> funcs, qint64 business) {
    for (int f : funcs)
        m_server->execute(
            QStringLiteral("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (?, ?, ?)"),
            {DemoSeed::UserGroupId, business, f});
}

// Builds the common budget through the server's methods; -1 as the first argument asks for a new
// row and the answer is its id. Nothing is checked here, so a refused step would show only later
// as an id of -1. The plans come to 1000 for the buyer, 200 + 300 = 500 for cash, 500 + 100 = 600
// for the rent item and nothing for the supplier.
Budget tst_Budgets::makeBudget(SocketConnection& c) {
    Budget b;
    b.id = c.call(method::BJ_ObjEdit, {-1, Trade, "Март", day(3, 1), day(3, 31)}).toInt();
    b.income = c.call(method::BJ_TreeEdit, {-1, b.id, "Поступления", Value(), true, Value()}).toInt();
    b.expense = c.call(method::BJ_TreeEdit, {-1, b.id, "Платежи", Value(), false, Value()}).toInt();
    // The side is sent as true although the parent is on the expense side; the server has to store
    // the parent's side, and sectionsKeepTheirNamesSidesAndLinks checks that it did.
    b.rent = c.call(method::BJ_TreeEdit, {-1, b.id, "Аренда", b.expense, true, Value()}).toInt();
    // Lines for a counterparty or an account are sent with an empty name. The server names them
    // after the object, and the tests later find them in the tree by that name.
    b.buyer = c.call(method::BJ_ItemEdit,
                     {-1, b.income, "", Buyer, Value(), Value(), 1000.0, false, Value(), false, false})
                  .toInt();
    // One part of the plan is sent as text with a decimal comma. It has to be read as 300,
    // otherwise the cash plan would not reach the 500 expected in planAndFactOfTheTree.
    b.cash = c.call(method::BJ_ItemEdit,
                    {-1, b.income, "", Value(), Cash, 200.0, "300,00", false, Value(), false, false})
                 .toInt();
    // The one line with a correction (100 on top of 500) and with the tenth argument true. That
    // argument makes its amount survive BJ_Copy, where the amounts of the other lines are dropped.
    b.office = c.call(method::BJ_ItemEdit, {-1, b.rent, "Аренда офиса", Value(), Value(), Value(), 500.0,
                                            false, 100.0, true, false})
                   .toInt();
    b.supplier = c.call(method::BJ_ItemEdit, {-1, b.expense, "", Supplier, Value(), Value(), Value(), false,
                                              Value(), false, false})
                     .toInt();
    return b;
}

// March: a receipt from the buyer into cash (A), an offset with him (B), rent paid to the supplier (C) and
// part of it returned (D), both chosen for the rent item; a receipt after the period (E), a transfer from
// the bank into cash (F), a deleted receipt (G).
void tst_Budgets::addOperations() {
    // Ids 101 to 107 follow the letters A to G. Operations 101 and 102 are the buyer's: 400 paid
    // and 150 offset, kept apart in S_Pay and S_Off.
    oper(101, Finance, true, day(3, 5, 10), 400, Cash, Value(), Buyer);
    oper(102, Offset, true, day(3, 10, 10), 150, Value(), Value(), Buyer);
    // C falls on 12 March, one day after the report date of 11 March that planAndFactOfTheTree
    // uses, so it counts for the whole period and not up to that date.
    oper(103, Finance, false, day(3, 12, 10), 250, Bank, Value(), Supplier);
    oper(104, Finance, true, day(3, 15, 10), 50, Bank, Value(), Supplier);
    oper(105, Finance, true, day(4, 2, 10), 999, Cash, Value(), Buyer);
    // Recorded as outgoing from the bank with cash as the second account. The cash line has to see
    // it as a receipt of 100, which makes its fact 400 + 100 = 500.
    oper(106, Finance, false, day(3, 20, 10), 100, Bank, Cash, Value());
    // Inside the period and otherwise valid, so the Deleted flag alone keeps it out. If it
    // counted, the buyer's 400 would become 477.
    oper(107, Finance, true, day(3, 6, 10), 77, Cash, Value(), Buyer);
    m_server->execute(QStringLiteral("UPDATE op_Oper2 SET Deleted = 1 WHERE id_Oper = 107"));
}

// Opens the budget tree in mode 1 with both sides, the form that ends with the total rows. A null
// rep takes the whole period and a null op takes all operations. The set is closed first, so one
// ClientDataSet can be reopened to read the figures again after a change.
void tst_Budgets::openTree(ClientDataSet& ds, SocketConnection& c, qint64 budget, const Value& rep,
                           const Value& op) {
    ds.close();
    ds.setProvider(&c, names::provider::dsBJTree);
    ds.setParam("@id_BJ_Obj", Value(budget));
    ds.setParam("@isDeb", Value());
    ds.setParam("@Mode", Value(1));
    ds.setParam("@id_Oper", op);
    ds.setParam("@DateRep", rep);
    ds.open();
}

void tst_Budgets::budgetIsCreatedListedWrittenOffAndDeleted() {
    // Walks one budget through its life: created, found by period, changed, written off and back,
    // deleted with all it holds.
    const Budget b = makeBudget(*m_admin);
    QVERIFY(b.id > 0 && b.office > 0 && b.supplier > 0);
    addOperations();
    // Gives BJ_OperRel a row, so that finding the table empty after the deletion proves something.
    link(103, b, b.office);

    ClientDataSet list;
    list.setProvider(m_admin.get(), names::provider::dsBJList);
    list.setParam("@id_business", Value(Trade));
    // The range starts on the budget's last day, so the budget is found only if that day counts as
    // part of its period. Starting on 1 April, one day later, has to miss it.
    list.setParam("@DateFrom", day(3, 31));
    list.setParam("@DateTo", Value(DateTime::fromDate(2025, 4, 10, 23, 59, 59, 999)));
    list.open();
    QCOMPARE(list.recordCount(), 1);
    QCOMPARE(list.fieldByName("Name")->asString(), QStringLiteral("Март"));
    QCOMPARE(list.fieldByName("CreatorFIO")->asString(), QStringLiteral("Иванов Иван Иванович"));
    QVERIFY(list.fieldByName("DateCheck")->value().isNull());
    // A period after the budget's end lists nothing.
    list.close();
    list.setParam("@DateFrom", day(4, 1));
    list.open();
    QCOMPARE(list.recordCount(), 0);

    // Compared as milliseconds, so a start date shifted by some hours would fail as well.
    QCOMPARE(m_admin->call(method::BJ_ObjDateStart, {b.id}).asDateTime().ms, day(3, 1).asDateTime().ms);
    // With an existing id the same method changes the budget and answers that id instead of a new
    // one.
    QCOMPARE(m_admin->call(method::BJ_ObjEdit, {b.id, Trade, "Март 2025", day(3, 1), day(3, 30)}).toInt(),
             b.id);
    QCOMPARE(m_server->scalar("SELECT Name FROM BJ_Obj WHERE id_BJ_Obj = ?", {b.id}).toString(),
             QStringLiteral("Март 2025"));

    // The writing-off user is the session's; naming someone else is refused.
    QCOMPARE(m_admin->call(method::BJ_Ch, {b.id, DemoSeed::AdminUserId}).toInt(), qint64(1));
    // The checker and the date are set together; a missing DateCheck would leave this query
    // without a row.
    QCOMPARE(count("SELECT id_Checker FROM BJ_Obj WHERE DateCheck IS NOT NULL AND id_BJ_Obj = ?", {b.id}),
             DemoSeed::AdminUserId);
    QVERIFY_THROWS_EXCEPTION(Error, m_admin->call(method::BJ_Ch, {b.id, DemoSeed::PlainUserId}));
    // Null in place of a user takes the write-off back, clearing both the date and the checker.
    // The count below needs no budget id because only one budget exists here.
    QCOMPARE(m_admin->call(method::BJ_Ch, {b.id, Value()}).toInt(), qint64(1));
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Obj WHERE DateCheck IS NULL AND id_Checker IS NULL"), qint64(1));

    QCOMPARE(m_admin->call(method::BJ_ObjDel, {b.id}).toInt(), qint64(1));
    // Table names cannot be bound as parameters, hence the text substitution. All four tables must
    // be empty: the sections, lines and links go with the budget.
    for (const char* table : {"BJ_Obj", "BJ_Tree", "BJ_Item", "BJ_OperRel"})
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), qint64(0));
    // Only the link to the operation is removed; the operation itself belongs to the accounts and
    // stays.
    QCOMPARE(count("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper = 103"), qint64(1));
}

// Each row breaks one rule and keeps the other arguments valid, so a refusal can only come from
// that rule. The arguments follow the order of BJ_ObjEdit: id, business, name, start, end.
void tst_Budgets::badBudgetsAreRefused_data() {
    QTest::addColumn<QVariantList>("args");
    const QVariant from = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
    const QVariant to = QDateTime(QDate(2025, 3, 31), QTime(0, 0));
    QTest::newRow("blank name") << QVariantList{-1, Trade, "   ", from, to};
    QTest::newRow("no start") << QVariantList{-1, Trade, "Б", QVariant(), to};
    QTest::newRow("no end") << QVariantList{-1, Trade, "Б", from, QVariant()};
    QTest::newRow("ends before it starts") << QVariantList{-1, Trade, "Б", to, from};
    QTest::newRow("no business") << QVariantList{-1, QVariant(), "Б", from, to};
}

void tst_Budgets::badBudgetsAreRefused() {
    QFETCH(QVariantList, args);
    QVector<Value> call;
    // QVariant carries the rows because the test data needs a registered type; here each one
    // becomes the Value the call expects. Null is tested first, so a missing date or business is
    // sent as Null and not as a zero. A name of blanks is not null and goes out as text.
    for (const QVariant& v : args)
        call.append(v.isNull()                           ? Value()
                    : v.typeId() == QMetaType::QDateTime ? Value(DateTime::fromQDateTime(v.toDateTime()))
                    : v.typeId() == QMetaType::QString   ? Value(v.toString())
                                                         : Value(v.toLongLong()));
    // Refused with the failure value, or in words when the business is missing.
    try {
        // An Error is accepted only for the row whose business, args[1], is null. For the other
        // rows it fails the test, since they have to answer -1.
        QCOMPARE(m_admin->call(method::BJ_ObjEdit, call).toInt(), qint64(-1));
    } catch (const Error&) {
        QVERIFY(args[1].isNull());
    }
    // Refusing is not enough: no half-made budget may remain in the table.
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Obj"), qint64(0));
}

void tst_Budgets::copyFillsAnEmptyBudgetInOneTransaction() {
    // Copies into an empty budget, then tries two targets that must be refused, then repeats the
    // copy inside a client transaction that is rolled back.
    const Budget b = makeBudget(*m_admin);
    // Gives one section an explicit position. The comparison below prints OrdNum, with '-' for
    // null, so a copy that lost the position would show.
    QCOMPARE(m_admin->call(method::BJ_TreeSetOrdNum, {b.expense, 0}).toInt(), qint64(1));
    const qint64 target =
        m_admin->call(method::BJ_ObjEdit, {-1, Trade, "Апрель", day(4, 1), day(4, 30)}).toInt();
    QCOMPARE(m_admin->call(method::BJ_Copy, {b.id, target}).toInt(), qint64(1));

    // The same tree, parents mapped into the copy; amounts only of the constant line, no correction.
    const QString shape = QStringLiteral(
        "SELECT group_concat(x, ' | ') FROM (SELECT t.Name || '/' || COALESCE(p.Name, '-') || '/' || t.isDeb "
        "|| '/' || COALESCE(t.OrdNum, '-') AS x FROM BJ_Tree t LEFT JOIN BJ_Tree p ON p.id_BJ_Tree = t.PID "
        "WHERE t.id_BJ_Obj = ? ORDER BY t.Name)");
    // The copy has new ids, so the trees are compared by names: section, its parent, side and
    // position. A parent left pointing at the source by mistake would still print the right name
    // here, so this compares shape and not ownership.
    QCOMPARE(m_server->scalar(shape, {target}).toString(), m_server->scalar(shape, {b.id}).toString());
    const QString lines = QStringLiteral(
        "SELECT group_concat(x, ' | ') FROM (SELECT i.Name || '/' || t.Name || '/' || COALESCE(i.PlanIn_m4, "
        "'-') || '/' || COALESCE(i.PlanDelta_m4, '-') || '/' || COALESCE(i.PlanCorrect_m4, '-') AS x FROM "
        "BJ_Item i JOIN BJ_Tree t ON t.id_BJ_Tree = i.id_BJ_Tree WHERE t.id_BJ_Obj = ? ORDER BY i.Name)");
    // Only the rent item keeps an amount: 500 stored as 5000000. Its correction of 100 is gone,
    // and so are the buyer's 1000 and the 200 + 300 of cash, whose constant flag was sent as
    // false.
    QCOMPARE(m_server->scalar(lines, {target}).toString(),
             QStringLiteral("Аренда офиса/Аренда/-/5000000/- | ЗАО «Поставщик»/Платежи/-/-/- | "
                            "Касса/Поступления/-/-/- | ООО «Ромашка»/Поступления/-/-/-"));

    // A budget that has sections is no target; neither is one of another business.
    QCOMPARE(m_admin->call(method::BJ_Copy, {b.id, target}).toInt(), qint64(-1));
    // The target lies in the production business, so the call throws instead of answering -1, and
    // no section may have been written there.
    const qint64 elsewhere =
        m_admin->call(method::BJ_ObjEdit, {-1, Production, "Чужой", day(4, 1), day(4, 30)}).toInt();
    QVERIFY_THROWS_EXCEPTION(Error, m_admin->call(method::BJ_Copy, {b.id, elsewhere}));
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Tree WHERE id_BJ_Obj = ?", {elsewhere}), qint64(0));

    // Created and filled in the client's one transaction: a failed fill leaves no empty budget behind.
    const qint64 budgets = count("SELECT COUNT(*) FROM BJ_Obj");
    QCOMPARE(m_admin->call(method::BeginTruns).toInt(), qint64(1));
    const qint64 made = m_admin->call(method::BJ_ObjEdit, {-1, Trade, "Май", day(5, 1), day(5, 31)}).toInt();
    QVERIFY(made > 0);
    QCOMPARE(m_admin->call(method::BJ_Copy, {b.id, made}).toInt(), qint64(1));
    // The second fill fails because the first one already gave the budget its sections. The
    // rollback then has to remove both the new budget and the sections of the successful first
    // fill.
    QCOMPARE(m_admin->call(method::BJ_Copy, {b.id, made}).toInt(), qint64(-1));
    m_admin->call(method::RollbackTrans);
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Obj"), budgets);
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Tree WHERE id_BJ_Obj = ?", {made}), qint64(0));
}

// Most actions come in pairs: once with the function they need and once with a neighbouring one
// that must not be enough. A new right or action should get both rows, as a single row cannot show
// where the border lies.
void tst_Budgets::rightsDecideTheAnswers_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<int>>("funcs");
    QTest::addColumn<bool>("done");
    using L = QList<int>;
    // Viewing is granted in all rows but the last, so a refused action is refused for its own
    // missing function and not because the user cannot open budgets.
    const int view = func::Budgets;
    QTest::newRow("create with 100") << "create" << L{view, func::BudgetCreate} << true;
    QTest::newRow("create with 102 only") << "create" << L{view, func::BudgetEdit} << false;
    QTest::newRow("change with 102") << "change" << L{view, func::BudgetEdit} << true;
    QTest::newRow("change with 100 only") << "change" << L{view, func::BudgetCreate} << false;
    QTest::newRow("copy with 100") << "copy" << L{view, func::BudgetCreate} << true;
    QTest::newRow("copy without 100") << "copy" << L{view, func::BudgetEdit} << false;
    QTest::newRow("delete with 101") << "delete" << L{view, func::BudgetDelete} << true;
    QTest::newRow("delete with 102 only") << "delete" << L{view, func::BudgetEdit} << false;
    QTest::newRow("write off with 102") << "writeoff" << L{view, func::BudgetEdit} << true;
    QTest::newRow("write off with 101 only") << "writeoff" << L{view, func::BudgetDelete} << false;
    QTest::newRow("add section with 104") << "addsection" << L{view, func::BudgetStructure} << true;
    QTest::newRow("add section with 102 only") << "addsection" << L{view, func::BudgetEdit} << false;
    QTest::newRow("rename section with 102") << "renamesection" << L{view, func::BudgetEdit} << true;
    QTest::newRow("rename section with 103 only")
        << "renamesection" << L{view, func::BudgetLineCorrect} << false;
    QTest::newRow("add line with 104") << "addline" << L{view, func::BudgetStructure} << true;
    QTest::newRow("add line with 102 only") << "addline" << L{view, func::BudgetEdit} << false;
    QTest::newRow("change plan with 102") << "plan" << L{view, func::BudgetEdit} << true;
    QTest::newRow("change plan with 103 only") << "plan" << L{view, func::BudgetLineCorrect} << false;
    QTest::newRow("correct with 103") << "correct" << L{view, func::BudgetLineCorrect} << true;
    QTest::newRow("correct with 104 only") << "correct" << L{view, func::BudgetStructure} << false;
    QTest::newRow("delete line with 104") << "deleteline" << L{view, func::BudgetStructure} << true;
    QTest::newRow("delete line with 102 only") << "deleteline" << L{view, func::BudgetEdit} << false;
    QTest::newRow("order with 102") << "order" << L{view, func::BudgetEdit} << true;
    QTest::newRow("order with 104 only") << "order" << L{view, func::BudgetStructure} << false;
    QTest::newRow("tree with 110") << "tree" << L{view} << true;
    QTest::newRow("tree without 110") << "tree" << L{func::BudgetEdit} << false;
}

// Each action as the client sends it, by a user holding exactly the functions listed in the budget's
// business: held, it is done; missing, the answer is the failure value (or a refusal for a read) and the
// budget is as it was.
void tst_Budgets::rightsDecideTheAnswers() {
    QFETCH(QString, action);
    QFETCH(QList<int>, funcs);
    QFETCH(bool, done);
    const Budget b = makeBudget(*m_admin);
    for (int f : funcs)
        grant({f});
    // Every right in the production business changes nothing in the trading one.
    for (const func::FuncInfo& f : func::All)
        if (f.id >= func::BudgetCreate && f.id <= func::Budgets)
            grant({f.id}, Production);
    auto user = m_server->login(QStringLiteral("user"));
    QVERIFY(user);
    // Packs two counts into one number: the 3 sections and 4 lines of makeBudget give 3004. A
    // section added or a line lost changes it, and the two cannot cancel out while there are fewer
    // than 1000 lines.
    const qint64 before =
        count("SELECT COUNT(*) FROM BJ_Tree") * 1000 + count("SELECT COUNT(*) FROM BJ_Item");

    Value answer;
    // A query that answers 1 when the action took effect and 0 when it did not, so one check
    // serves all branches.
    QString stored;
    bool refused = false;
    try {
        if (action == u"create") {
            answer = user->call(method::BJ_ObjEdit, {-1, Trade, "Новый", day(5, 1), day(5, 31)});
            stored = "SELECT COUNT(*) FROM BJ_Obj WHERE Name = 'Новый'";
        } else if (action == u"change") {
            answer = user->call(method::BJ_ObjEdit, {b.id, Trade, "Другой", day(3, 1), day(3, 31)});
            stored = "SELECT COUNT(*) FROM BJ_Obj WHERE Name = 'Другой'";
        } else if (action == u"copy") {
            // The administrator makes the target, so the user's right to create is tried only by
            // the copy itself. An empty budget has no sections or lines and leaves the count in
            // before unchanged.
            const qint64 target =
                m_admin->call(method::BJ_ObjEdit, {-1, Trade, "Цель", day(4, 1), day(4, 30)}).toInt();
            answer = user->call(method::BJ_Copy, {b.id, target});
            stored = QStringLiteral("SELECT COUNT(*) > 0 FROM BJ_Tree WHERE id_BJ_Obj = %1").arg(target);
        } else if (action == u"delete") {
            answer = user->call(method::BJ_ObjDel, {b.id});
            // The condition is turned round: an empty table means the deletion was done.
            stored = "SELECT COUNT(*) = 0 FROM BJ_Obj";
        } else if (action == u"writeoff") {
            answer = user->call(method::BJ_Ch, {b.id, DemoSeed::PlainUserId});
            stored = "SELECT COUNT(*) FROM BJ_Obj WHERE id_Checker = 2";
        } else if (action == u"addsection") {
            answer = user->call(method::BJ_TreeEdit, {-1, b.id, "Налоги", b.expense, false, Value()});
            stored = "SELECT COUNT(*) FROM BJ_Tree WHERE Name = 'Налоги'";
        } else if (action == u"renamesection") {
            answer = user->call(method::BJ_TreeEdit,
                                {b.rent, b.id, "Аренда помещений", b.expense, false, Value()});
            stored = "SELECT COUNT(*) FROM BJ_Tree WHERE Name = 'Аренда помещений'";
        } else if (action == u"addline") {
            answer = user->call(method::BJ_ItemEdit, {-1, b.rent, "Аренда склада", Value(), Value(), Value(),
                                                      10.0, false, Value(), false, false});
            stored = "SELECT COUNT(*) FROM BJ_Item WHERE Name = 'Аренда склада'";
        } else if (action == u"plan" || action == u"correct") {
            // Both actions change the correction from 100 to 40. For "correct" the plan is sent as
            // the 500 already stored, so only the correction differs and the correcting right has
            // to suffice; "plan" also changes the amount to 700 and needs the editing right.
            const double plan = action == u"plan" ? 700.0 : 500.0;
            answer = user->call(method::BJ_ItemEdit, {b.office, b.rent, "Аренда офиса", Value(), Value(),
                                                      Value(), plan, false, 40.0, true, false});
            // A correction of 40 is stored as 400000; the value before the call was 1000000.
            stored = "SELECT COUNT(*) FROM BJ_Item WHERE PlanCorrect_m4 = 400000";
        } else if (action == u"deleteline") {
            answer = user->call(method::BJ_ItemDel, {b.office});
            stored = QStringLiteral("SELECT COUNT(*) = 0 FROM BJ_Item WHERE id_BJ_Item = %1").arg(b.office);
        } else if (action == u"order") {
            answer = user->call(method::BJ_ItemSetOrdNum, {b.office, 0});
            stored = "SELECT COUNT(*) FROM BJ_Item WHERE OrdNum = 0";
        } else if (action == u"tree") {
            // Reading stores nothing, so the query is a constant 1 that satisfies the common
            // check. It is set before the tree opens because opening may throw.
            stored = "SELECT 1";
            ClientDataSet tree;
            openTree(tree, *user, b.id);
            answer = tree.recordCount() > 0 ? 1 : -1;
        }
    } catch (const Error&) {
        refused = true;
    }
    // Stops an action name that matches no branch. It also holds writes to the failure value:
    // their queries are set after the call, so a write that throws arrives here with an empty
    // string and fails. Only the tree, which sets its query first, may refuse by an exception.
    QVERIFY(!stored.isEmpty());
    if (done) {
        QVERIFY(!refused);
        QVERIFY2(answer.toInt() > 0, qPrintable(answer.debugText()));
        QCOMPARE(count(stored), qint64(1));
        return;
    }
    // A refused read may throw or come back without rows, which the tree branch turns into -1.
    QVERIFY(refused || answer.toInt() == -1);
    if (action != u"tree")
        QCOMPARE(count(stored), qint64(0));
    // Besides the missing effect, the refusal must not have added or removed any section or line.
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Tree") * 1000 + count("SELECT COUNT(*) FROM BJ_Item"), before);
}

void tst_Budgets::planAndFactOfTheTree_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>(
        "report"); // 0 the whole period; 11 up to the end of 11 March; -103 operation C only
    QTest::addColumn<double>("pay");
    QTest::addColumn<double>("off");
    QTest::addColumn<double>("plan");
    QTest::addColumn<double>("trez");
    QTest::addColumn<double>("sss");
    QTest::addColumn<double>("prc");
    // NaN stands for a null figure. The expectations keep null and zero apart: no operations gives
    // null, while a plan that is not set gives 0.
    const double none = qQNaN();
    // Payments and offsets of the buyer on the income side; receipts into cash, the transfer's too.
    QTest::newRow("buyer") << "ООО «Ромашка»" << 0 << 400.0 << 150.0 << 1000.0 << 450.0 << 550.0 << 55.0;
    // The account counts whatever enters it: 400 from the buyer and 100 by transfer. With a plan
    // of 500 nothing is left, so 100 per cent is done.
    QTest::newRow("cash") << "Касса" << 0 << 500.0 << none << 500.0 << 0.0 << 500.0 << 100.0;
    // The rent paid less the part returned; the plan with its correction.
    QTest::newRow("rent item") << "Аренда офиса" << 0 << 200.0 << none << 600.0 << 400.0 << 200.0
                               << 100.0 / 3;
    // The counterparty line counts the 250 paid and does not take off the 50 returned, unlike the
    // rent item, which nets them to 200. Without a plan the remainder is 0 - 250 = -250 and there
    // is no percentage.
    QTest::newRow("supplier, no plan")
        << "ЗАО «Поставщик»" << 0 << 250.0 << none << 0.0 << -250.0 << 250.0 << none;
    QTest::newRow("rent section") << "Аренда" << 0 << 200.0 << none << 600.0 << 400.0 << 200.0 << 100.0 / 3;
    // Sums its lines: 200 for rent and 250 for the supplier. Operation C is in both, as each line
    // counts by its own rule.
    QTest::newRow("expense base group") << "Платежи" << 0 << 450.0 << none << 600.0 << 150.0 << 450.0 << 75.0;
    // The buyer's payment of 400 appears under the buyer and under cash, so the group shows 400 +
    // 500 = 900. The percentage is (1500 - 450) / 1500 = 70.
    QTest::newRow("income base group")
        << "Поступления" << 0 << 900.0 << 150.0 << 1500.0 << 450.0 << 1050.0 << 70.0;
    QTest::newRow("income total") << "Итого доходы" << 0 << 900.0 << 150.0 << 1500.0 << 450.0 << 1050.0
                                  << 70.0;
    QTest::newRow("expense total") << "Итого расходы" << 0 << 450.0 << none << 600.0 << 150.0 << 450.0
                                   << 75.0;
    // Income less expense in each column: 900 - 450 = 450 paid, 1500 - 600 = 900 planned, 450 -
    // 150 = 300 remaining.
    QTest::newRow("balance check") << "Сальдо" << 0 << 450.0 << 150.0 << 900.0 << 300.0 << 600.0 << none;
    QTest::newRow("buyer up to 11 March")
        << "ООО «Ромашка»" << 11 << 400.0 << 150.0 << 1000.0 << 450.0 << 550.0 << 55.0;
    // Operations C and D come after the 11th, so the payment is null and the whole plan of 600
    // remains, which makes the share 0 and not null.
    QTest::newRow("rent up to 11 March")
        << "Аренда офиса" << 11 << none << none << 600.0 << 600.0 << none << 0.0;
    // Limited to operation C the returned 50 is left out: 250 paid, 350 remaining, 250 / 600 of
    // the plan done.
    QTest::newRow("rent, operation C")
        << "Аренда офиса" << -103 << 250.0 << none << 600.0 << 350.0 << 250.0 << 250.0 / 6;
    QTest::newRow("buyer, operation C")
        << "ООО «Ромашка»" << -103 << none << none << 1000.0 << 1000.0 << none << 0.0;
}

// The client's calculated columns over what the server sends: SSS = S_Pay + S_Off, PRC the share of the
// plan executed; a wrong sign or a figure counted twice shows in both.
void tst_Budgets::planAndFactOfTheTree() {
    QFETCH(QString, row);
    QFETCH(int, report);
    QFETCH(double, pay);
    QFETCH(double, off);
    QFETCH(double, plan);
    QFETCH(double, trez);
    QFETCH(double, sss);
    QFETCH(double, prc);
    const Budget b = makeBudget(*m_admin);
    addOperations();
    link(103, b, b.office);
    link(104, b, b.office);
    // A link marked unused and a link of another budget count for nothing.
    oper(108, Finance, false, day(3, 21, 10), 33, Bank, Value(), Value());
    m_server->execute(QStringLiteral("INSERT INTO BJ_OperRel (id_Oper, id_BJ_Obj, id_BJ_Item, NotUse) VALUES "
                                     "(108, ?, ?, 1)"),
                      {b.id, b.office});

    ClientDataSet tree;
    // Decodes the report column: a positive number is a day in March, taken to its last
    // millisecond so that operations of that day count; a negative one is an operation id with the
    // sign turned.
    const Value rep = report > 0 ? Value(DateTime::fromDate(2025, 3, report, 23, 59, 59, 999)) : Value();
    openTree(tree, *m_admin, b.id, rep, report < 0 ? Value(-report) : Value());
    QVERIFY(tree.locate("Name", Value(row)));
    const auto figure = [&](const char* field) {
        const Value v = tree.fieldByName(QString::fromLatin1(field))->value();
        return v.isNull() ? qQNaN() : v.toDouble();
    };
    // Two NaN values count as equal here, though the language says they differ. A NaN against a
    // number falls to the second part, where any comparison with NaN is false, so null does not
    // pass for zero.
    const auto same = [](double a, double b) {
        return (std::isnan(a) && std::isnan(b)) || std::abs(a - b) < 0.005;
    };
    const double sPay = figure("S_Pay");
    const double sOff = figure("S_Off");
    const double aPlan = figure("APlan");
    const double tRez = figure("Trez");
    // Null only when both parts are null; otherwise the missing part counts as 0, so 500 paid with
    // no offset gives 500.
    const double calcSSS = std::isnan(sPay) && std::isnan(sOff)
                               ? qQNaN()
                               : (std::isnan(sPay) ? 0 : sPay) + (std::isnan(sOff) ? 0 : sOff);
    // The check row is known by its OrderNum of 4000. It gets no percentage although its plan of
    // 900 is not zero.
    const bool check = tree.fieldByName("OrderNum")->value().toInt() == 4000;
    // The share comes from the remainder the server sends, so a wrong Trez shows here too: (1000 -
    // 450) / 1000 * 100 = 55 for the buyer. A plan of zero is caught first, as it would divide by
    // zero.
    const double calcPRC = std::abs(aPlan) < 0.005 || check ? qQNaN() : (aPlan - tRez) / aPlan * 100;
    const QString got = QStringLiteral("pay %1 off %2 plan %3 trez %4 sss %5 prc %6")
                            .arg(sPay)
                            .arg(sOff)
                            .arg(aPlan)
                            .arg(tRez)
                            .arg(calcSSS)
                            .arg(calcPRC);
    // The six figures are checked in one go and printed together on failure, because a wrong sign
    // usually shows in several of them.
    QVERIFY2(same(sPay, pay) && same(sOff, off) && same(aPlan, plan) && same(tRez, trez) &&
                 same(calcSSS, sss) && same(calcPRC, prc),
             qPrintable(got));
}

void tst_Budgets::cellDetailListsTheOperationsOfItsFigure_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("opers");
    QTest::addColumn<double>("figure");
    // 400 received from the buyer and 100 transferred from the bank.
    QTest::newRow("cash account") << "acc"
                                  << "101 106" << 500.0;
    QTest::newRow("buyer") << "ca"
                           << "101 102" << 550.0;
    // The payment of 250 and the return of 50, which has to arrive as a negative amount for the
    // sum to be 200.
    QTest::newRow("rent item") << "item"
                               << "103 104" << 200.0;
}

// The rows behind a cell are exactly its operations and sum to its figure; the account's cell sends no item
// even when the row carries one.
void tst_Budgets::cellDetailListsTheOperationsOfItsFigure() {
    QFETCH(QString, cell);
    QFETCH(QString, opers);
    QFETCH(double, figure);
    const Budget b = makeBudget(*m_admin);
    addOperations();
    link(103, b, b.office);
    link(104, b, b.office);

    ClientDataSet det;
    det.setProvider(m_admin.get(), names::provider::dsBJDet);
    det.setParam("@id_BJ_Obj", Value(b.id));
    // One of the three object parameters is set and the other two are Null; which one it is
    // decides the rule by which operations are picked.
    det.setParam("@id_Acc", cell == u"acc" ? Value(Cash) : Value());
    det.setParam("@id_ContrAgent", cell == u"ca" ? Value(Buyer) : Value());
    det.setParam("@id_BJ_Item", cell == u"item" ? Value(b.office) : Value());
    det.setParam("@id_Oper", Value());
    det.setParam("@DateRep", Value());
    det.open();
    QStringList ids;
    double sum = 0;
    for (det.first(); !det.eof(); det.next()) {
        ids << det.fieldByName("id_Oper")->asString();
        sum += det.fieldByName("S_Pay")->value().toDouble() + det.fieldByName("S_Off")->value().toDouble();
        // WorkSum has to be the total of the two parts in each row, not only in the sum.
        QCOMPARE(det.fieldByName("WorkSum")->value().toDouble(),
                 det.fieldByName("S_Pay")->value().toDouble() + det.fieldByName("S_Off")->value().toDouble());
    }
    // The ids are joined in the order the rows arrive, so the order of the list is checked
    // together with its content.
    QCOMPARE(ids.join(' '), opers);
    QCOMPARE(sum, figure);
}

// The operation editors write the item through "dsBJ_ByOper": the tree reads it at once.
void tst_Budgets::itemChosenInAnOperationMovesTheFact() {
    const Budget b = makeBudget(*m_admin);
    addOperations();
    ClientDataSet tree;
    openTree(tree, *m_admin, b.id);
    QVERIFY(tree.locate("Name", Value(QStringLiteral("Аренда офиса"))));
    // Operation C already exists but has no link yet, so the line has no fact at all, null and not
    // 0.
    QVERIFY(tree.fieldByName("S_Pay")->value().isNull());

    ClientDataSet lines;
    lines.setProvider(m_admin.get(), names::provider::dsBJ_ByOper);
    // The provider lists lines for one operation, here C; the row of this budget is then picked by
    // id_BJ_Obj and given the rent item.
    lines.setParam("@id_Oper", Value(103));
    lines.setParam("@id_business", Value(Trade));
    lines.setParam("@id_Oper_OLD", Value(-1));
    lines.open();
    QVERIFY(lines.locate("id_BJ_Obj", Value(b.id)));
    lines.edit();
    lines.fieldByName("id_BJ_Item")->setValue(Value(b.office));
    lines.post();
    // The post changes only the local set. applyUpdates sends it to the server and answers the
    // number of errors, with 0 allowed.
    QCOMPARE(lines.applyUpdates(0), 0);

    openTree(tree, *m_admin, b.id);
    QVERIFY(tree.locate("Name", Value(QStringLiteral("Аренда офиса"))));
    // The whole 250, since the return in operation 104 is not linked in this test.
    QCOMPARE(tree.fieldByName("S_Pay")->value().toDouble(), 250.0);
    QVERIFY(tree.locate("Name", Value(QStringLiteral("Платежи"))));
    // 250 of the rent item and 250 of the supplier's own line, both from operation C.
    QCOMPARE(tree.fieldByName("S_Pay")->value().toDouble(), 500.0);
    // The line is the operation's now: it cannot be deleted under it, nor can its section.
    QCOMPARE(m_admin->call(method::BJ_ItemDel, {b.office}).toInt(), qint64(-1));
    QCOMPARE(m_admin->call(method::BJ_TreeDel, {b.expense}).toInt(), qint64(-1));
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Item WHERE id_BJ_Item = ?", {b.office}), qint64(1));
}

// A user limited by permits to cash and the buyer counts the operations he sees, no others: the transfer
// from the bank and the rent paid to the supplier stay out of his figures as out of his lists.
void tst_Budgets::permitsLimitTheFactToWhatTheUserSees() {
    const Budget b = makeBudget(*m_admin);
    addOperations();
    link(103, b, b.office);
    // Without the right to view budgets the tree would be refused outright and the permits would
    // not be reached.
    grant({func::Budgets});
    // User 2 and group 2 are the plain user and his group; account 1 is cash and counterparty 1
    // the buyer. The flag and the permits are set before the login.
    m_server->exec(QStringLiteral("UPDATE Usr_User SET isPPP = 1 WHERE id_User = 2; INSERT INTO Usr_Permit "
                                  "(id_Group, id_business, id_Acc) VALUES (2, 1, 1); INSERT INTO Usr_Permit "
                                  "(id_Group, id_business, id_ContrAgent) VALUES (2, 1, 1)"));
    auto user = m_server->login(QStringLiteral("user"));
    QVERIFY(user);
    ClientDataSet tree;
    openTree(tree, *user, b.id);
    QStringList got;
    for (const char* row : {"Касса", "ООО «Ромашка»", "Аренда офиса", "ЗАО «Поставщик»"}) {
        QVERIFY(tree.locate("Name", Value(row)));
        got << QStringLiteral("%1 %2/%3")
                   .arg(QString::fromUtf8(row), tree.fieldByName("S_Pay")->asString(),
                        tree.fieldByName("S_Off")->asString());
    }
    // Cash shows 400 instead of 500 because the transfer also touches the bank. The rent and
    // supplier lines stay in the tree, but their figures are null and print as empty text.
    QCOMPARE(got,
             (QStringList{"Касса 400/", "ООО «Ромашка» 400/150", "Аренда офиса /", "ЗАО «Поставщик» /"}));
}

// Positions are stored from 0 in the order sent, sections and lines alike, and the tree follows them.
void tst_Budgets::orderIsStoredFromZero() {
    const Budget b = makeBudget(*m_admin);
    ClientDataSet level;
    level.setProvider(m_admin.get(), names::provider::dsLstOrder);
    // The level to order is named by one of its members, either a line or a section, with -1 for
    // the other. Both answer the section and the line that lie directly under the expense group.
    level.setParam("@id_BJ_Item", Value(b.supplier));
    level.setParam("@id_BJ_Tree", Value(-1));
    level.open();
    QStringList names;
    for (level.first(); !level.eof(); level.next())
        names << level.fieldByName("Name")->asString();
    QCOMPARE(names, (QStringList{"Аренда", "ЗАО «Поставщик»"}));

    // The user puts the line first.
    QCOMPARE(m_admin->call(method::BJ_ItemSetOrdNum, {b.supplier, 0}).toInt(), qint64(1));
    QCOMPARE(m_admin->call(method::BJ_TreeSetOrdNum, {b.rent, 1}).toInt(), qint64(1));
    QCOMPARE(count("SELECT OrdNum FROM BJ_Item WHERE id_BJ_Item = ?", {b.supplier}), qint64(0));
    QCOMPARE(count("SELECT OrdNum FROM BJ_Tree WHERE id_BJ_Tree = ?", {b.rent}), qint64(1));
    QCOMPARE(m_admin->call(method::BJ_ItemSetOrdNum, {b.supplier, -1}).toInt(), qint64(-1));
    level.close();
    // The same level asked for through its section this time; it must list the same members in the
    // new order.
    level.setParam("@id_BJ_Item", Value(-1));
    level.setParam("@id_BJ_Tree", Value(b.rent));
    level.open();
    names.clear();
    // The line id tells the two kinds of row apart: a section has none, hence the "Аренда/" that
    // ends with the slash.
    for (level.first(); !level.eof(); level.next())
        names << level.fieldByName("Name")->asString() + "/" + level.fieldByName("id_BJ_Item")->asString();
    QCOMPARE(names, (QStringList{QStringLiteral("ЗАО «Поставщик»/%1").arg(b.supplier), "Аренда/"}));

    ClientDataSet tree;
    openTree(tree, *m_admin, b.id);
    names.clear();
    // ALevel is the depth, 0 for base groups and totals. The rent item follows its section
    // directly, so moving the section moves what lies below it as well.
    for (tree.first(); !tree.eof(); tree.next())
        names << tree.fieldByName("Name")->asString() + "@" + tree.fieldByName("ALevel")->asString();
    QCOMPARE(names,
             (QStringList{"Платежи@0", "ЗАО «Поставщик»@1", "Аренда@1", "Аренда офиса@2", "Поступления@0",
                          "Касса@1", "ООО «Ромашка»@1", "Итого доходы@0", "Итого расходы@0", "Сальдо@0"}));
}

void tst_Budgets::modesAndSidesOfTheTree_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVariant>("side");
    QTest::addColumn<QString>("rows");
    QTest::newRow("list, both sides")
        << 1 << QVariant()
        << "Платежи Аренда Аренда офиса ЗАО «Поставщик» Поступления Касса ООО «Ромашка» "
           "Итого доходы Итого расходы Сальдо";
    // Asking for one side drops the total rows even in mode 1, since they need both sides.
    QTest::newRow("list, income") << 1 << QVariant(true) << "Поступления Касса ООО «Ромашка»";
    QTest::newRow("section picker")
        << 0 << QVariant() << "Платежи Аренда Аренда офиса ЗАО «Поставщик» Поступления Касса ООО «Ромашка»";
    QTest::newRow("item picker, expense")
        << 10 << QVariant(false) << "Платежи Аренда Аренда офиса ЗАО «Поставщик»";
}

// The totals belong to the budget list alone; a side keeps its base groups with what lies below them.
void tst_Budgets::modesAndSidesOfTheTree() {
    QFETCH(int, mode);
    QFETCH(QVariant, side);
    QFETCH(QString, rows);
    const Budget b = makeBudget(*m_admin);
    ClientDataSet tree;
    tree.setProvider(m_admin.get(), names::provider::dsBJTree);
    tree.setParam("@id_BJ_Obj", Value(b.id));
    // The side has three states: Null for both, true for income, false for expense. Passing toBool
    // of a null value would silently ask for the expense side.
    tree.setParam("@isDeb", side.isNull() ? Value() : Value(side.toBool()));
    tree.setParam("@Mode", Value(mode));
    tree.setParam("@id_Oper", Value());
    tree.setParam("@DateRep", Value());
    tree.open();
    QStringList names;
    for (tree.first(); !tree.eof(); tree.next()) {
        names << tree.fieldByName("Name")->asString();
        // A line's key is minus its id, below its section; a section's key is its id.
        const Value item = tree.fieldByName("id_BJ_Item")->value();
        // The minus sign lets sections and lines share one key column without colliding, since
        // their ids come from separate tables.
        if (!item.isNull())
            QCOMPARE(tree.fieldByName("id_BJ_Tree")->value().toInt(), -item.toInt());
    }
    QCOMPARE(names.join(' '), rows);
}

// "Добавить контрагентов" twice with the same objects leaves one line each; the dialog's second line for an
// object is refused; an object of another business is refused in words.
void tst_Budgets::bulkAddingAddsEachObjectOnce() {
    const Budget b = makeBudget(*m_admin);
    // The once flag decides what a duplicate gives: with true the id of the line already there,
    // with false the failure value.
    const auto add = [&](const Value& ca, const Value& acc, bool once) {
        return m_admin->call(method::BJ_ItemEdit,
                             {-1, b.income, "", ca, acc, Value(), Value(), once, Value(), false, false});
    };
    QCOMPARE(add(Buyer, Value(), true).toInt(), b.buyer);
    QCOMPARE(add(Value(), Cash, true).toInt(), b.cash);
    // The supplier already has a line under the expense group. The income group is another
    // section, so a new line is made; duplicates are looked for within one section.
    const qint64 supplier = add(Supplier, Value(), true).toInt();
    QVERIFY(supplier > b.supplier);
    QCOMPARE(add(Supplier, Value(), true).toInt(), supplier);
    QCOMPARE(add(Supplier, Value(), false).toInt(), qint64(-1));
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Item WHERE id_BJ_Tree = ? AND id_ContrAgent = ?",
                   {b.income, Supplier}),
             qint64(1));
    QCOMPARE(m_server->scalar("SELECT Name FROM BJ_Item WHERE id_BJ_Item = ?", {supplier}).toString(),
             QStringLiteral("ЗАО «Поставщик»"));
    QVERIFY_THROWS_EXCEPTION(Error, add(ProductionBuyer, Value(), true));
    // A line stands for a counterparty or for an account, and naming both is refused even with the
    // once flag.
    QCOMPARE(add(Buyer, Cash, true).toInt(), qint64(-1));
    // The four lines of makeBudget and the one added for the supplier.
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Item"), qint64(5));
}

// "Пометки" send one flag and Null for the other: the other stays as it was; the line's record shows both.
void tst_Budgets::marksChangeOnlyTheFlagsSent() {
    const Budget b = makeBudget(*m_admin);
    // The arguments after the id are isDirect and isInState. The second call for this line sends
    // only the first flag, so isInState must still be true when the record is read.
    QCOMPARE(m_admin->call(method::BJ_ItemEdit_Check, {b.office, Value(), true}).toInt(), qint64(1));
    QCOMPARE(m_admin->call(method::BJ_ItemEdit_Check, {b.supplier, true, Value()}).toInt(), qint64(1));
    QCOMPARE(m_admin->call(method::BJ_ItemEdit_Check, {b.office, false, Value()}).toInt(), qint64(1));
    ClientDataSet line;
    line.setProvider(m_admin.get(), names::provider::dsBIP);
    line.setParam("@id_BJ_Item", Value(b.office));
    line.open();
    QCOMPARE(line.recordCount(), 1);
    QCOMPARE(line.fieldByName("isDirect")->value().toBool(), false);
    QCOMPARE(line.fieldByName("isInState")->value().toBool(), true);
    QCOMPARE(line.fieldByName("P_Name")->asString(), QStringLiteral("Аренда"));
    QCOMPARE(line.fieldByName("id_business")->value().toInt(), Trade);
    // The provider gives amounts in whole currency units, not in the stored ten-thousandths, and
    // leaves a part that was not set as null.
    QCOMPARE(line.fieldByName("PlanDelta")->value().toDouble(), 500.0);
    QCOMPARE(line.fieldByName("PlanCorrect")->value().toDouble(), 100.0);
    QVERIFY(line.fieldByName("PlanIn")->value().isNull());
    // Two flags in one number: 10 means isDirect is 1 and isInState is 0.
    QCOMPARE(count("SELECT isDirect * 10 + isInState FROM BJ_Item WHERE id_BJ_Item = ?", {b.supplier}),
             qint64(10));
}

void tst_Budgets::sectionsKeepTheirNamesSidesAndLinks() {
    const Budget b = makeBudget(*m_admin);
    // A subsection takes its parent's side, whatever is sent.
    QCOMPARE(count("SELECT isDeb FROM BJ_Tree WHERE id_BJ_Tree = ?", {b.rent}), qint64(0));
    // Names are unique per parent, the base groups per side.
    QCOMPARE(m_admin->call(method::BJ_TreeCheck, {-1, b.expense, " аренда "}).toInt(), qint64(-1));
    // The same name is free under another parent. The refused check above sent it with blanks
    // around it and in lower case, so neither makes a name different.
    QCOMPARE(m_admin->call(method::BJ_TreeCheck, {-1, b.income, "Аренда"}).toInt(), qint64(1));
    QCOMPARE(m_admin->call(method::BJ_TreeEdit, {-1, b.id, "аренда", b.expense, false, Value()}).toInt(),
             qint64(-1));
    // The expense side already has a base group of this name; on the income side it is allowed.
    // The extra section matters for the count at the end.
    const qint64 otherSide =
        m_admin->call(method::BJ_TreeEdit, {-1, b.id, "Платежи", Value(), true, Value()}).toInt();
    QVERIFY(otherSide > 0);
    QCOMPARE(m_admin->call(method::BJ_TreeEdit, {-1, b.id, "платежи", Value(), false, Value()}).toInt(),
             qint64(-1));
    // A section cannot go below itself; moved to the income side it takes that side with what is below.
    QCOMPARE(m_admin->call(method::BJ_TreeEdit, {b.expense, b.id, "Платежи", b.rent, false, Value()}).toInt(),
             qint64(-1));
    // The side is sent as false, yet the new parent is on the income side and decides.
    QCOMPARE(m_admin->call(method::BJ_TreeEdit, {b.rent, b.id, "Аренда", b.income, false, Value()}).toInt(),
             b.rent);
    QCOMPARE(count("SELECT isDeb FROM BJ_Tree WHERE id_BJ_Tree = ?", {b.rent}), qint64(1));

    QCOMPARE(m_admin->call(method::BJ_TreeGetProp, {b.rent, Value(), Value(), Value()}).toInt(), b.rent);
    ClientDataSet prop;
    prop.setProvider(m_admin.get(), names::provider::dsBJTProp);
    prop.setParam("@id_BJ_Tree", Value(b.rent));
    prop.open();
    // The properties must show the parent after the move, not the expense group the section was
    // created under.
    QCOMPARE(prop.fieldByName("PName")->asString(), QStringLiteral("Поступления"));

    // Deleting a section takes everything below it.
    QCOMPARE(m_admin->call(method::BJ_TreeDel, {b.income}).toInt(), qint64(1));
    // Four sections existed. The income group goes and takes the rent section moved into it,
    // leaving the expense group and the second "Платежи".
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Tree WHERE id_BJ_Obj = ?", {b.id}), qint64(2));
    // The buyer and cash lines went with the income group and the rent item with its section, so
    // the supplier's line is left. No operation is linked here, otherwise the deletion would have
    // been refused.
    QCOMPARE(count("SELECT COUNT(*) FROM BJ_Item"), qint64(1));
}

// The test class is defined in a .cpp file, so the code generated for Q_OBJECT has to be included
// at the end of the same file; without it the program does not link.
RAVEL_TEST_GUILESS_MAIN(tst_Budgets)

} // namespace tst_budgets

#include "tst_budgets.moc"
