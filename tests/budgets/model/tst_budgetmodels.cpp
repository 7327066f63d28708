/*
 * Exercises the budget rules and models with QtTest, replacing the server by a scripted session
 * whose replies are laid down in advance. The rule tests run on tables of values and need no
 * session, while the model tests follow one path: queue replies and record sets, build the model
 * on the session, call it, then compare its state and the logged server calls. Queued replies must
 * match the order in which the model asks, because a reply carries no hint of the question it was
 * meant for. Row and packet builders shared by the tests keep ids consistent: 5 is the section and
 * lines take negative tree ids. Several tests pin the exact argument lists, so adding or moving a
 * server argument in a model has to be mirrored here.
 */
#include "budgets/model/BJGatherList.h"
#include "budgets/model/BJItemModel.h"
#include "budgets/model/BJListModel.h"
#include "budgets/model/BJPropModel.h"
#include "budgets/model/BJRules.h"
#include "budgets/model/BJSortModel.h"
#include "budgets/model/BJTreeModel.h"
#include "budgets/model/BudgetTexts.h"
#include "common/Names.h"
#include "platform/data/DataPacket.h"
#include "tests/support/ScriptedSession.h"
#include "tests/support/TestMain.h"

#include <QtTest>

namespace tst_budgetmodels {

using namespace ravel;
using ravel::test::ScriptedSession;
namespace method = names::method;
using Target = bjrules::FocusAfter::Target;

// Builds the record set of one tree level for the ordering tests. A row with a null item id stands
// for a section, known by its tree id; a row with an item id is a line, and the caller gives it
// the negated id as tree id, as in {7, -7}.
DataPacket levelPacket(std::initializer_list<std::tuple<Value, Value, QString>> rows) {
    DataPacket p;
    // The field order must match the order of values appended to the rows below, since a row is a
    // bare list without names.
    p.fields = {{QStringLiteral("id_BJ_Item"), FieldType::Integer},
                {QStringLiteral("id_BJ_Tree"), FieldType::Integer},
                {QStringLiteral("Name"), FieldType::String, 255}};
    for (const auto& [item, tree, name] : rows)
        p.rows.append({item, tree, Value(name)});
    return p;
}

// Builds a one-row record set whose fields are named and typed from the pairs given. Fields a test
// leaves out are absent from the packet, not null.
DataPacket recordPacket(std::initializer_list<std::pair<const char*, Value>> fields) {
    DataPacket p;
    QVector<Value> row;
    for (const auto& [name, v] : fields) {
        // Null values fall through to Integer along with the numbers, so an empty DateCheck is
        // declared as an integer field and only a filled one as DateTime.
        const FieldType t = v.kind() == Value::Kind::String     ? FieldType::String
                            : v.kind() == Value::Kind::DateTime ? FieldType::DateTime
                                                                : FieldType::Integer;
        p.fields.append({QString::fromLatin1(name), t, t == FieldType::String ? 255 : 0});
        row.append(v);
    }
    // Appended outside the loop: a single row holds all the pairs, and an empty list would still
    // give one empty row.
    p.rows.append(row);
    return p;
}

// QtTest runs the private slots in the order declared and pairs a slot with its table through the
// _data suffix, so the two names must change together. No members are kept between tests; each
// slot creates its own session and model. Q_OBJECT in a source file is also why the moc output is
// included at the end.
class tst_BudgetModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void executionAndPercentage_data();
    void executionAndPercentage();
    void checkRowColour_data();
    void checkRowColour();
    void focusAfterDeletion_data();
    void focusAfterDeletion();
    void treeRightsEnableCommands_data();
    void treeRightsEnableCommands();
    void listRightsEnableCommands_data();
    void listRightsEnableCommands();
    void marksCountOnlyWhatTheServerTook();
    void refusedDeletionIsReported();
    void bulkShapesOfTheTree();
    void detailOfAnAccountLineSendsNoItem();
    void copyIsCreatedAndFilledInOneTransaction();
    void refusedCopyLeavesNoBudget();
    void budgetChecksInOrder();
    void orderIsStoredFromZeroInListOrder();
    void refusedOrderRollsBackAndSaysSo();
    void upDownAndAlphabet();
    void lineWorksInTheBudgetsBusiness();
    void objectsAreGatheredOnceEach();
};

