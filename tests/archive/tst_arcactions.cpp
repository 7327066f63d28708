#include "archive/TOperRepl.h"
#include "archive/frame/ArcActions.h"
#include "archive/frame/TfArc.h"
#include "archive/model/ArcActionTexts.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "operations/OperEditorFactory.h"
#include "operations/model/OperTexts.h"
#include "operations/wizards/money/TWizReplaceWare.h"
#include "operations/wizards/money/uFormApi_WizMoney.h"
#include "platform/data/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/SilentAbort.h"
#include "platform/ui/grid/DataGrid.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/archive/ArcFrameHost.h"
#include "tests/archive/PriceEditor.h"
#include "tests/support/ClientCase.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QtTest>
#include <optional>

namespace tst_arcactions {

using namespace ravel;
namespace T = ArcActionTexts;

// The archive's batches over the demo operations of the trade business, in a real frame against the test
// server. The selection holds 3 (a purchase, visaed here, in the closed day 5 February), 4 (an unvisaed
// payment, kind right 2, visa right 16), 5 (a visaed sale, kind right 1, shipment visa right 18) and 7 (an
// unvisaed payment, the current row). user/user holds 1, 2, 16 and 18 unless a case takes them away.

// Visas without changing anything: the automatic visa of an unmodified operation.
class VisaEditor : public PriceEditor {
    Q_OBJECT
public:
    bool SaveProp() override { return true; }
    bool GetbtnVisaEnabled() override { return true; }
};

QList<qint64> selection() {
    return {3, 4, 5, 7};
}
constexpr qint64 Current = 7;

class tst_ArcActions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void batchesOverBlockedAndVisaedRows_data();
    void batchesOverBlockedAndVisaedRows();
    void visaOfOneSelectedOperationOpensItsEditor();
    void refusedUnvisaKeepsTheLocalVisa();
    void refusedDeletionKeepsTheVisa();
    void deletionTakesOnlyTheSelectedRows();
    void checkerOfSelectedRows();
    void errorMark_data();
    void errorMark();
    void moveThreeOperationsInOneTransaction();
    void moveRefused_data();
    void moveRefused();
    void moveDateIsTypedFromTheOperationsDay();
    void transferWizardOpensFromTheArchive();
    void rulesLeaveTheFrameCommandsAlone();
    void documentItemsOpenForTheRow();

private:
    void logIn(const QString& login);
    TfArc* openFrame();
    void select(TfArc* frame, const QList<qint64>& opers, qint64 current);
    // Per operation: "V" visaed, "-" not, "D" deleted.
    QString serverState(const QList<qint64>& opers) const;
    QString localState(TfArc* frame, const QList<qint64>& opers) const;
    qint64 dateOf(qint64 oper) const {
        return m_case->server->scalar("SELECT DateCreate FROM op_Oper2 WHERE id_Oper = ?", {oper}).toInt();
    }

    std::optional<test::ClientCase> m_case;
};

void tst_ArcActions::init() {
    m_case.emplace();
    m_case->server->execute(
        "UPDATE op_Oper2 SET CheckDate = DateCreate, id_UserChecker = 1 WHERE id_Oper = 3");
    m_case->server->execute(
        "INSERT INTO DD_Day (id_business, DayDate, State) "
        "SELECT id_business, day_of(DateCreate) * 86400000, 2 FROM op_Oper2 WHERE id_Oper = 3");
    for (int k = 0; k < OperEditorKindCount; ++k)
        OperEditorFactory::set(static_cast<OperEditorKind>(k), [] { return new VisaEditor; });
    PriceEditor::made() = 0;
}

void tst_ArcActions::cleanup() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<PriceEditor*>(w))
            delete w;
    m_case.reset();
}

void tst_ArcActions::logIn(const QString& login) {
    QVERIFY(m_case->logIn(login));
}

TfArc* tst_ArcActions::openFrame() {
    return test::hostArcFrame(m_case->host.get());
}

void tst_ArcActions::select(TfArc* frame, const QList<qint64>& opers, qint64 current) {
    test::selectOperations(frame, opers, current);
}

