/*
 * Runs the operation-list windows against a fresh test server for each case and checks what they
 * show. The main case reads the archive provider directly, filters the result in memory by the
 * list's criterion, and compares it with the rows of the window opened through its menu command.
 * The other cases open windows directly and move the cursor of the user dataset, because the
 * archive frame's rows follow the current user. Cases therefore have to position that cursor
 * before they read the rows. Each case leaves its report forms open, and the shared cleanup
 * deletes them before the data module and the server go.
 */
#include "archive/frame/TfArc.h"
#include "archive/model/OperListModel.h"
#include "archive/reports/TRptForm.h"
#include "archive/reports/TfRptFrame.h"
#include "archive/uFormApi_Arc.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "core/grid/TEhGridFilter.h"
#include "core/input/TfBsnSelector.h"
#include "core/mainwindow/TMainForm.h"
#include "core/model/OptionFlags.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/FormPlacement.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMap>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace tst_oplistwindows {

using namespace ravel;

// The ten operation-list windows over the demo operations of the trade business (1 to 9, February 2024),
// with a deleted payment, a correcting purchase, a loss-making sale and two rate changes, one of them
// with a representative whose name holds a quote.

using Rows = QMap<QPair<qint64, bool>, int>; // (operation, mirrored side) -> rows

// Walks the dataset with its own cursor, so only rows that pass its current filter are counted and
// the cursor is left at the end. An inactive dataset gives an empty map, and so does one with no
// matching rows. Repeated rows add up: two unmirrored rows of operation 5 give {(5, false): 2}, so
// a duplicated row fails a comparison just as a lost one does.
Rows rowsOf(ClientDataSet& ds, const std::function<bool(ClientDataSet&)>& keep = {}) {
    Rows out;
    if (!ds.active())
        return out;
    for (ds.first(); !ds.eof(); ds.next())
        if (!keep || keep(ds))
            ++out[{ds.fieldByName("id_Oper")->value().toInt(), ds.fieldByName("is_Mirr")->value().toBool()}];
    return out;
}

// Tells a missing value from a stored zero, a difference the criteria on CheckDate, id_Repr and
// id_Acc_Ext depend on.
bool isNull(ClientDataSet& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field))->value().isNull();
}

qint64 num(ClientDataSet& ds, const char* field) {
    return ds.fieldByName(QString::fromLatin1(field))->value().toInt();
}

using Keep = std::function<bool(ClientDataSet&)>;

// Qt Test calls init and cleanup around each test function and around each row of a data-driven
// one, so every list in the table gets its own server, login and settings directory.
class tst_OpListWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void listRowsEqualTheArchiveRows_data();
    void listRowsEqualTheArchiveRows();
    void userListCountsAndNarrowsByValue();
    void filterStripNarrowsTheChosenUsersRows();
    void listsNeedARightAndABusiness();
    void listCommandsInTheReportsMenu();

private:
    TRptForm* openList(OperList list);
    /// Opens the list through the main window's command, its business stored by an earlier window.
    TRptForm* openByCommand(const QString& command, OperList list);

    // Members are destroyed in reverse order, so if cleanup has not reset them the data module
    // still goes before the server it is logged in to, and the settings directory goes last.
    std::unique_ptr<QTemporaryDir> m_store;
    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<TDM> m_dm;
};

void tst_OpListWindows::init() {
    // Layouts and choices stored by one case never reach the next.
    m_store = std::make_unique<QTemporaryDir>();
    // Has to precede the creation of any form, so that settings are read from and written to the
    // temporary directory.
    UserStore::setCurrentDirectory(m_store->path());
    m_server = std::make_unique<test::TestServer>();
    test::seedOperations(*m_server);
    // Each update gives one list something to find: 4 becomes deleted, 3 correcting, and 5 is
    // priced low enough to sell at a loss. The _m4 columns hold amounts times 10000, so 500000 is
    // a price of 50. The doubled apostrophe is SQL escaping; the stored name reads O'Brien, next
    // to the double quotes around the other word.
    m_server->exec("UPDATE op_Oper2 SET Deleted = 1 WHERE id_Oper = 4;"
                   "UPDATE op_Oper2 SET Correct = 1 WHERE id_Oper = 3;"
                   "UPDATE op_OperWare SET PriceOper_m4 = 500000 WHERE id_Oper = 5 AND id_Goods = 3;"
                   "UPDATE CA_Repr SET Name = 'ООО \"Ромашка\" O''Brien' WHERE id_Repr = 2;");
    // Rate changes of 1 March: one with the representative, one without.
    const qint64 march = DateTime::fromDate(2024, 3, 1).ms + 10 * 3600 * 1000;
    // Operation 20 has a representative and OperTypeIn 1; 21 has neither representative nor
    // counterparty, OperTypeIn 0 and another creator, and is dated one second later. Both have
    // OperVid -1, which is what the rate list selects. They raise the totals of the other lists
    // too, so changing them means recounting the expected numbers in the data table.
    m_server->execute(
        "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, DateLocal, "
        "RealDataCreate, id_UserCreator, Id_CurrencyOper, PriceOper_m4, RateOper, RateMain, id_Acc, "
        "id_Repr, id_ContrAgent) VALUES (20, 1, -1, 1, ?, ?, ?, 1, 1, 10000, 1, 1, 2, 2, 2), "
        "(21, 1, -1, 0, ?, ?, ?, 2, 1, 20000, 1, 1, 2, NULL, NULL)",
        {march, march, march, march + 1000, march + 1000, march + 1000});
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "admin", "admin"));
    // The options are global state, so they go back to their defaults here instead of carrying
    // over from an earlier case.
    Options() = OptionFlags{};
}

