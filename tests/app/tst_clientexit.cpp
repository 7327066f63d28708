// The client program from start to exit, in a process of its own: what a user sees as a crash or a hang at
// exit is the process's status and what the allocator writes on its way out.
#include "app/client/ClientMain.h"
#include "core/mainwindow/ErrorLog.h"
#include "core/mainwindow/TMainForm.h"
#include "core/settings/AppSettings.h"
#include "platform/ui/DialogService.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestServer.h"
#include "tests/support/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace ravel;

namespace {

// The windows a user opens before leaving: the archive, an editor, the imports.
const char* const OpenedCommands[] = {"aArc",   "aCreateWare", "aCreateFin", "aOperBuff",
                                      "aBCImp", "aOperImp",    "aBsnImp"};

// What each way out does in the child process.
enum class Exit { Menu, CloseBox };

struct ChildArgs {
    Exit exit = Exit::Menu;
    QString goFile; // when set, the child waits for it before leaving (the server restarts meanwhile)
};

// The child: the real start-up, login through the login dialog, the windows opened through the main window's
// commands, then the way out under test.
int childMain(int argc, char** argv, const ChildArgs& args) {
    std::unique_ptr<MessageScript> boxes;
    std::unique_ptr<ModalScript> dialogs;
    ClientHooks hooks;
    hooks.started = [&] {
        // Any box or dialog the walk did not expect is answered with its escape button and named on stderr.
        setScriptFailureHandler(
            [](const QString& what) { std::fprintf(stderr, "unexpected: %s\n", qPrintable(what)); });
        boxes = std::make_unique<MessageScript>();
        boxes->answer(MessageButton::Ok); // the reminder of businesses without an open day
        dialogs = std::make_unique<ModalScript>();
        dialogs->add([](QDialog& d) {
            test::child<QLineEdit>(d, "edName")->setText(QStringLiteral("admin"));
            test::child<QLineEdit>(d, "edPassword")->setText(QStringLiteral("admin"));
            d.accept();
        });
        dialogs->accept(); // the archive's business: the first one
    };
    hooks.shown = [&](TMainForm& form) {
        auto step = std::make_shared<int>(0);
        auto* timer = new QTimer(&form);
        timer->setInterval(50);
        QObject::connect(timer, &QTimer::timeout, &form, [&form, &boxes, timer, step, args] {
            const int n = (*step)++;
            if (n < int(std::size(OpenedCommands))) {
                if (QAction* a = form.findChild<QAction*>(QString::fromLatin1(OpenedCommands[n]));
                    a && a->isEnabled())
                    a->trigger();
                return;
            }
            if (!args.goFile.isEmpty() && !QFile::exists(args.goFile)) {
                std::fprintf(stdout, "ready\n");
                std::fflush(stdout);
                return;
            }
            timer->stop();
            QStringList open;
            for (QMdiSubWindow* sub : ravel::test::child<QMdiArea>(form, "MDIClient")->subWindowList())
                open << QString::fromLatin1(sub->widget()->metaObject()->className());
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w != &form)
                    open << QString::fromLatin1(w->metaObject()->className());
            std::fprintf(stdout, "open: %s\n", qPrintable(open.join(u' ')));
            std::fflush(stdout);
            boxes.reset(); // a script replaced in place would be unregistered by its predecessor's destructor
            boxes = std::make_unique<MessageScript>();
            // The two new operations' editors hold nothing typed and ask nothing: only the program asks.
            boxes->answer(MessageButton::Yes);
            if (args.exit == Exit::Menu)
                form.actions().aExit->trigger();
            else
                form.close();
        });
        timer->start();
    };
    const int rc = runClient(argc, argv, hooks);
    dialogs.reset();
    boxes.reset();
    return rc;
}

} // namespace

class tst_ClientExit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void leavingEndsTheProcessCleanly_data();
    void leavingEndsTheProcessCleanly();
};

void tst_ClientExit::leavingEndsTheProcessCleanly_data() {
    QTest::addColumn<QString>("exit");
    QTest::addColumn<bool>("restart");
    QTest::newRow("menu") << "menu" << false;
    QTest::newRow("close box") << "closebox" << false;
    QTest::newRow("menu after a server restart") << "menu" << true;
    QTest::newRow("close box after a server restart") << "closebox" << true;
}

void tst_ClientExit::leavingEndsTheProcessCleanly() {
    QFETCH(QString, exit);
    QFETCH(bool, restart);
    test::TestServer server;
    test::seedOperations(server);
    QTemporaryDir dir;
    QFile ini(dir.filePath("ravel.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[AppServer]\r\nHostName=127.0.0.1\r\nPort=%1\r\n%2")
                  .arg(server.port())
                  .arg(test::TestServer::trustIniLine())
                  .toUtf8());
    ini.close();

    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("RAVEL_USER_STORE_DIR", dir.filePath("store"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Freed memory is overwritten and the heap checked, so that a read after free shows instead of passing.
    env.insert("MALLOC_PERTURB_", "165");
    env.insert("MALLOC_CHECK_", "3");
    client.setProcessEnvironment(env);
    QStringList args{"--client", exit, "--ini", ini.fileName(), "--log", dir.path()};
    const QString go = dir.filePath("go");
    if (restart)
        args << "--go" << go;
    client.start(QCoreApplication::applicationFilePath(), args);
    QVERIFY(client.waitForStarted());
    QByteArray out;
    if (restart) {
        QTRY_VERIFY_WITH_TIMEOUT((out += client.readAllStandardOutput()).contains("ready") ||
                                     client.state() == QProcess::NotRunning,
                                 30000);
        server.restart();
        QFile(go).open(QIODevice::WriteOnly);
    }
    const bool finished = client.waitForFinished(30000);
    const QByteArray err = client.readAllStandardError();
    out += client.readAllStandardOutput();
    if (!finished)
        client.kill();
    if (!finished || client.exitCode() != 0 || client.exitStatus() != QProcess::NormalExit)
        qWarning().noquote() << "the client wrote:\n" << err;
    QVERIFY2(finished, QByteArray("the client did not end within 30 s of leaving:\n" + err).constData());
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QVERIFY2(client.exitCode() == 0, err.constData());
    for (const char* fault :
         {"malloc", "free()", "corrupted", "double free", "AddressSanitizer", "runtime error", "QObject::"})
        QVERIFY2(!err.contains(fault), err.constData());
    // The walk really had the windows open when it left.
    for (const char* window : {"TArc", "TOperWare", "TOperBuff", "TBCImp"})
        QVERIFY2(out.contains(window), QByteArray(out + err).constData());
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--client") != 0)
            continue;
        ChildArgs args;
        for (int j = 1; j + 1 < argc; ++j) {
            const QString key = QString::fromLocal8Bit(argv[j]);
            const QString value = QString::fromLocal8Bit(argv[j + 1]);
            if (key == "--client")
                args.exit = value == "closebox" ? Exit::CloseBox : Exit::Menu;
            else if (key == "--ini")
                AppSettings::setIniFilePath(value);
            else if (key == "--log")
                ErrorLog::setFolder(value);
            else if (key == "--go")
                args.goFile = value;
        }
        int childArgc = 1;
        return childMain(childArgc, argv, args);
    }
    QApplication app(argc, argv);
    tst_ClientExit tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_clientexit.moc"
