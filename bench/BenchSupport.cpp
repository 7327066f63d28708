/*
 * Holds what the benchmark programs share: logging in, comparing a floor's rows with the code's,
 * storing rows in plain columns, and running and reporting the benchmarks. A floor's rows go from
 * a SQLite statement through readPlain into a PlainTable, whose row texts take the same form as
 * rowsOf, so mustMatch can compare either. Times go into the state's counters, from there through
 * MedianReporter into a process-wide map, and reportedMedian reads that map, so it answers 0 until
 * a run has been reported. The map and the set of paired names are function-local statics without
 * a lock, and nothing here clears them.
 */
#include "bench/BenchSupport.h"

#include "common/Names.h"
#include "core/TDM.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/db/WalCheckpointer.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sqlite3.h>
#include <unistd.h>

namespace ravel::bench {

void logIn(const test::TestServer& server, SocketConnection& conn) {
    server.configure(conn);
    conn.open();
    conn.call(names::method::DoLogin, {"admin", "admin"});
}

void logIn(const test::TestServer& server, ::TDM& dm) {
    logIn(server, *dm.mainSocket);
    dm.id_User = dm.rsCA->call("id_User");
}

AsideCheckpoints::AsideCheckpoints(server::Database& db)
    : m_db(db), m_checkpointer(std::make_unique<server::WalCheckpointer>(db.path())) {
    m_db.setCheckpointer(m_checkpointer.get());
}

// This body runs before the member is freed, so an open connection outside a transaction lets go
// of the raw pointer first. A closed connection is left alone.
AsideCheckpoints::~AsideCheckpoints() {
    if (m_db.isOpen() && !m_db.inTransaction())
        m_db.setCheckpointer(nullptr);
}

// Each cell ends with a bar and Null has its own mark, so Null and an empty text stay apart: the
// cells 1, Null and an empty text read "1|<null>||".
QStringList rowsOf(server::Database& db, const QString& sql, const QVector<Value>& args) {
    QStringList out;
    server::Statement st = db.prepare(sql);
    st.bindAll(args);
    for (const Row& r : st.all()) {
        QString line;
        for (const Value& v : r) {
            line += v.isNull() ? QStringLiteral("<null>") : v.toString();
            line += QLatin1Char('|');
        }
        out.push_back(line);
    }
    return out;
}

// Keeps the table's own column order and compares names without regard to case: columns id, Name,
// qty with "ID" left out give "Name, qty". SQLite answers no rows for a table it does not know, so
// the result is then empty.
QString columnsOf(server::Database& db, const QString& table, const QStringList& leftOut) {
    QStringList columns;
    for (const Row& r : db.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        if (!leftOut.contains(r[0].toString(), Qt::CaseInsensitive))
            columns << r[0].toString();
    return columns.join(QStringLiteral(", "));
}

// Order counts: the same rows in another order do not match, so the statements behind both lists
// need a fixed order.
void mustMatch(const char* what, const QStringList& floor, const QStringList& code) {
    if (floor == code)
        return;
    // Going to the longer length makes a missing row show as a difference: three floor rows
    // against the same first two from the code report row 3 of 3, with "(none)" for the code.
    const qsizetype n = std::max(floor.size(), code.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString f = i < floor.size() ? floor[i] : QStringLiteral("(none)");
        const QString c = i < code.size() ? code[i] : QStringLiteral("(none)");
        if (f != c) {
            std::fprintf(stderr, "%s: row %lld of %lld: the floor has %s, the code %s\n", what,
                         static_cast<long long>(i + 1), static_cast<long long>(n), qPrintable(f),
                         qPrintable(c));
            break;
        }
    }
    std::abort();
}

// The reset comes last because SQLite refuses new bindings on a statement that was stepped and not
// reset; the next call binds at once.
void insertRow(server::Statement& st, std::initializer_list<Value> values) {
    st.bindAll(values);
    st.exec();
    st.reset();
}

namespace {

// UTF-8 of one and two bytes (ASCII, Cyrillic) into UTF-16 at dst, which has room for n units; -1 for
// anything else, which the general decoder then takes whole.
qsizetype shortUtf8(const uchar* p, qsizetype n, char16_t* dst) {
    const uchar* const end = p + n;
    char16_t* out = dst;
    while (p < end) {
        const uchar c = *p;
        if (c < 0x80) {
            *out++ = c;
            ++p;
        } else if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            *out++ = static_cast<char16_t>(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else {
            return -1;
        }
    }
    return out - dst;
}

} // namespace

// Reserves just the one vector a column will use, ids or words, and one null word per 64 rows:
// 1000 rows take (1000 + 63) / 64 = 15 after the cut, plus what growth adds. The first null word
// must exist before any cell comes, since null() writes to the last one.
PlainTable::PlainTable(const QVector<FieldDef>& fields, qsizetype rows)
    : m_cols(static_cast<size_t>(fields.size())), m_expected(rows) {
    for (size_t c = 0; c < m_cols.size(); ++c) {
        Column& col = m_cols[c];
        col.type = fields[static_cast<int>(c)].type;
        col.pooled = col.type == FieldType::String || col.type == FieldType::Bytes;
        if (col.pooled)
            col.ids.reserve(static_cast<size_t>(rows));
        else
            col.words.reserve(static_cast<size_t>(rows));
        col.nulls.reserve(static_cast<size_t>((rows + 63) / 64));
        col.nulls.push_back(0);
    }
}

// Stores a text once and appends its id. Ids from the pool and positions in start must run in step
// while look-ups last, so each text new to the pool has to be appended to units and start in the
// same call.
void PlainTable::utf8(int c, const char* data, qsizetype n) {
    Column& col = m_cols[static_cast<size_t>(c)];
    // start holds one entry more than there are texts, so with start = {0, 3, 5} two texts are
    // stored and the next id is 2.
    const quint32 next = static_cast<quint32>(col.start.size() - 1);
    if (col.lookup) {
        const quint32 id = col.seen.add(data, n);
        // A smaller id means the text was decoded before; only its id is added, and units stays as
        // it is.
        if (id < next) {
            col.ids.push_back(id);
            return;
        }
        if (!col.seen.indexed()) { // texts that seldom repeat: decoded from now on without a look-up
            // Emptying the pool loses nothing, because value() reads texts from units and start.
            // Ids go on from the same count, and a repeated text is from here on stored again
            // under a new id.
            col.lookup = false;
            col.seen = BytesPool();
        }
    }
    // Decoded aside, then appended: the column's arena grows by what the text takes, never past the room
    // it was given for the rows expected.
    if (m_scratch.size() < static_cast<size_t>(m_utf8.requiredSpace(n)))
        m_scratch.resize(static_cast<size_t>(m_utf8.requiredSpace(n)));
    qsizetype units = shortUtf8(reinterpret_cast<const uchar*>(data), n, m_scratch.data());
    // The short decoder may have written some units before giving up; the general one starts again
    // at the head of the scratch buffer and overwrites them.
    if (units < 0) {
        QChar* dst = reinterpret_cast<QChar*>(m_scratch.data());
        units = m_utf8.appendToBuffer(dst, QByteArrayView(data, n)) - dst;
    }
    col.units.insert(col.units.end(), m_scratch.data(), m_scratch.data() + units);
    // The end of this text is also the beginning of the next, which lets value() find a length
    // from two neighbouring entries.
    col.start.push_back(static_cast<quint32>(col.units.size()));
    col.ids.push_back(next);
}

// Unlike utf8(), this keeps the pool for good: value() reads byte strings back out of it, so the
// ids need it as long as the table lives.
void PlainTable::bytes(int c, const char* data, qsizetype n) {
    Column& col = m_cols[static_cast<size_t>(c)];
    col.ids.push_back(col.seen.add(data, n));
}

// Closes a row after each column has had exactly one cell. When 64 rows fill a null word, each
// column gets a fresh one, so row 64 begins at bit 0 of word 1. At row 1024 the arenas are sized:
// 8000 units so far and 10240 rows expected reserve 8000 * 9 / 8 * 10 = 90000.
void PlainTable::endRow() {
    ++m_rows;
    if ((m_rows & 63) != 0)
        return;
    for (Column& col : m_cols)
        col.nulls.push_back(0);
    // The texts of the first rows size each column's arena for the rows expected, as its other vectors
    // are sized, so that it is not copied as it grows.
    if (m_rows == SampleRows && m_expected > 2 * SampleRows)
        for (Column& col : m_cols)
            if (col.pooled)
                col.units.reserve(col.units.size() * 9 / 8 * static_cast<size_t>(m_expected / SampleRows));
}

// Here at counts the column's values that are not Null, and is not a row number; callers step it
// only past rows that have a value. Texts and byte strings are copied out, so the result does not
// depend on the table's storage.
Value PlainTable::value(const Column& col, size_t at) const {
    switch (col.type) {
    case FieldType::String: {
        const quint32 id = col.ids[at];
        return Value(QString(reinterpret_cast<const QChar*>(col.units.data() + col.start[id]),
                             static_cast<qsizetype>(col.start[id + 1] - col.start[id])));
    }
    case FieldType::Bytes: {
        const auto b = col.seen.at(col.ids[at]);
        return Value(QByteArray(b.data(), static_cast<qsizetype>(b.size())));
    }
    case FieldType::Float:
        return Value(std::bit_cast<double>(col.words[at]));
    case FieldType::Currency:
        return Value(Currency{col.words[at]});
    case FieldType::DateTime:
        return Value(DateTime{col.words[at]});
    case FieldType::Boolean:
        return Value(col.words[at] != 0);
    default:
        return Value(col.words[at]);
    }
}

// Checks the row count and each row's width first, then walks column by column, so a single
// running position per column is enough.
bool PlainTable::sameAs(const RowTable& rows) const {
    if (rows.size() != m_rows)
        return false;
    for (qsizetype r = 0; r < m_rows; ++r)
        if (rows.width(r) != columnCount())
            return false;
    for (int c = 0; c < columnCount(); ++c) {
        const Column& col = m_cols[static_cast<size_t>(c)];
        size_t at = 0; // the values are kept for the rows that have one, in row order
        for (qsizetype r = 0; r < m_rows; ++r)
            if (rows.value(r, c) != (isNull(col, r) ? Value() : value(col, at++)))
                return false;
        // A value left over means more cells were appended than rows without Null, which the
        // comparison above cannot notice.
        if (at != (col.pooled ? col.ids.size() : col.words.size()))
            return false;
    }
    return true;
}

QStringList PlainTable::rowTexts() const {
    QStringList out;
    // Going row by row needs a position for each column, because Null takes no slot and the
    // columns drift apart.
    std::vector<size_t> at(m_cols.size(), 0);
    for (qsizetype r = 0; r < m_rows; ++r) {
        QString line;
        for (size_t c = 0; c < m_cols.size(); ++c) {
            const Column& col = m_cols[c];
            line += isNull(col, r) ? QStringLiteral("<null>") : value(col, at[c]++).toString();
            line += QLatin1Char('|');
        }
        out.push_back(line);
    }
    return out;
}

// Only for columns held as words; a text or bytes column has none to read. Money comes as its
// stored units, not divided.
std::vector<std::optional<double>> PlainTable::numbers(int c) const {
    const Column& col = m_cols[static_cast<size_t>(c)];
    std::vector<std::optional<double>> out(static_cast<size_t>(m_rows));
    size_t at = 0;
    for (qsizetype r = 0; r < m_rows; ++r) {
        if (isNull(col, r))
            continue;
        const qint64 w = col.words[at++];
        out[static_cast<size_t>(r)] =
            col.type == FieldType::Float ? std::bit_cast<double>(w) : static_cast<double>(w);
    }
    return out;
}

// Cells go in by column order and each row is closed by endRow(). The field at version must be of
// type Bytes, since its cells are stored as pooled byte strings; the default of -1 matches no
// column.
PlainTable readPlain(server::Statement& st, const QVector<FieldDef>& fields, qsizetype expected,
                     int version) {
    PlainTable t(fields, expected);
    sqlite3_stmt* h = st.handle();
    while (st.step()) {
        for (int c = 0; c < fields.size(); ++c) {
            // Asked before the value is read, because SQLite leaves the type undefined once a read
            // has converted the cell.
            const int stored = sqlite3_column_type(h, c);
            // Tested ahead of the Null case, so that a missing version becomes eight zero bytes
            // and not a Null cell.
            if (c == version) { // the row version's eight bytes, big-endian; 0 for none
                uchar ver[8];
                qToBigEndian<qint64>(stored == SQLITE_NULL ? 0 : sqlite3_column_int64(h, c), ver);
                t.bytes(c, reinterpret_cast<const char*>(ver), 8);
                continue;
            }
            if (stored == SQLITE_NULL) {
                t.null(c);
                continue;
            }
            switch (fields[c].type) {
            case FieldType::String:
                t.utf8(c, reinterpret_cast<const char*>(sqlite3_column_text(h, c)),
                       sqlite3_column_bytes(h, c));
                break;
            case FieldType::Bytes:
                t.bytes(c, static_cast<const char*>(sqlite3_column_blob(h, c)), sqlite3_column_bytes(h, c));
                break;
            case FieldType::Float:
                t.word(c, std::bit_cast<qint64>(sqlite3_column_double(h, c)));
                break;
            case FieldType::Currency:
                // Both stored forms count ten-thousandths: an integer 12345 is taken as units
                // directly, while a float 12345.0 is first divided to 1.2345, the amount that
                // fromDouble takes.
                t.word(c, stored == SQLITE_FLOAT
                              ? Currency::fromDouble(sqlite3_column_double(h, c) / 10000.0).units
                              : sqlite3_column_int64(h, c));
                break;
            case FieldType::Boolean:
                t.word(c, sqlite3_column_int64(h, c) != 0);
                break;
            default:
                t.word(c, sqlite3_column_int64(h, c));
                break;
            }
        }
        t.endRow();
    }
    return t;
}

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    // abort() need not flush stdio buffers, so the results printed so far are pushed out first.
    std::fflush(stdout);
    std::abort();
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    if (values.size() < 3) {
        double sum = 0;
        for (double v : values)
            sum += v;
        return sum / static_cast<double>(values.size());
    }
    // Partial sorting is enough, as only the middle places matter. For {4, 1, 3, 2} the first pass
    // puts 3 at index 2 and the second puts 2 at index 1, giving 2.5.
    const auto center = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), center, values.end());
    if (values.size() % 2 == 1)
        return *center;
    // Copied before the second pass, which may move the elements again.
    const double upper = *center;
    const auto below = center - 1;
    std::nth_element(values.begin(), below, values.end());
    return (upper + *below) / 2;
}

