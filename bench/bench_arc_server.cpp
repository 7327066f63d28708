// Archive rows of one business over its whole period at 200,000 and 1,000,000 operations (ArcSeed's mix:
// about 1.7 archive rows per operation), the server's part.
//
// BM_ArcFloor: the floor. The rows the archive select answers, stored beforehand in a plain table in the
//   same database, read back in order with every cell converted to its wire value; no view, join or
//   condition.
// BM_ArcStatement: the archive select itself (v_ArcRow of the business, live operations, the period, the
//   user's visibility, in list order) run in this process with the same conversion, one row at a time as a
//   provider streams them. Checked once against the floor cell by cell. "x_floor" is the ratio to the
//   floor (target: within 1.5x); "x_floor_cpu" the same of processor time, steadier on a busy machine.
// BM_ArcOverLoopback: the same select as a provider on a logged-in connection: request, statement,
//   conversion, encoding, loopback transfer and decoding into a DataPacket. Its "x_floor" includes the
//   client's rows, which are checked once against the floor cell by cell; a run without the memory the
//   whole packet needs is skipped with a message. That need is
//   estimated from a measured sample: the heap a packet of the first 20,000 rows holds once decoded, per
//   row, twice over (the answer's bytes and the packet are both held while it is decoded).
#include "bench/ArcSeed.h"
#include "bench/BenchSupport.h"
#include "common/Names.h"
#include "platform/data/DataPacket.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "tests/support/TestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <memory>

using namespace ravel;

