// Goods movement over a year of about 1,000,000 warehouse postings in one business: 485,000 operations of
// 2024 (receipts from and sales to 500 counterparties, moves between warehouses, openings, reservations; one
// to three lines each, two in three visaed, one in fifty deleted) at 40 warehouses, 2,000 wares in 40
// categories under 10 groups. The archive's kept rows are not made: nothing timed here reads them.
//
// BM_MovGoodsDirect: the floor of one warehouse over July to December: one hand-written indexed aggregate
//   in SQLite in this process (the warehouse's lines on either side, signed, at cost, rounded per posting,
//   grouped by ware into opening, in and out), rolled up the category tree in plain C++.
// BM_MovGoods: "dsMovGoods" for that warehouse on a logged-in connection over loopback, end to end to the
//   decoded rows (request, the provider, encoding, transfer, decoding). Checked once against the floor row
//   by row, wares and categories, or the program aborts. "x_floor" is its ratio to the floor (target:
//   within 2x), "x_floor_cpu" the same of processor time (the server's thread too).
// BM_WareMovDirect / BM_WareMov: the same for "dsWare_Mov" over the 40 warehouses listed.
// BM_WareStateDirect / BM_WareState: "dsWareState" of the 40 warehouses at the year's end by warehouse, its
//   floor grouping the closing state by warehouse and ware in SQLite, then by measure and currency in C++.
// BM_TreeFill: the frame's tree filled from the decoded rows of one warehouse, timed apart.
//
// 989,398 postings. Three runs on one core of the 8-core build machine beside other builds (load 10-15):
// one warehouse 142-235 ms against a floor of 170-313 ms (x_floor 0.75-0.83, x_floor_cpu 0.81-0.89); the
// 40 warehouses 1.1-2.3 s against 2.5-7.4 s (x_floor 0.31-0.57, x_floor_cpu 0.39-0.56); the state
// 1.1-3.9 s against 2.7-6.8 s (x_floor 0.40-0.58, x_floor_cpu 0.41-0.53); the tree 0.2-0.7 ms for 156
// nodes. The provider reads most of a business's warehouses in one pass over its operations by date;
// a scan per warehouse read every page of them again (6.4 s for the state, 2.1 times its floor).
#include "bench/ArcSeed.h"
#include "bench/BenchSupport.h"
#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacket.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/TreeList.h"
#include "server/db/Database.h"
#include "server/db/DemoSeed.h"
#include "server/db/Statement.h"
#include "server/db/Transaction.h"
#include "tests/support/TestServer.h"

#include <QHash>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>

using namespace ravel;

