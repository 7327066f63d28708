#pragma once

#include "core/TDM.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/DmFixture.h"

#include <QtTest>
#include <functional>
#include <memory>

namespace ravel::test {

/// A fresh demo server with the catalog seeds a test asks for, and a data module logged in on it.
struct ObjTestEnv {
    std::unique_ptr<TestServer> server;
    std::unique_ptr<TDM> dm;

    using Seed = void (*)(server::Database&);
    /// False when the login failed.
    bool start(const QString& login, std::initializer_list<Seed> seeds) {
        server = std::make_unique<TestServer>();
        {
            server::Database db;
            db.open(server->dbPath());
            server::DemoSeed::seedCatalogs(db);
            for (Seed seed : seeds)
                seed(db);
        }
        return relogIn(login);
    }
    bool relogIn(const QString& login) {
        dm.reset();
        dm = std::make_unique<TDM>();
        return logIn(*dm, *server, login, login);
    }
    void stop() {
        dm.reset();
        server.reset();
    }
    qint64 scalar(const QString& sql, std::initializer_list<Value> args = {}) const {
        server::Database db;
        db.open(server->dbPath());
        return db.scalar(sql, args).toInt();
    }
};

} // namespace ravel::test