namespace {

constexpr qint64 Business = server::DemoSeed::TradeBusinessId;
const QString Provider = QStringLiteral("bench_ArcRows");
// The rows of the sample whose held bytes estimate what the whole packet needs.
constexpr qint64 SampleRows = 20000;

QString archiveSql() {
    return QStringLiteral("SELECT ") + server::ArcRowShape::columns(QStringLiteral("a")) +
           QStringLiteral(" FROM v_ArcRow a WHERE a.id_business = :id_business AND a.DateCreate BETWEEN "
                          ":DateFrom AND :DateTo AND a.id_Arc IS NULL AND ") +
           server::ArcRowShape::visibleTo(QStringLiteral("a"), QStringLiteral(":session_user")) +
           QStringLiteral(" ORDER BY a.DateCreate, a.id_Oper, a.is_Mirr, a.id_OperWare");
}

const QVector<FieldDef>& archiveFields() {
    static const QVector<FieldDef> fields = server::fieldDefs(server::ArcRowShape::fields());
    return fields;
}

const qint64 PeriodFrom = DateTime::fromDate(2000, 1, 1).ms;
const qint64 PeriodTo = DateTime::fromDate(2100, 1, 1).ms;

void bindArchive(server::Statement& st) {
    st.bind(":id_business", Value(Business));
    st.bind(":DateFrom", Value(PeriodFrom));
    st.bind(":DateTo", Value(PeriodTo));
    st.bind(":session_user", Value(server::DemoSeed::AdminUserId));
}

// Steps through the rows converting every cell, as a provider streams them; answers the row count.
template <typename OnRow>
qint64 readRows(server::Statement& st, OnRow&& onRow) {
    const QVector<FieldDef>& fields = archiveFields();
    Row row(fields.size());
    qint64 n = 0;
    while (st.step()) {
        for (int i = 0; i < fields.size(); ++i)
            row[i] = server::wireValue(st.column(i), fields[i].type);
        onRow(row);
        ++n;
    }
    return n;
}

qint64 availableMemory() {
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // A /proc file has no size: read it whole rather than to an end it does not report.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("MemAvailable:"))
            return line.mid(13).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

struct Fixture {
    explicit Fixture(int operations)
        : server([](server::ServiceRegistry& reg) {
              reg.addProvider(server::sqlProvider(Provider, server::ArcRowShape::fields(), archiveSql()));
          }) {
        db.open(server.dbPath());
        server::DemoSeed::seedCatalogs(db);
        QElapsedTimer timer;
        timer.start();
        const bench::ArcSeedCounts counts = bench::ArcSeed::fill(db, Business, operations);
        const qint64 seedMs = timer.elapsed();
        timer.restart();
        server::Statement copy =
            db.prepare(QStringLiteral("CREATE TABLE bench_Floor AS ") + archiveSql());
        bindArchive(copy);
        copy.exec();
        rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM bench_Floor")).toInt();
        // The seed's pages copied back from the log, and this connection opened anew with the page cache
        // the server's connections have, not the seed's quarter gigabyte: the floor and the select read as
        // the server reads.
        db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db.close();
        db.open(server.dbPath());
        std::printf("%d operations, %lld lines, %lld extra values: seeded in %lld ms; %lld archive rows "
                    "copied for the floor in %lld ms\n",
                    operations, static_cast<long long>(counts.lines),
                    static_cast<long long>(counts.extraValues), static_cast<long long>(seedMs),
                    static_cast<long long>(rows), static_cast<long long>(timer.elapsed()));
        std::fflush(stdout);
        conn.setPort(server.port());
        server.configure(conn);
        conn.open();
        conn.call(names::method::DoLogin, {"admin", "admin"});
    }

    test::TestServer server;
    server::Database db;
    SocketConnection conn{names::MainObject};
    qint64 rows = 0;
    bench::FloorRuns floor;
};

// One database at a time: the next size replaces it.
Fixture& fixture(int operations) {
    static std::unique_ptr<Fixture> f;
    static int size = 0;
    if (size != operations) {
        f.reset();
        f = std::make_unique<Fixture>(operations);
        size = operations;
    }
    return *f;
}

using bench::Clock;

// The ratios to the floor: of wall time, and of processor time, which a machine busy with other work
// disturbs less.
void ratios(benchmark::State& state, const Clock& clock, const Fixture& f) {
    f.floor.ratios(state, clock);
    state.counters["rows"] = static_cast<double>(f.rows);
}

server::Statement floorStatement(Fixture& f) {
    return f.db.prepare(QStringLiteral("SELECT * FROM bench_Floor ORDER BY rowid"));
}

void BM_ArcFloor(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    const Clock clock;
    for (auto _ : state) {
        server::Statement st = floorStatement(f);
        const qint64 n = readRows(st, [](const Row& r) { benchmark::DoNotOptimize(r.data()); });
        if (n != f.rows)
            bench::fail("wrong row count");
    }
    f.floor.add(state, clock);
    state.counters["rows"] = static_cast<double>(f.rows);
}

// The select reads what the floor holds, cell for cell.
bool sameAsFloor(Fixture& f, server::Statement& st) {
    server::Statement floor = floorStatement(f);
    const QVector<FieldDef>& fields = archiveFields();
    bool same = true;
    readRows(st, [&](const Row& r) {
        Row stored(fields.size());
        if (!floor.step())
            same = false;
        for (int i = 0; same && i < fields.size(); ++i)
            stored[i] = server::wireValue(floor.column(i), fields[i].type);
        same = same && stored == r;
    });
    return same && !floor.step();
}

void BM_ArcStatement(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    const QString sql = archiveSql();
    {
        server::Statement st = f.db.prepare(sql);
        bindArchive(st);
        if (!sameAsFloor(f, st)) {
            bench::fail("the select no longer reads what the floor holds");
            return;
        }
    }
    const Clock clock;
    for (auto _ : state) {
        server::Statement st = f.db.prepare(sql);
        bindArchive(st);
        const qint64 n = readRows(st, [](const Row& r) { benchmark::DoNotOptimize(r.data()); });
        if (n != f.rows)
            bench::fail("wrong row count");
    }
    ratios(state, clock, f);
}

Params archiveParams(qint64 to) {
    Params params;
    setParam(params, "@id_business", Value(Business));
    setParam(params, "@DateFrom", Value(PeriodFrom));
    setParam(params, "@DateTo", Value(to));
    return params;
}

// What the client's heap holds per row of a decoded packet, measured on the first rows of the period.
qint64 bytesPerClientRow(Fixture& f) {
    const Value until = f.db.scalar(
        QStringLiteral("SELECT DateCreate FROM bench_Floor ORDER BY rowid LIMIT 1 OFFSET %1").arg(SampleRows));
    Params params = archiveParams(until.isNull() ? PeriodTo : until.toInt());
    const size_t before = mallinfo2().uordblks;
    DataPacket sample = f.conn.openProvider(Provider, params);
    const size_t held = mallinfo2().uordblks - before;
    return sample.rows.isEmpty() ? 0 : static_cast<qint64>(held) / sample.rows.size();
}

void BM_ArcOverLoopback(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    // Half of what is free at most: the machine is shared, and swapping would time the disk.
    const qint64 perRow = bytesPerClientRow(f);
    const qint64 need = 2 * f.rows * perRow;
    state.counters["client_bytes_per_row"] = static_cast<double>(perRow);
    if (availableMemory() / 2 < need) {
        const std::string why = QStringLiteral("the client's packet needs about %1 MB (%2 bytes a row), more "
                                               "than half of the %3 MB available")
                                    .arg(need >> 20)
                                    .arg(perRow)
                                    .arg(availableMemory() >> 20)
                                    .toStdString();
        state.SkipWithError(why.c_str());
        return;
    }
    Params params = archiveParams(PeriodTo);
    const Clock clock;
    DataPacket packet;
    for (auto _ : state) {
        packet = f.conn.openProvider(Provider, params);
        if (packet.rows.size() != f.rows)
            bench::fail("wrong row count");
    }
    ratios(state, clock, f);
    // Once, after the timing: the client's rows are the floor's, cell for cell.
    server::Statement floor = floorStatement(f);
    bool same = true;
    qint64 r = 0;
    readRows(floor, [&](const Row& stored) {
        same = same && r < packet.rows.size() && packet.rows.at(r) == stored;
        ++r;
    });
    if (!same || r != packet.rows.size())
        bench::fail("the provider's rows are not the floor's");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Each size runs floor first (the ratios need it), then the select, then the provider.
    for (int operations : {200000, 1000000}) {
        const int iterations = operations > 500000 ? 2 : 3;
        benchmark::RegisterBenchmark("BM_ArcFloor", BM_ArcFloor)
            ->Arg(operations)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
        benchmark::RegisterBenchmark("BM_ArcStatement", BM_ArcStatement)
            ->Arg(operations)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
        benchmark::RegisterBenchmark("BM_ArcOverLoopback", BM_ArcOverLoopback)
            ->Arg(operations)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    bench::runSpecified();
    return 0;
}