// Inputs and expected results for the execution sum and the percentage. A null operand counts as
// nothing in the sum, but two nulls give null, not zero.
void tst_BudgetModels::executionAndPercentage_data() {
    QTest::addColumn<Value>("pay");
    QTest::addColumn<Value>("off");
    QTest::addColumn<Value>("aPlan");
    QTest::addColumn<Value>("trez");
    QTest::addColumn<bool>("check");
    QTest::addColumn<Value>("sss");
    QTest::addColumn<Value>("prc");
    const Value n;
    // The percentage comes from plan and deviation alone: (200 - 50) / 200 * 100 = 75. The payment
    // of 10 affects only the sum.
    QTest::newRow("payment alone") << Value(10.0) << n << Value(200.0) << Value(50.0) << false << Value(10.0)
                                   << Value(75.0);
    QTest::newRow("nothing executed") << n << n << Value(100.0) << Value(100.0) << false << n << Value(0.0);
    // Offsets may be negative and are then subtracted: 10 + (-3) = 7. With no plan there is
    // nothing to divide by, so the percentage is null.
    QTest::newRow("refund in offsets") << Value(10.0) << Value(-3.0) << n << n << false << Value(7.0) << n;
    // A plan of 0.004 counts as zero here, which gives a null percentage instead of a huge one;
    // the next row asks the same of -0.004.
    QTest::newRow("plan just above zero") << n << Value(1.0) << Value(0.004) << n << false << Value(1.0) << n;
    QTest::newRow("plan just below zero") << n << n << Value(-0.004) << n << false << n << n;
    // Same plan and deviation as the first row, where they gave 75; the check flag alone turns the
    // percentage into null, while the sum is still formed.
    QTest::newRow("check row") << Value(5.0) << n << Value(200.0) << Value(50.0) << true << Value(5.0) << n;
}

void tst_BudgetModels::executionAndPercentage() {
    QFETCH(Value, pay);
    QFETCH(Value, off);
    QFETCH(Value, aPlan);
    QFETCH(Value, trez);
    QFETCH(bool, check);
    QFETCH(Value, sss);
    QFETCH(Value, prc);
    const Value s = bjrules::sss(pay, off);
    // Nullness is compared apart from the number, so that a zero cannot pass for a missing value
    // or the other way round.
    QCOMPARE(s.isNull(), sss.isNull());
    QCOMPARE(s.toDouble(), sss.toDouble());
    const Value p = bjrules::prc(aPlan, trez, check);
    QCOMPARE(p.isNull(), prc.isNull());
    QCOMPARE(p.toDouble(), prc.toDouble());
}

// Places the rounding limit for check rows between 0.004 and 0.006. Plan and deviation are tested
// separately and either one beyond the limit makes the row unbalanced.
void tst_BudgetModels::checkRowColour_data() {
    QTest::addColumn<bool>("check");
    QTest::addColumn<Value>("aPlan");
    QTest::addColumn<Value>("trez");
    QTest::addColumn<int>("look");
    const int plain = int(bjrules::CheckLook::Plain);
    const int ok = int(bjrules::CheckLook::Balanced);
    const int red = int(bjrules::CheckLook::Unbalanced);
    QTest::newRow("within rounding") << true << Value(0.003) << Value(0.004) << ok;
    QTest::newRow("deviation off") << true << Value(0.003) << Value(0.006) << red;
    QTest::newRow("plan off") << true << Value(0.006) << Value() << red;
    // The negative plan shows that size matters and not sign; the zero deviation does not make up
    // for it.
    QTest::newRow("plan off, deviation zero") << true << Value(-0.006) << Value(0.0) << red;
    // Nulls count as zero, so a check row without figures is balanced.
    QTest::newRow("nothing") << true << Value() << Value() << ok;
    // Amounts far beyond the limit leave an ordinary row plain, since the flag is looked at before
    // the figures matter.
    QTest::newRow("not a check row") << false << Value(500.0) << Value(500.0) << plain;
}

