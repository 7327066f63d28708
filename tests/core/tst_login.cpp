/*
 * Runs the real login of TDM against a test server started inside the test, with the dialogs and
 * message boxes answered by scripts. A test writes ravel.ini or leaves it out, queues its answers
 * in ModalScript and MessageScript, and calls DataModuleCreate, which shows the dialogs from
 * within that call; the answers therefore have to be queued first. The result is read from the
 * return value or the thrown Error, from the recorded boxes and from the state of the connections
 * rsCA and rsFlt. Ini path, log folder, option flags and application title are shared by the whole
 * process, so init sets them anew for each test.
 */
#include "common/Names.h"
#include "core/TDM.h"
#include "core/mainwindow/ErrorLog.h"
#include "core/mainwindow/TLogInForm.h"
#include "core/mainwindow/TMainForm.h"
#include "core/mainwindow/TSettings.h"
#include "core/model/OptionFlags.h"
#include "core/settings/AppSettings.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/DialogService.h"
#include "server/db/Database.h"
#include "server/db/PasswordHash.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "tests/support/TestMain.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <memory>

namespace tst_login {

using namespace ravel;
using ravel::test::child;

// What the login dialog showed when a scripted attempt found it.
struct Seen {
    QString name;
    QString password;
};

// Answers the login dialog once with these texts.
ModalScript::Handler typeLogin(const QString& name, const QString& password, QList<Seen>* seen = nullptr) {
    // Captures by copy, so the texts outlive this call and the handler can run later. The list
    // behind seen still belongs to the caller and has to live until the dialog has been answered.
    return [=](QDialog& d) {
        auto* form = qobject_cast<TLogInForm*>(&d);
        QVERIFY(form);
        // Read before the setText calls below; afterwards the fields would hold the typed texts
        // and no longer what the dialog proposed.
        if (seen)
            seen->append(
                {child<QLineEdit>(form, "edName")->text(), child<QLineEdit>(form, "edPassword")->text()});
        child<QLineEdit>(form, "edName")->setText(name);
        child<QLineEdit>(form, "edPassword")->setText(password);
        d.accept();
    };
}

// Qt Test runs the private slots as tests, with init before and cleanup after each run. A slot
// ending in _data fills the table for the slot of the same name without that ending, which then
// runs once per row.
class tst_Login : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void wrongPasswordAsksAgainKeepingTheName();
    void filterRefusalIsEnough();
    void unreachableFilterDoesNotStopTheLoginWithoutDBName();
    void missingFilterWithDBNameStillLogsIn();
    void filterRefusingTheBaseStillLogsIn();
    void wrongDBNameEndsTheProgram();
    void refusedConnectionEndsWithTheComposedText();
    void cancelEndsQuietlyAndClosesBothConnections();
    void userWithoutBusinessesLogsIn();
    void missingIniAsksForTheServer();
    void missingIniCancelledEndsWithItsMessage();
    void mainWindowShowsTheUserAndAsksBeforeClosing();
    void errorsAfterLoginGoToTheLog();
    void lostConnectionResumesWithTheLogin();
    void firstConnectionAsksOnceAndKeepsTheServer_data();
    void firstConnectionAsksOnceAndKeepsTheServer();

private:
    // Writes the server's address and the line that makes its certificate trusted. The text in
    // extra is appended as it stands, so each line in it must bring its own \r\n.
    void writeIni(quint16 port, const QString& extra = {});

    // Folder of the running test with its ini, user store and error log. It is replaced in init,
    // and resetting it deletes the folder with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_Login::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    // Has to follow the creation of m_dir, as do the two paths below: all three point into the new
    // folder.
    qputenv("RAVEL_USER_STORE_DIR", m_dir->filePath("store").toUtf8());
    AppSettings::setIniFilePath(m_dir->filePath("ravel.ini"));
    ErrorLog::setFolder(m_dir->path());
    Options() = OptionFlags();
    // mainWindowShowsTheUserAndAsksBeforeClosing changes the title through "Capt", while
    // wrongPasswordAsksAgainKeepingTheName compares a box caption with ProductCaption. Without
    // this line the result would depend on the order of the tests.
    setApplicationTitle(ProductCaption);
}