void tst_OpListWindows::cleanup() {
    // The forms are collected before any is deleted, since deletion changes the set of top-level
    // widgets. QPointer turns null if deleting one form takes another with it, and deleting a null
    // pointer does nothing.
    QList<QPointer<TRptForm>> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TRptForm*>(w))
            forms.append(f);
    for (const QPointer<TRptForm>& f : forms)
        delete f.data();
    // The forms are already gone here, and the data module is released while its server still
    // exists.
    m_dm.reset();
    m_server.reset();
}

// Returns null when the command is missing or disabled, when no new report form appears, or when
// the form does not start on today's date and the stored business. The main form is local and is
// destroyed on return, so the report form must not depend on it for its lifetime.
TRptForm* tst_OpListWindows::openByCommand(const QString& command, OperList list) {
    // Written before the command runs, because the form picks up its business while opening. The
    // key is the list's class name without its first character, under the common registry path.
    WriteRegVariant(Value(server::DemoSeed::TradeBusinessId),
                    RegKeyPath() + '\\' + operListKind(list).className.mid(1), "id_Bsn");
    RegisterArchiveOpeners();
    TMainForm mainForm;
    // A snapshot of the windows that exist before the trigger, so that a report form left from
    // earlier is not mistaken for the one the command opens.
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    QAction* action = mainForm.findChild<QAction*>(command);
    if (!action || !action->isEnabled())
        return nullptr;
    action->trigger();
    TRptForm* form = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TRptForm*>(w); f && !before.contains(w))
            form = f;
    if (!form)
        return nullptr;
    // Opened on today for the stored business; then the demo's year is read again.
    if (test::child<QDateEdit>(form, "dtFrom")->date() != QDate::currentDate() ||
        test::child<TfBsnSelector>(form, "fBsnSelector1")->GetID_Bsn().toInt() != server::DemoSeed::TradeBusinessId)
        return nullptr;
    test::child<QDateEdit>(form, "dtFrom")->setDate(QDate(2024, 1, 1));
    test::child<QDateEdit>(form, "dtTo")->setDate(QDate(2024, 12, 31));
    // Changing the date fields is followed by an explicit reread, the same handler the user's
    // button reaches, so the rows returned to the caller belong to 2024 and not to today.
    form->RereadClick();
    return form;
}

// Shorter way in for cases that are not about the command: it builds the form directly and sets
// business and period before the first Refresh. The form has no owner here, and cleanup deletes
// it.
TRptForm* tst_OpListWindows::openList(OperList list) {
    auto* form = new TRptForm(list);
    test::child<TfBsnSelector>(form, "fBsnSelector1")->SetID_Bsn(Value(server::DemoSeed::TradeBusinessId));
    test::child<QDateEdit>(form, "dtFrom")->setDate(QDate(2024, 1, 1));
    test::child<QDateEdit>(form, "dtTo")->setDate(QDate(2024, 12, 31));
    form->show();
    form->Refresh();
    return form;
}

