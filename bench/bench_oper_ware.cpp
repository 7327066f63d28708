// Opening and saving a ware operation of 1,000 lines in the editor, on loopback against an in-process
// server over the demo database with 1,000 more wares; the operation is a receipt from the supplier into
// the main warehouse, one line per ware.
//
// The operation is stored as the editor stores a receipt (no cost price on its lines), so opening it changes
// nothing.
// BM_OpenWareOper: the frame TfOperWare loads the operation as the editor does (the extra data
//   "dsExtData_v2", the header "dsOperProp_v2" carrying its business's currency, the lines "dsOperWare", the
//   currency list, the two distribution lists, all asked ahead and answered in that order; the line pass over
//   prices, the grid set up) and paints itself once offscreen. Timed: from LoadOper to the
//   end of the paint. Reports beside it "repaint_p50_ms", the loaded frame painted a second time (not
//   timed): what the paint alone costs with nothing left to read or lay out; "load_p50_ms" and
//   "paint_p50_ms" split the open into LoadOper and its first paint; "run_ahead" the requests per open the
//   server's worker ran straight after the read before them.
// BM_PaintFloor, the painting's floor: a plain widget of the grid's size drawing the same cells once (the
//   grid's visible columns at their widths, the display texts of the lines that fit, the lines between
//   them) into a pixmap; its "ratio" is the open's first paint over it.
// BM_OpenDirect, its baseline: the same rows read straight from SQLite on a connection of this process,
//   every cell turned into a Value: the header with its names and its total over the lines, the 1,000 lines
//   with their ware and measure names, the currency list, both distribution lists and the extra data, each
//   with the server's check of the user's rights (the operation's visibility in the server's own terms,
//   the lists joined to the businesses the user sees); its "ratio" is the whole open over it, "load_ratio"
//   the open's LoadOper alone over it.
// BM_SaveWareOper: one line's price changed, then OperWareModel::StoreOper: one request, which the server
//   runs as "BeginTruns", "OP_OperEdit_v2", the lines packet with one changed row and "CommitTrans". The load
//   before it is not timed.
// BM_SaveDirect, its baseline: what the save checks and stores, straight into SQLite in one transaction:
//   the server's checks, each once (the operation seen by the user, the right to write its kind, neither
//   visaed nor in a closed day, its version the one read; the line's operation, its ware's business and
//   measure, its stored base amount, by the server's own functions where they take a connection), then the
//   header's version, a history row of what changed (the operation's picture before, by the server's own
//   snapshot; the line's state before, which the schema's triggers keep in op_OperHistLine) and the line's
//   price; its commits leave the log's checkpoint to a thread, as the server's do.
// BM_SaveDirectAfterOpen: the same, each save after an open of the operation (not timed), as the editor's
//   save comes after one; back to back the baseline keeps its statements and pages in the processor's caches.
// Each baseline is checked once per run against the editor (every cell of the lines read, every column of
// the line a save leaves), its rights and version checks against a read the server refuses (a user without
// the business reads no header and no line; a save over a version not read is refused), or the program
// aborts.
// Each reports p50_ms beside the mean; a baseline also reports "ratio", the editor's p50 (the median of its
// repetitions') over its own p50; targets: the save within 3x its baseline, the open's load within 2x the
// read and its first paint within 2x the frame painted again. A save's rounds go on across repetitions
// (each sets a price the line has not had), so --benchmark_repetitions works.
// BM_OpenWareOper also reads the floor right after each open (not timed) and reports "floor_p50_ms" and
// "load_ratio_paired", the median of each open's load over the floor read after it: on a loaded host the
// separate floor runs drift by up to 2x against the open's, the pair sees the same load.
// What bounds the open's load: the hand-overs between threads. A thread woken by a write runs 0.05-0.45 ms
// later on this host, and the open has at least two such wakes on its path (its request reaching the server,
// the last answer reaching the client) besides the server's worker handing each answer to its socket
// thread, where the floor reads in one thread.
#include "bench/BenchSupport.h"
#include "core/TDM.h"
#include "operations/ware/model/OperWareModel.h"
#include "operations/ware/TfOperWare.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/FlatStyle.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/Statement.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/operations/OpDataFamily.h"
#include "server/main/operations/OperRecord.h"
#include "server/main/service/Figures.h"
#include "server/main/service/access/RightsCheck.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <optional>
#include <utility>

