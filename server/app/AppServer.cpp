#include "server/app/AppServer.h"

#include "server/db/DemoSeed.h"
#include "server/db/MigrationRunner.h"
#include "server/filter/FilterService.h"
#include "server/main/MainService.h"
#include "server/main/ServerFault.h"
#include "server/main/Session.h"

#include <QFileInfo>
#include <QThread>

namespace ravel::server {

AppServer::AppServer(Options options, QObject* parent)
    : QTcpServer(parent), m_options(std::move(options)), m_main(MainServiceName), m_filter(FilterServiceName)
{
    registerMainService(m_main);
    if (m_options.extraMain)
        m_options.extraMain(m_main);
    registerFilterService(m_filter);
    if (m_options.extraFilter)
        m_options.extraFilter(m_filter);
    m_config.dbPath = m_options.dbPath;
    m_config.dbName =
        m_options.dbName.isEmpty() ? QFileInfo(m_options.dbPath).completeBaseName() : m_options.dbName;
    m_config.passwordIterations = m_options.passwordIterations;
    m_config.transactions = m_options.transactions;
    m_config.objects.insert(m_main.objectName().toLower(), &m_main);
    if (m_options.serveFilter)
        m_config.objects.insert(m_filter.objectName().toLower(), &m_filter);
}

AppServer::~AppServer()
{
    stop();
}

void AppServer::prepareDatabase()
{
    Database db;
    db.open(m_config.dbPath);
    MigrationRunner(db).run();
    if (m_options.demo && DemoSeed::seed(db, m_options.passwordIterations)) {
        DemoSeed::seedCatalogs(db);
        if (!m_options.demoExtras)
            return;
        DemoSeed::seedGroupTrees(db);
        DemoSeed::seedWares(db);
        DemoSeed::seedCounterparties(db);
        DemoSeed::seedCurrencies(db);
        DemoSeed::seedAdmin(db);
        DemoSeed::seedNewObjects(db);
        DemoSeed::seedDocuments(db);
        DemoSeed::seedOperations(db);
    }
}

void AppServer::start(const QHostAddress& host, quint16 port)
{
    prepareDatabase();
    if (!listen(host, port))
        throw ServerFault(QStringLiteral("Не удалось открыть порт %1: %2").arg(port).arg(errorString()));
}

void AppServer::incomingConnection(qintptr socketDescriptor)
{
    auto* thread = new QThread(this);
    auto* session = new Session(m_config, socketDescriptor);
    session->moveToThread(thread);
    connect(thread, &QThread::started, session, [session] {
        try {
            session->start();
        } catch (const std::exception& e) {
            qWarning("session start failed: %s", e.what());
            Q_EMIT session->finished();
        }
    });
    connect(session, &Session::finished, thread, &QThread::quit);
    connect(thread, &QThread::finished, session, &QObject::deleteLater);
    connect(thread, &QThread::finished, this, [this, thread] {
        m_threads.removeOne(thread);
        m_sessions.remove(thread);
        thread->deleteLater();
    });
    m_threads.append(thread);
    m_sessions.insert(thread, session);
    thread->start();
}

void AppServer::stop()
{
    close();
    const QList<QThread*> threads = m_threads;
    m_threads.clear();
    for (QThread* t : threads) {
        disconnect(t, nullptr, this, nullptr);
        // The session and its socket die in their own thread: sockets must not be touched from another.
        QPointer<Session> session = m_sessions.take(t);
        if (session && t->isRunning())
            QMetaObject::invokeMethod(session.data(), [session] { delete session.data(); },
                                      Qt::BlockingQueuedConnection);
        t->quit();
        t->wait();
        delete t;
    }
}

int AppServer::sessionCount() const
{
    return m_threads.size();
}

} // namespace ravel::server