namespace {

constexpr qint64 Business = server::DemoSeed::TradeBusinessId;
constexpr int Operations = 485000;
constexpr int Warehouses = 40;
constexpr int Counterparties = 500;
constexpr int Groups = 10;
constexpr int Subgroups = 4;
constexpr int Wares = 2000;

QString movSeries(int count) {
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
        .arg(count - 1);
}

// The catalogs, then the operations as one series insert and their lines as another. Answers the first
// warehouse's id.
QByteArray fillMovement(server::Database& db) {
    using server::DemoSeed;
    db.exec(QStringLiteral("PRAGMA cache_size = -262144"));
    server::Transaction tr(db);
    const Value bsn(Business);
    db.execute(movSeries(Warehouses) +
                   QStringLiteral("INSERT INTO WH_WareHouse (id_business, Name, NameKey, ID_Main) "
                                  "SELECT ?, 'Склад ' || i, 'СКЛАД ' || i, 0 FROM n"),
               {bsn});
    const qint64 wh = db.lastInsertId() - Warehouses + 1;
    db.execute(
        movSeries(Counterparties) +
            QStringLiteral("INSERT INTO CA_ContrAgent (id_business, Name, NameKey, Id_Currency, ID_Main) "
                           "SELECT ?, 'Контрагент ' || i, 'КОНТРАГЕНТ ' || i, ?, 0 FROM n"),
        {bsn, DemoSeed::BaseCurrencyId});
    const qint64 ca = db.lastInsertId() - Counterparties + 1;
    db.execute(movSeries(Groups) +
                   QStringLiteral("INSERT INTO PL_ctg_Goods (id_business, Name, NameKey, ID_Main) "
                                  "SELECT ?, 'Группа ' || i, 'ГРУППА ' || i, 0 FROM n"),
               {bsn});
    const qint64 group = db.lastInsertId() - Groups + 1;
    db.execute(
        movSeries(Groups * Subgroups) +
            QStringLiteral("INSERT INTO PL_ctg_Goods (id_business, id_BaseCtg_Goods, Name, NameKey, ID_Main) "
                           "SELECT ?, ? + i / ?, 'Подгруппа ' || i, 'ПОДГРУППА ' || i, 0 FROM n"),
        {bsn, group, Subgroups});
    const qint64 leaf = db.lastInsertId() - Groups * Subgroups + 1;
    db.execute(movSeries(Wares) +
                   QStringLiteral("INSERT INTO PL_Goods (id_business, id_Ctg_Goods, Name, NameKey, "
                                  "id_Measure, ID_Main) SELECT ?, ? + i % ?, 'Товар ' || i, "
                                  "'ТОВАР ' || i, ?, 0 FROM n"),
               {bsn, leaf, Groups * Subgroups, DemoSeed::PieceMeasureId});
    const qint64 ware = db.lastInsertId() - Wares + 1;

    const QVector<Row> triggers =
        db.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE "
                                "'tr\\_keep\\_%' ESCAPE '\\'"));
    for (const Row& t : triggers)
        db.exec(QStringLiteral("DROP TRIGGER ") + t[0].toString());
    const qint64 first =
        db.scalar(QStringLiteral("SELECT COALESCE(MAX(id_Oper), 0) + 1 FROM op_Oper2")).toInt();
    const qint64 start = DateTime::fromDate(2024, 1, 1).ms;
    const qint64 step = (DateTime::fromDate(2025, 1, 1).ms - start) / Operations;
    // k = i % 20: 0..7 receipts, 8..15 sales, 16..17 moves to the next warehouse, 18 an opening,
    // 19 a reservation.
    server::Statement op = db.prepare(
        movSeries(Operations) +
        QStringLiteral(
            "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, id_UserCreator, "
            "Id_CurrencyOper, RateOper, Id_CurrencyInv, RateInv, RateMain, id_Warehouse, id_Warehouse_Ext, "
            "id_ContrAgent, Koeff, CheckDate, id_UserChecker, Deleted) "
            "SELECT :first + i, :bsn, CASE WHEN k = 18 THEN 101 WHEN k = 19 THEN 201 ELSE 1 END, "
            "  k < 8 OR k = 18, :start + i * :step, :user, 1, 1, 1, 1, 1, :wh + i % :whs, "
            "  CASE WHEN k IN (16, 17) THEN :wh + (i + 1) % :whs END, "
            "  CASE WHEN k < 16 OR k = 19 THEN :ca + i % :cas END, 0, "
            "  CASE WHEN i % 3 <> 0 THEN :start + i * :step + 3600000 END, CASE WHEN i % 3 <> 0 THEN :user "
            "END, "
            "  i % 50 = 7 "
            "FROM (SELECT i, i % 20 AS k FROM n)"));
    op.bind(":first", Value(first));
    op.bind(":bsn", bsn);
    op.bind(":start", Value(start));
    op.bind(":step", Value(step));
    op.bind(":user", Value(DemoSeed::AdminUserId));
    op.bind(":wh", Value(wh));
    op.bind(":whs", Value(Warehouses));
    op.bind(":ca", Value(ca));
    op.bind(":cas", Value(Counterparties));
    op.exec();
    db.execute(
        QStringLiteral("INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, "
                       "AmountOperBaseMS, PriceOper_m4, PriceInv_m4) "
                       "SELECT o.id_Oper, ?1 + (o.id_Oper * 7 + l.n * 13) % ?2, ?3, 1, 1 + o.id_Oper % 9, "
                       "1 + o.id_Oper % 9, 10000 * (50 + (o.id_Oper + l.n) % 400), 10000 * (30 + (o.id_Oper "
                       "+ l.n) % 300) "
                       "FROM op_Oper2 o JOIN (SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3) l "
                       "ON l.n <= 1 + o.id_Oper % 3 WHERE o.id_Oper >= ?4"),
        {ware, Wares, DemoSeed::PieceMeasureId, first});
    for (const Row& t : triggers)
        db.exec(t[1].toString());
    tr.commit();
    db.exec(QStringLiteral("ANALYZE"));
    return QByteArray::number(wh);
}

