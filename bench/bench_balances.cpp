// The money of an account and a counterparty over a business with 1,000,000 postings: 500,000 payments
// between the two accounts of the trade business and its three counterparties (each posts on its account
// and its counterparty), every tenth a transfer between the accounts instead, every fifth in dollars.
//
// BM_AccSumm: "UN_AccSumm" for the bank account (its business-currency money, 250,000 operations of its own
//   and 25,000 transfers into it) on a logged-in connection over loopback: request, the family's statement,
//   answer.
// BM_AccSummDirect, its baseline: the same figure summed straight from SQLite in this process by one
//   hand-written statement (the account's own payments, openings and rate differences by the account
//   index, the transfers into it by the second-account index; live rows up to the moment, signed by
//   direction, each in the business currency at its rates and rounded to ten-thousandths), without the
//   session or the socket, so the ratio is the cost of the server and the network. The method itself is
//   checked once against the posting view v_PostMoney.
// BM_CASumm: "GetCASumm" for one counterparty in roubles (about 135,000 operations) over loopback.
// BM_CASummDirect, its baseline: what the business owes that counterparty in roubles summed straight from
//   SQLite in one pass over its operations (its live ware lines, payments and offsets that are no
//   transfer, its openings, signed by direction, in the settlement currency).
// Each baseline is checked once to give the method's figure, or the program aborts.
#include "bench/BenchSupport.h"
#include "bench/SeededServer.h"
#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/TestServer.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

using namespace ravel;