// The ini path is cleared before the folder it points into is deleted.
void tst_Login::cleanup() {
    AppSettings::setIniFilePath(QString());
    m_dir.reset();
}

void tst_Login::writeIni(quint16 port, const QString& extra) {
    QFile f(m_dir->filePath("ravel.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The first arg fills %1 with the port; the call with two strings then fills %2 and %3 in one
    // pass, so a percent sign inside the trust line cannot be taken for the place of extra. With
    // an empty extra the file ends after the trust line.
    f.write(QStringLiteral("[AppServer]\r\nHostName=127.0.0.1\r\nPort=%1\r\n%2%3")
                .arg(port)
                .arg(test::TestServer::trustIniLine(), extra)
                .toUtf8());
}

// One login in two rounds: the first handler types a wrong password, the box is answered with Ok,
// and the second handler looks at what the dialog kept before it types the right password. The
// name has to survive the refusal, the password has to be emptied.
void tst_Login::wrongPasswordAsksAgainKeepingTheName() {
    test::TestServer server;
    writeIni(server.port());
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    ModalScript dialogs;
    QList<Seen> seen;
    dialogs.add(typeLogin("admin", "wrong", &seen)).add([&](QDialog& d) {
        auto* form = qobject_cast<TLogInForm*>(&d);
        seen.append({child<QLineEdit>(form, "edName")->text(), child<QLineEdit>(form, "edPassword")->text()});
        child<QLineEdit>(form, "edPassword")->setText("admin");
        d.accept();
    });
    TDM dm;
    QVERIFY(dm.DataModuleCreate());
    QVERIFY(!dm.NotConnected);
    QCOMPARE(boxes.texts(), QStringList{"Неверное имя или пароль"});
    QCOMPARE(boxes.log().first().caption, ProductCaption);
    QCOMPARE(boxes.log().first().kind, MessageKind::Warning); // a refusal, not news
    // One entry per showing of the dialog, so seen[1] is the showing after the refusal.
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[1].name, QStringLiteral("admin"));
    QCOMPARE(seen[1].password, QString());
    QCOMPARE(dm.FIO, QStringLiteral("Иванов Иван Иванович"));
    QCOMPARE(dm.UserID, QStringLiteral("admin"));
    QCOMPARE(dm.id_User.toInt(), 1);
    QVERIFY(dm.BsnList.size() >= 2);
    QCOMPARE(ReadUserID(), QStringLiteral("admin"));

    // The next start proposes the last user.
    ModalScript again;
    // The same list is passed on, so this showing becomes its third entry and last() below reads
    // the proposed name, not one typed earlier.
    again.add(typeLogin("admin", "admin", &seen));
    TDM second;
    QVERIFY(second.DataModuleCreate());
    QCOMPARE(seen.last().name, QStringLiteral("admin"));
}

// The main server would accept admin with this password, as other tests show. The filter's DoLogin
// is replaced to refuse, and that refusal alone has to end in the same box as a wrong password.
void tst_Login::filterRefusalIsEnough() {
    server::AppServer::Options o = test::TestServer::defaultOptions();
    o.extraFilter = [](server::ServiceRegistry& reg) {
        // The replacement answers 0, which counts as a refused login; a good one answers 1, as
        // lostConnectionResumesWithTheLogin checks.
        reg.replaceMethod({names::method::DoLogin, 2, 2, true, true,
                           [](server::Session&, QVector<Value>&) { return Value(0); }, {}});
    };
    test::TestServer server(o);
    writeIni(server.port());
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    ModalScript dialogs;
    // The first entry answers the login, the second cancels the dialog that comes back after the
    // refusal. The cancel is what makes DataModuleCreate return false.
    dialogs.add(typeLogin("admin", "admin")).reject();
    TDM dm;
    QVERIFY(!dm.DataModuleCreate());
    QCOMPARE(boxes.texts(), QStringList{"Неверное имя или пароль"});
    QVERIFY(!dm.rsCA->connected());
    QVERIFY(!dm.rsFlt->connected());
}

// With serveFilter off the server runs without the filter object. The login has to succeed without
// telling the user, so no box is queued and the log of boxes must stay empty.
void tst_Login::unreachableFilterDoesNotStopTheLoginWithoutDBName() {
    server::AppServer::Options o = test::TestServer::defaultOptions();
    o.serveFilter = false;
    test::TestServer server(o);
    writeIni(server.port());
    MessageScript boxes;
    ModalScript dialogs;
    dialogs.add(typeLogin("user", "user"));
    TDM dm;
    QVERIFY(dm.DataModuleCreate());
    QVERIFY(boxes.log().isEmpty());
    // This user has one business in the test data, while admin has at least two, so the list
    // belongs to the user who logged in.
    QCOMPARE(dm.BsnList.size(), 1);
}

// "DBName" set and no filter object: the base is chosen on the main connection only, the user logs in and
// the filter connection stays closed (choosing the base on it used to end the program).
void tst_Login::missingFilterWithDBNameStillLogsIn() {
    server::AppServer::Options o = test::TestServer::defaultOptions();
    o.serveFilter = false;
    test::TestServer server(o);
    // Uses the base the test server really has, so the main connection accepts it and the absent
    // filter is the one thing that differs from a plain login.
    writeIni(server.port(), QStringLiteral("DBName=%1\r\n").arg(server.dbName()));
    MessageScript boxes;
    ModalScript dialogs;
    dialogs.add(typeLogin("user", "user"));
    TDM dm;
    QVERIFY(dm.DataModuleCreate());
    QVERIFY(boxes.log().isEmpty());
    QVERIFY(dm.rsCA->connected());
    QVERIFY(!dm.rsFlt->connected());
    QCOMPARE(dm.BsnList.size(), 1);
}

// A filter server that refuses the base: the main login goes on, the filter connection is closed rather
// than left on another base.
void tst_Login::filterRefusingTheBaseStillLogsIn() {
    server::AppServer::Options o = test::TestServer::defaultOptions();
    // Counted on the server's session thread, read here after the login's round trips.
    auto filterBaseCalls = std::make_shared<std::atomic<int>>(0);
    // The counter is shared by pointer because the handler is copied into the server's registry;
    // the copy held there keeps it alive, whichever side ends first.
    o.extraFilter = [filterBaseCalls](server::ServiceRegistry& reg) {
        reg.replaceMethod({names::method::LC_SetBaseName, 1, 1, true, false,
                           [filterBaseCalls](server::Session&, QVector<Value>&) {
                               // Counted before the throw, so that a refused call counts too.
                               ++*filterBaseCalls;
                               // The return after the throw is not reached; it gives the lambda
                               // the return type Value.
                               throw server::ServerFault(QStringLiteral("unknown base"));
                               return Value();
                           }, {}});
    };
    test::TestServer server(o);
    writeIni(server.port(), QStringLiteral("DBName=%1\r\n").arg(server.dbName()));
    MessageScript boxes;
    ModalScript dialogs;
    dialogs.add(typeLogin("admin", "admin"));
    TDM dm;
    QVERIFY(dm.DataModuleCreate());
    QVERIFY(boxes.log().isEmpty());
    // Proves that the replaced method was really reached, and that the filter is not asked again
    // after its refusal. Without this check the test would also pass if the base were not sent to
    // the filter at all.
    QCOMPARE(filterBaseCalls->load(), 1);
    QVERIFY(dm.rsCA->connected());
    QVERIFY(!dm.rsFlt->connected());
    QCOMPARE(dm.FIO, QStringLiteral("Иванов Иван Иванович"));
}

// A wrong "DBName" is still the main server's refusal and ends the program with the composed text.
void tst_Login::wrongDBNameEndsTheProgram() {
    test::TestServer server;
    writeIni(server.port(), QStringLiteral("DBName=no_such_base\r\n"));
    ModalScript dialogs;
    dialogs.add(typeLogin("user", "user"));
    TDM dm;
    // A refusal of the base leaves DataModuleCreate by an exception, unlike a cancelled dialog,
    // which makes it return false. QFAIL is reached if nothing was thrown.
    try {
        dm.DataModuleCreate();
        QFAIL("the login went on with a base the server does not have");
    } catch (const Error& e) {
        // The beginning and the end of the message are fixed. The reason given for the failure
        // stands between them and is left open here.
        QVERIFY2(e.message().startsWith("Произошла ошибка при соединении с сервером. \r\n"),
                 qPrintable(e.message()));
        QVERIFY(e.message().endsWith(
            QStringLiteral("\r\nhost=127.0.0.1 dbName=no_such_base\r\nПрограмма будет закрыта.")));
    }
}

// Checks the whole shape of the message that ends the program when nothing answers at the address
// in the ini.
void tst_Login::refusedConnectionEndsWithTheComposedText() {
    quint16 port = 0;
    {
        // This server lives just long enough to supply a port number. At the closing brace it is
        // gone, so the port was free a moment ago and nothing of the test listens on it when the
        // login connects.
        test::TestServer server;
        port = server.port();
    }
    writeIni(port);
    ModalScript dialogs;
    dialogs.add(typeLogin("admin", "admin"));
    TDM dm;
    try {
        dm.DataModuleCreate();
        QFAIL("logged in without a server");
    } catch (const Error& e) {
        // Four lines are expected: the heading with its trailing blank, the reason, the host with
        // the base, and the closing sentence. The reason merely has to be non-empty. The ini has
        // no "DBName", so nothing follows "dbName=".
        const QStringList lines = e.message().split("\r\n");
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral("Произошла ошибка при соединении с сервером. "));
        QVERIFY(!lines[1].isEmpty());
        QCOMPARE(lines[2], QStringLiteral("host=127.0.0.1 dbName="));
        QCOMPARE(lines[3], QStringLiteral("Программа будет закрыта."));
    }
    // dm is declared outside the try block, so its flag can still be read after the exception has
    // left DataModuleCreate.
    QVERIFY(dm.NotConnected);
}