struct Fixture {
    Fixture() {
        firstWarehouse =
            bench::ArcSeed::seedCachedFile(db, server.dbPath(), QStringLiteral("movseed-%1").arg(Operations),
                                           {QStringLiteral("bench/bench_movgoods.cpp")},
                                           QStringLiteral("%1 operations").arg(Operations), fillMovement)
                .toLongLong();
        db.exec("PRAGMA cache_size = -262144");
        bench::logIn(server, conn);
    }
    test::TestServer server;
    server::Database db;
    SocketConnection conn{names::MainObject};
    qint64 firstWarehouse = 0;
};

Fixture& fixture() {
    static std::unique_ptr<Fixture> f = std::make_unique<Fixture>();
    return *f;
}

const qint64 From = DateTime::fromDate(2024, 7, 1).ms;
const qint64 To = DateTime::fromDate(2024, 12, 31).dayEnd().ms;

// A ware's figures as the floor sums them (sums in ten-thousandths).
struct MovSums {
    double qOld = 0, qIn = 0, qOut = 0;
    qint64 sOld = 0, sIn = 0, sOut = 0;
    void add(const MovSums& o) {
        qOld += o.qOld, qIn += o.qIn, qOut += o.qOut;
        sOld += o.sOld, sIn += o.sIn, sOut += o.sOut;
    }
};

// The warehouses' lines on either side, each posting signed by direction and side, at cost in the
// business currency rounded per posting; grouped by ware into opening, in and out (out positive).
const char* const DirectSql = R"(
SELECT g,
       TOTAL(CASE WHEN d < :from THEN q END), TOTAL(CASE WHEN d < :from THEN s END),
       TOTAL(CASE WHEN d >= :from AND (q > 0 OR (q = 0 AND s > 0)) THEN q END),
       TOTAL(CASE WHEN d >= :from AND (q > 0 OR (q = 0 AND s > 0)) THEN s END),
       TOTAL(CASE WHEN d >= :from AND NOT (q > 0 OR (q = 0 AND s > 0)) THEN -q END),
       TOTAL(CASE WHEN d >= :from AND NOT (q > 0 OR (q = 0 AND s > 0)) THEN -s END)
FROM (
  SELECT o.DateCreate AS d, w.id_Goods AS g,
         (CASE WHEN o.OperTypeIn = 1 THEN 1 ELSE -1 END) * w.AmountOperBaseMS AS q,
         CAST(ROUND((CASE WHEN o.OperTypeIn = 1 THEN 1 ELSE -1 END) * COALESCE(w.AmountOper * w.PriceInv_m4
             / 10000.0 * COALESCE(o.RateInv, 1) / COALESCE(NULLIF(o.RateMain, 0), 1), 0) * 10000)
             AS INTEGER) AS s
  FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = o.id_Oper
  WHERE %1o.id_Warehouse IN (SELECT value FROM json_each(:whs)) AND o.OperVid IN (1, 101)
    AND o.DateCreate <= :to AND o.Deleted = 0 AND o.HidedOper = 0
  UNION ALL
  SELECT o.DateCreate, w.id_Goods, (CASE WHEN o.OperTypeIn = 1 THEN -1 ELSE 1 END) * w.AmountOperBaseMS,
         CAST(ROUND((CASE WHEN o.OperTypeIn = 1 THEN -1 ELSE 1 END) * COALESCE(w.AmountOper * w.PriceInv_m4
             / 10000.0 * COALESCE(o.RateInv, 1) / COALESCE(NULLIF(o.RateMain, 0), 1), 0) * 10000) AS INTEGER)
  FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = o.id_Oper
  WHERE %1o.id_Warehouse_Ext IN (SELECT value FROM json_each(:whs)) AND o.OperVid = 1
    AND o.DateCreate <= :to AND o.Deleted = 0 AND o.HidedOper = 0)
GROUP BY g)";

QString whList(int count) {
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids << QString::number(fixture().firstWarehouse + i);
    return ids.join(QLatin1Char(','));
}