void tst_BudgetModels::checkRowColour() {
    QFETCH(bool, check);
    QFETCH(Value, aPlan);
    QFETCH(Value, trez);
    QFETCH(int, look);
    QCOMPARE(int(bjrules::checkLook(check, aPlan, trez)), look);
}

// The sibling count includes the row being deleted: an only child is index 0 of 1, and the last of
// three is index 2 of 3.
void tst_BudgetModels::focusAfterDeletion_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("siblings");
    QTest::addColumn<bool>("hasParent");
    QTest::addColumn<int>("target");
    QTest::newRow("only child") << 0 << 1 << true << int(Target::Parent);
    QTest::newRow("last of several") << 2 << 3 << true << int(Target::ParentLastChild);
    QTest::newRow("middle child") << 1 << 3 << true << int(Target::NextSibling);
    QTest::newRow("first top-level of two") << 0 << 2 << false << int(Target::NextSibling);
    // Without a parent there is no last child to go back to, so deleting the last top-level row
    // leads to the first one.
    QTest::newRow("last top-level") << 1 << 2 << false << int(Target::FirstTop);
}

void tst_BudgetModels::focusAfterDeletion() {
    QFETCH(int, index);
    QFETCH(int, siblings);
    QFETCH(bool, hasParent);
    QFETCH(int, target);
    QCOMPARE(int(bjrules::focusAfterDeletion(index, siblings, hasParent).target), target);
}

// A section (id 5), an item line (7), an account line (8) and a fixed total row.
BJRow section() {
    // The item id is left unset; that and the positive tree id set a section apart from a line.
    BJRow r;
    r.valid = true;
    r.treeId = 5;
    r.name = QStringLiteral("Доходы");
    return r;
}

// Makes a line under section 5. With acc and ca left null it is an item line; passing acc makes it
// an account line. The name carries the id so that lists of refused rows can be checked by name.
BJRow line(qint64 id, const Value& acc = Value(), const Value& ca = Value()) {
    BJRow r;
    r.valid = true;
    r.treeId = -id;
    r.pid = 5;
    r.itemId = id;
    r.acc = acc;
    r.ca = ca;
    r.name = QStringLiteral("Строка %1").arg(id);
    return r;
}

// A row that is valid yet not editable: the Fixed mark, not a missing focus, is what has to switch
// its commands off.
BJRow totalRow() {
    BJRow r;
    r.valid = true;
    r.treeId = -1000;
    r.extId = BJRow::Fixed;
    r.orderNum = BJRow::CheckRow;
    return r;
}

// The expected results are strings of 0 and 1, one character per command in a fixed order, so one
// comparison covers the whole set and a failure shows which command differs.
void tst_BudgetModels::treeRightsEnableCommands_data() {
    QTest::addColumn<bool>("r102");
    QTest::addColumn<bool>("r103");
    QTest::addColumn<bool>("r104");
    // edit, delete, sort, create group, mark, add on a section
    QTest::addColumn<QString>("onSection");
    QTest::addColumn<QString>("onLine"); // edit, delete, sort
    QTest::newRow("none") << false << false << false << "000000"
                          << "000";
    QTest::newRow("102 edits and orders") << true << false << false << "101000"
                                          << "101";
    QTest::newRow("103 edits only") << false << true << false << "100000"
                                    << "100";
    QTest::newRow("104 deletes and adds") << false << false << true << "010101"
                                          << "010";
    // Marking appears only in rows that hold both 102 and 104; neither right alone gives it. The
    // other characters are the union of the two rights.
    QTest::newRow("102 and 104 mark too") << true << false << true << "111111"
                                          << "111";
    QTest::newRow("all") << true << true << true << "111111"
                         << "111";
}