// The first dialog is cancelled, so no name or password is sent. This is the quiet way out: false
// is returned, nothing is thrown and no box appears.
void tst_Login::cancelEndsQuietlyAndClosesBothConnections() {
    test::TestServer server;
    writeIni(server.port());
    MessageScript boxes;
    ModalScript dialogs;
    dialogs.reject();
    TDM dm;
    QVERIFY(!dm.DataModuleCreate());
    QVERIFY(dm.NotConnected);
    QVERIFY(boxes.log().isEmpty());
    QVERIFY(!dm.rsCA->connected());
}

// The user is written straight into the server's database with no group and no right, which leaves
// BsnList empty. An empty list must not count as a failed login.
void tst_Login::userWithoutBusinessesLogsIn() {
    test::TestServer server;
    {
        // The inner block ends the life of this second handle on the database before the client
        // logs in.
        server::Database db;
        db.open(server.dbPath());
        // Hash, salt and iteration count go into the row together, because a password can be
        // checked only with the salt and the count its hash was made with.
        const auto h = server::PasswordHash::make("pw", 1000);
        db.execute(
            "INSERT INTO Usr_User (LastName, FirstName, MiddleName, Login, LoginKey, PwdHash, PwdSalt, "
            "PwdIter) VALUES ('Сидоров', 'Сидор', 'Сидорович', 'guest', 'GUEST', ?, ?, ?)",
            {h.hash, h.salt, h.iterations});
    }
    writeIni(server.port());
    ModalScript dialogs;
    dialogs.add(typeLogin("guest", "pw"));
    TDM dm;
    QVERIFY(dm.DataModuleCreate());
    QVERIFY(dm.BsnList.isEmpty());
    QCOMPARE(dm.FIO, QStringLiteral("Сидоров Сидор Сидорович"));
}

