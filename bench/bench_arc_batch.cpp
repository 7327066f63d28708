// The archive's batch visa of 10,000 selected operations, on loopback against an in-process server over
// ArcSeed's archive of one business (19,000 operations, about 12,000 of them unvisaed live ones), with
// stock at every warehouse and money on every account so that the editors' checks let them all through.
//
// BM_BatchVisa: what the archive does for a selection of several operations: ArcActionsModel's list of
//   distinct unvisaed operations from the selected rows of the frame's dataset ("dsArc2" rows of the whole
//   period), then one call ("OP_OperSetCheckDateList") in which the server checks each operation's right,
//   day and state and what its editor checks before a visa (sides, counterparty, currency, the stock of each
//   ware line, the account's money), and writes the visas and their history rows in one transaction.
//   "calls" counts the calls.
// BM_VisaPerOperation: the loop as it was, and as it still is for a lone operation: for each operation the
//   calls an automatic visa makes for an unmodified operation: its header ("dsOperProp_v2"), the visa right
//   ("Rights_GetUserRights") and the visa ("OP_OperSetCheckDate_v2"). Editors and their windows are left out.
// BM_BatchUnvisa: the batch visa removal of the same operations from the frame's rows: the list, one call
//   ("OP_OperDelCheckDateList") and the visas cleared in the local rows.
// BM_VisaDirect, the baseline: the same state change written straight into SQLite in one transaction on a
//   connection of this process, set-based as the server writes it: the ids into a temporary table, one
//   INSERT ... SELECT of the history rows keeping each operation's picture before (OperRecord::snapshotSql,
//   the server's own expression), one UPDATE of the visa date, checker and version; no session, rights,
//   checks, encoding or socket; its commits leave the log's checkpoint to a thread, as the server's do.
// BM_UnvisaDirect, the unvisa's baseline: the same for the visa's removal ("unvisa" history rows, the
//   visa date cleared).
//   Every batch checks once that its history rows are its baseline's (one row with a snapshot per
//   operation, the same pictures) and that it leaves the operations as its baseline does (visaed or not,
//   and by whom), or aborts.
// Before each iteration the visas are taken off again (or put back) by straight SQL, outside the timing.
// "x_direct" is a batch's time per operation over its baseline's mean time per operation, over all its
// iterations (target: within 5x).
#include "archive/model/ArcActionsModel.h"
#include "archive/model/ArcModel.h"
#include "bench/ArcSeed.h"
#include "bench/BenchSupport.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "operations/model/OperCloseModel.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/main/operations/OperRecord.h"
#include "tests/support/TestServer.h"

#include <QSet>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace ravel;

namespace {

constexpr qint64 Business = server::DemoSeed::TradeBusinessId;
constexpr int Operations = 19000;
constexpr int Visas = 10000;
// The header, the visa right and the visa.
constexpr int CallsPerVisa = 3;

struct Fixture {
    Fixture() {
        server::Database db;
        db.open(server.dbPath());
        server::DemoSeed::seedCatalogs(db);
        bench::ArcSeed::fill(db, Business, Operations);
        stockAndMoney(db);
        // The batch's operations: the first unvisaed live ones of open days whose editors offer the
        // automatic visa and ask nothing (a transfer between own accounts marked as profit or expense is
        // refused by its editor's check).
        const auto rows = db.query(
            QStringLiteral("SELECT id_Oper FROM op_Oper2 WHERE id_business = ? AND CheckDate IS NULL AND "
                           "Deleted = 0 AND HidedOper = 0 AND OperVid NOT IN (201, -1, 101) AND "
                           "NOT (OperVid = 2 AND id_Acc_Ext IS NOT NULL AND COALESCE(Koeff, 0) <> 0) "
                           "ORDER BY id_Oper LIMIT ?"),
            {Business, Visas});
        for (const auto& r : rows)
            opers.append(r[0].toInt());
        bench::logIn(server, dm);
    }