using namespace ravel;

namespace {

constexpr int Lines = 1000;
constexpr int Rounds = 30;
constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;
// The user the floors read and write as: the one the editor's session logs in as.
constexpr qint64 User = server::DemoSeed::AdminUserId;
// A user of no group: the rights give it no business.
constexpr qint64 Stranger = 999999;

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

// The editors' medians, each repetition's, for the ratio their baselines report over the median of them:
// the open whole, its load (to the read's floor) and its first paint (to the painting floor).
bench::FloorRuns openP50;
bench::FloorRuns loadP50;
bench::FloorRuns paintP50;
bench::FloorRuns saveP50;

// The median of the rounds, reported under the counter's name.
double p50(benchmark::State& state, std::vector<double>& ms, const char* counter = "p50_ms") {
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    state.counters[counter] = ms[ms.size() / 2];
    return ms[ms.size() / 2];
}

void ratio(benchmark::State& state, const bench::FloorRuns& editor, double floor,
           const char* name = "ratio") {
    if (editor.wall() > 0 && floor > 0)
        state.counters[name] = editor.wall() / floor;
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

// The cells the editor's grid shows once open: its visible columns' widths and the display texts of the
// lines that fit its height, taken from a loaded frame for the painting floor.
struct ShownCells {
    QSize size;
    int rowHeight = 0;
    QVector<int> widths;
    QVector<QStringList> rows;
};
ShownCells g_shown;

ShownCells shownCells(TfOperWare& frame) {
    ShownCells out;
    DataGrid* grid = frame.findChild<DataGrid*>(QStringLiteral("DBGridEh1"));
    if (!grid)
        return out;
    QTableView* view = grid->view();
    out.size = view->viewport()->size();
    out.rowHeight = view->verticalHeader()->defaultSectionSize();
    const QVector<int> cols = grid->visibleColumns();
    for (int c : cols)
        out.widths.append(grid->columnWidth(c));
    ClientDataSet& lines = frame.model().lines();
    const int fit = out.rowHeight > 0 ? out.size.height() / out.rowHeight + 1 : 0;
    for (int r = 0; r < std::min(fit, lines.visibleRowCount()); ++r) {
        QStringList texts;
        for (int c : cols) {
            const Field* field = grid->columnField(c);
            texts << (field ? field->formatText(lines.valueAt(r, field->index()), field->displayFormat())
                            : QString());
        }
        out.rows.append(texts);
    }
    return out;
}

// What the open's floor read: the header's rows, the lines, the currencies.
struct FloorRead {
    int head = 0;
    int lines = 0;
    int currencies = 0;
    bool whole() const { return head == 1 && lines == Lines && currencies > 0; }
};
FloorRead readOpenFloor(server::Database& db, qint64 oper, qint64 user, QVector<Row>& rows);

void BM_OpenWareOper(benchmark::State& state) {
    Fixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    std::vector<double> ms;
    std::vector<double> load;
    std::vector<double> paint;
    std::vector<double> repaint;
    std::vector<double> floor;
    std::vector<double> paired;
    const qint64 ranAhead = f.server.counters().requestsRunAhead.load();
    for (auto _ : state) {
        TfOperWare frame;
        frame.resize(1000, 700);
        TOperParamz p;
        p.id_Oper = static_cast<int>(f.id);
        timed(state, ms, [&] {
            measured(load, [&] { frame.LoadOper(p); });
            measured(paint, [&] { benchmark::DoNotOptimize(frame.grab()); });
        });
        // Not timed: the same frame painted again, laid out and loaded already, as the floor of any paint.
        measured(repaint, [&] { benchmark::DoNotOptimize(frame.grab()); });
        // Not timed: the read's floor right after, so that the pair sees the same load of the host.
        QVector<Row> rows;
        measured(floor, [&] {
            if (!readOpenFloor(db, f.id, User, rows).whole())
                bench::fail("the baseline read other rows");
        });
        paired.push_back(load.back() / floor.back());
        if (frame.model().lines().recordCount() != Lines)
            bench::fail("the editor did not load every line");
        if (g_shown.rows.isEmpty())
            g_shown = shownCells(frame);
    }
    state.counters["run_ahead"] = double(f.server.counters().requestsRunAhead.load() - ranAhead) /
                                  double(std::max<qint64>(1, state.iterations()));
    p50(state, repaint, "repaint_p50_ms");
    p50(state, floor, "floor_p50_ms");
    p50(state, paired, "load_ratio_paired");
    loadP50.add(state, p50(state, load, "load_p50_ms"), 0);
    paintP50.add(state, p50(state, paint, "paint_p50_ms"), 0);
    openP50.add(state, p50(state, ms), 0);
}
BENCHMARK(BM_OpenWareOper)->Iterations(Rounds)->UseManualTime()->Unit(benchmark::kMillisecond);

// The painting floor: a plain widget of the grid's size drawing the same cells once (each text in its
// column's width, the lines between them) into a pixmap, as the first paint of the editor's grid must.
class CellsPainter : public QWidget {
public:
    explicit CellsPainter(const ShownCells& cells) : m_cells(cells) { resize(cells.size); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().base());
        int y = 0;
        for (const QStringList& row : m_cells.rows) {
            int x = 0;
            for (int c = 0; c < row.size() && c < m_cells.widths.size(); ++c) {
                const QRect cell(x, y, m_cells.widths[c], m_cells.rowHeight);
                painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, row[c]);
                painter.drawLine(cell.topRight(), cell.bottomRight());
                x += m_cells.widths[c];
            }
            painter.drawLine(0, y + m_cells.rowHeight - 1, x, y + m_cells.rowHeight - 1);
            y += m_cells.rowHeight;
        }
    }

private:
    const ShownCells& m_cells;
};

