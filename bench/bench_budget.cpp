// The plan and fact of a budget whose items 100,000 operations are linked to, in a business of 200,000
// payments: a budget of the trade business over the whole year with an income and an expense base group,
// each with four sections of five items; every second payment is linked to one of the twenty items (the
// others belong to no item and must cost nothing).
//
// BM_BudgetTree: "dsBJTree" of that budget in the budget list's mode over loopback, end to end to the
//   decoded rows of the dataset: request, the sheet (sections, lines, one grouped pass over the linked
//   operations), answer and decoding.
// BM_BudgetTreeDirect, its baseline: the budget's sections and items read, and each item's fact summed
//   straight from SQLite in this process by one hand-written statement grouped by item (the budget's links
//   by budget and item, their live operations in the period, signed by the item's side, in the business
//   currency), without the session or the socket. Each item's fact is checked once against the tree's item
//   row, and the total against its base groups, or the program aborts.
// BM_AccountLines: "dsBJTree" of a second budget of the year whose two lines are accounts (the cash on the
//   income side, the bank on the expense side: about 100,000 of the payments), which read the operations by
//   the accounts' index; BM_AccountLinesDirect, its baseline, the same money by one statement over op_Oper2.
#include "bench/BenchSupport.h"
#include "bench/SeededServer.h"
#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "tests/support/TestServer.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>

using namespace ravel;