void tst_OpListWindows::listRowsEqualTheArchiveRows_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<OperList>("list");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<Keep>("keep");
    QTest::addColumn<int>("expectedOperations");
    // The criteria capture this by value because they are stored in the table and run later, after
    // this function has returned.
    const auto live = [](ClientDataSet& ds) { return num(ds, "Deleted") == 0; };
    QTest::newRow("deleted") << "aOperListDel" << OperList::Del << "Удаленные операции"
                             << Keep([](ClientDataSet& ds) { return num(ds, "Deleted") == 1; }) << 1;
    QTest::newRow("correcting") << "aOperListCorr" << OperList::Corr << "Корректирующие операции"
                                << Keep(
                                       [=](ClientDataSet& ds) { return live(ds) && num(ds, "Correct") == 1; })
                                << 1;
    QTest::newRow("empty") << "aOperListEmpty" << OperList::Empty << "Пустые операции"
                           << Keep([=](ClientDataSet& ds) { return live(ds) && num(ds, "OperVid") == 0; })
                           << 1;
    QTest::newRow("visaed") << "aOperListHasViza" << OperList::HasViza << "Завизированные операции"
                            << Keep([=](ClientDataSet& ds) { return live(ds) && num(ds, "HasViza") == 1; })
                            << 1;
    // Nine follows from the data: operations 1 to 9 with 20 and 21 make eleven, the deleted 4
    // leaves ten, and the one visaed operation leaves nine.
    QTest::newRow("not visaed") << "aOperListNotHasViza" << OperList::NotHasViza << "Не завизированные операции"
                                << Keep(
                                       [=](ClientDataSet& ds) { return live(ds) && num(ds, "HasViza") == 0; })
                                << 9;
    QTest::newRow("costs") << "aOperListZatrata" << OperList::Zatrata << "Операции - затраты"
                           << Keep([=](ClientDataSet& ds) { return live(ds) && num(ds, "OperTypeIn") == 0; })
                           << 4;
    QTest::newRow("rate changes") << "aOperListRate" << OperList::Rate << "Курсовые изменения" << Keep([=](ClientDataSet& ds) {
        return live(ds) && num(ds, "OperVid") == -1;
    }) << 2;
    // Only visaed ware operations of kinds 1 and 101 qualify, so a loss on an operation without a
    // visa stays out. The lowered price of sale 5 supplies the single match.
    QTest::newRow("loss-making ware operations")
        << "aOperListMinus" << OperList::Minus << "Складские операции с отрицательной прибылью" << Keep([=](ClientDataSet& ds) {
               const qint64 kind = num(ds, "OperVid");
               return live(ds) && (kind == 1 || kind == 101) && num(ds, "HasViza") == 1 &&
                      ds.fieldByName("OperTotalDelta")->value().toDouble() < 0;
           })
        << 1;
    QTest::newRow("not visaed on their day")
        << "aOperListFoget" << OperList::Foget << "Операции не завизированные в день создания" << Keep([=](ClientDataSet& ds) {
               if (!live(ds))
                   return false;
               // No check date means the operation was not visaed at all, which counts as not
               // visaed on its day. Otherwise only calendar dates are compared: created at 10:00
               // and checked at 18:00 the same day is left out, while checked just after midnight
               // is listed.
               if (isNull(ds, "CheckDate"))
                   return true;
               return ds.fieldByName("CheckDate")->value().toDateTime().date() !=
                      ds.fieldByName("DateCreate")->value().toDateTime().date();
           })
        << 9;
    // The external account is the deciding condition: rate change 21 also lacks a representative
    // and a counterparty, but its insert sets no id_Acc_Ext.
    QTest::newRow("internal") << "aOperListSelf" << OperList::Self << "Внутренние операции" << Keep([=](ClientDataSet& ds) {
        return live(ds) && isNull(ds, "id_Repr") && isNull(ds, "id_ContrAgent") && !isNull(ds, "id_Acc_Ext");
    }) << 1;
}

// A fault here: a list that loses or adds rows against the archive's own reading of the same business,
// period and criterion, or whose "Все операции" row does not count them all.
void tst_OpListWindows::listRowsEqualTheArchiveRows() {
    QFETCH(QString, command);
    QFETCH(OperList, list);
    QFETCH(QString, caption);
    QFETCH(Keep, keep);
    QFETCH(int, expectedOperations);

    ClientDataSet arc;
    arc.setProvider(m_dm->rsCA, names::provider::dsArc2);
    arc.setParam("@id_business", Value(server::DemoSeed::TradeBusinessId));
    arc.setParam("@DateFrom", Value(DateTime::fromDate(2024, 1, 1)));
    // The upper bound is the end of the day, so operations made during 31 December are inside the
    // period.
    arc.setParam("@DateTo", Value(DateTime::fromDate(2024, 12, 31).dayEnd()));
    arc.open();
    const Rows expected = rowsOf(arc, keep);
    QSet<qint64> operations;
    for (auto it = expected.begin(); it != expected.end(); ++it)
        operations.insert(it.key().first);
    // Checked before the window opens, so that an empty or wrong reference cannot agree with an
    // equally empty list. It counts distinct operations, since the plain and mirrored sides share
    // one id.
    QCOMPARE(operations.size(), expectedOperations);

    TRptForm* form = openByCommand(command, list);
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), caption);
    OperListModel& model = form->model();
    ClientDataSet& users = model.cdsUser;
    // Moves to the total row, which both checks its label and lifts the narrowing by user; the
    // comparison of the frame's rows at the end relies on this position.
    users.last();
    QCOMPARE(users.fieldByName("FIO")->value().toString(), QString("Все операции"));
    int rows = 0;
    for (auto it = expected.begin(); it != expected.end(); ++it)
        rows += it.value();
    // The total counts rows, not operations: an operation with a plain and a mirrored row adds 2
    // here but 1 to expectedOperations.
    QCOMPARE(users.fieldByName("Cnt")->value().toInt(), qint64(rows));
    QCOMPARE(rowsOf(*test::child<TfArc>(form, "TfArc")->model().dataSet()), expected);
}

