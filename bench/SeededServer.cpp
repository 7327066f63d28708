/*
 * Fills a test server's database file directly, then logs a connection in, so benchmarks start
 * with data in place.
 */
#include "bench/SeededServer.h"

#include "bench/BenchSupport.h"
#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"

namespace ravel::bench {

SeededServer::SeededServer(const std::function<void(server::Database&)>& seed, Statistics statistics)
    : conn(names::MainObject) {
    {
        server::Database db;
        db.open(server.dbPath());
        server::DemoSeed::seedCatalogs(db);
        // SQLite does not nest transactions, so seed must not begin its own.
        db.exec("BEGIN");
        seed(db);
        db.exec("COMMIT");
        if (statistics == Statistics::Taken)
            db.exec("ANALYZE");
    }
    logIn(server, conn);
}

SeededFile::SeededFile(const std::function<QByteArray(server::Database&, const QString& path)>& seed)
    : conn(names::MainObject) {
    // db is passed unopened; opening it on this path is left to seed.
    kept = seed(db, server.dbPath());
    logIn(server, conn);
}

} // namespace ravel::bench
