/*
 * Checks the main window: which commands and menus a user gets, how commands reach the rest of the
 * program through Openers, and how child windows, status texts, reminders and the stored placement
 * behave. Rights decide whether a command is visible, and a registered opener decides whether a
 * command that needs one is enabled, so tests of rights log in and tests of openers do without a
 * server. Openers, option flags and ini path are shared by the process; init and cleanup reset
 * them around each test. Openers and login have to be in place before the window is built.
 */
#include "common/OutsideKinds.h"
#include "core/Openers.h"
#include "core/TDM.h"
#include "core/WindowMessages.h"
#include "core/mainwindow/AppLook.h"
#include "core/mainwindow/ErrorLog.h"
#include "core/mainwindow/TLogInForm.h"
#include "core/mainwindow/TMainForm.h"
#include "core/mainwindow/TTasks.h"
#include "core/model/OptionFlags.h"
#include "core/model/RegKeyPath.h"
#include "core/qdMyFunc.h"
#include "core/settings/AppSettings.h"
#include "platform/net/SocketConnection.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/DialogService.h"
#include "server/db/Database.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace tst_mainform {

using namespace ravel;

// The main window keeps its child-window area to itself; a test reaches it as any other widget, by name.
QMdiArea* mdiOf(const TMainForm& form) {
    return test::child<QMdiArea>(form, "MDIClient");
}

class tst_MainForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void commandsFollowTheRightsOfEachUser_data();
    void commandsFollowTheRightsOfEachUser();
    void submenusFollowTheirRights();
    void dropDownsRepeatTheMenus();
    void commandsWithoutTheirWindowStayDisabled();
    void startupCheckNamesMissingOpenersOfLinkedSubsystems();
    void everyCommandOfTheWindowHasItsOpenerKey();
    void refreshMessageReachesTheArchive();
    void statusTextGoesIntoItsPanel();
    void closingAsksFirst();
    void reminderListsBusinessesWithoutAnOpenDay();
    void accrualRunsOnceAndTheTimerNeedsItsRight_data();
    void accrualRunsOnceAndTheTimerNeedsItsRight();
    void selectObjectHookPicksByType_data();
    void selectObjectHookPicksByType();
    void windowMenuListsAndArrangesChildren();
    void openersShowChildrenThroughTheMainWindow();
    void arrangingElevenChildrenKeepsThemInsideTheArea();
    void statusTextsFollowTheActiveChild();
    void captionIsNotDoubledAndChildrenShowTheIcon();
    void mainWindowPlacementThatNoLongerFitsGivesWayToTheDefault_data();
    void mainWindowPlacementThatNoLongerFitsGivesWayToTheDefault();
    void maximisedMainWindowComesBackMaximised();
    void tasksWindowShowsThePageOrWhyNot();

private:
    // Writes the ini, logs in with user as both name and password, and hands the connected TDM to
    // the caller. Returns null if the ini cannot be opened or DataModuleCreate returns false.
    // Lines in extraIni must bring their own \r\n.
    std::unique_ptr<TDM> login(test::TestServer& server, const QString& user, const QString& extraIni = {});

    // Holds the ini, the user store and the error log of the running test.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_MainForm::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("RAVEL_USER_STORE_DIR", m_dir->filePath("store").toUtf8());
    AppSettings::setIniFilePath(m_dir->filePath("ravel.ini"));
    ErrorLog::setFolder(m_dir->path());
    Options() = OptionFlags();
    // Splash screen and open-day reminder are switched off, so that a window can be shown without
    // a box no script expects.
    Options().ShowSplash = false;
    Options().FOpenDay = false;
    // The openers are one object for the whole process. One left over from another test would
    // enable a command that this test expects to be disabled.
    Openers::get().clear();
}

void tst_MainForm::cleanup() {
    // Many handlers hold references to local variables of the test that set them. Those variables
    // no longer exist at this point, so the handlers have to go as well.
    Openers::get().clear();
    AppSettings::setIniFilePath(QString());
    m_dir.reset();
}

std::unique_ptr<TDM> tst_MainForm::login(test::TestServer& server, const QString& user,
                                         const QString& extraIni) {
    QFile f(m_dir->filePath("ravel.ini"));
    // A plain return and not QVERIFY: the macro returns without a value, which does not fit a
    // function that returns a pointer.
    if (!f.open(QIODevice::WriteOnly))
        return nullptr;
    f.write(QStringLiteral("[AppServer]\r\nHostName=127.0.0.1\r\nPort=%1\r\n%2%3")
                .arg(server.port())
                .arg(test::TestServer::trustIniLine(), extraIni)
                .toUtf8());
    f.close();
    ModalScript dialogs;
    // The handler takes user by copy. Test accounts use their name as password, so one text fills
    // both fields.
    dialogs.add([user](QDialog& d) {
        auto* form = qobject_cast<TLogInForm*>(&d);
        ravel::test::child<QLineEdit>(form, "edName")->setText(user);
        ravel::test::child<QLineEdit>(form, "edPassword")->setText(user);
        d.accept();
    });
    auto dm = std::make_unique<TDM>();
    if (!dm->DataModuleCreate())
        return nullptr;
    // The login reads the flags from the store; the reminder has a test of its own.
    Options().FOpenDay = false;
    return dm;
}

