/*
 * Drives the choice of a business through the SelectBusiness dialog and through the TfBsnSelector
 * frame, with a logged-in data module talking to a test server. One server runs for the whole
 * class, while each test gets its own temporary directory, ini file and user store, so saved
 * settings do not reach the next test. The dialogs are modal: a test queues its handlers in a
 * ModalScript before the call that opens them, then checks the returned id and name.
 */
#include "core/TDM.h"
#include "core/input/TBsnSelector.h"
#include "core/input/TfBsnSelector.h"
#include "core/mainwindow/TLogInForm.h"
#include "core/model/OptionFlags.h"
#include "core/model/RegKeyPath.h"
#include "core/settings/AppSettings.h"
#include "platform/data/ClientDataSet.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace tst_bsnselector {

using namespace ravel;
using ravel::test::child;

// Qt Test calls initTestCase once, and init and cleanup around each test or data row. The members
// therefore hold what must outlive a single test function.
class tst_BsnSelector : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void dialogOffersBusinessesWithTheFunction_data();
    void dialogOffersBusinessesWithTheFunction();
    void onlyBusinessIsTakenWithoutTheDialog();
    void frameStartsWithTheOnlyBusiness();
    void frameTakesTheChoiceOrTheDetach();
    void unknownBusinessLeavesNoneChosen();
    void followingTheArchiveIsKeptPerWindowClass();

private:
    // Returns null when DataModuleCreate fails. The caller owns the module and keeps it alive
    // while the frames are in use.
    std::unique_ptr<TDM> login(const QString& user);

    std::unique_ptr<test::TestServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_BsnSelector::initTestCase() {
    m_server = std::make_unique<test::TestServer>();
}

