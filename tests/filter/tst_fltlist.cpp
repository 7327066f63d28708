/*
 * Qt Test cases drive the list window through its own actions, messages and grid, then check the
 * rows shown and, after a delete, the server's table too. Around each case init builds a new
 * server and TDM and logs in, and cleanup takes them down again, window first. Cases store rows
 * with saveFilter, which bypasses the window, so an open list shows a later save only once it is
 * told or reads again. The window is reached through the shared TFltList::Instance().
 */
#include "common/Names.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/mainwindow/TMainForm.h"
#include "filter/FilterOpeners.h"
#include "filter/TFltList.h"
#include "filter/TUFForm.h"
#include "filter/TfFltList.h"
#include "filter/model/UFFilterList.h"
#include "filter/model/UFFormModel.h"
#include "filter/model/UFSavedFilter.h"
#include "filter/model/UniverseFilterUnit2.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/grid/DataGridHeader.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/WindowMessage.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/filter/UFFormCase.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace tst_fltlist {

using namespace ravel;
using server::DemoSeed;
using test::child;

// The saved-filter list window offscreen against the test server: what it lists, its commands, the name
// filter, the delete with its question, and the filter window's notice after a save.

constexpr int Univ = 1;
constexpr int RelOper = 1;
constexpr int PSumm = 10;

// Types as the keyboard does, letter by letter (QTest::keyClicks knows Latin letters only).
void typeText(QWidget* widget, const QString& text) {
    // The character travels as the event's text, which is what a line edit inserts, so the key
    // code can stay Key_unknown. Handlers of text changes run once per letter, as with real
    // typing.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// QtTest runs the private slots in declaration order, with init and cleanup around each one and
// around each data row.
class tst_FltList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void showsOneWindowWithTheUsersFilters();
    void commandsFollowTheRows();
    void commandsAskForTheFilterWindow();
    void nameFilterIsUpperCase();
    // The _data suffix ties this slot to deleteAsksAndReloads: it supplies the rows and is not run
    // as a test itself.
    void deleteAsksAndReloads_data();
    void deleteAsksAndReloads();
    void refusedDeleteIsSaid();
    void savedNoticeReloadsAtTheFilter();
    void mainWindowOpensTheList();
    void gridLayoutIsKept();

private:
    qint64 saveFilter(const QString& name);
    TfFltList* openList();
    QString currentName() const;

    std::unique_ptr<test::TestServer> m_server;
    // Declared after m_server, so it is also destroyed before the server it is logged in to.
    std::unique_ptr<TDM> m_dm;
    // One directory serves the whole run, so settings stored there by one case are still there for
    // the next. gridLayoutIsKept comes last, and its changed layout meets no later case in a full
    // run.
    QTemporaryDir m_store;
};

void tst_FltList::init() {
    QVERIFY(m_store.isValid());
    // Set before any window exists, so that windows work with the temporary directory and not the
    // user's own settings.
    UserStore::setCurrentDirectory(m_store.path());
    m_server = std::make_unique<test::TestServer>();
    m_dm = std::make_unique<TDM>();
    QVERIFY(test::logIn(*m_dm, *m_server, "admin", "admin"));
    QVERIFY(test::logInFilter(*m_dm, *m_server, "admin", "admin"));
}

void tst_FltList::cleanup() {
    // Deleting null does nothing, so this also suits a case that has already deleted its window.
    // The window must go while the TDM behind its list is still alive.
    delete TFltList::Instance();
    m_dm.reset();
    m_server.reset();
}

// Stores a filter with a single condition for the user logged in by init and returns its id, or -1
// if the condition or the save is refused. Cases that ignore the result notice a failure through
// their row counts.
qint64 tst_FltList::saveFilter(const QString& name) {
    UFFilterState f(m_dm->rsFlt, Univ);
    f.BusinessID = DemoSeed::TradeBusinessId;
    if (!AddCondition(*f.General, Value(PSumm), Value(), Value(RelOper), condcode::GreaterOrEqual, "100", {}))
        return -1;
    if (SaveFilterOnServer(f, name) != UFSaveResult::Saved)
        return -1;
    // Read only after the save: an unsaved filter has the id -1, and the save puts the server's id
    // into the state.
    return f.FilterID;
}