QString tst_ArcActions::serverState(const QList<qint64>& opers) const {
    QString s;
    for (qint64 oper : opers)
        s +=
            m_case->server
                ->scalar("SELECT CASE WHEN Deleted = 1 THEN 'D' WHEN CheckDate IS NOT NULL THEN 'V' ELSE '-' "
                         "END FROM op_Oper2 WHERE id_Oper = ?",
                         {oper})
                .toString();
    return s;
}

QString tst_ArcActions::localState(TfArc* frame, const QList<qint64>& opers) const {
    const ClientDataSet& ds = *frame->model().dataSet();
    QString s;
    for (qint64 oper : opers) {
        QChar c = 'D';
        for (int r = 0; r < ds.visibleRowCount(); ++r)
            if (ds.valueAt(r, ds.fieldIndex("id_Oper")).toInt() == oper)
                c = ds.valueAt(r, ds.fieldIndex("CheckDate")).isNull() ? '-' : 'V';
        s += c;
    }
    return s;
}

void tst_ArcActions::batchesOverBlockedAndVisaedRows_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QList<int>>("withdrawn"); // rights user/user's group loses in the trade business
    QTest::addColumn<QString>("after");        // operations 3, 4, 5, 7 on the server and in the rows

    // Before: "V-V-".
    QTest::newRow("visa, administrator") << "aVizaSelected"
                                         << "admin" << QList<int>{} << "VVVV";
    QTest::newRow("visa, user") << "aVizaSelected"
                                << "user" << QList<int>{} << "VVVV";
    QTest::newRow("visa, user without the finance visa") << "aVizaSelected"
                                                         << "user" << QList<int>{16} << "V-V-";
    QTest::newRow("unvisa, administrator") << "aUnVizaSel"
                                           << "admin" << QList<int>{} << "V---";
    QTest::newRow("unvisa, user") << "aUnVizaSel"
                                  << "user" << QList<int>{} << "V---";
    QTest::newRow("unvisa, user without the shipment visa") << "aUnVizaSel"
                                                            << "user" << QList<int>{18} << "V-V-";
    QTest::newRow("delete, administrator") << "ADelSel"
                                           << "admin" << QList<int>{} << "VDDD";
    QTest::newRow("delete, user") << "ADelSel"
                                  << "user" << QList<int>{} << "VDDD";
    QTest::newRow("delete, user without the shipment visa") << "ADelSel"
                                                            << "user" << QList<int>{18} << "VDVD";
    QTest::newRow("delete, user without the finance right") << "ADelSel"
                                                            << "user" << QList<int>{2} << "V-D-";
    QTest::newRow("delete, user without the ware right") << "ADelSel"
                                                         << "user" << QList<int>{1} << "VDVD";
}

// Catches a batch touching a row of a closed day, a batch unvisa or deletion without the visa or the
// kind's right, a refused operation that leaves the local rows, and rows that disagree with the server.
void tst_ArcActions::batchesOverBlockedAndVisaedRows() {
    QFETCH(QString, action);
    QFETCH(QString, login);
    QFETCH(QList<int>, withdrawn);
    QFETCH(QString, after);
    for (int func : withdrawn)
        m_case->server->execute("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = ?", {func});
    logIn(login);
    TfArc* frame = openFrame();
    select(frame, selection(), Current);
    QCOMPARE(serverState(selection()), QString("V-V-"));
    QVERIFY(ravel::test::actionOf(*frame, qPrintable(action))->isEnabled());

    MessageScript boxes;
    boxes.answer(MessageButton::Yes);
    // The finance editor offers no visa without its right: the refusal names 4 and why, and the user
    // stops there, before 7. A batch visa ends with its count.
    const bool visa = action == "aVizaSelected";
    const bool refusedVisa = visa && !withdrawn.isEmpty();
    if (refusedVisa)
        boxes.answer(MessageButton::No);
    if (visa)
        boxes.answer(MessageButton::Ok);
    ravel::test::actionOf(*frame, qPrintable(action))->trigger();
    QCOMPARE(boxes.pending(), 0);
    if (refusedVisa) {
        QCOMPARE(boxes.log()[1].caption, QString("Невозможно завизировать операцию"));
        QVERIFY2(boxes.log()[1].text.startsWith("Операция № 01-4 от 06.02.2024 не завизирована") &&
                     boxes.log()[1].text.contains("Нет прав на визирование операции"),
                 qPrintable(boxes.log()[1].text));
    }
    if (visa)
        QVERIFY2(boxes.log().last().text.startsWith(refusedVisa ? "Завизировано операций: 0 из 2."
                                                                : "Завизировано операций: 2 из 2."),
                 qPrintable(boxes.log().last().text));
    QCOMPARE(serverState(selection()), after);
    QTRY_COMPARE(localState(frame, selection()), after);
    // Only 7, an expense without a recipient, goes through its editor: its check is the editor's to tell.
    if (action == "aVizaSelected")
        QCOMPARE(PriceEditor::made(), refusedVisa ? 0 : 1);
    else
        QVERIFY(test::child<DataGrid>(frame, "RxDBGrid1")->selectedRows().isEmpty());
}

