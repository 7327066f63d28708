/*
 * Runs the application server inside the test process on a private copy of a demo database, and
 * lets tests reach it over a socket or straight through the file. Both constructors end in
 * startWith(), which fills in the path and certificate, copies a template database, starts a
 * thread and gives the server to it. stopServer() ends server and thread, and the restarting
 * methods are put together from these two. Starting, stopping, counting and holding run as calls
 * queued to the server's thread, while the database helpers open connections of their own that
 * bypass the server.
 */
#include "tests/support/TestServer.h"

#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/app/ServerCertificate.h"
#include "server/db/Database.h"
#include "server/db/PasswordHash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSemaphore>
#include <QThread>
#include <cstdio>

namespace ravel::test {

namespace {
// Enough to exercise the hash; the production count would make every login test slow.
constexpr int TestIterations = 1000;

// A fresh demo database is made once per test program and kind, kept beside the program and copied:
// migrating and seeding it again in each of the hundreds of test processes was a large share of the
// suite's time. Its name holds the program's size and build time, so a rebuilt program makes its own.
QString keptTemplate(const QString& key) {
    // The program's path is known only once the application object exists. An empty answer makes
    // freshDatabaseTemplate() keep its template in the temporary folder, for this process alone.
    if (!QCoreApplication::instance())
        return {};
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QDir dir(program.absolutePath() + QStringLiteral("/test-templates"));
    if (!dir.mkpath(QStringLiteral(".")))
        return {};
    // A program "tst" of 5000 bytes changed at 1700000000000 ms gives, for the key "0-1000", the
    // file "tst-5000-1700000000000-0-1000.db".
    const QString stem = QStringLiteral("%1-%2-%3-")
                             .arg(program.fileName())
                             .arg(program.size())
                             .arg(program.lastModified().toMSecsSinceEpoch());
    // Those of an earlier build of this program are of no more use.
    const QStringList earlier = dir.entryList({program.fileName() + QStringLiteral("-*")}, QDir::Files);
    for (const QString& name : earlier) {
        // Files with the current stem stay, since other processes of the same build may be copying
        // from them. Part files of an earlier build carry its old stem and go too.
        if (!name.startsWith(stem))
            QFile::remove(dir.filePath(name));
    }
    return dir.filePath(stem + key + QStringLiteral(".db"));
}

// Looks first in this process's own table, then for a file kept beside the program, and builds a
// template only when both miss.
QString freshDatabaseTemplate(const server::AppServer::Options& o) {
    static QTemporaryDir dir;
    static QHash<QString, QString> made;
    // Without extras and at 1000 iterations the key is "0-1000"; with a demo day it becomes, say,
    // "0-1000-2024-03-01". An option that changes what the fresh database holds must be part of
    // the key, or servers with different options would share one template.
    QString key = QStringLiteral("%1-%2").arg(o.demoExtras ? 1 : 0).arg(o.passwordIterations);
    // The tests' templates keep the seeds' own days; one moved to a day is a template of its own.
    if (o.demoDay.isValid())
        key += QLatin1Char('-') + o.demoDay.toString(Qt::ISODate);
    if (const auto it = made.constFind(key); it != made.cend())
        return *it;
    const QString kept = keptTemplate(key);
    if (!kept.isEmpty() && QFile::exists(kept)) {
        made.insert(key, kept);
        return kept;
    }
    server::AppServer::Options t = o;
    t.dbPath = dir.filePath(QStringLiteral("template-%1.db").arg(key));
    server::AppServer::prepareDatabase(t);
    // The temporary file is the fallback: path changes to the kept file only if both the copy and
    // the rename succeed, so a folder that cannot be written costs time but fails no test.
    QString path = t.dbPath;
    // Copied aside and renamed into place, so that a program starting meanwhile never copies half a file.
    const QString part = kept + QStringLiteral(".part%1").arg(QCoreApplication::applicationPid());
    if (!kept.isEmpty() && QFile::copy(t.dbPath, part)) {
        if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(kept).constData()) == 0)
            path = kept;
        else
            QFile::remove(part);
    }
    made.insert(key, path);
    return path;
}
// One key and certificate per process: making a key for every server would cost each test its time.
struct TestCertificate {
    // The order of these members matters: the folder must exist before the paths are built from
    // it, and the paths before the certificate is made. Destruction runs backwards, so the folder
    // goes last.
    QTemporaryDir dir;
    QString certificateFile = dir.filePath(QStringLiteral("test-cert.pem"));
    QString keyFile = dir.filePath(QStringLiteral("test-key.pem"));
    server::ServerCertificate made = server::ServerCertificate::make(certificateFile, keyFile);
};