void tst_MainForm::commandsFollowTheRightsOfEachUser_data() {
    // The plain user holds 1, 2, 4, 11, 15, 25, 26 and 2003 but none of 21, 2004 to 2007.
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("user");
    // The row carries the name of its command, so a failing row names the command at once.
    const auto row = [](const char* name, bool admin, bool user) {
        QTest::newRow(name) << name << admin << user;
    };
    row("aCreateWare", true, true);
    row("aCreateWareCorr", true, true);
    row("aCreateFin", true, true);
    row("aCreateOffsetCorr", true, true);
    row("aCreateReserve", true, true);
    row("aCreateEmpty", true, true);
    row("aWizReVal", true, false);
    row("aOperFinFFF", true, true);
    row("aDocDict", true, true);
    row("aDocList", true, true);
    row("aBalanceBsn", true, true);
    row("aBalanceArc", true, true);
    // Hidden from both users, so this row and the next show that admin does not simply see
    // everything.
    row("aCAState", false, false);
    row("aMessages", false, false);
    row("aCAPrfLoss", true, false);
    row("aWarePrfLoss", true, false);
    row("aInvPrft", true, true);
    row("aPL_RR", true, true);
    row("aCust_DDD", true, false);
    row("aCust_V2", true, false);
    row("aArc", true, true);
    row("aArc201", true, true);
    row("aBalance_v2", true, true);
    row("aWizNoDeptCA", true, true);
    row("aOperImpSolmar", true, true);
}

void tst_MainForm::commandsFollowTheRightsOfEachUser() {
    QFETCH(QString, command);
    QFETCH(bool, admin);
    QFETCH(bool, user);
    test::TestServer server;
    // Both users log in to the same server, so the rights are what differs. For aWizReVal admin
    // expects true and user false.
    for (const auto& [login, expected] :
         {std::pair{QStringLiteral("admin"), admin}, {QStringLiteral("user"), user}}) {
        // The loop variable login hides the method of that name, hence the call through this.
        auto dm = this->login(server, login);
        QVERIFY(dm);
        // Built after the login, so it can apply the rights of that user, and destroyed before dm
        // at the end of the round.
        TMainForm form;
        QAction* action = form.findChild<QAction*>(command);
        QVERIFY2(action, qPrintable(command));
        // Visibility is compared and not the enabled state: no opener is set in this test, and a
        // command without its opener is disabled whatever the rights.
        QVERIFY2(action->isVisible() == expected, qPrintable(login));
    }
}

void tst_MainForm::submenusFollowTheirRights() {
    test::TestServer server;
    {
        // The three blocks keep the logins apart: window and connection of one user are gone
        // before the next one starts.
        auto dm = login(server, "admin");
        TMainForm form;
        QVERIFY(test::child<QMenu>(form, "mnCurrency")->menuAction()->isEnabled());
        QVERIFY(test::child<QMenu>(form, "mnGeneration")->menuAction()->isVisible());
        QVERIFY(test::child<QMenu>(form, "mnCost")->menuAction()->isVisible());
    }
    {
        auto dm = login(server, "user");
        TMainForm form;
        // For the plain user this menu stays in sight but greyed, whereas the two menus below
        // disappear altogether.
        QVERIFY(!test::child<QMenu>(form, "mnCurrency")->menuAction()->isEnabled());
        QVERIFY(test::child<QMenu>(form, "mnCurrency")->menuAction()->isVisible());
        QVERIFY(!test::child<QMenu>(form, "mnGeneration")->menuAction()->isVisible());
        QVERIFY(!test::child<QMenu>(form, "mnCost")->menuAction()->isVisible());
    }
    {
        // Right 1002 alone is enough for the costing menu.
        server::Database db;
        db.open(server.dbPath());
        // The right goes to the group and has to be in the database before the login that follows.
        // The same user saw no costing menu in the block above, so this row is the whole
        // difference.
        db.execute("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (2, 1, 1002)");
        auto dm = login(server, "user");
        TMainForm form;
        QVERIFY(test::child<QMenu>(form, "mnCost")->menuAction()->isVisible());
    }
}

void tst_MainForm::dropDownsRepeatTheMenus() {
    test::TestServer server;
    auto dm = login(server, "user");
    TMainForm form;
    // Separators become "-", so two lists are equal only if their separators stand in the same
    // places too. visibleOnly leaves out what the rights have hidden.
    const auto texts = [](QMenu* m, bool visibleOnly) {
        QStringList out;
        for (QAction* a : m->actions())
            if (!visibleOnly || a->isVisible())
                out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    QCOMPARE(texts(test::child<QMenu>(form, "pmReports"), false),
             texts(test::child<QMenu>(form, "mnReports"), false));
    // The form is not shown in this test, so isVisible would be false for each child; isVisibleTo
    // asks whether the button would appear together with the form.
    QVERIFY(test::child<QToolButton>(form, "tbReports")->isVisibleTo(&form));

    const QStringList create = texts(test::child<QMenu>(form, "pmCreate"), true);
    QCOMPARE(create.first(), QStringLiteral("Создать складскую операцию"));
    QVERIFY(create.contains("Списание задолженности с контрагентов"));
    QVERIFY(create.contains("Импорт из Солмара"));
    QVERIFY(!create.contains("Переоценка")); // right 21 missing
    // The entry without its right is hidden, not removed: the full list still ends with it, while
    // the visible list above lacks it.
    QCOMPARE(texts(test::child<QMenu>(form, "pmCreate"), false).last(), QStringLiteral("Переоценка"));
}

void tst_MainForm::commandsWithoutTheirWindowStayDisabled() {
    int opened = 0;
    // Set before the window is built, so that the command finds its opener. The handler receives
    // the main window as its widget.
    Openers::get().command(MainCommand::aArc).set([&opened](QWidget* w) {
        QVERIFY(qobject_cast<TMainForm*>(w));
        ++opened;
    });
    TMainForm form;
    // Without an opener aCatalogs and aCreateWare are disabled, while aTasks, aAbout and aTile
    // work without one.
    QVERIFY(!form.actions().aCatalogs->isEnabled());
    QVERIFY(!form.actions().aCreateWare->isEnabled());
    QVERIFY(form.actions().aTasks->isEnabled());
    QVERIFY(form.actions().aAbout->isEnabled());
    QVERIFY(form.actions().aTile->isEnabled());
    QVERIFY(form.actions().aArc->isEnabled());
    form.actions().aArc->trigger();
    QCOMPARE(opened, 1);
    // The tool button "&Архив операций" runs the same command.
    auto* button = test::child<QToolBar>(form, "ToolBar1")->findChild<QAction*>("tbArc");
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("&Архив операций"));
    button->trigger();
    // Two in all: the menu command ran the handler once and the tool button once more.
    QCOMPARE(opened, 2);
}

