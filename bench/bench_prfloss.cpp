// Profit and loss by counterparty and by ware over 1,000,000 operation lines of one business: the archive
// seed's usual mix (sales and purchases of one to three lines, moves, profit and expense operations,
// offsets, some settled in dollars, openings, empty ones; one in fifty deleted) with its kept rows, over
// the seed's three years, all of which the period asked covers.
//
// BM_CAPrfLossDirect: the floor: one streamed SELECT of the kept rows of the period in this process, with
//   the server's page cache, each line's figures and the eight profit and cost sums by counterparty
//   computed in C++ written here afresh from the rules (not the server's SQL), so that checking the
//   provider against it once per run (every counterparty's eight figures, or the program aborts) tests the
//   rules too.
// BM_CAPrfLoss: "dsCAPrfLoss" on a logged-in connection over loopback, end to end to the decoded rows.
//   "x_floor" is its ratio to the floor (target: within 2x), "x_floor_cpu" the same of processor time.
// BM_WarePrfLossDirect / BM_WarePrfLoss: the same by ware, the ware and rate figures of ware lines (the
//   floor reads the ware lines alone).
#include "bench/ArcSeed.h"
#include "bench/BenchSupport.h"
#include "bench/SeededServer.h"
#include "common/Names.h"
#include "platform/data/DataPacket.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/Statement.h"
#include "tests/support/TestServer.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <unordered_map>

using namespace ravel;