void tst_BudgetModels::treeRightsEnableCommands() {
    // Each right is answered with 1 or 0 before the model exists, then read once by readRights;
    // the can... checks work from what was stored.
    QFETCH(bool, r102);
    QFETCH(bool, r103);
    QFETCH(bool, r104);
    QFETCH(QString, onSection);
    QFETCH(QString, onLine);
    ScriptedSession s(7);
    // Asked in the order 104, 102, 103.
    for (bool held : {r104, r102, r103})
        s.server.answer(method::Rights_GetUserRights, held ? 1 : 0);
    BJTreeModel m(s.session);
    m.readRights(1);
    // Turns the flags into the same form as the table columns, keeping the order in which they are
    // listed.
    const auto bits = [](std::initializer_list<bool> b) {
        QString out;
        for (bool x : b)
            out += x ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    };
    const BJRow sec = section();
    QCOMPARE(bits({m.canEdit(sec), m.canDelete(sec), m.canSort(sec), m.canCreateGroup(sec), m.canMark(sec),
                   m.canAdd(sec)}),
             onSection);
    const BJRow l = line(7);
    QCOMPARE(bits({m.canEdit(l), m.canDelete(l), m.canSort(l)}), onLine);
    // Nothing is offered on a total row or without a focus, whatever the rights.
    for (const BJRow& r : {totalRow(), BJRow()})
        QCOMPARE(bits({m.canEdit(r), m.canDelete(r), m.canSort(r), m.canCreateGroup(r)}),
                 QStringLiteral("0000"));
    // Exactly three calls after all the checks above prove that asking whether a command is
    // enabled does not go back to the server.
    QCOMPARE(s.server.calls().size(), 3);
    for (const auto& c : s.server.calls())
        QCOMPARE(c.args.value(1).toInt(), 1);
}

// The last two characters depend on the budget as well as on right 102: with no check date it can
// be written off, with one it can only be undone.
void tst_BudgetModels::listRightsEnableCommands_data() {
    QTest::addColumn<bool>("r100");
    QTest::addColumn<bool>("r102");
    QTest::addColumn<bool>("r101");
    QTest::addColumn<bool>("writtenOff");
    // add, edit, copy, delete, write off, undo
    QTest::addColumn<QString>("enabled");
    QTest::newRow("none") << false << false << false << false << "000000";
    QTest::newRow("100 adds and copies") << true << false << false << false << "101000";
    QTest::newRow("101 deletes") << false << false << true << false << "000100";
    QTest::newRow("102 edits and writes off") << false << true << false << false << "010010";
    QTest::newRow("102 on a written-off budget") << false << true << false << true << "010001";
}

void tst_BudgetModels::listRightsEnableCommands() {
    QFETCH(bool, r100);
    QFETCH(bool, r102);
    QFETCH(bool, r101);
    QFETCH(bool, writtenOff);
    QFETCH(QString, enabled);
    ScriptedSession s(7);
    // The replies follow the order in which the rights are asked, 100, 102, 101, which is not
    // numerical. Sorting this list would give the answer for 102 to 101.
    for (bool held : {r100, r102, r101})
        s.server.answer(method::Rights_GetUserRights, held ? 1 : 0);
    s.server.rows(
        names::provider::dsBJList,
        recordPacket({{"id_BJ_Obj", Value(3)},
                      {"Name", Value("Март")},
                      {"DateCheck", writtenOff ? Value(DateTime::fromDate(2025, 3, 31)) : Value()}}));
    BJListModel m(s.session);
    m.readRights(1);
    // The upper bound is taken to the end of its day, so the period covers 31 March in full.
    m.load(1, DateTime::fromDate(2025, 3, 1), DateTime::fromDate(2025, 3, 31).dayEnd());
    QString out;
    for (bool x :
         {m.canAdd(1), m.canEdit(), m.canCopy(), m.canDelete(), m.canWriteOff(), m.canUndoWriteOff()})
        out += x ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(out, enabled);
    // Loading makes the first record current without a selection by the caller; the commands
    // tested above act on that record.
    QCOMPARE(m.currentId(), 3);
}

