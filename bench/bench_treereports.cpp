// The tree reports over about 1,000,000 operation lines in one business: 500,000 operations from January
// 2024 to June 2025 (receipts from and sales to 500 counterparties in 10 groups, moves between 20
// warehouses, openings and write-offs; one to three lines each, one in fifty deleted) over 2,000 wares in
// 40 categories under 10 groups.
//
// BM_CA_WDirect: the floor of "dsCA_W" over the 18 months, in this process: two aggregates in SQL over the
//   same sale lines (kind 1, outgoing, Koeff 0, to a counterparty) through the business's date index: by
//   counterparty and calendar month over the period (count, quantity, revenue, cost), and by counterparty
//   up to the period's end (quantity, first date).
// BM_CA_W: "dsCA_W" on a logged-in connection over loopback, end to end to the decoded rows. Checked once
//   against the floor counterparty by counterparty (all-time and period quantity, each month's revenue and
//   cost), or the program aborts. "x_floor" is its ratio to the floor (target: within 2x), "x_floor_cpu"
//   the same of processor time (the server's thread too).
// BM_WHAvgDirect / BM_WHAvg: the same for "dsWHAvg" over the year 2024 on every warehouse, the floor one
//   aggregate of the warehouse postings (v_PostWare) by ware, each weighted by the days it holds in the
//   period.
//
// 1,000,001 lines (seeded in 47 s). One run on one core of the 8-core build machine beside other builds
// (load 22): the counterparties over 18 months 1.19 s against an SQL floor of 6.1 s (x_floor 0.19, 208
// rows); the average stock over 2024 1.74 s against 8.5 s (x_floor 0.20, 2,050 rows). The providers read
// the lines once in C++ where the aggregates format a month per line or go through the postings view.
#include "bench/ArcSeed.h"
#include "bench/BenchSupport.h"
#include "bench/SeededServer.h"
#include "common/Names.h"
#include "platform/data/DataPacket.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/DemoSeed.h"
#include "server/db/Statement.h"
#include "server/db/Transaction.h"
#include "tests/support/TestServer.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

using namespace ravel;

