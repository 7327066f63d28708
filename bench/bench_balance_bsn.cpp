// The business balance of one business with about 1,000,000 postings (ArcSeed's mix of about 390,000
// operations: ware operations of one to three lines, payments, transfers, offsets, openings; one in eleven
// in dollars; a dollar rate of mid-2023 the seed adds, so that a closing at the end finds rate gaps).
//
// BM_Balance: "dsBal_v2" of the whole business now (the production form, no closing yet: every posting in
//   the period; sums per currency asked for) on a logged-in connection over loopback: request, the
//   provider's pass over the postings, the tree, encoding, transfer and decoding into a DataPacket.
// BM_BalanceDirect, its floor: the same postings read in this process by the same single streamed SELECT
//   of the stored operations and lines the provider runs, split into postings by the same rules, and
//   summed by object (now and at the period's start), by place and ware, by object and currency and by
//   result article, as the balance sums them; without the sheet's tree, the names, the session or the
//   socket. Checked once against the balance's object rows, and both against one hand-written SQL statement
//   grouping the postings straight from the tables (live, not deleted, no pending revision, up to the
//   moment; each posting signed by its direction and side, in the business currency at its operation's
//   rates and rounded to ten-thousandths), or the program aborts. "x_floor" on BM_Balance is its ratio to
//   the floor (target: within 2x); "x_floor_cpu" the same of processor time, steadier on a busy machine.
// BM_TreeFill: the balance window's tree filled from those decoded rows (its four columns, a node per row
//   under its parent), without painting; "nodes" is how many.
// BM_Closing: the period closing at 31.12.2023 10:00 (one run: it writes the closing and its rate
//   differences), over loopback; "gaps" is how many rate-difference operations it wrote.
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
#include "server/main/archive/BalancePostings.h"
#include "server/main/archive/BalanceSheet.h"
#include "tests/support/TestServer.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>
#include <unordered_map>

using namespace ravel;