// Catches a lone operation of the selection visaed without its editor's checks, and a refusal there that
// does not stop the batch.
void tst_ArcActions::visaOfOneSelectedOperationOpensItsEditor() {
    logIn("user");
    TfArc* frame = openFrame();
    select(frame, {3, 4, 5}, 4);
    MessageScript boxes;
    boxes.answer(MessageButton::Yes);
    frame->actions().aVizaSelected->trigger();
    QCOMPARE(boxes.pending(), 0);
    QCOMPARE(PriceEditor::made(), 1);
    QCOMPARE(serverState({3, 4, 5}), QString("VVV"));
}

// Catches a refusal read as a success: the day of the sale closed after the rows were read, the server
// refuses, and the row keeps its visa.
void tst_ArcActions::refusedUnvisaKeepsTheLocalVisa() {
    logIn("admin");
    TfArc* frame = openFrame();
    select(frame, {5}, 5);
    m_case->server->execute(
        "INSERT INTO DD_Day (id_business, DayDate, State) "
        "SELECT id_business, day_of(DateCreate) * 86400000, 2 FROM op_Oper2 WHERE id_Oper = 5");
    MessageScript boxes;
    boxes.answer(MessageButton::Yes);
    frame->actions().aUnVizaSel->trigger();
    QCOMPARE(serverState({5}), QString("V"));
    QCOMPARE(localState(frame, {5}), QString("V"));
}

// Catches a deletion refused after its visa was removed that leaves the operation without its visa.
void tst_ArcActions::refusedDeletionKeepsTheVisa() {
    m_case->server->execute("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = 1");
    logIn("user");
    TfArc* frame = openFrame();
    const ArcActionsModel::Outcome out = frame->operActions().model().runDelete({5});
    QCOMPARE(out.refused, QList<qint64>{5});
    QCOMPARE(serverState({5}), QString("V"));
    QCOMPARE(localState(frame, {5}), QString("V"));
}

// Catches the current row deleted along with a selection it is not part of.
void tst_ArcActions::deletionTakesOnlyTheSelectedRows() {
    logIn("admin");
    TfArc* frame = openFrame();
    select(frame, {4, 6}, Current);
    QCOMPARE(frame->model().dataSet()->fieldByName("id_Oper")->value().toInt(), Current);
    MessageScript boxes;
    boxes.answer(MessageButton::Yes);
    frame->actions().ADelSel->trigger();
    QCOMPARE(boxes.pending(), 0);
    QCOMPARE(serverState({4, 6, Current}), QString("DD-"));
    QCOMPARE(localState(frame, {4, 6, Current}), QString("DD-"));
}

