/*
 * Turns the command line into AppServer::Options, starts the server and runs the event loop until
 * a signal ends it. The options are all declared before they are parsed; the values are then
 * checked one after another, a bad one ending the process with status 2 and a message on stderr.
 * Only after these checks is the server built and started, and a failure there gives status 1.
 * Once the loop returns, the sessions are ended and a closing line reports on the password checks.
 */
#include "server/app/AppServer.h"
#include "server/app/ServerApplication.h"
#include "server/db/WorkerPool.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

void quitOnSignal(int)
{
    QCoreApplication::quit();
}

// A whole number in [min, max] or the process ends with a message naming the option.
qint64 boundedOption(const QCommandLineParser& parser, const QCommandLineOption& opt, qint64 min, qint64 max)
{
    bool ok = false;
    // The whole text has to be a number: an empty value, a fraction or "10s" clears ok and is
    // refused, not read as far as it goes.
    const qint64 v = parser.value(opt).toLongLong(&ok);
    if (!ok || v < min || v > max) {
        std::fprintf(stderr, "ravel-appserver: bad --%s %s (%lld..%lld)\n", qPrintable(opt.names().first()),
                     qPrintable(parser.value(opt)), static_cast<long long>(min), static_cast<long long>(max));
        // std::exit() does not unwind main(), so its local objects are not destroyed. The calls
        // come before the server is built, so there is no session or listening socket to close
        // yet.
        std::exit(2);
    }
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    // QCoreApplication keeps a reference to argc, so argc and argv must outlive app, as main()'s
    // own parameters do.
    ravel::server::ServerApplication app(argc, argv);
    // The name becomes part of AppDataLocation, where the database goes without --db; with another
    // name the server would look for that file elsewhere.
    QCoreApplication::setApplicationName(QStringLiteral("ravel-appserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in application server"));
    parser.addHelpOption();
    QCommandLineOption dbOpt(QStringLiteral("db"), QStringLiteral("Database file."), QStringLiteral("file"));
    QCommandLineOption hostOpt(QStringLiteral("host"), QStringLiteral("Address to listen on (127.0.0.1)."),
                               QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    QCommandLineOption portOpt(QStringLiteral("port"), QStringLiteral("TCP port (2111)."), QStringLiteral("port"),
                               QStringLiteral("2111"));
    QCommandLineOption nameOpt(QStringLiteral("dbname"),
                               QStringLiteral("Database name the clients may ask for (the file's base name)."),
                               QStringLiteral("name"));
    QCommandLineOption demoOpt(QStringLiteral("demo"), QStringLiteral("Fill a new database with demo data."));
    // A default-constructed ServerLimits gives the options their defaults, so leaving one out
    // means the struct's own value. Numbers written out in a help text, such as the 500 below, do
    // not follow the struct and have to be changed along with it.
    const ravel::server::ServerLimits defaults;
    // The default is stored as text, so an option left out goes through boundedOption() just like
    // a typed one, and a default outside the option's range would stop the start.
    auto number = [](const char* name, const char* help, qint64 value) {
        return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help), QStringLiteral("n"),
                                  QString::number(value));
    };
    const QCommandLineOption maxConnOpt =
        number("max-connections",
               "Logged-in sessions at once (500); a login over it takes the place of a session long silent "
               "(--silent-session), else is refused. Connections that have not logged in do not count.",
               defaults.maxConnections);
    const QCommandLineOption perUserOpt =
        number("max-sessions-per-user",
               "Logged-in sessions of one user at once (32), one long silent giving its place to the next; a "
               "tenth of --max-connections stays besides for users' first sessions and administrators.",
               defaults.sessionsPerUser);
    // The struct counts milliseconds and the command line seconds: 60000 becomes 60 here and is
    // multiplied by 1000 again when it is read. A default that is not a whole number of seconds
    // would lose its remainder on the way.
    const QCommandLineOption silentOpt = number(
        "silent-session",
        "Seconds after which a logged-in session that sends nothing, no request of it running, may give "
        "its place to a login with the right password that finds none free: the one silent longest is "
        "closed, its client told at its next request (60). While there is room nobody's is taken.",
        defaults.silentSessionMs / 1000);
    // Each arg() fills the lowest-numbered marker left, so the calls must keep the order probes,
    // interval, idle time. The text has a variable of its own because number() takes a plain
    // pointer, which must stay valid during that call.
    const QByteArray keepAliveHelp =
        QStringLiteral(
            "Seconds a connection may be quiet before the system asks whether its peer is still "
            "there; unanswered %1 times %2 s apart, the peer is taken as gone and its session closed "
            "(%3, 0: never asked).")
            .arg(defaults.keepAlive.probes)
            .arg(defaults.keepAlive.intervalSeconds)
            .arg(defaults.keepAlive.idleSeconds)
            .toLatin1();
    const QCommandLineOption keepAliveOpt =
        number("keepalive", keepAliveHelp.constData(), defaults.keepAlive.idleSeconds);
    const QCommandLineOption preLoginOpt =
        number("max-pre-login",
               "Connections not yet logged in, at once (256); a new one over it closes the oldest of them, "
               "one that has sent no request yet first, never one whose request is being served or whose "
               "bytes wait unread.",
               defaults.preLoginConnections);
    const QCommandLineOption preLoginAddressOpt =
        number("max-pre-login-per-address",
               "Connections not yet logged in from one address, an IPv6 one's /64 (64); a new one over it "
               "closes that address's oldest, likewise.",
               defaults.preLoginPerAddress);
    const QCommandLineOption handshakeTimeOpt =
        number("handshake-timeout",
               "Seconds a new connection may take for its TLS handshake and first whole request (10, 0: no "
               "limit).",
               defaults.handshakeTimeoutMs / 1000);
    const QCommandLineOption loginTimeOpt =
        number("login-timeout", "Seconds a connection may take to log in (120, 0: no limit).",
               defaults.loginTimeoutMs / 1000);
    const QCommandLineOption requestTimeOpt =
        number("request-timeout", "Seconds a request begun may take to arrive whole (60, 0: no limit).",
               defaults.frameTimeoutMs / 1000);
    const QCommandLineOption sendTimeOpt =
        number("send-timeout", "Seconds a client may leave an answer unread before it is dropped (120).",
               defaults.sendTimeoutMs / 1000);
    const QCommandLineOption loginFrameOpt = number(
        "max-login-request", "Largest request before the login, KiB (64).", defaults.loginFrameBytes / 1024);
    const QByteArray frameHelp = QStringLiteral("Largest request after the login, MiB (%1).")
                                     .arg(defaults.frameBytes / (1024 * 1024))
                                     .toLatin1();
    const QCommandLineOption frameOpt = number("max-request", frameHelp.constData(),
                                               defaults.frameBytes / (1024 * 1024));
    const QByteArray memoryHelp =
        QStringLiteral("MiB the requests arriving and being decoded share, half each (%1), an eighth of each "
                       "kept for requests of 64 KiB or less; a request decodes into at most %2 bytes per byte "
                       "it is long and waits up to %3 s for room, else is refused.")
            .arg(defaults.requestMemoryBytes / (1024 * 1024))
            .arg(ravel::server::DecodeBytesPerFrameByte)
            .arg(defaults.requestMemoryWaitMs / 1000)
            .toLatin1();
    const QCommandLineOption memoryOpt = number("request-memory", memoryHelp.constData(),
                                                defaults.requestMemoryBytes / (1024 * 1024));
    // This option and the next two are read by the seconds lambda and not by boundedOption(), so 0
    // is refused for them: they have no setting for "no limit".
    QCommandLineOption busyOpt(QStringLiteral("busy-timeout"),
                               QStringLiteral("Seconds a write waits for its turn behind other writes (60)."),
                               QStringLiteral("seconds"), QStringLiteral("60"));
    QCommandLineOption idleOpt(QStringLiteral("idle-transaction"),
                               QStringLiteral("Seconds a held transaction may stay idle before it is rolled "
                                              "back (300)."),
                               QStringLiteral("seconds"), QStringLiteral("300"));
    QCommandLineOption ceilingOpt(QStringLiteral("held-transaction-ceiling"),
                                  QStringLiteral("Seconds a held transaction may keep another session's write "
                                                 "waiting before it is rolled back (30); keep it under "
                                                 "--busy-timeout."),
                                  QStringLiteral("seconds"), QStringLiteral("30"));
    parser.addOptions({dbOpt,
                       hostOpt,
                       portOpt,
                       nameOpt,
                       demoOpt,
                       maxConnOpt,
                       perUserOpt,
                       silentOpt,
                       keepAliveOpt,
                       preLoginOpt,
                       preLoginAddressOpt,
                       handshakeTimeOpt,
                       loginTimeOpt,
                       requestTimeOpt,
                       sendTimeOpt,
                       loginFrameOpt,
                       frameOpt,
                       memoryOpt,
                       busyOpt,
                       idleOpt,
                       ceilingOpt});
    // The default is asked from the pool at run time, so the help text is put together here and
    // shows the number for this machine.
    const QByteArray connectionsHelp =
        QStringLiteral("Database connections the sessions' requests share (%1: one per core).")
            .arg(ravel::server::ConnectionPool::defaultSize())
            .toLatin1();
    const QCommandLineOption connectionsOpt =
        number("db-connections", connectionsHelp.constData(), ravel::server::ConnectionPool::defaultSize());
    parser.addOption(connectionsOpt);
    const QByteArray workersHelp =
        QStringLiteral("Threads the sessions' requests run on at once (%1: one per core).")
            .arg(ravel::server::WorkerPool::defaultSize())
            .toLatin1();
    const QCommandLineOption workersOpt =
        number("workers", workersHelp.constData(), ravel::server::WorkerPool::defaultSize());
    parser.addOption(workersOpt);
    QCommandLineOption certOpt(
        QStringLiteral("cert"),
        QStringLiteral("The server's TLS certificate, PEM (default: <db>-cert.pem beside "
                       "the database, made with its key on the first start)."),
        QStringLiteral("file"));
    QCommandLineOption keyOpt(QStringLiteral("key"), QStringLiteral("The private key of --cert, PEM."),
                              QStringLiteral("file"));
    QCommandLineOption plainOpt(QStringLiteral("plain"),
                                QStringLiteral("Plain TCP without encryption, for clients set up for it; "
                                               "TLS clients are refused."));
    parser.addOptions({certOpt, keyOpt, plainOpt});
    // process() itself ends the program for --help, an unknown option or a missing value, so the
    // code below sees only a command line that parsed. Options have to be added before this call
    // to be known to it.
    parser.process(app);

    QString db = parser.value(dbOpt);
    if (db.isEmpty()) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // mkpath() makes whatever directories are missing and also succeeds when they exist, so
        // the first start and later ones take the same path.
        QDir().mkpath(dir);
        db = dir + QStringLiteral("/ravel.db");
    }
    bool portOk = false;
    const int port = parser.value(portOpt).toInt(&portOk);
    // Port 0 passes: the system then picks a free port, and the line printed after the start shows
    // which, since it asks serverPort() and does not repeat the option.
    if (!portOk || port < 0 || port > 65535) {
        std::fprintf(stderr, "ravel-appserver: bad port %s\n", qPrintable(parser.value(portOpt)));
        return 2;
    }
    // Seconds as a positive number that stays within an int of milliseconds.
    auto seconds = [&parser](const QCommandLineOption& opt, int* ms) {
        bool ok = false;
        const int s = parser.value(opt).toInt(&ok);
        // The largest value, 86400, makes 86,400,000 ms, far below an int's 2,147,483,647. *ms is
        // written only on success, so a refused value leaves the setting as it was.
        if (!ok || s <= 0 || s > 24 * 3600)
            return false;
        *ms = s * 1000;
        return true;
    };
    ravel::server::TransactionSettings transactions;
    if (!seconds(busyOpt, &transactions.busyTimeoutMs) || !seconds(idleOpt, &transactions.idleLimitMs) ||
        !seconds(ceilingOpt, &transactions.heldCeilingMs)) {
        std::fprintf(stderr, "ravel-appserver: bad number of seconds (1..86400)\n");
        return 2;
    }
    // Only a warning, and the start goes on. With 30 and 60 seconds a held transaction is rolled
    // back while the waiting write still has half its time; with 60 and 60 the write's time is up
    // no later than the rollback, so equal values warn too.
    if (transactions.heldCeilingMs >= transactions.busyTimeoutMs)
        std::fprintf(stderr, "ravel-appserver: --held-transaction-ceiling is not under --busy-timeout: a write "
                             "waiting for a held transaction gives up before the transaction is rolled back\n");
    QHostAddress host;
    if (!host.setAddress(parser.value(hostOpt))) {
        std::fprintf(stderr, "ravel-appserver: bad address %s\n", qPrintable(parser.value(hostOpt)));
        return 2;
    }

    ravel::server::AppServer::Options options;
    // Made absolute, so that the path no longer depends on the working directory and the line
    // printed at the start names the file in full.
    options.dbPath = QFileInfo(db).absoluteFilePath();
    options.dbName = parser.value(nameOpt);
    options.demo = parser.isSet(demoOpt);
    // A newcomer's archive, cards and balance open on today: the demo's history ends on the day it is made.
    options.demoDay = QDate::currentDate();
    constexpr qint64 Day = 24 * 3600;
    ravel::server::ServerLimits& limits = options.limits;
    limits.maxConnections = static_cast<int>(boundedOption(parser, maxConnOpt, 1, 100000));
    limits.sessionsPerUser = static_cast<int>(boundedOption(parser, perUserOpt, 1, 100000));
    // The range is checked before the multiplication, which is done in 64 bits; a day's 86,400,000
    // ms is the most that reaches the cast to int. The other timeouts below work the same way.
    limits.silentSessionMs = static_cast<int>(boundedOption(parser, silentOpt, 0, Day) * 1000);
    limits.keepAlive.idleSeconds = static_cast<int>(boundedOption(parser, keepAliveOpt, 0, 3600));
    limits.preLoginConnections = static_cast<int>(boundedOption(parser, preLoginOpt, 1, 100000));
    limits.preLoginPerAddress = static_cast<int>(boundedOption(parser, preLoginAddressOpt, 1, 100000));
    limits.handshakeTimeoutMs = static_cast<int>(boundedOption(parser, handshakeTimeOpt, 0, Day) * 1000);
    limits.loginTimeoutMs = static_cast<int>(boundedOption(parser, loginTimeOpt, 0, Day) * 1000);
    limits.frameTimeoutMs = static_cast<int>(boundedOption(parser, requestTimeOpt, 0, Day) * 1000);
    limits.sendTimeoutMs = static_cast<int>(boundedOption(parser, sendTimeOpt, 0, Day) * 1000);
    limits.loginFrameBytes = static_cast<quint32>(boundedOption(parser, loginFrameOpt, 1, 1024) * 1024);
    // 1024 MiB is 1,073,741,824 bytes, within a quint32's 4,294,967,295. An upper bound of 4096
    // would not do: its product is 2^32, which the cast turns into 0.
    limits.frameBytes = static_cast<quint32>(boundedOption(parser, frameOpt, 1, 1024) * 1024 * 1024);
    // The product stays in qint64, as the upper bound of 1,048,576 MiB is 2^40 bytes and would not
    // fit 32 bits.
    limits.requestMemoryBytes = boundedOption(parser, memoryOpt, 16, 1024 * 1024) * 1024 * 1024;
    transactions.connections = static_cast<int>(boundedOption(parser, connectionsOpt, 2, 1024));
    transactions.workers = static_cast<int>(boundedOption(parser, workersOpt, 2, 1024));
    // Copied only now, when the connections and workers are filled in as well; a later change to
    // transactions would not reach the options.
    options.transactions = transactions;
    options.certificateFile = parser.value(certOpt);
    options.keyFile = parser.value(keyOpt);
    options.plain = parser.isSet(plainOpt);
    // Both empty leaves the choice to the pair beside the database, both set names the files to
    // load. One alone is refused here, before the server touches the database.
    if (options.certificateFile.isEmpty() != options.keyFile.isEmpty()) {
        std::fprintf(stderr, "ravel-appserver: --cert and --key go together\n");
        return 2;
    }
    // AppServer takes its options by value: changing options after this line does nothing to the
    // server, and the lines printed below read main()'s own copy.
    ravel::server::AppServer server(options);
    try {
        // Preparing the database, loading or making the certificate and listening all happen in
        // here. Status 1 on failure tells a start that went wrong from a bad command line, which
        // gives 2.
        server.start(host, static_cast<quint16>(port));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ravel-appserver: %s\n", e.what());
        return 1;
    }
    // The caps are asked from the server because start() may have lowered them to fit the
    // descriptor limit, so the numbers can be smaller than those given on the command line.
    std::printf("ravel-appserver: %s on %s:%d, at most %d sessions logged in and %d connections not yet "
                "(%d from one address)\n",
                qPrintable(options.dbPath), qPrintable(host.toString()), server.serverPort(),
                server.sessionCap(), server.preLoginCap(), server.preLoginPerAddress());
    if (options.plain)
        std::printf(
            "ravel-appserver: plain TCP, no encryption: passwords and data cross the network in clear\n");
    else
        std::printf("ravel-appserver: TLS certificate SHA-256 %s\n", qPrintable(server.fingerprint()));
    // Output to a pipe or a file is buffered in full, so without the flush a program waiting for
    // the port or the fingerprint would see nothing while the server runs.
    std::fflush(stdout);
    std::signal(SIGINT, quitOnSignal);
    std::signal(SIGTERM, quitOnSignal);
    const int rc = app.exec();
    // stop() comes after the loop but while app still exists. The destructors follow in reverse
    // order of declaration, so server goes before app, which its sockets and threads rely on.
    server.stop();
    // What the password checks' turns allowed shows whether logins waited for processors or for turns.
    if (const ravel::server::PasswordChecks* checks = server.passwordChecks())
        std::printf("ravel-appserver: stopped; %llu passwords checked, at most %d at once of %d turns\n",
                    static_cast<unsigned long long>(checks->given()), checks->peakRunning(), checks->slots());
    return rc;
}