namespace {

constexpr qint64 Business = server::DemoSeed::TradeBusinessId;
constexpr int Operations = 390000;
constexpr qint64 Usd = 2;

using Fixture = bench::SeededServer;

Fixture& fixture() {
    static Fixture f([](server::Database& db) {
        bench::ArcSeed::fill(db, Business, Operations);
        db.execute(
            "INSERT INTO Crn_Rate (Id_Currency, DateAssign, Rate, Value, id_User) VALUES (?, ?, 93, 1, 1)",
            {Usd, DateTime::fromDate(2023, 7, 1).ms});
    });
    return f;
}

// The check's statement, not timed: the postings of the stored operations o (and lines w) side by side,
// each side a grouped scan of the business: places, second places, accounts, second accounts, counterparties of ware and service lines, the
// other counterparties. The same rules as the posting view: live rows up to the moment, signed by direction
// and side, in the business currency at the operation's rates, rounded to ten-thousandths per posting.
const char* const DirectSql = R"(
SELECT CASE WHEN o.id_Warehouse IS NOT NULL THEN 'W' ELSE 'M' END, COALESCE(o.id_Warehouse, o.id_Manufact),
       NULL, NULL,
       TOTAL(CAST(ROUND((CASE WHEN o.OperTypeIn = 1 THEN 1 ELSE -1 END)
           * COALESCE(w.AmountOper * w.PriceInv_m4 / 10000.0 * COALESCE(o.RateInv, 1)
                      / COALESCE(NULLIF(o.RateMain, 0), 1), 0) * 10000) AS INTEGER))
FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = o.id_Oper
WHERE o.id_business = :b AND o.Deleted = 0 AND o.HidedOper = 0 AND o.DateCreate <= :t
  AND o.OperVid IN (1, 101) AND (o.id_Warehouse IS NOT NULL OR o.id_Manufact IS NOT NULL)
GROUP BY 1, 2
UNION ALL
SELECT CASE WHEN o.id_Warehouse_Ext IS NOT NULL THEN 'W' ELSE 'M' END,
       COALESCE(o.id_Warehouse_Ext, o.id_Manufact_Ext), NULL, NULL,
       TOTAL(CAST(ROUND((CASE WHEN o.OperTypeIn = 1 THEN -1 ELSE 1 END)
           * COALESCE(w.AmountOper * w.PriceInv_m4 / 10000.0 * COALESCE(o.RateInv, 1)
                      / COALESCE(NULLIF(o.RateMain, 0), 1), 0) * 10000) AS INTEGER))
FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = o.id_Oper
WHERE o.id_business = :b AND o.Deleted = 0 AND o.HidedOper = 0 AND o.DateCreate <= :t
  AND o.OperVid = 1 AND (o.id_Warehouse_Ext IS NOT NULL OR o.id_Manufact_Ext IS NOT NULL)
GROUP BY 1, 2
UNION ALL
SELECT 'A', o.id_Acc, o.Id_CurrencyOper,
       TOTAL(CASE WHEN o.OperVid = -1 THEN 0
                  ELSE (CASE WHEN o.OperTypeIn = 1 THEN 1 ELSE -1 END) * o.PriceOper_m4 END),
       TOTAL(CAST(ROUND((CASE WHEN o.OperTypeIn = 1 THEN 1 ELSE -1 END) * (o.PriceOper_m4 / 10000.0
           * COALESCE(o.RateOper, 1) / COALESCE(NULLIF(o.RateMain, 0), 1)) * 10000) AS INTEGER))
FROM op_Oper2 o
WHERE o.id_business = :b AND o.Deleted = 0 AND o.HidedOper = 0 AND o.DateCreate <= :t
  AND o.OperVid IN (2, 102, -1) AND o.id_Acc IS NOT NULL
GROUP BY 2, 3
UNION ALL
SELECT 'A', o.id_Acc_Ext, COALESCE(o.Id_CurrencySys, o.Id_CurrencyOper),
       TOTAL((CASE WHEN o.OperTypeIn = 1 THEN -1 ELSE 1 END)
           * CASE WHEN o.Id_CurrencySys IS NOT NULL THEN o.SummSys_m4 ELSE o.PriceOper_m4 END),
       TOTAL(CAST(ROUND((CASE WHEN o.OperTypeIn = 1 THEN -1 ELSE 1 END)
           * (CASE WHEN o.Id_CurrencySys IS NOT NULL
           THEN o.SummSys_m4 / 10000.0 * COALESCE(o.RateSys, 1) / COALESCE(NULLIF(o.RateMain, 0), 1)
           ELSE o.PriceOper_m4 / 10000.0 * COALESCE(o.RateOper, 1) / COALESCE(NULLIF(o.RateMain, 0), 1) END)
           * 10000) AS INTEGER))
FROM op_Oper2 o
WHERE o.id_business = :b AND o.Deleted = 0 AND o.HidedOper = 0 AND o.DateCreate <= :t
  AND o.OperVid = 2 AND o.id_Acc_Ext IS NOT NULL
GROUP BY 2, 3
UNION ALL
SELECT 'C', o.id_ContrAgent, COALESCE(o.Id_CurrencySys, o.Id_CurrencyOper),
       TOTAL((CASE WHEN o.OperTypeIn = 1 THEN -1 ELSE 1 END) * CASE WHEN o.Id_CurrencySys IS NOT NULL
           THEN (CASE WHEN w.id_OperWare IS NULL THEN o.SummSys_m4 ELSE w.SummSys_m4 END)
           ELSE (CASE WHEN w.id_OperWare IS NULL THEN o.PriceOper_m4
                      WHEN COALESCE(w.AmountOper, 0) = 0 THEN w.PriceOper_m4
                      ELSE CAST(ROUND(w.AmountOper * w.PriceOper_m4) AS INTEGER) END) END),
       TOTAL(CAST(ROUND((CASE WHEN o.OperTypeIn = 1 THEN -1 ELSE 1 END)
           * (CASE WHEN o.Id_CurrencySys IS NOT NULL
           THEN (CASE WHEN w.id_OperWare IS NULL THEN o.SummSys_m4 ELSE w.SummSys_m4 END) / 10000.0
                * COALESCE(o.RateSys, 1) / COALESCE(NULLIF(o.RateMain, 0), 1)
           ELSE (CASE WHEN w.id_OperWare IS NULL THEN o.PriceOper_m4
                      WHEN COALESCE(w.AmountOper, 0) = 0 THEN w.PriceOper_m4
                      ELSE CAST(ROUND(w.AmountOper * w.PriceOper_m4) AS INTEGER) END) / 10000.0
                * COALESCE(o.RateOper, 1) / COALESCE(NULLIF(o.RateMain, 0), 1) END) * 10000) AS INTEGER))
FROM op_Oper2 o LEFT JOIN op_OperWare w ON w.id_Oper = o.id_Oper
WHERE o.id_business = :b AND o.Deleted = 0 AND o.HidedOper = 0 AND o.DateCreate <= :t
  AND o.OperVid IN (1, 3) AND COALESCE(o.Koeff, 0) = 0 AND o.id_ContrAgent IS NOT NULL
GROUP BY 2, 3
UNION ALL
SELECT 'C', o.id_ContrAgent, CASE WHEN o.OperVid = -1 THEN o.Id_CurrencyOper
                                  ELSE COALESCE(o.Id_CurrencySys, o.Id_CurrencyOper) END,
       TOTAL(CASE WHEN o.OperVid = -1 THEN 0
                  ELSE (CASE WHEN o.OperTypeIn = 1 THEN 1 ELSE -1 END)
                       * (CASE WHEN o.OperVid = 102 THEN 1 ELSE -1 END)
                       * CASE WHEN o.Id_CurrencySys IS NOT NULL THEN o.SummSys_m4 ELSE o.PriceOper_m4 END
             END),
       TOTAL(CAST(ROUND((CASE WHEN o.OperTypeIn = 1 THEN 1 ELSE -1 END)
           * (CASE WHEN o.OperVid IN (102, -1) THEN 1 ELSE -1 END)
           * (CASE WHEN o.Id_CurrencySys IS NOT NULL AND o.OperVid <> -1
                   THEN o.SummSys_m4 / 10000.0 * COALESCE(o.RateSys, 1) / COALESCE(NULLIF(o.RateMain, 0), 1)
                   ELSE o.PriceOper_m4 / 10000.0 * COALESCE(o.RateOper, 1)
                        / COALESCE(NULLIF(o.RateMain, 0), 1)
              END) * 10000) AS INTEGER))
FROM op_Oper2 o
WHERE o.id_business = :b AND o.Deleted = 0 AND o.HidedOper = 0 AND o.DateCreate <= :t
  AND o.id_ContrAgent IS NOT NULL
  AND ((o.OperVid IN (2, 4) AND COALESCE(o.Koeff, 0) = 0 AND o.id_Acc_Ext IS NULL)
       OR (o.OperVid IN (102, -1) AND o.id_Acc IS NULL))
GROUP BY 2, 3)";

