// A production order of 1,000 raw-material lines and 100 time lines, opened, costed and saved the way its
// window does, each beside its floor.
//
// BM_OrderOpen: the order model's load on loopback against an in-process server: the two costing models
//   made (markup, manufactures, lines and hour prices asked for each), the record, the time and the
//   material lines read and decoded, the fact model filled from the record.
// BM_OrderOpenFloor, its baseline: the costing setup's statements (the markup's tariff, each section's
//   manufactures, its line and hour price) and the three providers' own statements (the record's, the time
//   lines', the order's number and the material lines' with the fact lines they compute) run straight in
//   SQLite on a connection of this process, the lists into reserved typed columns, texts pooled as the
//   dataset pools them; no session, rights, encoding, socket or calculated fields.
// BM_OrderSave: every material line's plan changed (outside the timing), then the model's save: the record
//   and the changed lists (the material lines; no time line changed) as one request, in one server
//   transaction.
// BM_OrderSaveFloor, its baseline: the same record and 1,000 material rows updated straight in SQLite in
//   one transaction, each material row only while it is under its order and holds the value read (the
//   stale-row check the save makes in its UPDATE; added 2026-12-16). The save sends no time line (none
//   changed), so the floor updates none either (until 2026-12-16 evening it updated all 100).
// BM_Costing/N: the fact and the preliminary costing of the model alone over N in-memory lines: linear in N.
// Targets: open and save within 2x of their floors; the costing linear in the lines.
//
// Two runs on one core of the 8-core build machine beside other builds (load 8-14): open 4.0-5.1 ms (1.4-2.3
// ms of processor time, the server's thread too) against a floor of 1.2-1.4 ms; save 24-30 ms (8-11 ms of
// processor time) against 0.8 ms: the change packets update and check each of the 1,100 rows apart, which the
// floor's plain updates do not; the save misses its target. The costing 14-15 us per 1,000 lines, 1.7 ms per
// 100,000 (O(N), RMS 2-3 %).
// 2026-12-16, three runs beside other builds (load 22-26), processor time of the save (cpu_ms, the server's
// thread too): before requests were read straight from their bytes, answers left out the rows stored as sent
// and a packet's values were converted only when asked for, 50-54 ms against a floor of 1.7-2.0 ms (25-30x);
// after, 18-19 ms against 0.9-1.2 ms (16-21x). Still far from 2x: each of the 1,100 rows is still sent old
// and new, decoded, checked and updated apart, and the keyed packets are digested and their answers stored.
// 2026-12-16 later, three runs on one core beside other builds (load 10-11), cpu_ms: before an update went
// as its new row and the old cells that differ, its unchanged cells were taken from the row as read, the
// server kept no converted rows and the keyed packet was digested from the bytes it came in, 11.9-33.0 ms
// against 0.85-1.61 ms (13.5-32.6x); after, 13.1-22.4 ms against 1.57-1.93 ms (6.8-13.4x; the floor now
// checks its rows as the save does). Still far from 2x: every row still travels and is decoded whole as
// values, checked and updated by its own statement run, on a TLS socket.
// 2026-12-16, afternoon: the first repetition of five iterations carries the process's warm-up (a first
// save prepares its statements) and swung a single run by 2x, so each side is now the median of nine
// repetitions (--benchmark_repetitions=9), three runs on one core (taskset -c 5) beside other builds (load
// 11-12), cpu_ms. Before an update left its unchanged read-only cells (names, the server's figures) at the
// client as undefined, the dataset stopped copying them into its delta, the masks went on the stack, the
// server walked only the fields a packet carries and bound a whole-number key and parent as sent, and the
// model read its lines by positions found once: save 4.72-5.15 ms against 0.98-1.03 ms (4.8-5.0x); after,
// 3.45-3.85 ms against 1.00-1.03 ms (3.5-3.8x). Open (cpu_ms added the same day): 3.69-4.09 ms against
// 1.02-1.20 ms (3.4-3.6x). Later, after the costing setup's dozen calls went as one batch and a stored
// order's save as one request (begin, record, lines, commit), load 13-14, core 1, three runs: save before
// 4.97-5.63 ms against 0.93-1.04 ms (4.9-6.0x), after 3.10-3.57 ms against 0.85-0.91 ms (3.5-3.9x); open
// before 3.35-3.71 ms (wall, its processor time then unrecorded) against 1.03-1.06 ms (3.2-3.5x), after
// 2.97-3.04 ms against 0.99-1.08 ms (2.8-3.0x). The open's provider query computes the order's fact lines,
// which the floor's plain reads do not, and the model's calculated fields are set field by field on every
// row. Still short of 2x: every changed row is still a RowChange of whole Value rows on both sides (the
// delta, the decode, the answer's echo check, the merge and the frees each touch every cell), and the
// statement runs per row.
// 2026-12-16 evening: the open's floor now runs the providers' own statements (the material lines' one
// computes the order's fact lines, which the old floor's plain reads left out) into typed columns, and the
// save's floor no longer updates the 100 time lines the save never sends; figures before this are against
// the old floors. Then the order lines' calculation found its fields once per row and wrote durations
// without a formatted print; a changed row's log kept only the cells its edits changed (no whole row
// copied, compared and freed per change); a change's old and new cells were made in one pass; the writer
// read the change flags straight. Open, three runs on core 5 beside other builds (load 8-12, medians of
// nine repetitions, cpu_ms): 2.88-4.81 ms against 1.46-2.62 ms (1.8-2.0x). Six pairs of runs on core 0
// (load 10-11, medians of nine repetitions, the builds before and after the log change alternating): save
// before 4.85-6.82 ms against 1.42-1.65 ms (3.4-4.1x), after 5.14-5.96 ms against 1.57-1.71 ms
// (3.1-3.5x); open 5.48-5.99 ms against 2.52-2.94 ms (1.9-2.3x: under such load the client's and the
// server's threads sharing one core cost more than the floor's one thread). The save still misses 2x:
// each changed row is still two rows of Values made, encoded, decoded and freed on each side and the
// answer merged; what is left is spread over those steps (the delta about a sixth, the server's decode a
// fifth, its statements a quarter).
// Later the same evening the open's floor also ran the costing setup's statements the open asks for (the
// markup's tariff, five manufactures, four lines with their hour prices), which it had left out. Three
// runs on core 0 beside other builds (load 11), medians of nine repetitions, cpu_ms: open 3.05-3.60 ms
// against 1.59-1.87 ms (1.8-1.9x); save 3.03-3.47 ms against 0.87-0.97 ms (3.1-3.7x).
#include "bench/BenchSupport.h"
#include "common/Names.h"
#include "costing/orders/model/CostCalc.h"
#include "costing/orders/model/InvOrderModel.h"
#include "costing/orders/model/TInvObj.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/DemoSeed.h"
#include "server/db/Statement.h"
#include "server/main/costing/InvFamily.h"
#include "server/main/costing/InvLines.h"
#include "tests/support/TestServer.h"

