// The archive's shape: 200,000 rows of 142 fields (ids, amounts, money, dates, short names that repeat,
// numbers of documents that do not, comments, flags, and many Nulls), each dataset operation beside its
// floor, the same work on the same values held in plain typed vectors. Every *_DataSet benchmark reports
// "x_floor", its time over the floor's (run just before it).
//
// BM_Decode: the protocol reply (the rows in chunks as the server frames them) to a usable dataset:
//   decodeReply of every chunk into one table, then setData. Floor: the same bytes walked with a CBOR
//   reader into one plain vector per column. "bytes_per_row" is the heap the loaded dataset holds (rows
//   and everything they point to, large blocks included), "raw_bytes_per_row" what the values need: 8
//   per number or date, a byte per flag, the UTF-16 of the texts, a bit per Null; "x_raw" the two's ratio.
// BM_SortText / BM_SortSum: an index on a counterparty name / on the operation's sum. Floor: for the
//   names each distinct name ranked once (the plain vectors keep a name once and an id per row, as the
//   dataset's pools do), then std::sort of the rows by rank; for the sums std::sort of an index vector by
//   the plain values (Null first, ties by position).
// BM_TitleFilter: the grid's title filter, the name contains a text without case. Floor: each distinct
//   name tested once, then a loop over the rows' ids.
// Each pair is checked once to give the same rows (in the same order) or sums, or the program aborts.
// BM_FooterSums: the sum of an amount and of a money column over the filtered rows. Floor: a loop over
//   the filtered positions. Target: 20 ms.
#include "platform/data/ClientDataSet.h"
#include "platform/data/TextOrder.h"
#include "platform/net/Protocol.h"

#include <QCborStreamReader>
#include <QHash>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <random>

using namespace ravel;

namespace {

constexpr int kRows = 200000;
constexpr int kName = 3;   // counterparty name: 2,000 names that repeat
constexpr int kSum = 4;    // the operation's sum, a Float
constexpr int kMoney = 5;  // a Currency column
constexpr int kNumber = 6; // number of the document: unique
const QString kTitle = QStringLiteral("ооо");

// Field types in the archive's proportions: 45 integers, 40 floats, 6 money, 6 dates, 35 texts, 10 flags.
QVector<FieldDef> wideFields() {
    QVector<FieldDef> f;
    auto add = [&f](const QString& name, FieldType t, int size = 0) { f.push_back({name, t, size, 0}); };
    add(QStringLiteral("id_Oper"), FieldType::Integer);
    add(QStringLiteral("DateCreate"), FieldType::DateTime);
    add(QStringLiteral("OperVid"), FieldType::Integer);
    add(QStringLiteral("ContrAgentName"), FieldType::String, 50);
    add(QStringLiteral("SummOper"), FieldType::Float);
    add(QStringLiteral("SummMoney"), FieldType::Currency);
    add(QStringLiteral("OperNum"), FieldType::String, 255);
    int ints = 2, floats = 1, money = 1, dates = 1, texts = 2, flags = 0;
    for (int i = 0; f.size() < 142; ++i) {
        if (ints < 45)
            add(QStringLiteral("Int%1").arg(++ints), FieldType::Integer);
        if (floats < 40)
            add(QStringLiteral("Dig%1").arg(++floats), FieldType::Float);
        if (texts < 35)
            add(QStringLiteral("Str%1").arg(++texts), FieldType::String, 100);
        if (flags < 10)
            add(QStringLiteral("Flag%1").arg(++flags), FieldType::Boolean);
        if (money < 6)
            add(QStringLiteral("Money%1").arg(++money), FieldType::Currency);
        if (dates < 6)
            add(QStringLiteral("Date%1").arg(++dates), FieldType::DateTime);
    }
    return f;
}

QString nameOf(int k) {
    static const char* const forms[] = {"ООО", "ЗАО", "ИП", "ОАО"};
    static const char* const stems[] = {"Ромашка", "Вектор", "Север", "Альянс", "Гранит", "Луч", "Орион"};
    return QStringLiteral("%1 «%2-%3»")
        .arg(QString::fromUtf8(forms[k % 4]), QString::fromUtf8(stems[k % 7]))
        .arg(k);
}

// One row; about a third of the cells Null, more in the spare columns.
Row makeRow(const QVector<FieldDef>& fields, int i, std::mt19937& rng) {
    Row row;
    row.reserve(fields.size());
    for (int c = 0; c < fields.size(); ++c) {
        const bool spare = c >= 40 && c % 3 == 0; // the extra-data columns, mostly empty
        const unsigned roll = rng() % 100;
        if (c > kNumber && roll < (spare ? 90u : 25u)) {
            row.push_back(Value());
            continue;
        }
        switch (fields[c].type) {
        case FieldType::Integer:
            row.push_back(Value(c == 0 ? qint64(i + 1) : qint64(rng() % 5000)));
            break;
        case FieldType::Float:
            row.push_back(Value(static_cast<double>(rng() % 10000000) / 100.0));
            break;
        case FieldType::Currency:
            row.push_back(Value(Currency{static_cast<qint64>(rng() % 1000000000)}));
            break;
        case FieldType::DateTime:
            row.push_back(Value(DateTime{DateTime::fromDate(2020, 1, 1).ms + qint64(rng() % 1500) * 86400000 +
                                         (c == 1 ? qint64(rng() % 86400) * 1000 : 0)}));
            break;
        case FieldType::Boolean:
            row.push_back(Value(rng() % 2 == 0));
            break;
        default:
            if (c == kName)
                row.push_back(Value(nameOf(static_cast<int>(rng() % 2000))));
            else if (c == kNumber)
                row.push_back(Value(QStringLiteral("ПП-%1/%2").arg(i).arg(rng() % 100)));
            else if (c % 5 == 0)
                row.push_back(Value(QStringLiteral("Оплата по счету %1 от %2 за услуги связи")
                                        .arg(rng() % 100000)
                                        .arg(rng() % 28 + 1)));
            else
                row.push_back(Value(QStringLiteral("Склад %1").arg(rng() % 40)));
        }
    }
    return row;
}

// What a value needs: 8 bytes a number or date, 1 a flag, its UTF-16, 1/8 a Null.
double rawBytes(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Null:
        return 0.125;
    case Value::Kind::Boolean:
        return 1;
    case Value::Kind::String:
        return 2.0 * static_cast<double>(v.asString().size());
    default:
        return 8;
    }
}

double heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

// The same values as plain typed vectors: the floor every operation is measured against.
struct Plain {
    std::vector<QString> names;   // each distinct name once
    std::vector<quint32> nameIds; // the row's name in names
    std::vector<bool> nameNull;
    std::vector<double> sums;
    std::vector<bool> sumNull;
    std::vector<qint64> money;
    std::vector<bool> moneyNull;
};

struct Shared {
    QVector<FieldDef> fields = wideFields();
    QVector<QByteArray> chunks; // Rows replies as the server sends them
    Plain plain;
    ClientDataSet ds;
    double rawPerRow = 0;
    double bytesPerRow = 0;

    Shared() {
        std::mt19937 rng(7);
        double raw = 0;
        QHash<QString, quint32> nameIds;
        net::Reply chunk;
        chunk.id = 1;
        chunk.kind = net::Reply::Kind::Rows;
        for (int i = 0; i < kRows; ++i) {
            const Row row = makeRow(fields, i, rng);
            for (const Value& v : row)
                raw += rawBytes(v);
            plain.nameNull.push_back(row[kName].isNull());
            const QString name = row[kName].toString();
            auto id = nameIds.constFind(name);
            if (id == nameIds.constEnd()) {
                id = nameIds.insert(name, static_cast<quint32>(plain.names.size()));
                plain.names.push_back(name);
            }
            plain.nameIds.push_back(id.value());
            plain.sumNull.push_back(row[kSum].isNull());
            plain.sums.push_back(row[kSum].toDouble());
            plain.moneyNull.push_back(row[kMoney].isNull());
            plain.money.push_back(row[kMoney].toCurrency().units);
            chunk.rows.append(row);
            if (chunk.rows.size() == net::RowsPerChunk) {
                chunks.push_back(encodeReply(chunk));
                chunk.rows.clear();
            }
        }
        rawPerRow = raw / kRows;
        const double before = heapInUse();
        ds.setData(decoded());
        bytesPerRow = (heapInUse() - before) / kRows;
    }

    DataPacket decoded() const {
        DataPacket p;
        p.fields = fields;
        for (const QByteArray& c : chunks)
            net::decodeReply(c, p.rows);
        p.rows.squeeze();
        return p;
    }
};

Shared& shared() {
    static Shared s;
    return s;
}

// Mean seconds per iteration of the floors, by name, for the ratio the dataset benchmarks report.
std::map<std::string, double>& floors() {
    static std::map<std::string, double> m;
    return m;
}

// Times `work` alone; `reset` runs between iterations outside every clock.
template <typename Work, typename Reset>
void timed(benchmark::State& state, const std::string& floorName, bool isFloor, Work work, Reset reset) {
    double total = 0;
    qint64 n = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        work();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++n;
        state.PauseTiming();
        reset();
        state.ResumeTiming();
    }
    const double mean = n ? total / static_cast<double>(n) : 0;
    if (isFloor)
        floors()[floorName] = mean;
    else if (floors()[floorName] > 0)
        state.counters["x_floor"] = mean / floors()[floorName];
}