// Catches taking rows someone else handles and releasing someone else's rows.
void tst_ArcActions::checkerOfSelectedRows() {
    m_case->server->execute("UPDATE op_Oper2 SET id_UserChecker = 1 WHERE id_Oper = 6");
    m_case->server->execute("UPDATE op_Oper2 SET id_UserChecker = 2 WHERE id_Oper = 7");
    logIn("user");
    TfArc* frame = openFrame();
    const auto checkers = [this] {
        return m_case->server
            ->scalar("SELECT group_concat(id_Oper || ':' || COALESCE(id_UserChecker, 0), ' ') FROM "
                     "(SELECT * FROM op_Oper2 WHERE id_Oper IN (4, 6, 7) ORDER BY id_Oper)")
            .toString();
    };
    select(frame, {4, 6}, 4);
    frame->operActions().setChecker(Value(server::DemoSeed::PlainUserId));
    QCOMPARE(checkers(), QString("4:2 6:1 7:2"));
    select(frame, {4, 6, 7}, 4);
    frame->operActions().setChecker(Value());
    QCOMPARE(checkers(), QString("4:0 6:1 7:0"));
    // The current row alone, handled by someone else: the server refuses and the user is told.
    test::child<DataGrid>(frame, "RxDBGrid1")->clearSelection();
    QVERIFY(frame->model().dataSet()->locate("id_Oper", Value(6)));
    QVERIFY_THROWS_EXCEPTION(Error, frame->operActions().setChecker(Value()));
    QCOMPARE(checkers(), QString("4:0 6:1 7:0"));
}

void tst_ArcActions::errorMark_data() {
    QTest::addColumn<bool>("mark");
    QTest::addColumn<QList<int>>("withdrawn");
    QTest::addColumn<qint64>("state");    // OperState of operation 4 after
    QTest::addColumn<QString>("failure"); // the box after a refusal; empty: none
    QTest::newRow("mark") << true << QList<int>{} << -1ll << "";
    QTest::newRow("mark without the visa right") << true << QList<int>{16} << 0ll << OperTexts::TxtMarkFailed;
    QTest::newRow("clear") << false << QList<int>{} << 0ll << "";
    QTest::newRow("clear without the visa right") << false << QList<int>{16} << -1ll << T::TxtUnmarkFailed;
}

// Catches a mark that the server refused shown as done, and a mark stored without the visa right.
void tst_ArcActions::errorMark() {
    QFETCH(bool, mark);
    QFETCH(QList<int>, withdrawn);
    QFETCH(qint64, state);
    QFETCH(QString, failure);
    if (!mark)
        m_case->server->execute("UPDATE op_Oper2 SET OperState = -1 WHERE id_Oper = 4");
    for (int func : withdrawn)
        m_case->server->execute("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = ?", {func});
    logIn("user");
    TfArc* frame = openFrame();
    QVERIFY(frame->model().dataSet()->locate("id_Oper", Value(4)));
    // Hidden unless a host shows them.
    QAction* action = mark ? frame->actions().aSetError : frame->actions().aUnSetError;
    action->setVisible(true);
    QVERIFY(action->isEnabled());
    MessageScript boxes;
    boxes.answer(MessageButton::Yes);
    if (!failure.isEmpty())
        boxes.answer(MessageButton::Yes);
    action->trigger();
    QCOMPARE(boxes.pending(), 0);
    QCOMPARE(m_case->server->scalar("SELECT OperState FROM op_Oper2 WHERE id_Oper = 4").toInt(), state);
    QCOMPARE(boxes.log().size(), failure.isEmpty() ? 1 : 2);
    if (!failure.isEmpty())
        QCOMPARE(boxes.texts().last(), failure);
    QCOMPARE(frame->model().dataSet()->fieldByName("OperState")->value().toInt(), state);
}

// Catches a move that takes a closed day's row, and one that loses the time of day.
void tst_ArcActions::moveThreeOperationsInOneTransaction() {
    logIn("admin");
    TfArc* frame = openFrame();
    select(frame, {3, 4, 6, 7}, 3);
    const qint64 day = 86400000;
    const qint64 blockedBefore = dateOf(3);
    QList<qint64> timeOfDay;
    for (qint64 oper : {4, 6, 7})
        timeOfDay.append(dateOf(oper) % day);
    MessageScript boxes;
    boxes.answer(MessageButton::Yes);
    ModalScript dialogs;
    dialogs.add([](QDialog& d) {
        auto* repl = qobject_cast<TOperRepl*>(&d);
        QVERIFY(repl);
        test::child<QDateEdit>(repl, "DateEdit1")->setDate(QDate(2024, 3, 1));
        test::child<QPushButton>(repl, "btnOpenDay")->click();
    });
    frame->actions().aShowOperRepl->trigger();
    QCOMPARE(dialogs.pending(), 0);
    QCOMPARE(boxes.pending(), 0);
    const qint64 target = DateTime::fromDate(2024, 3, 1).ms;
    int i = 0;
    for (qint64 oper : {4, 6, 7})
        QCOMPARE(dateOf(oper), target + timeOfDay[i++]);
    QCOMPARE(dateOf(3), blockedBefore);
    QVERIFY(test::child<DataGrid>(frame, "RxDBGrid1")->selectedRows().isEmpty());
}