#include <benchmark/benchmark.h>

using namespace ravel;

namespace {

constexpr int RawLines = 1000;
constexpr int TimeLines = 100;

struct CostingFixture {
    CostingFixture() {
        server::Database db;
        db.open(server.dbPath());
        server::DemoSeed::seedCosting(db);
        db.exec("BEGIN IMMEDIATE");
        db.execute(
            "INSERT INTO Inv_Project (id_business, PrjNum, PrjDate, Name, Amount1) VALUES (24, 90001, ?, "
            "'Заказ', 1000)",
            {DateTime::fromDate(2024, 5, 2).ms});
        order = db.lastInsertId();
        const QVector<Row> wares =
            db.query("SELECT id_Goods, id_Measure FROM PL_Goods WHERE id_business = 24");
        const QVector<Row> sections = db.query("SELECT id_Manufact FROM Inv_MN ORDER BY Code");
        server::Statement w =
            db.prepare("INSERT INTO Inv_Ware (id_Project, id_Goods, id_Measure, id_Manufact, "
                       "AmountPlan, PricePlan_m4) VALUES (?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < RawLines; ++i) {
            const Row& ware = wares[i % wares.size()];
            bench::insertRow(w, {order, ware[0], ware[1], sections[i % sections.size()][0], 1.0 + i % 13,
                                 qint64(10000 * (5 + i % 17))});
        }
        const QVector<Row> kinds = db.query("SELECT id_TimeDict, id_Lines, ExtID FROM Inv_TimeDict");
        server::Statement t =
            db.prepare("INSERT INTO Inv_TimeItem (id_Project, id_TimeDict, id_Lines, ExtID, "
                       "ValPlan, Val) VALUES (?, ?, ?, ?, ?, ?)");
        const qint64 epoch = DateTime::fromOle(0).ms;
        for (int i = 0; i < TimeLines; ++i) {
            const Row& kind = kinds[i % kinds.size()];
            bench::insertRow(t, {order, i < kinds.size() ? kind[0] : Value(), kind[1], kind[2],
                                 epoch + 3600000 * (1 + i % 5), epoch + 1800000 * (1 + i % 7)});
        }
        db.exec("COMMIT");
        bench::logIn(server, conn);
    }

