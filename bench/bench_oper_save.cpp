// Saving one new operation the way an editor does, on loopback against an in-process server over the demo
// database with two budgets.
//
// BM_SaveOperRecord: one SaveOperRecord of a ware operation (header through "OP_OperAdd_v2", 10 ware lines
//   through "dsOperWare", two extra-data values, one budget line through "dsBJ_ByOper") inside one server
//   transaction, then its visa through "OP_OperSetCheckDate_v2": 6 server calls ("BeginTruns",
//   "OP_OperAdd_v2", two change packets, "CommitTrans", the visa), counted once from the server's request
//   log. Timed: from reading the header row into the arguments to the visa's answer; the datasets it sends
//   are filled beforehand, outside the timing (that is the editor's loading and typing).
// BM_SaveDirect, its baseline: the same rows (header, 10 lines, 2 extra values, the budget line, the three
//   history rows and two version raises the server writes, then the visa with its history row) inserted
//   straight into SQLite in one transaction on a connection of this process; no session, rights, checks, encoding or socket.
// Both report p50_ms and p99_ms over their iterations (1,000 each) beside the mean; target p50 <= 5 ms.
#include "common/Names.h"
#include "core/TDM.h"
#include "operations/model/OperBudgetLinesModel.h"
#include "operations/model/OperExtDataModel.h"
#include "operations/model/SaveOperRecord.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/DemoSeed.h"
#include "tests/support/TestServer.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace ravel;

namespace {

constexpr int Saves = 1000;
constexpr int Lines = 10;
constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;
constexpr int CallsPerSave = 6;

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
    }

    test::TestServer server;
    TDM dm;
};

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
        budget.cdsBJ_ByOper.close();
        budget.cdsBJ_ByOper.open();
        budget.cdsBJ_ByOper.locate("id_BJ_Obj", Value(1));
        budget.setItem(Value(1), "Аренда");
    }
};

void percentiles(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

void BM_SaveOperRecord(benchmark::State& state) {
    Fixture& f = fixture();
    Editor editor;
    std::vector<double> ms;
    ms.reserve(Saves);
    const qint64 logged = f.server.scalar("SELECT COUNT(*) FROM srv_Request").toInt();
    for (auto _ : state) {
        editor.fill();
        const auto start = std::chrono::steady_clock::now();
        qint64 id = -1;
        SaveOperRecord(*DM->rsCA, id, editor.header, &editor.lines, &editor.ext, &editor.budget, true);
        if (f.dm.rsCA->call(names::method::OP_OperSetCheckDate_v2, {id, f.dm.id_User}).toInt() != 1)
            state.SkipWithError("the visa was refused");
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        ms.push_back(took.count() * 1000);
        if (ms.size() == 1 && f.server.scalar("SELECT COUNT(*) FROM srv_Request").toInt() - logged != 4)
            state.SkipWithError("the save and visa no longer make four writes besides the transaction");
    }
    percentiles(state, ms);
    state.counters["calls_per_save"] = CallsPerSave;
}
BENCHMARK(BM_SaveOperRecord)->Iterations(Saves)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SaveDirect(benchmark::State& state) {
    Fixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    std::vector<double> ms;
    ms.reserve(Saves);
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
                   {id, now});
        db.execute("INSERT INTO BJ_OperRel (id_Oper, id_BJ_Obj, id_BJ_Item, NotUse) VALUES (?, 1, 1, 0)",
                   {id});
        for (const char* action : {"add", "lines", "budget", "visa"})
            db.execute(
                "INSERT INTO op_OperHist (id_Oper, ver, DateChange, id_User, Action) VALUES (?, 1, ?, 1, ?)",
                {id, now, action});
        db.execute("UPDATE op_Oper2 SET ver = ver + 3, CheckDate = ?, id_UserChecker = 1 WHERE id_Oper = ?",
                   {now, id});
        db.exec("COMMIT");
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        ms.push_back(took.count() * 1000);
    }
    percentiles(state, ms);
}
BENCHMARK(BM_SaveDirect)->Iterations(Saves)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
