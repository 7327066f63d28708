// The price of TLS: a method round trip, a login (connect, handshake, "DoLogin") and a 100,000-row provider
// open over TLS beside the same over plain TCP, in one run against two servers on one kind of database.
#include "bench/BenchSupport.h"
#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "tests/support/TestServer.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

using namespace ravel;

namespace {

constexpr int Rows = 100000;

const char* const TlsBenchSelect =
    "SELECT id, t1, t2, t3, i1, i2, m1, m2, d1 FROM bench_rows WHERE id <= :N ORDER BY id";

QVector<server::SqlField> tlsBenchFields() {
    return {{"id", FieldType::Integer},    {"t1", FieldType::String, 50}, {"t2", FieldType::String, 50},
            {"t3", FieldType::String, 50}, {"i1", FieldType::Integer},    {"i2", FieldType::Integer},
            {"m1", FieldType::Currency},   {"m2", FieldType::Currency},   {"d1", FieldType::DateTime}};
}

// One server of each kind with the same rows, and a logged-in connection to each.
struct Side {
    explicit Side(bool plain) : server(options(plain)) {
        server::Database db;
        db.open(server.dbPath());
        db.exec("CREATE TABLE bench_rows (id INTEGER PRIMARY KEY, t1 TEXT, t2 TEXT, t3 TEXT, i1 INTEGER, "
                "i2 INTEGER, m1 INTEGER, m2 INTEGER, d1 INTEGER)");
        db.exec("BEGIN");
        server::Statement ins = db.prepare("INSERT INTO bench_rows VALUES (?,?,?,?,?,?,?,?,?)");
        for (int r = 1; r <= Rows; ++r)
            bench::insertRow(ins, {Value(r), Value(QStringLiteral("Товар %1").arg(r)),
                                   Value(QStringLiteral("Склад %1").arg(r % 17)),
                                   Value(QStringLiteral("Поставщик %1").arg(r % 101)), Value(qint64(r) * 3),
                                   Value(qint64(r) * 7), Value(qint64(r) * 10000 + 5), Value(qint64(r) * 25),
                                   Value(qint64(r) * 86400000)});
        db.exec("COMMIT");
        connection = connect();
    }
    static server::AppServer::Options options(bool plain) {
        server::AppServer::Options o = test::TestServer::defaultOptions();
        o.plain = plain;
        o.extraMain = [](server::ServiceRegistry& reg) {
            reg.addProvider(server::sqlProvider("dsTlsBench", tlsBenchFields(), TlsBenchSelect));
        };
        return o;
    }
    std::unique_ptr<SocketConnection> connect() const {
        auto c = std::make_unique<SocketConnection>(QString(names::MainObject));
        bench::logIn(server, *c);
        return c;
    }

    test::TestServer server;
    std::unique_ptr<SocketConnection> connection;
};

// Made once the application is there and ended while it still is: a socket closed after it is gone finds
// no TLS backend to close with.
std::unique_ptr<Side>& sideHeld(bool tls) {
    static std::unique_ptr<Side> plainSide;
    static std::unique_ptr<Side> tlsSide;
    return tls ? tlsSide : plainSide;
}

Side& side(bool tls) {
    std::unique_ptr<Side>& held = sideHeld(tls);
    if (!held)
        held = std::make_unique<Side>(!tls);
    return *held;
}

// Seconds per iteration by benchmark and side, each repetition's, for the ratios of their medians printed
// at the end.
std::map<std::string, bench::FloorRuns>& perIteration() {
    static std::map<std::string, bench::FloorRuns> seconds;
    return seconds;
}

void note(const char* what, benchmark::State& state, const bench::Clock& clock) {
    perIteration()[std::string(what) + (state.range(0) ? "/tls" : "/plain")].add(state, clock.wallPer(state), 0);
}

void BM_TlsRoundTrip(benchmark::State& state) {
    SocketConnection& c = *side(state.range(0)).connection;
    const bench::Clock clock;
    for (auto _ : state)
        benchmark::DoNotOptimize(c.call(names::method::id_User));
    note("roundtrip", state, clock);
}
BENCHMARK(BM_TlsRoundTrip)->ArgName("tls")->Arg(0)->Arg(1);

void BM_TlsProviderOpen(benchmark::State& state) {
    SocketConnection& c = *side(state.range(0)).connection;
    const bench::Clock clock;
    for (auto _ : state) {
        Params p{{"@N", Value(qint64(Rows))}};
        DataPacket packet = c.openProvider("dsTlsBench", p);
        if (packet.rows.size() != Rows)
            bench::fail("wrong row count");
        benchmark::DoNotOptimize(packet);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
    note("open", state, clock);
}
BENCHMARK(BM_TlsProviderOpen)->ArgName("tls")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A fresh connection each time: TCP, the handshake (over TLS) and the password check at the test servers'
// cost of 1000 iterations, so that the connection's part shows.
void BM_TlsLogin(benchmark::State& state) {
    const Side& s = side(state.range(0));
    const bench::Clock clock;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.connect());
    // By the wall clock: most of a login's time is the server's, not this thread's.
    state.counters["logins/s"] = 1 / clock.wallPer(state);
    note("login", state, clock);
}
BENCHMARK(BM_TlsLogin)->ArgName("tls")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void printRatios() {
    const auto& s = perIteration();
    for (const char* what : {"roundtrip", "open", "login"}) {
        const auto plain = s.find(std::string(what) + "/plain");
        const auto tls = s.find(std::string(what) + "/tls");
        if (plain == s.end() || tls == s.end() || plain->second.wall() <= 0)
            continue;
        const double t = tls->second.wall();
        const double p = plain->second.wall();
        std::printf("%-9s TLS %.3f ms, plain %.3f ms: %.2fx\n", what, t * 1e3, p * 1e3, t / p);
        if (std::string(what) == "login")
            std::printf("logins per second: TLS %.0f, plain %.0f\n", 1 / t, 1 / p);
    }
}

} // namespace

int main(int argc, char** argv) {
    const int rc = ravel::bench::runBenchmarks(argc, argv, [] {
        side(false);
        side(true);
        qAddPostRoutine([] {
            sideHeld(false).reset();
            sideHeld(true).reset();
        });
    });
    printRatios();
    return rc;
}
