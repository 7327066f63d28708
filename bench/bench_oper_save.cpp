// Saving one new operation the way an editor does, on loopback against an in-process server over the demo
// database with two budgets.
//
// BM_SaveOperRecord: one SaveOperRecord of a ware operation (header and two extra-data values through
//   "OP_OperAdd_v2", 10 ware lines through "dsOperWare", one budget line through "dsBJ_ByOper") inside one
//   server transaction, then its visa through "OP_OperSetCheckDate_v2": 6 server calls ("BeginTruns",
//   "OP_OperAdd_v2", two change packets, "CommitTrans", the visa), of which the five writes (all but
//   "BeginTruns") keep their answers in the server's request log, counted once. Two commits: the save's
//   and the visa's. Timed: from reading the header row into the arguments to the visa's answer; the
//   datasets it sends are filled beforehand, outside the timing (that is the editor's loading and typing).
// BM_SaveDirect, its baseline: the same rows (header, 10 lines, 2 extra values, the line of each budget,
//   the creation's history row of version 1) inserted straight into SQLite in one transaction on a
//   connection of this process and committed, then the visa (the snapshot of the state before it, the
//   check date, checker and version 2, its history row keeping that snapshot) in a second one, as the save
//   and the visa commit; no session, rights, checks, encoding, socket or request log (the answers kept for
//   a client that asks again). It checks once that its operation holds what the save's does (header,
//   lines, extra values, budget lines, history rows and the picture the visa's row keeps, ids and clock
//   aside), or aborts.
// Both report p50_ms and p99_ms over their iterations (1,000 each) beside the mean; target p50 <= 5 ms.
// What bounds the save beside its floor, printed after the runs: each of its six calls from the request to
//   its whole answer as the client waits for it (the client's connection timed around every call, p50
//   and p99 over the saves), their sum a save, and the processor time the client's own thread took a save
//   (the datasets' deltas, encoding and decoding); the rest of the save is the server's and the hand-offs.
#include "bench/BenchSupport.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "operations/model/OperBudgetLinesModel.h"
#include "operations/model/OperExtDataModel.h"
#include "operations/model/SaveOperRecord.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/main/operations/OperRecord.h"
#include "tests/support/TestServer.h"

#include <QRegularExpression>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

using namespace ravel;

namespace {

constexpr int Saves = 1000;
constexpr int Lines = 10;
constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;
constexpr int CallsPerSave = 6;
constexpr int WritesPerSave = 5;

using SteadyClock = std::chrono::steady_clock;

double msSince(SteadyClock::time_point t) {
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - t).count();
}

// The data module's connection with every call timed from the request to its whole answer, by the name it
// calls (a method, or the provider whose rows or changes go): where a save's time goes.
class TimedConnection : public ServerConnection {
public:
    explicit TimedConnection(ServerConnection& inner) : m_inner(inner) {}

    void open() override { m_inner.open(); }
    void close() override { m_inner.close(); }
    bool connected() const override { return m_inner.connected(); }
    using ServerConnection::call;
    Value call(const QString& method, QVector<Value>& args) override {
        return timed(method, [&] { return m_inner.call(method, args); });
    }
    std::vector<net::Reply> batch(std::vector<net::Request> items) override {
        QStringList names;
        for (const net::Request& item : items)
            names << item.name;
        return timed(names.join(QLatin1Char('+')), [&] { return m_inner.batch(std::move(items)); });
    }
    int heldTransactions() const override { return m_inner.heldTransactions(); }
    DataPacket openProvider(const QString& provider, Params& params) override {
        return timed(provider, [&] { return m_inner.openProvider(provider, params); });
    }
    ApplyResult applyUpdates(const QString& provider, const Params& params,
                             const ChangePacket& changes) override {
        return timed(provider, [&] { return m_inner.applyUpdates(provider, params, changes); });
    }
    bool packsInserts() const override { return m_inner.packsInserts(); }
    // Reads sent ahead are the editor's loading, never a save's: passed on untimed.
    quint64 sendOpen(const QString& provider, const Params& params) override {
        return m_inner.sendOpen(provider, params);
    }
    bool takeOpen(quint64 ticket, DataPacket& packet, Params& params) override {
        return m_inner.takeOpen(ticket, packet, params);
    }
    void dropOpen(quint64 ticket) override { m_inner.dropOpen(ticket); }
    void beginSends() override { m_inner.beginSends(); }
    void endSends() override { m_inner.endSends(); }

    // The calls from here on, in the order made; cleared by each start.
    void start() { m_calls.clear(); }
    const std::vector<std::pair<QString, double>>& calls() const { return m_calls; }

private:
    template <typename Call> auto timed(const QString& name, Call call) -> decltype(call()) {
        const SteadyClock::time_point t = SteadyClock::now();
        auto answer = call();
        m_calls.emplace_back(name, msSince(t));
        return answer;
    }

