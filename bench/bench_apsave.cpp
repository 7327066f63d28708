// Saving and reopening an auto-posting condition and an operation template through their models, on
// loopback against an in-process server over the demo database, beside the same rows written and read
// straight in SQLite.
//
// BM_ConditionOverServer: a stored condition with every code a condition can hold (the two sums, the four
//   carried codes and 15 number, 15 text and 15 date fields: 51 rows) saved by ApCondModel (one batch of
//   three items, the rows one call of many rows) and read again by ApCondModel::load (header and rows as one
//   batch of two reads); the save's own share is shown.
// BM_ConditionDirect, its baseline: the header updated, the rows deleted and inserted (each value converted
//   to its stored text as the server converts it), then read back, in one SQLite transaction on a
//   connection of this process whose commits leave the log's checkpoint to a thread, as the server's do.
//   Checked once per run: its rows are those the model's save leaves, or the program aborts.
// BM_ConditionRequestsAlone: the condition's requests with nothing in them (a batch that only begins and
//   commits, the two reads of a condition that does not exist as one batch): what a save and reopen costs
//   before a row is written or read.
// BM_TemplateOverServer: a template with 30 fields, both sums and 500 ware lines copied by ApOperModel into
//   a new template (the header as a call for its id, then the sums, fields and lines as one batch, all in
//   one held transaction) and read again (condition, header, sums and fields asked for together).
// BM_TemplateDirect, its baseline: the source's rows, read before the loop as the model reads them at its
//   open, inserted and read back in SQLite with the statements the model's reopen has the server run; checked
//   once per run against the rows of the model's copy and the ware lines its reopen shows.
// Each reports ms per save and reopen and the server round trips of a save; target: within 3x.
// cpu_ms: the processor time of the process over the same spans, the server's threads included; client_ms,
// io_ms, workers_ms: the share of the client's thread, the sessions' I/O threads and the server's workers
// over the whole loop.
//
// 2026-12-16, three runs each on one core of the 8-core machine beside other builds (load 22-26), so the
// processor times are the steadier figure. Before requests were read straight from their bytes and answers
// left out what the client sent: condition 1.7-2.3 ms against 0.41-0.67 ms (3.5-4.5x), template 18.5-20.0 ms
// against 5.1-5.5 ms (3.4-3.8x). After: condition 0.86-1.12 ms against 0.24-0.30 ms (3.5-4.0x), template
// 8.1-13.0 ms against 2.6-3.2 ms (3.2-4.1x).
// 2026-12-16 later, medians of five repetitions, three runs of each build alternating on one core
// (`taskset -c 6`, load 8-11). Before the template sent its sums as calls, read its parts one request after
// another and looked a ware line's business up in two queries: condition 0.83-0.90 ms against 0.24-0.25 ms
// (3.5-3.6x), template 6.2-7.3 ms against 2.2-2.5 ms (2.5-3.4x), 6 round trips. After: condition 0.74 ms
// against 0.22 ms (3.3-3.4x; one run 4.4x under a load spike), template 6.2-7.0 ms against 2.1-2.5 ms
// (2.8-3.0x), 4 round trips. The condition still misses 3x. Its profile (perf, 2,000 Hz): SQLite's own work
// is about a quarter, the condition's model and methods about a tenth; the rest is per request and per batch
// item in the shared layers: encoding and decoding each of the 53 items and their answers and the TLS socket
// on both sides, the method lookup by a lower-cased name for every item (about 4% of the whole), the
// active-user query at every request (about 4%), the access check of every item (about 2%).
// 2026-12-16, later still, processor times, medians of seven repetitions, three runs of each build
// alternating on one core (`taskset -c 6`, load 7-8). Before the session kept its user's being active
// from request to request and looked names up without a lower-cased copy: condition 1.21-1.35 ms against
// 0.36-0.38 ms (3.4-3.6x), template 9.7-10.0 ms against 3.5-3.6 ms (2.7-2.8x). After: condition
// 1.11-1.21 ms against 0.36-0.37 ms (3.1-3.3x), template 9.3-10.3 ms against 3.5-3.7 ms (2.6-2.8x). The
// active-user query and the lowering of names are gone from the profile; the access checks of the items
// are answered from the batch's kept answers (hash look-ups, under 1%). What stays is SQLite's own work,
// the condition's rows written one statement each, and encoding, decoding and the TLS socket.
// 2026-12-17, the system calls of one save and reopen of the condition (strace, every thread): three round
// trips (the save's one batch of 53 items, the rows' read sent ahead, the header's read) and 84 calls
// before, 77 after. The sessions' I/O thread made 37 of them, 12 eventfd writes to its own event loop among
// them: GLib's loop writes one at every event posted to it and at every socket notifier turned on or off
// (the worker's answer handed back, the TLS socket's flush posted to itself, its write notifier on and off
// around the answer's write). Its threads now wait in Qt's own poll loop: 30, 3 of them eventfd writes.
// And the header's read went out only once the rows' answer had come, since a request first read the
// answers still on their way; it now goes out first. Left per round trip, about 20: the client 6 (the
// socket's write, poll, FIONREAD and read, and two eventfd writes of the client thread's GLib loop around
// the write, which the GUI keeps), the I/O thread 10 (the request's poll, FIONREAD and read, the worker
// woken, the answer handed back, the TLS socket's posted flush, the write), the worker 3 to 4; 18 of the
// 77 are SQLite's own locks and log writes, as in the floor. Processor time, medians of three
// repetitions, runs of each build alternating on `taskset -c 6,7` at load 5-10: condition 3.5-7x before
// and after alike (the floor's own time doubled from run to run), template 2.1-3.2x both. The count fell,
// the processor time did not follow: a profile after (perf, every thread, 3,000 saves and reopens) puts
// the client's thread at 32% of it, the workers at 47% (SQLite 19 of that), the I/O thread at 19%, and
// the kernel at a fifth to a quarter, of which the loopback TCP path of each write is 5% and the fixed
// entry and exit of the system calls on this virtual machine 5%; the eventfd writes left are 0.6%.
// 2026-12-17 afternoon, instructions (callgrind, every thread, per save and reopen) beside the time. The
// floor runs about 1.6 million; the condition over the server 4.47 million before, 4.05 million after the
// reopen read its header and rows straight from their packets instead of a dataset each and sent both reads
// in one write, the condition methods stopped copying their arguments and a call's method was looked up once
// per item. SQLite's share for the rows is within an eighth of the floor's; the rest is per item and per row
// on both sides (an item's decoding on the server about 4,000 instructions, its method, access check and
// statement cache, 18 numbers formatted and parsed on each side, the 55 answers and the two reads decoded).
// The three requests alone run 0.45 million instructions yet take 0.34-0.36 ms of processor time, 1.5-1.6x
// the floor: the kernel and the hand-offs between threads, not instructions, are their cost. Time, medians of
// five repetitions, four runs of each build alternating on cores 0-1 at load 11: condition 3.8-4.0x
// (0.80-0.89 ms of processor time) before, 3.2-3.7x (0.69-0.75 ms) after; template 2.1-2.2x / 2.0-2.2x (its
// instructions did not move). At load 9-14 both builds swing 2.6-6.6x with the floor's own time.
// 2026-12-17 15:07-15:25, four runs of each build alternating on cores 0-1 at load 5-8, medians of five
// repetitions. Before the save sent its rows as one call of many rows (53 items, now 3) and the reopen read
// its header and rows as one batch of reads (two reads sent in one write before): condition 0.76-0.82 ms
// against 0.21 ms (3.65-3.8x, processor time 3.6-3.9x), after 0.72 ms (3.35-3.5x, processor time
// 3.25-3.4x); one run of each as the load fell, 5.1x before and 3.8x after. Instructions per save and reopen
// 4.02 million before, 3.71 after; the requests alone 0.46 and 0.37 million, their processor time 0.29-0.36 ms
// (three requests) before and 0.23-0.26 ms (two) after, 1.1-1.25x the floor's whole work. Per thread after:
// client 0.18 ms, I/O thread 0.15-0.18 ms, worker 0.375 ms (the floor's SQLite work in it). Template
// 2.5-2.7x (load 11, one run 3.9x). Two more sets of four alternating runs (15:49-15:52, load 5-9) after a
// batch read kept its rows straight from the cursor: 3.04-3.18x and 3.32-3.37x (processor time 2.94-3.25x)
// against 3.30-3.67x and 3.55-3.64x before. The condition still misses 3x, by about a tenth: see the
// README's note.
// 2026-12-17 17:46-17:59, sixteen runs of each build alternating on cores 0-1 in three sets at load 9-15
// (medians of five or nine repetitions). Before the sums' and number fields' values went as numbers and a
// statement given back right after it was asked for came back by a compare of its text: condition 0.95 ms
// (processor time 0.93 ms), 2.2-5.2x (median 3.0x); after: 0.90 ms (0.88 ms), 2.4-5.9x (median 2.9x), the
// floor swinging 0.22-0.41 ms from run to run. Instructions per save and reopen 3.73 million before, about
// 3.52 after. The template's floor now copies rows read before its loop and reads what the model's reopen
// reads, checked once per run against the model's ware lines: 1.7-3.8x (processor time median 2.6x; 2.1x
// against the floor before).
// 18:37, twenty runs of each alternating at load 6-7, medians of nine: condition 1.00 ms before, 0.96 ms
// after; 3.6x against 2.8x (medians), the floor 0.21 or 0.33-0.37 ms from run to run.
// 2026-12-17 20:48-20:57, 95 runs of each build alternating on cores 0-1 (three sets, medians of three
// repetitions, load 2.8-4.8). Before a row of many passed as the row before with the same business arguments,
// a number's stored text was placed from its shortest digits, the client read plain numbers straight and a
// column allocated nothing before its first text: condition 0.84-1.08 ms (medians of the sets); after:
// 0.78-0.95 ms. Instructions per save and reopen 3.42 million before, 3.12 after (SQLite 1.57 in both).
// The floor took 0.21 or 0.33-0.36 ms from run to run: 4.05x against 4.24x in the runs of the lower one,
// 1.93-2.88x against 2.22-3.14x in the others.
#include "autoposting/model/ApCondModel.h"
#include "autoposting/model/ApOperModel.h"
#include "autoposting/model/ApSaveCalls.h"
#include "bench/BenchSupport.h"
#include "common/Names.h"
#include "core/model/DataModule.h"
#include "core/model/ServerTransBatch.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/Statement.h"
#include "server/db/Transaction.h"
#include "tests/support/TestServer.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <sys/syscall.h>
#include <unistd.h>