namespace {

constexpr qint64 Business = server::DemoSeed::TradeBusinessId;
constexpr int Operations = 500000;
constexpr int Warehouses = 20;
constexpr int Counterparties = 500;
constexpr int CaGroups = 10;
constexpr int Groups = 10;
constexpr int Subgroups = 4;
constexpr int Wares = 2000;

QByteArray fillReports(server::Database& db) {
    using server::DemoSeed;
    db.exec(QStringLiteral("PRAGMA cache_size = -262144"));
    server::Transaction tr(db);
    const Value bsn(Business);
    db.execute(bench::seriesOf(Warehouses) +
                   QStringLiteral("INSERT INTO WH_WareHouse (id_business, Name, NameKey, ID_Main) "
                                  "SELECT ?, 'Склад ' || i, 'СКЛАД ' || i, 0 FROM n"),
               {bsn});
    const qint64 wh = db.lastInsertId() - Warehouses + 1;
    db.execute(bench::seriesOf(CaGroups) +
                   QStringLiteral("INSERT INTO Obj_Group (GrpKind, id_business, Name, NameKey) "
                                  "SELECT 5, ?, 'Группа клиентов ' || i, 'ГРУППА КЛИЕНТОВ ' || i FROM n"),
               {bsn});
    const qint64 caGroup = db.lastInsertId() - CaGroups + 1;
    db.execute(bench::seriesOf(Counterparties) +
                   QStringLiteral(
                       "INSERT INTO CA_ContrAgent (id_business, Name, NameKey, Id_Currency, id_CAGroup, "
                       "ID_Main) SELECT ?, 'Контрагент ' || i, 'КОНТРАГЕНТ ' || i, ?, ? + i % ?, 0 FROM n"),
               {bsn, DemoSeed::BaseCurrencyId, caGroup, CaGroups});
    const qint64 ca = db.lastInsertId() - Counterparties + 1;
    const qint64 ware = bench::seedWareTree(db, Business, Groups, Subgroups, Wares);

    const QVector<Row> triggers = bench::dropKeepTriggers(db);
    const qint64 first =
        db.scalar(QStringLiteral("SELECT COALESCE(MAX(id_Oper), 0) + 1 FROM op_Oper2")).toInt();
    const qint64 start = DateTime::fromDate(2024, 1, 1).ms;
    const qint64 step = (DateTime::fromDate(2025, 7, 1).ms - start) / Operations;
    // k = i % 20: 0..7 receipts, 8..15 sales, 16..17 moves to the next warehouse, 18 an opening, 19 a
    // write-off.
    server::Statement op = db.prepare(
        bench::seriesOf(Operations) +
        QStringLiteral(
            "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, id_UserCreator, "
            "Id_CurrencyOper, RateOper, Id_CurrencyInv, RateInv, RateMain, id_Warehouse, id_Warehouse_Ext, "
            "id_ContrAgent, Koeff, CheckDate, Deleted) "
            "SELECT :first + i, :bsn, CASE WHEN k = 18 THEN 101 ELSE 1 END, k < 8 OR k = 18, :start + i * "
            ":step, "
            "  :user, 1, 1, 1, 1, 1, :wh + i % :whs, CASE WHEN k IN (16, 17) THEN :wh + (i + 1) % :whs END, "
            "  CASE WHEN k < 16 THEN :ca + i % :cas END, CASE WHEN k = 19 THEN -1 ELSE 0 END, "
            "  :start + i * :step, i % 50 = 7 "
            "FROM (SELECT i, i % 20 AS k FROM n)"));
    op.bind(":first", Value(first));
    op.bind(":bsn", bsn);
    op.bind(":start", Value(start));
    op.bind(":step", Value(step));
    op.bind(":user", Value(DemoSeed::AdminUserId));
    op.bind(":wh", Value(wh));
    op.bind(":whs", Value(Warehouses));
    op.bind(":ca", Value(ca));
    op.bind(":cas", Value(Counterparties));
    op.exec();
    db.execute(
        QStringLiteral("INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, "
                       "AmountOperBaseMS, PriceOper_m4, PriceInv_m4) "
                       "SELECT o.id_Oper, ?1 + (o.id_Oper * 7 + l.n * 13) % ?2, ?3, 1, 1 + o.id_Oper % 9, "
                       "1 + o.id_Oper % 9, 10000 * (50 + (o.id_Oper + l.n) % 400), 10000 * (30 + "
                       "(o.id_Oper + l.n) % 300) "
                       "FROM op_Oper2 o JOIN (SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3) l "
                       "ON l.n <= 1 + o.id_Oper % 3 WHERE o.id_Oper >= ?4"),
        {ware, Wares, DemoSeed::PieceMeasureId, first});
    for (const Row& t : triggers)
        db.exec(t[1].toString());
    tr.commit();
    db.exec(QStringLiteral("ANALYZE"));
    return QByteArray::number(first);
}

struct Fixture : bench::SeededFile {
    Fixture()
        : SeededFile([](server::Database& db, const QString& path) {
              return bench::ArcSeed::seedCachedFile(
                  db, path, QStringLiteral("treerptseed-%1").arg(Operations),
                  {QStringLiteral("bench/bench_treereports.cpp"), QStringLiteral("bench/ArcSeed.cpp")},
                  QStringLiteral("%1 operations").arg(Operations), fillReports);
          }) {}
};

Fixture& fixture() {
    static std::unique_ptr<Fixture> f = std::make_unique<Fixture>();
    return *f;
}

const qint64 CaFrom = DateTime::fromDate(2024, 1, 1).ms;
const qint64 CaTo = DateTime::fromDate(2025, 6, 30).dayEnd().ms;
const qint64 AvgFrom = DateTime::fromDate(2024, 1, 1).ms;
const qint64 AvgTo = DateTime::fromDate(2024, 12, 31).dayEnd().ms;

DataPacket caW() {
    Params p;
    setParam(p, "@id_business", Value(Business));
    setParam(p, "@DateFrom", Value(DateTime{CaFrom}));
    setParam(p, "@DateTo", Value(DateTime{CaTo}));
    setParam(p, "@OnlyNotZerro", Value(true));
    return fixture().conn.openProvider(names::provider::dsCA_W, p);
}

DataPacket whAvg() {
    Params p;
    setParam(p, "@id_business", Value(Business));
    setParam(p, "@DateFrom", Value(DateTime{AvgFrom}));
    setParam(p, "@DateTo", Value(DateTime{AvgTo}));
    setParam(p, "@ShowNull", Value(false));
    return fixture().conn.openProvider(names::provider::dsWHAvg, p);
}

// A sale line's quantity, revenue and cost in business currency, as the provider counts them.
const char* const SaleFiguresSql =
    "COALESCE(w.AmountOperBaseMS, w.AmountOper * COALESCE(w.RealKoef, 1)) AS q, "
    "(CASE WHEN COALESCE(w.AmountOper, 0) = 0 THEN w.PriceOper_m4 "
    "ELSE CAST(ROUND(w.AmountOper * w.PriceOper_m4) AS INTEGER) END) / 10000.0 * COALESCE(o.RateOper, 1) "
    "/ COALESCE(NULLIF(o.RateMain, 0), 1) AS r, "
    "COALESCE(w.AmountOper * w.PriceInv_m4 / 10000.0 * COALESCE(o.RateInv, 1) "
    "/ COALESCE(NULLIF(o.RateMain, 0), 1), 0) AS c "
    "FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = o.id_Oper "
    "WHERE o.id_business = :b AND o.DateCreate <= :to AND o.HidedOper = 0 AND o.Deleted = 0 "
    "AND o.OperVid = 1 AND o.OperTypeIn = 0 AND COALESCE(o.Koeff, 0) = 0 AND o.id_ContrAgent IS NOT NULL";

struct CaFloor {
    double total = 0;
    double period = 0;
    std::map<int, std::pair<double, double>> months; // month number -> revenue, cost
};

std::map<qint64, CaFloor> directCaW() {
    Fixture& f = fixture();
    std::map<qint64, CaFloor> out;
    server::Statement months = f.db.prepare(
        QStringLiteral("SELECT id_ContrAgent, m, TOTAL(q), TOTAL(r), TOTAL(c) FROM (SELECT o.id_ContrAgent, "
                       "CAST(strftime('%Y', o.DateCreate / 1000, 'unixepoch') AS INTEGER) * 12 + "
                       "CAST(strftime('%m', o.DateCreate / 1000, 'unixepoch') AS INTEGER) AS m, ") +
        QLatin1String(SaleFiguresSql) + QStringLiteral(" AND o.DateCreate >= :from) GROUP BY 1, 2"));
    months.bind(":b", Value(Business));
    months.bind(":from", Value(CaFrom));
    months.bind(":to", Value(CaTo));
    const int firstMonth = 2024 * 12 + 1;
    while (months.step()) {
        CaFloor& c = out[months.columnInt(0)];
        c.period += months.column(2).toDouble();
        c.months[static_cast<int>(months.columnInt(1)) - firstMonth] = {months.column(3).toDouble(),
                                                                        months.column(4).toDouble()};
    }
    server::Statement totals =
        f.db.prepare(QStringLiteral("SELECT o.id_ContrAgent, TOTAL(q), MIN(o.DateCreate) "
                                    "FROM (SELECT o.id_ContrAgent, o.DateCreate, ") +
                     QLatin1String(SaleFiguresSql) + QStringLiteral(") o GROUP BY 1"));
    totals.bind(":b", Value(Business));
    totals.bind(":to", Value(CaTo));
    while (totals.step())
        out[totals.columnInt(0)].total = totals.column(1).toDouble();
    return out;
}

bool rptClose(double a, double b) {
    return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b));
}

