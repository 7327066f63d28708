// The money of an account and a counterparty over a business with 1,000,000 postings: 500,000 payments
// between the two accounts of the trade business and its three counterparties (each posts on its account
// and its counterparty), every tenth a transfer between the accounts instead, every fifth in dollars.
//
// BM_AccSumm: "UN_AccSumm" for the bank account (its business-currency money, 250,000 operations of its own
//   and 25,000 transfers into it) on a logged-in connection over loopback: request, the family's statement,
//   answer.
// BM_AccSummDirect, its baseline: an indexed SUM of the same rows straight from SQLite in this process (the
//   account's own operations by the account index, the transfers by the second-account index), without
//   the posting rules, the rates, the session or the socket, so the ratio is the cost of the rules, the
//   server and the network. The method itself is checked once against the posting view v_PostMoney.
// BM_CASumm: "GetCASumm" for one counterparty in roubles (about 135,000 operations) over loopback.
// BM_CASummDirect, its baseline: an indexed SUM of that counterparty's operations straight from SQLite.
#include "bench/BenchSupport.h"
#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/DemoSeed.h"
#include "tests/support/TestServer.h"

#include <benchmark/benchmark.h>

using namespace ravel;

namespace {

constexpr int Operations = 500000;
constexpr qint64 Bank = 2;
constexpr qint64 Rub = 1;
constexpr qint64 Counterparty = 1;

struct Fixture {
    Fixture() {
        server::Database db;
        db.open(server.dbPath());
        server::DemoSeed::seedCatalogs(db);
        db.exec("BEGIN");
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
        db.exec("COMMIT");
        db.exec("ANALYZE");
        bench::logIn(server, conn);
    }

    test::TestServer server;
    SocketConnection conn{names::MainObject};
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The same rows as the method, plainly summed; a statement of its own connection, as a report would run it.
struct Direct {
    Direct() { db.open(fixture().server.dbPath()); }
    double account(qint64 acc) {
        return db.scalar("SELECT (SELECT TOTAL(PriceOper_m4) FROM op_Oper2 WHERE id_Acc = ?) + "
                         "(SELECT TOTAL(PriceOper_m4) FROM op_Oper2 WHERE id_Acc_Ext = ?)",
                         {acc, acc})
                   .toDouble() /
               10000;
    }
    double counterparty(qint64 ca) {
        return db.scalar("SELECT TOTAL(PriceOper_m4) FROM op_Oper2 WHERE id_ContrAgent = ?", {ca})
                   .toDouble() /
               10000;
    }
    server::Database db;
};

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
        state.SkipWithError("the method disagrees with the posting view");
    for (auto _ : state)
        benchmark::DoNotOptimize(f.conn.call(names::method::UN_AccSumm, {Bank, Value()}).toDouble());
}

void BM_AccSummDirect(benchmark::State& state) {
    Direct d;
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
    for (auto _ : state)
        benchmark::DoNotOptimize(d.counterparty(Counterparty));
}

} // namespace

BENCHMARK(BM_AccSumm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccSummDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CASumm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CASummDirect)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