    ServerConnection& m_inner;
    std::vector<std::pair<QString, double>> m_calls;
};

struct Fixture {
    Fixture() {
        server::Database db;
        db.open(server.dbPath());
        server::DemoSeed::seedCatalogs(db);
        server::DemoSeed::seedCurrencies(db);
        server::DemoSeed::seedAdmin(db);
        server::DemoSeed::seedOperations(db);
        db.exec("INSERT INTO BJ_Obj (id_BJ_Obj, id_business, Name) VALUES (1, 1, 'Бюджет года'), "
                "(2, 1, 'Бюджет проекта');"
                "INSERT INTO BJ_Tree (id_BJ_Tree, id_BJ_Obj, Name) VALUES (1, 1, 'Расходы');"
                "INSERT INTO BJ_Item (id_BJ_Item, id_BJ_Tree, Name) VALUES (1, 1, 'Аренда');");
        server.configure(*dm.mainSocket);
        dm.rsCA->open();
        dm.rsCA->call("DoLogin", {"admin", "admin"});
        dm.id_User = dm.rsCA->call("id_User");
        dm.rsCA = &timed;
    }

    test::TestServer server;
    TDM dm;
    TimedConnection timed{*dm.mainSocket};
    QString saved; // what the last SaveOperRecord wrote (see written())
};

// What an operation holds, ids and clock aside: both sides must write the same. The picture the visa's
// history row keeps is compared with its numbers blanked (they are ids and moments); the values it holds
// are compared in their tables.
QString written(server::Database& db, qint64 id) {
    QStringList out;
    for (const char* sql :
         {"SELECT group_concat(v, ' ') FROM (SELECT OperVid || ':' || OperTypeIn || ':' || "
          "IFNULL(id_Warehouse, "
          "'-') || ':' || IFNULL(id_Repr, '-') || ':' || IFNULL(id_ContrAgent, '-') || ':' || Koeff || ':' "
          "|| "
          "OpComment || ':' || VatIn || ':' || RateOper || ':' || RateMain || ':' || ver || ':' || "
          "(CheckDate IS NOT NULL) || ':' || IFNULL(id_UserChecker, '-') AS v FROM op_Oper2 WHERE id_Oper = "
          "?)",
          "SELECT group_concat(v, ' ') FROM (SELECT id_Goods || ':' || id_Measure || ':' || AmountOper || "
          "':' || "
          "IFNULL(AmountOperBaseMS, '-') || ':' || IFNULL(PriceOper_m4, '-') || ':' || IFNULL(PriceInv_m4, "
          "'-') "
          "AS v FROM op_OperWare WHERE id_Oper = ? ORDER BY id_OperWare)",
          "SELECT group_concat(v, ' ') FROM (SELECT Type || ':' || NumPrm || ':' || IFNULL(DigVal, '-') || "
          "':' || "
          "IFNULL(StrVal, '-') || ':' || IFNULL(DateVal, '-') AS v FROM op_OperExtData WHERE id_Oper = ? "
          "ORDER BY Type, NumPrm)",
          "SELECT group_concat(id_BJ_Obj || ':' || IFNULL(id_BJ_Item, '-') || ':' || NotUse, ' ') FROM "
          "(SELECT * FROM BJ_OperRel WHERE id_Oper = ? ORDER BY id_BJ_Obj)",
          "SELECT group_concat(Action || ':' || ver || ':' || id_User || ':' || (Snapshot IS NOT NULL), ' ') "
          "FROM "
          "(SELECT * FROM op_OperHist WHERE id_Oper = ? ORDER BY ver)",
          "SELECT COUNT(*) FROM op_OperHistLine WHERE id_Oper = ?",
          "SELECT Snapshot FROM op_OperHist WHERE id_Oper = ? AND Action = 'visa'"}) {
        server::Statement st = db.prepare(QString::fromLatin1(sql));
        st.bindAll({id});
        out << st.scalar().toString();
    }
    static const QRegularExpression Number(QStringLiteral("\\d+"));
    out.last().replace(Number, QStringLiteral("#"));
    return out.join(QLatin1Char(','));
}

void mustMatch(const QString& real, const QString& direct) {
    if (real != direct) {
        std::fprintf(stderr, "the direct save writes other rows (%s) than SaveOperRecord (%s)\n",
                     qPrintable(direct), qPrintable(real));
        std::abort();
    }
}

Fixture& fixture() {
    static Fixture f;
    return f;
}

// What an editor holds when the user presses OK on a new operation.
struct Editor {
    ClientDataSet header;
    ClientDataSet lines;
    OperExtDataModel ext{*DM->rsCA};
    OperBudgetLinesModel budget{*DM->rsCA};

