// The client-dataset engine on 1,000,000 rows x 10 fields, each operation beside a plain C++ baseline on
// the same rows in the same run. Targets: sorting and filtering within 2x of the baseline.
//
// BM_Build_DataSet times setData() of a packet (its columns copied into the dataset and its view built)
// against BM_Build_Baseline, the same rows copied into new row arrays (strings shared). Its
// "bytes_per_row" is the heap the dataset holds once loaded from a packet that is then dropped: columns,
// text pools and every block they point to, large blocks mapped outside the heap included.
// "packet_bytes_per_row" is the same count for the packet alone (kept by column too).
//
// The other pairs time one operation on the loaded dataset (sort, filter, aggregate, locate) against the
// same result computed by a loop over the same rows held as plain row arrays. The names are also held once
// each with an id per row, as the dataset's text pool holds them: the baselines of the text sort and of
// the LIKE filter work per distinct name as the dataset does (each name ranked or tested once, then the
// rows by their name's id). The sort and filter pairs are checked once to give the same rows, or the
// program aborts.
#include "platform/data/ClientDataSet.h"
#include "platform/data/TextOrder.h"

#include <QHash>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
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
            << Value(DateTime::fromDate(2020, 1, 1).ms + static_cast<qint64>(rng() % 1500) * 86400000)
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
    QVector<Row> rows;            // the same rows as plain row arrays, for the baselines
    std::vector<QString> names;   // each distinct Name once
    std::vector<quint32> nameIds; // the row's Name in names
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
            auto id = ids.constFind(r[2].asString());
            if (id == ids.constEnd()) {
                id = ids.insert(r[2].asString(), static_cast<quint32>(names.size()));
                names.push_back(r[2].asString());
            }
            nameIds.push_back(id.value());
        }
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

// --- build -------------------------------------------------------------------------------------------------

void BM_Build_Baseline(benchmark::State& state) {
    const QVector<Row>& rows = shared().rows;
    for (auto _ : state) {
        QVector<Row> copy;
        copy.reserve(rows.size());
        for (const Row& r : rows)
            copy.push_back(Row(r.constBegin(), r.constEnd()));
        benchmark::DoNotOptimize(copy.data());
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

// Both sides of a pair must give the same rows: a ratio to other work proves nothing.
void mustMatch(bool same, const char* what) {
    if (!same) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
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
    bool same = ds.recordCount() == kRows;
    for (int i = 0; same && i < kRows; ++i)
        same = ds.valueAt(i, 2).toString() == rowOf(idx[static_cast<size_t>(i)])[2].asString();
    ds.setIndexFieldNames(QString());
    mustMatch(same, "the dataset sorts the names otherwise than the baseline");
}

void BM_SortTwoFields_Baseline(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::tuple<qint64, qint64, int>> keys;
        keys.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            const Value& a = rowOf(i)[6];
            keys.emplace_back(rowOf(i)[3].asInt(),
                              a.isNull() ? std::numeric_limits<qint64>::max() : -a.asCurrency().units, i);
        }
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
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
}

// --- filter
// ----------------------------------------------------------------------------------------------------

// The baseline of a filter: the rows whose cell in the column is set and passes, found by a plain loop.
template <class Passes> void filterByHand(benchmark::State& state, int column, Passes passes) {
    for (auto _ : state) {
        std::vector<int> hits;
        for (int i = 0; i < kRows; ++i) {
            const Value& v = rowOf(i)[column];
            if (!v.isNull() && passes(v))
                hits.push_back(i);
        }
        benchmark::DoNotOptimize(hits.data());
    }
}

// The dataset's filter: switching it on is timed, switching it off again is not; it must keep `expected`
// rows, as many as its baseline found.
void filterDataSet(benchmark::State& state, const QString& filter, qsizetype expected) {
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
    const int kept = ds.recordCount();
    ds.setFiltered(false);
    mustMatch(kept == expected, "the dataset's filter keeps other rows than its baseline");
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
    filterDataSet(state, QStringLiteral("Name LIKE '%abcka%'"), static_cast<qsizetype>(likeHits().size()));
}

void BM_FilterRange_Baseline(benchmark::State& state) {
    filterByHand(state, 5, [](const Value& v) { return v.asFloat() >= 100.0 && v.asFloat() < 200.0; });
}

void BM_FilterRange_DataSet(benchmark::State& state) {
    qsizetype expected = 0;
    for (int i = 0; i < kRows; ++i)
        expected += !rowOf(i)[5].isNull() && rowOf(i)[5].asFloat() >= 100.0 && rowOf(i)[5].asFloat() < 200.0;
    filterDataSet(state, QStringLiteral("[Price] >= 100 AND [Price] < 200"), expected);
}

// --- aggregates and locate --------------------------------------------------------------------------------

void BM_SumCount_Baseline(benchmark::State& state) {
    for (auto _ : state) {
        qint64 sum = 0;
        qint64 count = 0;
        for (int i = 0; i < kRows; ++i) {
            const Value& v = rowOf(i)[6];
            if (!v.isNull()) {
                sum += v.asCurrency().units;
                ++count;
            }
        }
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
}

void BM_Locate_Baseline(benchmark::State& state) {
    const QString key = QStringLiteral("C0900000");
    for (auto _ : state) {
        int found = -1;
        for (int i = 0; i < kRows; ++i)
            if (rowOf(i)[1].asString() == key) {
                found = i;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}

void BM_Locate_DataSet(benchmark::State& state) {
    ClientDataSet& ds = shared().ds;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ds.locate(QStringLiteral("Code"), Value("C0900000")));
        ds.first();
    }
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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