namespace {

constexpr int Operations = 500000;
constexpr qint64 Bank = 2;
constexpr qint64 Rub = 1;
constexpr qint64 Counterparty = 1;

using Fixture = bench::SeededServer;

Fixture& fixture() {
    static Fixture f([](server::Database& db) {
        server::Statement op = db.prepare(
            "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, Id_CurrencyOper, "
            "PriceOper_m4, RateOper, RateMain, id_Acc, id_Acc_Ext, id_Repr, id_ContrAgent, Koeff) "
            "VALUES (?, 1, 2, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, 0)");
        const qint64 start = DateTime::fromDate(2020, 1, 1).ms;
        for (int i = 1; i <= Operations; ++i) {
            const bool transfer = i % 10 == 0;
            const bool dollars = i % 5 == 1;
            const qint64 acc = 1 + i % 2;
            const qint64 ca = 1 + i % 3;
            bench::insertRow(op,
                             {Value(i), Value(i % 3 != 0), Value(start + qint64(i) * 60000),
                              Value(dollars ? 2 : Rub), Value(qint64(10000) * (1 + i % 97)),
                              Value(dollars ? 91.0 : 1.0), Value(acc), transfer ? Value(3 - acc) : Value(),
                              transfer ? Value() : Value(ca), transfer ? Value() : Value(ca)});
        }
    });
    return f;
}

// The same figures as the methods, summed by plain statements; a connection of its own, as a report would
// run them. Money in ten-thousandths as the methods keep it; no moment: every live row.
struct Direct {
    Direct() { db.open(fixture().server.dbPath()); }
    double account(qint64 acc) {
        return static_cast<double>(qRound64(
                   db.scalar(
                         "SELECT (SELECT TOTAL(CAST(ROUND((CASE WHEN OperTypeIn = 1 THEN 1 ELSE -1 END) * "
                         "PriceOper_m4 * COALESCE(RateOper, 1) / COALESCE(NULLIF(RateMain, 0), 1)) AS "
                         "INTEGER)) FROM op_Oper2 WHERE id_Acc = ?1 AND OperVid IN (2, 102, -1) AND "
                         "Deleted = 0 AND HidedOper = 0 AND (?2 IS NULL OR DateCreate <= ?2)) + "
                         "(SELECT TOTAL(CAST(ROUND((CASE WHEN OperTypeIn = 1 THEN -1 ELSE 1 END) * "
                         "(CASE WHEN Id_CurrencySys IS NOT NULL THEN SummSys_m4 * COALESCE(RateSys, 1) "
                         "ELSE PriceOper_m4 * COALESCE(RateOper, 1) END) / "
                         "COALESCE(NULLIF(RateMain, 0), 1)) AS INTEGER)) FROM op_Oper2 WHERE id_Acc_Ext = "
                         "?1 AND OperVid = 2 AND Deleted = 0 AND HidedOper = 0 AND (?2 IS NULL OR "
                         "DateCreate <= ?2))",
                         {acc, Value()})
                       .toDouble())) /
               10000;
    }
    double counterparty(qint64 currency, qint64 ca) {
        return static_cast<double>(qRound64(
                   db.scalar(
                         "SELECT TOTAL((CASE WHEN o.OperTypeIn = 1 THEN 1 ELSE -1 END) * CASE "
                         "WHEN o.OperVid IN (1, 3) AND COALESCE(o.Koeff, 0) = 0 THEN "
                         "(CASE WHEN o.Id_CurrencySys IS NOT NULL THEN CASE WHEN w.id_OperWare IS NULL THEN "
                         "o.SummSys_m4 ELSE w.SummSys_m4 END "
                         "WHEN w.id_OperWare IS NULL THEN o.PriceOper_m4 WHEN COALESCE(w.AmountOper, 0) = 0 "
                         "THEN w.PriceOper_m4 ELSE CAST(ROUND(w.AmountOper * w.PriceOper_m4) AS INTEGER) "
                         "END) "
                         "WHEN o.OperVid IN (2, 4) AND COALESCE(o.Koeff, 0) = 0 AND o.id_Acc_Ext IS NULL "
                         "THEN "
                         "(CASE WHEN o.Id_CurrencySys IS NOT NULL THEN o.SummSys_m4 ELSE o.PriceOper_m4 END) "
                         "WHEN o.OperVid = 102 AND o.id_Acc IS NULL THEN "
                         "-(CASE WHEN o.Id_CurrencySys IS NOT NULL THEN o.SummSys_m4 ELSE o.PriceOper_m4 "
                         "END) "
                         "ELSE 0 END) FROM op_Oper2 o LEFT JOIN op_OperWare w ON o.OperVid IN (1, 3) AND "
                         "w.id_Oper = o.id_Oper WHERE o.id_ContrAgent = ?2 AND "
                         "COALESCE(o.Id_CurrencySys, o.Id_CurrencyOper) = ?1 AND o.Deleted = 0 AND "
                         "o.HidedOper = 0",
                         {currency, ca})
                       .toDouble())) /
               10000;
    }
    server::Database db;
};

// A baseline that sums other rows than its method proves nothing.
void mustMatch(double method, double direct, const char* what) {
    if (qAbs(method - direct) >= 1e-6) {
        std::fprintf(stderr, "%s: the method answers %.4f, the direct sum %.4f\n", what, method, direct);
        std::abort();
    }
}

// The method answers what the posting view of the data model holds for the bank's roubles.
bool checkedOnce() {
    static const bool ok = [] {
        Fixture& f = fixture();
        server::Database db;
        db.open(f.server.dbPath());
        db.exec("BEGIN");
        const double viaRules = db.scalar("SELECT TOTAL(Summ_m4) FROM v_PostMoney WHERE ObjKind = 'A' AND "
                                          "ObjId = ? AND Id_Currency = 1",
                                          {Bank})
                                    .toDouble() /
                                10000;
        db.exec("ROLLBACK");
        return qAbs(f.conn.call(names::method::UN_AccSummByCur, {Bank, Value(), Rub}).toDouble() - viaRules) <
               1e-6;
    }();
    return ok;
}

void BM_AccSumm(benchmark::State& state) {
    Fixture& f = fixture();
    if (!checkedOnce())
        bench::fail("the method disagrees with the posting view");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.conn.call(names::method::UN_AccSumm, {Bank, Value()}).toDouble());
}

void BM_AccSummDirect(benchmark::State& state) {
    Direct d;
    mustMatch(fixture().conn.call(names::method::UN_AccSumm, {Bank, Value()}).toDouble(), d.account(Bank),
              "the account");
    for (auto _ : state)
        benchmark::DoNotOptimize(d.account(Bank));
}

void BM_CASumm(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.conn.call(names::method::GetCASumm, {Rub, Counterparty}).toDouble());
}

void BM_CASummDirect(benchmark::State& state) {
    Direct d;
    mustMatch(fixture().conn.call(names::method::GetCASumm, {Rub, Counterparty}).toDouble(),
              d.counterparty(Rub, Counterparty), "the counterparty");
    for (auto _ : state)
        benchmark::DoNotOptimize(d.counterparty(Rub, Counterparty));
}

} // namespace

// The runs' length goes by the wall clock: a method's work is the server's threads', so this thread's
// processor time stays near zero and would make ten or a hundred calls seem needed.
BENCHMARK(BM_AccSumm)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_AccSummDirect)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_CASumm)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_CASummDirect)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