using ObjectKey = std::tuple<QString, qint64>; // (kind, object)

struct KeyHash {
    size_t operator()(const std::tuple<int, qint64, qint64>& k) const {
        return std::hash<qint64>()(std::get<1>(k) * 1000003 + std::get<2>(k) * 131 + std::get<0>(k));
    }
};

struct Direct {
    Direct() { db.open(fixture().server.dbPath()); }
    // The business-currency state of every object, summed by the independent statement.
    std::map<ObjectKey, qint64> checkStates() {
        server::Statement st = db.prepare(QString::fromLatin1(DirectSql));
        st.bind(":b", Value(Business));
        st.bind(":t", Value(DateTime::MaxMs));
        std::map<ObjectKey, qint64> out;
        while (st.step())
            out[{st.columnText(0), st.columnInt(1)}] += qRound64(st.columnDouble(4));
        return out;
    }
    // What the balance sums of every posting, in one pass: the state of each object now and at the
    // period's start, of each ware in each place, of each object's money per currency, and each result
    // article's object; the states of the objects as the check wants them.
    using Key = std::tuple<int, qint64, qint64>;
    struct Sums {
        std::unordered_map<Key, std::pair<qint64, qint64>, KeyHash> objects, wares, money;
        std::unordered_map<Key, qint64, KeyHash> results;
    };
    Sums sums() {
        Sums s;
        const qint64 start = server::BalanceSheet::periodStart(db, Business, Value(), Value());
        server::BalancePostings::scan(db, Business, Value(), [&](const server::BalOper& o,
                                                                 const server::BalPosting& p) {
            const bool before = o.date < start;
            auto& f = s.objects[{p.kind, p.obj, 0}];
            f.first += p.bsn_m4;
            if (before)
                f.second += p.bsn_m4;
            if (p.kind == 'W' || p.kind == 'M') {
                auto& w = s.wares[{p.kind, p.obj, p.goods}];
                w.first += p.bsn_m4;
                if (before)
                    w.second += p.bsn_m4;
            }
            if (p.currency != 0) {
                auto& m = s.money[{p.kind, p.obj, p.currency}];
                m.first += p.summ_m4;
                if (!before)
                    m.second += p.summ_m4;
            }
            if (!before)
                s.results[{server::BalancePostings::article(o), p.kind,
                           server::BalancePostings::resultObject(o, p)}] += p.bsn_m4;
        });
        return s;
    }
    std::map<ObjectKey, qint64> states() {
        std::map<ObjectKey, qint64> out;
        for (const auto& [key, f] : sums().objects)
            out[{QString(QChar::fromLatin1(static_cast<char>(std::get<0>(key)))), std::get<1>(key)}] = f.first;
        return out;
    }
    server::Database db;
};

Params balanceParams() {
    Params p;
    setParam(p, QStringLiteral("@id_business"), Value(Business));
    setParam(p, QStringLiteral("@Date"), Value());
    setParam(p, QStringLiteral("@CurRez"), Value(true));
    return p;
}

DataPacket balance() {
    Params p = balanceParams();
    return fixture().conn.openProvider(names::provider::dsBal_v2, p);
}

