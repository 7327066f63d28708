// The archive of one business as a person meets it, at 100,000 and 200,000 operations (and 1,000,000 with
// RAVEL_BENCH_ARC_1M=1: seeding and the client's rows take minutes and gigabytes), ArcSeed's mix of about
// 1.7 archive rows per operation, each step beside its floor measured in the same run.
//
// Floor: the rows the archive shows, selected by the archive's own statement (the server's columns, joins,
//   visibility and order) on a connection of this process and read into one typed vector per column,
//   reserved from the row count an earlier read found (numbers and dates as 64-bit values, a flag per
//   Null, texts looked up by their UTF-8 and each distinct one decoded once into a pool, as the dataset
//   keeps them), and the five fields the archive works out per row (the sums in and out, the yield) from
//   them as its dataset's calculation does: no session, rights, encoding or socket; for the text sort the
//   distinct texts ranked once and an index sorted by rank, for the filter each distinct text tested once,
//   for the sum sort the rows keyed once by their sum and sorted by key, and a loop over the filtered
//   positions for the sums. Each step
//   checks once that the grid holds the floor's rows (the open and the filter's rows value by value in
//   every column, the calculated ones too, the sorts in order, the footer's sums), or aborts.
// BM_ArcOpen: TfArc's refresh on a logged-in client (the "dsArc2" request, the server's select, transfer
//   over the loopback socket, decode, dataset and grid model) and its first paint offscreen. "x_floor"
//   (target: within 1.5x); "bytes_per_row" is the heap the open dataset holds, "raw_bytes_per_row" what
//   its values need (8 a number or date, 1 a flag, the UTF-16 of a text, a bit a Null), "x_raw" their
//   ratio (target: within 2x). The open is linear in its rows: "us_per_row" is its time per archive row,
//   "x_row_100k" that against the one at 100,000 operations (target: within 1.2x at 1,000,000);
//   "peak_MB" is how far the process's resident peak rose during the open, "x_peak_kept" that against
//   the heap the open dataset keeps (target: within 1.5x).
//   "x_resident_kept" is what stays resident once open against the same heap: the allocator's share.
//   Every step also gives "cpu_ms", the processor time of the whole process (the server's threads too),
//   and "x_floor_cpu", "cpu_us_per_row" and "x_row_100k_cpu" from it: on a machine whose other work takes
//   the core away from the benchmark the wall times swing by several times, these by up to two.
//   The floor can take longer than the open: most of its time is the first stores into its unpacked
//   columns (8 bytes a value, where the dataset packs them), whose page faults are dear on this virtual
//   machine.
// BM_ArcSortText / BM_ArcSortSum: the grid sorted descending by the counterparty's name / by the
//   operation's sum (title click, index, grid model reset); the floors sort the same way, Nulls last. Target:
//   within 1.5x the floor.
// BM_ArcTitleFilter: the grid's title filter on the counterparty's name, as typed into its cell (the
//   cell's text, the filter's text, the dataset's pick of the rows, the current record kept), against the
//   floor's loop. Target: within 1.5x the floor. The views hear of the new rows when the dataset's controls
//   come back; what they then do (the model's reset, the header and the view laid out again, the current
//   row followed; no text is measured and nothing painted) is timed apart, "view_ms", as the floor has no
//   view to lay out.
// BM_ArcFooterSums: every footer sum of the grid over the filtered rows. Target: 20 ms at 200,000.
#include "archive/frame/TfArc.h"
#include "bench/ArcSeed.h"
#include "bench/BenchSupport.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "core/model/OptionFlags.h"
#include "platform/data/BlobPool.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/TextOrder.h"
#include "platform/settings/UserStore.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/FlatStyle.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/service/SqlProvider.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <malloc.h>
#include <map>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <string_view>

using namespace ravel;

