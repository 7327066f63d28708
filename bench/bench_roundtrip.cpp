// Method round trip and provider reads over loopback, beside the same rows read straight from SQLite.
#include "bench/BenchSupport.h"
#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "tests/support/TestServer.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

using namespace ravel;

namespace {

// Times a bare method call and a provider open through a loopback connection, and the same select
// run straight on the database file. A shared fixture starts the server, fills one table and logs
// in; the first two benchmarks use its connection, while the third opens the file itself and
// compares its rows with the provider's. Ids run from 1 to this count without gaps, so a benchmark
// argument above it would get fewer rows than it asks for.
constexpr int MaxRows = 100000;

// With ids dense from 1, the bound N is also the number of rows returned. The fixed order lets the
// two reads be compared row by row.
const char* const BenchSelect =
    "SELECT id, t1, t2, t3, t4, t5, i1, i2, i3, i4, i5, m1, m2, m3, m4, m5, d1, d2, d3, d4 "
    "FROM bench_rows WHERE id <= :N ORDER BY id";

// Builds 1 + 5 + 5 + 5 + 4 = 20 fields in the select's column order. The provider and the direct
// read both take their types from here, so a changed column must change here, in the select and in
// the table.
QVector<server::SqlField> benchFields() {
    QVector<server::SqlField> f{{"id", FieldType::Integer}};
    for (int i = 1; i <= 5; ++i)
        f.append({QStringLiteral("t%1").arg(i), FieldType::String, 50});
    for (int i = 1; i <= 5; ++i)
        f.append({QStringLiteral("i%1").arg(i), FieldType::Integer});
    for (int i = 1; i <= 5; ++i)
        f.append({QStringLiteral("m%1").arg(i), FieldType::Currency});
    for (int i = 1; i <= 4; ++i)
        f.append({QStringLiteral("d%1").arg(i), FieldType::DateTime});
    return f;
}

struct Fixture {
    Fixture()
        : server([](server::ServiceRegistry& reg) {
              reg.addProvider(server::sqlProvider("dsBench", benchFields(), BenchSelect));
          }) {
        server::Database db;
        db.open(server.dbPath());
        db.exec(
            "CREATE TABLE bench_rows (id INTEGER PRIMARY KEY, t1 TEXT, t2 TEXT, t3 TEXT, t4 TEXT, t5 TEXT, "
            "i1 INTEGER, i2 INTEGER, i3 INTEGER, i4 INTEGER, i5 INTEGER, m1 INTEGER, m2 INTEGER, "
            "m3 INTEGER, m4 INTEGER, m5 INTEGER, d1 INTEGER, d2 INTEGER, d3 INTEGER, d4 INTEGER)");
        // One transaction spans all the inserts; otherwise SQLite would commit each row
        // separately.
        db.exec("BEGIN");
        server::Statement ins =
            db.prepare("INSERT INTO bench_rows VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        // Row 2, for example, holds i3 = 6, m3 = 20003 and d3 = 172800003.
        for (int r = 1; r <= MaxRows; ++r) {
            Row row{Value(r)};
            for (int i = 1; i <= 5; ++i)
                row.append(Value(QStringLiteral("Товар %1 поле %2").arg(r).arg(i)));
            for (int i = 1; i <= 5; ++i)
                row.append(Value(qint64(r) * i));
            for (int i = 1; i <= 5; ++i)
                row.append(Value(qint64(r) * 10000 + i));
            // Widened before multiplying: row 100000 gives 8640000000000, far beyond an int.
            for (int i = 1; i <= 4; ++i)
                row.append(Value(qint64(r) * 86400000 + i));
            ins.bindAll(row);
            ins.exec();
            // SQLite needs a statement reset before its parameters can be bound again.
            ins.reset();
        }
        db.exec("COMMIT");
        server.configure(connection);
        connection.open();
        connection.call(names::method::DoLogin, {"admin", "admin"});
    }

    // Declared before the connection, so it is destroyed after it.
    test::TestServer server;
    SocketConnection connection{names::MainObject};
};

// Built on the first call and then shared; each benchmark calls it before its loop, keeping the
// filling and login untimed.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_MethodRoundTrip(benchmark::State& state) {
    SocketConnection& c = fixture().connection;
    for (auto _ : state)
        benchmark::DoNotOptimize(c.call(names::method::id_User));
}
BENCHMARK(BM_MethodRoundTrip);

void BM_ProviderOpenOverLoopback(benchmark::State& state) {
    SocketConnection& c = fixture().connection;
    for (auto _ : state) {
        Params p{{"@N", Value(static_cast<qint64>(state.range(0)))}};
        DataPacket packet = c.openProvider("dsBench", p);
        if (packet.rows.size() != state.range(0))
            bench::fail("wrong row count");
        benchmark::DoNotOptimize(packet);
    }
    // Counts rows, not opens: 5 iterations of 10000 report 50000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProviderOpenOverLoopback)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The baseline: the same statement read in this process into the rows as a client holds them (PlainTable),
// each cell converted as the provider sends it; no server, encoding or socket in between. Checked once to
// hold the rows the provider sends, or the program aborts.
void BM_DirectSqliteRead(benchmark::State& state) {
    server::Database db;
    db.open(fixture().server.dbPath());
    const QVector<FieldDef> fields = server::fieldDefs(benchFields());
    const qint64 n = state.range(0);
    // Prepares the statement anew on each call, so every timed iteration includes that cost.
    auto read = [&] {
        server::Statement st = db.prepare(BenchSelect);
        st.bind(":N", Value(n));
        return bench::readPlain(st, fields, n);
    };
    for (auto _ : state) {
        const bench::PlainTable rows = read();
        benchmark::DoNotOptimize(rows.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * n);
    // Runs after the loop, so the comparison adds nothing to the measured time.
    Params params{{"@N", Value(n)}};
    if (!read().sameAs(fixture().connection.openProvider("dsBench", params).rows)) {
        std::fprintf(stderr, "the direct read gives other rows than dsBench\n");
        std::abort();
    }
}
BENCHMARK(BM_DirectSqliteRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return ravel::bench::runBenchmarks(argc, argv);
}