using namespace ravel;

namespace {

constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;
constexpr int Wares = 500;

struct ApSaveFixture {
    ApSaveFixture() {
        server::Database db;
        db.open(server.dbPath());
        server::DemoSeed::seedCatalogs(db);
        server::DemoSeed::seedCurrencies(db);
        server::DemoSeed::seedAdmin(db);
        server::Transaction tr(db);
        for (int type = 1; type <= 3; ++type)
            for (int n = 1; n <= 15; ++n)
                db.execute("INSERT OR IGNORE INTO OP_Oper_ExtDataNames (id_business, Type, NumPrm, ParName, "
                           "Visible) "
                           "VALUES (?, ?, ?, ?, 1)",
                           {Trade, type, n, QStringLiteral("Поле %1.%2").arg(type).arg(n)});
        const Value ctg =
            db.scalar("SELECT MIN(id_Ctg_Goods) FROM PL_ctg_Goods WHERE id_business = ?", {Trade});
        server::Statement ware =
            db.prepare("INSERT INTO PL_Goods (id_business, id_Ctg_Goods, Name, NameKey) VALUES (?, ?, ?, ?)");
        for (int i = 0; i < Wares; ++i) {
            const QString name = QStringLiteral("Товар %1").arg(i);
            ware.bindAll({Trade, ctg, name, name.toLower()});
            ware.exec();
            ware.reset();
        }
        db.execute("INSERT INTO AP_Obj (id_business, Name, OperVid, Deleted) VALUES (?, 'Условие', 2, 0)",
                   {Trade});
        condition = db.lastInsertId();
        db.execute("INSERT INTO AP_ObjItem (id_AP_Obj, OperVid, OperTypeIn, Correct, OpName, OrdNum) "
                   "VALUES (?, 1, 1, 0, 'Шаблон', 0)",
                   {condition});
        item = db.lastInsertId();
        for (int isSys : {0, 1})
            db.execute("INSERT INTO AP_ObjItemSumm (id_ObjItem, isSys, Summ_Type, Summ_FormType, Summ_Koeff, "
                       "Currency_Type, id_Currency) VALUES (?, ?, 1, 2, 10, 1, 1)",
                       {item, isSys});
        const QList<int> codes{1, 2, 3, 4, 6, 7, 8, 9, 14, 15, 16, 17, 18, 19, 20};
        for (int code : codes)
            db.execute("INSERT INTO AP_Oper (id_ObjItem, ExtID, ParamType) VALUES (?, ?, 0)", {item, code});
        for (int n = 1; n <= 15; ++n)
            db.execute("INSERT INTO AP_Oper (id_ObjItem, ExtID, ParamType, V_Str) VALUES (?, ?, 1, ?)",
                       {item, -(512 + n), QStringLiteral("текст %1").arg(n)});
        db.execute(
            "INSERT INTO AP_Goods (id_ObjItem, id_Goods, Amount_Znak, Amount_Koeff, Amount_B, Disabled) "
            "SELECT ?, id_Goods, '*', 1.5, 0, 0 FROM PL_Goods WHERE Name LIKE 'Товар %'",
            {item});
        tr.commit();
        server.configure(conn);
        conn.open();
        conn.call(names::method::DoLogin, {"admin", "admin"});
        session.rsCA = &conn;
        session.id_User = conn.call(names::method::id_User);
    }