void tst_ArcActions::moveRefused_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<qint64>("deleted"); // an operation deleted elsewhere after the rows were read
    QTest::addColumn<QString>("message");
    QTest::newRow("into the closed day") << QDate(2024, 2, 1) << 0ll << T::TxtReplRefused;
    QTest::newRow("the second of three deleted meanwhile") << QDate(2024, 3, 1) << 6ll << T::TxtReplRefused;
    QTest::newRow("no date chosen") << QDate() << 0ll << T::TxtReplNoDate;
}

// Catches a partial move: one refusal leaves every operation where it was and the dialog open.
void tst_ArcActions::moveRefused() {
    QFETCH(QDate, date);
    QFETCH(qint64, deleted);
    QFETCH(QString, message);
    logIn("admin");
    TfArc* frame = openFrame();
    select(frame, {4, 6, 7}, 4);
    if (deleted)
        m_case->server->execute("UPDATE op_Oper2 SET Deleted = 1 WHERE id_Oper = ?", {deleted});
    QList<qint64> before;
    for (qint64 oper : {4, 6, 7})
        before.append(dateOf(oper));
    MessageScript boxes;
    boxes.answer(MessageButton::Yes).answer(MessageButton::Ok);
    ModalScript dialogs;
    dialogs.add([date](QDialog& d) {
        auto* repl = qobject_cast<TOperRepl*>(&d);
        QVERIFY(repl);
        if (date.isValid())
            test::child<QDateEdit>(repl, "DateEdit1")->setDate(date);
        test::child<QPushButton>(repl, "btnOpenDay")->click();
        QVERIFY(d.isVisible());
        d.reject();
    });
    frame->actions().aShowOperRepl->trigger();
    QCOMPARE(dialogs.pending(), 0);
    QCOMPARE(boxes.pending(), 0);
    QVERIFY(boxes.texts().join('|').contains(message));
    QList<qint64> after;
    for (qint64 oper : {4, 6, 7})
        after.append(dateOf(oper));
    QCOMPARE(after, before);
    QCOMPARE(test::child<DataGrid>(frame, "RxDBGrid1")->selectedRows().size(), 3);
}

// Catches the move's date field cutting a typed date to its digits ("17122026", then «Выберите дату
// переноса.») and its calendar opening at its lowest date, January 1900, instead of at the operation's day.
void tst_ArcActions::moveDateIsTypedFromTheOperationsDay() {
    logIn("admin");
    TfArc* frame = openFrame();
    select(frame, {6, 7}, 7);
    const QDate day = DateTime{dateOf(6)}.toQDateTime().date();
    const qint64 timeOfDay = dateOf(6) % 86400000;
    MessageScript boxes;
    boxes.answer(MessageButton::Yes);
    ModalScript dialogs;
    dialogs.add([day](QDialog& d) {
        auto* repl = qobject_cast<TOperRepl*>(&d);
        QVERIFY(repl);
        auto* edit = test::child<QDateEdit>(repl, "DateEdit1");
        QCOMPARE(edit->text().trimmed(), QString()); // empty at the start
        QVERIFY(!repl->chosenDate().isValid());
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
        QCalendarWidget* calendar = edit->calendarWidget();
        QTRY_VERIFY(calendar->isVisible());
        QCOMPARE(QDate(calendar->yearShown(), calendar->monthShown(), 1), QDate(day.year(), day.month(), 1));
        calendar->window()->hide();
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("01.03.2024"));
        QCOMPARE(edit->text(), QStringLiteral("01.03.2024"));
        QCOMPARE(repl->chosenDate(), QDate(2024, 3, 1));
        test::child<QPushButton>(repl, "btnOpenDay")->click();
    });
    frame->actions().aShowOperRepl->trigger();
    QCOMPARE(dialogs.pending(), 0);
    QCOMPARE(boxes.pending(), 0);
    QCOMPARE(dateOf(6), DateTime::fromDate(2024, 3, 1).ms + timeOfDay);
}