// Catches a forgotten opener that only disables its command silently, and a check that also blames the
// subsystems the program does not link.
void tst_MainForm::startupCheckNamesMissingOpenersOfLinkedSubsystems() {
    Openers& openers = Openers::get();
    // Marking the archive as linked makes its openers mandatory. An unset opener of a subsystem
    // that is not linked is listed by pending and not by missing.
    openers.markLinked(Subsystem::Archive);
    openers.RefreshArc.set([](qint64, int) {});
    // An empty function is enough here, since the check asks whether an opener is set and does not
    // call it.
    openers.command(MainCommand::aArc201).set([](QWidget*) {});
    openers.command(MainCommand::aOperBuff).set([](QWidget*) {});

    const QStringList missing = openers.missing();
    QVERIFY(missing.contains("aArc"));
    QVERIFY(missing.contains("ShowRepRez"));
    QVERIFY(!missing.contains("aArc201"));
    QVERIFY(!missing.contains("RefreshArc"));
    QVERIFY(!missing.contains("aCatalogs")); // the catalogs are not linked here
    QVERIFY(openers.pending().contains("aCatalogs"));
    QVERIFY(!openers.pending().contains("aArc"));

    // Announces one warning for each missing name. Qt Test then keeps these warnings out of the
    // output and fails the test if one of them does not come.
    for (const QString& name : missing)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(Openers::missingText(name)));
    // The name passed in has to turn up in the log beside the missing opener, which is checked
    // below.
    QCOMPARE(openers.checkAtStartup(QStringLiteral("Иванов И.И.")), missing);
    QFile log(ErrorLog::filePath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logged = QStringDecoder("windows-1251").decode(log.readAll()); // the log's code page
    QVERIFY2(logged.contains(QStringLiteral("Не задан обработчик: aArc")), qPrintable(logged));
    QVERIFY(logged.contains(QStringLiteral("Иванов И.И.")));

    // Set, the opener is no longer named and its command is enabled.
    int opened = 0;
    openers.command(MainCommand::aArc).set([&opened](QWidget*) { ++opened; });
    QVERIFY(!openers.missing().contains("aArc"));
    TMainForm form;
    QVERIFY(form.actions().aArc->isEnabled());
    // aArcOper has no opener, so setting aArc must not enable its neighbour.
    QVERIFY(!form.actions().aArcOper->isEnabled());
    form.actions().aArc->trigger();
    QCOMPARE(opened, 1);
}

// Catches a command of the main window that no opener key names (it would stay disabled for good) and a
// key whose name no command of the window carries.
void tst_MainForm::everyCommandOfTheWindowHasItsOpenerKey() {
    // Set before the window is built, because a matching warning raised from here on, the
    // constructor included, fails the test. The pattern is bound to the start of the text.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^") + TxtOpenerMissing));
    TMainForm form;
    // The cast relies on the commands being numbered from 0 without gaps up to MainCommandCount -
    // 1.
    for (int i = 0; i < MainCommandCount; ++i) {
        const QString name = Openers::commandName(MainCommand(i));
        QVERIFY2(form.findChild<QAction*>(name), qPrintable(name));
        // The name a key gives for itself must also be the name kept by the opener at that
        // position; a shifted table would pass the check above and fail here.
        QCOMPARE(QString::fromLatin1(Openers::get().command(MainCommand(i)).name()), name);
    }
}

void tst_MainForm::refreshMessageReachesTheArchive() {
    QList<std::pair<qint64, int>> calls;
    Openers::get().RefreshArc.set([&calls](qint64 id, int mode) { calls.append({id, mode}); });
    TMainForm form;
    // 4711 is the id to refresh. 99 is an arbitrary second value, there to show that it is not
    // handed on.
    QVERIFY(postWindowMessage(&form, WM_SAVED, 4711, 99));
    QVERIFY(calls.isEmpty()); // posted, not sent
    // Delivers what was posted to this window, without running an event loop.
    QCoreApplication::sendPostedEvents(&form);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].first, 4711);
    // The archive is called with mode 0 although the message carried 99.
    QCOMPARE(calls[0].second, 0);

    // Without an archive the message is dropped quietly.
    Openers::get().RefreshArc.reset();
    postWindowMessage(&form, WM_SAVED, 1, 0);
    QCoreApplication::sendPostedEvents(&form);
}

void tst_MainForm::statusTextGoesIntoItsPanel() {
    ShowStatus("ignored", 1); // no main window: nothing happens
    TMainForm form;
    ShowStatus("Счет: Касса", 1);
    ShowStatus("Склад", 3);
    QCOMPARE(form.StatusText(1), QStringLiteral("Счет: Касса"));
    QCOMPARE(form.StatusText(3), QStringLiteral("Склад"));
    // Panels run from 0 to 3, so 4 and -1 lie just outside at either end and must be ignored.
    ShowStatus("x", 4);
    ShowStatus("x", -1);
    // Nobody has logged in, so the label stands without a name. It also shows that the calls
    // outside the range did not end up in panel 0.
    QCOMPARE(form.StatusText(0), QStringLiteral("Пользователь: "));
}