    test::TestServer server;
    SocketConnection conn{QString(names::MainObject)};
    DataModule session;
    qint64 condition = 0;
    qint64 item = 0;
};

ApSaveFixture& fixture() {
    static ApSaveFixture f;
    return f;
}

// The run time of the process's threads so far (the kernel's schedstat, ns) by what they do: the calling
// thread (the client), the sessions' I/O threads, the server's workers, and the rest.
std::map<QString, double> threadTimes() {
    std::map<QString, double> out;
    const QString self = QString::number(static_cast<qint64>(::syscall(SYS_gettid)));
    for (const QString& tid :
         QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        QFile sched(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid));
        if (!comm.open(QIODevice::ReadOnly) || !sched.open(QIODevice::ReadOnly))
            continue;
        const QString name = QString::fromUtf8(comm.readAll()).trimmed();
        const QString group = tid == self                                     ? QStringLiteral("client")
                              : name.startsWith(QLatin1String("sessions-io")) ? QStringLiteral("io")
                              : name == QLatin1String("workers")              ? QStringLiteral("workers")
                                                                              : QStringLiteral("other");
        out[group] += QString::fromUtf8(sched.readAll()).section(QLatin1Char(' '), 0, 0).toDouble();
    }
    return out;
}

// Processor time per iteration of each group of threads, over the whole loop (the untimed steps too).
struct ThreadShares {
    std::map<QString, double> start = threadTimes();
    void report(benchmark::State& state) {
        for (const auto& [group, ns] : threadTimes())
            state.counters[QString(group + QStringLiteral("_ms")).toStdString()] =
                (ns - start[group]) / 1e6 / static_cast<double>(state.iterations());
    }
};