// A refused mark used to count as done: the message claimed lines the server had not touched.
void tst_BudgetModels::marksCountOnlyWhatTheServerTook() {
    ScriptedSession s(7);
    s.server.answer(method::BJ_ItemEdit_Check, 1);
    // The refusal sits in the middle on purpose: the third line must still be sent and counted,
    // giving 2 done and 1 failed.
    s.server.answer(method::BJ_ItemEdit_Check, -1);
    s.server.answer(method::BJ_ItemEdit_Check, 1);
    BJTreeModel m(s.session);
    const BJOutcome out = m.mark({line(7), line(8), line(9)}, true);
    QCOMPARE(out.done, 2);
    QCOMPARE(out.failed, QStringList{QStringLiteral("Строка 8")});
    // The line id comes first, then two separate flag places. Setting a mark fills the first and
    // leaves the second null; clearing it, checked below, does the reverse.
    QCOMPARE(s.server.calls().at(0).args, (QVector<Value>{7, true, Value()}));
    const BJOutcome state = [&] {
        // The three earlier replies are used up by now, so this call needs one of its own.
        s.server.answer(method::BJ_ItemEdit_Check, 1);
        return m.mark({line(7)}, false);
    }();
    QCOMPARE(state.done, 1);
    QCOMPARE(s.server.calls().last().args, (QVector<Value>{7, Value(), true}));
}

// A section is deleted through BJ_TreeDel and a line through BJ_ItemDel; the row kind picks the
// method. A reply of -1 means refused and must come out as false.
void tst_BudgetModels::refusedDeletionIsReported() {
    ScriptedSession s(7);
    s.server.answer(method::BJ_TreeDel, -1);
    s.server.answer(method::BJ_ItemDel, 1);
    s.server.answer(method::BJ_TreeDel, 1);
    s.server.answer(method::BJ_ItemDel, -1);
    BJTreeModel m(s.session);
    QVERIFY(!m.remove(section()));
    QVERIFY(m.remove(line(7)));
    // Clearing: one call per direct child, a total row passed over, the refused named.
    const BJOutcome out = m.clear({section(), totalRow(), line(8)});
    QCOMPARE(out.done, 1);
    QCOMPARE(out.failed, QStringList{QStringLiteral("Строка 8")});
    QCOMPARE(s.server.methods(),
             (QStringList{method::BJ_TreeDel, method::BJ_ItemDel, method::BJ_TreeDel, method::BJ_ItemDel}));
}

// One add call per shape, with the whole argument list compared. Counterparty ids go to the fourth
// place and account ids to the fifth, the other staying null; the flag in the eighth place is true
// for the plain shapes and false for those with a balance.
void tst_BudgetModels::bulkShapesOfTheTree() {
    ScriptedSession s(7);
    // The first three calls receive new ids 40 to 42 and the fourth gets -1, which addLine must
    // report as false.
    for (int i = 0; i < 4; ++i)
        s.server.answer(method::BJ_ItemEdit, i == 3 ? -1 : 40 + i);
    BJTreeModel m(s.session);
    const Value n;
    QVERIFY(m.addLine(5, BJTreeModel::Shape::Counterparty, 11, "ООО Альфа", n));
    QVERIFY(m.addLine(5, BJTreeModel::Shape::CounterpartyBalance, 12, "ООО Бета", Value(-250.0)));
    QVERIFY(m.addLine(5, BJTreeModel::Shape::Account, 2, "Банк", n));
    QVERIFY(!m.addLine(5, BJTreeModel::Shape::AccountBalance, 1, "Касса", Value(-30.0)));
    const auto& c = s.server.calls();
    QCOMPARE(c[0].args, (QVector<Value>{-1, 5, "ООО Альфа", 11, n, n, n, true, n, false, false}));
    // The counterparty balance changes sign on its way to the server, from -250 to 250, whereas
    // the account balance in the last call is passed on as -30.
    QCOMPARE(c[1].args, (QVector<Value>{-1, 5, "ООО Бета", 12, n, 250.0, n, false, n, false, false}));
    QCOMPARE(c[2].args, (QVector<Value>{-1, 5, "Банк", n, 2, n, n, true, n, false, false}));
    QCOMPARE(c[3].args, (QVector<Value>{-1, 5, "Касса", n, 1, -30.0, n, false, n, false, false}));
}