void BM_PaintFloor(benchmark::State& state) {
    std::vector<double> ms;
    for (auto _ : state) {
        CellsPainter painter(g_shown);
        timed(state, ms, [&] { benchmark::DoNotOptimize(painter.grab()); });
    }
    state.counters["rows"] = static_cast<double>(g_shown.rows.size());
    state.counters["columns"] = static_cast<double>(g_shown.widths.size());
    state.counters["height"] = g_shown.size.height();
    ratio(state, paintP50, p50(state, ms));
}

// Every row of a statement turned into Values, as a client of the database would hold them.
int readAll(server::Database& db, const QString& sql, const QVector<Value>& args, QVector<Row>& rows) {
    server::Statement st = db.prepare(sql);
    st.bindAll(args);
    int n = 0;
    for (; st.step(); ++n)
        rows.append(st.row());
    return n;
}

// The cells a line is read with (the lines' provider's columns, in its order), each as its text.
constexpr int LineCells = 13;
QString lineText(const auto& cellAt) {
    QString line;
    for (int c = 0; c < LineCells; ++c) {
        const Value v = cellAt(c);
        line += v.isNull() ? QStringLiteral("<null>") : v.toString();
        line += QLatin1Char('|');
    }
    return line;
}

// The lines as the editor holds them: every cell read, in the order of the lines' ids.
QStringList editorLines(OperWareModel& m) {
    QStringList out;
    ClientDataSet& lines = m.lines();
    for (lines.first(); !lines.eof(); lines.next())
        out << lineText([&](int c) { return lines.field(c)->value(); });
    return out;
}

// The server's check that the user sees the operation, in its own terms: "?1" the operation, "?2" the user.
QString visibleOper() {
    return server::ArcRowShape::visibleTo(QStringLiteral("o"), QStringLiteral("?2"));
}

bool seesOper(server::Database& db, qint64 oper, qint64 user) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM op_Oper2 o WHERE o.id_Oper = ?1 AND ") +
                         visibleOper(),
                     {oper, user})
               .toInt() > 0;
}

