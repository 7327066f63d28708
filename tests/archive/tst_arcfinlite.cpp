/*
 * Runs the actions of a TfArcLite against a real test server and compares three things: the
 * message boxes shown, the values stored in op_Oper2 and the values the frame displays. A test
 * first prepares checkers, marks and rights by SQL, then logs in, opens the frame and selects
 * rows, in that order, because the frame loads its rows when it is opened. ClientCase owns the
 * server and the host window the frame lives in. MessageScript supplies the answers to questions
 * and logs the boxes. The last test reads the sums windows opened from the frame.
 */
#include "archive/frame/ArcLiteActions.h"
#include "archive/TArcSumm.h"
#include "archive/frame/TfArcLite.h"
#include "archive/model/ArcActionTexts.h"
#include "core/TDM.h"
#include "operations/model/OperTexts.h"
#include "platform/data/Error.h"
#include "platform/data/Field.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/archive/ArcFrameHost.h"
#include "tests/support/ClientCase.h"
#include "tests/support/TestMain.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>
#include <optional>

namespace tst_arcfinlite {

using namespace ravel;
namespace T = ArcActionTexts;

// The light archive frame's actions on the server, in a host window over the demo operations of the trade
// business (1 to 9, February 2024: 4, 6 and 7 unvisaed payments, 5 a sale visaed by the administrator, 9 an
// empty operation). user/user (id 2) holds the kind rights 1 and 2 and the visa rights 16 and 18.

constexpr qint64 Admin = 1;
// The user the tests log in as with "user"; Admin is the other person whose rows must be left
// alone.
constexpr qint64 User = server::DemoSeed::PlainUserId;

using Checkers = QMap<qint64, qint64>; // operation -> checker (0: none)

// enablingRules collects the enabled names in this order and compares them as joined text, so the
// lists in its data rows must keep the same order.
const QStringList Watched{"aGetMi",      "aCancelSeted", "aUnSetUser", "aSetError",
                          "aUnSetError", "aDelete",      "aUnViza"};

class tst_ArcFinLite : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void enablingRules_data();
    void enablingRules();
    void checkerActions_data();
    void checkerActions();
    void releasingAnotherUsersRowIsRefused();
    void visaAndMarks_data();
    void visaAndMarks();
    void sumsOfTheShownRows();

private:
    void logIn(const QString& login);
    TfArcLite* openFrame();
    void select(TfArcLite* frame, const QList<qint64>& opers, qint64 current);
    void setCheckers(const Checkers& checkers);
    Checkers serverCheckers(const QList<qint64>& opers) const;
    Value localValue(TfArcLite* frame, qint64 oper, const char* field) const;

    std::unique_ptr<QTemporaryDir> m_store;
    // Optional so that init can build a fresh case for each test and cleanup can end it. Declared
    // after m_store, it is also destroyed before the directory.
    std::optional<test::ClientCase> m_case;
};

void tst_ArcFinLite::init() {
    m_store = std::make_unique<QTemporaryDir>();
    // Set before the case is built, so that settings read or written from then on use the
    // temporary directory.
    UserStore::setCurrentDirectory(m_store->path());
    m_case.emplace();
}

void tst_ArcFinLite::cleanup() {
    // The sums windows are top-level and do not go with the host, so they are deleted here, before
    // the case they were opened under ends. topLevelWidgets() returns a list of its own, which the
    // deletions do not alter.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TArcSumm*>(w))
            delete w;
    m_case.reset();
}

void tst_ArcFinLite::logIn(const QString& login) {
    QVERIFY(m_case->logIn(login));
}

// Parents the frame to the case's host, so it is destroyed with the host. The period covers the
// whole of 2024, which takes in the demo operations of February. Changes made by SQL after this
// call are not in the loaded rows.
TfArcLite* tst_ArcFinLite::openFrame() {
    auto* frame = new TfArcLite(m_case->host.get());
    auto* layout = new QVBoxLayout(m_case->host.get());
    layout->addWidget(frame);
    m_case->host->resize(1000, 500);
    m_case->host->show();
    TBlnDetailData d;
    InitBlnDetailData(d);
    d.id_business = Value(server::DemoSeed::TradeBusinessId);
    d.DateFrom = Value(DateTime::fromDate(2024, 1, 1));
    d.DateTo = Value(DateTime::fromDate(2024, 12, 31));
    frame->LoadBlnDetail(d);
    return frame;
}

// An empty opers list means no selection, leaving only the current row. UpdateActions is called
// directly so that the enabled states fit the new rows before a test reads them.
void tst_ArcFinLite::select(TfArcLite* frame, const QList<qint64>& opers, qint64 current) {
    test::selectOperations(frame, opers, current);
    frame->UpdateActions();
}