// cpu: the processor time of the process (the server's threads too) over the same spans.
void report(benchmark::State& state, double seconds, double cpu, int trips) {
    state.counters["ms_per_save_and_reopen"] = seconds * 1000.0 / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = cpu * 1000.0 / static_cast<double>(state.iterations());
    state.counters["round_trips_per_save"] = trips;
}

void fillCondition(ApCondParams& p, int round) {
    p.sum = {apcond::OpBetween, Value(10.0 + round), Value(20.0)};
    p.offsetSum = {4, Value(5.5), Value()};
    for (int code = apcond::FirstCarried; code <= apcond::LastCarried; ++code)
        p.carried[code] = QStringLiteral("знач %1").arg(round);
    for (int n = 1; n <= apcond::ExtraSlots; ++n) {
        p.extra[apcond::extraCode(apcond::ExtraNumber, n)] = Value(n + 0.25);
        p.extra[apcond::extraCode(apcond::ExtraText, n)] = QStringLiteral("текст %1").arg(n);
        p.extra[apcond::extraCode(apcond::ExtraDate, n)] = DateTime::fromDate(2026, 1, n);
    }
}

void BM_ConditionOverServer(benchmark::State& state) {
    ApSaveFixture& f = fixture();
    ApCondModel model(f.session);
    model.load(f.condition, Trade, false);
    double seconds = 0;
    double cpu = 0;
    double saving = 0;
    int round = 0;
    ThreadShares shares;
    for (auto _ : state) {
        fillCondition(model.params(), ++round);
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = bench::Clock::processSeconds();
        model.save();
        const auto saved = std::chrono::steady_clock::now();
        model.load(f.condition, Trade, false);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += bench::Clock::processSeconds() - cpuStart;
        saving += std::chrono::duration<double>(saved - start).count();
        if (model.params().extra.size() != 45 || model.params().carried.size() != 4)
            bench::fail("the condition did not read back");
    }
    report(state, seconds, cpu, model.lastSaveTrips());
    state.counters["ms_of_the_save"] = saving * 1000.0 / static_cast<double>(state.iterations());
    shares.report(state);
}

