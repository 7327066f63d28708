#pragma once

#include "platform/data/BlobPool.h"
#include "platform/data/DataPacket.h"
#include "platform/data/Value.h"

#include <QStringDecoder>
#include <QStringList>
#include <QVector>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class TDM;

namespace ravel {
class SocketConnection;
namespace server {
class Database;
class Statement;
class WalCheckpointer;
} // namespace server
namespace test {
class TestServer;
}
} // namespace ravel

namespace ravel::bench {

/// Points the connection at the server, opens it and logs in as the demo administrator.
void logIn(const test::TestServer& server, SocketConnection& conn);
/// The same for the data module's connection; the module then knows the user's id, as after a real login.
void logIn(const test::TestServer& server, ::TDM& dm);

/// Wall and processor time of the process (a server's threads too) since it was made, per iteration of a
/// benchmark: a ratio of processor times holds on a machine busy with other work.
struct Clock {
    static double processSeconds() { return seconds(CLOCK_PROCESS_CPUTIME_ID); }
    /// The calling thread's alone: with an in-process server, the client's share of processSeconds().
    static double threadSeconds() { return seconds(CLOCK_THREAD_CPUTIME_ID); }
    static double seconds(clockid_t clock) {
        timespec t{};
        clock_gettime(clock, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    }
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    double cpu = processSeconds();

    double wallPer(const benchmark::State& state) const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count() /
               static_cast<double>(state.iterations());
    }
    double cpuPer(const benchmark::State& state) const {
        return (processSeconds() - cpu) / static_cast<double>(state.iterations());
    }
};

/// While it lives, the commits of a floor's own connection leave the log's checkpoint to a thread of their
/// own, as the server's connections leave it to the server's checkpointer: a floor whose commit copied the
/// log into the file inline would price work the measured side never waits for. Made after the connection
/// is open and outside a transaction, and ended before it closes.
class AsideCheckpoints {
public:
    explicit AsideCheckpoints(server::Database& db);
    ~AsideCheckpoints();
    AsideCheckpoints(const AsideCheckpoints&) = delete;
    AsideCheckpoints& operator=(const AsideCheckpoints&) = delete;

private:
    server::Database& m_db;
    std::unique_ptr<server::WalCheckpointer> m_checkpointer;
};

/// The rows a statement answers, each as one text of its cells, in the statement's order: what a floor and
/// the code it prices each left in the database, to compare once per run (never timed).
QStringList rowsOf(server::Database& db, const QString& sql, const QVector<Value>& args = {});
/// The table's columns but those left out (ids, numbers, times a floor cannot write alike), joined by commas
/// for a statement of rowsOf: a check over every other column, so that a column the code writes and its floor
/// does not fails it.
QString columnsOf(server::Database& db, const QString& table, const QStringList& leftOut);
/// Aborts the program, naming what was compared and the first row that differs, unless the floor's rows
/// are the code's: a floor that drifts from the code's result fails its benchmark instead of pricing other
/// work.
void mustMatch(const char* what, const QStringList& floor, const QStringList& code);

/// Aborts the program naming what went wrong: a benchmark whose code or floor failed, or whose two sides
/// disagree, gives no figure at all rather than one marked as an error beside the others.
[[noreturn]] void fail(const char* what);
/// The same unless `holds`.
inline void mustHold(bool holds, const char* what) {
    if (!holds)
        fail(what);
}

/// The median of the values as Google Benchmark takes it for its "_median" row (the mean of the two middle
/// ones for an even count, of all of them under three); 0 for none.
double median(std::vector<double> values);

/// A floor's time per iteration over the repetitions of one run (`--benchmark_repetitions`), wall and
/// processor: the code's repetitions are priced against their median, so that the "_median" row of a ratio
/// is the code's median over the floor's, not over whichever repetition of the floor ran last. The calls
/// Google Benchmark makes to find an iteration count are not repetitions: a call with fewer iterations than
/// the ones kept is left out, one with more replaces them.
class FloorRuns {
public:
    void add(const benchmark::State& state, double wallPerIteration, double cpuPerIteration);
    void add(const benchmark::State& state, const Clock& clock) {
        add(state, clock.wallPer(state), clock.cpuPer(state));
    }
    /// The medians; 0 before the floor ran.
    double wall() const { return median(m_wall); }
    double cpu() const { return median(m_cpu); }
    /// "x_floor" and "x_floor_cpu" (named otherwise by `wallName` and `cpuName`): this repetition's times
    /// over the floor's medians; none before the floor ran.
    void ratios(benchmark::State& state, double wallPerIteration, double cpuPerIteration,
                const char* wallName = "x_floor", const char* cpuName = "x_floor_cpu") const;
    void ratios(benchmark::State& state, const Clock& clock) const {
        ratios(state, clock.wallPer(state), clock.cpuPer(state));
    }

private:
    benchmark::IterationCount m_iterations = 0;
    std::vector<double> m_wall;
    std::vector<double> m_cpu;
};

/// A ratio of two times measured side by side in one benchmark (the code's and its floor's, in pairs): sets
/// the counter `name` to code / floor for this repetition, and keeps both times so that the "_median" and
/// "_mean" rows the reporter of runBenchmarks prints are the ratios of the medians and of the means.
void pairedRatio(benchmark::State& state, const char* name, double code, double floor);

/// Each benchmark's runs as reported so far (by runBenchmarks' reporter), by its full name: the median over
/// its repetitions of its wall time per iteration in milliseconds ("real_ms"), or of a counter. What a
/// program prints after its runs reads these, never one repetition's row. 0 for none.
double reportedMedian(const std::string& benchmark, const std::string& counter = "real_ms");

/// Runs the benchmarks the command line selects with the reporter the ratios above need (runBenchmarks
/// calls it; a program with a main of its own calls it in place of benchmark::RunSpecifiedBenchmarks).
void runSpecified();

/// Binds the values and runs the statement once (a seeded row), leaving it ready for the next.
void insertRow(server::Statement& st, std::initializer_list<Value> values);

/// Rows as a floor holds them, the most direct form of what a dataset holds: per column one vector of the
/// field's kind, reserved for the rows expected, holding the values of the rows that have one (8-byte
/// words for numbers, money, dates and flags, the bits of a float; an id for a text or byte string) and
/// a bit per row for Null; each column's texts and byte strings once per distinct value, as the dataset's
/// pools keep them. A text is looked up by its UTF-8 and decoded once, until a column shows it repeats too
/// seldom (as the pools judge it); then each is decoded as it comes. Cells are appended in column order,
/// then endRow().
class PlainTable {
public:
    PlainTable(const QVector<FieldDef>& fields, qsizetype rows);