[[noreturn]] void rptMismatch(const char* what, qint64 key, double got, double want) {
    std::fprintf(stderr, "%s of %lld: %.6f, the floor %.6f\n", what, static_cast<long long>(key), got, want);
    std::abort();
}

void caMustMatch(const DataPacket& d, const std::map<qint64, CaFloor>& floor) {
    const auto col = [&](const QString& f) { return d.fieldIndex(f); };
    const int caCol = col("id_ContrAgent");
    size_t seen = 0;
    for (const Row& r : d.rows) {
        if (r[caCol].isNull())
            continue;
        ++seen;
        const qint64 key = r[caCol].toInt();
        const auto it = floor.find(key);
        if (it == floor.end())
            rptMismatch("a counterparty", key, 0, 0);
        if (!rptClose(r[col("S_Total")].toDouble(), it->second.total))
            rptMismatch("S_Total", key, r[col("S_Total")].toDouble(), it->second.total);
        if (!rptClose(r[col("S_ByPeriod")].toDouble(), it->second.period))
            rptMismatch("S_ByPeriod", key, r[col("S_ByPeriod")].toDouble(), it->second.period);
        for (int m = 0; m < 18; ++m) {
            const auto month = it->second.months.find(m);
            const double revenue = month == it->second.months.end() ? 0 : month->second.first;
            const double cost = month == it->second.months.end() ? 0 : month->second.second;
            const QString n = QStringLiteral("M%1_").arg(m + 1);
            if (!rptClose(r[col(n + "CRN_OperSum")].toDouble(), revenue))
                rptMismatch("a month's revenue", key, r[col(n + "CRN_OperSum")].toDouble(), revenue);
            if (!rptClose(r[col(n + "InvSumm")].toDouble(), cost))
                rptMismatch("a month's cost", key, r[col(n + "InvSumm")].toDouble(), cost);
        }
    }
    if (seen != floor.size())
        rptMismatch("counterparties", 0, static_cast<double>(seen), static_cast<double>(floor.size()));
}