// A fault here: counts under the wrong user, a name with a quote breaking the narrowing, or rows without a
// representative lost instead of counted under "не задано".
void tst_OpListWindows::userListCountsAndNarrowsByValue() {
    TRptForm* form = openList(OperList::Rate);
    ClientDataSet& users = form->model().cdsUser;
    ClientDataSet& rows = *test::child<TfArc>(form, "TfArc")->model().dataSet();
    // Keyed by the displayed name, so the comparison does not depend on the order of the user
    // rows, which is checked separately through first and last.
    QMap<QString, qint64> counts;
    for (users.first(); !users.eof(); users.next())
        counts[users.fieldByName("FIO")->value().toString()] = users.fieldByName("Cnt")->value().toInt();
    const QString quoted = "ООО \"Ромашка\" O'Brien";
    // Operation 20 falls under its representative, 21 under the row for none, and the total is 2.
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(counts, (QMap<QString, qint64>{{quoted, 1}, {"не задано", 1}, {"Все операции", 2}}));

    // After the load a list of archive rows shows its first user's rows only.
    users.first();
    QCOMPARE(rowsOf(rows).keys(), (QList<QPair<qint64, bool>>{{20, false}}));
    // Locating a name moves the cursor, and that movement alone is expected to refilter the
    // archive rows.
    QVERIFY(users.locate("FIO", Value(QString("не задано"))));
    QCOMPARE(rowsOf(rows).keys(), (QList<QPair<qint64, bool>>{{21, false}}));
    QVERIFY(users.locate("FIO", Value(quoted)));
    QCOMPARE(rowsOf(rows).keys(), (QList<QPair<qint64, bool>>{{20, false}}));
    users.last();
    QCOMPARE(rowsOf(rows).size(), 2);

    // A list with its own rows shows them all after the load, whoever stands first.
    TRptForm* foget = openList(OperList::Foget);
    // The cursor stands on the first user although all rows are shown, so narrowing in this list
    // starts only when the cursor moves.
    QCOMPARE(foget->model().cdsUser.recNo(), 1);
    QCOMPARE(foget->model().cdsUser.fieldByName("FIO")->value().toString(), QString("Иванов Иван Иванович"));
    int shown = 0;
    for (int n : rowsOf(*test::child<TfArc>(foget, "TfArc")->model().dataSet()))
        shown += n;
    // The total row is found by the user id "-1", and its count has to equal the rows shown,
    // mirrored ones included.
    QCOMPARE(qint64(shown), foget->model().cdsUser.lookup("id_User", Value(QString("-1")), "Cnt").toInt());
    QVERIFY(foget->model().cdsUser.locate("FIO", Value(QString("Петров Пётр Петрович"))));
    QCOMPARE(rowsOf(*test::child<TfArc>(foget, "TfArc")->model().dataSet()).keys(),
             (QList<QPair<qint64, bool>>{{21, false}}));
}