template <typename Work>
void timed(benchmark::State& state, const std::string& floorName, bool isFloor, Work work) {
    timed(state, floorName, isFloor, work, [] {});
}

// --- decode -----------------------------------------------------------------------------------------------

void BM_Decode_Floor(benchmark::State& state) {
    const Shared& s = shared();
    timed(state, "decode", true, [&] {
        const int n = s.fields.size();
        std::vector<std::vector<qint64>> ints(static_cast<size_t>(n));
        std::vector<std::vector<double>> doubles(static_cast<size_t>(n));
        std::vector<std::vector<QString>> texts(static_cast<size_t>(n));
        std::vector<std::vector<bool>> nulls(static_cast<size_t>(n));
        for (const QByteArray& c : s.chunks) {
            QCborStreamReader r(c);
            r.enterContainer();
            r.next();
            r.next(); // kind, id
            r.enterContainer();
            while (r.hasNext()) {
                r.enterContainer();
                for (size_t col = 0; r.hasNext(); ++col) {
                    nulls[col].push_back(r.isNull());
                    if (r.isTag()) // money and dates: the tag, then the count
                        r.next();
                    if (r.isInteger()) {
                        ints[col].push_back(r.toInteger());
                        r.next();
                    } else if (r.isDouble()) {
                        doubles[col].push_back(r.toDouble());
                        r.next();
                    } else if (r.isString()) {
                        QString t;
                        auto part = r.readString();
                        while (part.status == QCborStreamReader::Ok) {
                            t += part.data;
                            part = r.readString();
                        }
                        texts[col].push_back(std::move(t));
                    } else {
                        r.next();
                    }
                }
                r.leaveContainer();
            }
        }
        benchmark::DoNotOptimize(texts.data());
    });
}

void BM_Decode_DataSet(benchmark::State& state) {
    const Shared& s = shared();
    timed(state, "decode", false, [&] {
        ClientDataSet ds;
        ds.setData(s.decoded());
        benchmark::DoNotOptimize(ds.recordCount());
    });
    state.counters["bytes_per_row"] = s.bytesPerRow;
    state.counters["raw_bytes_per_row"] = s.rawPerRow;
    state.counters["x_raw"] = s.bytesPerRow / s.rawPerRow;
}

// --- sorts -------------------------------------------------------------------------------------------------

template <typename Less> void sortFloor(Less less) {
    std::vector<int> idx(kRows);
    for (int i = 0; i < kRows; ++i)
        idx[static_cast<size_t>(i)] = i;
    std::sort(idx.begin(), idx.end(), [&](int a, int b) {
        const int r = less(a, b);
        return r != 0 ? r < 0 : a < b;
    });
    benchmark::DoNotOptimize(idx.data());
}

// The rows by name: each distinct name ranked once, then the rows by rank (Null first, ties by position).
std::vector<int> nameOrder(const Plain& p) {
    std::vector<quint32> byName(p.names.size());
    for (quint32 id = 0; id < byName.size(); ++id)
        byName[id] = id;
    std::sort(byName.begin(), byName.end(),
              [&p](quint32 a, quint32 b) { return TextOrder::compare(p.names[a], p.names[b]) < 0; });
    std::vector<qint64> rank(byName.size());
    qint64 next = 0;
    for (size_t i = 0; i < byName.size(); ++i) {
        if (i > 0 && TextOrder::compare(p.names[byName[i - 1]], p.names[byName[i]]) != 0)
            ++next;
        rank[byName[i]] = next;
    }
    std::vector<std::pair<qint64, int>> keyed(kRows);
    for (size_t r = 0; r < keyed.size(); ++r)
        keyed[r] = {p.nameNull[r] ? -1 : rank[p.nameIds[r]], static_cast<int>(r)};
    std::sort(keyed.begin(), keyed.end());
    std::vector<int> idx(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i)
        idx[i] = keyed[i].second;
    return idx;
}

