// The tree reports over about 1,000,000 operation lines in the costing business (the materials reports read
// no other): 500,000 operations from January 2024 to June 2025 (receipts from and sales to 500
// counterparties in 10 groups, moves between 20 warehouses, openings and write-offs; one to three lines
// each, two in three visaed, one in fifty deleted) over 2,000 wares in 40 categories under 10 groups, the
// first two groups being the consumable and the auxiliary materials (bench::WareTradeSeed).
//
// Each floor is the most direct code doing the provider's work in this process: the same statements over
// the same rows (the same index walks), each row summed in C++ as it comes into a hash table by key, with no
// tree, no packet and no socket; it is checked once per run against the provider's decoded rows, key by key
// and figure by figure, or the program aborts. Each provider runs on a logged-in connection over loopback,
// end to end to the decoded rows; "x_floor" is its ratio to the floor just before it (target: within 2x),
// "x_floor_cpu" the same of processor time (the server's thread too).
// BM_CA_WDirect / BM_CA_W: "dsCA_W" over the 18 months: the sale lines (kind 1, outgoing, Koeff 0, to a
//   counterparty, live) up to the period's end through the business's date index, by counterparty: all-time,
//   twelve months' and period quantity, each calendar month's revenue, cost and quantity.
// BM_PL_WDirect / BM_PL_W: "dsPL_W", the same by ware.
// BM_WPrftDirect / BM_WPrft: "dsWPrft" over January to June 2025: the period's sale lines by ware: quantity,
//   cost, margin, the margins above and below cost apart.
// BM_WHAvgDirect / BM_WHAvg: "dsWHAvg" over 2024 on every warehouse: the business's ware lines (kinds 1 and
//   101) by date up to the period's end, as the provider reads them when most of the warehouses are asked;
//   each line's posting at the own warehouse and at the second one of a move, costed and rounded as the
//   postings view does, weighted by the days it holds in the period, by ware.
// BM_RRDirect / BM_RR, BM_VSPDirect / BM_VSP: "dsRPT_RR" and "dsRPT_VSP" over the 18 months with the stock
//   at their end: the wares of the material category, the consumption lines (a manufacture receiving from a
//   warehouse, a write-off to nobody) by date summed all-time, in the period and per month, and the stock
//   postings as above summed by material; "dsRPT_VSP" also the period's finished products in tonnes.
#include "bench/ArcSeed.h"
#include "bench/BenchSupport.h"
#include "bench/SeededServer.h"
#include "common/Names.h"
#include "platform/data/DataPacket.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/Statement.h"
#include "server/main/costing/MaterialRpt.h"
#include "tests/support/TestServer.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

using namespace ravel;