// writeIni is not called, so init's path points to a file that does not exist. The settings dialog
// then comes first, and the login follows on the server typed there.
void tst_Login::missingIniAsksForTheServer() {
    test::TestServer server;
    // A server just typed in is not known yet: its certificate is shown once and trusted.
    MessageScript boxes;
    boxes.answer(MessageButton::Yes);
    ModalScript dialogs;
    bool connectionOnly = false;
    dialogs
        .add([&](QDialog& d) {
            auto* s = qobject_cast<TSettings*>(&d);
            QVERIFY(s);
            // isHidden tells that the panel itself was hidden, whereas isVisible would also be
            // false while a parent is not shown. The result is kept in a variable and checked
            // after the login.
            connectionOnly = child<QWidget>(s, "pnlFlags")->isHidden();
            // Nothing has been read from an ini at this point, so these two texts are the defaults
            // the dialog offers.
            QCOMPARE(child<QLineEdit>(s, "edServer")->text(), QStringLiteral("localhost"));
            QCOMPARE(child<QLineEdit>(s, "edPort")->text(), QStringLiteral("211"));
            child<QLineEdit>(s, "edServer")->setText("127.0.0.1");
            child<QLineEdit>(s, "edPort")->setText(QString::number(server.port()));
            d.accept();
        })
        .add(typeLogin("admin", "admin"));
    TDM dm;
    QVERIFY(dm.DataModuleCreate());
    QVERIFY(connectionOnly);
    // Read through a new object, so the values come from the file and not from the memory of dm.
    // Server and port were typed by the script; SAName, FFF201 and DefB were not, so they show the
    // defaults that are written along with them.
    AppSettings written;
    QVERIFY(written.read());
    QCOMPARE(written.HostName, QStringLiteral("127.0.0.1"));
    QCOMPARE(written.Port, QString::number(server.port()));
    QCOMPARE(written.SAName, QStringLiteral("SA"));
    QCOMPARE(written.FFF201, true);
    QCOMPARE(written.DefB, -1);
    QCOMPARE(boxes.log().size(), 1);
    QCOMPARE(boxes.log().first().caption, CapNewServer);
}

