// The universal filter's grouping search at 1,000,000 operations of one business (ArcSeed's mix): every
// operation since 2000 (all of them) grouped by counterparty name and kind, with the sum and the count
// of their sums, rolled up into the result tree (UFResultTree) as the filter window shows it.
//
// BM_TreeFloor: the floor. The same selection grouped by a GROUP BY written by hand in this process over the
//   kept archive rows themselves (op_ArcLine by the business's dates, the counterparty's name joined, the
//   user's visibility), its rows turned into a DataPacket and rolled up the same way.
// BM_TreeSearch: "dsGetDataTree" on a logged-in connection to the filter object with the texts the client's
//   builder writes (TaskQueryText, BuildTreeQuery): the parser, the statement, conversion, encoding,
//   loopback transfer and decoding, then the same roll-up. Checked once against the floor row by row.
//   "x_floor" is the ratio to the floor (target: within 2x), "x_floor_cpu" the same of processor time (the
//   server's thread too: it holds on a machine busy with other work); "tree_ms" is the roll-up alone.
// BM_TreeFill: the result page filling its tree (TfFltTree::ShowResult: the roll-up, the nodes' texts and
//   the columns fitted) from the search's rows, never shown, so nothing is painted.
//
// The grouping reads its rows in a subquery: over the archive row's view at once it would make all of the
// view's joins for every row.
#include "bench/ArcSeed.h"
#include "bench/BenchSupport.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "filter/TfFltTree.h"
#include "filter/model/UFResultTree.h"
#include "filter/model/UniverseFilter.h"
#include "filter/model/UniverseFilterUnit2.h"
#include "platform/data/DataPacket.h"
#include "platform/net/SocketConnection.h"
#include "platform/settings/UserStore.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/Statement.h"
#include "server/main/operations/ArcRowShape.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestServer.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

using namespace ravel;

namespace {

constexpr qint64 Business = server::DemoSeed::TradeBusinessId;
constexpr int Operations = 1000000;
constexpr int RelOper = 1;
constexpr int RelCA = 9;
constexpr int PKind = 2;
constexpr int PSumm = 10;
constexpr int PDate = 1;
const QVector<int> Codes{aggcode::Sum, aggcode::Count};

struct Fixture {
    Fixture() {
        bench::ArcSeed::seedFile(db, server.dbPath(), Business, Operations);
        bench::logIn(server, conn);
        // The texts the filter window writes for this filter.
        TTaskMasterClass general(&conn);
        LoadFilterObjects(conn, 1, general);
        AddCondition(general, Value(PDate), Value(), Value(RelOper), condcode::GreaterOrEqual,
                     QString::number(DateTime::fromDate(2000, 1, 1).toOle()), {});
        setText = TaskQueryText(general, nullptr).sql;
        groups = {GroupColumnRecord(general, Value(), Value(RelCA)),
                  GroupColumnRecord(general, Value(PKind), Value(RelOper))};
        treeText = BuildTreeQuery(general, groups,
                                  {AggregateRecord(general, Value(PSumm), Value(RelOper), aggcode::Sum),
                                   AggregateRecord(general, Value(PSumm), Value(RelOper), aggcode::Count)});
    }