namespace {

// The costing business: the materials reports read no other.
constexpr qint64 Business = server::DemoSeed::CostingBusinessId;
constexpr int Operations = 500000;
constexpr int Warehouses = 20;
constexpr int Counterparties = 500;
constexpr int CaGroups = 10;
constexpr int Groups = 10;
constexpr int Subgroups = 4;
constexpr int Wares = 2000;

// The catalogs and the operations (k = 19 a write-off).
QByteArray fillReports(server::Database& db) {
    bench::WareTradeSeed seed;
    seed.operations = Operations;
    seed.warehouses = Warehouses;
    seed.counterparties = Counterparties;
    seed.counterpartyGroups = CaGroups;
    seed.wareGroups = Groups;
    seed.wareSubgroups = Subgroups;
    seed.wares = Wares;
    seed.from = DateTime::fromDate(2024, 1, 1).ms;
    seed.to = DateTime::fromDate(2025, 7, 1).ms;
    const qint64 wh = seed.fill(db, Business);
    // The first two ware groups hold the consumable and the auxiliary materials, a tenth of the wares each.
    const std::pair<const char*, const char*> renamed[] = {{"Группа 0", "Расходные материалы"},
                                                           {"Группа 1", "Вспомогательные материалы"}};
    for (const auto& [group, name] : renamed) {
        const QString n = QString::fromUtf8(name);
        db.execute(QStringLiteral("UPDATE PL_ctg_Goods SET Name = ?, NameKey = ? WHERE id_business = ? AND "
                                  "Name = ?"),
                   {n, n.toUpper(), Business, QString::fromUtf8(group)});
    }
    return QByteArray::number(wh);
}

struct Fixture : bench::SeededFile {
    Fixture()
        : SeededFile([](server::Database& db, const QString& path) {
              return bench::ArcSeed::seedCachedFile(
                  db, path, QStringLiteral("treerptseed-%1").arg(Operations),
                  {QStringLiteral("bench/bench_treereports.cpp"), QStringLiteral("bench/ArcSeed.cpp")},
                  QStringLiteral("%1 operations").arg(Operations), fillReports);
          }) {}
};

Fixture& fixture() {
    static std::unique_ptr<Fixture> f = std::make_unique<Fixture>();
    return *f;
}

const qint64 CaFrom = DateTime::fromDate(2024, 1, 1).ms;
const qint64 CaTo = DateTime::fromDate(2025, 6, 30).dayEnd().ms;
const qint64 PrftFrom = DateTime::fromDate(2025, 1, 1).ms;
const qint64 PrftTo = DateTime::fromDate(2025, 6, 30).dayEnd().ms;
const qint64 AvgFrom = DateTime::fromDate(2024, 1, 1).ms;
const qint64 AvgTo = DateTime::fromDate(2024, 12, 31).dayEnd().ms;

DataPacket whAvg() {
    Params p;
    setParam(p, "@id_business", Value(Business));
    setParam(p, "@DateFrom", Value(DateTime{AvgFrom}));
    setParam(p, "@DateTo", Value(DateTime{AvgTo}));
    setParam(p, "@ShowNull", Value(false));
    return fixture().conn.openProvider(names::provider::dsWHAvg, p);
}

// The provider's statement of sale lines (kind 1, outgoing, Koeff 0, to a counterparty, live): the
// counterparty, the moment, the ware, and the quantity, revenue and cost in business currency.
const char* const SaleLinesSql =
    "SELECT o.id_ContrAgent, o.DateCreate, w.id_Goods, "
    "COALESCE(w.AmountOperBaseMS, w.AmountOper * COALESCE(w.RealKoef, 1)), "
    "(CASE WHEN COALESCE(w.AmountOper, 0) = 0 THEN w.PriceOper_m4 "
    "ELSE CAST(ROUND(w.AmountOper * w.PriceOper_m4) AS INTEGER) END) / 10000.0 * COALESCE(o.RateOper, 1) "
    "/ COALESCE(NULLIF(o.RateMain, 0), 1), "
    "COALESCE(w.AmountOper * w.PriceInv_m4 / 10000.0 * COALESCE(o.RateInv, 1) "
    "/ COALESCE(NULLIF(o.RateMain, 0), 1), 0) "
    "FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = o.id_Oper "
    "WHERE o.id_business = :b AND o.DateCreate >= :from AND o.DateCreate <= :to AND o.HidedOper = 0 "
    "AND o.Deleted = 0 AND o.OperVid = 1 AND o.OperTypeIn = 0 AND COALESCE(o.Koeff, 0) = 0 "
    "AND o.id_ContrAgent IS NOT NULL";

// One counterparty's or ware's shipments: the all-time, twelve months' and period quantities, the period's
// revenue and cost with the margins split by sign, and per month revenue, cost and quantity.
struct ShipFloor {
    double total = 0;
    double year = 0;
    double period = 0;
    double revenue = 0;
    double cost = 0;
    double gain = 0;
    double loss = 0;
    qint64 lines = 0;
    std::array<std::array<double, 3>, 18> months{};
};

// Reads the sale lines up to `to` (all of them, or from `from` on when `fromOnly`) and sums them by
// counterparty or by ware in a hash table as they come; the months are the calendar months from `from`'s.
QHash<qint64, ShipFloor> directShipments(qint64 from, qint64 to, bool byWare, bool fromOnly) {
    Fixture& f = fixture();
    std::array<qint64, 19> starts{};
    QDate month = DateTime{from}.date();
    month = QDate(month.year(), month.month(), 1);
    for (qint64& s : starts) {
        s = DateTime::fromQDate(month).ms;
        month = month.addMonths(1);
    }
    const qint64 yearStart = DateTime::fromQDateTime(DateTime{to}.toQDateTime().addYears(-1)).ms;
    server::Statement st = f.db.prepare(QLatin1String(SaleLinesSql));
    st.bind(":b", Value(Business));
    st.bind(":from", Value(fromOnly ? from : DateTime::MinMs));
    st.bind(":to", Value(to));
    QHash<qint64, ShipFloor> out;
    while (st.step()) {
        const qint64 date = st.columnInt(1);
        const double qty = st.columnDouble(3), revenue = st.columnDouble(4), cost = st.columnDouble(5);
        ShipFloor& s = out[st.columnInt(byWare ? 2 : 0)];
        s.total += qty;
        if (date > yearStart)
            s.year += qty;
        if (date < from)
            continue;
        s.period += qty;
        s.revenue += revenue;
        s.cost += cost;
        (revenue >= cost ? s.gain : s.loss) += std::fabs(revenue - cost);
        ++s.lines;
        if (date < starts.back()) {
            auto& m = s.months[static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), date) -
                                                   starts.begin() - 1)];
            m[0] += revenue;
            m[1] += cost;
            m[2] += qty;
        }
    }
    // The report keeps the keys shipped in the period.
    for (auto it = out.begin(); it != out.end();)
        it = it->lines == 0 ? out.erase(it) : std::next(it);
    return out;
}