const TestCertificate& testCertificate() {
    static const TestCertificate c;
    return c;
}
} // namespace

QString TestServer::certificateFile() {
    return testCertificate().certificateFile;
}

QString TestServer::keyFile() {
    return testCertificate().keyFile;
}

// One object is shared by the connections to servers with a certificate, so a change to it would
// reach them all; configure() makes a separate one for a plain server.
std::shared_ptr<ServerTrust> TestServer::testTrust() {
    static const std::shared_ptr<ServerTrust> trust = [] {
        auto t = std::make_shared<ServerTrust>();
        t->authorities = {testCertificate().made.certificate};
        return t;
    }();
    return trust;
}

QString TestServer::trustIniLine() {
    return QStringLiteral("CAFile=%1\r\n").arg(certificateFile());
}

QString TestServer::fingerprint() const {
    return m_server->fingerprint();
}

server::AppServer::Options TestServer::defaultOptions() {
    server::AppServer::Options o;
    o.demo = true;
    o.demoExtras = false; // tests add the rows of their own area
    o.passwordIterations = TestIterations;
    return o;
}

TestServer::TestServer(std::function<void(server::ServiceRegistry&)> extraMain) {
    server::AppServer::Options o = defaultOptions();
    o.extraMain = std::move(extraMain);
    startWith(std::move(o));
}

TestServer::TestServer(server::AppServer::Options options) {
    startWith(std::move(options));
}