namespace {

constexpr int Operations = 200000;
constexpr int Sections = 4; // per side
constexpr int ItemsPerSection = 5;
constexpr qint64 Budget = 1;
constexpr qint64 AccountBudget = 2;

using Fixture = bench::SeededServer;

Fixture& fixture() {
    static Fixture f([](server::Database& db) {
        const qint64 start = DateTime::fromDate(2024, 1, 1).ms;
        db.execute("INSERT INTO BJ_Obj (id_BJ_Obj, id_business, Name, StartDate, StopDate) VALUES (?, 1, "
                   "'Год', ?, ?)",
                   {Budget, start, DateTime::fromDate(2024, 12, 31).ms});
        QVector<qint64> items;
        for (int side = 0; side < 2; ++side) {
            db.execute("INSERT INTO BJ_Tree (id_BJ_Obj, Name, NameKey, isDeb) VALUES (?, ?, ?, ?)",
                       {Budget, side ? "Доходы" : "Расходы", side ? "ДОХОДЫ" : "РАСХОДЫ", side});
            const qint64 base = db.lastInsertId();
            for (int s = 0; s < Sections; ++s) {
                const QString name = QStringLiteral("Раздел %1").arg(s);
                db.execute(
                    "INSERT INTO BJ_Tree (id_BJ_Obj, PID, Name, NameKey, isDeb) VALUES (?, ?, ?, ?, ?)",
                    {Budget, base, name, name.toUpper(), side});
                const qint64 section = db.lastInsertId();
                for (int i = 0; i < ItemsPerSection; ++i) {
                    db.execute("INSERT INTO BJ_Item (id_BJ_Tree, Name, PlanDelta_m4) VALUES (?, ?, ?)",
                               {section, QStringLiteral("Статья %1.%2").arg(s).arg(i), qint64(1000000000)});
                    items.append(db.lastInsertId());
                }
            }
        }
        // A second budget of the same year with the cash on the income side and the bank on the expense side.
        db.execute("INSERT INTO BJ_Obj (id_BJ_Obj, id_business, Name, StartDate, StopDate) VALUES (?, 1, "
                   "'Счета', ?, ?)",
                   {AccountBudget, start, DateTime::fromDate(2024, 12, 31).ms});
        for (int side = 0; side < 2; ++side) {
            db.execute(
                "INSERT INTO BJ_Tree (id_BJ_Obj, Name, NameKey, isDeb) VALUES (?, ?, ?, ?)",
                {AccountBudget, side ? "Поступления" : "Платежи", side ? "ПОСТУПЛЕНИЯ" : "ПЛАТЕЖИ", side});
            db.execute("INSERT INTO BJ_Item (id_BJ_Tree, Name, id_Acc) VALUES (?, ?, ?)",
                       {db.lastInsertId(), side ? "Касса" : "Расчетный счет", side ? 1 : 2});
        }
        server::Statement op = db.prepare(
            "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, Id_CurrencyOper, "
            "PriceOper_m4, RateOper, RateMain, id_Acc, Koeff) VALUES (?, 1, 2, ?, ?, 1, ?, ?, 1, ?, 0)");
        server::Statement rel =
            db.prepare("INSERT INTO BJ_OperRel (id_Oper, id_BJ_Obj, id_BJ_Item) VALUES (?, ?, ?)");
        for (int i = 1; i <= Operations; ++i) {
            bench::insertRow(op, {Value(i), Value(i % 3 != 0), Value(start + qint64(i) * 120000),
                                  Value(qint64(10000) * (1 + i % 97)), Value(i % 5 == 1 ? 1.5 : 1.0),
                                  Value(1 + i % 2)});
            if (i % 2 == 0)
                bench::insertRow(rel, {Value(i), Value(Budget), Value(items[(i / 2) % items.size()])});
        }
    });
    return f;
}

// The items' fact as the tree computes it, summed by one plain statement on a connection of its own.
struct Direct {
    Direct() { db.open(fixture().server.dbPath()); }
    // Each item's fact, by item; the budget's sections and items read as the sheet reads them.
    std::map<qint64, double> facts() {
        std::map<qint64, double> out;
        server::Statement secs = db.prepare(
            "SELECT id_BJ_Tree, PID, Name, isDeb, ExtID, OrdNum FROM BJ_Tree WHERE id_BJ_Obj = ?");
        secs.bindAll({Budget});
        int rows = 0;
        while (secs.step())
            rows += secs.columnText(2).size() > 0;
        server::Statement items = db.prepare(
            "SELECT i.id_BJ_Item, i.id_BJ_Tree, i.Name, i.id_Acc, i.id_ContrAgent, i.PlanIn_m4, i.PlanDelta_m4, "
            "i.PlanCorrect_m4, i.isInState, i.ExtID, i.OrdNum FROM BJ_Item i JOIN BJ_Tree t ON t.id_BJ_Tree = "
            "i.id_BJ_Tree WHERE t.id_BJ_Obj = ?");
        items.bindAll({Budget});
        while (items.step())
            out[items.columnInt(0)] = 0;
        server::Statement fact = db.prepare(
            "SELECT r.id_BJ_Item, TOTAL((CASE WHEN o.OperTypeIn = t.isDeb THEN 1 ELSE -1 END) * "
            "o.PriceOper_m4 / 10000.0 * COALESCE(o.RateOper, 1) / COALESCE(NULLIF(o.RateMain, 0), 1)) "
            "FROM BJ_OperRel r JOIN BJ_Item i ON i.id_BJ_Item = r.id_BJ_Item "
            "JOIN BJ_Tree t ON t.id_BJ_Tree = i.id_BJ_Tree JOIN BJ_Obj j ON j.id_BJ_Obj = r.id_BJ_Obj "
            "JOIN op_Oper2 o ON o.id_Oper = r.id_Oper WHERE r.id_BJ_Obj = ? AND r.NotUse = 0 "
            "AND o.Deleted = 0 AND o.HidedOper = 0 AND o.DateCreate >= j.StartDate "
            "AND o.DateCreate < j.StopDate + 86400000 GROUP BY r.id_BJ_Item");
        fact.bindAll({Budget});
        while (fact.step())
            out[fact.columnInt(0)] = fact.columnDouble(1);
        benchmark::DoNotOptimize(rows);
        return out;
    }
    double total() {
        double t = 0;
        for (const auto& [item, fact] : facts())
            t += fact;
        return t;
    }
    // The money that came into the cash and went out of the bank, as the account lines take it.
    double accounts() {
        return db
            .scalar(
                "SELECT TOTAL(PriceOper_m4 / 10000.0 * COALESCE(RateOper, 1) / COALESCE(NULLIF(RateMain, 0), "
                "1)) FROM op_Oper2 WHERE OperVid = 2 AND Deleted = 0 AND HidedOper = 0 AND id_business = 1 "
                "AND ((id_Acc = 1 AND OperTypeIn = 1) OR (id_Acc = 2 AND OperTypeIn = 0)) AND DateCreate "
                ">= ?1 AND DateCreate < ?2",
                {DateTime::fromDate(2024, 1, 1).ms, DateTime::fromDate(2025, 1, 1).ms})
            .toDouble();
    }
    server::Database db;
};

void openTree(ClientDataSet& ds, qint64 budget = Budget) {
    ds.close();
    ds.setProvider(&fixture().conn, names::provider::dsBJTree);
    ds.setParam("@id_BJ_Obj", Value(budget));
    ds.setParam("@isDeb", Value());
    ds.setParam("@Mode", Value(1));
    ds.setParam("@id_Oper", Value());
    ds.setParam("@DateRep", Value());
    ds.open();
}

// The fact of both base groups as the tree sends it: income counts up, expense down, as the baseline signs.
double treeTotal(qint64 budget = Budget) {
    ClientDataSet ds;
    openTree(ds, budget);
    double total = 0;
    for (ds.first(); !ds.eof(); ds.next())
        if (ds.fieldByName("ALevel")->value().toInt() == 0 && ds.fieldByName("OrderNum")->value().isNull())
            total +=
                ds.fieldByName("S_Pay")->value().toDouble() + ds.fieldByName("S_Off")->value().toDouble();
    return total;
}

void BM_BudgetTree(benchmark::State& state) {
    fixture();
    ClientDataSet ds;
    for (auto _ : state) {
        openTree(ds);
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.counters["rows"] = ds.recordCount();
}

// Each item's fact as the tree sends it, by item.
std::map<qint64, double> treeFacts() {
    ClientDataSet ds;
    openTree(ds);
    std::map<qint64, double> out;
    for (ds.first(); !ds.eof(); ds.next())
        if (const Value item = ds.fieldByName("id_BJ_Item")->value(); !item.isNull())
            out[item.toInt()] =
                ds.fieldByName("S_Pay")->value().toDouble() + ds.fieldByName("S_Off")->value().toDouble();
    return out;
}

void BM_BudgetTreeDirect(benchmark::State& state) {
    Direct d;
    const double tree = treeTotal();
    const double direct = d.total();
    if (qAbs(tree - direct) >= 1e-4) {
        std::fprintf(stderr, "the tree's fact is %.4f, the direct sum %.4f\n", tree, direct);
        std::abort();
    }
    const std::map<qint64, double> shown = treeFacts();
    const std::map<qint64, double> summed = d.facts();
    bool same = shown.size() == summed.size();
    for (auto a = shown.begin(), b = summed.begin(); same && a != shown.end(); ++a, ++b) {
        same = a->first == b->first && qAbs(a->second - b->second) < 1e-4;
        if (!same)
            std::fprintf(stderr, "item %lld: the tree's fact is %.4f, the direct sum's (item %lld) %.4f\n",
                         static_cast<long long>(a->first), a->second, static_cast<long long>(b->first),
                         b->second);
    }
    if (!same || shown.size() != static_cast<size_t>(2 * Sections * ItemsPerSection))
        std::abort();
    for (auto _ : state)
        benchmark::DoNotOptimize(d.facts());
}

void BM_AccountLines(benchmark::State& state) {
    fixture();
    ClientDataSet ds;
    for (auto _ : state) {
        openTree(ds, AccountBudget);
        benchmark::DoNotOptimize(ds.recordCount());
    }
}

void BM_AccountLinesDirect(benchmark::State& state) {
    Direct d;
    const double tree = treeTotal(AccountBudget);
    const double direct = d.accounts();
    if (qAbs(tree - direct) >= 1e-4) {
        std::fprintf(stderr, "the account lines' fact is %.4f, the direct sum %.4f\n", tree, direct);
        std::abort();
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(d.accounts());
}

} // namespace

// The runs' length goes by the wall clock: a tree's work is mostly the server's threads', so this thread's
// processor time stays near zero and would make a hundred runs of it seem needed.
BENCHMARK(BM_BudgetTree)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_BudgetTreeDirect)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_AccountLines)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_AccountLinesDirect)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
