// Opening and saving a ware operation of 1,000 lines in the editor, on loopback against an in-process
// server over the demo database with 1,000 more wares; the operation is a receipt from the supplier into
// the main warehouse, one line per ware.
//
// The operation is stored as the editor stores a receipt (no cost price on its lines), so opening it changes
// nothing.
// BM_OpenWareOper: the frame TfOperWare loads the operation as the editor does (header "dsOperProp_v2",
//   "GetBsnCur", the two distribution lists, the lines "dsOperWare", the extra data "dsExtData_v2", the
//   line pass over prices, the grid set up) and paints itself once offscreen. Timed: from LoadOper to the
//   end of the paint. Reports beside it "repaint_p50_ms", the loaded frame painted a second time (not
//   timed): what the paint alone costs with nothing left to read or lay out.
// BM_OpenDirect, its baseline: the same rows read straight from SQLite on a connection of this process,
//   every cell turned into a Value: the header with its names and its total over the lines, the 1,000 lines
//   with their ware and measure names, the currency list, both distribution lists and the extra data
//   (what the server checks of the user's rights is left out).
// BM_SaveWareOper: one line's price changed, then OperWareModel::StoreOper ("BeginTruns", "OP_OperEdit_v2",
//   the lines packet with one changed row, "CommitTrans"). The load before it is not timed.
// BM_SaveDirect, its baseline: what the save stores, written straight into SQLite in one transaction: the
//   header's version, a history row of what changed (the header's row as JSON; the line's state before,
//   which the schema's triggers keep in op_OperHistLine) and the line's price.
// Each reports p50_ms beside the mean; a baseline also reports "ratio", the editor's p50 over its own p50
// measured in the same run (run the pairs together); target: each within 3x its baseline.
#include "core/TDM.h"
#include "operations/model/OperWareModel.h"
#include "operations/ware/TfOperWare.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/FlatStyle.h"
#include "server/db/Database.h"
#include "server/db/DemoSeed.h"
#include "server/db/Statement.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <utility>

using namespace ravel;

namespace {

constexpr int Lines = 1000;
constexpr int Rounds = 30;
constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;

struct Fixture {
    Fixture() {
        server::Database db;
        db.open(server.dbPath());
        server::DemoSeed::seedCatalogs(db);
        server::DemoSeed::seedCurrencies(db);
        server::DemoSeed::seedAdmin(db);
        server::DemoSeed::seedOperations(db);
        db.exec("BEGIN");
        const qint64 now = DateTime::now().ms;
        db.execute(
            "INSERT INTO op_Oper2 (id_business, OperVid, Correct, OperTypeIn, Id_CurrencyOper, RateOper, "
            "id_Warehouse, id_Repr, id_ContrAgent, Koeff, OperState, id_UserCreator, OpComment, VatIn, "
            "DateCreate, DateLocal, RealDataCreate, RateMain, AutoGen) VALUES (1, 1, 0, 1, 1, 1, 151, 2, "
            "2, 0, 0, 1, 'Большая закупка', 1, ?, ?, ?, 1, 0)",
            {now, now, now});
        id = db.lastInsertId();
        server::Statement ware = db.prepare("INSERT INTO PL_Goods (id_business, id_Ctg_Goods, Name, NameKey, "
                                            "id_Measure, ID_Main) VALUES (1, 2, ?, ?, 99, 1)");
        server::Statement line =
            db.prepare("INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, "
                       "AmountOper, AmountOperBaseMS, PriceOper_m4) "
                       "VALUES (?, ?, 99, 1, ?, ?, ?)");
        for (int i = 0; i < Lines; ++i) {
            const QString name = QStringLiteral("Товар %1").arg(i, 4, 10, QLatin1Char('0'));
            ware.bindAll({name, name.toUpper()});
            ware.exec();
            ware.reset();
            const qint64 goods = db.lastInsertId();
            line.bindAll({id, goods, 1.0 + i % 7, 1.0 + i % 7, qint64((10 + i % 50) * 10000)});
            line.exec();
            line.reset();
        }
        db.exec("COMMIT");
        server.configure(*dm.mainSocket);
        dm.rsCA->open();
        dm.rsCA->call("DoLogin", {"admin", "admin"});
        dm.id_User = dm.rsCA->call("id_User");
    }