// The archive frame's filter strip narrows a list's rows under the chosen user's, and its condition stands
// through a reread, which rebuilds the user list and with it the rows' filter.
void tst_OpListWindows::filterStripNarrowsTheChosenUsersRows() {
    TRptForm* form = openList(OperList::Rate);
    ClientDataSet& users = form->model().cdsUser;
    ClientDataSet& rows = *test::child<TfArc>(form, "TfArc")->model().dataSet();
    auto* strip = test::child<TEhGridFilter>(form, "EhGridFilter1");
    // The column to filter by is picked through its caption in the strip's menu, and the number
    // typed afterwards applies to that column.
    QAction* key = nullptr;
    for (QAction* a : test::child<QMenu>(strip, "pmColumns")->actions())
        if (a->text() == QStringLiteral("№№"))
            key = a;
    QVERIFY(key);
    key->trigger();
    QTest::keyClicks(test::child<QLineEdit>(strip, "edNumber"), QStringLiteral("21"));
    // The total row admits 20 and 21, and the typed number leaves 21.
    users.last();
    QCOMPARE(rowsOf(rows).keys(), (QList<QPair<qint64, bool>>{{21, false}}));
    // The first user's operation is 20: nothing passes both.
    users.first();
    QCOMPARE(rowsOf(rows).size(), 0);

    form->Refresh();
    // The reread puts the cursor back on the first user, so the next count tests both conditions:
    // had the strip's condition been dropped, operation 20 would show and the count would be 1.
    QCOMPARE(users.recNo(), 1);
    QCOMPARE(rowsOf(rows).size(), 0);
    // On the total row a lost condition would give both 20 and 21, so a result of 21 alone shows
    // that it survived.
    users.last();
    QCOMPARE(rowsOf(rows).keys(), (QList<QPair<qint64, bool>>{{21, false}}));
}

// A fault here: a list opened without its right, or read for no business.
void tst_OpListWindows::listsNeedARightAndABusiness() {
    TRptForm* form = openList(OperList::Del);
    test::child<TfBsnSelector>(form, "fBsnSelector1")->SetID_Bsn(Value());
    {
        // The answer is queued before the click, because the message box opens inside the handler.
        // The inner scope ends this script before the second one is set up.
        MessageScript boxes;
        boxes.answer(MessageButton::Ok);
        form->RereadClick();
        QCOMPARE(boxes.log().size(), 1);
        QCOMPARE(boxes.log()[0].caption, QString("Не выбран бизнес!"));
        QCOMPARE(boxes.log()[0].text, QString("Сначала необходимо выбрать бизнес!"));
    }
    // Replaces the administrator's session with an ordinary user's on the same server. The new
    // module is built before the old one is destroyed, and the form opened above stays alive
    // throughout.
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "user", "user"));
    m_server->exec("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = 6");
    // Taken while the earlier form is still open, so the later comparison asks only whether the
    // refused call left a window behind.
    const int windows = QApplication::topLevelWidgets().size();
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    // The refusal shows one message and then unwinds through SilentAbort, so the exception and the
    // logged box are checked together.
    QVERIFY_THROWS_EXCEPTION(SilentAbort, ShowOperList(OperList::Corr));
    QCOMPARE(boxes.log().size(), 1);
    QCOMPARE(boxes.log()[0].caption, QString("Нет прав!!!"));
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
}

// A fault here: a list command missing from the reports menu or out of its group, or a command enabled
// whose window does not exist yet.
void tst_OpListWindows::listCommandsInTheReportsMenu() {
    // Registered before the main form is built, as in openByCommand, since the enabled state of
    // the commands is checked below.
    RegisterArchiveOpeners();
    TMainForm mainForm;
    QStringList names;
    for (QAction* a : mainForm.findChild<QMenu*>("mnReports")->actions())
        names << (a->isSeparator() ? QString("-") : a->objectName());
    const QStringList lists{"aOperListDel",        "aOperListCorr",  "aOperListEmpty", "-",
                            "aOperListHasViza",    "aOperListNotHasViza", "aOperListZatrata",
                            "aOperListPribil",     "aOperListRate",  "aOperListMinus", "aOperListFoget",
                            "aOperListSelf",       "-"};
    // A missing command gives -1 and a command in first place gives 0; the check that follows
    // rejects both, so reading the preceding entry stays within the list.
    const qsizetype at = names.indexOf("aOperListDel");
    QVERIFY(at > 0);
    QCOMPARE(names[at - 1], QString("-"));
    QCOMPARE(names.mid(at, lists.size()), lists);
    QCOMPARE(names[names.indexOf("aBalanceArc") + 1], QString("-"));
    // One comparison covers both outcomes: the profit command has to be disabled and the other
    // listed commands enabled. The name is passed on so that a failure says which command it was.
    for (const QString& name : lists)
        if (name != "-")
            QVERIFY2(mainForm.findChild<QAction*>(name)->isEnabled() == (name != "aOperListPribil"), qPrintable(name));
    // The profit list and the closings' archive belong to the balances, which this test does not link.
    QVERIFY(!mainForm.actions().aBalanceArc->isEnabled());
    QCOMPARE(mainForm.actions().aOperListPribil->text(), QString("Операции - прибыль"));
}

RAVEL_TEST_MAIN(tst_OpListWindows)

} // namespace tst_oplistwindows

#include "tst_oplistwindows.moc"
