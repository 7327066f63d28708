// The interest accrual run of one business with 10,000 due fixed-sum lines, on loopback against an
// in-process server over the demo database.
//
// BM_AccrueOverServer: the run over the socket. /0, as the client makes it: "dsAPNGen" read once, every
//   line accrued by one "APN_AccListDoItList" (each line's header, record and group report in one write),
//   and the operations visaed, checked as their editors check, by one "OP_OperSetCheckDateList": 3 calls
//   in all. /1, a line at a time: per line "APN_AccListDoIt", the visa through "OP_OperSetCheckDate_v2"
//   and the group's report through "APN_ObjDoIt": 3 calls per line.
// BM_AccrueDirect, its baseline: the same operations (header, history row of version 1), the lines'
//   records and the group's date inserted straight into SQLite in one transaction on a connection of this
//   process, then the visas written set-based as the server writes a list of them (a history row with each
//   operation's picture before, the visa's columns and version); no session, rights, checks, socket or
//   request log; its commits leave the log's checkpoint to a thread, as the server's do. Checked once per
//   run: it leaves the rows the server's run leaves (without ids and times), or the program aborts.
// Each iteration accrues every line once; the accruals are taken back between iterations, untimed. Both
// report ms per line and calls per line; target: the run within 5x of the baseline.
#include "bench/BenchSupport.h"
#include "common/IdPack.h"
#include "common/Names.h"
#include "common/VisaVerdict.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/Statement.h"
#include "server/db/Transaction.h"
#include "server/main/operations/OperRecord.h"
#include "tests/support/TestServer.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>

using namespace ravel;

namespace {

constexpr int Lines = 10000;
constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;
constexpr qint64 Bank = 2;
constexpr qint64 Rub = server::DemoSeed::BaseCurrencyId;

struct AccrualFixture {
    AccrualFixture() {
        server::Database db;
        db.open(server.dbPath());
        server::DemoSeed::seedCatalogs(db);
        server::DemoSeed::seedCurrencies(db);
        server::DemoSeed::seedAdmin(db);
        server::Transaction tr(db);
        db.execute("INSERT INTO APN_Obj (id_business, NAme, DayNum) VALUES (?, 'Проценты', 1)", {Trade});
        group = db.lastInsertId();
        server::Statement st = db.prepare(
            "INSERT INTO APN_AccList (id_APN_Obj, id_Acc, ASumm_m4, Id_Currency) VALUES (?, ?, ?, ?)");
        for (int i = 0; i < Lines; ++i) {
            st.bindAll({group, Bank, qint64(1000000 + i * 100), Rub});
            st.exec();
            st.reset();
        }
        tr.commit();
        server.configure(conn);
        conn.open();
        conn.call(names::method::DoLogin, {"admin", "admin"});
        user = conn.call(names::method::id_User).toInt();
    }

    // Takes the accruals back: the next iteration finds every line due again.
    void forget() {
        server.exec(
            "DELETE FROM APN_Done; UPDATE APN_Obj SET WDate = NULL;"
            "DELETE FROM op_OperHist WHERE id_Oper IN (SELECT id_Oper FROM op_Oper2 WHERE AutoGen = 1);"
            "DELETE FROM op_Oper2 WHERE AutoGen = 1;");
    }