    int columnCount() const { return static_cast<int>(m_cols.size()); }
    qsizetype rowCount() const { return m_rows; }
    /// Holds texts or byte strings (ids), not words.
    bool pooled(int c) const { return m_cols[static_cast<size_t>(c)].pooled; }

    void null(int c) { m_cols[static_cast<size_t>(c)].nulls.back() |= quint64(1) << (m_rows & 63); }
    void word(int c, qint64 w) { m_cols[static_cast<size_t>(c)].words.push_back(w); }
    void utf8(int c, const char* data, qsizetype n);
    void bytes(int c, const char* data, qsizetype n);
    void endRow();

    /// The same values, cell by cell, as the rows of a packet or a dataset (for the checks, not for timed
    /// code).
    bool sameAs(const RowTable& rows) const;
    /// Each row as one text of its cells, as rowsOf writes them (for the checks, not for timed code).
    QStringList rowTexts() const;
    /// A column of numbers, dates or flags row by row, a date as its milliseconds; none for Null. What a
    /// floor computes figures from, one pass along the column.
    std::vector<std::optional<double>> numbers(int c) const;

private:
    // A vector without its zero-filling: room for the rows expected taken once, doubled past them.
    template <typename T> class Slots {
    public:
        void reserve(size_t n) {
            if (n <= m_cap)
                return;
            std::unique_ptr<T[]> p(new T[n]);
            std::copy(m_p.get(), m_p.get() + m_size, p.get());
            m_p = std::move(p);
            m_cap = n;
        }
        void push_back(T v) {
            if (m_size == m_cap)
                reserve(std::max<size_t>(64, 2 * m_cap));
            m_p[m_size++] = v;
        }
        size_t size() const { return m_size; }
        T operator[](size_t i) const { return m_p[i]; }

    private:
        std::unique_ptr<T[]> m_p;
        size_t m_size = 0;
        size_t m_cap = 0;
    };

    struct Column {
        FieldType type;
        bool pooled = false;
        bool lookup = true; // texts are looked up in seen before they are decoded
        Slots<qint64> words;
        Slots<quint32> ids;
        std::vector<quint64> nulls;
        BytesPool seen;                   // each distinct UTF-8 (or byte string), by the id of its value
        std::vector<char16_t> units;      // the texts as UTF-16, end to end
        std::vector<quint32> start = {0}; // where each text begins in units, and the end
    };
    bool isNull(const Column& col, qsizetype row) const {
        return (col.nulls[static_cast<size_t>(row >> 6)] >> (row & 63)) & 1;
    }
    Value value(const Column& col, size_t at) const;

    static constexpr qsizetype SampleRows = 1024;

    std::vector<Column> m_cols;
    qsizetype m_rows = 0;
    qsizetype m_expected = 0;
    QStringDecoder m_utf8{QStringDecoder::Utf8, QStringConverter::Flag::Stateless};
    std::vector<char16_t> m_scratch;
};

/// The statement's rows (stepped from where it stands) into a plain table, each cell converted as a
/// provider sends it: wireValue's conversions, the column `version` as versionBytes.
PlainTable readPlain(server::Statement& st, const QVector<FieldDef>& fields, qsizetype expected,
                     int version = -1);

/// The main of a benchmark program without windows: the application object the libraries need, then
/// `prepare` (outside every timing), then the benchmarks the command line selects.
int runBenchmarks(int argc, char** argv, const std::function<void()>& prepare = {});
/// The same for a program that makes windows: an application with widgets, on the offscreen platform unless
/// QT_QPA_PLATFORM names another.
int runWindowBenchmarks(int argc, char** argv, const std::function<void()>& prepare = {});

} // namespace ravel::bench