namespace {

constexpr qint64 Business = server::DemoSeed::TradeBusinessId;
const QString TextField = QStringLiteral("ContrAgentName");
const QString SumField = QStringLiteral("SummOper");
const QString FilterText = QStringLiteral("контрагент 12");
const QDate PeriodFrom(2020, 1, 1);
const QDate PeriodTo(2025, 12, 31);

// The rows "dsArc2" answers the archive frame (live, not deleted, the business, the period, the user's), by
// the server's statement: its conditions bound as parameters, as ArcRowFilter binds them.
QString archiveSql() {
    return QStringLiteral("SELECT ") + server::ArcRowShape::columns(QStringLiteral("a")) +
           QStringLiteral(" FROM v_ArcRow a JOIN v_OpLive l ON l.id_Oper = a.id_Oper WHERE ") +
           server::ArcRowShape::visibleTo(QStringLiteral("a"), QStringLiteral(":u")) +
           QStringLiteral(" AND a.id_business = :f1 AND a.DateCreate >= :f2 AND a.DateCreate <= :f3"
                          " AND a.Deleted = :f4 ORDER BY a.DateCreate, a.id_Oper, a.is_Mirr, a.id_OperWare");
}

void bindArchive(server::Statement& st) {
    st.bind(QStringLiteral(":u"), Value(server::DemoSeed::AdminUserId));
    st.bind(QStringLiteral(":f1"), Value(Business));
    st.bind(QStringLiteral(":f2"), Value(DateTime::fromQDate(PeriodFrom).ms));
    st.bind(QStringLiteral(":f3"), Value(DateTime::fromQDate(PeriodTo).dayEnd().ms));
    st.bind(QStringLiteral(":f4"), Value(0));
}

double heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

// A figure of /proc/self/status in bytes ("VmRSS", "VmHWM").
double statusBytes(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() * 1024;
    return 0;
}

// The resident peak from here on: freed heap handed back first, so that the open cannot reuse pages the
// last one left resident and hide its own peak; the process's peak then starts at what it holds now.
double startPeak() {
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
    return statusBytes("VmRSS");
}

// Open seconds per archive row (wall, processor), by operations: the larger archives are priced against
// the smallest.
constexpr int SmallestArchive = 100000;
std::map<int, bench::FloorRuns>& openSecondsPerRow() {
    static std::map<int, bench::FloorRuns> perRow;
    return perRow;
}

// One column of the floor: its values in the vector of their type, a flag per Null; texts as ids into a
// pool that keeps each distinct text once, as the dataset's columns do.
struct FloorColumn {
    FieldType type = FieldType::String;
    std::vector<qint64> ints;
    std::vector<double> reals;
    std::vector<quint32> ids;
    TextPool texts;
    std::vector<quint8> nulls; // a byte a row: a floor's loops read it as plainly as the values

    // Each distinct UTF-8 once, and the id of its decoded text: a text is decoded when first seen (the
    // dataset's columns decode every text and look it up decoded, which costs them more).
    BytesPool seen;
    std::vector<quint32> decoded;

    QStringView text(size_t row) const {
        const auto v = texts.at(ids[row]);
        return QStringView(v.data(), static_cast<qsizetype>(v.size()));
    }
};

// The fields the archive's dataset works out per row beside those the server sends (ArcCalcFields).
const char* const CalcNames[] = {"Rent", "SummOperIn", "SummOperOut", "SummSysIn", "SummSysOut"};

struct Floor {
    std::vector<FloorColumn> columns; // the server's fields, then CalcNames
    QStringList names;
    qint64 rows = 0;
    double rawBytes = 0;