namespace {

constexpr qint64 Business = server::DemoSeed::TradeBusinessId;
constexpr int Operations = 650000;

struct Fixture : bench::SeededFile {
    Fixture()
        : SeededFile([](server::Database& db, const QString& path) {
              bench::ArcSeed::seedFile(db, path, Business, Operations);
              return QByteArray();
          }) {}
};

Fixture& fixture() {
    static std::unique_ptr<Fixture> f = std::make_unique<Fixture>();
    return *f;
}

const qint64 From = DateTime::fromDate(2021, 1, 1).ms;
const qint64 To = DateTime::fromDate(2023, 12, 31).dayEnd().ms;

using Sums = std::array<double, 8>;

// The lines of the period the report reads (by ware: the ware lines), in one streamed SELECT; their
// figures are computed and summed in floorSums.
const char* const FloorLines =
    "SELECT %1, OperVid, id_OperWare IS NOT NULL, OperTypeIn, COALESCE(Koeff, 0), id_ContrAgent IS NOT NULL, "
    "id_Warehouse_Ext IS NOT NULL OR id_Manufact_Ext IS NOT NULL, id_Acc_Ext IS NOT NULL, "
    "Id_CurrencySys IS NOT NULL AND Id_CurrencySys <> Id_CurrencyOper, COALESCE(OperSumCalced, 0), "
    "COALESCE(CRN_OperSum_Inv, 0), COALESCE(OperSum_OfferCalced, 0) FROM op_ArcLine WHERE id_business = :b "
    "AND is_Mirr = 0 AND Deleted = 0 AND DateCreate BETWEEN :from AND :to AND OperVid IN (1, 2, 3, 4, -1) %2";

// Each key's eight sums: every line's four signed figures (ware, finance, offset, rate; s the direction,
// k the Koeff) split into profit and loss, written here afresh from the rules.
std::unordered_map<qint64, Sums> floorSums(bool byWare) {
    const QString sql =
        QString::fromLatin1(FloorLines)
            .arg(byWare ? QStringLiteral("id_Goods") : QStringLiteral("COALESCE(id_ContrAgent, -1)"),
                 byWare ? QStringLiteral("AND OperVid = 1 AND id_Goods IS NOT NULL") : QString());
    server::Statement st = fixture().db.prepare(sql);
    st.bind(":b", Value(Business));
    st.bind(":from", Value(From));
    st.bind(":to", Value(To));
    std::unordered_map<qint64, Sums> out;
    const auto add = [](Sums& sums, size_t at, double v) {
        if (v > 0)
            sums[at] += v;
        else if (v < 0)
            sums[at + 1] -= v;
    };
    while (st.step()) {
        const int vid = static_cast<int>(st.columnInt(1));
        const bool line = st.columnInt(2) != 0;
        const double s = !st.isNull(3) && st.columnInt(3) == 1 ? 1.0 : -1.0;
        const bool outgoing = !st.isNull(3) && st.columnInt(3) == 0;
        const qint64 k = st.columnInt(4);
        const bool ca = st.columnInt(5) != 0;
        const bool placeExt = st.columnInt(6) != 0;
        const bool accExt = st.columnInt(7) != 0;
        const bool otherCurrency = st.columnInt(8) != 0;
        const double sm = st.columnDouble(9);
        const double cost = st.columnDouble(10);
        const double offer = st.columnDouble(11);
        double w = 0;
        if (vid == 1 && line) {
            if (k == 0 && ca)
                w = outgoing ? sm - cost : 0;
            else if (!(k == 0 && placeExt))
                w = s * cost;
        }
        const double f = vid >= 2 && vid <= 4 && k != 0 ? s * sm : 0;
        const double o = (vid == 3 || vid == 4) && k == 0 && ca ? -s * sm : 0;
        double r = 0;
        if (vid == -1)
            r = s * sm;
        else if (vid >= 1 && vid <= 4 && k == 0 && (ca || (vid == 2 && accExt)) && otherCurrency)
            r = s * (sm - offer);
        Sums& sums = out[st.columnInt(0)];
        add(sums, 0, w);
        add(sums, 2, f);
        add(sums, 4, o);
        add(sums, 6, r);
    }
    return out;
}

DataPacket report(bool byWare) {
    Params p;
    setParam(p, "@id_business", Value(Business));
    setParam(p, "@DateFrom", Value(DateTime{From}));
    setParam(p, "@DateTo", Value(DateTime{To}));
    setParam(p, "@id_Oper", Value());
    setParam(p, "@OnlyNotZerro", Value(true));
    if (!byWare)
        setParam(p, "@id_User", Value());
    return fixture().conn.openProvider(byWare ? names::provider::dsWarePrfLoss : names::provider::dsCAPrfLoss,
                                       p);
}

// Every leaf row of the report against the floor; no floor key may be missing.
void mustMatch(const DataPacket& d, const std::unordered_map<qint64, Sums>& floor, bool byWare) {
    static const char* const Names[] = {"WareProff", "WareLoss", "FinProff", "FinLoss",
                                        "OffProff",  "OffLoss",  "CurProff", "CurLoss"};
    const int key = d.fieldIndex(QLatin1String(byWare ? "id_Goods" : "id_ContrAgent"));
    qsizetype leaves = 0;
    for (const Row& r : d.rows) {
        if (r[key].isNull())
            continue;
        ++leaves;
        const auto it = floor.find(r[key].toInt());
        if (it == floor.end()) {
            std::fprintf(stderr, "%lld is not in the floor\n", static_cast<long long>(r[key].toInt()));
            std::abort();
        }
        for (int i = 0; i < 8; ++i) {
            if (byWare && (i == 2 || i == 3 || i == 4 || i == 5))
                continue;
            const double got = r[d.fieldIndex(QLatin1String(Names[i]))].toDouble();
            const double want = it->second[static_cast<size_t>(i)];
            if (std::fabs(got - want) > 1e-6 * std::max(1.0, std::fabs(want))) {
                std::fprintf(stderr, "%s of %lld: the provider sends %.6f, the floor sums %.6f\n", Names[i],
                             static_cast<long long>(it->first), got, want);
                std::abort();
            }
        }
    }
    qsizetype nonZero = 0;
    for (const auto& [id, s] : floor) {
        bool any = false;
        for (double v : s)
            any = any || std::fabs(v) >= 0.00005;
        nonZero += any ? 1 : 0;
    }
    if (leaves != nonZero) {
        std::fprintf(stderr, "%lld leaf rows, the floor has %lld with figures\n",
                     static_cast<long long>(leaves), static_cast<long long>(nonZero));
        std::abort();
    }
}

bench::FloorRuns g_floor[2];

void runFloor(benchmark::State& state, bool byWare) {
    mustMatch(report(byWare), floorSums(byWare), byWare);
    bench::Clock clock;
    for (auto _ : state)
        benchmark::DoNotOptimize(floorSums(byWare));
    g_floor[byWare ? 1 : 0].add(state, clock);
}

void runReport(benchmark::State& state, bool byWare) {
    qsizetype rows = 0;
    bench::Clock clock;
    for (auto _ : state)
        rows = report(byWare).rows.size();
    state.counters["rows"] = static_cast<double>(rows);
    g_floor[byWare ? 1 : 0].ratios(state, clock);
}

void BM_CAPrfLossDirect(benchmark::State& state) {
    runFloor(state, false);
}
void BM_CAPrfLoss(benchmark::State& state) {
    runReport(state, false);
}
void BM_WarePrfLossDirect(benchmark::State& state) {
    runFloor(state, true);
}
void BM_WarePrfLoss(benchmark::State& state) {
    runReport(state, true);
}

} // namespace

// Each floor before its provider: the ratio is taken to it. The run's length goes by the wall clock: the
// report's work is the server's threads', so this thread's processor time stays near zero and would make
// ten or a hundred runs of a report seem needed.
BENCHMARK(BM_CAPrfLossDirect)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_CAPrfLoss)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_WarePrfLossDirect)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_WarePrfLoss)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        std::printf(
            "%lld operation lines in the period\n",
            static_cast<long long>(
                fixture()
                    .db
                    .scalar("SELECT COUNT(*) FROM op_ArcLine WHERE id_business = ? AND is_Mirr = 0 AND "
                            "DateCreate BETWEEN ? AND ?",
                            {Business, From, To})
                    .toInt()));
        std::fflush(stdout);
    });
}