    test::TestServer server;
    SocketConnection conn{QString(names::MainObject)};
    qint64 group = 0;
    qint64 user = 0;
};

AccrualFixture& fixture() {
    static AccrualFixture f;
    return f;
}

void report(benchmark::State& state, double seconds, double cpu, int calls) {
    const double lines = static_cast<double>(state.iterations()) * Lines;
    state.counters["ms_per_line"] = seconds * 1000.0 / lines;
    state.counters["cpu_ms_per_line"] = cpu * 1000.0 / lines;
    state.counters["calls_per_line"] = static_cast<double>(calls) / lines;
}

void BM_AccrueOverServer(benchmark::State& state) {
    AccrualFixture& f = fixture();
    const bool perLine = state.range(0) != 0;
    double seconds = 0;
    double cpu = 0;
    int calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.forget();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = bench::Clock::processSeconds();
        ClientDataSet ds;
        ds.setProvider(&f.conn, names::provider::dsAPNGen);
        ds.setParam("@id_business", Value(Trade));
        ds.setParam("@id_APN_Obj", Value(-1));
        ds.open();
        ++calls;
        if (ds.recordCount() != Lines)
            bench::fail("not every line is due");
        Field* line = ds.fieldByName("id_APN_AccList");
        Field* group = ds.fieldByName("id_APN_Obj");
        if (!perLine) {
            QList<qint64> lines;
            for (ds.first(); !ds.eof(); ds.next())
                lines.append(line->value().toInt());
            const QByteArray none = IdPack::pack(QList<qint64>(lines.size(), 0));
            const Value made =
                f.conn.call(names::method::APN_AccListDoItList, {IdPack::pack(lines), none, none});
            const std::optional<QList<qint64>> ids = IdPack::unpack(made.toBytes());
            const Value visas =
                ids ? f.conn.call(names::method::OP_OperSetCheckDateList, {IdPack::pack(*ids), f.user, true})
                    : Value();
            calls += 2;
            if (!ids || ids->size() != Lines ||
                visas.toBytes() != QByteArray(Lines, char(visaverdict::Visaed)))
                bench::fail("an accrual was refused");
        }
        for (ds.first(); perLine && !ds.eof(); ds.next()) {
            const qint64 id =
                f.conn.call(names::method::APN_AccListDoIt, {line->value(), Value(), Value()}).toInt();
            if (id <= 0 || f.conn.call(names::method::OP_OperSetCheckDate_v2, {id, f.user}).toInt() != 1 ||
                f.conn.call(names::method::APN_ObjDoIt, {group->value()}).toInt() != 1) {
                bench::fail("an accrual was refused");
                break;
            }
            calls += 3;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += bench::Clock::processSeconds() - cpuStart;
    }
    report(state, seconds, cpu, calls);
}

// The baseline's accrual of every line of the group: the operations and their creation's history rows,
// the lines' records and the group's date, then the visas set-based as the server writes a list of them
// (the history rows keeping each operation's picture before, by the server's own expression).
void accrueDirect(server::Database& db, const AccrualFixture& f) {
    const qint64 now = DateTime::now().ms;
    server::Transaction tr(db);
    server::Statement lines = db.prepare("SELECT id_APN_AccList, id_Acc, ASumm_m4, Id_Currency FROM APN_AccList "
                                         "WHERE id_APN_Obj = ? ORDER BY id_APN_AccList");
    server::Statement oper = db.prepare(
        "INSERT INTO op_Oper2 (OperVid, id_business, Correct, OperTypeIn, Id_CurrencyOper, PriceOper_m4, "
        "RateOper, RateMain, id_Acc, Koeff, OperState, id_UserCreator, OpComment, VatIn, AutoGen, "
        "DateCreate, DateLocal, RealDataCreate, ver) "
        "VALUES (102, ?, 0, 1, ?, ?, 1, 1, ?, 0, 0, ?, 'автоначисление', 1, 1, ?, ?, ?, 1)");
    server::Statement hist = db.prepare(
        "INSERT INTO op_OperHist (id_Oper, ver, DateChange, id_User, Action) VALUES (?, 1, ?, ?, 'add')");
    server::Statement done = db.prepare("INSERT INTO APN_Done (id_APN_AccList, DueDate, id_Oper, "
                                        "DateDone, id_User) VALUES (?, ?, ?, ?, ?)");
    db.exec("CREATE TEMP TABLE IF NOT EXISTS bench_Accrued (id_Oper INTEGER PRIMARY KEY); "
            "DELETE FROM temp.bench_Accrued");
    server::Statement made = db.prepare("INSERT INTO temp.bench_Accrued (id_Oper) VALUES (?)");
    lines.bindAll({f.group});
    // The group's day of the month is the first: its latest due date on or before today is the first of
    // this month.
    const QDate today = DateTime::now().date();
    const qint64 due = DateTime::fromDate(today.year(), today.month(), 1).ms;
    while (lines.step()) {
        oper.bindAll({Trade, lines.column(3), lines.column(2), lines.column(1), f.user, now, now, now});
        oper.exec();
        oper.reset();
        const qint64 id = db.lastInsertId();
        hist.bindAll({id, now, f.user});
        hist.exec();
        hist.reset();
        done.bindAll({lines.column(0), due, id, now, f.user});
        done.exec();
        done.reset();
        made.bindAll({id});
        made.exec();
        made.reset();
    }
    lines.reset();
    db.execute("UPDATE APN_Obj SET WDate = ? WHERE id_APN_Obj = ?", {due, f.group});
    db.execute(QStringLiteral("INSERT INTO op_OperHist (id_Oper, ver, DateChange, id_User, Action, Snapshot) "
                              "SELECT o.id_Oper, o.ver + 1, ?, ?, 'visa', %1 FROM temp.bench_Accrued k "
                              "JOIN op_Oper2 o ON o.id_Oper = k.id_Oper")
                   .arg(server::OperRecord::snapshotSql(db, QStringLiteral("o.id_Oper"))),
               {now, f.user});
    db.execute("UPDATE op_Oper2 SET ver = ver + 1, CheckDate = ?, id_UserChecker = ? "
               "WHERE id_Oper IN (SELECT id_Oper FROM temp.bench_Accrued)",
               {now, f.user});
    tr.commit();
}

// What an accrual leaves, line by line, without its ids and times: the operation, its history rows, the
// line's record and the group's date.
QStringList accrued(server::Database& db, const AccrualFixture& f) {
    return bench::rowsOf(db,
                         "SELECT d.id_APN_AccList, d.DueDate, d.id_User, o.OperVid, o.id_business, o.Correct, "
                         "o.OperTypeIn, o.Id_CurrencyOper, o.PriceOper_m4, o.RateOper, o.RateMain, o.id_Acc, "
                         "o.Koeff, o.OperState, o.id_UserCreator, o.OpComment, o.VatIn, o.AutoGen, "
                         "o.CheckDate IS NOT NULL, o.id_UserChecker, o.ver, (SELECT group_concat(h.ver || "
                         "h.Action || (h.Snapshot IS NOT NULL), ',') FROM op_OperHist h WHERE h.id_Oper = "
                         "o.id_Oper) FROM APN_Done d JOIN op_Oper2 o ON o.id_Oper = d.id_Oper "
                         "ORDER BY d.id_APN_AccList") +
           bench::rowsOf(db, "SELECT WDate FROM APN_Obj WHERE id_APN_Obj = ?", {f.group});
}

void BM_AccrueDirect(benchmark::State& state) {
    AccrualFixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    bench::AsideCheckpoints aside(db);
    {
        // Once per run: the baseline leaves what the server's run leaves.
        f.forget();
        const QList<qint64> lines = [&] {
            QList<qint64> out;
            for (const Row& r : db.query("SELECT id_APN_AccList FROM APN_AccList WHERE id_APN_Obj = ? ORDER BY "
                                         "id_APN_AccList",
                                         {f.group}))
                out.append(r[0].toInt());
            return out;
        }();
        const QByteArray none = IdPack::pack(QList<qint64>(lines.size(), 0));
        const Value made = f.conn.call(names::method::APN_AccListDoItList, {IdPack::pack(lines), none, none});
        f.conn.call(names::method::OP_OperSetCheckDateList, {made, f.user, true});
        const QStringList code = accrued(db, f);
        f.forget();
        accrueDirect(db, f);
        bench::mustMatch("the accrual", accrued(db, f), code);
    }
    double seconds = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.forget();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = bench::Clock::processSeconds();
        accrueDirect(db, f);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += bench::Clock::processSeconds() - cpuStart;
    }
    report(state, seconds, cpu, 0);
}

BENCHMARK(BM_AccrueDirect)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_AccrueOverServer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return ravel::bench::runBenchmarks(argc, argv);
}