    test::TestServer server;
    server::Database db;
    SocketConnection conn{names::FilterObject};
    QString setText;
    QString treeText;
    QVector<UniverseFilterUnit2::TFltField> groups;
    // The result page keeps its layout in the user's store: a store of this run's own.
    QTemporaryDir store;
    bench::FloorRuns floor;
};

Fixture& fixture() {
    static std::unique_ptr<Fixture> f = std::make_unique<Fixture>();
    return *f;
}

DataPacket floorRows(Fixture& f) {
    server::Statement st = f.db.prepare(
        QStringLiteral("SELECT c.Name, a.OperVid, SUM(a.SummOper_m4 / 10000.0), COUNT(a.SummOper_m4) "
                       "FROM op_ArcLine a LEFT JOIN CA_ContrAgent c ON c.id_ContrAgent = a.id_ContrAgent "
                       "WHERE a.id_business = :b AND a.id_Arc IS NULL AND a.DateCreate >= :d AND ") +
        server::ArcRowShape::visibleTo(QStringLiteral("a"), QStringLiteral(":u")) +
        QStringLiteral(" GROUP BY c.Name, a.OperVid ORDER BY 1, 2"));
    st.bind(":b", Value(Business));
    st.bind(":d", Value(DateTime::fromDate(2000, 1, 1).ms));
    st.bind(":u", Value(server::DemoSeed::AdminUserId));
    DataPacket p;
    p.fields = {{"Name", FieldType::String},
                {"OperVid", FieldType::Integer},
                {"F0", FieldType::Float},
                {"F1", FieldType::Integer}};
    while (st.step()) {
        const Value sum = st.column(2);
        p.rows.append({st.column(0), st.column(1), sum.isNull() ? sum : Value(sum.toDouble()), st.column(3)});
    }
    return p;
}

DataPacket searchRows(Fixture& f) {
    Params params;
    setParam(params, "@id_business", Value(Business));
    setParam(params, "@TreeSQL", Value(f.treeText));
    setParam(params, "@SQLText0", Value(f.setText));
    setParam(params, "@FltExtPatam0", Value());
    return f.conn.openProvider(names::provider::dsGetDataTree, params);
}

using bench::Clock;

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_TreeFloor(benchmark::State& state) {
    Fixture& f = fixture();
    const Clock clock;
    qint64 nodes = 0;
    for (auto _ : state) {
        UFResultTree tree;
        tree.Build(floorRows(f), 2, Codes);
        nodes = tree.Nodes().size();
        benchmark::DoNotOptimize(nodes);
    }
    f.floor.add(state, clock);
    state.counters["nodes"] = static_cast<double>(nodes);
}

void BM_TreeSearch(benchmark::State& state) {
    Fixture& f = fixture();
    {
        const DataPacket got = searchRows(f);
        const DataPacket want = floorRows(f);
        bool same = got.rows.size() == want.rows.size() && !want.rows.isEmpty();
        for (qsizetype i = 0; same && i < want.rows.size(); ++i) {
            const Row a = got.rows[i];
            const Row b = want.rows[i];
            same = a[0].toString() == b[0].toString() && a[1].toInt() == b[1].toInt() &&
                   qAbs(a[2].toDouble() - b[2].toDouble()) < 0.005 && a[3].toInt() == b[3].toInt();
        }
        if (!same) {
            bench::fail("the grouping search does not give the floor's rows");
            return;
        }
    }
    const Clock clock;
    double treeSeconds = 0;
    qint64 nodes = 0;
    for (auto _ : state) {
        const DataPacket rows = searchRows(f);
        const auto built = std::chrono::steady_clock::now();
        UFResultTree tree;
        tree.Build(rows, 2, Codes);
        treeSeconds += seconds(built);
        nodes = tree.Nodes().size();
        benchmark::DoNotOptimize(nodes);
    }
    f.floor.ratios(state, clock);
    state.counters["tree_ms"] = treeSeconds * 1000.0 / static_cast<double>(state.iterations());
    state.counters["nodes"] = static_cast<double>(nodes);
}

void BM_TreeFill(benchmark::State& state) {
    Fixture& f = fixture();
    UserStore::setCurrentDirectory(f.store.path());
    const DataPacket rows = searchRows(f);
    TDM dm;
    test::logIn(dm, f.server, QStringLiteral("admin"), QStringLiteral("admin"));
    qint64 nodes = 0;
    {
        TfFltTree frame;
        for (auto _ : state) {
            frame.ShowResult(rows, f.groups, Codes, {QStringLiteral("Сумма"), QStringLiteral("Количество")});
            nodes = frame.result().Nodes().size();
            benchmark::DoNotOptimize(nodes);
        }
    }
    state.counters["nodes"] = static_cast<double>(nodes);
}

} // namespace

int main(int argc, char** argv) {
    return bench::runWindowBenchmarks(argc, argv, [] {
        // The floor runs first: the ratio needs it.
        benchmark::RegisterBenchmark("BM_TreeFloor", BM_TreeFloor)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark("BM_TreeSearch", BM_TreeSearch)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark("BM_TreeFill", BM_TreeFill)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
    });
}