void tst_MainForm::closingAsksFirst() {
    TMainForm form;
    form.show();
    MessageScript boxes;
    // The answers are used up in order: the first close is refused with No, the second goes
    // through with Yes.
    boxes.answer(MessageButton::No).answer(MessageButton::Yes);
    QVERIFY(!form.close());
    QVERIFY(form.close());
    QCOMPARE(boxes.log().size(), 2);
    QCOMPARE(boxes.log()[0].text, QStringLiteral("Завершить работу с программой?"));
    // With No as the default button, pressing Enter on the box keeps the program open.
    QCOMPARE(boxes.log()[0].defaultButton, MessageButton::No);
}

void tst_MainForm::reminderListsBusinessesWithoutAnOpenDay() {
    test::TestServer server;
    {
        server::Database db;
        db.open(server.dbPath());
        // The row for business 2 has to be there before the reminder looks for open days. The box
        // further down then has to list exactly two names.
        db.execute("INSERT INTO DD_Day (id_business, DayDate, State) VALUES (2, 0, 1)");
    }
    auto dm = login(server, "admin");
    // Switched on after the login, because the login helper switches it off as its last step.
    Options().FOpenDay = true;
    {
        TMainForm form;
        // The answer is queued before show, since the reminder appears from within that call.
        MessageScript boxes;
        boxes.answer(MessageButton::Ok);
        form.show();
        QCOMPARE(boxes.log().size(), 1);
        QCOMPARE(boxes.log()[0].caption, QStringLiteral("Необходимо открыть день"));
        QCOMPARE(boxes.log()[0].kind, MessageKind::Warning);
        QCOMPARE(boxes.log()[0].text,
                 QStringLiteral("Не открыт день в бизнесе \r\nКалькуляция\r\nТорговый дом\r\n"
                                "Вам необходимо открыть день и задать курсы валют"));
        form.hide();
        form.show(); // only the first showing reminds
        QCOMPARE(boxes.log().size(), 1);
    }
    {
        // A lost server leaves no trace: no box, no error.
        server.dropSessions();
        // The server has dropped its sessions and the client's end is closed too, so the window
        // comes up without a connection to ask.
        dm->rsCA->close();
        // A new window is needed, as the first one has already had the showing that reminds.
        TMainForm form;
        MessageScript boxes;
        form.show();
        QVERIFY(boxes.log().isEmpty());
    }
}

void tst_MainForm::accrualRunsOnceAndTheTimerNeedsItsRight_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("business");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<int>("runs");
    QTest::addColumn<bool>("timer");
    QTest::newRow("admin holds 5000") << "admin" << 1 << true << 1 << true;
    QTest::newRow("user lacks 5000") << "user" << 1 << true << 1 << false;
    // Business -1 means that no accrual business is set: nothing runs and the timer stays off,
    // although admin holds the right.
    QTest::newRow("no accrual business") << "admin" << -1 << true << 0 << false;
    QTest::newRow("no accrual subsystem") << "admin" << 1 << false << 0 << false;
}

void tst_MainForm::accrualRunsOnceAndTheTimerNeedsItsRight() {
    QFETCH(QString, user);
    QFETCH(int, business);
    QFETCH(bool, registered);
    QFETCH(int, runs);
    QFETCH(bool, timer);
    test::TestServer server;
    // The business has to be in the ini at login, so it goes in as an extra line there.
    auto dm = login(server, user, QStringLiteral("DefB_APN=%1\r\n").arg(business));
    QVector<qint64> seen;
    if (registered) {
        Openers::get().ShowAPNOper.set([&seen](QWidget* owner, int mode, qint64 bsn) {
            // The accrual at the start runs without an owner window and with mode -1, on behalf of
            // the business from the ini.
            QVERIFY(!owner);
            QCOMPARE(mode, -1);
            seen.append(bsn);
        });
    }
    TMainForm form;
    QVERIFY(!test::child<QTimer>(form, "RxTimerEvent1")->isActive());
    // 1,200,000 milliseconds are 20 minutes. The timer is set up with the window but does not run
    // until the window is shown.
    QCOMPARE(test::child<QTimer>(form, "RxTimerEvent1")->interval(), 1200000);
    form.show();
    QCOMPARE(seen.size(), runs);
    // Without a run the list is empty and has no first element to read.
    if (runs)
        QCOMPARE(seen[0], qint64(business));
    QCOMPARE(test::child<QTimer>(form, "RxTimerEvent1")->isActive(), timer);

    if (timer) {
        // A failing run is swallowed and the timer goes on.
        Openers::get().ShowAPNOper.set([&seen](QWidget*, int, qint64 bsn) {
            seen.append(bsn);
            throw Error("accrual failed");
        });
        // Raises the timer's signal by hand in place of a wait of 20 minutes. The direct
        // connection runs the slot before the call returns, so the exception has been dealt with
        // when the next line runs.
        QMetaObject::invokeMethod(test::child<QTimer>(form, "RxTimerEvent1"), "timeout",
                                  Qt::DirectConnection);
        // One run came from the first showing and one from the timer. The handler appends before
        // it throws, so the failed run is counted.
        QCOMPARE(seen.size(), 2);
        QVERIFY(test::child<QTimer>(form, "RxTimerEvent1")->isActive());
    }
}