void tst_ArcFinLite::setCheckers(const Checkers& checkers) {
    // A checker of 0 is stored as NULL, the reverse of what serverCheckers does when it reads. The
    // UPDATE goes straight to the server and so can give a row to a user who is not logged in.
    for (auto it = checkers.begin(); it != checkers.end(); ++it)
        m_case->server->execute("UPDATE op_Oper2 SET id_UserChecker = ? WHERE id_Oper = ?",
                                {it.value() ? Value(it.value()) : Value(), it.key()});
}

Checkers tst_ArcFinLite::serverCheckers(const QList<qint64>& opers) const {
    Checkers out;
    for (qint64 oper : opers)
        out[oper] = m_case->server
                        ->scalar("SELECT COALESCE(id_UserChecker, 0) FROM op_Oper2 WHERE id_Oper = ?", {oper})
                        .toInt();
    return out;
}

// Reads what the frame shows, without asking the server. A null result can mean an empty field or
// an operation that is not among the visible rows.
Value tst_ArcFinLite::localValue(TfArcLite* frame, qint64 oper, const char* field) const {
    const ClientDataSet& ds = *frame->model().dataSet();
    for (int r = 0; r < ds.visibleRowCount(); ++r)
        if (ds.valueAt(r, ds.fieldIndex("id_Oper")).toInt() == oper)
            return ds.valueAt(r, ds.fieldIndex(QString::fromLatin1(field)));
    return Value();
}

void tst_ArcFinLite::enablingRules_data() {
    QTest::addColumn<qint64>("oper");
    QTest::addColumn<qint64>("checker");
    QTest::addColumn<QList<qint64>>("selected");
    QTest::addColumn<QStringList>("enabled");
    // The ll suffix matters: QTest requires the type of a value to match its qint64 column, and a
    // plain 4 would be an int.
    QTest::newRow("free payment") << 4ll << 0ll << QList<qint64>{}
                                  << QStringList{"aGetMi", "aDelete", "aUnViza"};
    QTest::newRow("payment taken by the user")
        << 4ll << User << QList<qint64>{}
        << QStringList{"aCancelSeted", "aUnSetUser", "aSetError", "aDelete", "aUnViza"};
    // aUnSetUser is offered even on another user's row; the refusal comes only when it is carried
    // out, as releasingAnotherUsersRowIsRefused checks. Actions on the user's own processing, such
    // as aCancelSeted and aSetError, stay disabled.
    QTest::newRow("payment taken by another user")
        << 4ll << Admin << QList<qint64>{} << QStringList{"aUnSetUser", "aDelete", "aUnViza"};
    QTest::newRow("visaed sale taken by the user")
        << 5ll << User << QList<qint64>{} << QStringList{"aUnViza"};
    QTest::newRow("free empty operation")
        << 9ll << 0ll << QList<qint64>{} << QStringList{"aDelete", "aUnViza"};
    // The same payment 4, taken by the same user, has five actions enabled when nothing is
    // selected. With 4 and 6 selected none of the watched ones remains.
    QTest::newRow("taken payment among two selected") << 4ll << User << QList<qint64>{4, 6} << QStringList{};
}

// Catches an action offered on a row it must not touch: another user's processing, a visaed row, a kind the
// processing does not take, or a single-row action over a selection.
void tst_ArcFinLite::enablingRules() {
    QFETCH(qint64, oper);
    QFETCH(qint64, checker);
    QFETCH(QList<qint64>, selected);
    QFETCH(QStringList, enabled);
    setCheckers({{oper, checker}});
    logIn("user");
    TfArcLite* frame = openFrame();
    // Hidden actions read as disabled: shown as a host would show them.
    for (const QString& name : Watched)
        ravel::test::actionOf(*frame, qPrintable(name))->setVisible(true);
    select(frame, selected, oper);
    QStringList actual;
    for (const QString& name : Watched)
        if (ravel::test::actionOf(*frame, qPrintable(name))->isEnabled())
            actual << name;
    QCOMPARE(actual.join(" "), enabled.join(" "));
}