QHash<qint64, ShipFloor> caShipments() {
    return directShipments(CaFrom, CaTo, false, false);
}
QHash<qint64, ShipFloor> wareShipments() {
    return directShipments(CaFrom, CaTo, true, false);
}
QHash<qint64, ShipFloor> prftShipments() {
    return directShipments(PrftFrom, PrftTo, true, true);
}

bool rptClose(double a, double b) {
    return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b));
}

[[noreturn]] void rptMismatch(const QString& what, qint64 key, double got, double want) {
    std::fprintf(stderr, "%s of %lld: %.6f, the floor %.6f\n", qPrintable(what), static_cast<long long>(key),
                 got, want);
    std::abort();
}

// Every leaf row (its key field set) holds the floor's figures of its key, and every key of the floor has
// its row; `want` answers the floor's figure of a field.
template <class Floor>
void mustMatch(const DataPacket& d, const char* keyField, const QHash<qint64, Floor>& floor,
               const QStringList& fields, const std::function<double(const Floor&, int field)>& want) {
    const int keyCol = d.fieldIndex(QLatin1String(keyField));
    qsizetype seen = 0;
    for (const Row& r : d.rows) {
        if (r[keyCol].isNull())
            continue;
        ++seen;
        const qint64 key = r[keyCol].toInt();
        const auto it = floor.constFind(key);
        if (it == floor.cend())
            rptMismatch(QLatin1String(keyField), key, 0, 0);
        for (int i = 0; i < fields.size(); ++i) {
            const int col = d.fieldIndex(fields[i]);
            if (col < 0)
                rptMismatch(QStringLiteral("no field ") + fields[i], key, 0, 0);
            const double got = r[col].toDouble(), expected = want(*it, i);
            if (!rptClose(got, expected))
                rptMismatch(fields[i], key, got, expected);
        }
    }
    if (seen != floor.size())
        rptMismatch(QStringLiteral("rows"), 0, static_cast<double>(seen), static_cast<double>(floor.size()));
}

// The monthly reports' figures: quantities, then each month's revenue, cost and quantity.
void monthlyMustMatch(const DataPacket& d, const char* keyField, const QHash<qint64, ShipFloor>& floor,
                      bool withYear) {
    QStringList fields{QStringLiteral("S_Total"), QStringLiteral("S_ByPeriod"), QStringLiteral("S_Year")};
    if (!withYear)
        fields.removeLast();
    const int head = static_cast<int>(fields.size());
    for (int m = 1; m <= 18; ++m)
        for (const char* n : {"_CRN_OperSum", "_InvSumm", "_Amount"})
            fields << QStringLiteral("M%1%2").arg(m).arg(QLatin1String(n));
    mustMatch<ShipFloor>(d, keyField, floor, fields, [head](const ShipFloor& s, int i) {
        if (i < head)
            return i == 0 ? s.total : i == 1 ? s.period : s.year;
        return s.months[static_cast<size_t>((i - head) / 3)][static_cast<size_t>((i - head) % 3)];
    });
}

// The profitability report's figures by ware.
void profitabilityMustMatch(const DataPacket& d, const QHash<qint64, ShipFloor>& floor) {
    mustMatch<ShipFloor>(d, "id_Goods", floor,
                         {QStringLiteral("AmountOper2"), QStringLiteral("InvSumm"),
                          QStringLiteral("RealWareProff"), QStringLiteral("WareProff"),
                          QStringLiteral("WareLoss")},
                         [](const ShipFloor& s, int i) {
                             const double figures[] = {s.period, s.cost, s.revenue - s.cost, s.gain, s.loss};
                             return figures[i];
                         });
}