// Used for the first start and for later ones. Port 0 leaves the choice to the system, and m_port
// is read back after the start; listenAgain() passes the old port instead.
void TestServer::startWith(server::AppServer::Options o, quint16 port) {
    Q_ASSERT(m_dir.isValid());
    m_dbPath = m_dir.filePath(QStringLiteral("ravel-test.db"));
    o.dbPath = m_dbPath;
    // Options naming a certificate of their own keep both their files; the key is filled in only
    // together with the certificate.
    if (!o.plain && o.certificateFile.isEmpty()) {
        o.certificateFile = certificateFile();
        o.keyFile = keyFile();
    }
    // Saved after the path and certificate are filled in, so that a restart comes up on the same
    // file and shows the same certificate.
    m_options = o;
    // Only a missing file is filled from the template, so data already written in the folder is
    // not replaced.
    if (o.demo && !QFile::exists(m_dbPath) && !QFile::copy(freshDatabaseTemplate(o), m_dbPath))
        qFatal("test server: cannot copy the template database to %s", qPrintable(m_dbPath));
    m_thread = new QThread;
    m_thread->start();
    m_server = new server::AppServer(o);
    // An object can be moved only from the thread it lives in, and only without a parent. From
    // here on its queued calls run in the new thread, where start() then makes its sockets.
    m_server->moveToThread(m_thread);
    QString error;
    QMetaObject::invokeMethod(
        m_server,
        [this, &error, port] {
            // An exception must not leave a call run by the event loop, so its text is carried
            // back in error. The references stay valid because the test's thread waits for the
            // call to end.
            try {
                m_server->start(QHostAddress::LocalHost, port);
                m_port = m_server->serverPort();
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
        },
        Qt::BlockingQueuedConnection);
    if (!error.isEmpty())
        qFatal("test server: %s", qPrintable(error));
}

TestServer::~TestServer() {
    stopServer();
}

// Does nothing when the server is already down, so the destructor may follow stopListening().
void TestServer::stopServer() {
    if (!m_server)
        return;
    // The server is deleted in the thread it lives in, while that thread's event loop still runs;
    // quitting first would leave this call waiting for ever.
    QMetaObject::invokeMethod(
        m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_server = nullptr;
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void TestServer::restart() {
    stopServer();
    // The copy carries the path and certificate of the last start, but startWith() is left to pick
    // a new port.
    server::AppServer::Options o = m_options;
    o.demo = false; // the file is there already
    startWith(std::move(o));
}

void TestServer::stopListening() {
    stopServer();
}

// To be called after stopListening(): startWith() sets m_thread and m_server anew without ending
// earlier ones.
void TestServer::listenAgain() {
    server::AppServer::Options o = m_options;
    o.demo = false;
    startWith(std::move(o), m_port);
}

QString TestServer::dbName() const {
    return QStringLiteral("ravel-test");
}

// The name is sent as both user and password, which fits addUser(), where the login is hashed as
// its own password. An answer other than 1 drops the connection and returns nullptr.
std::unique_ptr<SocketConnection> TestServer::login(const QString& user) const {
    auto c = std::make_unique<SocketConnection>(QString(names::MainObject));
    configure(*c);
    c->open();
    if (c->call(names::method::DoLogin, {user, user}).toInt() != 1)
        return nullptr;
    return c;
}

std::unique_ptr<SocketConnection> TestServer::loginFilter(const QString& user) const {
    auto c = std::make_unique<SocketConnection>(QString(names::FilterObject));
    configure(*c);
    c->setTransactionMethods({names::method::BeginTrans},
                             {names::method::CommitTrans, names::method::RollbackTrans});
    c->open();
    if (c->call(names::method::DoLogin, {user, user}).toInt() != 1)
        return nullptr;
    return c;
}

// Takes the port as it is now, so a connection configured before restart() may need configuring
// again.
void TestServer::configure(SocketConnection& c) const {
    c.setHost(QStringLiteral("127.0.0.1"));
    c.setPort(m_port);
    if (m_options.plain) {
        auto plain = std::make_shared<ServerTrust>();
        plain->plain = true;
        c.setTrust(plain);
    } else {
        c.setTrust(testTrust());
    }
}

// Stop and listen run as one call on the server's thread, and the server object, its thread and
// m_port stay as they are, unlike in restart().
void TestServer::dropSessions() {
    QMetaObject::invokeMethod(
        m_server,
        [this] {
            m_server->stop();
            m_server->listen(QHostAddress::LocalHost, m_port);
        },
        Qt::BlockingQueuedConnection);
}

int TestServer::sessionCount() const {
    int n = 0;
    // Waits behind the calls already queued to the server, so the count is taken after they have
    // run.
    QMetaObject::invokeMethod(
        m_server, [this, &n] { n = m_server->sessionCount(); }, Qt::BlockingQueuedConnection);
    return n;
}

int TestServer::preLoginCount() const {
    int n = 0;
    QMetaObject::invokeMethod(
        m_server, [this, &n] { n = m_server->preLoginCount(); }, Qt::BlockingQueuedConnection);
    return n;
}

std::shared_ptr<void> TestServer::holdListener() {
    auto entered = std::make_shared<QSemaphore>();
    auto released = std::make_shared<QSemaphore>();
    // Queued without waiting for its end, because the call ends only when the test lets go. The
    // semaphores are held by shared pointers, so they live until both sides are done with them.
    QMetaObject::invokeMethod(
        m_server,
        [entered, released] {
            entered->release();
            released->acquire();
        },
        Qt::QueuedConnection);
    // Returns only once the server's thread is inside the call, so the hold is in force when the
    // caller gets its answer.
    entered->acquire();
    // A shared_ptr runs its deleter even for a null pointer, so dropping the last copy releases
    // the thread.
    return std::shared_ptr<void>(nullptr, [released](void*) { released->release(); });
}

// Opens the file for this one call and closes it on return, so it reads what is in the database
// and not what the server holds in memory.
Value TestServer::scalar(const QString& sql, std::initializer_list<Value> args) const {
    server::Database db;
    db.open(m_dbPath);
    return db.scalar(sql, args);
}

void TestServer::execute(const QString& sql, std::initializer_list<Value> args) const {
    server::Database db;
    db.open(m_dbPath);
    db.execute(sql, args);
}

void TestServer::exec(const QString& script) const {
    server::Database db;
    db.open(m_dbPath);
    db.exec(script);
}

// Defaults a=1, b=2 with overrides b=5, c=7 give the row a=1, b=5, c=7. Names are compared with
// case, so an override must be spelled exactly as its default, or the column would be listed
// twice.
void TestServer::insertRow(const QString& table, Columns defaults, const Columns& overrides) const {
    for (const auto& c : overrides) {
        auto same =
            std::find_if(defaults.begin(), defaults.end(), [&](const auto& d) { return d.first == c.first; });
        if (same != defaults.end())
            same->second = c.second;
        else
            defaults.append(c);
    }
    // Placeholders can stand for values only, so the table and column names go into the
    // statement's text and the values are bound in the same order.
    QStringList names, marks;
    Row row;
    for (const auto& [name, value] : defaults) {
        names << name;
        marks << QStringLiteral("?");
        row << value;
    }
    server::Database db;
    db.open(m_dbPath);
    server::Statement st = db.prepare(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(','), marks.join(',')));
    st.bindAll(row);
    st.exec();
}

void TestServer::insertWareOper(qint64 id, qint64 business, const Columns& columns) const {
    insertRow(QStringLiteral("op_Oper2"),
              {{"id_Oper", id},
               {"id_business", business},
               {"OperVid", 1},
               {"Id_CurrencyOper", 1},
               {"Id_CurrencyInv", 1},
               {"RateOper", 1.0},
               {"RateInv", 1.0},
               {"RateMain", 1.0},
               {"Koeff", 0}},
              columns);
}

// Writes the user, a group, the membership that joins them and the group's rights. Without rights
// the user can still belong to his group but holds no functions.
qint64 TestServer::addUser(const QString& login, const QString& lastName, const QString& firstName,
                           const QVector<Rights>& rights) const {
    const server::PasswordHash h = server::PasswordHash::make(login, 1000);
    server::Database db;
    db.open(m_dbPath);
    db.execute("INSERT INTO Usr_User (LastName, FirstName, Login, LoginKey, PwdHash, PwdSalt, PwdIter) "
               "VALUES (?, ?, ?, ?, ?, ?, ?)",
               {lastName, firstName.isEmpty() ? Value() : Value(firstName), login, login.toUpper(), h.hash,
                h.salt, h.iterations});
    // Read before the next insert, which would replace it with the group's id.
    const qint64 user = db.lastInsertId();
    db.execute("INSERT INTO Usr_Group (Name, NameKey) VALUES (?, ?)", {login, login.toUpper()});
    const qint64 group = db.lastInsertId();
    db.execute("INSERT INTO Usr_UserGroup (id_User, id_Group) VALUES (?, ?)", {user, group});
    // Rights {1, {3, 4}} and {2, {3}} become three rows: (1, 3), (1, 4) and (2, 3).
    for (const Rights& r : rights)
        for (int f : r.funcs)
            db.execute("INSERT INTO Usr_GroupRight (id_Group, id_Business, id_Func) VALUES (?, ?, ?)",
                       {group, r.business, f});
    return user;
}

} // namespace ravel::test