// Returns null if no window came up. With a window already open it returns the frame of that same
// window.
TfFltList* tst_FltList::openList() {
    ShowFltList({});
    return TFltList::Instance() ? TFltList::Instance()->frame() : nullptr;
}

// Needs an open window, as Instance() is not checked here. An empty list gives an empty string.
QString tst_FltList::currentName() const {
    UFFilterList* list = TFltList::Instance()->frame()->list();
    return list->HasRows() ? list->DataSet().fieldByName("Name")->asString() : QString();
}

void tst_FltList::showsOneWindowWithTheUsersFilters() {
    saveFilter("Альфа");
    saveFilter("Бета");
    // Another user's filter is not listed.
    SocketConnection other{QString(names::FilterObject)};
    // The second user needs a connection of his own, because m_dm is logged in as admin.
    m_server->configure(other);
    other.setTransactionMethods({names::method::BeginTrans},
                                {names::method::CommitTrans, names::method::RollbackTrans});
    other.open();
    QCOMPARE(other.call(names::method::DoLogin, {"user", "user"}).toInt(), qint64(1));
    UFFilterState theirs(&other, Univ);
    theirs.BusinessID = DemoSeed::TradeBusinessId;
    QVERIFY(AddCondition(*theirs.General, Value(PSumm), Value(), Value(RelOper), condcode::Less, "5", {}));
    QCOMPARE(SaveFilterOnServer(theirs, "Чужой"), UFSaveResult::Saved);

    TfFltList* frame = openList();
    QVERIFY(frame);
    TFltList* window = TFltList::Instance();
    QCOMPARE(window->windowTitle(), QStringLiteral("Фильтры"));
    // Three filters are on the server by now; the count of 2 shows that the other user's is left
    // out.
    QCOMPARE(frame->list()->DataSet().recordCount(), 2);
    auto* grid = child<DataGrid>(*frame, "RxDBGrid1");
    QCOMPARE(grid->view()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Фильтр"));
    QCOMPARE(grid->view()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Бизнес"));
    QCOMPARE(grid->view()->model()->headerData(2, Qt::Horizontal).toString(),
             QStringLiteral("Дата создания/изменения"));
    // The date column is not narrower than its title.
    const QFontMetrics titleFont(grid->view()->horizontalHeader()->font());
    QVERIFY(grid->columnWidth(2) >= titleFont.horizontalAdvance(QStringLiteral("Дата создания/изменения")));
    const QString modified = grid->view()->model()->index(0, 2).data().toString();
    // Day and month take two digits, the year four, and the time stops at minutes.
    QVERIFY2(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$").match(modified).hasMatch(),
             qPrintable(modified));

    // A second call brings the same window back.
    ShowFltList({});
    QCOMPARE(TFltList::Instance(), window);
}

void tst_FltList::commandsFollowTheRows() {
    TfFltList* frame = openList();
    const TfFltList::Actions& a = frame->actions();
    QVERIFY(a.aAdd->isEnabled() && a.aRefresh->isEnabled());
    QVERIFY(!a.aEdit->isEnabled() && !a.aDel->isEnabled() && !a.aCopy->isEnabled());
    const qint64 id = saveFilter("Альфа");
    // Sent, not posted: the list has handled the message when the call returns, so the next line
    // can check the actions at once.
    sendWindowMessage(frame, WM_FLT_SAVED, id);
    QVERIFY(a.aEdit->isEnabled() && a.aDel->isEnabled() && a.aCopy->isEnabled());
    // A name filter that hides every row switches them off again.
    auto* edit = child<QLineEdit>(*frame, "FilterEdit");
    typeText(edit, "zzz");
    QVERIFY(!a.aEdit->isEnabled() && !a.aDel->isEnabled() && !a.aCopy->isEnabled());
}

void tst_FltList::commandsAskForTheFilterWindow() {
    saveFilter("Альфа");
    const qint64 b = saveFilter("Бета");
    TfFltList* frame = openList();
    // Makes the second filter current, so edit and copy have a known row to work on.
    frame->Reload(b);
    // Each command opens a filter window of its own: new, the current filter, a copy saved as new.
    QList<QStringList> asked;
    for (QAction* a : {frame->actions().aAdd, frame->actions().aEdit, frame->actions().aCopy}) {
        // The new window is found by comparing the open windows before and after the trigger.
        const QList<TUFForm*> before = filterwin::openForms();
        a->trigger();
        const QList<TUFForm*> after = filterwin::openForms();
        QCOMPARE(after.size(), before.size() + 1);
        for (TUFForm* f : after)
            if (!before.contains(f))
                asked << QStringList{QString::number(f->model().filter().FilterID), f->windowTitle()};
    }
    // Add and copy both carry -1, the id of a filter not yet saved, but the copy keeps the name of
    // its source.
    QCOMPARE(asked,
             (QList<QStringList>{{"-1", "Создание фильтра"}, {QString::number(b), "Бета"}, {"-1", "Бета"}}));
    // These windows are not covered by cleanup, so they are closed here, while the TDM still
    // exists.
    qDeleteAll(filterwin::openForms());
}

void tst_FltList::nameFilterIsUpperCase() {
    saveFilter("Альфа");
    saveFilter("бета");
    saveFilter("Гамма-Бета");
    TfFltList* frame = openList();
    auto* edit = child<QLineEdit>(*frame, "FilterEdit");
    typeText(edit, "бЕт");
    QCOMPARE(edit->text(), QStringLiteral("БЕТ"));
    // "БЕТ" finds both "бета" and "Гамма-Бета": case is ignored and the match may start anywhere
    // in the name.
    QCOMPARE(frame->list()->DataSet().recordCount(), 2);
    edit->clear();
    typeText(edit, "  ");
    // None of the names holds two spaces, so all three rows showing means that blanks count as no
    // filter.
    QCOMPARE(frame->list()->DataSet().recordCount(), 3);
}

void tst_FltList::deleteAsksAndReloads_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void tst_FltList::deleteAsksAndReloads() {
    QFETCH(bool, yes);
    saveFilter("Альфа");
    const qint64 b = saveFilter("Бета");
    TfFltList* frame = openList();
    frame->Reload(b);
    MessageScript messages;
    // The answer must be queued before the trigger, since the question is asked and answered
    // inside it.
    messages.answer(yes ? MessageButton::Yes : MessageButton::No);
    frame->actions().aDel->trigger();
    QCOMPARE(messages.log().size(), 1);
    const MessageRecord& box = messages.log().first();
    QCOMPARE(box.text, QStringLiteral("Вы действительно хотите удалить фильтр?"));
    QCOMPARE(box.caption, QStringLiteral("Подтвердите удаление"));
    QCOMPARE(box.kind, MessageKind::Confirmation);
    QCOMPARE(box.buttons, MessageButton::Yes | MessageButton::No);
    QCOMPARE(box.defaultButton, MessageButton::No);
    QCOMPARE(frame->list()->DataSet().recordCount(), yes ? 1 : 2);
    // Asks the table directly, so a row merely dropped from the window would not pass as deleted.
    QCOMPARE(m_server->scalar("SELECT COUNT(*) FROM FLT_Filter WHERE id_Filter = ?", {Value(b)}).toInt(),
             qint64(yes ? 0 : 1));
    QCOMPARE(currentName(), yes ? QStringLiteral("Альфа") : QStringLiteral("Бета"));
}

void tst_FltList::refusedDeleteIsSaid() {
    const qint64 a = saveFilter("Альфа");
    TfFltList* frame = openList();
    // Deleted elsewhere meanwhile: the server refuses, the list stays as read.
    QCOMPARE(m_dm->rsFlt->call(names::method::FilterDel, {Value(a)}).toInt(), qint64(1));
    MessageScript messages;
    // Two boxes appear in turn: Yes answers the question, Ok closes the error that follows.
    messages.answer(MessageButton::Yes).answer(MessageButton::Ok);
    frame->actions().aDel->trigger();
    QCOMPARE(messages.texts(), (QStringList{"Вы действительно хотите удалить фильтр?",
                                            "Сервер не удалил фильтр: список остался прежним."}));
    QCOMPARE(messages.log().last().kind, MessageKind::Error);
    QCOMPARE(currentName(), QStringLiteral("Альфа"));
    // Only a fresh read drops the stale row, and with no rows left the delete action goes off.
    frame->actions().aRefresh->trigger();
    QVERIFY(!frame->list()->HasRows());
    QVERIFY(!frame->actions().aDel->isEnabled());
}

void tst_FltList::savedNoticeReloadsAtTheFilter() {
    saveFilter("Альфа");
    TfFltList* frame = openList();
    const qint64 b = saveFilter("Бета");
    // The save alone does not reach the open list: it still shows 1 of the 2 filters.
    QCOMPARE(frame->list()->DataSet().recordCount(), 1);
    // The filter window posts its notice; the list reads again and stands on the filter saved.
    QVERIFY(postWindowMessage(frame, WM_FLT_SAVED, b, 0));
    // A posted message waits in the queue; this delivers it without running an event loop.
    QCoreApplication::sendPostedEvents(frame);
    QCOMPARE(frame->list()->DataSet().recordCount(), 2);
    QCOMPARE(currentName(), QStringLiteral("Бета"));
    // Another window's message does nothing.
    saveFilter("Гамма");
    sendWindowMessage(frame, WM_FLT_SAVED + 1, b, 0);
    // The server holds three filters now, so a reload would have given 3.
    QCOMPARE(frame->list()->DataSet().recordCount(), 2);
}

void tst_FltList::mainWindowOpensTheList() {
    saveFilter("Альфа");
    // The openers are shared by the whole process, so the case starts from an empty set to show
    // that registration is what fills in the command.
    Openers::get().clear();
    QVERIFY(!Openers::get().command(MainCommand::aFltList).isSet());
    RegisterFilterOpeners();
    TMainForm mainForm;
    QAction* action = test::actionOf(mainForm, "aFltList");
    QCOMPARE(action->text(), QStringLiteral("Сохраненные фильтры"));
    QVERIFY(action->isEnabled());
    action->trigger();
    TFltList* window = TFltList::Instance();
    QVERIFY(window);
    QCOMPARE(window->frame()->list()->DataSet().recordCount(), 1);
    // The list hands the filter windows the main window's choice of an object.
    QVERIFY(window->frame()->selectObject());
    action->trigger();
    QCOMPARE(TFltList::Instance(), window);
    // mainForm is a local and dies on return, so the window that uses its object choice goes
    // first.
    delete window;
    Openers::get().clear();
}

void tst_FltList::gridLayoutIsKept() {
    saveFilter("Альфа");
    saveFilter("Бета");
    TfFltList* frame = openList();
    auto* grid = child<DataGrid>(*frame, "RxDBGrid1");
    grid->setColumnWidth(1, 260);
    Q_EMIT grid->header()->titleClicked(0, Qt::NoModifier); // by name, ascending
    Q_EMIT grid->header()->titleClicked(0, Qt::NoModifier); // then descending
    // Sorting need not move the current row, so the check steps to the first one. Descending by
    // name puts "Бета" above "Альфа"; ascending would give "Альфа".
    frame->list()->DataSet().first();
    QCOMPARE(currentName(), QStringLiteral("Бета"));
    delete TFltList::Instance();

    frame = openList();
    // The old grid died with its window, so the pointer has to be fetched again from the new
    // frame.
    grid = child<DataGrid>(*frame, "RxDBGrid1");
    QCOMPARE(grid->view()->columnWidth(1), 260);
    frame->list()->DataSet().first();
    QCOMPARE(currentName(), QStringLiteral("Бета"));
}

// Stands inside the namespace so that the class name resolves. The moc include below is needed
// because a class with Q_OBJECT is defined in a .cpp file.
RAVEL_TEST_MAIN(tst_FltList)

} // namespace tst_fltlist

#include "tst_fltlist.moc"
