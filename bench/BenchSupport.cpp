#include "bench/BenchSupport.h"

#include "common/Names.h"
#include "core/TDM.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Statement.h"
#include "tests/support/TestServer.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace ravel::bench {

void logIn(const test::TestServer& server, SocketConnection& conn) {
    server.configure(conn);
    conn.open();
    conn.call(names::method::DoLogin, {"admin", "admin"});
}

void logIn(const test::TestServer& server, ::TDM& dm) {
    logIn(server, *dm.mainSocket);
    dm.id_User = dm.rsCA->call("id_User");
}

void insertRow(server::Statement& st, std::initializer_list<Value> values) {
    st.bindAll(values);
    st.exec();
    st.reset();
}

int runBenchmarks(int argc, char** argv, const std::function<void()>& prepare) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (prepare)
        prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace ravel::bench