// The provider's statement of the business's warehouse lines (kinds 1 and 101) by date, as it reads them
// when a request names most of the business's warehouses.
const char* const StockLinesSql =
    "SELECT o.DateCreate, o.OperTypeIn, o.RateInv, o.RateMain, w.id_Goods, w.AmountOper, "
    "w.AmountOperBaseMS, w.RealKoef, w.PriceInv_m4, o.id_Warehouse, o.id_Warehouse_Ext, o.OperVid "
    "FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = o.id_Oper WHERE o.id_business = :b "
    "AND o.Deleted = 0 AND o.HidedOper = 0 AND o.DateCreate <= :to AND o.OperVid IN (1, 101)";

// SQLite's ROUND then CAST AS INTEGER, as the postings round a cost.
qint64 floorRound(double r) {
    return static_cast<qint64>(r + (r < 0 ? -0.5 : 0.5));
}

struct AvgFloor {
    double qty = 0;
    double sum = 0;
};

// Each posting on the business's warehouses (the own place, and the second place of a move, signed the
// other way) in base measure and at cost rounded to ten-thousandths, weighted by the days it holds in the
// period (a posting before the period all of them), summed by ware.
// Each posting of the stock lines up to `to` on the business's warehouses (the own place, and the second
// place of a move signed the other way): its date, ware, quantity in base measure and cost rounded to
// ten-thousandths.
template <class Visit> void stockPostings(qint64 to, const Visit& visit) {
    Fixture& f = fixture();
    QSet<qint64> places;
    {
        server::Statement wh =
            f.db.prepare(QStringLiteral("SELECT id_Warehouse FROM WH_WareHouse WHERE id_business = ?"));
        wh.bind(1, Value(Business));
        while (wh.step())
            places.insert(wh.columnInt(0));
    }
    server::Statement st = f.db.prepare(QLatin1String(StockLinesSql));
    st.bind(":b", Value(Business));
    st.bind(":to", Value(to));
    while (st.step()) {
        const int dir = !st.isNull(1) && st.columnInt(1) == 1 ? 1 : -1;
        const double base =
            st.isNull(6) ? (st.isNull(5) ? 0 : st.columnDouble(5)) * (st.isNull(7) ? 1 : st.columnDouble(7))
                         : st.columnDouble(6);
        double cost = 0;
        if (!st.isNull(5) && !st.isNull(8)) {
            const double rateMain = st.isNull(3) || st.columnDouble(3) == 0 ? 1.0 : st.columnDouble(3);
            cost = st.columnDouble(5) * static_cast<double>(st.columnInt(8)) / 10000.0 *
                   (st.isNull(2) ? 1 : st.columnDouble(2)) / rateMain;
        }
        const auto post = [&](int sign) {
            visit(st.columnInt(0), st.columnInt(4), sign * base, floorRound(sign * cost * 10000));
        };
        if (!st.isNull(9) && places.contains(st.columnInt(9)))
            post(dir);
        if (!st.isNull(10) && st.columnInt(11) == 1 && places.contains(st.columnInt(10)))
            post(-dir);
    }
}

// The stock postings weighted by the days each holds in the period (one before the period all of them).
QHash<qint64, AvgFloor> directWHAvg() {
    const qint64 lastDay = DateTime{AvgTo}.day();
    const double days = static_cast<double>(lastDay - DateTime{AvgFrom}.day() + 1);
    QHash<qint64, AvgFloor> out;
    stockPostings(AvgTo, [&](qint64 date, qint64 goods, double qty, qint64 sum_m4) {
        const double weight =
            date < AvgFrom ? 1.0 : static_cast<double>(lastDay - DateTime{date}.day() + 1) / days;
        AvgFloor& a = out[goods];
        a.qty += qty * weight;
        a.sum += static_cast<double>(sum_m4) / 10000.0 * weight;
    });
    // The report leaves out the wares whose two averages are zero.
    for (auto it = out.begin(); it != out.end();)
        it = std::fabs(it->qty) <= 1e-9 && std::fabs(it->sum) < 0.00005 ? out.erase(it) : std::next(it);
    return out;
}

void avgMustMatch(const DataPacket& d, const QHash<qint64, AvgFloor>& floor) {
    mustMatch<AvgFloor>(d, "id_Goods", floor,
                        {QStringLiteral("TotalAmountOld"), QStringLiteral("TotalSumOld")},
                        [](const AvgFloor& a, int i) { return i == 0 ? a.qty : a.sum; });
}