// The condition's two requests with nothing in them: a batch that only begins and commits, and the reads
// of the header and the rows of a condition that does not exist as one batch, as a reopen reads them. What
// a save and reopen costs before a row is written or read.
void BM_ConditionRequestsAlone(benchmark::State& state) {
    ApSaveFixture& f = fixture();
    double seconds = 0;
    double cpu = 0;
    ThreadShares shares;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = bench::Clock::processSeconds();
        ServerTransBatch batch(&f.conn);
        if (!batch.Commit())
            bench::fail("the empty batch did not commit");
        ApRecordRead rows(&f.conn, names::provider::dsAPCond, QStringLiteral("@id_AP_Obj"), -1);
        ApRecordRead header(&f.conn, names::provider::dsAPObj, QStringLiteral("@id_AP_Obj"), -1);
        ApRecordRead::readTogether({&header, &rows});
        header.take();
        rows.take();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += bench::Clock::processSeconds() - cpuStart;
        if (header.rows() != 0 || rows.rows() != 0)
            bench::fail("a condition that does not exist had rows");
    }
    report(state, seconds, cpu, 1);
    shares.report(state);
}

// The condition as the save leaves it: its header and its rows in the order of their codes.
QStringList storedCondition(server::Database& db, qint64 condition) {
    return bench::rowsOf(db, "SELECT Name, OperVid FROM AP_Obj WHERE id_AP_Obj = ?", {condition}) +
           bench::rowsOf(db,
                         "SELECT ExtID, APCond, V_Str, V_Str2 FROM AP_Cond WHERE id_AP_Obj = ? "
                         "ORDER BY ExtID, APCond, V_Str",
                         {condition});
}

