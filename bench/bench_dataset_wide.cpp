// The archive's shape: 200,000 rows of 142 fields (ids, amounts, money, dates, short names that repeat,
// numbers of documents that do not, comments, flags, and many Nulls), each dataset operation beside its
// floor, the same work on the same values held in plain typed vectors. Every *_DataSet benchmark reports
// "x_floor", its time over the floor's (run just before it).
//
// BM_Decode: the protocol reply (the rows in chunks as the server frames them) to a usable dataset:
//   decodeReply of every chunk into one table, then setData. Floor: the same bytes walked by the most
//   direct reader of the forms the sender writes (every length checked) into one vector per column of the
//   field's kind, reserved for every row, a bit per Null, each column's texts decoded and held once per
//   distinct value (an id per row): bench::PlainTable. Checked once to hold the dataset's values cell by
//   cell. "bytes_per_row" is the heap the loaded dataset holds (rows and everything they point to, large
//   blocks included), "raw_bytes_per_row" what the values need: 8 per number or date, a byte per flag,
//   the UTF-16 of the texts, a bit per Null; "x_raw" the two's ratio.
// BM_SortText / BM_SortSum: an index on a counterparty name / on the operation's sum. Floor: for the
//   names each distinct name ranked once (the plain vectors keep a name once and an id per row, as the
//   dataset's pools do), then std::sort of the rows by rank; for the sums the Null rows first, then
//   std::sort of (sum, position) pairs.
// BM_TitleFilter: the grid's title filter, the name contains a text without case. Floor: each distinct
//   name tested once, then a loop over the rows' ids.
// BM_FooterSums: the sum of an amount and of a money column over the filtered rows. Floor: a loop over
//   the filtered positions (a Null holds 0 in the plain vectors). Target: 20 ms.
// Each pair is checked once to give the same values, rows (in the same order) or sums, or the program
// aborts.
#include "bench/BenchSupport.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/TextOrder.h"
#include "platform/net/Protocol.h"

#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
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
            plain.sums.push_back(row[kSum].isNull() ? 0.0 : row[kSum].toDouble());
            plain.moneyNull.push_back(row[kMoney].isNull());
            plain.money.push_back(row[kMoney].isNull() ? 0 : row[kMoney].toCurrency().units);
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

// Mean seconds per iteration of the floors' repetitions, by name, for the ratio the dataset benchmarks report.
std::map<std::string, bench::FloorRuns>& floors() {
    static std::map<std::string, bench::FloorRuns> m;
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
        floors()[floorName].add(state, mean, 0);
    else
        floors()[floorName].ratios(state, mean, 0);
}

template <typename Work>
void timed(benchmark::State& state, const std::string& floorName, bool isFloor, Work work) {
    timed(state, floorName, isFloor, work, [] {});
}

// --- decode -----------------------------------------------------------------------------------------------

// Walks a Rows reply in the forms the sender writes (definite arrays, integers, floats, texts, the simple
// values, the two tags), every length checked against the bytes left; false on anything else.
class FloorReader {
public:
    explicit FloorReader(const QByteArray& data)
        : m_p(reinterpret_cast<const uchar*>(data.constData())), m_end(m_p + data.size()) {}

    bool read(bench::PlainTable& t) {
        quint64 n = 0, kind = 0, id = 0;
        if (!head(4, n) || n != 3 || !head(0, kind) || !head(0, id) || !head(4, n))
            return false;
        for (quint64 r = 0; r < n; ++r) {
            quint64 width = 0;
            if (!head(4, width) || width != quint64(t.columnCount()))
                return false;
            for (int c = 0; c < t.columnCount(); ++c)
                if (!cell(t, c))
                    return false;
            t.endRow();
        }
        return m_p == m_end;
    }

private:
    bool argument(quint64& arg) {
        const int info = *m_p++ & 0x1F;
        if (info < 24) {
            arg = quint64(info);
            return true;
        }
        const int size = info == 24 ? 1 : info == 25 ? 2 : info == 26 ? 4 : info == 27 ? 8 : 0;
        if (size == 0 || m_end - m_p < size)
            return false;
        arg = 0;
        for (int i = 0; i < size; ++i)
            arg = (arg << 8) | m_p[i];
        m_p += size;
        return true;
    }
    bool head(int major, quint64& arg) { return m_p < m_end && (*m_p >> 5) == major && argument(arg); }
    bool integer(qint64& v) {
        if (m_p >= m_end)
            return false;
        const int major = *m_p >> 5;
        quint64 arg = 0;
        if ((major != 0 && major != 1) || !argument(arg) || arg > quint64(std::numeric_limits<qint64>::max()))
            return false;
        v = major == 0 ? qint64(arg) : -1 - qint64(arg);
        return true;
    }
    bool cell(bench::PlainTable& t, int c) {
        if (m_p >= m_end)
            return false;
        const bool text = t.pooled(c);
        const uchar b = *m_p;
        qint64 v = 0;
        quint64 n = 0;
        switch (b >> 5) {
        case 0:
        case 1:
            if (text || !integer(v))
                return false;
            t.word(c, v);
            return true;
        case 3:
            if (!text || !argument(n) || n > quint64(m_end - m_p))
                return false;
            t.utf8(c, reinterpret_cast<const char*>(m_p), qsizetype(n));
            m_p += n;
            return true;
        case 6: // money and dates: the tag, then the count
            if (text || !argument(n) || (n != net::TagCurrency && n != net::TagDateTime) || !integer(v))
                return false;
            t.word(c, v);
            return true;
        case 7:
            ++m_p;
            if (b == 0xF6) {
                t.null(c);
                return true;
            }
            if (text)
                return false;
            if (b == 0xF4 || b == 0xF5) {
                t.word(c, b == 0xF5);
                return true;
            }
            if (b == 0xFA && m_end - m_p >= 4) {
                t.word(c, std::bit_cast<qint64>(double(qFromBigEndian<float>(m_p))));
                m_p += 4;
                return true;
            }
            if (b == 0xFB && m_end - m_p >= 8) {
                t.word(c, qFromBigEndian<qint64>(m_p));
                m_p += 8;
                return true;
            }
            return false;
        default:
            return false;
        }
    }