// One material's consumption all-time, in the period and per month, and its stock at the stock date.
struct MatFloor {
    double total = 0;
    double period = 0;
    std::array<double, 18> months{};
    double stock = 0;
    double value = 0;
};

struct MatFloors {
    QHash<qint64, MatFloor> byWare;
    double tonnes = 0;
};

// The materials report over the 18 months, the stock at their end: the wares of the category and its
// subcategories, their consumption summed as it comes, their stock from the stock postings.
MatFloors directMaterials(const char* category, bool perTonne) {
    Fixture& f = fixture();
    QSet<qint64> materials;
    {
        server::Statement m = f.db.prepare(QStringLiteral(
            "WITH RECURSIVE c(id) AS (SELECT id_Ctg_Goods FROM PL_ctg_Goods WHERE id_business = :b AND "
            "NameKey = :k UNION SELECT k.id_Ctg_Goods FROM PL_ctg_Goods k JOIN c ON k.id_BaseCtg_Goods = "
            "c.id) "
            "SELECT g.id_Goods FROM PL_Goods g WHERE g.id_Ctg_Goods IN (SELECT id FROM c)"));
        m.bind(":b", Value(Business));
        m.bind(":k", Value(QString::fromUtf8(category).toUpper()));
        while (m.step())
            materials.insert(m.columnInt(0));
    }
    std::array<qint64, 19> starts{};
    QDate month(2024, 1, 1);
    for (qint64& st : starts) {
        st = DateTime::fromQDate(month).ms;
        month = month.addMonths(1);
    }
    MatFloors out;
    server::Statement st = f.db.prepare(QLatin1String(server::MaterialRpt::ConsumedSql));
    st.bind(":b", Value(Business));
    st.bind(":to", Value(CaTo));
    while (st.step()) {
        if (!materials.contains(st.columnInt(1)))
            continue;
        const qint64 date = st.columnInt(0);
        const double qty = st.columnDouble(2);
        MatFloor& m = out.byWare[st.columnInt(1)];
        m.total += qty;
        if (date < CaFrom)
            continue;
        m.period += qty;
        if (date < starts.back())
            m.months[static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), date) -
                                         starts.begin() - 1)] += qty;
    }
    stockPostings(CaTo, [&](qint64, qint64 goods, double qty, qint64 sum_m4) {
        if (!materials.contains(goods))
            return;
        MatFloor& m = out.byWare[goods];
        m.stock += qty;
        m.value += static_cast<double>(sum_m4) / 10000.0;
    });
    for (auto it = out.byWare.begin(); it != out.byWare.end();)
        it = it->period == 0 && std::fabs(it->stock) <= 1e-9 ? out.byWare.erase(it) : std::next(it);
    if (perTonne) {
        server::Statement p = f.db.prepare(QString::fromUtf8(server::MaterialRpt::ProductTonnesSql));
        p.bind(":b", Value(Business));
        p.bind(":from", Value(CaFrom));
        p.bind(":to", Value(CaTo));
        if (p.step())
            out.tonnes = p.columnDouble(0);
    }
    return out;
}

void materialsMustMatch(const DataPacket& d, const MatFloors& floor) {
    QStringList fields{QStringLiteral("S_Total"), QStringLiteral("S_ByPeriod")};
    fields << QStringLiteral("Avg_Amount");
    for (int m = 1; m <= 18; ++m)
        fields << QStringLiteral("M%1_Amount").arg(m);
    mustMatch<MatFloor>(d, "id_Goods", floor.byWare, fields, [](const MatFloor& m, int i) {
        const double head[] = {m.total, m.period, m.stock};
        return i < 3 ? head[i] : m.months[static_cast<size_t>(i - 3)];
    });
}

bench::FloorRuns g_floor[6];

void runFloor(benchmark::State& state, int slot, const std::function<void()>& once,
              const std::function<void()>& run) {
    once();
    bench::Clock clock;
    for (auto _ : state)
        run();
    g_floor[slot].add(state, clock);
}

void runProvider(benchmark::State& state, int slot, const std::function<qsizetype()>& run) {
    qsizetype rows = 0;
    bench::Clock clock;
    for (auto _ : state)
        rows = run();
    state.counters["rows"] = static_cast<double>(rows);
    g_floor[slot].ratios(state, clock);
}