    // A visaed receipt of plenty of every ware at every warehouse, and of plenty of money in both
    // currencies on every account, before the seeded operations.
    static void stockAndMoney(server::Database& db) {
        const qint64 at = DateTime::fromDate(2020, 1, 1).ms;
        const QString common = QStringLiteral(
            "INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, Correct, DateCreate, DateLocal, "
            "RealDataCreate, id_UserCreator, Id_CurrencyOper, PriceOper_m4, RateOper, RateMain, %1, "
            "CheckDate, id_UserChecker, Deleted) ");
        db.execute(common.arg(QStringLiteral("id_Warehouse")) +
                       QStringLiteral("SELECT ?1, 1, 1, 0, ?2, ?2, ?2, 1, 1, NULL, 1, 1, id_Warehouse, ?2, "
                                      "1, 0 FROM WH_WareHouse WHERE id_business = ?1"),
                   {Business, at});
        db.execute(QStringLiteral("INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, "
                                  "AmountOper, AmountOperBaseMS, PriceOper_m4, PriceInv_m4) "
                                  "SELECT o.id_Oper, g.id_Goods, ?3, 1, 1e9, 1e9, 10000, 10000 "
                                  "FROM op_Oper2 o JOIN PL_Goods g ON g.id_business = o.id_business "
                                  "WHERE o.id_business = ?1 AND o.OperVid = 1 AND o.DateCreate = ?2"),
                   {Business, at, server::DemoSeed::PieceMeasureId});
        db.execute(common.arg(QStringLiteral("id_Acc")) +
                       QStringLiteral("SELECT ?1, 2, 1, 0, ?2, ?2, ?2, 1, c.n, 10000 * 1e12, 1, 1, a.id_Acc, "
                                      "?2, 1, 0 FROM Acc_Acc a JOIN (SELECT 1 AS n UNION ALL SELECT 2) c "
                                      "WHERE a.id_business = ?1"),
                   {Business, at});
    }

    // Takes the batch's visas off again.
    void unvisa() { setVisas(QStringLiteral("CheckDate = NULL, id_UserChecker = NULL")); }
    // Puts the batch's visas back.
    void visa() { setVisas(QStringLiteral("CheckDate = DateCreate, id_UserChecker = 1")); }