    test::TestServer server;
    TDM dm;
    qint64 id = 0;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The editors' medians, for the ratio their baselines report.
double openP50 = 0;
double saveP50 = 0;

// The median of the rounds, reported under the counter's name.
double p50(benchmark::State& state, std::vector<double>& ms, const char* counter = "p50_ms") {
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    state.counters[counter] = ms[ms.size() / 2];
    return ms[ms.size() / 2];
}

void ratio(benchmark::State& state, double editor, double floor) {
    if (editor > 0 && floor > 0)
        state.counters["ratio"] = editor / floor;
}

// The work's milliseconds added to ms.
template <class F> double measured(std::vector<double>& ms, F&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    return ms.back();
}

// Measured and timed as the round's time.
template <class F> void timed(benchmark::State& state, std::vector<double>& ms, F&& work) {
    state.SetIterationTime(measured(ms, std::forward<F>(work)) / 1000);
}

void BM_OpenWareOper(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<double> ms;
    std::vector<double> repaint;
    for (auto _ : state) {
        TfOperWare frame;
        frame.resize(1000, 700);
        TOperParamz p;
        p.id_Oper = static_cast<int>(f.id);
        timed(state, ms, [&] {
            frame.LoadOper(p);
            benchmark::DoNotOptimize(frame.grab());
        });
        // Not timed: the same frame painted again, laid out and loaded already, as the floor of any paint.
        measured(repaint, [&] { benchmark::DoNotOptimize(frame.grab()); });
        if (frame.model().lines().recordCount() != Lines)
            state.SkipWithError("the editor did not load every line");
    }
    p50(state, repaint, "repaint_p50_ms");
    openP50 = p50(state, ms);
}
BENCHMARK(BM_OpenWareOper)->Iterations(Rounds)->UseManualTime()->Unit(benchmark::kMillisecond);

// Every row of a statement turned into Values, as a client of the database would hold them.
int readAll(server::Database& db, const QString& sql, const QVector<Value>& args, QVector<Row>& rows) {
    server::Statement st = db.prepare(sql);
    st.bindAll(args);
    int n = 0;
    for (; st.step(); ++n)
        rows.append(st.row());
    return n;
}

void BM_OpenDirect(benchmark::State& state) {
    Fixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    std::vector<double> ms;
    for (auto _ : state) {
        timed(state, ms, [&] {
            QVector<Row> rows;
            const int head = readAll(
                db,
                "SELECT o.*, b.Name, b.Id_Currency, w.Name, r.Name, c.Name, cu.ShortName, "
                "(SELECT TOTAL(CASE WHEN COALESCE(l.AmountOper, 0) = 0 THEN l.PriceOper_m4 ELSE "
                "ROUND(l.AmountOper * l.PriceOper_m4) END) FROM op_OperWare l WHERE l.id_Oper = o.id_Oper) "
                "/ 10000.0 FROM op_Oper2 o "
                "JOIN Bsn_Business b ON b.id_business = o.id_business "
                "LEFT JOIN WH_WareHouse w ON w.id_Warehouse = o.id_Warehouse "
                "LEFT JOIN CA_Repr r ON r.id_Repr = o.id_Repr LEFT JOIN CA_ContrAgent c ON "
                "c.id_ContrAgent = o.id_ContrAgent LEFT JOIN Crn_Currency cu ON cu.Id_Currency = "
                "o.Id_CurrencyOper WHERE o.id_Oper = ?",
                {f.id}, rows);
            const int lines = readAll(
                db,
                "SELECT w.id_OperWare, w.id_Oper, w.id_Measure, w.id_Goods, COALESCE(m.ShortName, m.Name), "
                "w.RealKoef, w.AmountOperBaseMS, g.Name, g.ID_Main, w.AmountOper, w.PriceOper_m4 / 10000.0, "
                "w.SummSys_m4 / 10000.0, w.PriceInv_m4 / 10000.0 FROM op_OperWare w "
                "LEFT JOIN PL_Goods g ON g.id_Goods = w.id_Goods LEFT JOIN PL_Measure m ON "
                "m.id_Measure = w.id_Measure WHERE w.id_Oper = ? ORDER BY w.id_OperWare",
                {f.id}, rows);
            const int currencies = readAll(
                db,
                "SELECT c.Id_Currency, c.Name, c.ShortName, c.ISOCode, c.NumberCode, c.FastAccess, c.Value, "
                "COALESCE((SELECT r.Rate FROM Crn_Rate r WHERE r.Id_Currency = c.Id_Currency AND "
                "(r.id_business = ?1 OR r.id_business IS NULL) ORDER BY r.DateAssign DESC, "
                "r.id_business IS NULL LIMIT 1), c.Rate), c.AvForPay, c.Base, c.ver, c.Id_URL "
                "FROM Crn_Currency c WHERE (c.id_Bsn IS NULL OR c.id_Bsn = ?1) AND c.FastAccess = 1 "
                "AND c.AvForPay = 1 ORDER BY c.Base DESC, c.Id_Currency",
                {Trade}, rows);
            for (const char* table : {"OP_FormalDistrib", "OP_FuncDistrib"})
                readAll(db,
                        QStringLiteral("SELECT * FROM %1 WHERE id_business = ? AND Deleted = 0 ORDER BY Name")
                            .arg(QLatin1String(table)),
                        {Trade}, rows);
            readAll(db,
                    "SELECT x.id_Oper_ExtData, x.id_Oper, n.Type, n.NumPrm, n.ParName, n.Visible, x.DigVal, "
                    "x.StrVal, x.DateVal FROM OP_Oper_ExtDataNames n LEFT JOIN op_OperExtData x ON "
                    "x.id_Oper = ?1 AND x.Type = n.Type AND x.NumPrm = n.NumPrm WHERE n.id_business = ?2 "
                    "AND (n.Visible = 1 OR x.id_Oper_ExtData IS NOT NULL) ORDER BY 3, 4",
                    {f.id, Trade}, rows);
            if (head != 1 || lines != Lines || currencies == 0)
                state.SkipWithError("the baseline read other rows");
        });
    }
    ratio(state, openP50, p50(state, ms));
}
BENCHMARK(BM_OpenDirect)->Iterations(Rounds)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SaveWareOper(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<double> ms;
    int round = 0;
    for (auto _ : state) {
        OperWareModel m(*DM);
        TOperParamz p;
        p.id_Oper = static_cast<int>(f.id);
        m.LoadOper(p);
        m.lines().setRecNo(1 + (round++ * 37) % Lines);
        m.lines().edit();
        m.lines().fieldByName("PriceOper")->setValue(Value(1000.5 + round));
        m.lines().post();
        timed(state, ms, [&] {
            if (!m.StoreOper())
                state.SkipWithError("nothing was saved");
        });
    }
    saveP50 = p50(state, ms);
}
BENCHMARK(BM_SaveWareOper)->Iterations(Rounds)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SaveDirect(benchmark::State& state) {
    Fixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    const qint64 first =
        db.scalar("SELECT MIN(id_OperWare) FROM op_OperWare WHERE id_Oper = ?", {f.id}).toInt();
    std::vector<double> ms;
    int round = 0;
    for (auto _ : state) {
        timed(state, ms, [&] {
            const qint64 now = DateTime::now().ms;
            db.exec("BEGIN IMMEDIATE");
            server::Statement head = db.prepare("SELECT * FROM op_Oper2 WHERE id_Oper = ?");
            head.bindAll({f.id});
            QJsonObject before;
            while (head.step())
                for (int i = 0; i < head.columnCount(); ++i) {
                    const Value v = head.column(i);
                    before.insert(head.columnName(i),
                                  v.isNull() ? QJsonValue() : QJsonValue::fromVariant(v.toVariant()));
                }
            head.reset();
            db.execute("UPDATE op_Oper2 SET ver = ver + 1 WHERE id_Oper = ?", {f.id});
            db.execute("INSERT INTO op_OperHist (id_Oper, ver, DateChange, id_User, Action, Snapshot) "
                       "SELECT id_Oper, ver, ?, 1, 'lines', ? FROM op_Oper2 WHERE id_Oper = ?",
                       {now,
                        QString::fromUtf8(QJsonDocument(QJsonArray{before}).toJson(QJsonDocument::Compact)),
                        f.id});
            db.execute("UPDATE op_OperWare SET PriceOper_m4 = ? WHERE id_OperWare = ?",
                       {qint64((12 + round) * 10000), first + (round * 37) % Lines});
            db.exec("COMMIT");
        });
        ++round;
    }
    ratio(state, saveP50, p50(state, ms));
}
BENCHMARK(BM_SaveDirect)->Iterations(Rounds)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The client's own look (AppLook): what it paints is what is timed.
    FlatStyle::install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