// Wares and categories (negated ids) with their sums: the aggregate's rows rolled up the category tree.
std::map<qint64, MovSums> directTree(int warehouses, qint64 from) {
    Fixture& f = fixture();
    // One warehouse through its index; all of them in one pass over the business by date, the plan that
    // reads each page once (through the warehouse index SQLite took about 1.7 times as long).
    server::Statement st = f.db.prepare(QString::fromLatin1(DirectSql).arg(
        warehouses == 1 ? QString() : QStringLiteral("o.id_business = :b AND +")));
    st.bind(":whs", Value(QLatin1Char('[') + whList(warehouses) + QLatin1Char(']')));
    if (warehouses > 1)
        st.bind(":b", Value(Business));
    st.bind(":from", Value(from));
    st.bind(":to", Value(To));
    std::map<qint64, MovSums> out;
    QHash<qint64, qint64> category;
    QHash<qint64, qint64> parent;
    server::Statement c =
        f.db.prepare("SELECT id_Ctg_Goods, id_BaseCtg_Goods FROM PL_ctg_Goods WHERE id_business = ?");
    c.bind(1, Value(Business));
    while (c.step())
        parent.insert(c.columnInt(0), c.isNull(1) ? 0 : c.columnInt(1));
    server::Statement g = f.db.prepare("SELECT id_Goods, id_Ctg_Goods FROM PL_Goods WHERE id_business = ?");
    g.bind(1, Value(Business));
    while (g.step())
        category.insert(g.columnInt(0), g.columnInt(1));
    while (st.step()) {
        MovSums m{st.columnDouble(1),           st.columnDouble(3),           st.columnDouble(5),
                  qRound64(st.columnDouble(2)), qRound64(st.columnDouble(4)), qRound64(st.columnDouble(6))};
        const qint64 ware = st.columnInt(0);
        out[ware].add(m);
        for (qint64 k = category.value(ware); k != 0; k = parent.value(k))
            out[-k].add(m);
    }
    return out;
}

Params movParams(int warehouses) {
    Params p;
    if (warehouses == 1) {
        setParam(p, "@ID_Warehouse", Value(fixture().firstWarehouse));
    } else {
        setParam(p, "@ID", Value(1));
        setParam(p, "@id_business", Value(Business));
        setParam(p, "@IDWHList", Value(whList(warehouses)));
    }
    setParam(p, "@ShowNull", Value(true));
    setParam(p, "@DateFrom", Value(DateTime{From}));
    setParam(p, "@DateTo", Value(DateTime{To}));
    return p;
}

DataPacket movement(int warehouses) {
    Params p = movParams(warehouses);
    return fixture().conn.openProvider(
        warehouses == 1 ? names::provider::dsMovGoods : names::provider::dsWare_Mov, p);
}

[[noreturn]] void movMismatch(const char* what, qint64 id, double got, double want) {
    std::fprintf(stderr, "%s of %lld: the provider sends %.4f, the floor sums %.4f\n", what,
                 static_cast<long long>(id), got, want);
    std::abort();
}

// Every row of the provider against the floor: a ware by its id, a category by its key.
void mustMatch(const DataPacket& d, const std::map<qint64, MovSums>& floor, bool oneWarehouse) {
    const auto col = [&](const char* name) { return d.fieldIndex(QString::fromLatin1(name)); };
    const int ware = col(oneWarehouse ? "id_Goods" : "id_Ware");
    const int ctg = col(oneWarehouse ? "id_Ctg_Goods" : "id_Ctg");
    if (static_cast<size_t>(d.rows.size()) != floor.size()) {
        std::fprintf(stderr, "%lld rows, the floor has %zu\n", static_cast<long long>(d.rows.size()),
                     floor.size());
        std::abort();
    }
    for (const Row& r : d.rows) {
        const qint64 key = r[ware].isNull() ? -r[ctg].toInt() : r[ware].toInt();
        const auto it = floor.find(key);
        if (it == floor.end())
            movMismatch("a row", key, 0, 0);
        const MovSums& m = it->second;
        const std::pair<const char*, double> qty[] = {{"TotalAmountOld", m.qOld},
                                                      {"TotalAmountIn", m.qIn},
                                                      {"TotalAmountOut", m.qOut},
                                                      {"TotalAmount", m.qOld + m.qIn - m.qOut}};
        for (const auto& [field, want] : qty)
            if (r[col(field)].toDouble() != want)
                movMismatch(field, key, r[col(field)].toDouble(), want);
        const std::pair<const char*, qint64> sums[] = {{"TotalSumOld", m.sOld},
                                                       {"TotalSumIn", m.sIn},
                                                       {"TotalSumOut", m.sOut},
                                                       {"TotalSum", m.sOld + m.sIn - m.sOut}};
        for (const auto& [field, want] : sums)
            if (qRound64(r[col(field)].toDouble() * 10000) != want)
                movMismatch(field, key, r[col(field)].toDouble(), want / 10000.0);
    }
}