// Catches the row rules reaching a command they do not decide on: on a row and on another one the frame's own
// commands keep the state the frame gave them.
void tst_ArcActions::rulesLeaveTheFrameCommandsAlone() {
    logIn("admin");
    TfArc* frame = openFrame();
    ClientDataSet& ds = *frame->model().dataSet();
    const bool import = frame->actions().aImport->isEnabled();
    for (qint64 id : {qint64(Current), qint64(5)}) {
        QVERIFY(ds.locate("id_Oper", Value(id)));
        QVERIFY(frame->actions().aSettings->isEnabled());
        QCOMPARE(frame->actions().aImport->isEnabled(), import);
    }
}

// Catches the transfer wizard missing from the archive, offered on a row of money like the other wizards'
// commands are not, and an archive left with the wizard's window unopened.
void tst_ArcActions::transferWizardOpensFromTheArchive() {
    RegisterMoneyWizards();
    logIn("admin");
    TfArc* frame = openFrame();
    QAction* transfer = frame->actions().aReplaceWare;
    QVERIFY(transfer);
    ClientDataSet& ds = *frame->model().dataSet();
    QVERIFY(ds.locate("id_Oper", Value(Current))); // a payment
    QVERIFY(!transfer->isEnabled());
    QVERIFY(ds.locate("id_Oper", Value(5))); // a sale
    QVERIFY(transfer->isEnabled());
    transfer->trigger();
    TWizReplaceWare* wizard = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<TWizReplaceWare*>(w); found && found->isVisible())
            wizard = found;
    QVERIFY(wizard);
    QVERIFY(wizard->model().chosen.isEmpty());
    wizard->close(); // nothing chosen: no question
    QVERIFY(!wizard->isVisible());
}

// The documents menu hands the current row's operation to the cash receipt order's opener, and
// "Список документов по операции" to the list's with no business; both stay off while unset.
void tst_ArcActions::documentItemsOpenForTheRow() {
    logIn("admin");
    TDocPrintParams doc;
    int docCalls = 0;
    QList<Value> listed;
    Openers& o = Openers::get();
    o.ShowPayInForOper.set(
        [&](QWidget*, const TDocPrintParams& p, ClientDataSet* header, ClientDataSet* lines) {
            doc = p;
            ++docCalls;
            QVERIFY(!header && !lines);
        });
    o.OpenDocList.set([&](const Value& oper, const Value& business) { listed << oper << business; });
    const auto unset = qScopeGuard([&o] {
        o.ShowPayInForOper.reset();
        o.OpenDocList.reset();
    });
    TfArc* frame = openFrame();
    auto* payIn = frame->findChild<QAction*>("aDoc_ShowPayIn");
    auto* list = frame->findChild<QAction*>("aShowDocList");
    QVERIFY(payIn && list);
    QVERIFY(frame->model().dataSet()->locate("id_Oper", Value(5)));
    QVERIFY(payIn->isEnabled());
    QVERIFY(list->isEnabled());
    payIn->trigger();
    QCOMPARE(docCalls, 1);
    QCOMPARE(doc.id_Oper, 5);
    QCOMPARE(doc.id_Doc, -1);
    list->trigger();
    QCOMPARE(listed, (QList<Value>{Value(5), Value()}));

    o.OpenDocList.reset();
    QVERIFY(frame->model().dataSet()->locate("id_Oper", Value(Current)));
    QVERIFY(!list->isEnabled());
}

RAVEL_TEST_MAIN(tst_ArcActions)

} // namespace tst_arcactions

#include "tst_arcactions.moc"