// The floor's save of the condition: each value converted to its stored text as the server converts it.
void saveConditionDirect(server::Database& db, qint64 condition, const ApCondParams& p) {
    server::Transaction tr(db);
    db.execute("UPDATE AP_Obj SET Name = ?, OperVid = 2 WHERE id_AP_Obj = ?", {QStringLiteral("Условие"), condition});
    db.execute("DELETE FROM AP_Cond WHERE id_AP_Obj = ?", {condition});
    server::Statement add =
        db.prepare("INSERT INTO AP_Cond (id_AP_Obj, ExtID, APCond, V_Str, V_Str2) VALUES (?, ?, ?, ?, ?)");
    auto row = [&](int code, int op, const Value& a, const Value& b) {
        add.bindAll({condition, code, op, a, b});
        add.exec();
        add.reset();
    };
    const auto number = [](const Value& v) {
        return v.isNull() ? Value() : Value(QString::number(v.toDouble(), 'g', 15));
    };
    row(5, p.sum.op, number(p.sum.first), p.sum.usesSecond() ? number(p.sum.second) : Value());
    row(11, p.offsetSum.op, number(p.offsetSum.first),
        p.offsetSum.usesSecond() ? number(p.offsetSum.second) : Value());
    for (auto it = p.carried.cbegin(); it != p.carried.cend(); ++it)
        row(it.key(), 0, it.value(), Value());
    for (int n = 1; n <= apcond::ExtraSlots; ++n) {
        row(apcond::extraCode(apcond::ExtraNumber, n), 0,
            number(p.extra.value(apcond::extraCode(apcond::ExtraNumber, n))), Value());
        row(apcond::extraCode(apcond::ExtraText, n), 0, p.extra.value(apcond::extraCode(apcond::ExtraText, n)),
            Value());
        row(apcond::extraCode(apcond::ExtraDate, n), 0,
            QString::number(p.extra.value(apcond::extraCode(apcond::ExtraDate, n)).toInt()), Value());
    }
    tr.commit();
}

void BM_ConditionDirect(benchmark::State& state) {
    ApSaveFixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    bench::AsideCheckpoints aside(db);
    {
        // Once per run: the floor leaves what the model's save leaves.
        ApCondModel model(f.session);
        model.load(f.condition, Trade, false);
        fillCondition(model.params(), 0);
        model.save();
        const QStringList code = storedCondition(db, f.condition);
        saveConditionDirect(db, f.condition, model.params());
        bench::mustMatch("the condition", storedCondition(db, f.condition), code);
    }
    double seconds = 0;
    double cpu = 0;
    int round = 0;
    for (auto _ : state) {
        ApCondParams p;
        fillCondition(p, ++round);
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = bench::Clock::processSeconds();
        saveConditionDirect(db, f.condition, p);
        int read = 0;
        for (const Row& r : db.query("SELECT * FROM AP_Obj WHERE id_AP_Obj = ?", {f.condition}) +
                                db.query("SELECT * FROM AP_Cond WHERE id_AP_Obj = ?", {f.condition}))
            read += r.size() > 0;
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += bench::Clock::processSeconds() - cpuStart;
        benchmark::DoNotOptimize(read);
    }
    report(state, seconds, cpu, 0);
}

void BM_TemplateOverServer(benchmark::State& state) {
    ApSaveFixture& f = fixture();
    double seconds = 0;
    double cpu = 0;
    int trips = 0;
    for (auto _ : state) {
        ApOperModel model(f.session);
        model.load(f.item, f.condition, Trade, true);
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = bench::Clock::processSeconds();
        model.save(true);
        const qint64 copy = model.id();
        model.load(copy, f.condition, Trade, false);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += bench::Clock::processSeconds() - cpuStart;
        trips = model.lastSaveTrips();
        if (model.wares().recordCount() != Wares)
            bench::fail("the ware lines did not read back");
        state.PauseTiming();
        f.conn.call(names::method::AP_ObjItemDel, {copy});
        state.ResumeTiming();
    }
    report(state, seconds, cpu, trips);
}

// The source template's fields and ware lines, read once before the floor's loop as the model reads them
// at its open, before the timed copy.
struct TemplateSource {
    QVector<Row> fields;
    QVector<Row> wares;
};

