#include "server/app/AppServer.h"

#include "common/Names.h"
#include "platform/net/FreedMemory.h"
#include "platform/net/ServerTrust.h"
#include "server/app/DescriptorBudget.h"
#include "server/app/ServerCertificate.h"
#include "server/db/MigrationRunner.h"
#include "server/db/demo/DemoSeed.h"
#include "server/filter/FilterService.h"
#include "server/main/MainService.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/connection/Session.h"

#include <QFileInfo>
#include <QSslSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ravel::server {

namespace {
// After an accept error (out of descriptors) the server pauses accepting this long, then tries again.
constexpr int AcceptRetryMs = 500;
// Blocks the allocator maps apart in the server.
constexpr int LargeBlockBytes = 1024 * 1024;
// A thread's heap hands its free top back past this, down to the pad (also its room beyond each growth).
constexpr int HeapTrimBytes = 16 * 1024 * 1024;
constexpr int HeapPadBytes = 2 * 1024 * 1024;
// How long after a burst's end its memory is given back.
constexpr int TrimDelayMs = 200;
// At least five of the largest frames: the large requests' part of the frames' half (seven eighths) holds one
// whole at twice its length.
qint64 sharedMemory(const ServerLimits& limits) {
    return qMax<qint64>(limits.requestMemoryBytes, 5 * qint64(limits.frameBytes));
}
qint64 halfOfShared(const ServerLimits& limits) {
    return sharedMemory(limits) / 2;
}
// The sessions' I/O threads and the workers wait in Qt's own poll loop, not GLib's: GLib wakes a thread's
// loop with a write to its eventfd at every event posted to it and at every socket notifier turned on or
// off, four per answer where Qt's loop writes one. Qt reads the variable as each thread starts; set before
// main, while the process is still one thread, unless the user set it.
[[maybe_unused]] const bool ownThreadLoops = ::setenv("QT_NO_THREADED_GLIB", "1", 0) == 0;
QHostAddress peerOf(qintptr socketDescriptor) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(static_cast<int>(socketDescriptor), reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return QHostAddress();
    return QHostAddress(reinterpret_cast<const sockaddr*>(&peer));
}
} // namespace

AppServer::AppServer(Options options, QObject* parent)
    : QTcpServer(parent), m_options(std::move(options)), m_throttle(m_options.loginThrottle),
      m_requestMemory(halfOfShared(m_options.limits), halfOfShared(m_options.limits) / SmallReserveShare),
      m_frameMemory(halfOfShared(m_options.limits), halfOfShared(m_options.limits) / SmallReserveShare),
      m_sessionCap(qMax(1, m_options.limits.maxConnections)),
      m_places(m_sessionCap, m_options.limits.sessionsPerUser, m_options.limits.silentSessionMs),
      m_waiting({m_options.limits.preLoginConnections, m_options.limits.preLoginPerAddress}),
      m_main(names::MainObject), m_filter(names::FilterObject) {
    // A large request's frame and decoded texts (megabytes, rare) are mapped apart and given back as they
    // are freed; the answers' chunks and rows stay far under it. Each worker's heap keeps at most its trim
    // free: a login flood or a burst leaves tens of threads whose heaps a full trim does not reach.
    keepFreedMemory(LargeBlockBytes, HeapTrimBytes, HeapPadBytes);
    // What a burst of large requests took goes back to the system once it ends: the allocator would keep it
    // in every thread's heap, the server staying at its peak. A moment later, once the last request's values
    // are gone too, on a worker as a task of its own: the trim takes milliseconds, and one serves the ends
    // of both halves and of the requests that end meanwhile.
    const auto burstEnded = [this] {
        if (m_trimQueued.exchange(true))
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                QTimer::singleShot(TrimDelayMs, this, [this] {
                    m_trimQueued = false;
                    if (!m_workers)
                        return;
                    m_workers->run([this] {
                        giveFreedMemoryBack();
                        ++m_counters.memoryGivenBack;
                    });
                });
            },
            Qt::QueuedConnection);
    };
    m_requestMemory.onBurstEnd(halfOfShared(m_options.limits) / SmallReserveShare, burstEnded);
    m_frameMemory.onBurstEnd(halfOfShared(m_options.limits) / SmallReserveShare, burstEnded);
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
    m_config.limits = m_options.limits;
    m_config.loginThrottle = &m_throttle;
    m_config.counters = &m_counters;
    m_config.places = &m_places;
    m_config.requestMemory = &m_requestMemory;
    m_config.frameMemory = &m_frameMemory;
    m_config.writeGate = &m_writeGate;
    m_config.transactions = m_options.transactions;
    m_config.objects.insert(CaselessName{m_main.objectName()}, &m_main);
    if (m_options.serveFilter)
        m_config.objects.insert(CaselessName{m_filter.objectName()}, &m_filter);
    connect(this, &QTcpServer::acceptError, this, &AppServer::onAcceptError);
}