struct FloorTimes {
    double wall = 0;
    double cpu = 0;
};
FloorTimes g_floor[3];

void runFloor(benchmark::State& state, int slot, const std::function<void()>& once,
              const std::function<void()>& run) {
    once();
    bench::Clock clock;
    for (auto _ : state)
        run();
    g_floor[slot] = {clock.wallPer(state), clock.cpuPer(state)};
}

void runProvider(benchmark::State& state, int slot, const std::function<qsizetype()>& run) {
    qsizetype rows = 0;
    bench::Clock clock;
    for (auto _ : state)
        rows = run();
    state.counters["rows"] = static_cast<double>(rows);
    if (g_floor[slot].wall > 0) {
        state.counters["x_floor"] = clock.wallPer(state) / g_floor[slot].wall;
        state.counters["x_floor_cpu"] = clock.cpuPer(state) / g_floor[slot].cpu;
    }
}

void BM_MovGoodsDirect(benchmark::State& state) {
    runFloor(
        state, 0, [] { mustMatch(movement(1), directTree(1, From), true); },
        [] { benchmark::DoNotOptimize(directTree(1, From)); });
}

void BM_MovGoods(benchmark::State& state) {
    runProvider(state, 0, [] { return movement(1).rows.size(); });
}

void BM_WareMovDirect(benchmark::State& state) {
    runFloor(
        state, 1, [] { mustMatch(movement(Warehouses), directTree(Warehouses, From), false); },
        [] { benchmark::DoNotOptimize(directTree(Warehouses, From)); });
}

void BM_WareMov(benchmark::State& state) {
    runProvider(state, 1, [] { return movement(Warehouses).rows.size(); });
}

Params stateParams() {
    Params p;
    setParam(p, "@ID", Value(1));
    setParam(p, "@IDWHList", Value(whList(Warehouses)));
    setParam(p, "@DateTo", Value(DateTime{To}));
    setParam(p, "@ShowByWH", Value(true));
    return p;
}

// The closing state by warehouse and ware from SQLite, then per warehouse and in total (one currency, one
// measure here): what the state's rows hold, as (warehouse or 0, section) -> (quantity, sum).
using StateKey = std::pair<qint64, int>;
std::map<StateKey, std::pair<double, qint64>> directState() {
    Fixture& f = fixture();
    server::Statement st = f.db.prepare(QStringLiteral(
        "SELECT wh, TOTAL(q), TOTAL(s) FROM ("
        "SELECT o.id_Warehouse AS wh, w.id_Goods AS g, (CASE WHEN o.OperTypeIn = 1 THEN 1 ELSE -1 END) * "
        "w.AmountOperBaseMS AS q, CAST(ROUND((CASE WHEN o.OperTypeIn = 1 THEN 1 ELSE -1 END) * "
        "COALESCE(w.AmountOper * w.PriceInv_m4 / 10000.0 * COALESCE(o.RateInv, 1) / "
        "COALESCE(NULLIF(o.RateMain, 0), 1), 0) * 10000) AS INTEGER) AS s "
        "FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = o.id_Oper WHERE o.id_business = :b AND "
        "o.id_Warehouse IS NOT NULL AND o.OperVid IN (1, 101) AND o.DateCreate <= :to AND o.Deleted = 0 "
        "AND o.HidedOper = 0 "
        "UNION ALL SELECT o.id_Warehouse_Ext, w.id_Goods, (CASE WHEN o.OperTypeIn = 1 THEN -1 ELSE 1 END) * "
        "w.AmountOperBaseMS, CAST(ROUND((CASE WHEN o.OperTypeIn = 1 THEN -1 ELSE 1 END) * "
        "COALESCE(w.AmountOper * w.PriceInv_m4 / 10000.0 * COALESCE(o.RateInv, 1) / "
        "COALESCE(NULLIF(o.RateMain, 0), 1), 0) * 10000) AS INTEGER) "
        "FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = o.id_Oper WHERE o.id_business = :b AND "
        "o.id_Warehouse_Ext IS NOT NULL AND o.OperVid = 1 AND o.DateCreate <= :to AND o.Deleted = 0 "
        "AND o.HidedOper = 0) GROUP BY wh, g"));
    st.bind(":b", Value(Business));
    st.bind(":to", Value(To));
    std::map<StateKey, std::pair<double, qint64>> out;
    while (st.step()) {
        const double q = st.columnDouble(1);
        const qint64 s = qRound64(st.columnDouble(2));
        for (const qint64 wh : {st.columnInt(0), qint64(0)}) {
            for (int section : {0, 1}) {
                auto& cell = out[{wh, section}];
                cell.first += q;
                cell.second += s;
            }
        }
    }
    return out;
}

