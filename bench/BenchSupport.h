#pragma once

#include "platform/data/Value.h"

#include <functional>
#include <initializer_list>

class TDM;

namespace ravel {
class SocketConnection;
namespace server {
class Statement;
}
namespace test {
class TestServer;
}
} // namespace ravel

namespace ravel::bench {

/// Points the connection at the server, opens it and logs in as the demo administrator.
void logIn(const test::TestServer& server, SocketConnection& conn);
/// The same for the data module's connection; the module then knows the user's id, as after a real login.
void logIn(const test::TestServer& server, ::TDM& dm);

/// Binds the values and runs the statement once (a seeded row), leaving it ready for the next.
void insertRow(server::Statement& st, std::initializer_list<Value> values);

/// The main of a benchmark program without windows: the application object the libraries need, then
/// `prepare` (outside every timing), then the benchmarks the command line selects.
int runBenchmarks(int argc, char** argv, const std::function<void()>& prepare = {});

} // namespace ravel::bench