AppServer::~AppServer() {
    stop();
    for (const IoThread& io : m_ioThreads) {
        io.thread->quit();
        io.thread->wait();
        delete io.context;
        delete io.thread;
    }
}

void AppServer::prepareDatabase(const Options& options) {
    Database db;
    db.open(options.dbPath);
    MigrationRunner(db).run();
    if (options.demo && DemoSeed::seed(db, options.passwordIterations)) {
        DemoSeed::seedCatalogs(db);
        if (options.demoExtras) {
            DemoSeed::seedGroupTrees(db);
            DemoSeed::seedWares(db);
            DemoSeed::seedCounterparties(db);
            DemoSeed::seedCurrencies(db);
            DemoSeed::seedAdmin(db);
            DemoSeed::seedNewObjects(db);
            DemoSeed::seedDocuments(db);
            DemoSeed::seedOperations(db);
            DemoSeed::seedOffset(db);
            DemoSeed::seedDocumentSamples(db);
            DemoSeed::seedCosting(db);
            DemoSeed::seedCostCategories(db);
        }
        if (options.demoDay.isValid())
            DemoSeed::moveToDay(db, options.demoDay);
    }
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

void AppServer::start(const QHostAddress& host, quint16 port) {
    const ServerLimits& limits = m_options.limits;
    const qint64 descriptors = DescriptorBudget::raiseLimit();
    const int preLoginCap = DescriptorBudget::preLoginCap(limits.preLoginConnections, descriptors);
    m_sessionCap = DescriptorBudget::sessionCap(limits.maxConnections,
                                                descriptors < 0 ? descriptors : descriptors - preLoginCap);
    if (preLoginCap < limits.preLoginConnections)
        qWarning("appserver: the descriptor limit allows %d connections not logged in, not %d", preLoginCap,
                 limits.preLoginConnections);
    if (m_sessionCap < limits.maxConnections)
        qWarning("appserver: the descriptor limit allows %d sessions, not %d", m_sessionCap,
                 limits.maxConnections);
    m_places.setCapacity(m_sessionCap);
    {
        const std::lock_guard lock(m_waitingMutex);
        m_waiting.setLimits({preLoginCap, limits.preLoginPerAddress});
    }
    prepareDatabase();
    if (!m_checkpointer) {
        m_checkpointer = std::make_unique<WalCheckpointer>(m_config.dbPath);
        // Writers stand still while a long log is truncated: a reader that keeps it longer wins.
        m_checkpointer->setGate(&m_writeGate, std::min(m_config.transactions.busyTimeoutMs, 2000));
        m_config.checkpointer = m_checkpointer.get();
    }
    if (!m_connections) {
        m_connections = std::make_unique<ConnectionPool>(ConnectionPool::Settings{
            .path = m_config.dbPath,
            .size = m_config.transactions.connections,
            .busyTimeoutMs = m_config.transactions.busyTimeoutMs,
            .gate = &m_writeGate,
            .checkpointer = m_checkpointer.get(),
        });
        m_config.connections = m_connections.get();
    }
    if (!m_writeGroup) {
        m_writeGroup = std::make_unique<WriteGroup>(m_writeGate, m_config.transactions.writesPerCommit);
        m_config.writeGroup = m_writeGroup.get();
    }
    if (!m_workers) {
        m_workers = std::make_unique<WorkerPool>(m_config.transactions.workers);
        m_config.workers = m_workers.get();
    }
    if (!m_passwordChecks) {
        // Half the processors at most hash passwords.
        const int slots = m_options.passwordCheckSlots > 0 ? m_options.passwordCheckSlots
                                                           : std::max(1, m_workers->size() / 2);
        m_passwordChecks = std::make_unique<PasswordChecks>(slots);
        m_config.passwordChecks = m_passwordChecks.get();
    }
    if (m_ioThreads.empty()) {
        const int n = ioThreadsFor(m_workers->size());
        for (int i = 0; i < n; ++i) {
            auto* t = new QThread(this);
            t->setObjectName(QStringLiteral("sessions-io-%1").arg(i));
            auto* context = new QObject;
            context->moveToThread(t);
            t->start();
            m_ioThreads.push_back({t, context});
        }
    }
    m_config.tls.plain = m_options.plain;
    if (!m_options.plain && m_fingerprint.isEmpty()) {
        if (!QSslSocket::supportsSsl())
            throw ServerFault(QStringLiteral("Библиотека TLS (OpenSSL) не найдена: запустите сервер с "
                                             "параметром --plain или установите её"));
        const bool given = !m_options.certificateFile.isEmpty() || !m_options.keyFile.isEmpty();
        const ServerCertificate c =
            given ? ServerCertificate::load(m_options.certificateFile, m_options.keyFile)
                  : ServerCertificate::loadOrMake(ServerCertificate::certificateFileBeside(m_config.dbPath),
                                                  ServerCertificate::keyFileBeside(m_config.dbPath));
        m_config.tls.configuration = c.serverConfiguration();
        m_fingerprint = ServerTrust::fingerprint(c.certificate);
    }
    if (!listen(host, port))
        throw ServerFault(QStringLiteral("Не удалось открыть порт %1: %2").arg(port).arg(errorString()));
}

void AppServer::onAcceptError(QAbstractSocket::SocketError error) {
    // Out of descriptors, most likely: the sessions that have them go on, accepting resumes shortly.
    qWarning("appserver: accepting a connection failed (%d): %s", int(error), qPrintable(errorString()));
    pauseAccepting();
    QTimer::singleShot(AcceptRetryMs, this, [this] {
        if (isListening())
            resumeAccepting();
    });
}

void AppServer::incomingConnection(qintptr socketDescriptor) {
    if (m_ioThreads.empty()) {
        ::close(static_cast<int>(socketDescriptor));
        return;
    }
    const quint64 id = ++m_nextSession;
    // A client gone without a word (power cut, sleeping laptop) is found by the system within minutes and its
    // session ends as if closed; a system that refuses leaves the connection working without.
    m_options.limits.keepAlive.applyTo(socketDescriptor);
    // Never refused for those that have not logged in: the oldest of them makes room instead, so connections
    // that stay silent cannot keep a client out. The logged-in sessions' limit is met at the login.
    quint64 oldest = 0;
    const QByteArray address = PreLoginQueue::addressKey(peerOf(socketDescriptor));
    {
        const std::lock_guard lock(m_waitingMutex);
        oldest = m_waiting.admit(id, address, [this](quint64 waiting) { return unread(waiting); });
    }
    if (oldest == id) {
        // Every connection of its address goes on: this one does not, closed before its handshake.
        ++m_counters.waitingDropped;
        ::close(static_cast<int>(socketDescriptor));
        return;
    }
    if (oldest)
        dropWaiting(oldest);
    auto* session = new Session(m_config, socketDescriptor);
    session->setPeerKey(address);
    // Round the I/O threads in turn: sessions come and go alike, so each holds about as many.
    const IoThread& io = m_ioThreads[m_nextIo++ % m_ioThreads.size()];
    session->moveToThread(io.thread);
    connect(session, &Session::finished, session, &QObject::deleteLater);
    connect(session, &Session::finished, this, [this, id] { m_sessions.remove(id); });
    // The queue learns of a first request, a login and an end in the thread where it happens, before the
    // answer goes out: a signal queued to this thread could come after connections accepted once the
    // client had its answer, and these would push the client out or count it against the budget.
    const auto leave = [this, id] {
        const std::lock_guard lock(m_waitingMutex);
        m_waiting.leave(id);
    };
    connect(
        session, &Session::firstRequest, this,
        [this, id] {
            const std::lock_guard lock(m_waitingMutex);
            m_waiting.spoke(id);
        },
        Qt::DirectConnection);
    connect(
        session, &Session::admitted, this,
        [this, id] {
            const std::lock_guard lock(m_waitingMutex);
            m_waiting.answered(id);
        },
        Qt::DirectConnection);
    connect(
        session, &Session::requestTakenIn, this,
        [this, id] {
            const std::lock_guard lock(m_waitingMutex);
            m_waiting.serving(id);
        },
        Qt::DirectConnection);
    connect(
        session, &Session::stayed, this,
        [this, id, address](bool spoke, bool serving) {
            const std::lock_guard lock(m_waitingMutex);
            m_waiting.keep(id, address, spoke, serving);
        },
        Qt::DirectConnection);
    connect(
        session, &Session::requestAnswered, this,
        [this, id] {
            const std::lock_guard lock(m_waitingMutex);
            m_waiting.served(id);
        },
        Qt::DirectConnection);
    connect(session, &Session::userBound, this, leave, Qt::DirectConnection);
    connect(session, &Session::finished, this, leave, Qt::DirectConnection);
    m_sessions.insert(id, {session, io.thread, io.context, socketDescriptor});
    QMetaObject::invokeMethod(
        session,
        [session] {
            try {
                session->start();
            } catch (const std::exception& e) {
                qWarning("session start failed: %s", e.what());
                Q_EMIT session->finished();
            }
        },
        Qt::QueuedConnection);
}

bool AppServer::unread(quint64 id) const {
    const auto it = m_sessions.constFind(id);
    if (it == m_sessions.cend())
        return false;
    // Asked of the system: the session's own thread may be the one too busy to read. A descriptor closed
    // meanwhile and taken by a newer connection only misleads this one choice.
    int bytes = 0;
    return ::ioctl(static_cast<int>(it->descriptor), FIONREAD, &bytes) == 0 && bytes > 0;
}

void AppServer::dropWaiting(quint64 id) {
    const auto it = m_sessions.constFind(id);
    if (it == m_sessions.cend())
        return;
    // Looked at in its own thread only, where it cannot go away meanwhile.
    QMetaObject::invokeMethod(
        it->context,
        [session = it->session] {
            if (session)
                session->dropUnlessLoggedIn();
        },
        Qt::QueuedConnection);
}

void AppServer::stop() {
    close();
    const QList<SessionEntry> sessions = m_sessions.values();
    m_sessions.clear();
    {
        const std::lock_guard lock(m_waitingMutex);
        m_waiting.clear();
    }
    // Sessions are reached in their own threads only, where none can go away meanwhile: sockets must not be
    // touched from another.
    const auto inEachThread = [&](auto action) {
        for (const IoThread& io : m_ioThreads)
            QMetaObject::invokeMethod(
                io.context,
                [&] {
                    for (const SessionEntry& s : sessions)
                        if (s.thread == io.thread && s.session)
                            action(s.session.data());
                },
                Qt::BlockingQueuedConnection);
    };
    // Cut off first, so that requests still running end soon (a streamed answer stops, a write still in
    // line is given up) ...
    inEachThread([this](Session* s) {
        disconnect(s, nullptr, this, nullptr);
        s->shutDown();
    });
    // ... then gone once none runs: open transactions roll back as each session goes.
    if (m_workers)
        m_workers->waitForDone();
    inEachThread([](Session* s) { delete s; });
}

int AppServer::preLoginCount() const {
    const std::lock_guard lock(m_waitingMutex);
    return m_waiting.size();
}

int AppServer::sessionCount() const {
    return m_sessions.size();
}

} // namespace ravel::server

#include "moc_AppServer.cpp"