// No server is started, because the program has to end before it tries to connect. The cancelled
// settings dialog leads to one error box and to the return value false.
void tst_Login::missingIniCancelledEndsWithItsMessage() {
    MessageScript boxes;
    boxes.answer(MessageButton::Ok);
    ModalScript dialogs;
    dialogs.reject();
    TDM dm;
    QVERIFY(!dm.DataModuleCreate());
    QCOMPARE(boxes.log().size(), 1);
    QCOMPARE(boxes.log()[0].text, QStringLiteral("Не введены параметры сервера. Программа будет закрыта"));
    QCOMPARE(boxes.log()[0].caption, QStringLiteral("Необходимо ввести параметры сервера"));
    QCOMPARE(boxes.log()[0].kind, MessageKind::Error);
    QCOMPARE(dialogs.log().size(), 1); // no login dialog
}

void tst_Login::mainWindowShowsTheUserAndAsksBeforeClosing() {
    test::TestServer server;
    // "Capt" replaces the product caption. The login dialog shows it alone, and the main window
    // adds its version text to it.
    writeIni(server.port(), QStringLiteral("Capt=Склад\r\n"));
    ModalScript dialogs;
    dialogs.add([](QDialog& d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Склад")); // the login shows the title of the moment
        // typeLogin returns a handler, which is called at once on this dialog; the title is thus
        // checked before the login goes on.
        typeLogin("admin", "admin")(d);
    });
    TDM dm;
    QVERIFY(dm.DataModuleCreate());
    Options().FOpenDay = false; // the unopened-day reminder has its own test
    TMainForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Склад. Версия от 2013-10-11"));
    QCOMPARE(applicationTitle(), form.windowTitle());
    QCOMPARE(form.StatusText(0), QStringLiteral("Пользователь: Иванов Иван Иванович"));
    form.show();

    MessageScript boxes;
    // One answer for each of the two close calls: No keeps the window open and visible, Yes lets
    // close return true.
    boxes.answer(MessageButton::No).answer(MessageButton::Yes);
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    QCOMPARE(boxes.log()[0].text, QStringLiteral("Завершить работу с программой?"));
    QCOMPARE(boxes.log()[0].caption, QStringLiteral("Склад. Версия от 2013-10-11"));
    QCOMPARE(boxes.log()[0].defaultButton, MessageButton::No);
    QCOMPARE(boxes.log()[0].buttons, MessageButton::Yes | MessageButton::No);
    QVERIFY(form.close());

    // A status text for a panel that does not exist changes nothing.
    const QString text = "x";
    // The message carries the address of text, which lives to the end of the test. Panels run from
    // 0 to 3, so 4 is one past the last and is ignored, while the next message with 2 sets its
    // panel.
    sendWindowMessage(&form, WM_STATUS_TEXT, reinterpret_cast<qint64>(&text), 4);
    sendWindowMessage(&form, WM_STATUS_TEXT, reinterpret_cast<qint64>(&text), 2);
    QCOMPARE(form.StatusText(2), QStringLiteral("x"));
}