// The open's read floor: the editor's rows read straight from SQLite on a connection of this process, each
// with the rights the server checks for it (the operation seen by the user, the business's lists joined to
// the businesses the user sees); false when it read other rows than the editor shows.
FloorRead readOpenFloor(server::Database& db, qint64 oper, qint64 user, QVector<Row>& rows) {
    FloorRead read;
    read.head = readAll(
        db,
        QStringLiteral(
            "SELECT o.*, b.Name, b.Id_Currency, w.Name, r.Name, c.Name, cu.ShortName, "
            "(SELECT TOTAL(CASE WHEN COALESCE(l.AmountOper, 0) = 0 THEN l.PriceOper_m4 ELSE "
            "ROUND(l.AmountOper * l.PriceOper_m4) END) FROM op_OperWare l WHERE l.id_Oper = o.id_Oper) "
            "/ 10000.0 FROM op_Oper2 o "
            "JOIN Bsn_Business b ON b.id_business = o.id_business "
            "LEFT JOIN WH_WareHouse w ON w.id_Warehouse = o.id_Warehouse "
            "LEFT JOIN CA_Repr r ON r.id_Repr = o.id_Repr LEFT JOIN CA_ContrAgent c ON "
            "c.id_ContrAgent = o.id_ContrAgent LEFT JOIN Crn_Currency cu ON cu.Id_Currency = "
            "o.Id_CurrencyOper WHERE o.id_Oper = ?1 AND ") +
            visibleOper(),
        {oper, user}, rows);
    // The version the header was read at, kept for the save's check.
    if (seesOper(db, oper, user))
        server::OperRecord::load(db, oper);
    read.lines = readAll(
        db,
        QStringLiteral(
            "SELECT w.id_OperWare, w.id_Oper, w.id_Measure, w.id_Goods, COALESCE(m.ShortName, m.Name), "
            "w.RealKoef, w.AmountOperBaseMS, g.Name, g.ID_Main, w.AmountOper, w.PriceOper_m4 / 10000.0, "
            "w.SummSys_m4 / 10000.0, w.PriceInv_m4 / 10000.0 "
            "FROM op_Oper2 o CROSS JOIN op_OperWare w ON w.id_Oper = o.id_Oper "
            "LEFT JOIN PL_Goods g ON g.id_Goods = w.id_Goods LEFT JOIN PL_Measure m ON "
            "m.id_Measure = w.id_Measure WHERE o.id_Oper = ?1 AND ") +
            visibleOper() + QStringLiteral(" ORDER BY w.id_OperWare"),
        {oper, user}, rows);
    read.currencies =
        readAll(db,
                "SELECT c.Id_Currency, c.Name, c.ShortName, c.ISOCode, c.NumberCode, c.FastAccess, c.Value, "
                "COALESCE((SELECT r.Rate FROM Crn_Rate r WHERE r.Id_Currency = c.Id_Currency AND "
                "(r.id_business = ?1 OR r.id_business IS NULL) ORDER BY r.DateAssign DESC, "
                "r.id_business IS NULL LIMIT 1), c.Rate), c.AvForPay, c.Base, c.ver, c.Id_URL "
                "FROM Crn_Currency c WHERE (c.id_Bsn IS NULL OR (c.id_Bsn = ?1 AND EXISTS (SELECT 1 FROM "
                "v_UserBsn ub WHERE ub.id_User = ?2 AND ub.id_business = c.id_Bsn))) AND c.FastAccess = 1 "
                "AND c.AvForPay = 1 ORDER BY c.Base DESC, c.Id_Currency",
                {Trade, user}, rows);
    for (const char* table : {"FormalDistrib", "FuncDistrib"})
        readAll(db,
                QStringLiteral("SELECT t.id_%1, t.Name FROM OP_%1 t JOIN v_UserBsn u ON u.id_business = "
                               "t.id_business AND u.id_User = ?2 WHERE t.id_business = ?1 AND t.Deleted = 0 "
                               "ORDER BY t.Name")
                    .arg(QLatin1String(table)),
                {Trade, user}, rows);
    // The extra values of an operation the user sees, with those no definition names any more.
    const std::optional<server::OperRecord::Head> extHead = server::OperRecord::load(db, oper);
    const Value bsn = extHead && seesOper(db, oper, user) ? Value(extHead->business) : Value();
    readAll(db,
            "SELECT x.id_Oper_ExtData, x.id_Oper, n.Type, n.NumPrm, n.ParName, n.Visible, x.DigVal, "
            "x.StrVal, x.DateVal FROM OP_Oper_ExtDataNames n LEFT JOIN op_OperExtData x ON "
            "x.id_Oper = ?1 AND x.Type = n.Type AND x.NumPrm = n.NumPrm WHERE n.id_business = ?2 "
            "AND (n.Visible = 1 OR x.id_Oper_ExtData IS NOT NULL) "
            "UNION ALL SELECT x.id_Oper_ExtData, x.id_Oper, x.Type, x.NumPrm, NULL, 0, x.DigVal, x.StrVal, "
            "x.DateVal FROM op_OperExtData x WHERE x.id_Oper = ?1 AND ?2 IS NOT NULL AND NOT EXISTS ("
            "SELECT 1 FROM OP_Oper_ExtDataNames n WHERE n.id_business = ?2 AND n.Type = x.Type "
            "AND n.NumPrm = x.NumPrm) ORDER BY 3, 4",
            {oper, bsn}, rows);
    return read;
}