    void setVisas(const QString& assignments) {
        server::Database db;
        db.open(server.dbPath());
        QStringList ids;
        for (qint64 id : opers)
            ids << QString::number(id);
        db.exec(QStringLiteral("UPDATE op_Oper2 SET %1 WHERE id_Oper IN (%2)")
                    .arg(assignments, ids.join(QLatin1Char(','))));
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

// A baseline's mean time per operation, each repetition's: of the visa (true) or of its removal.
bench::FloorRuns& directPerOperation(bool visa) {
    static bench::FloorRuns s[2];
    return s[visa ? 1 : 0];
}

// The history rows of the action written since `since` for the batch's operations, with the pictures they
// keep.
QString visaHistory(qint64 since, const QString& action = QStringLiteral("visa")) {
    server::Database db;
    db.open(fixture().server.dbPath());
    QStringList ids;
    for (qint64 id : fixture().opers)
        ids << QString::number(id);
    // The pictures by their values (a number may be written "1" or "1.0"), without the header's version:
    // the batch and the baseline start from other versions.
    const Value v = db.scalar(
        QStringLiteral(
            "SELECT (SELECT COUNT(*) || '/' || COUNT(Snapshot) FROM op_OperHist h WHERE %1) || '/' || "
            "(SELECT COUNT(*) || '/' || COALESCE(SUM(CASE WHEN t.type IN ('integer', 'real') AND t.atom = "
            "CAST(t.atom AS INTEGER) THEN CAST(t.atom AS INTEGER) END), 0) || '/' || COALESCE(SUM(CASE WHEN "
            "t.type = "
            "'real' AND t.atom <> CAST(t.atom AS INTEGER) THEN CAST(ROUND(t.atom * 10000) AS INTEGER) "
            "END), 0) || '/' || "
            "COALESCE(SUM(CASE WHEN t.type = 'text' THEN length(t.atom) END), 0) FROM op_OperHist h, "
            "json_tree(h.Snapshot) t WHERE %1 AND t.atom IS NOT NULL AND t.fullkey <> '$.header[0].ver')")
            .arg(QStringLiteral("h.Action = '%1' AND h.DateChange >= ?1 AND h.id_Oper IN (%2)")
                     .arg(action, ids.join(QLatin1Char(',')))),
        {since});
    // And the operations as the action leaves them: visaed or not, and by whom.
    const Value state =
        db.scalar(QStringLiteral(
                      "SELECT COUNT(CheckDate) || '/' || COALESCE(group_concat(DISTINCT id_UserChecker), '') "
                      "FROM op_Oper2 WHERE id_Oper IN (%1)")
                      .arg(ids.join(QLatin1Char(','))));
    return v.toString() + QLatin1Char('/') + state.toString();
}

QString& directHistory(bool visa) {
    static QString s[2];
    return s[visa ? 1 : 0];
}

void mustMatchDirect(const QString& history, bool visa) {
    if (!directHistory(visa).isEmpty() && history != directHistory(visa)) {
        std::fprintf(stderr, "the batch writes other history (%s) than the baseline (%s)\n",
                     qPrintable(history), qPrintable(directHistory(visa)));
        std::abort();
    }
}

// The archive frame's model over the whole period of the business, and its actions.
struct Frame {
    Frame() {
        arc.SetBusiness(Value(Business));
        arc.dtFrom = QDate(2000, 1, 1);
        arc.dtTo = QDate(2100, 1, 1);
    }
    // Outside the timing: the batch's visas taken off (or put back) by straight SQL, and the frame's rows
    // of the batch read again.
    QVector<int> resetBatch(benchmark::State& state, bool visaed) {
        state.PauseTiming();
        if (visaed)
            fixture().visa();
        else
            fixture().unvisa();
        arc.Refresh(-1, false);
        const QVector<int> selected = selectedRows(*arc.dataSet(), fixture().opers);
        state.ResumeTiming();
        return selected;
    }

    ArcModel arc{fixture().dm};
    ArcActionsModel actions{fixture().dm, arc};
};

// Times one batch by the wall clock (the iteration's time) beside the baseline's median.
template <class Batch> void timeBatch(benchmark::State& state, bool visa, Batch&& batch) {
    const auto start = std::chrono::steady_clock::now();
    batch();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    directPerOperation(visa).ratios(state, took.count() / static_cast<double>(fixture().opers.size()), 0,
                                    "x_direct");
}

// The baseline's write: the visa put on (or taken off) every operation of the batch, set-based.
void writeDirect(server::Database& db, const QList<qint64>& opers, bool visa, qint64 now) {
    db.exec("BEGIN IMMEDIATE");
    db.exec("CREATE TEMP TABLE IF NOT EXISTS bench_VisaWrite (id_Oper INTEGER PRIMARY KEY); "
            "DELETE FROM temp.bench_VisaWrite");
    server::Statement add = db.prepare("INSERT OR IGNORE INTO temp.bench_VisaWrite (id_Oper) VALUES (?)");
    for (qint64 id : opers) {
        add.bindAll({id});
        add.exec();
        add.reset();
    }
    db.execute(QStringLiteral("INSERT INTO op_OperHist (id_Oper, ver, DateChange, id_User, Action, Snapshot) "
                              "SELECT o.id_Oper, o.ver + 1, ?, 1, ?, %1 FROM temp.bench_VisaWrite k "
                              "JOIN op_Oper2 o ON o.id_Oper = k.id_Oper")
                   .arg(server::OperRecord::snapshotSql(db, QStringLiteral("o.id_Oper"))),
               {now, visa ? QStringLiteral("visa") : QStringLiteral("unvisa")});
    if (visa)
        db.execute("UPDATE op_Oper2 SET ver = ver + 1, CheckDate = ?, id_UserChecker = 1 "
                   "WHERE id_Oper IN (SELECT id_Oper FROM temp.bench_VisaWrite)",
                   {now});
    else
        db.execute("UPDATE op_Oper2 SET ver = ver + 1, CheckDate = NULL "
                   "WHERE id_Oper IN (SELECT id_Oper FROM temp.bench_VisaWrite)");
    db.exec("COMMIT");
}

void direct(benchmark::State& state, bool visa) {
    Fixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    bench::AsideCheckpoints aside(db);
    double total = 0;
    qint64 runs = 0;
    qint64 since = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (visa)
            f.unvisa();
        else
            f.visa();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const qint64 now = DateTime::now().ms;
        since = now;
        writeDirect(db, f.opers, visa, now);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        total += took.count();
        ++runs;
    }
    if (runs > 0 && !f.opers.isEmpty())
        directPerOperation(visa).add(state, total / static_cast<double>(runs) / static_cast<double>(f.opers.size()),
                                     0);
    directHistory(visa) = visaHistory(since, visa ? QStringLiteral("visa") : QStringLiteral("unvisa"));
    state.counters["operations"] = f.opers.size();
}

void BM_VisaDirect(benchmark::State& state) {
    direct(state, true);
}
BENCHMARK(BM_VisaDirect)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_UnvisaDirect(benchmark::State& state) {
    direct(state, false);
}
BENCHMARK(BM_UnvisaDirect)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_VisaPerOperation(benchmark::State& state) {
    Fixture& f = fixture();
    Frame frame;
    qint64 calls = 0;
    for (auto _ : state) {
        calls = 0;
        const QVector<int> selected = frame.resetBatch(state, false);
        QVector<ArcActionsModel::Oper> list;
        int refused = 0;
        timeBatch(state, true, [&] {
            list = frame.actions.visaList(selected);
            ClientDataSet header;
            header.setProvider(DM->rsCA, names::provider::dsOperProp_v2);
            frame.actions.runVisa(list, [&](const ArcActionsModel::Oper& o) {
                header.close();
                header.setParam(QStringLiteral("@id_Oper"), Value(o.id));
                header.setParam(QStringLiteral("@is_Mirr"), Value(false));
                header.open();
                if (!OperCloseModel::hasVisaRight(*DM, header))
                    ++refused;
                if (DM->rsCA->call(names::method::OP_OperSetCheckDate_v2, {o.id, DM->id_User}).toInt() != 1)
                    ++refused;
                calls += CallsPerVisa;
            });
        });
        if (f.opers.size() < Visas || list.size() != f.opers.size() || refused > 0)
            bench::fail("the batch did not visa every selected operation");
    }
    state.counters["operations"] = f.opers.size();
    state.counters["calls"] = calls;
}
BENCHMARK(BM_VisaPerOperation)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BatchVisa(benchmark::State& state) {
    Fixture& f = fixture();
    Frame frame;
    qint64 calls = 0;
    for (auto _ : state) {
        const QVector<int> selected = frame.resetBatch(state, false);
        QVector<ArcActionsModel::Oper> list;
        ArcActionsModel::VisaRun out;
        const qint64 since = DateTime::now().ms;
        timeBatch(state, true, [&] {
            list = frame.actions.visaList(selected);
            out = frame.actions.runVisaChecked(
                list, [](const ArcActionsModel::Oper&) { return AutoVisaOutcome(); });
            calls = 1;
        });
        if (f.opers.size() < Visas || list.size() != f.opers.size() || out.refused.id != 0 ||
            out.done.size() != f.opers.size())
            bench::fail("the batch did not visa every selected operation");
        mustMatchDirect(visaHistory(since), true);
    }
    state.counters["operations"] = f.opers.size();
    state.counters["calls"] = calls;
}
BENCHMARK(BM_BatchVisa)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BatchUnvisa(benchmark::State& state) {
    Fixture& f = fixture();
    Frame frame;
    for (auto _ : state) {
        const QVector<int> selected = frame.resetBatch(state, true);
        ArcActionsModel::Outcome out;
        const qint64 since = DateTime::now().ms;
        timeBatch(state, false, [&] { out = frame.actions.runUnvisa(frame.actions.unvisaList(selected)); });
        if (f.opers.size() < Visas || !out.refused.isEmpty() || out.done.size() != f.opers.size())
            bench::fail("the batch did not unvisa every selected operation");
        mustMatchDirect(visaHistory(since, QStringLiteral("unvisa")), false);
    }
    state.counters["operations"] = f.opers.size();
    state.counters["calls"] = 1;
}
BENCHMARK(BM_BatchUnvisa)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