void tst_BudgetModels::detailOfAnAccountLineSendsNoItem() {
    ScriptedSession s(7);
    BJTreeModel m(s.session);
    // The account replaces the item in the request: acc is 2 and the line id 8 is not sent. The
    // caption wording follows the same choice.
    const BJDetRequest acc = m.detailRequest(line(8, Value(2)));
    QVERIFY(acc.item.isNull());
    QCOMPARE(acc.acc.toInt(), 2);
    QCOMPARE(acc.caption, QStringLiteral("Детализация по счету \"Строка 8\""));
    const BJDetRequest item = m.detailRequest(line(7));
    QCOMPARE(item.item.toInt(), 7);
    QVERIFY(item.acc.isNull() && item.ca.isNull());
    QCOMPARE(item.caption, QStringLiteral("Детализация по статье \"Строка 7\""));
}

// The copy used to be created, committed and then filled: a failing fill left an empty budget behind.
void tst_BudgetModels::copyIsCreatedAndFilledInOneTransaction() {
    ScriptedSession s(7);
    s.server.rows(names::provider::dsBJProp,
                  recordPacket({{"Name", Value("Март")},
                                {"StartDate", Value(DateTime::fromDate(2025, 3, 1))},
                                {"StopDate", Value(DateTime::fromDate(2025, 3, 31))}}));
    s.server.answer(method::BJ_ObjEdit, 9);
    s.server.answer(method::BJ_Copy, 1);
    BJPropModel m(s.session);
    // The last argument asks for a copy: budget 3 is read for its values, but the model's own id
    // stays -1 because the new budget does not exist yet.
    m.load(3, 1, true);
    QCOMPARE(m.id(), -1);
    QCOMPARE(m.name, QStringLiteral("Март"));
    m.name = QStringLiteral("Апрель");
    QVERIFY(m.save());
    QCOMPARE(m.id(), 9);
    // Reading the source is not in this log, so it starts with the transaction. BJ_Copy must come
    // after BJ_ObjEdit, whose reply 9 is the id to be filled.
    QCOMPARE(s.server.methods(),
             (QStringList{method::BeginTruns, method::BJ_ObjEdit, method::BJ_Copy, method::CommitTrans}));
    QCOMPARE(s.server.calls()[1].args.value(0).toInt(), -1);
    QCOMPARE(s.server.calls()[1].args.value(2).toString(), QStringLiteral("Апрель"));
    // Source first, then target. Swapped, the call would fill budget 3 from the new empty one.
    QCOMPARE(s.server.calls()[2].args, (QVector<Value>{3, 9}));
}

void tst_BudgetModels::refusedCopyLeavesNoBudget() {
    ScriptedSession s(7);
    s.server.rows(names::provider::dsBJProp, recordPacket({{"Name", Value("Март")}}));
    s.server.answer(method::BJ_ObjEdit, 9);
    s.server.answer(method::BJ_Copy, -1);
    BJPropModel m(s.session);
    m.load(3, 1, true);
    // The scripted record holds only a name, so the dates that the model's check asks for are set
    // by hand; otherwise the save could stop before reaching the copy.
    m.from = DateTime::fromDate(2025, 4, 1);
    m.to = DateTime::fromDate(2025, 4, 30);
    QVERIFY(!m.save());
    QCOMPARE(m.error(), bjtext::CopyFailed);
    // BJ_ObjEdit had already returned 9, but that budget goes with the rollback. Keeping the id
    // would leave the model pointing at a budget that is not stored.
    QCOMPARE(m.id(), -1);
    QCOMPARE(s.server.methods().last(), method::RollbackTrans);
}

// check() reports one problem at a time, in the order name, start date, end date, and names the
// field concerned. Each step here repairs the problem just reported and expects the next one.
void tst_BudgetModels::budgetChecksInOrder() {
    ScriptedSession s(7);
    s.server.rows(names::provider::dsBJProp, DataPacket{});
    BJPropModel m(s.session);
    m.load(-1, 1, false);
    // Blanks alone do not count as a name.
    m.name = QStringLiteral("   ");
    QCOMPARE(m.check().text, bjtext::NoName);
    QCOMPARE(m.check().caption, bjtext::CapNotAllData);
    m.name = QStringLiteral("Май");
    QCOMPARE(m.check().field, QStringLiteral("dtDFrom"));
    m.from = DateTime::fromDate(2025, 5, 1);
    QCOMPARE(m.check().field, QStringLiteral("dtDTo"));
    QCOMPARE(m.check().text, bjtext::NoDate);
    m.to = DateTime::fromDate(2025, 5, 31);
    QVERIFY(m.check().passed());
}