void BM_OpenDirect(benchmark::State& state) {
    Fixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    std::vector<double> ms;
    bool checked = false;
    for (auto _ : state) {
        QVector<Row> rows;
        timed(state, ms, [&] {
            if (!readOpenFloor(db, f.id, User, rows).whole())
                bench::fail("the baseline read other rows");
        });
        if (!checked) {
            // Once per run: the baseline's lines (after the header's row) are the editor's, cell by cell.
            QStringList read;
            for (int i = 1; i <= Lines; ++i)
                read << lineText([&](int c) { return rows[i][c]; });
            OperWareModel m(*DM);
            TOperParamz p;
            p.id_Oper = static_cast<int>(f.id);
            m.LoadOper(p);
            bench::mustMatch("the operation's lines", read, editorLines(m));
            // The rights are checked, not only written: a user who sees no business reads neither the
            // header nor a line, as the server answers such a user.
            QVector<Row> none;
            const FloorRead stranger = readOpenFloor(db, f.id, Stranger, none);
            bench::mustMatch("the floor's read for a user without the business",
                             {QString::number(stranger.head), QString::number(stranger.lines)},
                             {QStringLiteral("0"), QStringLiteral("0")});
            checked = true;
        }
    }
    const double floor = p50(state, ms);
    ratio(state, openP50, floor);
    ratio(state, loadP50, floor, "load_ratio");
}
BENCHMARK(BM_PaintFloor)->Iterations(Rounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDirect)->Iterations(Rounds)->UseManualTime()->Unit(benchmark::kMillisecond);

// The save's rounds, counted across repetitions: each round sets a price the line has not had yet, or the
// editor would rightly find nothing to save.
int saveRound = 0;

void BM_SaveWareOper(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<double> ms;
    for (auto _ : state) {
        const int round = saveRound++;
        OperWareModel m(*DM);
        TOperParamz p;
        p.id_Oper = static_cast<int>(f.id);
        m.LoadOper(p);
        m.lines().setRecNo(1 + (round * 37) % Lines);
        m.lines().edit();
        m.lines().fieldByName("PriceOper")->setValue(Value(1001.5 + round));
        m.lines().post();
        timed(state, ms, [&] {
            if (!m.StoreOper())
                bench::fail("nothing was saved");
        });
    }
    saveP50.add(state, p50(state, ms), 0);
}
BENCHMARK(BM_SaveWareOper)->Iterations(Rounds)->UseManualTime()->Unit(benchmark::kMillisecond);