// Keeps only times from the largest iteration count seen: calls with 1, 100, 100 and 100
// iterations leave three entries, the first having been dropped when 100 came.
void FloorRuns::add(const benchmark::State& state, double wallPerIteration, double cpuPerIteration) {
    const benchmark::IterationCount n = state.iterations();
    if (n < m_iterations)
        return;
    if (n > m_iterations) {
        m_iterations = n;
        m_wall.clear();
        m_cpu.clear();
    }
    m_wall.push_back(wallPerIteration);
    m_cpu.push_back(cpuPerIteration);
}

void FloorRuns::ratios(benchmark::State& state, double wallPerIteration, double cpuPerIteration,
                       const char* wallName, const char* cpuName) const {
    // A median of 0 means no floor time is known, so the counter is left unset and no division by
    // zero happens.
    if (wall() > 0)
        state.counters[wallName] = wallPerIteration / wall();
    if (cpu() > 0)
        state.counters[cpuName] = cpuPerIteration / cpu();
}

namespace {

// The parts of a paired ratio ride along as counters, so that Google Benchmark takes their medians and means
// with the rest; the reporter divides them and leaves them out of what it prints.
const std::string CodePart = "#code";
const std::string FloorPart = "#floor";

// Filled by pairedRatio and read by the reporter, which needs the names to find each pair of
// parts.
std::set<std::string>& pairedNames() {
    static std::set<std::string> names;
    return names;
}

// Each benchmark's reported repetitions: "real_ms" and every counter, by function name and arguments.
std::map<std::string, std::map<std::string, std::vector<double>>>& reported() {
    static std::map<std::string, std::map<std::string, std::vector<double>>> runs;
    return runs;
}

// Leaves out the other parts of the run's name, such as repetitions or minimum time, so a look-up
// uses the function name and arguments alone, as in "BM_Read/1000".
std::string keyOf(const benchmark::BenchmarkReporter::Run& run) {
    return run.run_name.args.empty() ? run.run_name.function_name
                                     : run.run_name.function_name + "/" + run.run_name.args;
}

// Console output that also remembers each repetition and corrects the paired ratios in the median
// and mean rows.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    // Colour only for a terminal, so that output sent to a file or pipe carries no escape codes.
    MedianReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        // The runs come in as const, so the counters are changed in a copy that is then printed.
        std::vector<Run> shown = runs;
        for (Run& run : shown) {
            // Failed runs and aggregate rows are not kept. The time is in seconds for the whole
            // run: 0.5 s over 100 iterations is kept as 5 ms.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
                auto& kept = reported()[keyOf(run)];
                kept["real_ms"].push_back(run.real_accumulated_time / static_cast<double>(run.iterations) *
                                          1000);
                for (const auto& [name, counter] : run.counters)
                    kept[name].push_back(counter.value);
            }
            const bool central = run.run_type == Run::RT_Aggregate &&
                                 (run.aggregate_name == "median" || run.aggregate_name == "mean");
            for (const std::string& name : pairedNames()) {
                const auto code = run.counters.find(name + CodePart);
                const auto floor = run.counters.find(name + FloorPart);
                if (code == run.counters.end() || floor == run.counters.end())
                    continue;
                // The aggregate of a ratio is not the ratio of the aggregates: code times 4, 6, 9
                // over floors 2, 2, 6 give ratios 2, 3, 1.5 with median 2, while the medians give
                // 6 / 2 = 3, which is what gets printed.
                if (central && floor->second.value > 0)
                    run.counters[name] = code->second.value / floor->second.value;
                // Erased only after the division, since both iterators point at these entries.
                run.counters.erase(name + CodePart);
                run.counters.erase(name + FloorPart);
            }
        }
        ConsoleReporter::ReportRuns(shown);
    }
};

} // namespace