    Editor() {
        header.setProvider(DM->rsCA, "dsOperProp_v2");
        header.setParam("@id_Oper", Value(-1));
        header.setParam("@is_Mirr", Value(false));
        header.open();
        lines.setProvider(DM->rsCA, "dsOperWare");
        lines.setParam("@id_Oper", Value(-1));
        lines.open();
        ext.LoadExtDataVal(Value(), Value(Trade));
        budget.Load(-1, Trade, -1);
    }

    void fill() {
        header.close();
        header.open();
        header.append();
        const std::pair<const char*, Value> values[] = {
            {"OperVid", 1},       {"id_business", Trade},
            {"OperTypeIn", true}, {"Id_CurrencyOper", 1},
            {"RateOper", 1.0},    {"id_Warehouse", server::DemoSeed::MainWarehouseId},
            {"id_Repr", 2},       {"Koeff", 0},
            {"OperState", 0},     {"OpComment", "Закупка"},
            {"VatIn", true},      {"is_Mirr", false},
        };
        for (const auto& [name, v] : values)
            header.fieldByName(QString::fromLatin1(name))->setValue(v);
        header.post();
        lines.close();
        lines.open();
        for (int i = 0; i < Lines; ++i) {
            lines.append();
            lines.fieldByName("id_Goods")->setValue(Value(1 + i % 4));
            lines.fieldByName("id_Measure")->setValue(Value(1));
            lines.fieldByName("AmountOper")->setValue(Value(2.0 + i));
            lines.fieldByName("PriceOper")->setValue(Value(10.5 + i));
            lines.post();
        }
        ext.cdsExtData.locate("Type;NumPrm", {2, 1});
        ext.setCurrentValue(Value("Д-15"));
        ext.cdsExtData.locate("Type;NumPrm", {3, 1});
        ext.setCurrentValue(Value(DateTime::fromDate(2024, 6, 1)));
        // A new operation's budget lines: the last save pointed the model at the operation it saved.
        budget.Load(-1, Trade, -1);
        budget.cdsBJ_ByOper.locate("id_BJ_Obj", Value(1));
        budget.setItem(Value(1), "Аренда");
    }
};

double quantile(std::vector<double>& ms, int percent) {
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, ms.size() * static_cast<size_t>(percent) / 100)];
}

void percentiles(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty())
        return;
    state.counters["p50_ms"] = quantile(ms, 50);
    state.counters["p99_ms"] = quantile(ms, 99);
}

// Each save's calls as the timed connection saw them, by their place in the save, and the client's own
// processor time; printed after the runs.
struct SaveParts {
    std::vector<QString> names;              // of the first save; every later one must make the same calls
    std::vector<std::vector<double>> callMs; // by place
    std::vector<double> sumMs;
    std::vector<double> clientCpuMs;
    std::vector<double> saveMs;

    void add(const std::vector<std::pair<QString, double>>& calls, double clientCpu, double save) {
        if (names.empty()) {
            for (const auto& c : calls)
                names.push_back(c.first);
            callMs.resize(calls.size());
        }
        if (calls.size() != names.size())
            bench::fail("a save made other calls than the first save");
        double sum = 0;
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].first != names[i])
                bench::fail("a save made other calls than the first save");
            callMs[i].push_back(calls[i].second);
            sum += calls[i].second;
        }
        sumMs.push_back(sum);
        clientCpuMs.push_back(clientCpu);
        saveMs.push_back(save);
    }

    void print() {
        if (names.empty())
            return;
        std::vector<double> outside;
        for (size_t i = 0; i < saveMs.size(); ++i)
            outside.push_back(saveMs[i] - sumMs[i]);
        std::printf("SaveOperRecord and its visa, p50 / p99 over %zu saves, ms:\n", saveMs.size());
        const auto line = [](const QString& what, std::vector<double>& ms) {
            std::printf("  %-34s %6.2f / %6.2f\n", qPrintable(what), quantile(ms, 50), quantile(ms, 99));
        };
        for (size_t i = 0; i < names.size(); ++i)
            line(names[i], callMs[i]);
        line(QStringLiteral("the %1 calls, a save's sum").arg(names.size()), sumMs);
        line(QStringLiteral("the save outside its calls"), outside);
        line(QStringLiteral("the whole save"), saveMs);
        line(QStringLiteral("the client thread's processor"), clientCpuMs);
    }
};

SaveParts& saveParts() {
    static SaveParts p;
    return p;
}

// The editor's OK: the new operation saved, then visaed; its id, -1 when the visa was refused.
qint64 saveAndVisa(Fixture& f, Editor& editor) {
    qint64 id = -1;
    SaveOperRecord(*DM->rsCA, id, editor.header, &editor.lines, &editor.ext, &editor.budget, true);
    return f.dm.rsCA->call(names::method::OP_OperSetCheckDate_v2, {id, f.dm.id_User}).toInt() == 1 ? id : -1;
}

