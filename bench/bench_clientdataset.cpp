// The client-dataset engine on 1,000,000 rows x 10 fields, each operation beside a plain C++ baseline on
// the same rows in the same run. Targets: sorting and filtering within 2x of the baseline.
//
// BM_Build_DataSet times setData() of a packet (its columns copied into the dataset and its view built)
// against BM_Build_Baseline, the packet's typed columns and text pools copied (what setData copies before
// it builds the view); checked once that the dataset holds the packet's rows. Its
// "bytes_per_row" is the heap the dataset holds once loaded from a packet that is then dropped: columns,
// text pools and every block they point to, large blocks mapped outside the heap included.
// "packet_bytes_per_row" is the same count for the packet alone (kept by column too).
//
// The other pairs time one operation on the loaded dataset (sort, filter, aggregate, locate) against the
// same result computed by a loop over the same rows held as plain row arrays. The names are also held once
// each with an id per row, as the dataset's text pool holds them: the baselines of the text sort and of
// the LIKE filter work per distinct name as the dataset does (each name ranked or tested once, then the
// rows by their name's id). The range filter, the sum and the locate read plain vectors (the prices,
// Amount's units with 0 for Null and a flag, the codes end to end), as the dataset reads its typed columns.
// Every pair is checked once to give the same rows or figures, or the program aborts.
#include "bench/BenchSupport.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/TextOrder.h"

#include <QHash>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <malloc.h>
#include <random>
#include <tuple>
#include <vector>

using namespace ravel;

