// The archive's batch visa of 10,000 selected operations, on loopback against an in-process server over
// ArcSeed's archive of one business (17,000 operations, about 11,000 of them unvisaed live ones).
//
// BM_BatchVisa: what the archive does for a selection of several operations: ArcActionsModel's list of
//   distinct unvisaed operations from the selected rows of the frame's dataset ("dsArc2" rows of the whole
//   period), then one call ("OP_OperSetCheckDateList") in which the server checks each operation's right,
//   day and state and writes the visas and their history rows in one transaction. "calls" counts the calls.
// BM_VisaPerOperation: the loop as it was, and as it still is for a lone operation: for each operation the
//   calls an automatic visa makes for an unmodified operation: its header ("dsOperProp_v2"), the visa right
//   ("Rights_GetUserRights") and the visa ("OP_OperSetCheckDate_v2"). Editors and their windows are left out.
// BM_VisaDirect, the baseline: the same state change written straight into SQLite in one transaction on a
//   connection of this process (visa date, checker, version and one history row per operation); no
//   session, rights, checks, encoding or socket.
// Before each iteration the visas are taken off again by straight SQL, outside the timing. "x_direct" is
// the ratio to the last BM_VisaDirect run (target: within 5x).
#include "archive/ArcActionsModel.h"
#include "archive/ArcModel.h"
#include "bench/ArcSeed.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "operations/OperCloseModel.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/DemoSeed.h"
#include "tests/support/TestServer.h"

#include <QCoreApplication>
#include <QSet>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace ravel;

namespace {

constexpr qint64 Business = server::DemoSeed::TradeBusinessId;
constexpr int Operations = 17000;
constexpr int Visas = 10000;
// The header, the visa right and the visa.
constexpr int CallsPerVisa = 3;

struct Fixture {
    Fixture() {
        server::Database db;
        db.open(server.dbPath());
        server::DemoSeed::seedCatalogs(db);
        bench::ArcSeed::fill(db, Business, Operations);
        // The batch's operations: the first unvisaed live ones of open days.
        const auto rows = db.query(
            QStringLiteral("SELECT id_Oper FROM op_Oper2 WHERE id_business = ? AND CheckDate IS NULL AND "
                           "Deleted = 0 AND HidedOper = 0 AND OperVid NOT IN (201, -1) ORDER BY id_Oper "
                           "LIMIT ?"),
            {Business, Visas});
        for (const auto& r : rows)
            opers.append(r[0].toInt());
        server.configure(*dm.rsCA);
        dm.rsCA->open();
        dm.rsCA->call("DoLogin", {"admin", "admin"});
        dm.id_User = dm.rsCA->call("id_User");
    }

    // Takes the batch's visas off again.
    void unvisa() {
        server::Database db;
        db.open(server.dbPath());
        QStringList ids;
        for (qint64 id : opers)
            ids << QString::number(id);
        db.exec(QStringLiteral(
                    "UPDATE op_Oper2 SET CheckDate = NULL, id_UserChecker = NULL WHERE id_Oper IN (%1)")
                    .arg(ids.join(QLatin1Char(','))));
    }

    test::TestServer server;
    TDM dm;
    QList<qint64> opers;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The rows of the frame's dataset that hold the batch's operations.
QVector<int> selectedRows(const ClientDataSet& ds, const QList<qint64>& opers) {
    const int id = ds.fieldIndex(QStringLiteral("id_Oper"));
    const QSet<qint64> wanted(opers.begin(), opers.end());
    QVector<int> selected;
    for (int r = 0; r < ds.visibleRowCount(); ++r)
        if (wanted.contains(ds.valueAt(r, id).toInt()))
            selected.append(r);
    return selected;
}

double& directSeconds() {
    static double s = 0;
    return s;
}

void BM_VisaDirect(benchmark::State& state) {
    Fixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    for (auto _ : state) {
        state.PauseTiming();
        f.unvisa();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const qint64 now = DateTime::now().ms;
        db.exec("BEGIN IMMEDIATE");
        server::Statement visa = db.prepare(
            "UPDATE op_Oper2 SET CheckDate = ?, id_UserChecker = 1, ver = ver + 1 WHERE id_Oper = ?");
        server::Statement hist = db.prepare("INSERT INTO op_OperHist (id_Oper, ver, DateChange, id_User, "
                                            "Action) VALUES (?, 1, ?, 1, 'visa')");
        for (qint64 id : f.opers) {
            visa.bindAll({now, id});
            visa.exec();
            visa.reset();
            hist.bindAll({id, now});
            hist.exec();
            hist.reset();
        }
        db.exec("COMMIT");
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        directSeconds() = took.count();
    }
    state.counters["operations"] = f.opers.size();
}
BENCHMARK(BM_VisaDirect)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_VisaPerOperation(benchmark::State& state) {
    Fixture& f = fixture();
    ArcModel arc;
    arc.SetBusiness(Value(Business));
    arc.dtFrom = QDate(2000, 1, 1);
    arc.dtTo = QDate(2100, 1, 1);
    ArcActionsModel actions(arc);
    qint64 calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.unvisa();
        arc.Refresh(-1, false);
        const QVector<int> selected = selectedRows(*arc.dataSet(), f.opers);
        calls = 0;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const QVector<ArcActionsModel::Oper> list = actions.visaList(selected);
        ClientDataSet header;
        header.setProvider(DM->rsCA, names::provider::dsOperProp_v2);
        int refused = 0;
        actions.runVisa(list, [&](const ArcActionsModel::Oper& o) {
            header.close();
            header.setParam(QStringLiteral("@id_Oper"), Value(o.id));
            header.setParam(QStringLiteral("@is_Mirr"), Value(false));
            header.open();
            if (!OperCloseModel::hasVisaRight(header))
                ++refused;
            if (DM->rsCA->call(names::method::OP_OperSetCheckDate_v2, {o.id, DM->id_User}).toInt() != 1)
                ++refused;
            calls += CallsPerVisa;
        });
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        if (f.opers.size() < Visas || list.size() != f.opers.size() || refused > 0)
            state.SkipWithError("the batch did not visa every selected operation");
        if (directSeconds() > 0)
            state.counters["x_direct"] = took.count() / directSeconds();
    }
    state.counters["operations"] = f.opers.size();
    state.counters["calls"] = calls;
}
BENCHMARK(BM_VisaPerOperation)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BatchVisa(benchmark::State& state) {
    Fixture& f = fixture();
    ArcModel arc;
    arc.SetBusiness(Value(Business));
    arc.dtFrom = QDate(2000, 1, 1);
    arc.dtTo = QDate(2100, 1, 1);
    ArcActionsModel actions(arc);
    qint64 calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.unvisa();
        arc.Refresh(-1, false);
        const QVector<int> selected = selectedRows(*arc.dataSet(), f.opers);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const QVector<ArcActionsModel::Oper> list = actions.visaList(selected);
        const ArcActionsModel::Outcome out = actions.runVisaList(list);
        calls = 1;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        if (f.opers.size() < Visas || list.size() != f.opers.size() || !out.refused.isEmpty() ||
            out.done.size() != f.opers.size())
            state.SkipWithError("the batch did not visa every selected operation");
        if (directSeconds() > 0)
            state.counters["x_direct"] = took.count() / directSeconds();
    }
    state.counters["operations"] = f.opers.size();
    state.counters["calls"] = calls;
}
BENCHMARK(BM_BatchVisa)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