// The save's floor, shared by its two benchmarks: a connection of this process beside the server's, its
// log's checkpoints left to a thread as the server's are, and what the client holds of the lines it saves
// (read once, not timed), as the editor's packet carries them to the server's checks.
struct DirectSave {
    struct Line {
        Value goods;
        Value measure;
        Value base;
    };

    explicit DirectSave(Fixture& f) : oper(f.id) {
        db.open(f.server.dbPath());
        aside.emplace(db);
        for (const Row& r : db.query("SELECT id_OperWare, id_Goods, id_Measure, AmountOperBaseMS FROM "
                                     "op_OperWare WHERE id_Oper = ? ORDER BY id_OperWare",
                                     {oper}))
            lines.append({r[0].toInt(), Line{r[1], r[2], r[3]}});
        seen = db.scalar("SELECT ver FROM op_Oper2 WHERE id_Oper = ?", {oper}).toInt();
    }
    qint64 line(int i) const { return lines[i % Lines].first; }

    server::Database db;
    std::optional<bench::AsideCheckpoints> aside;
    qint64 oper = 0;
    QVector<std::pair<qint64, Line>> lines;
    /// The version the floor last read or wrote: a save over another is refused, as the server's is.
    qint64 seen = 0;
};

// What the server checks before it stores a line's price, each check once: the operation seen by the user,
// the user's right to write its kind in its business, the operation neither visaed, deleted nor in a closed
// day, its version the one read; then the line's operation, its ware in the business, its measure, and
// whether it moves stock (its stored base amount). False where the server refuses.
bool saveChecks(DirectSave& d, const DirectSave::Line& line, qint64 lineId, qint64 seen) {
    server::Database& db = d.db;
    const std::optional<server::OperRecord::Head> head = server::OperRecord::load(db, d.oper);
    if (!head || !seesOper(db, d.oper, User))
        return false;
    const Value func = db.scalar("SELECT FuncNew FROM op_Vid WHERE OperVid = ?", {head->kind});
    if (func.isNull() ||
        !server::RightsCheck::holds(db, User, static_cast<int>(func.toInt()), Value(head->business)))
        return false;
    if (head->visaed || head->deleted || head->revision ||
        server::Figures::blocked(db, Value(head->business), head->moment) || head->ver != seen)
        return false;
    const Row op = server::OpDataFamily::lineHeader(db, d.oper);
    if (!server::OpDataFamily::lineRefusal(db, op[0].toInt(), line.goods, line.measure).isEmpty())
        return false;
    // A changed price moves no stock: the stored base amount says so.
    return Value::sameValue(
        db.scalar("SELECT AmountOperBaseMS FROM op_OperWare WHERE id_OperWare = ?", {lineId}), line.base);
}

// The baseline's save of a line's price: the server's checks, then the header's version, the history row
// keeping the picture before (the server's own snapshot), the line's price; the line's state before is
// kept by the schema's triggers. False when the checks refused it.
bool saveDirect(DirectSave& d, int lineIndex, qint64 price) {
    server::Database& db = d.db;
    const qint64 lineId = d.line(lineIndex);
    const qint64 now = DateTime::now().ms;
    db.exec("BEGIN IMMEDIATE");
    if (!saveChecks(d, d.lines[lineIndex % Lines].second, lineId, d.seen)) {
        db.exec("ROLLBACK");
        return false;
    }
    const QString before = server::OperRecord::snapshot(db, d.oper);
    d.seen = db.scalar("UPDATE op_Oper2 SET ver = ver + 1 WHERE id_Oper = ? RETURNING ver", {d.oper}).toInt();
    db.execute("INSERT INTO op_OperHist (id_Oper, ver, DateChange, id_User, Action, Snapshot) "
               "VALUES (?, ?, ?, ?, 'edit', ?)",
               {d.oper, d.seen, now, User, before});
    db.execute("UPDATE op_OperWare SET PriceOper_m4 = ? WHERE id_OperWare = ?", {price, lineId});
    db.exec("COMMIT");
    return true;
}