void stateMustMatch(const DataPacket& d, const std::map<StateKey, std::pair<double, qint64>>& floor) {
    const auto col = [&](const char* name) { return d.fieldIndex(QString::fromLatin1(name)); };
    if (static_cast<size_t>(d.rows.size()) != floor.size()) {
        std::fprintf(stderr, "%lld state rows, the floor has %zu\n", static_cast<long long>(d.rows.size()),
                     floor.size());
        std::abort();
    }
    for (const Row& r : d.rows) {
        const qint64 wh = r[col("ID_Warehouse")].isNull() ? 0 : r[col("ID_Warehouse")].toInt();
        const int section = static_cast<int>(r[col("F")].toInt());
        const auto it = floor.find({wh, section});
        const double total = r[col("Total")].toDouble();
        if (it == floor.end())
            movMismatch("a state row", wh, total, 0);
        if (section == 1 ? total != it->second.first : qRound64(total * 10000) != it->second.second)
            movMismatch(section == 1 ? "the quantity" : "the sum", wh, total,
                        section == 1 ? it->second.first : it->second.second / 10000.0);
    }
}

void BM_WareStateDirect(benchmark::State& state) {
    runFloor(
        state, 2,
        [] {
            Params p = stateParams();
            stateMustMatch(fixture().conn.openProvider(names::provider::dsWareState, p), directState());
        },
        [] { benchmark::DoNotOptimize(directState()); });
}

void BM_WareState(benchmark::State& state) {
    runProvider(state, 2, [] {
        Params p = stateParams();
        return fixture().conn.openProvider(names::provider::dsWareState, p).rows.size();
    });
}

void BM_TreeFill(benchmark::State& state) {
    ClientDataSet rows;
    rows.setData(movement(1));
    TreeList tree;
    tree.addColumn(QStringLiteral("Название"), QStringLiteral("Name"), -1, 250);
    for (const char* f : {"TotalAmountOld", "TotalSumOld", "TotalAmountOut", "TotalSumOut", "TotalAmountIn",
                          "TotalSumIn", "TotalAmount", "TotalSum", "AvgPrice"})
        tree.addColumn(QString::fromLatin1(f), QString::fromLatin1(f), -1, 80);
    for (auto _ : state) {
        tree.setDataSet(nullptr, QString(), QString());
        tree.setDataSet(&rows, QStringLiteral("id_Ctg_Goods"), QStringLiteral("id_BaseCtg_Goods"));
    }
    state.counters["nodes"] = static_cast<double>(tree.allNodes().size());
}

} // namespace

// Each floor before its provider: the ratio is taken to it.
BENCHMARK(BM_MovGoodsDirect)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_MovGoods)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WareMovDirect)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WareMov)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WareStateDirect)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_WareState)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_TreeFill)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::runWindowBenchmarks(argc, argv, [] {
        Fixture& f = fixture();
        std::printf(
            "%lld warehouse postings in the business\n",
            static_cast<long long>(
                f.db.scalar("SELECT COUNT(*) FROM v_PostWare WHERE id_business = ?", {Business}).toInt()));
        std::fflush(stdout);
    });
}