void keepSaved(Fixture& f, qint64 id) {
    server::Database db;
    db.open(f.server.dbPath());
    f.saved = written(db, id);
}

void BM_SaveOperRecord(benchmark::State& state) {
    Fixture& f = fixture();
    Editor editor;
    std::vector<double> ms;
    ms.reserve(Saves);
    const qint64 logged = f.server.scalar("SELECT COUNT(*) FROM srv_Request").toInt();
    qint64 last = -1;
    for (auto _ : state) {
        editor.fill();
        f.timed.start();
        const double cpu = bench::Clock::threadSeconds();
        const auto start = std::chrono::steady_clock::now();
        const qint64 id = saveAndVisa(f, editor);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (id < 0)
            bench::fail("the visa was refused");
        state.SetIterationTime(took.count());
        ms.push_back(took.count() * 1000);
        saveParts().add(f.timed.calls(), (bench::Clock::threadSeconds() - cpu) * 1000, ms.back());
        if (ms.size() == 1 &&
            f.server.scalar("SELECT COUNT(*) FROM srv_Request").toInt() - logged != WritesPerSave)
            bench::fail(
                "the save and visa no longer make five writes (the add, two packets, the commit, "
                "the visa)");
        last = id;
    }
    keepSaved(f, last);
    percentiles(state, ms);
    state.counters["calls_per_save"] = CallsPerSave;
}
BENCHMARK(BM_SaveOperRecord)->Iterations(Saves)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SaveDirect(benchmark::State& state) {
    Fixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    bench::AsideCheckpoints aside(db);
    std::vector<double> ms;
    ms.reserve(Saves);
    qint64 last = -1;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const qint64 now = DateTime::now().ms;
        db.exec("BEGIN IMMEDIATE");
        db.execute(
            "INSERT INTO op_Oper2 (id_business, OperVid, Correct, OperTypeIn, Id_CurrencyOper, "
            "RateOper, id_Warehouse, id_Repr, id_ContrAgent, Koeff, OperState, id_UserCreator, OpComment, "
            "VatIn, DateCreate, DateLocal, RealDataCreate, RateMain, AutoGen) VALUES (1, 1, 0, 1, 1, 1, "
            "151, 2, 2, 0, 0, 1, 'Закупка', 1, ?, ?, ?, 1, 0)",
            {now, now, now});
        const qint64 id = db.lastInsertId();
        server::Statement line = db.prepare("INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, "
                                            "AmountOper, AmountOperBaseMS, PriceOper_m4, "
                                            "PriceInv_m4) VALUES (?, ?, 1, ?, ?, ?, ?)");
        for (int i = 0; i < Lines; ++i) {
            line.bindAll(
                {id, 1 + i % 4, 2.0 + i, 2.0 + i, qint64((10.5 + i) * 10000), qint64((10.5 + i) * 10000)});
            line.exec();
            line.reset();
        }
        db.execute("INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, StrVal) VALUES (?, 2, 1, 'Д-15')",
                   {id});
        db.execute("INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, DateVal) VALUES (?, 3, 1, ?)",
                   {id, DateTime::fromDate(2024, 6, 1).ms});
        db.execute("INSERT INTO BJ_OperRel (id_Oper, id_BJ_Obj, id_BJ_Item, NotUse) VALUES (?, 1, 1, 0), "
                   "(?, 2, NULL, 0)",
                   {id, id});
        db.execute(
            "INSERT INTO op_OperHist (id_Oper, ver, DateChange, id_User, Action) VALUES (?, 1, ?, 1, 'add')",
            {id, now});
        db.exec("COMMIT");
        db.exec("BEGIN IMMEDIATE");
        const QString before = server::OperRecord::snapshot(db, id);
        db.execute("UPDATE op_Oper2 SET ver = ver + 1, CheckDate = ?, id_UserChecker = 1 WHERE id_Oper = ?",
                   {now, id});
        db.execute("INSERT INTO op_OperHist (id_Oper, ver, DateChange, id_User, Action, Snapshot) "
                   "VALUES (?, 2, ?, 1, 'visa', ?)",
                   {id, now, before});
        db.exec("COMMIT");
        last = id;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        ms.push_back(took.count() * 1000);
    }
    if (f.saved.isEmpty()) {
        Editor editor;
        editor.fill();
        keepSaved(f, saveAndVisa(f, editor));
    }
    mustMatch(f.saved, written(db, last));
    percentiles(state, ms);
}
BENCHMARK(BM_SaveDirect)->Iterations(Saves)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const int code = ravel::bench::runBenchmarks(argc, argv);
    saveParts().print();
    return code;
}
