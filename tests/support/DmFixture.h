#pragma once

#include "common/Names.h"
#include "core/TDM.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestServer.h"

#include <QString>

namespace ravel::test {

/// Logs a data module in on the main connection only, as the login loop would leave it.
inline bool logIn(TDM& dm, const TestServer& server, const QString& login, const QString& password) {
    server.configure(*dm.mainSocket);
    dm.rsCA->open();
    if (dm.rsCA->call(ravel::names::method::DoLogin, {login, password}).toInt() != 1)
        return false;
    dm.UserID = login;
    dm.id_User = dm.rsCA->call(ravel::names::method::id_User);
    return true;
}

/// Logs the data module's filter connection in too, as the login loop does when the filter object answers.
inline bool logInFilter(TDM& dm, const TestServer& server, const QString& login, const QString& password) {
    server.configure(*dm.filterSocket);
    dm.rsFlt->open();
    return dm.rsFlt->call(ravel::names::method::DoLogin, {login, password}).toInt() == 1;
}

/// Adds the demo catalogs to a running server's database.
inline void seedCatalogs(const TestServer& server) {
    server::Database db;
    db.open(server.dbPath());
    server::DemoSeed::seedCatalogs(db);
}

/// Adds the demo catalogs and operations to a running server's database.
inline void seedOperations(const TestServer& server) {
    server::Database db;
    db.open(server.dbPath());
    server::DemoSeed::seedCatalogs(db);
    server::DemoSeed::seedOperations(db);
}

} // namespace ravel::test