void tst_MainForm::selectObjectHookPicksByType_data() {
    QTest::addColumn<int>("objType");
    QTest::addColumn<QString>("picker");
    QTest::addColumn<int>("arg");
    // SelectUnivObject takes a mask with one bit per kind: 1 << 2 is 4 for the account, 1 << 3 is
    // 8 for the warehouse, 1 << 8 is 256 for the ware. The other pickers get a plain number or 0.
    QTest::newRow("account") << 1 << "SelectUnivObject" << (1 << 2);
    QTest::newRow("warehouse") << 2 << "SelectUnivObject" << (1 << 3);
    QTest::newRow("ware") << 5 << "SelectUnivObject" << (1 << 8);
    QTest::newRow("counterparty") << 9 << "SelectUnivObject" << (1 << 5);
    QTest::newRow("representative") << 14 << "SelectUnivObject" << (1 << 7);
    QTest::newRow("user") << 4 << "ShowUsers" << 0;
    QTest::newRow("currency") << 13 << "SelectMesValue" << 13;
    QTest::newRow("counterparty group") << 10 << "SelectCAGroup" << 0;
    QTest::newRow("ware category") << 15 << "SelectWareCtg" << 0;
    QTest::newRow("warehouse group") << 20 << "SelectUnGroup" << 11;
    QTest::newRow("functional distribution") << 12 << "SelectMesValue" << 12;
    QTest::newRow("account group") << 19 << "SelectUnGroup" << 10;
    QTest::newRow("manufacture") << 3 << "SelectUnivObject" << (1 << 4);
    // 7 is a code without a picker; the empty name tells the test to expect that nothing happens.
    QTest::newRow("not a type") << 7 << "" << 0;
}

void tst_MainForm::selectObjectHookPicksByType() {
    QFETCH(int, objType);
    QFETCH(QString, picker);
    QFETCH(int, arg);
    QStringList calls;
    // Replaces each picker with a recorder, so a call to the wrong one shows up in calls by its
    // name.
    for (int i = 0; i < MainPickerCount; ++i) {
        Opener<Openers::Picker>& opener = Openers::get().picker(MainPicker(i));
        const QString pickerName = QString::fromLatin1(opener.name());
        // pickerName changes with each turn of the loop and is captured by copy; calls is one list
        // for all of them and is captured by reference.
        opener.set([&calls, pickerName](QWidget*, int a, const Value& bsn, int& id, QString& n) {
            // Recorded before id is overwritten, so the entry shows the id that came in and not
            // the 77 that goes out.
            calls << QStringLiteral("%1 %2 %3 %4").arg(pickerName).arg(a).arg(bsn.toInt()).arg(id);
            id = 77;
            n = "Выбрано";
            return true;
        });
    }
    TMainForm form;
    int id = 5;
    QString name = "было";
    bool flag2 = true;
    bool selected = false;
    form.SelectObjectHook(&form, id, name, flag2, selected, objType, Value());
    if (picker.isEmpty()) {
        QVERIFY(calls.isEmpty());
        // flag2 stays true for a code the window does not know and is cleared for one it does, so
        // the caller can tell the two apart.
        QVERIFY(flag2);
        QCOMPARE(id, 5);
        return;
    }
    // An empty Value for the business reaches the picker as -13. For the account row the entry
    // reads "SelectUnivObject 4 -13 5".
    QCOMPARE(calls, QStringList{QStringLiteral("%1 %2 -13 5").arg(picker).arg(arg)});
    QVERIFY(!flag2);
    QVERIFY(selected);
    QCOMPARE(id, 77);
    QCOMPARE(name, QStringLiteral("Выбрано"));

    // Every kind of the table opens a picker of the window.
    for (const outsidekind::OutsideKind& k : outsidekind::All) {
        calls.clear();
        // Cleared by the call before, so it is set again for each kind; otherwise the check below
        // would pass without the hook doing anything.
        flag2 = true;
        form.SelectObjectHook(&form, id, name, flag2, selected, k.code, Value());
        // The blank after the name keeps a picker from matching another one whose name merely
        // begins the same way.
        QVERIFY2(calls.size() == 1 && calls.first().startsWith(QString::fromLatin1(k.chooser) + ' '), k.name);
        QVERIFY(!flag2);
    }

    // A picker whose opener is unset changes nothing but the flag.
    Openers::get().clear();
    // Back to the starting values, as the calls above left id at 77 and selected at true.
    id = 5;
    flag2 = true;
    selected = false;
    // The flag is cleared although no picker ran: the code is known, there is just nothing to
    // open, so selected stays false.
    form.SelectObjectHook(&form, id, name, flag2, selected, objType, 3);
    QCOMPARE(id, 5);
    QVERIFY(!selected);
    QVERIFY(!flag2);
}

void tst_MainForm::windowMenuListsAndArrangesChildren() {
    TMainForm form;
    form.resize(800, 600);
    form.show();
    for (const char* title : {"Архив", "Каталоги"}) {
        auto* child = new QWidget;
        child->setWindowTitle(title);
        // The area wraps the widget in a sub-window and takes ownership of it, so the test does
        // not delete it.
        mdiOf(form)->addSubWindow(child)->show();
    }
    QMenu* windows = test::child<QMenu>(form, "mnWindows");
    form.fillWindowMenu();
    QStringList texts;
    for (QAction* a : windows->actions())
        texts << a->text();
    // Child windows come first, each with its number as the access key. The entry at index 2 is
    // not compared, and the four arranging commands follow from index 3.
    QCOMPARE(texts.mid(0, 2), (QStringList{"&1 Архив", "&2 Каталоги"}));
    QCOMPARE(texts.mid(3), (QStringList{"&Рядом", "&Каскадом", "&Упорядочить", "&Свернуть все"}));
    form.fillWindowMenu(); // rebuilding does not pile up entries
    // Two windows, the entry between and four commands make 7. A rebuild that did not clear the
    // old entries would give more.
    QCOMPARE(windows->actions().size(), 7);

    form.actions().aMinimizeAll->trigger();
    for (QMdiSubWindow* w : mdiOf(form)->subWindowList())
        QVERIFY(w->isMinimized());
    // Arranging works on the minimised windows here: the same y with a different x means they lie
    // side by side in one row.
    form.actions().aArrange->trigger();
    const QList<QMdiSubWindow*> subs = mdiOf(form)->subWindowList();
    QCOMPARE(subs[0]->y(), subs[1]->y());
    QVERIFY(subs[0]->x() != subs[1]->x());
}