    test::TestServer server;
    SocketConnection conn{names::MainObject};
    qint64 order = 0;
};

CostingFixture& fixture() {
    static CostingFixture f;
    return f;
}

void BM_OrderOpen(benchmark::State& state) {
    CostingFixture& f = fixture();
    const bench::Clock clock;
    for (auto _ : state) {
        InvOrderModel m(f.conn);
        m.load(f.order, false);
        if (m.wares().recordCount() != RawLines || m.times().recordCount() != TimeLines + 0)
            state.SkipWithError("rows missing");
    }
    state.SetItemsProcessed(state.iterations() * (RawLines + TimeLines));
    state.counters["cpu_ms"] = clock.cpuPer(state) * 1000.0;
}

void BM_OrderOpenFloor(benchmark::State& state) {
    CostingFixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    const server::InvLines::Read record = server::InvFamily::orderRead();
    const server::InvLines::Read times = server::InvLines::timeRead();
    const server::InvLines::Read wares = server::InvLines::materialRead();
    const Value user(server::DemoSeed::AdminUserId);
    const QString tariff = server::InvFamily::tariffSql();
    const QString manufacture = server::InvFamily::manufactureSql();
    const QString sectionLine = server::InvFamily::sectionLineSql();
    const bench::Clock clock;
    for (auto _ : state) {
        // The costing models' setup as the open asks it: the markup, each section's manufactures and its
        // line with the hour price.
        qsizetype setup =
            db.scalar(tariff, {names::id::CostingBusiness, costing::MarkupTariff}).isNull() ? 0 : 1;
        for (int i = 0; i < TInvObj::SectionCount; ++i) {
            for (const int code : costing::ManufactureCodes[i])
                if (code != 0)
                    setup += db.scalar(manufacture, {code}).isNull() ? 0 : 1;
            setup += db.query(sectionLine, {i + 1, costing::LineVariant}).size();
        }
        server::Statement r = db.prepare(record.sql);
        r.bind(":id_Project", Value(f.order));
        r.bind(":session_user", user);
        const bench::PlainTable orderRow = bench::readPlain(r, record.fields, 1, record.version);
        server::Statement t = db.prepare(times.sql);
        t.bind(":id_Project", Value(f.order));
        t.bind(":session_user", user);
        const bench::PlainTable timeRows = bench::readPlain(t, times.fields, TimeLines);
        // The number the fact lines are found by, then the lines with their fact.
        const Value number = db.scalar(
            QStringLiteral("SELECT PrjNum FROM Inv_Project WHERE id_Project = ? AND id_business = ?"),
            {f.order, names::id::CostingBusiness});
        server::Statement w = db.prepare(wares.sql);
        w.bindAll({Value(QString::number(number.toInt())), user, Value(f.order)});
        const bench::PlainTable wareRows = bench::readPlain(w, wares.fields, RawLines);
        if (orderRow.rowCount() + timeRows.rowCount() + wareRows.rowCount() != 1 + TimeLines + RawLines ||
            setup != 1 + 5 + TInvObj::SectionCount)
            state.SkipWithError("rows missing");
    }
    state.SetItemsProcessed(state.iterations() * (RawLines + TimeLines));
    state.counters["cpu_ms"] = clock.cpuPer(state) * 1000.0;
}

void BM_OrderSave(benchmark::State& state) {
    CostingFixture& f = fixture();
    int round = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        InvOrderModel m(f.conn);
        m.load(f.order, false);
        ++round;
        for (m.wares().first(); !m.wares().eof(); m.wares().next()) {
            m.wares().edit();
            m.wares().fieldByName(QStringLiteral("AmountPlan"))->setValue(Value(double(round % 9 + 1)));
            m.wares().post();
        }
        state.ResumeTiming();
        const double cpuStart = bench::Clock::processSeconds();
        if (!m.save(false, false))
            state.SkipWithError("not saved");
        cpu += bench::Clock::processSeconds() - cpuStart;
    }
    state.SetItemsProcessed(state.iterations() * (RawLines + TimeLines));
    state.counters["cpu_ms"] = cpu * 1000.0 / static_cast<double>(state.iterations());
}

