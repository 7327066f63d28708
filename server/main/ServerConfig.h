#pragma once

#include "server/db/PasswordHash.h"
#include "server/main/TransactionSettings.h"

#include <QHash>
#include <QString>

namespace ravel::server {

class ServiceRegistry;

/// What every session of one server shares; read-only once the server listens.
struct ServerConfig {
    QString dbPath;
    QString dbName; // the name "LC_SetBaseName" must give
    int passwordIterations = PasswordHash::DefaultIterations;
    TransactionSettings transactions;
    QHash<QString, const ServiceRegistry*> objects; // by lower-case object name
};

} // namespace ravel::server