// Catches an opener's window left outside the child-window area, a closed child that stays alive, a window
// brought back that is not the active child (or stays minimised), and a window lost where no main window is.
void tst_MainForm::openersShowChildrenThroughTheMainWindow() {
    // QPointer turns null when its widget is deleted, which lets the end of the test tell a closed
    // window from a deleted one.
    QPointer<QWidget> loose = new QWidget;
    TMainForm::ShowChildWindow(loose); // no main window: a window of its own
    QVERIFY(loose->isWindow());
    QVERIFY(loose->isMaximized());
    TMainForm::BringChildToFront(loose);
    QVERIFY(loose->isVisible());
    // Without a main window no area has taken over the widget, so the test deletes it itself.
    delete loose;

    TMainForm form;
    form.resize(800, 600);
    form.show();
    QPointer<QWidget> first = new QWidget;
    QPointer<QWidget> second = new QWidget;
    TMainForm::ShowChildWindow(first);
    TMainForm::ShowChildWindow(second);
    QCOMPARE(mdiOf(form)->subWindowList().size(), 2);
    QCOMPARE(mdiOf(form)->activeSubWindow()->widget(), second.data());
    QVERIFY(mdiOf(form)->activeSubWindow()->isMaximized());

    TMainForm::BringChildToFront(first);
    QCOMPARE(mdiOf(form)->activeSubWindow()->widget(), first.data());
    QVERIFY(mdiOf(form)->activeSubWindow()->isMaximized());
    // The parent of a child in the area is its sub-window, and that is what gets minimised, not
    // the widget inside.
    second->parentWidget()->showMinimized();
    TMainForm::BringChildToFront(second);
    QCOMPARE(mdiOf(form)->activeSubWindow()->widget(), second.data());
    QVERIFY(mdiOf(form)->activeSubWindow()->isMaximized());
    // first has to be the active child again, because the close below acts on the active
    // sub-window.
    TMainForm::BringChildToFront(first);

    mdiOf(form)->activeSubWindow()->close();
    // Closing schedules the deletion for the event loop, so the check repeats while events are
    // processed and does not look just once.
    QTRY_VERIFY(first.isNull());
    QCOMPARE(mdiOf(form)->subWindowList().size(), 1);
    QVERIFY(!second.isNull());
}

// A child window that cannot be made smaller than a small catalog window.
QMdiSubWindow* addChild(TMainForm& form, const QString& title) {
    auto* child = new QWidget;
    child->setWindowTitle(title);
    // The minimum size keeps the window system of the area from simply shrinking the children
    // until they fit.
    child->setMinimumSize(220, 160);
    QMdiSubWindow* sub = mdiOf(form)->addSubWindow(child);
    sub->show();
    return sub;
}

// Would catch the toolkit's tiling growing the main window past the screen for eleven children, a cascade
// running off the area, and minimised windows arranged over one another in one row.
void tst_MainForm::arrangingElevenChildrenKeepsThemInsideTheArea() {
    TMainForm form;
    form.show();
    // At 220 by 160 at the least, 3 columns (660) and 3 rows (480) fit into 700 by 500, which
    // makes 9 places for 11 children. They cannot all stand side by side, so tile and cascade are
    // held only to staying inside the area.
    form.resize(700, 500);
    for (int i = 0; i < 11; ++i)
        addChild(form, QStringLiteral("Окно %1").arg(i + 1));
    // Lets pending layout work finish before the sizes are taken as the measure for what follows.
    QCoreApplication::processEvents();
    const QSize frame = form.size();
    const QRect area = mdiOf(form)->viewport()->rect();
    const auto subs = mdiOf(form)->subWindowList();

    for (const char* command : {"aTile", "aCascade"}) {
        form.findChild<QAction*>(command)->trigger();
        QCoreApplication::processEvents();
        // The main window must keep its size; growing it would be an easy but wrong way to make
        // room.
        QCOMPARE(form.size(), frame);
        for (QMdiSubWindow* w : subs)
            QVERIFY2(area.contains(w->geometry()), qPrintable(QStringLiteral("%1: %2 %3,%4 %5x%6")
                                                                  .arg(command, w->windowTitle())
                                                                  .arg(w->x())
                                                                  .arg(w->y())
                                                                  .arg(w->width())
                                                                  .arg(w->height())));
    }

    form.actions().aMinimizeAll->trigger();
    form.actions().aArrange->trigger();
    for (int i = 0; i < subs.size(); ++i) {
        QVERIFY(subs[i]->isMinimized());
        QVERIFY2(area.contains(subs[i]->geometry()), qPrintable(subs[i]->windowTitle()));
        // Starting at i + 1 compares each pair once, 55 pairs for 11 windows. Unlike tiled
        // windows, minimised ones must not overlap at all.
        for (int j = i + 1; j < subs.size(); ++j)
            QVERIFY2(!subs[i]->geometry().intersects(subs[j]->geometry()),
                     qPrintable(subs[i]->windowTitle() + " / " + subs[j]->windowTitle()));
    }
}