void tst_BudgetModels::orderIsStoredFromZeroInListOrder() {
    ScriptedSession s(7);
    // Sections and a line share one level, so a single numbering has to run through two server
    // methods.
    s.server.rows(names::provider::dsLstOrder,
                  levelPacket({{Value(), 5, "Доходы"}, {7, -7, "Аренда"}, {Value(), 6, "Прочее"}}));
    for (int i = 0; i < 3; ++i)
        s.server.answer(i == 1 ? method::BJ_ItemSetOrdNum : method::BJ_TreeSetOrdNum, 1);
    BJSortModel m(s.session);
    // Item 7 is the second row, which gives the current index 1.
    m.load(7, -1);
    QCOMPARE(m.current(), 1);
    QVERIFY(m.save());
    QCOMPARE(s.server.methods(),
             (QStringList{method::BeginTruns, method::BJ_TreeSetOrdNum, method::BJ_ItemSetOrdNum,
                          method::BJ_TreeSetOrdNum, method::CommitTrans}));
    QCOMPARE(s.server.calls()[1].args, (QVector<Value>{5, 0}));
    QCOMPARE(s.server.calls()[2].args, (QVector<Value>{7, 1}));
    QCOMPARE(s.server.calls()[3].args, (QVector<Value>{6, 2}));
}

// A refused position was rolled back without a word and the window answered as if stored.
void tst_BudgetModels::refusedOrderRollsBackAndSaysSo() {
    ScriptedSession s(7);
    s.server.rows(names::provider::dsLstOrder, levelPacket({{Value(), 5, "Доходы"}, {Value(), 6, "Прочее"}}));
    s.server.answer(method::BJ_TreeSetOrdNum, 1);
    // The second position is refused after the first was accepted, so the rollback has something
    // to undo, and the message has to name the second element.
    s.server.answer(method::BJ_TreeSetOrdNum, -1);
    BJSortModel m(s.session);
    m.load(-1, 5);
    QVERIFY(!m.save());
    QCOMPARE(m.error(), bjtext::OrderSaveFailed + QStringLiteral(": \"Прочее\""));
    QCOMPARE(s.server.methods().last(), method::RollbackTrans);
}

void tst_BudgetModels::upDownAndAlphabet() {
    ScriptedSession s(7);
    s.server.rows(names::provider::dsLstOrder,
                  levelPacket({{Value(), 1, "в"}, {Value(), 2, "Б"}, {Value(), 3, "а"}, {Value(), 4, "Г"}}));
    BJSortModel m(s.session);
    // No row has the id 9, and the model then reports -1 as current instead of falling back to the
    // first row.
    m.load(-1, 9);
    QCOMPARE(m.current(), -1);
    const auto names = [&m] {
        QStringList out;
        for (const auto& e : m.elements())
            out << e.name;
        return out.join(QLatin1Char(' '));
    };
    // A block not at the top moves as a whole; a block at the top stays.
    QCOMPARE(m.up({1, 2}), (QSet<int>{0, 1}));
    QCOMPARE(names(), QStringLiteral("Б а в Г"));
    QCOMPARE(m.up({0, 1}), (QSet<int>{0, 1}));
    QCOMPARE(m.down({2, 3}), (QSet<int>{2, 3}));
    // Row 0 changes places with row 1: "Б а в Г" becomes "а Б в Г". The call before it left the
    // list alone because its block was already at the bottom.
    QCOMPARE(m.down({0}), (QSet<int>{1}));
    QCOMPARE(names(), QStringLiteral("а Б в Г"));
    QVERIFY(!m.canUp(0) && m.canUp(1) && m.canDown(2) && !m.canDown(3) && !m.canDown(-1));
    // Sorting ignores case. By character code the capitals would come first and the result would
    // be "Б Г а в".
    m.sortByName();
    QCOMPARE(names(), QStringLiteral("а Б в Г"));
    QCOMPARE(m.moveTo({3}, 0), (QSet<int>{0}));
    QCOMPARE(names(), QStringLiteral("Г а Б в"));
    // A drag hands the former places in their new order; anything else is not a reordering.
    m.reorder({1, 2, 3, 0});
    QCOMPARE(names(), QStringLiteral("а Б в Г"));
    // A repeated index would lose a row and a short list would drop two, so both calls must leave
    // the order untouched.
    m.reorder({1, 1, 2, 3});
    m.reorder({0, 1});
    QCOMPARE(names(), QStringLiteral("а Б в Г"));
}