// The object rows of the state articles, as the floor sums them; a floor over other rows proves nothing.
void mustMatch(const DataPacket& d, const std::map<ObjectKey, qint64>& floor) {
    const auto col = [&](const char* name) { return d.fieldIndex(QString::fromLatin1(name)); };
    const std::pair<const char*, const char*> kinds[] = {
        {"A", "id_Acc"}, {"W", "id_Warehouse"}, {"M", "id_Manufact"}, {"C", "id_ContrAgent"}};
    int compared = 0;
    for (const Row& r : d.rows) {
        const int ord = static_cast<int>(r[col("OrdNum")].toInt());
        if ((ord != 20 && ord != 30 && ord != 40 && ord != 70 && ord != 120) || !r[col("id_Goods")].isNull())
            continue;
        for (const auto& [kind, id] : kinds) {
            if (r[col(id)].isNull())
                continue;
            const auto it = floor.find({QString::fromLatin1(kind), r[col(id)].toInt()});
            const qint64 want = it == floor.end() ? 0 : it->second;
            const qint64 got = qRound64(r[col("OperSummSysCur")].toDouble() * 10000);
            if (got != want) {
                std::fprintf(stderr, "%s %lld: the balance shows %lld, the floor sums %lld\n", kind,
                             static_cast<long long>(r[col(id)].toInt()), static_cast<long long>(got),
                             static_cast<long long>(want));
                std::abort();
            }
            ++compared;
        }
    }
    if (compared < 300) {
        std::fprintf(stderr, "only %d object rows compared\n", compared);
        std::abort();
    }
}

bench::FloorRuns g_floor;

void BM_BalanceDirect(benchmark::State& state) {
    Direct d;
    const DataPacket shown = balance();
    mustMatch(shown, d.checkStates());
    mustMatch(shown, d.states());
    bench::Clock clock;
    for (auto _ : state)
        benchmark::DoNotOptimize(d.sums());
    g_floor.add(state, clock);
}

void BM_Balance(benchmark::State& state) {
    Fixture& f = fixture();
    qsizetype rows = 0;
    bench::Clock clock;
    for (auto _ : state) {
        Params p = balanceParams();
        rows = f.conn.openProvider(names::provider::dsBal_v2, p).rows.size();
    }
    state.counters["rows"] = static_cast<double>(rows);
    g_floor.ratios(state, clock);
}

void BM_TreeFill(benchmark::State& state) {
    ClientDataSet rows;
    rows.setData(balance());
    TreeList tree;
    tree.addColumn(QStringLiteral("Название"), QStringLiteral("RowName"), -1, 259);
    tree.addColumn(QStringLiteral("Сумма"), QStringLiteral("OperSummSysCur"), -1, 91);
    tree.addColumn(QStringLiteral("Пред. значение"), QStringLiteral("OperSummSysCurOLD"), -1, 105);
    tree.addColumn(QStringLiteral("Изменение"), QStringLiteral("Delta"), -1, 89);
    for (auto _ : state) {
        tree.setDataSet(nullptr, QString(), QString());
        tree.setDataSet(&rows, QStringLiteral("ID"), QStringLiteral("id_Rr"));
    }
    state.counters["nodes"] = static_cast<double>(tree.allNodes().size());
}

void BM_Closing(benchmark::State& state) {
    Fixture& f = fixture();
    const qint64 before = f.server.scalar("SELECT COUNT(*) FROM op_Oper2 WHERE OperVid = -1").toInt();
    Params p;
    setParam(p, QStringLiteral("@id_business"), Value(Business));
    setParam(p, QStringLiteral("@Date"), Value(DateTime{DateTime::fromDate(2023, 12, 31, 10).ms}));
    setParam(p, QStringLiteral("@ClosePeriod"), Value(true));
    for (auto _ : state)
        f.conn.openProvider(names::provider::dsBal_v2, p);
    const qint64 gaps = f.server.scalar("SELECT COUNT(*) FROM op_Oper2 WHERE OperVid = -1").toInt() - before;
    state.counters["gaps"] = static_cast<double>(gaps);
    if (gaps == 0)
        bench::fail("the closing wrote no rate differences");
}

} // namespace

// The floor first: the balance's ratio is taken to it. The closing last: it moves the period's start. The
// run's length goes by the wall clock: the balance's work is the server's threads', so this thread's
// processor time stays near zero and would make a hundred runs seem needed.
BENCHMARK(BM_BalanceDirect)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_Balance)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_TreeFill)->Unit(benchmark::kMillisecond);
// A closing takes the rate gaps away: it runs once, whatever the repetitions asked.
BENCHMARK(BM_Closing)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(1);

int main(int argc, char** argv) {
    return bench::runWindowBenchmarks(argc, argv, [] {
        server::Database db;
        db.open(fixture().server.dbPath());
        std::printf("%lld postings in the business\n",
                    static_cast<long long>(
                        db.scalar("SELECT COUNT(*) FROM v_Post WHERE id_business = ?", {Business}).toInt()));
        std::fflush(stdout);
    });
}