// Would catch a count of one window left in the status bar over another, lost when its window comes back,
// or kept after its window closed.
void tst_MainForm::statusTextsFollowTheActiveChild() {
    TMainForm form;
    form.show();
    QMdiSubWindow* wares = addChild(form, "Товары");
    // The text is reported by a widget inside the child window, so the window it belongs to has to
    // be found through its parents.
    auto* waresFrame = new QWidget(wares->widget());
    mdiOf(form)->setActiveSubWindow(wares);
    ShowStatus("Всего товаров: 9", 1, waresFrame);
    QCOMPARE(form.StatusText(1), QStringLiteral("Всего товаров: 9"));

    // A window that counts while it is being built, before it is a child window at all.
    auto* counterparties = new QWidget;
    counterparties->setWindowTitle("Контрагенты");
    auto* caFrame = new QWidget(counterparties);
    ShowStatus("Всего контрагентов: 3", 1, caFrame);
    // The text given before this point has to follow the widget into the area and appear once the
    // window is active.
    QMdiSubWindow* caSub = mdiOf(form)->addSubWindow(counterparties);
    caSub->show();
    mdiOf(form)->setActiveSubWindow(caSub);
    QCOMPARE(form.StatusText(1), QStringLiteral("Всего контрагентов: 3"));

    QMdiSubWindow* currencies = addChild(form, "Валюты");
    mdiOf(form)->setActiveSubWindow(currencies);
    // This child has reported nothing, so the panel is emptied and does not go on showing the
    // count of the window before.
    QCOMPARE(form.StatusText(1), QString());
    ShowStatus("Курс", 2); // the old way, without the window: it goes with the active child
    QCOMPARE(form.StatusText(2), QStringLiteral("Курс"));

    mdiOf(form)->setActiveSubWindow(wares);
    QCOMPARE(form.StatusText(1), QStringLiteral("Всего товаров: 9"));
    // "Курс" belongs to the currencies window, so it disappears with it and is back in panel 2 as
    // soon as that window is active again.
    QCOMPARE(form.StatusText(2), QString());
    mdiOf(form)->setActiveSubWindow(currencies);
    QCOMPARE(form.StatusText(2), QStringLiteral("Курс"));

    // A picker over the child counts in a line of its own: under the child its count read as the child's
    // ("Всего счетов: 1" over an archive). Counted while it is built, it shows the count once it shows.
    {
        QWidget picker;
        auto* pickerFrame = new QWidget(&picker);
        (new QVBoxLayout(&picker))->addWidget(pickerFrame);
        ShowStatus("Всего товаров: 2", 2, pickerFrame);
        // The picker has reported into panel 2, but the panel of the main window keeps the text of
        // the active child.
        QCOMPARE(form.StatusText(2), QStringLiteral("Курс"));
        picker.show();
        // The label is looked for with a wait, since it need not exist at the moment show returns.
        // The digit in its name is the panel number.
        QTRY_VERIFY(picker.findChild<QLabel*>("ownStatus2"));
        QCOMPARE(picker.findChild<QLabel*>("ownStatus2")->text(), QStringLiteral("Всего товаров: 2"));
        // The second report has to change the label that is already there.
        ShowStatus("Всего товаров: 1", 2, pickerFrame);
        QCOMPARE(picker.findChild<QLabel*>("ownStatus2")->text(), QStringLiteral("Всего товаров: 1"));
        QCOMPARE(form.StatusText(2), QStringLiteral("Курс"));
    }
    QCOMPARE(form.StatusText(2), QStringLiteral("Курс"));

    mdiOf(form)->setActiveSubWindow(wares);
    wares->close();
    // close merely schedules the deletion of the sub-window. No event loop runs here, so the
    // deferred deletions are carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Another child may have become active and brought its own text, so the check asks just that
    // the count of the closed window is gone.
    QVERIFY(form.StatusText(1) != QStringLiteral("Всего товаров: 9"));
    mdiOf(form)->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Panels 1 to 3 belong to the child windows and end up empty; panel 0 holds the user and is
    // checked on its own below.
    for (int panel = 1; panel < 4; ++panel)
        QCOMPARE(form.StatusText(panel), QString());
    QCOMPARE(form.StatusText(0), QStringLiteral("Пользователь: "));
}

// Would catch the caption handed to the toolkit as the application's display name, which the window
// system appends to every window's caption, and child windows showing the toolkit's logo.
void tst_MainForm::captionIsNotDoubledAndChildrenShowTheIcon() {
    TMainForm form;
    QCOMPARE(form.windowTitle(), MainCaption);
    QCOMPARE(ravel::applicationTitle(), MainCaption);
    // Qt returns the application name as long as no display name has been set, so equality shows
    // that the caption was not put there.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    QMdiSubWindow* child = addChild(form, "Валюты");
    QCOMPARE(child->windowTitle(), QStringLiteral("Валюты"));
    // QIcon has no comparison of its own, so both icons are drawn at 16 by 16 and compared as
    // images.
    const QImage expected = AppLook::applicationIcon().pixmap(16, 16).toImage();
    QVERIFY(!expected.isNull());
    QCOMPARE(child->windowIcon().pixmap(16, 16).toImage(), expected);
}

// Would catch a stored placement from a larger screen, off every screen or collapsed being applied, and a
// main window without one coming up at the toolkit's small default size.
void tst_MainForm::mainWindowPlacementThatNoLongerFitsGivesWayToTheDefault_data() {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Half the screen, a little off the corner: on an available area of 1920 by 1080 at the origin
    // this is 960 by 540 at 20, 30. The rows below spoil one property each, the size or the
    // position.
    const QRect fits(area.left() + 20, area.top() + 30, area.width() / 2, area.height() / 2);
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<bool>("applied");
    QTest::newRow("nothing stored") << false << QRect() << false;
    QTest::newRow("fits the screen") << true << fits << true;
    QTest::newRow("larger than the screen") << true << QRect(area.topLeft(), area.size() * 2) << false;
    QTest::newRow("off every screen") << true << fits.translated(-10000, 0) << false;
    QTest::newRow("collapsed") << true << QRect(fits.topLeft(), QSize(40, 20)) << false;
}