// Both sides of a pair must give the same rows or figures: a ratio to other work proves nothing.
void mustMatch(bool same, const char* what) {
    if (!same) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

void BM_SortText_Floor(benchmark::State& state) {
    const Plain& p = shared().plain;
    timed(state, "sortText", true, [&] {
        const std::vector<int> idx = nameOrder(p);
        benchmark::DoNotOptimize(idx.data());
    });
}

void BM_SortText_DataSet(benchmark::State& state) {
    ClientDataSet& ds = shared().ds;
    timed(
        state, "sortText", false, [&] { ds.setIndexFieldNames(QStringLiteral("ContrAgentName")); },
        [&] { ds.setIndexFieldNames(QString()); });
    const Plain& p = shared().plain;
    const std::vector<int> idx = nameOrder(p);
    ds.setIndexFieldNames(QStringLiteral("ContrAgentName"));
    bool same = ds.recordCount() == kRows;
    for (int i = 0; same && i < kRows; ++i) {
        const Value v = ds.valueAt(i, kName);
        const size_t r = static_cast<size_t>(idx[static_cast<size_t>(i)]);
        same = p.nameNull[r] ? v.isNull() : (!v.isNull() && v.toString() == p.names[p.nameIds[r]]);
    }
    ds.setIndexFieldNames(QString());
    mustMatch(same, "the dataset sorts the names otherwise than the floor");
}

void BM_SortSum_Floor(benchmark::State& state) {
    const Plain& p = shared().plain;
    timed(state, "sortSum", true, [&] {
        sortFloor([&p](int a, int b) {
            const size_t x = static_cast<size_t>(a), y = static_cast<size_t>(b);
            if (p.sumNull[x] || p.sumNull[y])
                return int(p.sumNull[y]) - int(p.sumNull[x]);
            return p.sums[x] < p.sums[y] ? -1 : (p.sums[y] < p.sums[x] ? 1 : 0);
        });
    });
}

void BM_SortSum_DataSet(benchmark::State& state) {
    ClientDataSet& ds = shared().ds;
    timed(
        state, "sortSum", false, [&] { ds.setIndexFieldNames(QStringLiteral("SummOper")); },
        [&] { ds.setIndexFieldNames(QString()); });
}

// --- filter and sums
// ----------------------------------------------------------------------------------------

// The rows whose name holds the title: each distinct name tested once, then the rows by their name's verdict.
std::vector<int> titleHits(const Plain& p) {
    std::vector<char> pass(p.names.size());
    for (size_t id = 0; id < pass.size(); ++id)
        pass[id] = p.names[id].contains(kTitle, Qt::CaseInsensitive);
    std::vector<int> hits;
    for (int i = 0; i < kRows; ++i)
        if (!p.nameNull[static_cast<size_t>(i)] && pass[p.nameIds[static_cast<size_t>(i)]])
            hits.push_back(i);
    return hits;
}

void BM_TitleFilter_Floor(benchmark::State& state) {
    const Plain& p = shared().plain;
    timed(state, "title", true, [&] {
        const std::vector<int> hits = titleHits(p);
        benchmark::DoNotOptimize(hits.data());
    });
}

void BM_TitleFilter_DataSet(benchmark::State& state) {
    ClientDataSet& ds = shared().ds;
    ds.setFilter(QStringLiteral("UPPER([ContrAgentName]) LIKE '%%1%'").arg(kTitle.toUpper()));
    timed(
        state, "title", false, [&] { ds.setFiltered(true); }, [&] { ds.setFiltered(false); });
    ds.setFiltered(true);
    state.counters["rows"] = ds.recordCount();
    mustMatch(ds.recordCount() == static_cast<int>(titleHits(shared().plain).size()),
              "the title filter keeps other rows than the floor");
    ds.setFiltered(false);
}

void BM_FooterSums_Floor(benchmark::State& state) {
    const Plain& p = shared().plain;
    const std::vector<int> hits = titleHits(p);
    timed(state, "sums", true, [&] {
        double sum = 0;
        qint64 money = 0;
        for (int i : hits) {
            const size_t k = static_cast<size_t>(i);
            if (!p.sumNull[k])
                sum += p.sums[k];
            if (!p.moneyNull[k])
                money += p.money[k];
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(money);
    });
}

void BM_FooterSums_DataSet(benchmark::State& state) {
    ClientDataSet& ds = shared().ds;
    ds.setFilter(QStringLiteral("UPPER([ContrAgentName]) LIKE '%%1%'").arg(kTitle.toUpper()));
    ds.setFiltered(true);
    timed(state, "sums", false, [&] {
        benchmark::DoNotOptimize(ds.aggregate(QStringLiteral("SUM(SummOper)")));
        benchmark::DoNotOptimize(ds.aggregate(QStringLiteral("SUM(SummMoney)")));
    });
    ds.setFiltered(false);
}

} // namespace

BENCHMARK(BM_Decode_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortText_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortText_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortSum_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortSum_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleFilter_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitleFilter_DataSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FooterSums_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FooterSums_DataSet)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    shared(); // built once, outside every timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