// "before" names only the operations to be given a checker; the others start without one. "after"
// must list 4, 6 and 7 in full, because the whole map read from the server is compared with it.
void tst_ArcFinLite::checkerActions_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<Checkers>("before");
    QTest::addColumn<QList<qint64>>("selected");
    QTest::addColumn<qint64>("current");
    QTest::addColumn<Checkers>("after");
    QTest::newRow("take the current row")
        << "aGetMi" << Checkers{} << QList<qint64>{} << 4ll << Checkers{{4, User}, {6, 0}, {7, 0}};
    // Operation 6 belongs to the administrator and is skipped, while 4 and 7 on either side of it
    // are taken: one foreign row does not stop the rest.
    QTest::newRow("take three rows, one handled by another")
        << "aGetMi" << Checkers{{6, Admin}} << QList<qint64>{4, 6, 7} << 4ll
        << Checkers{{4, User}, {6, Admin}, {7, User}};
    // Operation 7 is the user's too, but it is not the current row and keeps its checker.
    QTest::newRow("give up the own current row")
        << "aCancelSeted" << Checkers{{4, User}, {7, User}} << QList<qint64>{} << 4ll
        << Checkers{{4, 0}, {6, 0}, {7, User}};
    QTest::newRow("release the own selected row")
        << "aUnSetUser" << Checkers{{4, User}, {6, Admin}} << QList<qint64>{4} << 4ll
        << Checkers{{4, 0}, {6, Admin}, {7, 0}};
}

// Catches taking a row someone else handles, releasing more than the rows meant, and a frame that does not
// show what the server now holds.
void tst_ArcFinLite::checkerActions() {
    QFETCH(QString, action);
    QFETCH(Checkers, before);
    QFETCH(QList<qint64>, selected);
    QFETCH(qint64, current);
    QFETCH(Checkers, after);
    setCheckers(before);
    logIn("user");
    TfArcLite* frame = openFrame();
    select(frame, selected, current);
    QAction* a = ravel::test::actionOf(*frame, qPrintable(action));
    a->setVisible(true);
    QVERIFY(a->isEnabled());
    MessageScript boxes;
    a->trigger();
    // No box is expected, not even when a row handled by another was passed over.
    QCOMPARE(boxes.log().size(), 0);
    QCOMPARE(serverCheckers({4, 6, 7}), after);
    // The frame's rows must agree with the server without being reopened, including the rows the
    // action left alone.
    for (auto it = after.begin(); it != after.end(); ++it)
        QCOMPARE(localValue(frame, it.key(), "id_UserChecker").toInt(), it.value());
}

// Catches a refusal passed over in silence and a user releasing another user's processing.
void tst_ArcFinLite::releasingAnotherUsersRowIsRefused() {
    setCheckers({{4, User}, {6, Admin}});
    logIn("user");
    TfArcLite* frame = openFrame();
    frame->actions().aUnSetUser->setVisible(true);
    select(frame, {}, 6);
    QVERIFY(frame->actions().aUnSetUser->isEnabled());
    try {
        // A null checker means release. The method is called directly rather than through the
        // action, so the test itself can catch the Error. QFAIL is reached only if nothing was
        // thrown.
        frame->serverActions().SetChecker(Value());
        QFAIL("the refusal was not raised");
    } catch (const Error& e) {
        QCOMPARE(e.message(), T::TxtCheckerFailed);
    }
    QCOMPARE(serverCheckers({4, 6}), (Checkers{{4, User}, {6, Admin}}));
    // Two selected rows, one the user's own: that one is released, the other is not even asked.
    select(frame, {4, 6}, 6);
    // The current row is again the administrator's 6, but this time no error is expected: the
    // selection decides, and it holds a row the user may release.
    frame->serverActions().SetChecker(Value());
    QCOMPARE(serverCheckers({4, 6}), (Checkers{{4, 0}, {6, Admin}}));
}

// "question" is the text of the first box and "failure" that of the second. "changed" tells
// whether the stored field must differ from its value just before the action, so a No and a
// refusal both expect false.
void tst_ArcFinLite::visaAndMarks_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("visaRight");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("failure"); // the box after a refusal; empty: none
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("changed");
    QTest::newRow("visa") << "aSetViza" << true << true << T::TxtAskVisaOne << ""
                          << "CheckDate" << true;
    QTest::newRow("visa answered No") << "aSetViza" << true << false << T::TxtAskVisaOne << ""
                                      << "CheckDate" << false;
    QTest::newRow("visa without the visa right") << "aSetViza" << false << true << T::TxtAskVisaOne
                                                 << OperTexts::TxtVisaFailed << "CheckDate" << false;
    QTest::newRow("mark") << "aSetError" << true << true << T::TxtAskMark << ""
                          << "OperState" << true;
    QTest::newRow("mark without the visa right")
        << "aSetError" << false << true << T::TxtAskMark << OperTexts::TxtMarkFailed << "OperState" << false;
    QTest::newRow("clear the mark") << "aUnSetError" << true << true << T::TxtAskUnmark << ""
                                    << "OperState" << true;
    QTest::newRow("clear the mark without the visa right")
        << "aUnSetError" << false << true << T::TxtAskUnmark << T::TxtUnmarkFailed << "OperState" << false;
}

