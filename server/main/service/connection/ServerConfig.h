#pragma once

#include "server/db/PasswordHash.h"
#include "server/main/service/CaselessName.h"
#include "server/main/service/connection/ServerLimits.h"
#include "server/main/service/connection/ServerTls.h"
#include "server/main/service/transactions/TransactionSettings.h"

#include <QHash>
#include <QString>

namespace ravel::server {

class ConnectionPool;
class LoginThrottle;
class PasswordChecks;
class RequestMemory;
class ServiceRegistry;
class SessionPlaces;
class WalCheckpointer;
class WorkerPool;
class WriteGate;
class WriteGroup;
struct ServerCounters;

/// What every session of one server shares; read-only once the server listens. The throttle and the
/// counters it points to are shared by all sessions and safe to use from any thread.
struct ServerConfig {
    QString dbPath;
    QString dbName; // the name "LC_SetBaseName" must give
    int passwordIterations = PasswordHash::DefaultIterations;
    TransactionSettings transactions;
    QHash<CaselessName, const ServiceRegistry*> objects; // by object name, in any case
    ServerLimits limits;
    LoginThrottle* loginThrottle = nullptr; // none: failed logins are not slowed
    PasswordChecks* passwordChecks = nullptr; // turns at hashing a password; none: every worker may hash
    ServerCounters* counters = nullptr;
    SessionPlaces* places = nullptr;         // the logged-in sessions' places; none: no cap
    RequestMemory* requestMemory = nullptr;  // requests being decoded and run; none: no memory bound
    RequestMemory* frameMemory = nullptr;    // frames being taken in; none: no memory bound
    WriteGate* writeGate = nullptr;          // the sessions' turns to write; none: SQLite's busy handler
    WriteGroup* writeGroup = nullptr;        // writes in line sharing a commit; none: each commits alone
    WalCheckpointer* checkpointer = nullptr; // copies the log back; none: each commit that finds it long
    ConnectionPool* connections = nullptr;   // the database connections requests borrow
    WorkerPool* workers = nullptr;           // the threads requests run on
    ServerTls tls;
};

} // namespace ravel::server