namespace {

constexpr int kRows = 1000000;

DataPacket makePacket() {
    DataPacket p;
    p.fields = {{QStringLiteral("id"), FieldType::Integer, 0, FieldKey},
                {QStringLiteral("Code"), FieldType::String, 10, 0},
                {QStringLiteral("Name"), FieldType::String, 40, 0},
                {QStringLiteral("Grp"), FieldType::Integer, 0, 0},
                {QStringLiteral("Qty"), FieldType::Integer, 0, 0},
                {QStringLiteral("Price"), FieldType::Float, 0, 0},
                {QStringLiteral("Amount"), FieldType::Currency, 0, 0},
                {QStringLiteral("Dt"), FieldType::DateTime, 0, 0},
                {QStringLiteral("Active"), FieldType::Boolean, 0, 0},
                {QStringLiteral("Note"), FieldType::String, 20, 0}};
    std::mt19937 rng(42);
    static const char* syllables[] = {"ka", "ro", "mi", "abc", "te", "lu", "po", "zan", "ve", "dor"};
    p.rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        QString name;
        for (int k = 0; k < 4; ++k)
            name += QLatin1String(syllables[rng() % 10]);
        Row row;
        row.reserve(10);
        row << Value(i + 1) << Value(QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0'))) << Value(name)
            << Value(static_cast<int>(rng() % 100)) << Value(static_cast<int>(rng() % 1000))
            << Value(static_cast<double>(rng() % 100000) / 100.0)
            << (rng() % 10 == 0 ? Value() : Value(Currency{static_cast<qint64>(rng() % 100000000)}))
            << Value(
                   DateTime{DateTime::fromDate(2020, 1, 1).ms + static_cast<qint64>(rng() % 1500) * 86400000})
            << Value(rng() % 2 == 0) << (rng() % 3 == 0 ? Value() : Value(QString::fromLatin1("note")));
        p.rows.push_back(std::move(row));
    }
    return p;
}

// Bytes allocated and not yet freed: small blocks in the heap and the large ones malloc maps on its own.
double heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

struct Shared {
    DataPacket packet;
    QVector<Row> rows;               // the same rows as plain row arrays, for the baselines
    std::vector<QString> names;      // each distinct Name once
    std::vector<quint32> nameIds;    // the row's Name in names
    std::vector<char16_t> codeUnits; // Code, unique per row, end to end
    std::vector<quint32> codeStart;  // where each row's Code begins in codeUnits, and the end
    std::vector<qint64> groups;      // Grp, never Null here
    std::vector<double> prices;      // Price, never Null here
    std::vector<qint64> amounts;     // Amount's units, 0 for Null
    std::vector<char> amountSet;     // Amount is not Null
    ClientDataSet ds;
    double packetBytesPerRow = 0;
    double bytesPerRow = 0;
    Shared() {
        double before = heapInUse();
        packet = makePacket();
        packetBytesPerRow = (heapInUse() - before) / kRows;
        rows = packet.rows.toRows();
        QHash<QString, quint32> ids;
        nameIds.reserve(kRows);
        for (const Row& r : rows) {
            codeStart.push_back(static_cast<quint32>(codeUnits.size()));
            codeUnits.insert(codeUnits.end(), r[1].asString().utf16(),
                             r[1].asString().utf16() + r[1].asString().size());
            groups.push_back(r[3].asInt());
            prices.push_back(r[5].asFloat());
            amountSet.push_back(!r[6].isNull());
            amounts.push_back(r[6].isNull() ? 0 : r[6].asCurrency().units);
            auto id = ids.constFind(r[2].asString());
            if (id == ids.constEnd()) {
                id = ids.insert(r[2].asString(), static_cast<quint32>(names.size()));
                names.push_back(r[2].asString());
            }
            nameIds.push_back(id.value());
        }
        codeStart.push_back(static_cast<quint32>(codeUnits.size()));
        // A packet of its own that dies at once, so that nothing the dataset holds is shared with it.
        before = heapInUse();
        ds.setData(makePacket());
        bytesPerRow = (heapInUse() - before) / kRows;
    }
};

Shared& shared() {
    static Shared s;
    return s;
}

const Row& rowOf(int i) {
    return shared().rows[i];
}

// Both sides of a pair must give the same rows: a ratio to other work proves nothing.
void mustMatch(bool same, const char* what) {
    if (!same) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

// --- build -------------------------------------------------------------------------------------------------

void BM_Build_Baseline(benchmark::State& state) {
    const DataPacket& p = shared().packet;
    for (auto _ : state) {
        RowTable copy = p.rows;
        benchmark::DoNotOptimize(copy.size());
    }
}

void BM_Build_DataSet(benchmark::State& state) {
    const DataPacket& p = shared().packet;
    for (auto _ : state) {
        ClientDataSet ds;
        ds.setData(p);
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.counters["bytes_per_row"] = shared().bytesPerRow;
    state.counters["packet_bytes_per_row"] = shared().packetBytesPerRow;
    ClientDataSet ds;
    ds.setData(p);
    mustMatch(ds.data().rows == p.rows, "the dataset holds other rows than the packet it was given");
}

// --- sort
// ----------------------------------------------------------------------------------------------------

// The rows by Name: each distinct name ranked once, then the rows by rank (ties by position).
std::vector<int> nameOrder() {
    const Shared& sh = shared();
    std::vector<quint32> byName(sh.names.size());
    for (quint32 id = 0; id < byName.size(); ++id)
        byName[id] = id;
    std::sort(byName.begin(), byName.end(),
              [&sh](quint32 a, quint32 b) { return TextOrder::compare(sh.names[a], sh.names[b]) < 0; });
    std::vector<qint64> rank(byName.size());
    qint64 next = 0;
    for (size_t i = 0; i < byName.size(); ++i) {
        if (i > 0 && TextOrder::compare(sh.names[byName[i - 1]], sh.names[byName[i]]) != 0)
            ++next;
        rank[byName[i]] = next;
    }
    std::vector<std::pair<qint64, int>> keyed(kRows);
    for (size_t r = 0; r < keyed.size(); ++r)
        keyed[r] = {rank[sh.nameIds[r]], static_cast<int>(r)};
    std::sort(keyed.begin(), keyed.end());
    std::vector<int> idx(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        idx[i] = keyed[i].second;
    return idx;
}

void BM_SortOneText_Baseline(benchmark::State& state) {
    for (auto _ : state) {
        const std::vector<int> idx = nameOrder();
        benchmark::DoNotOptimize(idx.data());
    }
}

void BM_SortOneText_DataSet(benchmark::State& state) {
    ClientDataSet& ds = shared().ds;
    for (auto _ : state) {
        ds.setIndexFieldNames(QStringLiteral("Name"));
        state.PauseTiming();
        ds.setIndexFieldNames(QString());
        state.ResumeTiming();
    }
    const std::vector<int> idx = nameOrder();
    ds.setIndexFieldNames(QStringLiteral("Name"));
    // By the rows' ids: equal names must keep their rows' order on both sides too.
    bool same = ds.recordCount() == kRows;
    for (int i = 0; same && i < kRows; ++i)
        same = ds.valueAt(i, 0).toInt() == rowOf(idx[static_cast<size_t>(i)])[0].asInt();
    ds.setIndexFieldNames(QString());
    mustMatch(same, "the dataset sorts the names otherwise than the baseline");
}

// The rows by Grp, then by Amount descending with Nulls last (ties by position), keyed once from the plain
// vectors.
std::vector<int> twoFieldOrder() {
    const Shared& sh = shared();
    std::vector<std::tuple<qint64, qint64, int>> keys;
    keys.reserve(kRows);
    for (size_t i = 0; i < kRows; ++i)
        keys.emplace_back(sh.groups[i], sh.amountSet[i] ? -sh.amounts[i] : std::numeric_limits<qint64>::max(),
                          static_cast<int>(i));
    std::sort(keys.begin(), keys.end());
    std::vector<int> idx(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        idx[i] = std::get<2>(keys[i]);
    return idx;
}

void BM_SortTwoFields_Baseline(benchmark::State& state) {
    for (auto _ : state) {
        const std::vector<int> idx = twoFieldOrder();
        benchmark::DoNotOptimize(idx.data());
    }
}

void BM_SortTwoFields_DataSet(benchmark::State& state) {
    ClientDataSet& ds = shared().ds;
    ds.addIndex(QStringLiteral("ixTwo"), QStringLiteral("Grp;Amount"), QStringLiteral("Amount"));
    for (auto _ : state) {
        ds.setIndexName(QStringLiteral("ixTwo"));
        state.PauseTiming();
        ds.setIndexName(QString());
        state.ResumeTiming();
    }
    const std::vector<int> idx = twoFieldOrder();
    ds.setIndexName(QStringLiteral("ixTwo"));
    bool same = ds.recordCount() == kRows;
    for (int i = 0; same && i < kRows; ++i)
        same = ds.valueAt(i, 0).toInt() == rowOf(idx[static_cast<size_t>(i)])[0].asInt();
    ds.setIndexName(QString());
    mustMatch(same, "the dataset sorts by Grp and Amount otherwise than the baseline");
}

// --- filter
// ----------------------------------------------------------------------------------------------------

// The dataset's filter: switching it on is timed, switching it off again is not; it must keep the rows its
// baseline found, the same rows in the same order.
void filterDataSet(benchmark::State& state, const QString& filter, const std::vector<int>& expected) {
    ClientDataSet& ds = shared().ds;
    ds.setFilter(filter);
    for (auto _ : state) {
        ds.setFiltered(true);
        benchmark::DoNotOptimize(ds.recordCount());
        state.PauseTiming();
        ds.setFiltered(false);
        state.ResumeTiming();
    }
    ds.setFiltered(true);
    bool same = ds.recordCount() == static_cast<int>(expected.size());
    for (int i = 0; same && i < ds.recordCount(); ++i)
        same = ds.valueAt(i, 0).toInt() == rowOf(expected[static_cast<size_t>(i)])[0].asInt();
    ds.setFiltered(false);
    mustMatch(same, "the dataset's filter keeps other rows than its baseline");
}

// The rows whose Name holds "abcka": each distinct name tested once, then the rows by their name's id.
std::vector<int> likeHits() {
    const Shared& sh = shared();
    std::vector<char> pass(sh.names.size());
    for (size_t id = 0; id < pass.size(); ++id)
        pass[id] = sh.names[id].contains(QLatin1String("abcka"));
    std::vector<int> hits;
    for (int i = 0; i < kRows; ++i)
        if (pass[sh.nameIds[static_cast<size_t>(i)]])
            hits.push_back(i);
    return hits;
}

void BM_FilterLike_Baseline(benchmark::State& state) {
    for (auto _ : state) {
        const std::vector<int> hits = likeHits();
        benchmark::DoNotOptimize(hits.data());
    }
}

void BM_FilterLike_DataSet(benchmark::State& state) {
    filterDataSet(state, QStringLiteral("Name LIKE '%abcka%'"), likeHits());
}

// The prices in range, by a loop over the plain vector of prices.
std::vector<int> pricesInRange(const Shared& s) {
    std::vector<int> hits;
    for (size_t i = 0; i < s.prices.size(); ++i)
        if (s.prices[i] >= 100.0 && s.prices[i] < 200.0)
            hits.push_back(static_cast<int>(i));
    return hits;
}

void BM_FilterRange_Baseline(benchmark::State& state) {
    for (auto _ : state) {
        const std::vector<int> hits = pricesInRange(shared());
        benchmark::DoNotOptimize(hits.data());
    }
}

void BM_FilterRange_DataSet(benchmark::State& state) {
    filterDataSet(state, QStringLiteral("[Price] >= 100 AND [Price] < 200"), pricesInRange(shared()));
}

// --- aggregates and locate --------------------------------------------------------------------------------

// Amount over the plain vectors: a Null holds 0 and is not counted.
std::pair<qint64, qint64> sumCount(const Shared& s) {
    qint64 sum = 0;
    qint64 count = 0;
    for (size_t i = 0; i < s.amounts.size(); ++i) {
        sum += s.amounts[i];
        count += s.amountSet[i];
    }
    return {sum, count};
}

void BM_SumCount_Baseline(benchmark::State& state) {
    for (auto _ : state) {
        const auto [sum, count] = sumCount(shared());
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(count);
    }
}

void BM_SumCount_DataSet(benchmark::State& state) {
    ClientDataSet& ds = shared().ds;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ds.aggregate(QStringLiteral("SUM(Amount)")));
        benchmark::DoNotOptimize(ds.aggregate(QStringLiteral("COUNT(Amount)")));
    }
    const auto [sum, count] = sumCount(shared());
    mustMatch(ds.aggregate(QStringLiteral("SUM(Amount)")).toCurrency().units == sum &&
                  ds.aggregate(QStringLiteral("COUNT(Amount)")).toInt() == count,
              "the dataset sums Amount otherwise than the baseline");
}

const QString kLocated = QStringLiteral("C0900000");

int locateByHand(const Shared& s) {
    const size_t n = static_cast<size_t>(kLocated.size());
    for (size_t i = 0; i + 1 < s.codeStart.size(); ++i)
        if (s.codeStart[i + 1] - s.codeStart[i] == n &&
            std::memcmp(s.codeUnits.data() + s.codeStart[i], kLocated.utf16(), n * sizeof(char16_t)) == 0)
            return static_cast<int>(i);
    return -1;
}

void BM_Locate_Baseline(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(locateByHand(shared()));
}

void BM_Locate_DataSet(benchmark::State& state) {
    ClientDataSet& ds = shared().ds;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ds.locate(QStringLiteral("Code"), Value(kLocated)));
        ds.first();
    }
    const int row = locateByHand(shared());
    mustMatch(ds.locate(QStringLiteral("Code"), Value(kLocated)) && row >= 0 &&
                  ds.fieldByName(QStringLiteral("id"))->value().toInt() == rowOf(row)[0].toInt(),
              "the dataset locates another row than the baseline");
    ds.first();
}

} // namespace

BENCHMARK(BM_Build_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortOneText_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortOneText_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortTwoFields_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortTwoFields_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterLike_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterLike_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterRange_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterRange_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumCount_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumCount_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Locate_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Locate_DataSet)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    shared(); // built once, outside every timing
    bench::runSpecified();
    benchmark::Shutdown();
    return 0;
}