TemplateSource readTemplateSource(server::Database& db, qint64 item) {
    return {
        db.query("SELECT ExtID, ParamType, V_Str FROM AP_Oper WHERE id_ObjItem = ?", {item}),
        db.query("SELECT id_Goods, Amount_Znak, Amount_Koeff, Amount_B FROM AP_Goods WHERE id_ObjItem = ?",
                 {item})};
}

// The floor's copy of the template from its source rows: its header, sums, fields and ware lines; the
// copy's id.
qint64 copyTemplateDirect(server::Database& db, const ApSaveFixture& f, const TemplateSource& source) {
    server::Transaction tr(db);
    db.execute("INSERT INTO AP_ObjItem (id_AP_Obj, OperVid, OperTypeIn, Correct, OpName, OrdNum) "
               "VALUES (?, 1, 1, 0, 'новое', 1)",
               {f.condition});
    const qint64 copy = db.lastInsertId();
    for (int isSys : {0, 1})
        db.execute("INSERT INTO AP_ObjItemSumm (id_ObjItem, isSys, Summ_Type, Summ_FormType, "
                   "Summ_Koeff, Currency_Type, id_Currency) VALUES (?, ?, 1, 2, 10, 1, 1)",
                   {copy, isSys});
    server::Statement field =
        db.prepare("INSERT INTO AP_Oper (id_ObjItem, ExtID, ParamType, V_Str) VALUES (?, ?, ?, ?)");
    for (const Row& r : source.fields) {
        field.bindAll({copy, r[0], r[1], r[2]});
        field.exec();
        field.reset();
    }
    server::Statement ware = db.prepare("INSERT INTO AP_Goods (id_ObjItem, id_Goods, Amount_Znak, "
                                        "Amount_Koeff, Amount_B, Disabled) VALUES (?, ?, ?, ?, ?, 0)");
    for (const Row& r : source.wares) {
        ware.bindAll({copy, r[0], r[1], r[2], r[3]});
        ware.exec();
        ware.reset();
    }
    tr.commit();
    return copy;
}

// The floor's reopen of a template: the statements the model's reopen has the server run (the condition,
// the header, the sums, the fields, the ware lines with their measures and names); the ware lines' rows.
QVector<Row> readTemplateDirect(server::Database& db, qint64 condition, qint64 item) {
    int read = static_cast<int>(db.query("SELECT * FROM AP_Obj WHERE id_AP_Obj = ?", {condition}).size());
    for (const char* sql : {"SELECT * FROM AP_ObjItem WHERE id_ObjItem = ?",
                            "SELECT * FROM AP_ObjItemSumm WHERE id_ObjItem = ? ORDER BY isSys",
                            "SELECT * FROM AP_Oper WHERE id_ObjItem = ? ORDER BY id_AP_Oper"})
        read += static_cast<int>(db.query(QString::fromLatin1(sql), {item}).size());
    QVector<Row> wares = db.query(
        "SELECT g.id_AP_Goods, g.id_ObjItem, g.id_Goods, g.Amount_Koeff, g.Amount_Znak, g.Amount_B, "
        "g.Disabled, g.id_Measure, g.Summ_UseSys, g.Summ_Type, g.Summ_Koeff, g.Summ_B_m4, g.Summ_Znak, "
        "g.id_Currency, g.Currency_Type, m.Name, m.Koef, w.Name FROM AP_Goods g LEFT JOIN PL_Measure m "
        "ON m.id_Measure = g.id_Measure LEFT JOIN PL_Goods w ON w.id_Goods = g.id_Goods "
        "WHERE g.id_ObjItem = ? ORDER BY g.id_AP_Goods",
        {item});
    benchmark::DoNotOptimize(read);
    return wares;
}

