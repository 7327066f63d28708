#pragma once

#include "platform/net/SocketConnection.h"
#include "tests/support/TestServer.h"

#include <functional>

namespace ravel::server {
class Database;
}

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

} // namespace ravel::bench