void BM_OrderSaveFloor(benchmark::State& state) {
    CostingFixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    int round = 0;
    const bench::Clock clock;
    for (auto _ : state) {
        ++round;
        db.exec("BEGIN IMMEDIATE");
        db.execute("UPDATE Inv_Project SET Amount2 = ?, ver = ver + 1 WHERE id_Project = ?",
                   {double(round), f.order});
        // Each row still under its order and still holding the value read, as the save checks.
        server::Statement w = db.prepare("UPDATE Inv_Ware SET AmountPlan = ? WHERE id_Inv_Ware = ? AND "
                                         "id_Project = ? AND AmountPlan IS ?");
        for (const Row& r :
             db.query("SELECT id_Inv_Ware, AmountPlan FROM Inv_Ware WHERE id_Project = ?", {f.order})) {
            w.bindAll({double(round % 9 + 1), r[0], f.order, r[1]});
            if (w.exec() != 1)
                state.SkipWithError("row changed");
        }
        db.exec("COMMIT");
    }
    state.SetItemsProcessed(state.iterations() * (RawLines + TimeLines));
    state.counters["cpu_ms"] = clock.cpuPer(state) * 1000.0;
}

void BM_Costing(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    QVector<CostTimeLine> times;
    QVector<CostRawLine> raws;
    QVector<CostOperRow> opers;
    for (int i = 0; i < n / 10; ++i)
        times.append({100 + i % 4, i % 3, 1.0 + i % 5, 0.5 + i % 7});
    for (int i = 0; i < n; ++i)
        raws.append({31 + i % 4, i % 50 == 0, 1.0 + i % 13, 5.0 + i % 17, 1.0 + i % 11, 10.0 + i % 19});
    opers = {{11, 32, 1000, QStringLiteral("Пленка с печатью")},
             {-1, 0, 940, QStringLiteral("Готовая продукция")}};
    const std::array<SectionLine, 4> lines{SectionLine{100.0, 300.0}, SectionLine{101.0, 1200.0},
                                           SectionLine{102.0, 800.0}, SectionLine{103.0, 500.0}};
    for (auto _ : state) {
        TInvObj fact;
        TInvObj plan;
        for (int s = 0; s < 4; ++s) {
            fact.sections[s].mnId = plan.sections[s].mnId = 31 + s;
            fact.sections[s].lineId = plan.sections[s].lineId = 100 + s;
        }
        costcalc::computeFact(fact, times, raws, opers, {150.0, 0.02, 0.015});
        costcalc::refreshPlateCosts(fact, raws);
        costcalc::computePreliminary(plan, lines, times, raws);
        benchmark::DoNotOptimize(costcalc::factRows(fact));
        benchmark::DoNotOptimize(costcalc::preliminaryRows(plan, 1000.0));
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_OrderOpen)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OrderOpenFloor)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OrderSave)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OrderSaveFloor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Costing)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