// With a floor of 0 no ratio is set for this repetition, but both parts are still recorded and
// count in the medians.
void pairedRatio(benchmark::State& state, const char* name, double code, double floor) {
    pairedNames().insert(name);
    if (floor > 0)
        state.counters[name] = code / floor;
    state.counters[name + CodePart] = code;
    state.counters[name + FloorPart] = floor;
}

// The benchmark name must have the form keyOf builds; an unknown benchmark or counter gives 0.
double reportedMedian(const std::string& benchmark, const std::string& counter) {
    const auto runs = reported().find(benchmark);
    if (runs == reported().end())
        return 0;
    const auto values = runs->second.find(counter);
    return values == runs->second.end() ? 0 : median(values->second);
}

void runSpecified() {
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

// Initialize takes its own flags out of argc and argv before prepare runs, and prepare ends before
// the first benchmark starts.
int runBenchmarks(int argc, char** argv, const std::function<void()>& prepare) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (prepare)
        prepare();
    runSpecified();
    benchmark::Shutdown();
    return 0;
}

int runWindowBenchmarks(int argc, char** argv, const std::function<void()>& prepare) {
    // Set before the application object is made, because Qt picks its platform plugin while
    // constructing it. A variable set to an empty value counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (prepare)
        prepare();
    runSpecified();
    benchmark::Shutdown();
    return 0;
}

} // namespace ravel::bench