// The line dialog was given business 24 when the tree had none: its pickers offered another business's
// accounts.
void tst_BudgetModels::lineWorksInTheBudgetsBusiness() {
    ScriptedSession s(7);
    s.server.rows(
        names::provider::dsBJTProp,
        recordPacket({{"id_BJ_Tree", Value(5)}, {"id_BJ_Obj", Value(3)}, {"Name", Value("Доходы")}}));
    s.server.rows(names::provider::dsBJProp,
                  recordPacket({{"id_BJ_Obj", Value(3)}, {"id_business", Value(2)}}));
    BJItemModel m(s.session);
    m.load(-1, Value(), BJItemModel::AccountLine, 5, true);
    // The business is reached in two steps: section 5 names budget 3, and the record of budget 3
    // names business 2.
    QCOMPARE(m.business().toInt(), 2);
    QCOMPARE(m.sectionName, QStringLiteral("Доходы"));
    QCOMPARE(m.caption(), QStringLiteral("Добавление счета, доходы"));
    // The line kind given to load decides where the object id goes: for an account line into acc,
    // with ca left null. The object's name also becomes the name of the line.
    m.setObject(2, QStringLiteral("Банк"));
    QCOMPARE(m.name, QStringLiteral("Банк"));
    QCOMPARE(m.acc.toInt(), 2);
    QVERIFY(m.ca.isNull());
    s.server.answer(method::BJ_ItemEdit, -1);
    QVERIFY(!m.save());
    QCOMPARE(m.error(), bjtext::SaveFailed);
    // After the refusal the id is still -1, so the second save adds a line again instead of
    // editing one that was never stored.
    QCOMPARE(m.id(), -1);
    s.server.answer(method::BJ_ItemEdit, 41);
    QVERIFY(m.save());
    QCOMPARE(m.id(), 41);
    const Value n;
    // The last call is the commit, so the edit is the one before it.
    QCOMPARE(s.server.calls()[s.server.calls().size() - 2].args,
             (QVector<Value>{-1, 5, "Банк", n, 2, n, n, false, n, false, false}));
    QCOMPARE(s.server.methods().count(method::CommitTrans), 1);
    QCOMPARE(s.server.methods().count(method::RollbackTrans), 1);
}

void tst_BudgetModels::objectsAreGatheredOnceEach() {
    BJGatherList g;
    QVERIFY(g.add(11, QStringLiteral("ООО Альфа")));
    QVERIFY(!g.add(11, QStringLiteral("ООО Альфа")));
    // Only 10 and 12 are new here; 11 is already held and is recognised by its id, although the
    // name differs this time.
    for (qint64 id : {10, 11, 12})
        g.add(id, QStringLiteral("К%1").arg(id));
    QCOMPARE(g.entries().size(), 3);
    // Entries keep the order of adding, 11, 10, 12, and are not sorted by id. Removing the first
    // therefore leaves 10 in front.
    QCOMPARE(g.entries()[1].id, 10);
    g.removeAt(0);
    QCOMPARE(g.entries().first().id, 10);
    g.clear();
    QVERIFY(g.isEmpty());
}

RAVEL_TEST_GUILESS_MAIN(tst_BudgetModels)

} // namespace tst_budgetmodels

#include "tst_budgetmodels.moc"