// Catches a change the server refused shown as done, a change made after No, and a frame left showing the
// row as it was.
void tst_ArcFinLite::visaAndMarks() {
    QFETCH(QString, action);
    QFETCH(bool, visaRight);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    QFETCH(QString, failure);
    QFETCH(QString, field);
    QFETCH(bool, changed);
    // The payment must be the user's own: enablingRules shows aSetError disabled on a free one.
    setCheckers({{4, User}});
    // A mark is set beforehand, so that clearing it has something to change. This has to happen
    // before the frame loads its rows.
    if (action == "aUnSetError")
        m_case->server->execute("UPDATE op_Oper2 SET OperState = -1 WHERE id_Oper = 4");
    // The right is taken away before the login. The action is still expected to be enabled, so the
    // missing right shows only as a refusal after the question was answered with Yes.
    if (!visaRight)
        m_case->server->execute("DELETE FROM Usr_GroupRight WHERE id_Group = 2 AND id_Func = 16");
    logIn("user");
    TfArcLite* frame = openFrame();
    select(frame, {}, 4);
    // A column name cannot be a bound parameter, so it is put into the text; it comes from the
    // data rows above.
    const QString read = QString("SELECT %1 FROM op_Oper2 WHERE id_Oper = 4").arg(field);
    // Read after the preparation, so the mark set for aUnSetError does not count as a change.
    const Value before = m_case->server->scalar(read);
    QAction* a = ravel::test::actionOf(*frame, qPrintable(action));
    a->setVisible(true);
    QVERIFY(a->isEnabled());
    MessageScript boxes;
    boxes.answer(yes ? MessageButton::Yes : MessageButton::No);
    // A refusal brings a second box, which needs an answer of its own. The zero pending answers
    // checked below prove that no expected box was left out.
    if (!failure.isEmpty())
        boxes.answer(MessageButton::Yes);
    a->trigger();
    QCOMPARE(boxes.pending(), 0);
    QCOMPARE(boxes.log().first().text, question);
    QCOMPARE(boxes.log().size(), failure.isEmpty() ? 1 : 2);
    if (!failure.isEmpty())
        QCOMPARE(boxes.log().last().text, failure);
    const Value stored = m_case->server->scalar(read);
    QCOMPARE(stored != before, changed);
    // The frame was read again: its row shows what the server holds.
    const Value local = localValue(frame, 4, qPrintable(field));
    // For CheckDate only being empty or filled is compared; for OperState the value itself is
    // compared as well.
    QCOMPARE(local.isNull(), stored.isNull());
    if (field == "OperState")
        QCOMPARE(local.toInt(), stored.toInt());
}

// Catches sums taken over other rows than those the frame shows.
void tst_ArcFinLite::sumsOfTheShownRows() {
    logIn("admin");
    TfArcLite* frame = openFrame();
    // Finds the window opened by the trigger as the TArcSumm that was not among the top-level
    // widgets before. The first window stays open during the second call, so searching by type
    // alone could return it again. Null means that no new window appeared.
    const auto openSums = [frame]() -> TArcSumm* {
        const QList<QWidget*> before = QApplication::topLevelWidgets();
        frame->actions().Action1->trigger();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<TArcSumm*>(w); s && !before.contains(w))
                return s;
        return nullptr;
    };
    TArcSumm* all = openSums();
    QVERIFY(all);
    QCOMPARE(all->windowTitle(), QString("Суммы операций"));
    // Both kinds of sums must be present at first, or their absence or equal number later would
    // prove nothing.
    QVERIFY(!all->lite().wareAmounts().isEmpty());
    QVERIFY(!all->lite().sums(ArcSummLiteModel::Finance).isEmpty());
    // With miWH unchecked the ware operations leave the frame, and a window opened after that must
    // sum only what remains.
    frame->actions().miWH->setChecked(false);
    TArcSumm* noWares = openSums();
    QVERIFY(noWares);
    QVERIFY(noWares->lite().wareAmounts().isEmpty());
    // The number of finance sums is compared with that of the first window, to show that only the
    // ware part fell away.
    QCOMPARE(noWares->lite().sums(ArcSummLiteModel::Finance).size(),
             all->lite().sums(ArcSummLiteModel::Finance).size());
}

RAVEL_TEST_MAIN(tst_ArcFinLite)

} // namespace tst_arcfinlite

#include "tst_arcfinlite.moc"