std::map<qint64, std::pair<double, double>> directWHAvg() {
    Fixture& f = fixture();
    const qint64 lastDay = DateTime{AvgTo}.day();
    const double days = static_cast<double>(lastDay - DateTime{AvgFrom}.day() + 1);
    server::Statement st = f.db.prepare(QStringLiteral(
        "SELECT id_Goods, TOTAL(Qty * wt), TOTAL(SummBsn_m4 / 10000.0 * wt) FROM (SELECT id_Goods, Qty, "
        "SummBsn_m4, CASE WHEN DateCreate < :from THEN 1.0 ELSE (:last - DateCreate / 86400000 + 1) / :days "
        "END "
        "AS wt FROM v_PostWare WHERE id_business = :b AND ObjKind = 'W' AND DateCreate <= :to) GROUP BY "
        "id_Goods"));
    st.bind(":from", Value(AvgFrom));
    st.bind(":to", Value(AvgTo));
    st.bind(":last", Value(lastDay));
    st.bind(":days", Value(days));
    st.bind(":b", Value(Business));
    std::map<qint64, std::pair<double, double>> out;
    while (st.step())
        out[st.columnInt(0)] = {st.column(1).toDouble(), st.column(2).toDouble()};
    return out;
}

void avgMustMatch(const DataPacket& d, const std::map<qint64, std::pair<double, double>>& floor) {
    const int ware = d.fieldIndex("id_Goods"), qty = d.fieldIndex("TotalAmountOld"),
              sum = d.fieldIndex("TotalSumOld");
    size_t seen = 0;
    for (const Row& r : d.rows) {
        if (r[ware].isNull())
            continue;
        ++seen;
        const auto it = floor.find(r[ware].toInt());
        if (it == floor.end())
            rptMismatch("a ware", r[ware].toInt(), 0, 0);
        if (!rptClose(r[qty].toDouble(), it->second.first))
            rptMismatch("TotalAmountOld", it->first, r[qty].toDouble(), it->second.first);
        if (!rptClose(r[sum].toDouble(), it->second.second))
            rptMismatch("TotalSumOld", it->first, r[sum].toDouble(), it->second.second);
    }
    if (seen != floor.size())
        rptMismatch("wares", 0, static_cast<double>(seen), static_cast<double>(floor.size()));
}

struct FloorTimes {
    double wall = 0;
    double cpu = 0;
};
FloorTimes g_floor[2];

void runFloor(benchmark::State& state, int slot, const std::function<void()>& once,
              const std::function<void()>& run) {
    once();
    bench::Clock clock;
    for (auto _ : state)
        run();
    g_floor[slot] = {clock.wallPer(state), clock.cpuPer(state)};
}

void runProvider(benchmark::State& state, int slot, const std::function<qsizetype()>& run) {
    qsizetype rows = 0;
    bench::Clock clock;
    for (auto _ : state)
        rows = run();
    state.counters["rows"] = static_cast<double>(rows);
    if (g_floor[slot].wall > 0) {
        state.counters["x_floor"] = clock.wallPer(state) / g_floor[slot].wall;
        state.counters["x_floor_cpu"] = clock.cpuPer(state) / g_floor[slot].cpu;
    }
}

void BM_CA_WDirect(benchmark::State& state) {
    runFloor(
        state, 0, [] { caMustMatch(caW(), directCaW()); }, [] { benchmark::DoNotOptimize(directCaW()); });
}

void BM_CA_W(benchmark::State& state) {
    runProvider(state, 0, [] { return caW().rows.size(); });
}

void BM_WHAvgDirect(benchmark::State& state) {
    runFloor(
        state, 1, [] { avgMustMatch(whAvg(), directWHAvg()); },
        [] { benchmark::DoNotOptimize(directWHAvg()); });
}

void BM_WHAvg(benchmark::State& state) {
    runProvider(state, 1, [] { return whAvg().rows.size(); });
}

} // namespace

// Each floor before its provider: the ratio is taken to it.
BENCHMARK(BM_CA_WDirect)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_CA_W)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WHAvgDirect)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WHAvg)->Unit(benchmark::kMillisecond)->MinTime(2);

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        Fixture& f = fixture();
        std::printf(
            "%lld operation lines in the business\n",
            static_cast<long long>(f.db.scalar("SELECT COUNT(*) FROM op_OperWare w JOIN op_Oper2 o ON "
                                               "o.id_Oper = w.id_Oper WHERE o.id_business = ?",
                                               {Business})
                                       .toInt()));
        std::fflush(stdout);
    });
}