// What a save of a line's price leaves: the last history row's kind and picture's parts, the rows of the
// lines' history it added, the line's every stored column.
QStringList savedState(server::Database& db, qint64 oper, qint64 line) {
    return bench::rowsOf(db,
                         "SELECT Action, json_type(Snapshot, '$.header'), json_type(Snapshot, '$.extra'), "
                         "json_type(Snapshot, '$.budget'), (SELECT COUNT(*) FROM op_OperHistLine l WHERE "
                         "l.id_Oper = h.id_Oper AND l.ver = h.ver) FROM op_OperHist h WHERE id_Oper = ? "
                         "ORDER BY id_Hist DESC LIMIT 1",
                         {oper}) +
           bench::rowsOf(db,
                         QStringLiteral("SELECT %1 FROM op_OperWare WHERE id_OperWare = ?")
                             .arg(bench::columnsOf(db, QStringLiteral("op_OperWare"), {})),
                         {line});
}

// The baseline's rounds, counted across repetitions as the editor's are; its check runs in the first.
int directRound = 0;
bool saveChecked = false;

// Once per run: the baseline's save leaves what the editor's leaves, and its checks refuse what the
// server's refuse (a save over a version it did not read).
void checkSaveFloor(Fixture& f, DirectSave& d) {
    if (std::exchange(saveChecked, true))
        return;
    const qint64 first = d.line(0);
    OperWareModel m(*DM);
    TOperParamz p;
    p.id_Oper = static_cast<int>(f.id);
    m.LoadOper(p);
    m.lines().first();
    m.lines().edit();
    m.lines().fieldByName("PriceOper")->setValue(Value(777.0));
    m.lines().post();
    m.StoreOper();
    const QStringList code = savedState(d.db, f.id, first);
    d.db.execute("UPDATE op_OperWare SET PriceOper_m4 = 0 WHERE id_OperWare = ?", {first});
    d.seen = d.db.scalar("SELECT ver FROM op_Oper2 WHERE id_Oper = ?", {f.id}).toInt();
    const bool stalePassed = saveDirect(d, 0, 7770000) && [&] {
        --d.seen;
        return saveDirect(d, 0, 7770000);
    }();
    ++d.seen;
    bench::mustMatch("the line's save", savedState(d.db, f.id, first), code);
    bench::mustMatch("the save's refusal over another save",
                     {stalePassed ? QStringLiteral("saved") : QStringLiteral("refused")},
                     {QStringLiteral("refused")});
}

void BM_SaveDirect(benchmark::State& state) {
    Fixture& f = fixture();
    DirectSave d(f);
    checkSaveFloor(f, d);
    std::vector<double> ms;
    for (auto _ : state) {
        const int round = directRound++;
        timed(state, ms, [&] {
            if (!saveDirect(d, round * 37, qint64((12 + round) * 10000)))
                bench::fail("the baseline's checks refused its save");
        });
    }
    ratio(state, saveP50, p50(state, ms));
}
BENCHMARK(BM_SaveDirect)->Iterations(Rounds)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same baseline, each save after an open of the operation (not timed) as the editor's save comes after
// one: back to back, the baseline finds its statements and pages in the processor's caches, which no save
// after an open does. It writes other lines than the editor's rounds.
void BM_SaveDirectAfterOpen(benchmark::State& state) {
    Fixture& f = fixture();
    DirectSave d(f);
    TOperParamz p;
    p.id_Oper = static_cast<int>(f.id);
    std::vector<double> ms;
    for (auto _ : state) {
        const int round = directRound++;
        {
            OperWareModel open(*DM);
            open.LoadOper(p);
        }
        timed(state, ms, [&] {
            if (!saveDirect(d, round * 37 + Lines / 2, qint64((2000 + round) * 10000)))
                bench::fail("the baseline's checks refused its save");
        });
    }
    ratio(state, saveP50, p50(state, ms));
}
BENCHMARK(BM_SaveDirectAfterOpen)->Iterations(Rounds)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The client's own look (AppLook): what it paints is what is timed.
    FlatStyle::install();
    benchmark::Initialize(&argc, argv);
    bench::runSpecified();
    benchmark::Shutdown();
    return 0;
}
