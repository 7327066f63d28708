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
// What bounds the condition's save and reopen beside its floor: per request and per batch item, not SQLite
// (whose share is within an eighth of the floor's): encoding and decoding each item and its answer on both
// sides, the TLS socket, and the hand-offs between the client's thread, the sessions' I/O thread and the
// worker; the three requests alone cost about what the floor's whole work does.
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
