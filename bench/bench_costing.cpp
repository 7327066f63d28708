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
//   and the changed lists (the material lines; no time line changed) as one request (begin, the record, the
//   lines, commit), in one server transaction.
// BM_OrderSaveFloor, its baseline: the same 1,000 material rows updated straight in SQLite in one
//   transaction (the order's record is unchanged and its save writes none of it), each material row only
//   while it is under its order and holds the value read (the stale-row check the save makes in its
//   UPDATE); no time line, as the save sends none. Its commits leave the log's checkpoint to a thread, as
//   the server's do. Checked once per run: it leaves the lines'
//   amounts and the order's version as the model's save leaves them, or the program aborts.
// BM_Costing/N: the fact and the preliminary costing of the model alone over N in-memory lines: linear in N.
// Targets: open and save within 2x of their floors; the costing linear in the lines.
//
// Figures: cpu_ms (processor time per iteration, the server's threads too; of the save's, client_ms is
// the client thread's), on one core of the 8-core build
// machine beside other builds, so a side is compared only with its floor in the same run; from 2026-12-16
// afternoon medians of nine repetitions (the first carries the process's warm-up).
// 2026-12-15: open 1.4-2.3 ms against 1.2-1.4 ms; save 8-11 ms against 0.8 ms: every row went whole, old and
//   new, and was decoded, checked and updated apart. Costing 14-15 us per 1,000 lines, 1.7 ms per 100,000.
// 2026-12-16, by the evening: requests read straight from their bytes; answers leaving out what the client
//   sent; an update sent as its new row and the old cells that differ, unchanged read-only cells left at the
//   client; the costing setup as one batch and a stored order's save as one request; a changed row's log
//   keeping only its changed cells. The floors then ran the providers' and the setup's own statements (open)
//   and the save's stale check without the time lines it never sends (save). Core 0, load 11: open 3.05-3.60
//   ms against 1.59-1.87 ms (1.8-1.9x); save 3.03-3.47 ms against 0.87-0.97 ms (3.1-3.7x).
// 2026-12-16, late: an update to a provider marking its rows' parent travels as its key, parent and changed
//   cells (wire kind 4), made from the change log and read by the server without rows of values, its
//   unchanged cells read from the stored row only when a hook asks, answered by an empty row when stored as
//   sent; the dataset keeps its cells as read in one list; a change made in place in its packet. Three pairs
//   of runs on core 3 (load 8), alternating with the build before: save before 3.00-3.16 ms against
//   0.83-0.93 ms (3.2-3.7x), after 1.81-2.10 ms against 0.86-0.98 ms (2.1x). Three pairs on core 1 beside
//   the test suite (load 8-10): save before 3.68-4.49 ms against 0.89-1.44 ms (2.6-5.0x), after 2.24-2.98
//   ms against 0.95-1.22 ms (2.1-3.1x); open before 3.76-4.48 ms against 1.76-2.06 ms (2.1-2.4x), after
//   3.48-4.78 ms against 1.66-2.05 ms (2.1-2.5x). The save is at about 2x, not clearly within it: beside its
//   floor's statements are left the client's delta, merge and TLS socket, the server's hooks and value
//   conversions per row, and the client's and server's threads sharing one core.
// 2026-12-16, night: a value copied, moved and freed as one word unless it holds a text; row changes no
//   longer zeroed whole when made; the wire reader's checks inlined; the row writer's cells emptied from the
//   end, fields named by literals found by address, numbers of their field's kind taken as sent, an owner
//   checked once; the client's stamp written only where missing and its log searched once per row.
//   Before, on quiet cores 5 and 6: save 1.55-1.60 ms against 0.74-0.76 ms (2.08-2.12x), open 2.65 ms
//   against 1.42-1.43 ms (1.85x). After, three runs on quiet core 3: save 1.40 ms (the client thread's
//   0.28-0.29 of it) against 0.79-0.80 ms (1.75-1.76x); open 2.72-2.75 ms against 1.51-1.54 ms (1.79-1.80x).
//   Later, the same code on the same core with the host busier: save 1.50-1.60 ms against 0.82-0.87 ms
//   (1.8-1.9x); the ratio moves with the host's load, so a side is read only beside its floor of the run.
//   Left of the save beside its floor's statements: about 0.45 ms of the server's decoding, row hooks,
//   conversions and socket, 0.28 ms of the client's delta, encoding and merge.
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
    double client = 0;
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
        const double clientStart = bench::Clock::threadSeconds();
        if (!m.save(false, false))
            state.SkipWithError("not saved");
        client += bench::Clock::threadSeconds() - clientStart;
        cpu += bench::Clock::processSeconds() - cpuStart;
    }
    state.SetItemsProcessed(state.iterations() * (RawLines + TimeLines));
    state.counters["cpu_ms"] = cpu * 1000.0 / static_cast<double>(state.iterations());
    state.counters["client_ms"] = client * 1000.0 / static_cast<double>(state.iterations());
}

// The floor's save: the plan amounts of the order's lines, each row still under its order and still
// holding the value read, as the save checks (the order's own record is unchanged, so the save sends none
// of it); false when a row changed.
bool saveFloor(server::Database& db, qint64 order, int round) {
    bool same = true;
    db.exec("BEGIN IMMEDIATE");
    server::Statement w = db.prepare("UPDATE Inv_Ware SET AmountPlan = ? WHERE id_Inv_Ware = ? AND "
                                     "id_Project = ? AND AmountPlan IS ?");
    for (const Row& r : db.query("SELECT id_Inv_Ware, AmountPlan FROM Inv_Ware WHERE id_Project = ?", {order})) {
        w.bindAll({double(round % 9 + 1), r[0], order, r[1]});
        same = w.exec() == 1 && same;
    }
    db.exec("COMMIT");
    return same;
}

// What a save of the plan amounts leaves: the lines' amounts, and how far the order's version moved.
QStringList savedOrder(server::Database& db, qint64 order, qint64 verBefore) {
    return bench::rowsOf(db, "SELECT id_Inv_Ware, AmountPlan FROM Inv_Ware WHERE id_Project = ? ORDER BY 1",
                         {order}) +
           bench::rowsOf(db, "SELECT ver - ? FROM Inv_Project WHERE id_Project = ?", {verBefore, order});
}

void BM_OrderSaveFloor(benchmark::State& state) {
    CostingFixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    bench::AsideCheckpoints aside(db);
    {
        // Once per run: the floor's save leaves what the model's leaves (amounts of 3 on every line).
        const auto ver = [&] { return db.scalar("SELECT ver FROM Inv_Project WHERE id_Project = ?", {f.order}).toInt(); };
        InvOrderModel m(f.conn);
        m.load(f.order, false);
        for (m.wares().first(); !m.wares().eof(); m.wares().next()) {
            m.wares().edit();
            m.wares().fieldByName(QStringLiteral("AmountPlan"))->setValue(Value(3.0));
            m.wares().post();
        }
        qint64 before = ver();
        m.save(false, false);
        const QStringList code = savedOrder(db, f.order, before);
        before = ver();
        saveFloor(db, f.order, 2);
        bench::mustMatch("the order's save", savedOrder(db, f.order, before), code);
    }
    int round = 0;
    const bench::Clock clock;
    for (auto _ : state)
        if (!saveFloor(db, f.order, ++round))
            state.SkipWithError("row changed");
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