    const uchar* m_p;
    const uchar* m_end;
};

// Both sides of a pair must give the same rows or figures: a ratio to other work proves nothing.
void mustMatch(bool same, const char* what) {
    if (!same) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

bench::PlainTable decodeFloor(const Shared& s) {
    bench::PlainTable t(s.fields, static_cast<qsizetype>(s.chunks.size()) * net::RowsPerChunk);
    for (const QByteArray& c : s.chunks)
        mustMatch(FloorReader(c).read(t), "the decode floor cannot read a chunk");
    return t;
}

void BM_Decode_Floor(benchmark::State& state) {
    const Shared& s = shared();
    timed(state, "decode", true, [&] {
        const bench::PlainTable t = decodeFloor(s);
        benchmark::DoNotOptimize(t.rowCount());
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
    ClientDataSet loaded;
    loaded.setData(s.decoded());
    mustMatch(decodeFloor(s).sameAs(loaded.data().rows), "the dataset decodes other values than the floor");
}

// --- sorts -------------------------------------------------------------------------------------------------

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

// The rows by sum: the Nulls first in their order, then the sums sorted with their positions (ties by
// position).
std::vector<int> sumOrder(const Plain& p) {
    std::vector<int> idx;
    idx.reserve(kRows);
    std::vector<std::pair<double, int>> keyed;
    keyed.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (p.sumNull[k])
            idx.push_back(i);
        else
            keyed.push_back({p.sums[k], i});
    }
    std::sort(keyed.begin(), keyed.end());
    for (const auto& k : keyed)
        idx.push_back(k.second);
    return idx;
}

void BM_SortSum_Floor(benchmark::State& state) {
    const Plain& p = shared().plain;
    timed(state, "sortSum", true, [&] {
        const std::vector<int> idx = sumOrder(p);
        benchmark::DoNotOptimize(idx.data());
    });
}

void BM_SortSum_DataSet(benchmark::State& state) {
    ClientDataSet& ds = shared().ds;
    timed(
        state, "sortSum", false, [&] { ds.setIndexFieldNames(QStringLiteral("SummOper")); },
        [&] { ds.setIndexFieldNames(QString()); });
    const Plain& p = shared().plain;
    const std::vector<int> idx = sumOrder(p);
    ds.setIndexFieldNames(QStringLiteral("SummOper"));
    bool same = ds.recordCount() == kRows;
    for (int i = 0; same && i < kRows; ++i)
        same = ds.valueAt(i, 0).toInt() == idx[static_cast<size_t>(i)] + 1; // id_Oper is the position + 1
    ds.setIndexFieldNames(QString());
    mustMatch(same, "the dataset sorts the sums otherwise than the floor");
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

struct FooterSums {
    double sum = 0;
    qint64 money = 0;
};

// A Null holds 0 in the plain vectors: it adds nothing.
FooterSums footerFloor(const Plain& p, const std::vector<int>& hits) {
    FooterSums f;
    for (int i : hits) {
        f.sum += p.sums[static_cast<size_t>(i)];
        f.money += p.money[static_cast<size_t>(i)];
    }
    return f;
}

void BM_FooterSums_Floor(benchmark::State& state) {
    const Plain& p = shared().plain;
    const std::vector<int> hits = titleHits(p);
    timed(state, "sums", true, [&] {
        const FooterSums f = footerFloor(p, hits);
        benchmark::DoNotOptimize(f.sum);
        benchmark::DoNotOptimize(f.money);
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
    const FooterSums f = footerFloor(shared().plain, titleHits(shared().plain));
    mustMatch(ds.aggregate(QStringLiteral("SUM(SummOper)")).toDouble() == f.sum &&
                  ds.aggregate(QStringLiteral("SUM(SummMoney)")).toCurrency().units == f.money,
              "the footer sums differ from the floor's");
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
    bench::runSpecified();
    benchmark::Shutdown();
    return 0;
}
