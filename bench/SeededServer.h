#pragma once

#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "tests/support/TestServer.h"

#include <functional>

namespace ravel::bench {

/// A test server holding the demo catalogs and what `seed` writes in one transaction, and a connection
/// logged in as the demo administrator. `Statistics::Taken` runs ANALYZE after the seed, as a database that
/// has been in use has its statistics.
class SeededServer {
public:
    enum class Statistics { Taken, None };

    explicit SeededServer(const std::function<void(server::Database&)>& seed,
                          Statistics statistics = Statistics::Taken);

    test::TestServer server;
    SocketConnection conn;
};

/// A test server over a file the benchmark seeds itself (its cached seeds copy a whole file in), a connection
/// of the benchmark's own to that file with the server's page cache (a floor with a larger one would read
/// from memory what the server reads from the file), and a connection logged in as the demo
/// administrator; `kept` is what the seed answered.
class SeededFile {
public:
    explicit SeededFile(const std::function<QByteArray(server::Database&, const QString& path)>& seed);

    test::TestServer server;
    server::Database db;
    SocketConnection conn;
    QByteArray kept;
};

} // namespace ravel::bench
