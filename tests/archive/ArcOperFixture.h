#pragma once

#include "core/TDM.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/BudgetSeed.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <memory>

/// What the operation editors need of the server for the archive's road: the demo catalogs, currencies
/// and operations of the trade business and its two budgets, a data module logged in as the administrator.
struct ArcOperFixture {
    static constexpr qint64 Trade = ravel::server::DemoSeed::TradeBusinessId;

    void start() {
        server = std::make_unique<ravel::test::TestServer>();
        ravel::server::Database db;
        db.open(server->dbPath());
        ravel::server::DemoSeed::seedCatalogs(db);
        ravel::server::DemoSeed::seedCurrencies(db);
        ravel::server::DemoSeed::seedAdmin(db);
        ravel::server::DemoSeed::seedOperations(db);
        ravel::test::seedTwoBudgets(db);
        dm = std::make_unique<TDM>();
        QVERIFY(ravel::test::logIn(*dm, *server, "admin", "admin"));
    }
    void stop() {
        dm.reset();
        server.reset();
    }
    qint64 count(const QString& sql, std::initializer_list<ravel::Value> args = {}) const {
        return server->scalar(sql, args).toInt();
    }

    std::unique_ptr<ravel::test::TestServer> server;
    std::unique_ptr<TDM> dm;
};