DataPacket monthly(const QString& provider) {
    Params p;
    setParam(p, "@id_business", Value(Business));
    setParam(p, "@DateFrom", Value(DateTime{CaFrom}));
    setParam(p, "@DateTo", Value(DateTime{CaTo}));
    setParam(p, "@OnlyNotZerro", Value(true));
    return fixture().conn.openProvider(provider, p);
}

DataPacket profitability() {
    Params p;
    setParam(p, "@id_business", Value(Business));
    setParam(p, "@DateFrom", Value(DateTime{PrftFrom}));
    setParam(p, "@DateTo", Value(DateTime{PrftTo}));
    setParam(p, "@OnlyNotZerro", Value(true));
    return fixture().conn.openProvider(names::provider::dsWPrft, p);
}

void BM_CA_WDirect(benchmark::State& state) {
    runFloor(
        state, 0,
        [] { monthlyMustMatch(monthly(names::provider::dsCA_W), "id_ContrAgent", caShipments(), true); },
        [] { benchmark::DoNotOptimize(caShipments()); });
}

void BM_CA_W(benchmark::State& state) {
    runProvider(state, 0, [] { return monthly(names::provider::dsCA_W).rows.size(); });
}

void BM_PL_WDirect(benchmark::State& state) {
    runFloor(
        state, 1,
        [] { monthlyMustMatch(monthly(names::provider::dsPL_W), "id_Goods", wareShipments(), false); },
        [] { benchmark::DoNotOptimize(wareShipments()); });
}

void BM_PL_W(benchmark::State& state) {
    runProvider(state, 1, [] { return monthly(names::provider::dsPL_W).rows.size(); });
}

void BM_WPrftDirect(benchmark::State& state) {
    runFloor(
        state, 2, [] { profitabilityMustMatch(profitability(), prftShipments()); },
        [] { benchmark::DoNotOptimize(prftShipments()); });
}

void BM_WPrft(benchmark::State& state) {
    runProvider(state, 2, [] { return profitability().rows.size(); });
}

void BM_WHAvgDirect(benchmark::State& state) {
    runFloor(
        state, 3, [] { avgMustMatch(whAvg(), directWHAvg()); },
        [] { benchmark::DoNotOptimize(directWHAvg()); });
}

void BM_WHAvg(benchmark::State& state) {
    runProvider(state, 3, [] { return whAvg().rows.size(); });
}

DataPacket materials(const QString& provider) {
    Params p;
    setParam(p, "@DateFrom", Value(DateTime{CaFrom}));
    setParam(p, "@DateTo", Value(DateTime{CaTo}));
    setParam(p, "@DateWH", Value(DateTime{CaTo}));
    return fixture().conn.openProvider(provider, p);
}

void BM_RRDirect(benchmark::State& state) {
    runFloor(
        state, 4,
        [] {
            materialsMustMatch(materials(names::provider::dsRPT_RR),
                               directMaterials("Расходные материалы", false));
        },
        [] { benchmark::DoNotOptimize(directMaterials("Расходные материалы", false)); });
}

void BM_RR(benchmark::State& state) {
    runProvider(state, 4, [] { return materials(names::provider::dsRPT_RR).rows.size(); });
}

void BM_VSPDirect(benchmark::State& state) {
    runFloor(
        state, 5,
        [] {
            materialsMustMatch(materials(names::provider::dsRPT_VSP),
                               directMaterials("Вспомогательные материалы", true));
        },
        [] { benchmark::DoNotOptimize(directMaterials("Вспомогательные материалы", true)); });
}

void BM_VSP(benchmark::State& state) {
    runProvider(state, 5, [] { return materials(names::provider::dsRPT_VSP).rows.size(); });
}

} // namespace

// Each floor before its provider: the ratio is taken to it.
BENCHMARK(BM_CA_WDirect)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_CA_W)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_PL_WDirect)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_PL_W)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_WPrftDirect)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_WPrft)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_WHAvgDirect)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_WHAvg)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_RRDirect)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_RR)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_VSPDirect)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_VSP)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        Fixture& f = fixture();
        std::printf(
            "%lld operation lines in the business\n",
            static_cast<long long>(f.db.scalar("SELECT COUNT(*) FROM op_OperWare w JOIN op_Oper2 o ON "
                                               "o.id_Oper = w.id_Oper WHERE o.id_business = ?",
                                               {Business})
                                       .toInt()));
        std::fflush(stdout);
    });
}
