// Goods movement over a year of about 1,000,000 warehouse postings in one business: 485,000 operations of
// 2024 (receipts from and sales to 500 counterparties, moves between warehouses, openings, reservations; one
// to three lines each, two in three visaed, one in fifty deleted) at 40 warehouses, 2,000 wares in 40
// categories under 10 groups (bench::WareTradeSeed). The archive's kept rows are not made: nothing timed
// here reads them.
//
// BM_MovGoodsDirect: the floor of one warehouse over July to December, in this process: one streamed SELECT
//   of the raw lines through the warehouse's two indexes (its own side, and the second side of a move),
//   each line signed, costed and rounded in C++ and summed into a flat array by ware id, then rolled up
//   the category tree over arrays by id: no GROUP BY, no hash, no Value per line.
// BM_MovGoods: "dsMovGoods" for that warehouse on a logged-in connection over loopback, end to end to the
//   decoded rows (request, the provider, encoding, transfer, decoding). Checked once against the floor row
//   by row, wares and categories, or the program aborts. "x_floor" is its ratio to the floor (target:
//   within 2x), "x_floor_cpu" the same of processor time (the server's thread too).
// BM_WareMovDirect / BM_WareMov: the same for "dsWare_Mov" over the 40 warehouses listed; the floor reads
//   the business's lines in one pass by date, as the provider does when a request names most of its places.
// BM_WareStateDirect / BM_WareState: "dsWareState" of the 40 warehouses at the year's end by warehouse, its
//   floor the same one pass summed into a flat array by warehouse id.
// BM_TreeFill: the frame's tree filled from the decoded rows of one warehouse, timed apart.
#include "bench/ArcSeed.h"
#include "bench/BenchSupport.h"
#include "bench/SeededServer.h"
#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacket.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/grid/TreeList.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/Statement.h"
#include "tests/support/TestServer.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

using namespace ravel;