void tst_Login::errorsAfterLoginGoToTheLog() {
    test::TestServer server;
    writeIni(server.port());
    ModalScript dialogs;
    dialogs.add(typeLogin("admin", "admin"));
    TDM dm;
    QVERIFY(dm.DataModuleCreate());
    TMainForm form;
    MessageScript boxes;
    // One answer for each of the three errors handed to AppException below.
    boxes.answer(MessageButton::Ok).answer(MessageButton::Ok).answer(MessageButton::Ok);
    try {
        // The server is reachable here and refuses an unknown method, so this first error is
        // logged as a server error and not as a lost connection.
        dm.rsCA->call("NoSuchMethod");
    } catch (const std::exception& e) {
        form.AppException(e);
    }
    // The server restarts and no longer lets him in: the lost connection cannot be resumed.
    server.execute("UPDATE Usr_User SET Disabled = 1 WHERE Login = 'admin'");
    // The account has to be disabled before the sessions are dropped. The client then logs in
    // again by itself and is refused; with the account still open the next call would simply
    // resume, as in lostConnectionResumesWithTheLogin.
    server.dropSessions();
    try {
        dm.rsCA->call(names::method::FIO);
    } catch (const std::exception& e) {
        form.AppException(e);
    }
    // Every later action is told the same in words a user reads: no socket jargon, no internal names.
    try {
        dm.rsCA->call("FIO");
    } catch (const std::exception& e) {
        form.AppException(e);
    }
    QCOMPARE(boxes.log().size(), 3);
    QVERIFY(boxes.log()[0].text.contains("NoSuchMethod"));
    const QString address = QStringLiteral("приложений 127.0.0.1:%1").arg(server.port());
    // Boxes 1 and 2 belong to the two calls after the drop. Box 0 is left out, as it does name the
    // unknown method.
    for (int i : {1, 2}) {
        const QString& text = boxes.log()[i].text;
        QVERIFY2(text.startsWith("Ошибка связи с сервером\r\n") && text.contains(address) &&
                     !text.contains("Socket") && !text.contains("svc_Dict.Dic"),
                 qPrintable(text));
    }
    QFile log(ErrorLog::filePath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The log is written in windows-1251, so it is decoded before it is compared with Cyrillic
    // text.
    const QString content = QStringDecoder("windows-1251").decode(log.readAll());
    // The file starts with the entry of the first error, a later line starts with the socket
    // error, and the full name of the user stands between dashes.
    QVERIFY(content.startsWith("EServerError "));
    QVERIFY(content.contains("\r\nESocketError "));
    QVERIFY(content.contains(" - Иванов Иван Иванович - "));
}

// A connection the server dropped between two calls (a restart) is opened again and logged in as the login
// did, the database name included; the call is answered on the new session. So is one lost inside a
// transaction or while the server was down, at the first request after.
void tst_Login::lostConnectionResumesWithTheLogin() {
    test::TestServer server;
    writeIni(server.port(), QStringLiteral("DBName=%1\r\n").arg(server.dbName()));
    ModalScript dialogs;
    dialogs.add(typeLogin("user", "user"));
    TDM dm;
    QVERIFY(dm.DataModuleCreate());
    server.dropSessions();
    QCOMPARE(dm.rsCA->call(names::method::id_User).toInt(), dm.id_User.toInt());
    QCOMPARE(dm.rsFlt->call(names::method::DoLogin, {"user", "user"}).toInt(), 1);
    // One session for rsCA and one for rsFlt. A higher count would mean that a resumed connection
    // had left another session behind.
    QCOMPARE(server.sessionCount(), 2);

    // Inside a held transaction the loss is reported: the server rolled it back with the session.
    dm.rsCA->call(names::method::BeginTruns);
    server.dropSessions();
    // Resuming in silence here would let the caller carry on with the second half of its work
    // after the first half had been rolled back.
    QVERIFY_THROWS_EXCEPTION(ConnectionError, dm.rsCA->call(names::method::id_User));
    // The next request resumes: the client no longer answered "Нет соединения" to everything after it.
    QCOMPARE(dm.rsCA->call(names::method::id_User).toInt(), dm.id_User.toInt());

    // Asked while the server is down, twice: told so each time; once the server is back, the next request
    // resumes without a restart of the client.
    server.stopListening();
    // The second round starts from an attempt that has already failed, not from a connection that
    // was alive, so it shows that a failed resume leaves the client able to report the next one.
    for (int attempt = 0; attempt < 2; ++attempt)
        QVERIFY_THROWS_EXCEPTION(ConnectionError, dm.rsCA->call(names::method::id_User));
    server.listenAgain();
    QCOMPARE(dm.rsCA->call(names::method::id_User).toInt(), dm.id_User.toInt());
    // The filter connection is asked as well: it has to find its way back on its own, not just the
    // main one.
    QCOMPARE(dm.rsFlt->call(names::method::DoLogin, {"user", "user"}).toInt(), 1);
}

void tst_Login::firstConnectionAsksOnceAndKeepsTheServer_data() {
    QTest::addColumn<bool>("trusted");
    QTest::newRow("trusted") << true;
    QTest::newRow("declined") << false;
}

// With no authority set the first connection to a server shows its host, port and fingerprint once; a
// trusted server is kept in the ini and asked about no more, and the settings dialog shows its fingerprint.
// A declined one connects nothing and keeps nothing.
void tst_Login::firstConnectionAsksOnceAndKeepsTheServer() {
    QFETCH(bool, trusted);
    test::TestServer server;
    QFile f(m_dir->filePath("ravel.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Written by hand because writeIni would add the trust line, and then the question this test
    // is about would not be asked.
    f.write(QStringLiteral("[AppServer]\r\nHostName=127.0.0.1\r\nPort=%1\r\n").arg(server.port()).toUtf8());
    // Closing flushes the text to disk, so the login finds a complete file, to which it may add
    // the trusted server.
    f.close();
    MessageScript boxes;
    boxes.answer(trusted ? MessageButton::Yes : MessageButton::No);
    ModalScript dialogs;
    dialogs.add(typeLogin("admin", "admin"));
    // The form in which a trusted server is kept in the ini: host, colon, port, equals sign,
    // fingerprint.
    const QString known = QStringLiteral("127.0.0.1:%1=%2").arg(server.port()).arg(server.fingerprint());
    {
        // The inner block ends the first client before the second one starts, so the second has to
        // learn of the trusted server from the ini.
        TDM dm;
        if (trusted) {
            QVERIFY(dm.DataModuleCreate());
        } else {
            try {
                dm.DataModuleCreate();
                QFAIL("connected to a server the user declined");
            } catch (const Error& e) {
                QVERIFY2(e.message().contains(QStringLiteral("не принят")), qPrintable(e.message()));
            }
        }
        QCOMPARE(boxes.log().size(), 1);
        QCOMPARE(boxes.log().first().kind, MessageKind::Confirmation);
        QCOMPARE(boxes.log().first().caption, CapNewServer);
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("Первое соединение с сервером приложений 127.0.0.1, порт %1.\r\n"
                                            "Отпечаток сертификата сервера (SHA-256):\r\n%2\r\n"
                                            "Сверьте его с отпечатком, который сообщил администратор "
                                            "сервера. Доверять этому серверу?")
                                 .arg(server.port())
                                 .arg(server.fingerprint())});
        QFile ini(m_dir->filePath("ravel.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // One comparison serves both rows: the entry must be there after Yes and must be absent
        // after No.
        QCOMPARE(QString::fromUtf8(ini.readAll()).contains(known), trusted);
        // The declined row ends here, since the rest needs a client that has logged in.
        if (!trusted)
            return;
        QVERIFY(dm.rsFlt->connected());

        ModalScript settings;
        QString shown;
        // Picks up the label while the dialog is open and then cancels it, so ShowSettings returns
        // false.
        settings.add([&shown](QDialog& d) {
            shown = child<QLabel>(&d, "lbFingerprint")->text();
            d.reject();
        });
        QVERIFY(!ShowSettings(true, dm.settings));
        QCOMPARE(shown, QStringLiteral("Отпечаток сертификата сервера (SHA-256):\n") + server.fingerprint());
    }
    dialogs.add(typeLogin("admin", "admin"));
    TDM second;
    QVERIFY(second.DataModuleCreate());
    // boxes has lived through both logins, so a count of 1 is the total and the second start asked
    // nothing.
    QCOMPARE(boxes.log().size(), 1);
}

RAVEL_TEST_MAIN(tst_Login)

} // namespace tst_login

#include "tst_login.moc"