    int index(const QString& name) const {
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
};

// A Float cell of a calculated column; a Null holds 0, as the read columns keep it.
void pushReal(FloorColumn& c, bool null, double v) {
    c.nulls.push_back(null);
    c.reals.push_back(null ? 0.0 : v);
}

// The archive's rows by its own statement; `rows` (known from an earlier read, 0 the first time) reserves
// every column at once.
Floor readFloor(server::Database& db, size_t rows) {
    static const QVector<FieldDef> fields = server::fieldDefs(server::ArcRowShape::fields());
    Floor f;
    for (const FieldDef& d : fields)
        f.names << d.name;
    for (const char* name : CalcNames)
        f.names << QString::fromLatin1(name);
    f.columns.resize(static_cast<size_t>(f.names.size()));
    for (qsizetype i = fields.size(); i < f.names.size(); ++i)
        f.columns[static_cast<size_t>(i)].type = FieldType::Float;
    for (FloorColumn& c : f.columns)
        if (c.type == FieldType::Float) {
            c.nulls.reserve(rows);
            c.reals.reserve(rows);
        }
    const auto at = [&f](const char* name) {
        return &f.columns[static_cast<size_t>(f.index(QLatin1String(name)))];
    };
    FloorColumn* const typeIn = at("OperTypeIn");
    FloorColumn* const summ = at("SummOper");
    FloorColumn* const summSys = at("SummSys");
    FloorColumn* const inv = at("CRN_OperSum_Inv");
    FloorColumn* const total = at("OperTotalDeltaCrn");
    FloorColumn* const vid = at("OperVid");
    FloorColumn* const rez = at("CRN_OperSumRez");
    FloorColumn* const rent = at("Rent");
    FloorColumn* const summIn = at("SummOperIn");
    FloorColumn* const summOut = at("SummOperOut");
    FloorColumn* const sysIn = at("SummSysIn");
    FloorColumn* const sysOut = at("SummSysOut");
    for (int i = 0; i < fields.size(); ++i) {
        FloorColumn& c = f.columns[static_cast<size_t>(i)];
        c.type = fields[i].type;
        c.nulls.reserve(rows);
        switch (c.type) {
        case FieldType::Float:
        case FieldType::Currency:
            c.reals.reserve(rows);
            break;
        case FieldType::String:
            c.ids.reserve(rows);
            break;
        case FieldType::Bytes:
            break;
        default:
            c.ints.reserve(rows);
        }
    }
    server::Statement st = db.prepare(archiveSql());
    bindArchive(st);
    sqlite3_stmt* raw = st.handle();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    while (st.step()) {
        for (int i = 0; i < fields.size(); ++i) {
            FloorColumn& c = f.columns[static_cast<size_t>(i)];
            const bool null = sqlite3_column_type(raw, i) == SQLITE_NULL;
            c.nulls.push_back(null);
            switch (c.type) {
            case FieldType::Float:
            case FieldType::Currency:
                c.reals.push_back(null ? 0.0 : sqlite3_column_double(raw, i));
                break;
            case FieldType::String: {
                if (null) {
                    c.ids.push_back(0);
                    break;
                }
                const char* data = reinterpret_cast<const char*>(sqlite3_column_text(raw, i));
                const qsizetype n = sqlite3_column_bytes(raw, i);
                const quint32 b = c.seen.add(data, n);
                if (b == c.decoded.size()) {
                    char16_t* dst = c.texts.reserveTail(utf8.requiredSpace(n));
                    const QChar* end =
                        utf8.appendToBuffer(reinterpret_cast<QChar*>(dst), QByteArrayView(data, n));
                    c.decoded.push_back(c.texts.commitTail(reinterpret_cast<const char16_t*>(end) - dst));
                }
                c.ids.push_back(c.decoded[b]);
                break;
            }
            case FieldType::Bytes:
                break;
            default:
                c.ints.push_back(null ? 0 : sqlite3_column_int64(raw, i));
                break;
            }
        }
        // The calculated fields as the archive works them out; a Null reads as 0 or false.
        const bool in = typeIn->ints.back() != 0;
        pushReal(in ? *summIn : *summOut, summ->nulls.back(), summ->reals.back());
        pushReal(in ? *summOut : *summIn, true, 0);
        pushReal(in ? *sysIn : *sysOut, summSys->nulls.back(), summSys->reals.back());
        pushReal(in ? *sysOut : *sysIn, true, 0);
        const double invSum = inv->reals.back();
        const double totalSum = total->reals.back();
        const bool rentable = invSum != 0 && vid->ints.back() == 1 && totalSum != 0 && rez->reals.back() != 0;
        pushReal(*rent, !rentable, rentable ? totalSum * 100 / std::fabs(invSum) : 0);
        ++f.rows;
    }
    for (FloorColumn& c : f.columns) {
        c.texts.squeeze();
        c.seen = BytesPool();
        std::vector<quint32>().swap(c.decoded);
    }
    return f;
}

// What the values need: 8 bytes a number or date, 1 a flag, the UTF-16 of a text, 1/8 a Null.
double rawBytes(const Floor& f) {
    double raw = 0;
    for (const FloorColumn& c : f.columns) {
        for (size_t r = 0; r < c.nulls.size(); ++r) {
            if (c.nulls[r]) {
                raw += 0.125;
                continue;
            }
            switch (c.type) {
            case FieldType::Boolean:
                raw += 1;
                break;
            case FieldType::String:
                raw += 2.0 * static_cast<double>(c.text(r).size());
                break;
            default:
                raw += 8;
            }
        }
    }
    return raw;
}

// Both sides of a step must give the same rows: a ratio to other work proves nothing.
void mustMatch(bool same, const char* what) {
    if (!same) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

// A cell of the floor as the dataset holds it: a currency's stored ten-thousandths as its units, a date as
// its milliseconds.
bool sameCell(const FloorColumn& c, size_t row, const Value& v) {
    if (c.nulls[row])
        return v.isNull();
    if (v.isNull())
        return false;
    switch (c.type) {
    case FieldType::Float:
        return v.toDouble() == c.reals[row];
    case FieldType::Currency:
        return v.toCurrency().units == std::llround(c.reals[row]);
    case FieldType::String:
        return v.toString() == c.text(row);
    case FieldType::Bytes:
        return true;
    case FieldType::Boolean:
        return v.toBool() == (c.ints[row] != 0);
    case FieldType::DateTime:
        return v.toDateTime().ms == c.ints[row];
    default:
        return v.toInt() == c.ints[row];
    }
}

// Every cell of the dataset's shown rows is the floor's, the shown row i being the floor's row
// floorRow(i); names the first that is not.
template <typename FloorRow>
bool sameRows(const ClientDataSet& ds, const Floor& floor, qint64 rows, FloorRow floorRow) {
    if (ds.recordCount() != rows)
        return false;
    const QStringList& fields = floor.names;
    for (int c = 0; c < fields.size(); ++c) {
        const int field = ds.fieldIndex(fields[c]);
        const FloorColumn& col = floor.columns[static_cast<size_t>(c)];
        for (qint64 i = 0; i < rows; ++i) {
            const size_t r = static_cast<size_t>(floorRow(i));
            const Value v = field < 0 ? Value() : ds.valueAt(static_cast<int>(i), field);
            if (field < 0 || !sameCell(col, r, v)) {
                std::fprintf(stderr, "row %lld, %s: the grid holds %s, the floor's row %zu another value\n",
                             static_cast<long long>(i), qPrintable(fields[c]), qPrintable(v.toString()), r);
                return false;
            }
        }
    }
    return true;
}

class Host : public QWidget {};

struct Fixture {
    explicit Fixture(int operations) {
        server::Database db;
        const auto t0 = std::chrono::steady_clock::now();
        // Kept in RAVEL_BENCH_SEED_CACHE, when it names a folder, for later runs.
        const bench::ArcSeedCounts counts =
            bench::ArcSeed::seedFile(db, server.dbPath(), Business, operations);
        const double seeded = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        floor = readFloor(db, 0);
        floor.rawBytes = rawBytes(floor);
        std::printf("%d operations, %lld lines: seeded in %.1f s; %lld archive rows, %.0f raw bytes a row\n",
                    operations, static_cast<long long>(counts.lines), seeded,
                    static_cast<long long>(floor.rows), floor.rawBytes / static_cast<double>(floor.rows));
        std::fflush(stdout);

        dm = std::make_unique<TDM>();
        test::logIn(*dm, server, QStringLiteral("admin"), QStringLiteral("admin"));
        Options() = OptionFlags{};
        host = std::make_unique<Host>();
        frame = new TfArc(host.get());
        auto* layout = new QVBoxLayout(host.get());
        layout->addWidget(frame);
        host->resize(1400, 800);
        host->show();
        TParamBlnc p;
        InitParamBlnc(p);
        p.id_business = Value(Business);
        p.DateFrom = Value(DateTime::fromQDate(PeriodFrom));
        p.DateTo = Value(DateTime::fromQDate(PeriodTo));
        frame->SetParams(p);
    }

    ClientDataSet& ds() { return *frame->model().dataSet(); }
    // The grid as a user reaches it: the frame keeps it private.
    DataGrid& grid() { return *frame->findChild<DataGrid*>(QStringLiteral("RxDBGrid1")); }

    test::TestServer server;
    Floor floor;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<Host> host;
    TfArc* frame = nullptr;
    bool opened = false;
    std::map<std::string, bench::FloorRuns> floors; // mean seconds per floor's repetition, by step
};

// The fixture holds widgets: it goes before the application does (see main).
std::unique_ptr<Fixture>& fixtureSlot() {
    static std::unique_ptr<Fixture> f;
    return f;
}

// One database at a time: the next size replaces it.
Fixture& fixture(int operations) {
    std::unique_ptr<Fixture>& f = fixtureSlot();
    static int size = 0;
    if (size != operations) {
        f.reset();
        f = std::make_unique<Fixture>(operations);
        size = operations;
    }
    return *f;
}

// Times `work` alone (`reset` runs between iterations outside the clock); a floor keeps its mean, a step
// reports its ratio to the floor of the same name.
// Beside the wall time, the processor time of the whole process (the in-process server's threads too):
// "cpu_ms" and "x_floor_cpu" hold on a machine whose other work takes the core from the benchmark.
template <typename Work, typename Reset>
void timed(benchmark::State& state, Fixture& f, const std::string& name, bool isFloor, Work work,
           Reset reset) {
    double total = 0;
    double cpu = 0;
    qint64 n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = bench::Clock::processSeconds();
        work();
        cpu += bench::Clock::processSeconds() - c0;
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++n;
        state.PauseTiming();
        reset();
        state.ResumeTiming();
    }
    const double mean = n ? total / static_cast<double>(n) : 0;
    const double meanCpu = n ? cpu / static_cast<double>(n) : 0;
    state.counters["ms"] = mean * 1000;
    state.counters["cpu_ms"] = meanCpu * 1000;
    if (isFloor)
        f.floors[name].add(state, mean, meanCpu);
    else
        f.floors[name].ratios(state, mean, meanCpu);
}

void openArchive(Fixture& f) {
    if (f.ds().active())
        return;
    f.frame->Refresh(-1, false);
    f.grid().setSortKeys({});
    f.opened = true;
}

// --- open -----------------------------------------------------------------------------------------------

void BM_ArcOpen_Floor(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    server::Database db;
    db.open(f.server.dbPath());
    timed(
        state, f, "open", true,
        [&] {
            const Floor fl = readFloor(db, static_cast<size_t>(f.floor.rows));
            benchmark::DoNotOptimize(fl.rows);
        },
        [] {});
    state.counters["rows"] = static_cast<double>(f.floor.rows);
}

void BM_ArcOpen(benchmark::State& state) {
    const int operations = static_cast<int>(state.range(0));
    Fixture& f = fixture(operations);
    double bytes = 0;
    double peak = 0;
    double held = 0;
    qint64 rows = 0;
    double before = 0;
    double resident = 0;
    f.ds().close();
    before = heapInUse();
    resident = startPeak();
    timed(
        state, f, "open", false,
        [&] {
            f.frame->Refresh(-1, false);
            const QPixmap painted = f.frame->grab();
            benchmark::DoNotOptimize(painted.cacheKey());
        },
        [&] {
            rows = f.ds().recordCount();
            bytes = heapInUse() - before;
            peak = std::max(peak, statusBytes("VmHWM") - resident);
            held = statusBytes("VmRSS") - resident;
            f.ds().close();
            before = heapInUse();
            resident = startPeak();
        });
    openArchive(f);
    // The same rows, value by value in every column.
    mustMatch(rows == f.floor.rows && sameRows(f.ds(), f.floor, f.floor.rows, [](qint64 i) { return i; }),
              "the archive shows other rows than the floor holds");
    const double perRow = bytes / static_cast<double>(qMax<qint64>(rows, 1));
    const double raw = f.floor.rawBytes / static_cast<double>(qMax<qint64>(f.floor.rows, 1));
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["bytes_per_row"] = perRow;
    state.counters["raw_bytes_per_row"] = raw;
    state.counters["x_raw"] = perRow / raw;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["x_peak_kept"] = peak / qMax(bytes, 1.0);
    // What stays resident once open, against the heap kept: the allocator's own share of the peak.
    state.counters["x_resident_kept"] = held / qMax(bytes, 1.0);
    const double secondsPerRow =
        state.counters["ms"].value / 1000 / static_cast<double>(qMax<qint64>(rows, 1));
    const double cpuPerRow =
        state.counters["cpu_ms"].value / 1000 / static_cast<double>(qMax<qint64>(rows, 1));
    state.counters["us_per_row"] = secondsPerRow * 1e6;
    state.counters["cpu_us_per_row"] = cpuPerRow * 1e6;
    auto& perRowAt = openSecondsPerRow();
    perRowAt[operations].add(state, secondsPerRow, cpuPerRow);
    if (const auto small = perRowAt.find(SmallestArchive); small != perRowAt.end() && operations > small->first)
        small->second.ratios(state, secondsPerRow, cpuPerRow, "x_row_100k", "x_row_100k_cpu");
}

// --- sorts ----------------------------------------------------------------------------------------------

// The rows by the operation's sum, descending, Nulls last, ties in row order: the rows with a sum keyed
// once and sorted by key, the Nulls after them.
std::vector<int> sumOrder(const FloorColumn& c, qint64 rows) {
    std::vector<std::pair<double, int>> keyed;
    keyed.reserve(static_cast<size_t>(rows));
    for (size_t r = 0; r < static_cast<size_t>(rows); ++r)
        if (!c.nulls[r])
            keyed.push_back({-c.reals[r], static_cast<int>(r)});
    std::sort(keyed.begin(), keyed.end());
    std::vector<int> idx;
    idx.reserve(static_cast<size_t>(rows));
    for (const auto& k : keyed)
        idx.push_back(k.second);
    for (size_t r = 0; r < static_cast<size_t>(rows); ++r)
        if (c.nulls[r])
            idx.push_back(static_cast<int>(r));
    return idx;
}

// The rows in the grid's order of their text, descending: each distinct text ranked once, then the rows by
// rank (Nulls last, ties in row order), as the dataset sorts a text column.
std::vector<int> textOrder(const FloorColumn& c, qint64 rows) {
    std::vector<quint32> byText(c.texts.count());
    for (quint32 id = 0; id < byText.size(); ++id)
        byText[id] = id;
    auto view = [&c](quint32 id) {
        const auto v = c.texts.at(id);
        return QStringView(v.data(), static_cast<qsizetype>(v.size()));
    };
    std::sort(byText.begin(), byText.end(),
              [&](quint32 a, quint32 b) { return TextOrder::compare(view(a), view(b)) < 0; });
    std::vector<qint64> rank(byText.size());
    qint64 next = 0;
    for (size_t i = 0; i < byText.size(); ++i) {
        if (i > 0 && TextOrder::compare(view(byText[i - 1]), view(byText[i])) != 0)
            ++next;
        rank[byText[i]] = next;
    }
    std::vector<std::pair<qint64, int>> keyed(static_cast<size_t>(rows));
    for (size_t r = 0; r < keyed.size(); ++r)
        keyed[r] = {c.nulls[r] ? std::numeric_limits<qint64>::max() : -rank[c.ids[r]], static_cast<int>(r)};
    std::sort(keyed.begin(), keyed.end());
    std::vector<int> idx(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        idx[i] = keyed[i].second;
    return idx;
}

void BM_ArcSortText_Floor(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    const FloorColumn& c = f.floor.columns[static_cast<size_t>(f.floor.index(TextField))];
    timed(
        state, f, "sortText", true,
        [&] {
            const std::vector<int> idx = textOrder(c, f.floor.rows);
            benchmark::DoNotOptimize(idx.data());
        },
        [] {});
}

void sortGrid(benchmark::State& state, const std::string& name, const QString& field) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    openArchive(f);
    DataGrid& grid = f.grid();
    const int col = grid.columnOfField(field);
    timed(
        state, f, name, false,
        [&] {
            grid.setSortKeys({{col, true}});
        },
        [&] { grid.setSortKeys({}); });
}

void BM_ArcSortText(benchmark::State& state) {
    sortGrid(state, "sortText", TextField);
    // The grid's order must be the floor's: the same texts, row by row.
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    DataGrid& grid = f.grid();
    grid.setSortKeys({{grid.columnOfField(TextField), true}});
    const FloorColumn& c = f.floor.columns[static_cast<size_t>(f.floor.index(TextField))];
    const std::vector<int> idx = textOrder(c, f.floor.rows);
    const int field = f.ds().fieldIndex(TextField);
    bool same = f.ds().recordCount() == static_cast<int>(idx.size());
    for (size_t i = 0; same && i < idx.size(); ++i) {
        const Value v = f.ds().valueAt(static_cast<int>(i), field);
        const size_t r = static_cast<size_t>(idx[i]);
        same = c.nulls[r] ? v.isNull() : (!v.isNull() && v.toString() == c.text(r));
        if (!same)
            std::fprintf(stderr, "row %zu: the grid shows \"%s\", the floor \"%s\"\n", i,
                         qPrintable(v.toString()), c.nulls[r] ? "(Null)" : qPrintable(c.text(r).toString()));
    }
    grid.setSortKeys({});
    mustMatch(same, "the grid sorts the texts otherwise than the floor");
}

void BM_ArcSortSum_Floor(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    const FloorColumn& c = f.floor.columns[static_cast<size_t>(f.floor.index(SumField))];
    timed(
        state, f, "sortSum", true,
        [&] {
            const std::vector<int> idx = sumOrder(c, f.floor.rows);
            benchmark::DoNotOptimize(idx.data());
        },
        [] {});
}

void BM_ArcSortSum(benchmark::State& state) {
    sortGrid(state, "sortSum", SumField);
    // The grid's order must be the floor's: the same sums, row by row.
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    DataGrid& grid = f.grid();
    grid.setSortKeys({{grid.columnOfField(SumField), true}});
    const FloorColumn& c = f.floor.columns[static_cast<size_t>(f.floor.index(SumField))];
    const std::vector<int> idx = sumOrder(c, f.floor.rows);
    const int field = f.ds().fieldIndex(SumField);
    bool same = f.ds().recordCount() == static_cast<int>(idx.size());
    for (size_t i = 0; same && i < idx.size(); ++i) {
        const Value v = f.ds().valueAt(static_cast<int>(i), field);
        const size_t r = static_cast<size_t>(idx[i]);
        same = c.nulls[r] ? v.isNull() : (!v.isNull() && v.toDouble() == c.reals[r]);
    }
    grid.setSortKeys({});
    mustMatch(same, "the grid sorts the sums otherwise than the floor");
}

// --- filter and sums ----------------------------------------------------------------------------------

// The rows whose text holds the filter's: each distinct text tested once, then the rows by their text's
// verdict, as the dataset's filter judges a text column.
std::vector<int> titleHits(const Floor& floor) {
    const FloorColumn& c = floor.columns[static_cast<size_t>(floor.index(TextField))];
    std::vector<char> pass(c.texts.count());
    for (quint32 id = 0; id < pass.size(); ++id) {
        const auto v = c.texts.at(id);
        pass[id] =
            QStringView(v.data(), static_cast<qsizetype>(v.size())).contains(FilterText, Qt::CaseInsensitive);
    }
    std::vector<int> hits;
    for (size_t i = 0; i < c.nulls.size(); ++i)
        if (!c.nulls[i] && pass[c.ids[i]])
            hits.push_back(static_cast<int>(i));
    return hits;
}

void BM_ArcTitleFilter_Floor(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    timed(
        state, f, "title", true,
        [&] {
            const std::vector<int> hits = titleHits(f.floor);
            benchmark::DoNotOptimize(hits.data());
        },
        [] {});
}

void BM_ArcTitleFilter(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    openArchive(f);
    DataGrid& grid = f.grid();
    const int col = grid.columnOfField(TextField);
    // The pick of the rows is timed against the floor; the views hear of the new rows only once the
    // dataset's controls come back, and what they then do (the model's reset, the header and the view
    // laid out again, the current row followed) is timed apart as "view_ms".
    std::optional<ControlsDisabler> held;
    double view = 0;
    qint64 views = 0;
    timed(
        state, f, "title", false,
        [&] {
            held.emplace(f.ds());
            grid.setFilterText(col, FilterText);
        },
        [&] {
            const auto t0 = std::chrono::steady_clock::now();
            held.reset();
            view += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            ++views;
            grid.setFilterText(col, QString());
        });
    state.counters["view_ms"] = views ? view / static_cast<double>(views) * 1000 : 0;
    grid.setFilterText(col, FilterText);
    const qint64 shown = f.ds().recordCount();
    const std::vector<int> hits = titleHits(f.floor);
    const bool same = sameRows(f.ds(), f.floor, static_cast<qint64>(hits.size()),
                               [&](qint64 i) { return hits[static_cast<size_t>(i)]; });
    grid.setFilterText(col, QString());
    state.counters["rows"] = static_cast<double>(shown);
    mustMatch(same, "the title filter keeps other rows than the floor's loop");
}

// The grid's footer sums over the filtered rows: every Sum column of the archive.
QVector<int> sumColumns(Fixture& f) {
    QVector<int> out;
    DataGrid& grid = f.grid();
    for (int c = 0; c < grid.columnCount(); ++c)
        for (const DataGridFooterCell& cell : grid.column(c).footers)
            if (cell.kind == DataGridFooterCell::Kind::Sum)
                out.append(c);
    return out;
}

// The floor's sums of the columns over the filtered rows (a Null holds 0 in its column).
std::vector<double> floorSums(const std::vector<const FloorColumn*>& columns, const std::vector<int>& hits) {
    std::vector<double> out;
    for (const FloorColumn* c : columns) {
        double sum = 0;
        if (c->reals.empty())
            for (int i : hits)
                sum += static_cast<double>(c->ints[static_cast<size_t>(i)]);
        else
            for (int i : hits)
                sum += c->reals[static_cast<size_t>(i)];
        out.push_back(sum);
    }
    return out;
}

std::vector<const FloorColumn*> floorSumColumns(Fixture& f) {
    std::vector<const FloorColumn*> columns;
    for (int c : sumColumns(f))
        if (const int i = f.floor.index(f.grid().column(c).fieldName); i >= 0)
            columns.push_back(&f.floor.columns[static_cast<size_t>(i)]);
    return columns;
}

void BM_ArcFooterSums_Floor(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    openArchive(f);
    const std::vector<int> hits = titleHits(f.floor);
    const std::vector<const FloorColumn*> columns = floorSumColumns(f);
    timed(
        state, f, "sums", true, [&] { benchmark::DoNotOptimize(floorSums(columns, hits).data()); }, [] {});
    state.counters["columns"] = static_cast<double>(columns.size());
}

void BM_ArcFooterSums(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    openArchive(f);
    DataGrid& grid = f.grid();
    const int col = grid.columnOfField(TextField);
    // What the footer asks of the dataset once its cache is stale (every change of the shown rows).
    QStringList sums;
    for (int c : sumColumns(f))
        sums << QStringLiteral("SUM(") + grid.column(c).fieldName + QLatin1Char(')');
    const QVector<int> columns = sumColumns(f);
    grid.setFilterText(col, FilterText);
    ClientDataSet& ds = f.ds();
    timed(
        state, f, "sums", false,
        [&] {
            for (const QString& s : sums)
                benchmark::DoNotOptimize(ds.aggregate(s));
        },
        [] {});
    // The footer's sums are the floor's, column by column.
    const std::vector<double> want = floorSums(floorSumColumns(f), titleHits(f.floor));
    bool same = want.size() == static_cast<size_t>(sums.size());
    for (qsizetype i = 0; same && i < sums.size(); ++i) {
        const double got = ds.aggregate(sums[i]).toDouble();
        same = std::abs(got - want[static_cast<size_t>(i)]) <= 1e-6 * std::max(1.0, std::abs(got));
        if (!same)
            std::fprintf(stderr, "%s: the grid sums %.4f, the floor %.4f\n", qPrintable(sums[i]), got,
                         want[static_cast<size_t>(i)]);
    }
    grid.setFilterText(col, QString());
    mustMatch(same, "the footer sums other values than the floor");
    state.counters["columns"] = static_cast<double>(columns.size());
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The client's own look (AppLook): what it paints is what is timed.
    FlatStyle::install();
    // The frame keeps its layout in the user's store: a store of this run's own.
    QTemporaryDir store;
    UserStore::setCurrentDirectory(store.path());
    benchmark::Initialize(&argc, argv);
    QVector<int> sizes{SmallestArchive, 200000};
    if (qEnvironmentVariableIntValue("RAVEL_BENCH_ARC_1M") == 1)
        sizes.append(1000000);
    // Each floor runs just before its step, which reports the ratio to it.
    for (int operations : sizes) {
        const int iterations = operations > 500000 ? 2 : 3;
        const std::pair<const char*, void (*)(benchmark::State&)> steps[] = {
            {"BM_ArcOpen_Floor", BM_ArcOpen_Floor},
            {"BM_ArcOpen", BM_ArcOpen},
            {"BM_ArcSortText_Floor", BM_ArcSortText_Floor},
            {"BM_ArcSortText", BM_ArcSortText},
            {"BM_ArcSortSum_Floor", BM_ArcSortSum_Floor},
            {"BM_ArcSortSum", BM_ArcSortSum},
            {"BM_ArcTitleFilter_Floor", BM_ArcTitleFilter_Floor},
            {"BM_ArcTitleFilter", BM_ArcTitleFilter},
            {"BM_ArcFooterSums_Floor", BM_ArcFooterSums_Floor},
            {"BM_ArcFooterSums", BM_ArcFooterSums},
        };
        // The filter's and the sums' steps take a millisecond or so: more runs of them steady their means.
        const auto runs = [&](std::string_view name) {
            return name.find("TitleFilter") != std::string_view::npos ||
                           name.find("FooterSums") != std::string_view::npos
                       ? 20
                       : iterations;
        };
        for (const auto& [name, fn] : steps)
            benchmark::RegisterBenchmark(name, fn)
                ->Arg(operations)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(runs(name))
                ->UseRealTime();
    }
    bench::runSpecified();
    fixtureSlot().reset();
    benchmark::Shutdown();
    return 0;
}