void tst_BsnSelector::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    // Set before login, so that the settings saved during a test land in its temporary directory.
    qputenv("RAVEL_USER_STORE_DIR", m_dir->filePath("store").toUtf8());
    AppSettings::setIniFilePath(m_dir->filePath("ravel.ini"));
    QFile f(m_dir->filePath("ravel.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The first argument fills the port, the second appends the server's trust line. The file is
    // flushed when f goes out of scope at the end of init, before a test logs in.
    f.write(QStringLiteral("[AppServer]\r\nHostName=127.0.0.1\r\nPort=%1\r\n%2")
                .arg(m_server->port())
                .arg(test::TestServer::trustIniLine())
                .toUtf8());
    // Options() is global and login changes it, so each test starts again from the defaults.
    Options() = OptionFlags();
}

void tst_BsnSelector::cleanup() {
    // The path is cleared before the directory goes, so that AppSettings does not keep pointing at
    // a deleted file.
    AppSettings::setIniFilePath(QString());
    m_dir.reset();
}

std::unique_ptr<TDM> tst_BsnSelector::login(const QString& user) {
    Options().ShowSplash = false;
    ModalScript dialogs;
    // Queued before DataModuleCreate, which shows the login form and waits in it. On the test
    // server the password equals the user name.
    dialogs.add([user](QDialog& d) {
        auto* form = qobject_cast<TLogInForm*>(&d);
        child<QLineEdit>(form, "edName")->setText(user);
        child<QLineEdit>(form, "edPassword")->setText(user);
        d.accept();
    });
    auto dm = std::make_unique<TDM>();
    return dm->DataModuleCreate() ? std::move(dm) : nullptr;
}

void tst_BsnSelector::dialogOffersBusinessesWithTheFunction_data() {
    // The plain user holds functions 1 and 7 in "Торговый дом" only, and function 9 nowhere.
    QTest::addColumn<QString>("user");
    // The function a business must grant to be listed. A null value lists the businesses without
    // that condition.
    QTest::addColumn<Value>("uid");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("admin, all") << "admin" << Value()
                                << QStringList{"Торговый дом", "Производство", "Калькуляция"};
    QTest::newRow("admin, function 9")
        << "admin" << Value(9) << QStringList{"Торговый дом", "Производство", "Калькуляция"};
    QTest::newRow("user, function 7") << "user" << Value(7) << QStringList{"Торговый дом"};
    QTest::newRow("user, function 9") << "user" << Value(9) << QStringList{};
}

void tst_BsnSelector::dialogOffersBusinessesWithTheFunction() {
    QFETCH(QString, user);
    QFETCH(Value, uid);
    QFETCH(QStringList, names);
    auto dm = login(user);
    QVERIFY(dm);
    // Filled inside the handler and compared after SelectBusiness returns, because a failing check
    // in a lambda leaves only the lambda, not the test.
    QStringList shown;
    QStringList titles;
    bool okEnabled = true;
    bool detachShown = false;
    ModalScript dialogs;
    dialogs.add([&](QDialog& d) {
        auto* dialog = qobject_cast<TBsnSelector*>(&d);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Выберите бизнес"));
        for (int c : child<DataGrid>(dialog, "DBGrid1")->visibleColumns())
            titles << child<DataGrid>(dialog, "DBGrid1")->columnTitle(c);
        ClientDataSet& list = dialog->businesses();
        // OK takes the current row, so the walk over the list has to put the cursor back. An empty
        // list has no position to restore.
        const int positioned = list.recNo();
        for (list.first(); !list.eof(); list.next())
            shown << list.fieldByName("Name")->asString();
        if (positioned > 0)
            list.setRecNo(positioned);
        okEnabled = child<QPushButton>(dialog, "btnOK")->isEnabled();
        // isVisibleTo asks about the button's own hidden state relative to the dialog, whether or
        // not the dialog is on screen.
        detachShown = child<QPushButton>(dialog, "btnDetach")->isVisibleTo(dialog);
        child<QPushButton>(dialog, "btnOK")->click(); // does nothing on an empty list
        if (dialog->isVisible())
            child<QPushButton>(dialog, "btnCancel")->click();
    });
    // Starting from business 2 tells the outcomes apart: admin is offered it and keeps 2, the user
    // with function 7 gets 1, and the empty list leaves both values alone.
    Value bsn = 2;
    QString name = "Производство";
    // With nothing to offer the call must return false; true is accepted only for a non-empty
    // list.
    QVERIFY(!SelectBusiness(bsn, name, uid, nullptr, true, false) || !names.isEmpty());
    QCOMPARE(shown, names);
    // The business by its name alone: no ids, codes or field names of the list's other columns.
    QCOMPARE(titles, QStringList{"Наименование"});
    QCOMPARE(okEnabled, !names.isEmpty());
    QVERIFY(detachShown);
    if (names.isEmpty()) {
        QCOMPARE(bsn.toInt(), 2); // cancelled: nothing changed
        QCOMPARE(name, QStringLiteral("Производство"));
    } else {
        // OK takes the row the dialog was positioned on: the caller's business when it is offered.
        const bool offered = names.contains("Производство");
        QCOMPARE(bsn.toInt(), offered ? 2 : 1);
    }
}

// The last two arguments of SelectBusiness show the detach button and let a single candidate be
// taken silently.
void tst_BsnSelector::onlyBusinessIsTakenWithoutTheDialog() {
    auto dm = login("user");
    QVERIFY(dm);
    ModalScript dialogs; // any dialog would be a script failure
    Value bsn;
    QString name;
    QVERIFY(SelectBusiness(bsn, name, 1, nullptr, false, true));
    QCOMPARE(bsn.toInt(), 1);
    QCOMPARE(name, QStringLiteral("Торговый дом"));
    QVERIFY(dialogs.log().isEmpty());

    // Without AutoPickSingle the single business is still offered in the dialog.
    dialogs.accept();
    // Cleared so that the 1 checked below can only come from the second call.
    bsn = Value();
    QVERIFY(SelectBusiness(bsn, name, 1, nullptr, false, false));
    QCOMPARE(dialogs.log().size(), 1);
    QCOMPARE(bsn.toInt(), 1);
}

void tst_BsnSelector::frameStartsWithTheOnlyBusiness() {
    {
        auto dm = login("user");
        QWidget window;
        // Declared after its window and the data module, so it is destroyed before both.
        TfBsnSelector frame(&window);
        QCOMPARE(frame.GetID_Bsn().toInt(), 1);
        QCOMPARE(frame.GetBsnName(), QStringLiteral("Торговый дом"));
        QVERIFY(child<QLineEdit>(frame, "Edit1")->isReadOnly());
    }
    {
        auto dm = login("admin");
        QWidget window;
        TfBsnSelector frame(&window);
        // An id of -1 with an empty name means no business is chosen: admin sees three, so there
        // is no single one to start with.
        QCOMPARE(frame.GetID_Bsn().toInt(), -1);
        QVERIFY(frame.GetBsnName().isEmpty());
    }
}

void tst_BsnSelector::frameTakesTheChoiceOrTheDetach() {
    auto dm = login("admin");
    QWidget window;
    TfBsnSelector frame(&window);
    frame.SetUID(7);
    ModalScript dialogs;
    // The handlers are used in order, one per Button1Click: choose, detach, cancel.
    dialogs
        .add([](QDialog& d) {
            auto* dialog = qobject_cast<TBsnSelector*>(&d);
            QVERIFY(dialog->businesses().locate("Name", {Value("Калькуляция")}));
            child<QPushButton>(dialog, "btnOK")->click();
        })
        .add([](QDialog& d) { child<QPushButton>(d, "btnDetach")->click(); })
        .reject();
    frame.Button1Click();
    QCOMPARE(frame.GetBsnName(), QStringLiteral("Калькуляция"));
    QCOMPARE(frame.GetID_Bsn().toInt(), 24);
    frame.Button1Click();
    QCOMPARE(frame.GetID_Bsn().toInt(), -1);
    QVERIFY(frame.GetBsnName().isEmpty());
    // The detach has just left -1, so a real business is set first to give the cancel something to
    // keep.
    frame.SetID_Bsn(2);
    frame.Button1Click(); // cancel keeps the business
    QCOMPARE(frame.GetID_Bsn().toInt(), 2);
    QCOMPARE(frame.GetBsnName(), QStringLiteral("Производство"));

    // The archive and reservation windows hide "Отцепить".
    frame.SetShowDetach(false);
    dialogs.add([](QDialog& d) {
        QVERIFY(!child<QPushButton>(d, "btnDetach")->isVisibleTo(&d));
        d.reject();
    });
    frame.Button1Click();
}

void tst_BsnSelector::unknownBusinessLeavesNoneChosen() {
    auto dm = login("admin");
    QWidget window;
    TfBsnSelector frame(&window);
    // A known business comes first, so the unknown id 999 has to clear both id and name rather
    // than find them empty.
    frame.SetID_Bsn(2);
    QCOMPARE(frame.GetBsnName(), QStringLiteral("Производство"));
    frame.SetID_Bsn(999);
    QVERIFY(frame.GetBsnName().isEmpty());
    QCOMPARE(frame.GetID_Bsn().toInt(), -1);
    frame.SetID_Bsn(Value());
    QCOMPARE(frame.GetID_Bsn().toInt(), -1);
}

void tst_BsnSelector::followingTheArchiveIsKeptPerWindowClass() {
    auto dm = login("admin");
    QMainWindow archiveLike;
    QDialog other;
    {
        TfBsnSelector frame(&archiveLike);
        QVERIFY(!frame.GetID_BsnFromArc());
        // Triggering the item saves the setting for this window class; the frame already open
        // keeps its business.
        child<QAction>(frame, "miGetFromArc")->trigger();
        QCOMPARE(frame.GetID_Bsn().toInt(), -1); // applies from the next frame on
    }
    {
        // Following, and no archive window open: no business.
        TfBsnSelector frame(&archiveLike);
        QVERIFY(frame.GetID_BsnFromArc());
        QVERIFY(child<QAction>(frame, "miGetFromArc")->isChecked());
        QCOMPARE(frame.GetID_Bsn().toInt(), -1);
    }
    // The callback the frame asks for the archive's business. A new frame in the same window class
    // now starts with 2.
    dm->CurrentArcBusiness = [] { return 2; };
    {
        TfBsnSelector frame(&archiveLike);
        QCOMPARE(frame.GetID_Bsn().toInt(), 2);
        QCOMPARE(frame.GetBsnName(), QStringLiteral("Производство"));
        TfBsnSelector elsewhere(&other);
        QVERIFY(!elsewhere.GetID_BsnFromArc());
        QCOMPARE(elsewhere.GetID_Bsn().toInt(), -1);
    }
    RegistryKey reg;
    QVERIFY(reg.openKey(RegKeyPath() + "\\QMainWindowTfBsnSelector", false));
    QVERIFY(reg.readBool("FGetID_BsnFromArc"));
    QVERIFY(reg.openKey(RegKeyPath() + "\\QDialogTfBsnSelector", false));
    // The default of true makes a missing value fail: a false must really be stored for the class
    // whose menu item was not triggered.
    QVERIFY(!reg.readBool("FGetID_BsnFromArc", true));
}

RAVEL_TEST_MAIN(tst_BsnSelector)

} // namespace tst_bsnselector

#include "tst_bsnselector.moc"