void tst_MainForm::mainWindowPlacementThatNoLongerFitsGivesWayToTheDefault() {
    QFETCH(bool, stored);
    QFETCH(QRect, bounds);
    QFETCH(bool, applied);
    ravel::RegistryKey().deleteKey(RegKeyPath() + "\\MainForm"); // kept by an earlier main window
    if (stored) {
        ravel::RegistryKey key(RegKeyPath() + "\\MainForm", true);
        key.writeInteger("Left", bounds.left());
        key.writeInteger("Top", bounds.top());
        key.writeInteger("Width", bounds.width());
        key.writeInteger("Height", bounds.height());
        // 0 stands for a normal window; a maximised one is stored as 2, as
        // maximisedMainWindowComesBackMaximised shows.
        key.writeInteger("WindowState", 0);
    }
    TMainForm form;
    form.show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    if (applied) {
        // A placement that fits has to come back exactly, position included.
        QCOMPARE(form.geometry(), bounds);
        return;
    }
    QVERIFY(area.contains(form.geometry()));
    // The default must fill at least three quarters of the screen each way: on 1920 by 1080 that
    // is 1440 by 810.
    QVERIFY2(form.width() >= area.width() * 3 / 4 && form.height() >= area.height() * 3 / 4,
             qPrintable(QStringLiteral("%1x%2").arg(form.width()).arg(form.height())));
}

// Left maximised, the main window comes back maximised, its normal bounds kept for when it is restored.
void tst_MainForm::maximisedMainWindowComesBackMaximised() {
    // Removes a placement left by an earlier window, so that what is read below was written by
    // this one.
    ravel::RegistryKey().deleteKey(RegKeyPath() + "\\MainForm");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect normal(area.topLeft() + QPoint(30, 20), QSize(area.width() / 2, area.height() / 2));
    {
        // The block destroys the window, and its placement must be in the store by then.
        TMainForm form;
        form.show();
        // Set before the window is maximised, because these are the bounds it has to fall back to
        // later.
        form.setGeometry(normal);
        form.showMaximized();
        QVERIFY(form.isMaximized());
    }
    ravel::RegistryKey key(RegKeyPath() + "\\MainForm", false);
    QCOMPARE(key.readInteger("WindowState"), 2);
    // The stored width is that of the normal window although the window was maximised when it
    // ended.
    QCOMPARE(key.readInteger("Width"), normal.width());
    TMainForm again;
    again.show();
    QVERIFY(again.isMaximized());
    again.showNormal();
    // Leaving the maximised state brings back the bounds of the first window, so they were kept
    // along with the state.
    QCOMPARE(again.geometry(), normal);
}

void tst_MainForm::tasksWindowShowsThePageOrWhyNot() {
    TMainForm form;
    QFile page(m_dir->filePath("tasks.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><body><h1>Задачи отдела</h1></body></html>");
    page.close();
    QFile ini(m_dir->filePath("ravel.ini"));
    // Written after the window has been built, so the address has to be read when the command runs
    // and not in the constructor.
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Tasks]\r\nURL=%1\r\n")
                  .arg(QUrl::fromLocalFile(page.fileName()).toString())
                  .toUtf8());
    ini.close();

    form.actions().aTasks->trigger();
    form.actions().aTasks->trigger(); // every call opens another window
    QCOMPARE(mdiOf(form)->subWindowList().size(), 2);
    auto* tasks = qobject_cast<TTasks*>(mdiOf(form)->subWindowList().first()->widget());
    QVERIFY(tasks);
    QCOMPARE(tasks->windowTitle(), QStringLiteral("Tasks"));
    auto* browser = ravel::test::child<QTextBrowser>(tasks, "WebBrowser1");
    QVERIFY(browser->isReadOnly());
    QVERIFY(browser->toPlainText().contains("Задачи отдела"));
    QVERIFY(tasks->lastError().isEmpty());

    TTasks missing;
    // A page that cannot be loaded is reported in the browser itself, with the name of the file
    // that was asked for.
    missing.navigate(QUrl::fromLocalFile(m_dir->filePath("nowhere.html")));
    const QString missingText = ravel::test::child<QTextBrowser>(missing, "WebBrowser1")->toPlainText();
    QVERIFY(missingText.startsWith("Страница задач недоступна: "));
    QVERIFY(missingText.contains("nowhere.html"));

    // An intranet server that does not answer is reported in the window too.
    TTasks unreachable;
    // The spy has to listen before navigate starts, or an early signal would be lost.
    QSignalSpy done(&unreachable, &TTasks::loadFinished);
    unreachable.navigate(QUrl("http://127.0.0.1:1/tasks"));
    // The answer comes through the event loop, which wait keeps running for up to 10 seconds. The
    // signal carries false for a failed load.
    QVERIFY(done.wait(10000));
    QCOMPARE(done.first().first().toBool(), false);
    QVERIFY(ravel::test::child<QTextBrowser>(unreachable, "WebBrowser1")
                ->toPlainText()
                .startsWith("Страница задач недоступна: http://127.0.0.1:1/tasks"));
}

RAVEL_TEST_MAIN(tst_MainForm)

} // namespace tst_mainform

#include "tst_mainform.moc"