namespace {

constexpr qint64 Business = server::DemoSeed::TradeBusinessId;
constexpr int Operations = 485000;
constexpr int Warehouses = 40;
constexpr int Counterparties = 500;
constexpr int Groups = 10;
constexpr int Subgroups = 4;
constexpr int Wares = 2000;

// The catalogs and the operations (k = 19 a reservation); answers the first warehouse's id.
QByteArray fillMovement(server::Database& db) {
    bench::WareTradeSeed seed;
    seed.operations = Operations;
    seed.warehouses = Warehouses;
    seed.counterparties = Counterparties;
    seed.wareGroups = Groups;
    seed.wareSubgroups = Subgroups;
    seed.wares = Wares;
    seed.from = DateTime::fromDate(2024, 1, 1).ms;
    seed.to = DateTime::fromDate(2025, 1, 1).ms;
    seed.reservations = true;
    return QByteArray::number(seed.fill(db, Business));
}

struct Fixture : bench::SeededFile {
    Fixture()
        : SeededFile([](server::Database& db, const QString& path) {
              return bench::ArcSeed::seedCachedFile(
                  db, path, QStringLiteral("movseed-%1").arg(Operations),
                  {QStringLiteral("bench/bench_movgoods.cpp"), QStringLiteral("bench/ArcSeed.cpp")},
                  QStringLiteral("%1 operations").arg(Operations), fillMovement);
          }),
          firstWarehouse(kept.toLongLong()) {}
    qint64 firstWarehouse;
};

Fixture& fixture() {
    static std::unique_ptr<Fixture> f = std::make_unique<Fixture>();
    return *f;
}

const qint64 From = DateTime::fromDate(2024, 7, 1).ms;
const qint64 To = DateTime::fromDate(2024, 12, 31).dayEnd().ms;

// A ware's figures as the floor sums them (sums in ten-thousandths).
struct MovSums {
    double qOld = 0, qIn = 0, qOut = 0;
    qint64 sOld = 0, sIn = 0, sOut = 0;
    void add(const MovSums& o) {
        qOld += o.qOld, qIn += o.qIn, qOut += o.qOut;
        sOld += o.sOld, sIn += o.sIn, sOut += o.sOut;
    }
};

// The lines of the warehouses' operations up to the end of the period, raw: the signs, the cost and the
// grouping are summed in C++ over flat arrays. %1 is the filter of the operations.
const char* const FloorSql =
    "SELECT o.DateCreate, o.OperTypeIn, w.id_Goods, w.AmountOperBaseMS, w.AmountOper, w.PriceInv_m4, "
    "o.RateInv, o.RateMain, o.id_Warehouse, o.id_Warehouse_Ext, o.OperVid FROM op_Oper2 o "
    "JOIN op_OperWare w ON w.id_Oper = o.id_Oper WHERE %1 AND o.Deleted = 0 AND o.HidedOper = 0 "
    "AND o.DateCreate <= :to";
enum FloorCol { fDate, fTypeIn, fGoods, fBaseMS, fAmount, fPriceInv, fRateInv, fRateMain, fOwn, fExt, fVid };

// One line's quantity and cost in the business currency (ten-thousandths, rounded as SQLite's ROUND),
// both for the operation's own side (the second side takes them negated).
struct FloorLine {
    double q;
    double cost;
};

FloorLine floorLine(const server::Statement& st) {
    const double dir = !st.isNull(fTypeIn) && st.columnInt(fTypeIn) == 1 ? 1.0 : -1.0;
    double cost = 0;
    if (!st.isNull(fAmount) && !st.isNull(fPriceInv)) {
        const double rateInv = st.isNull(fRateInv) ? 1.0 : st.columnDouble(fRateInv);
        const double rateMain =
            st.isNull(fRateMain) || st.columnDouble(fRateMain) == 0 ? 1.0 : st.columnDouble(fRateMain);
        cost = st.columnDouble(fAmount) * static_cast<double>(st.columnInt(fPriceInv)) / 10000.0 * rateInv /
               rateMain * 10000;
    }
    return {dir * (st.isNull(fBaseMS) ? 0.0 : st.columnDouble(fBaseMS)), dir * cost};
}

qint64 floorRound(double r) {
    return static_cast<qint64>(r + (r < 0 ? -0.5 : 0.5));
}

QString whList(int count) {
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids << QString::number(fixture().firstWarehouse + i);
    return ids.join(QLatin1Char(','));
}

qint64 floorMax(const char* sql) {
    return fixture().db.scalar(QString::fromLatin1(sql), {Value(Business)}).toInt();
}

// Wares and categories (negated ids) with their sums: the lines summed by ware, rolled up the category tree.
std::map<qint64, MovSums> directTree(int warehouses, qint64 from) {
    Fixture& f = fixture();
    const qint64 first = f.firstWarehouse;
    // One warehouse through its two indexes; most of them in one pass over the business by date, the read
    // the provider takes for them.
    const QString filter = warehouses == 1
                               ? QStringLiteral("(o.id_Warehouse = :wh OR (o.id_Warehouse_Ext "
                                                "= :wh AND o.OperVid = 1)) AND o.OperVid IN (1, 101)")
                               : QStringLiteral("o.id_business = :b AND o.OperVid IN (1, 101)");
    server::Statement st = f.db.prepare(QString::fromLatin1(FloorSql).arg(filter));
    if (warehouses == 1)
        st.bind(":wh", Value(first));
    else
        st.bind(":b", Value(Business));
    st.bind(":to", Value(To));
    const qint64 maxWare = floorMax("SELECT MAX(id_Goods) FROM PL_Goods WHERE id_business = ?");
    std::vector<MovSums> byWare(static_cast<size_t>(maxWare + 1));
    std::vector<char> posted(byWare.size(), 0);
    const auto listed = [&](const server::Statement& s, int col) {
        if (s.isNull(col))
            return false;
        const qint64 wh = s.columnInt(col) - first;
        return wh >= 0 && wh < warehouses;
    };
    const auto post = [&](qint64 date, qint64 ware, double q, qint64 s) {
        MovSums& m = byWare[static_cast<size_t>(ware)];
        posted[static_cast<size_t>(ware)] = 1;
        if (date < from) {
            m.qOld += q, m.sOld += s;
        } else if (q > 0 || (q == 0 && s > 0)) {
            m.qIn += q, m.sIn += s;
        } else {
            m.qOut -= q, m.sOut -= s;
        }
    };
    while (st.step()) {
        const bool own = listed(st, fOwn);
        const bool second = listed(st, fExt) && st.columnInt(fVid) == 1;
        if (!own && !second)
            continue;
        const FloorLine l = floorLine(st);
        const qint64 date = st.columnInt(fDate);
        const qint64 ware = st.columnInt(fGoods);
        if (own)
            post(date, ware, l.q, floorRound(l.cost));
        if (second)
            post(date, ware, -l.q, floorRound(-l.cost));
    }
    // The category of each ware and the parent of each category, by id.
    std::vector<qint64> category(byWare.size(), 0);
    server::Statement g = f.db.prepare("SELECT id_Goods, id_Ctg_Goods FROM PL_Goods WHERE id_business = ?");
    g.bind(1, Value(Business));
    while (g.step())
        category[static_cast<size_t>(g.columnInt(0))] = g.isNull(1) ? 0 : g.columnInt(1);
    const qint64 maxCategory = floorMax("SELECT MAX(id_Ctg_Goods) FROM PL_ctg_Goods WHERE id_business = ?");
    std::vector<qint64> parent(static_cast<size_t>(maxCategory + 1), 0);
    server::Statement c =
        f.db.prepare("SELECT id_Ctg_Goods, id_BaseCtg_Goods FROM PL_ctg_Goods WHERE id_business = ?");
    c.bind(1, Value(Business));
    while (c.step())
        parent[static_cast<size_t>(c.columnInt(0))] = c.isNull(1) ? 0 : c.columnInt(1);
    std::vector<MovSums> byCategory(parent.size());
    std::vector<char> rolled(parent.size(), 0);
    std::map<qint64, MovSums> out;
    for (size_t ware = 0; ware < byWare.size(); ++ware) {
        if (!posted[ware])
            continue;
        out.emplace_hint(out.end(), static_cast<qint64>(ware), byWare[ware]);
        for (qint64 k = category[ware]; k != 0; k = parent[static_cast<size_t>(k)]) {
            byCategory[static_cast<size_t>(k)].add(byWare[ware]);
            rolled[static_cast<size_t>(k)] = 1;
        }
    }
    for (size_t k = 0; k < byCategory.size(); ++k)
        if (rolled[k])
            out.emplace(-static_cast<qint64>(k), byCategory[k]);
    return out;
}

Params movParams(int warehouses) {
    Params p;
    if (warehouses == 1) {
        setParam(p, "@ID_Warehouse", Value(fixture().firstWarehouse));
    } else {
        setParam(p, "@ID", Value(1));
        setParam(p, "@id_business", Value(Business));
        setParam(p, "@IDWHList", Value(whList(warehouses)));
    }
    setParam(p, "@ShowNull", Value(true));
    setParam(p, "@DateFrom", Value(DateTime{From}));
    setParam(p, "@DateTo", Value(DateTime{To}));
    return p;
}

DataPacket movement(int warehouses) {
    Params p = movParams(warehouses);
    return fixture().conn.openProvider(
        warehouses == 1 ? names::provider::dsMovGoods : names::provider::dsWare_Mov, p);
}

[[noreturn]] void movMismatch(const char* what, qint64 id, double got, double want) {
    std::fprintf(stderr, "%s of %lld: the provider sends %.4f, the floor sums %.4f\n", what,
                 static_cast<long long>(id), got, want);
    std::abort();
}

// Every row of the provider against the floor: a ware by its id, a category by its key.
void mustMatch(const DataPacket& d, const std::map<qint64, MovSums>& floor, bool oneWarehouse) {
    const auto col = [&](const char* name) { return d.fieldIndex(QString::fromLatin1(name)); };
    const int ware = col(oneWarehouse ? "id_Goods" : "id_Ware");
    const int ctg = col(oneWarehouse ? "id_Ctg_Goods" : "id_Ctg");
    if (static_cast<size_t>(d.rows.size()) != floor.size()) {
        std::fprintf(stderr, "%lld rows, the floor has %zu\n", static_cast<long long>(d.rows.size()),
                     floor.size());
        std::abort();
    }
    for (const Row& r : d.rows) {
        const qint64 key = r[ware].isNull() ? -r[ctg].toInt() : r[ware].toInt();
        const auto it = floor.find(key);
        if (it == floor.end())
            movMismatch("a row", key, 0, 0);
        const MovSums& m = it->second;
        const std::pair<const char*, double> qty[] = {{"TotalAmountOld", m.qOld},
                                                      {"TotalAmountIn", m.qIn},
                                                      {"TotalAmountOut", m.qOut},
                                                      {"TotalAmount", m.qOld + m.qIn - m.qOut}};
        for (const auto& [field, want] : qty)
            if (r[col(field)].toDouble() != want)
                movMismatch(field, key, r[col(field)].toDouble(), want);
        const std::pair<const char*, qint64> sums[] = {{"TotalSumOld", m.sOld},
                                                       {"TotalSumIn", m.sIn},
                                                       {"TotalSumOut", m.sOut},
                                                       {"TotalSum", m.sOld + m.sIn - m.sOut}};
        for (const auto& [field, want] : sums)
            if (qRound64(r[col(field)].toDouble() * 10000) != want)
                movMismatch(field, key, r[col(field)].toDouble(), want / 10000.0);
    }
}

bench::FloorRuns g_floor[3];

void runFloor(benchmark::State& state, int slot, const std::function<void()>& once,
              const std::function<void()>& run) {
    once();
    bench::Clock clock;
    for (auto _ : state)
        run();
    g_floor[slot].add(state, clock);
}

void runProvider(benchmark::State& state, int slot, const std::function<qsizetype()>& run) {
    qsizetype rows = 0;
    bench::Clock clock;
    for (auto _ : state)
        rows = run();
    state.counters["rows"] = static_cast<double>(rows);
    g_floor[slot].ratios(state, clock);
}

void BM_MovGoodsDirect(benchmark::State& state) {
    runFloor(
        state, 0, [] { mustMatch(movement(1), directTree(1, From), true); },
        [] { benchmark::DoNotOptimize(directTree(1, From)); });
}

void BM_MovGoods(benchmark::State& state) {
    runProvider(state, 0, [] { return movement(1).rows.size(); });
}

void BM_WareMovDirect(benchmark::State& state) {
    runFloor(
        state, 1, [] { mustMatch(movement(Warehouses), directTree(Warehouses, From), false); },
        [] { benchmark::DoNotOptimize(directTree(Warehouses, From)); });
}

void BM_WareMov(benchmark::State& state) {
    runProvider(state, 1, [] { return movement(Warehouses).rows.size(); });
}

Params stateParams() {
    Params p;
    setParam(p, "@ID", Value(1));
    setParam(p, "@IDWHList", Value(whList(Warehouses)));
    setParam(p, "@DateTo", Value(DateTime{To}));
    setParam(p, "@ShowByWH", Value(true));
    return p;
}

// The closing state by warehouse summed in C++ from one pass over the business's lines, then in total (one
// currency, one measure here): what the state's rows hold, as (warehouse or 0, section) -> (quantity, sum).
using StateKey = std::pair<qint64, int>;
std::map<StateKey, std::pair<double, qint64>> directState() {
    Fixture& f = fixture();
    server::Statement st = f.db.prepare(
        QString::fromLatin1(FloorSql).arg(QStringLiteral("o.id_business = :b AND o.OperVid IN (1, 101)")));
    st.bind(":b", Value(Business));
    st.bind(":to", Value(To));
    const qint64 maxWh = floorMax("SELECT MAX(id_Warehouse) FROM WH_WareHouse WHERE id_business = ?");
    std::vector<std::pair<double, qint64>> byWh(static_cast<size_t>(maxWh + 1), {0.0, 0});
    std::vector<char> posted(byWh.size(), 0);
    const auto post = [&](qint64 wh, double q, qint64 s) {
        auto& cell = byWh[static_cast<size_t>(wh)];
        cell.first += q;
        cell.second += s;
        posted[static_cast<size_t>(wh)] = 1;
    };
    while (st.step()) {
        const bool own = !st.isNull(fOwn);
        const bool second = !st.isNull(fExt) && st.columnInt(fVid) == 1;
        if (!own && !second)
            continue;
        const FloorLine l = floorLine(st);
        if (own)
            post(st.columnInt(fOwn), l.q, floorRound(l.cost));
        if (second)
            post(st.columnInt(fExt), -l.q, floorRound(-l.cost));
    }
    std::map<StateKey, std::pair<double, qint64>> out;
    std::pair<double, qint64> total{0.0, 0};
    for (size_t wh = 0; wh < byWh.size(); ++wh) {
        if (!posted[wh])
            continue;
        total.first += byWh[wh].first;
        total.second += byWh[wh].second;
        for (int section : {0, 1})
            out.emplace(StateKey{static_cast<qint64>(wh), section}, byWh[wh]);
    }
    if (!out.empty())
        for (int section : {0, 1})
            out.emplace(StateKey{0, section}, total);
    return out;
}

void stateMustMatch(const DataPacket& d, const std::map<StateKey, std::pair<double, qint64>>& floor) {
    const auto col = [&](const char* name) { return d.fieldIndex(QString::fromLatin1(name)); };
    if (static_cast<size_t>(d.rows.size()) != floor.size()) {
        std::fprintf(stderr, "%lld state rows, the floor has %zu\n", static_cast<long long>(d.rows.size()),
                     floor.size());
        std::abort();
    }
    for (const Row& r : d.rows) {
        const qint64 wh = r[col("ID_Warehouse")].isNull() ? 0 : r[col("ID_Warehouse")].toInt();
        const int section = static_cast<int>(r[col("F")].toInt());
        const auto it = floor.find({wh, section});
        const double total = r[col("Total")].toDouble();
        if (it == floor.end())
            movMismatch("a state row", wh, total, 0);
        if (section == 1 ? total != it->second.first : qRound64(total * 10000) != it->second.second)
            movMismatch(section == 1 ? "the quantity" : "the sum", wh, total,
                        section == 1 ? it->second.first : it->second.second / 10000.0);
    }
}

void BM_WareStateDirect(benchmark::State& state) {
    runFloor(
        state, 2,
        [] {
            Params p = stateParams();
            stateMustMatch(fixture().conn.openProvider(names::provider::dsWareState, p), directState());
        },
        [] { benchmark::DoNotOptimize(directState()); });
}

void BM_WareState(benchmark::State& state) {
    runProvider(state, 2, [] {
        Params p = stateParams();
        return fixture().conn.openProvider(names::provider::dsWareState, p).rows.size();
    });
}

void BM_TreeFill(benchmark::State& state) {
    ClientDataSet rows;
    rows.setData(movement(1));
    TreeList tree;
    tree.addColumn(QStringLiteral("Название"), QStringLiteral("Name"), -1, 250);
    for (const char* f : {"TotalAmountOld", "TotalSumOld", "TotalAmountOut", "TotalSumOut", "TotalAmountIn",
                          "TotalSumIn", "TotalAmount", "TotalSum", "AvgPrice"})
        tree.addColumn(QString::fromLatin1(f), QString::fromLatin1(f), -1, 80);
    for (auto _ : state) {
        tree.setDataSet(nullptr, QString(), QString());
        tree.setDataSet(&rows, QStringLiteral("id_Ctg_Goods"), QStringLiteral("id_BaseCtg_Goods"));
    }
    state.counters["nodes"] = static_cast<double>(tree.allNodes().size());
}

} // namespace

// Each floor before its provider: the ratio is taken to it. The run's length goes by the wall clock: a
// provider's work is the server's threads', so this thread's processor time stays near zero and would make
// ten or a hundred runs of a report seem needed.
BENCHMARK(BM_MovGoodsDirect)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_MovGoods)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_WareMovDirect)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_WareMov)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_WareStateDirect)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_WareState)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_TreeFill)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::runWindowBenchmarks(argc, argv, [] {
        Fixture& f = fixture();
        std::printf(
            "%lld warehouse postings in the business\n",
            static_cast<long long>(
                f.db.scalar("SELECT COUNT(*) FROM v_PostWare WHERE id_business = ?", {Business}).toInt()));
        std::fflush(stdout);
    });
}