// The ware lines' ids, wares, coefficients, signs and names: as the model's reopen holds them, and as the
// floor's reopen read them (columns 0, 2, 3, 4 and 17 of readTemplateDirect's rows).
QStringList wareCells(ClientDataSet& wares) {
    QStringList out;
    for (wares.first(); !wares.eof(); wares.next()) {
        auto cell = [&wares](const char* name) { return wares.fieldByName(QLatin1String(name))->value(); };
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(cell("id_AP_Goods").toInt())
                   .arg(cell("id_Goods").toInt())
                   .arg(cell("Amount_Koeff").toDouble())
                   .arg(cell("Amount_Znak").toString(), cell("WareName").toString());
    }
    return out;
}

QStringList wareCells(const QVector<Row>& wares) {
    QStringList out;
    for (const Row& r : wares)
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(r[0].toInt())
                   .arg(r[2].toInt())
                   .arg(r[3].toDouble())
                   .arg(r[4].toString(), r[17].toString());
    return out;
}

// A template's rows as a copy leaves them, without the ids the copy made.
QStringList storedTemplate(server::Database& db, qint64 item) {
    return bench::rowsOf(db, "SELECT id_AP_Obj, OperVid, OperTypeIn, Correct, OpName FROM AP_ObjItem "
                             "WHERE id_ObjItem = ?",
                         {item}) +
           bench::rowsOf(db,
                         "SELECT isSys, Summ_Type, Summ_FormType, Summ_Koeff, Currency_Type, id_Currency FROM "
                         "AP_ObjItemSumm WHERE id_ObjItem = ? ORDER BY isSys",
                         {item}) +
           bench::rowsOf(db, "SELECT ExtID, ParamType, V_Str FROM AP_Oper WHERE id_ObjItem = ? ORDER BY ExtID",
                         {item}) +
           bench::rowsOf(db,
                         "SELECT id_Goods, Amount_Znak, Amount_Koeff, Amount_B, Disabled FROM AP_Goods "
                         "WHERE id_ObjItem = ? ORDER BY id_Goods",
                         {item});
}

void deleteTemplate(server::Database& db, qint64 item) {
    for (const char* table : {"AP_Goods", "AP_Oper", "AP_ObjItemSumm", "AP_ObjItem"})
        db.execute(QStringLiteral("DELETE FROM %1 WHERE id_ObjItem = ?").arg(QLatin1String(table)), {item});
}

void BM_TemplateDirect(benchmark::State& state) {
    ApSaveFixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    bench::AsideCheckpoints aside(db);
    // Read before the loop, as the model reads its source before the timed copy.
    const TemplateSource source = readTemplateSource(db, f.item);
    {
        // Once per run: the floor's copy holds what the model's copy holds, and the floor's reopen reads the
        // ware lines the model's reopen shows.
        ApOperModel model(f.session);
        model.load(f.item, f.condition, Trade, true);
        model.save(true);
        model.load(model.id(), f.condition, Trade, false);
        bench::mustMatch("the template's ware lines read back",
                         wareCells(readTemplateDirect(db, f.condition, model.id())),
                         wareCells(model.wares()));
        const QStringList code = storedTemplate(db, model.id());
        const qint64 copy = copyTemplateDirect(db, f, source);
        bench::mustMatch("the template", storedTemplate(db, copy), code);
        deleteTemplate(db, copy);
        deleteTemplate(db, model.id());
    }
    double seconds = 0;
    double cpu = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = bench::Clock::processSeconds();
        const qint64 copy = copyTemplateDirect(db, f, source);
        const QVector<Row> wares = readTemplateDirect(db, f.condition, copy);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += bench::Clock::processSeconds() - cpuStart;
        if (wares.size() != Wares)
            bench::fail("the ware lines did not read back");
        state.PauseTiming();
        deleteTemplate(db, copy);
        state.ResumeTiming();
    }
    report(state, seconds, cpu, 0);
}

BENCHMARK(BM_ConditionDirect)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_ConditionOverServer)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_ConditionRequestsAlone)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();
BENCHMARK(BM_TemplateDirect)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_TemplateOverServer)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return ravel::bench::runBenchmarks(argc, argv);
}
