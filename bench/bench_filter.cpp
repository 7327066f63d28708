// The filter server's search at 1,000,000 operations of one business (ArcSeed's mix, about 1.7 archive rows
// per operation), for three conditions a person sets: a month of dates, a counterparty whose name contains
// a text, a sum of at least an amount.
//
// BM_FilterFloor/<condition>: the floor. The archive rows the condition selects, read by a query written by
//   hand over v_ArcRow with the index a person would use (the business and dates; the counterparties whose
//   folded name contains the text, as a list of keys; the operations the sum's index holds in the bound,
//   their rows read by operation), the user's visibility and the archive's order, every cell converted as a
//   provider sends it into PlainTable's vectors, in this process.
// BM_FilterSearch/<condition>: "dsGetData2" on a logged-in connection to the filter object with the text the
//   client's builder writes: the parser, the statement, conversion, encoding, loopback transfer and decoding
//   into a DataPacket. Checked once against the floor cell by cell. "x_floor" is the ratio to the floor of
//   the same condition (target: within 1.5x, and under a second); "x_floor_cpu" the same of processor time.
#include "bench/ArcSeed.h"
#include "bench/BenchSupport.h"
#include "common/Names.h"
#include "platform/data/DataPacket.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/Statement.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/service/SqlProvider.h"
#include "tests/support/TestServer.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>

using namespace ravel;

namespace {

constexpr qint64 Business = server::DemoSeed::TradeBusinessId;
constexpr int Operations = 1000000;

struct Condition {
    const char* name;
    QString text;  // the task query's WHERE line, as the builder writes it
    QString joins; // its LEFT JOIN lines
    QString floor; // the hand-written condition over v_ArcRow a
    QVector<Value> floorValues;
    QString business; // the floor's business column: "+a.id_business" where another index serves
};

const QString Crlf = QStringLiteral("\r\n");

const QVector<Condition>& conditions() {
    static const QVector<Condition> all = {
        {"date_range",
         QStringLiteral("T1.DateCreate BETWEEN '2022.03.01' AND '2022.03.31 23:59:59'"),
         QString(),
         QStringLiteral("a.DateCreate >= ? AND a.DateCreate < ?"),
         {Value(DateTime::fromDate(2022, 3, 1).ms), Value(DateTime::fromDate(2022, 4, 1).ms)},
         QStringLiteral("a.id_business")},
        {"counterparty_name_contains",
         QStringLiteral("ISNULL(T9.Name,'') LIKE '%нт 12%'"),
         QStringLiteral("LEFT JOIN fv_CA T9 (NOLOCK) ON T1.id_ContrAgent = T9.id_ContrAgent") + Crlf,
         QStringLiteral(
             "a.id_ContrAgent IN (SELECT +c.id_ContrAgent FROM CA_ContrAgent c WHERE c.id_business = ? "
             "AND instr(c.NameKey, ?) > 0)"),
         {Value(Business), Value(QStringLiteral("НТ 12"))},
         QStringLiteral("+a.id_business")},
        {"sum_at_least",
         QStringLiteral("T1.SummOper>=4500"),
         QString(),
         QStringLiteral(
             "a.id_Oper IN (SELECT k.id_Oper FROM op_ArcLine k WHERE k.SummOper_m4 / 10000.0 >= ?) "
             "AND +a.SummOper >= ?"),
         {Value(qint64(4500)), Value(qint64(4500))},
         QStringLiteral("+a.id_business")},
    };
    return all;
}

QString taskText(const Condition& c) {
    return QStringLiteral("SELECT  T1.ID_Oper FROM ") + Crlf + QStringLiteral("fv_Oper T1 (NOLOCK)") + Crlf +
           c.joins + QStringLiteral("WHERE") + Crlf + c.text + Crlf;
}

QString floorSql(const Condition& c) {
    return QStringLiteral("SELECT ") + server::ArcRowShape::columns(QStringLiteral("a")) +
           QStringLiteral(" FROM v_ArcRow a WHERE ") + c.business +
           QStringLiteral(" = ? AND a.id_Arc IS NULL AND ") + c.floor + QStringLiteral(" AND ") +
           server::ArcRowShape::visibleTo(QStringLiteral("a"), QStringLiteral(":u")) +
           QStringLiteral(" ORDER BY a.DateCreate, a.id_Oper, a.is_Mirr, a.id_OperWare");
}

const QVector<FieldDef>& archiveFields() {
    static const QVector<FieldDef> fields = server::fieldDefs(server::ArcRowShape::fields());
    return fields;
}

struct Fixture {
    Fixture() {
        bench::ArcSeed::seedFile(db, server.dbPath(), Business, Operations);
        bench::logIn(server, conn);
    }

    test::TestServer server;
    server::Database db;
    SocketConnection conn{names::FilterObject};
    std::map<QString, bench::FloorRuns> floors; // by condition
    QHash<QString, qint64> rows;
};

Fixture& fixture() {
    static std::unique_ptr<Fixture> f = std::make_unique<Fixture>();
    return *f;
}

using bench::Clock;

bench::PlainTable readFloor(Fixture& f, const Condition& c, qsizetype expected) {
    server::Statement st = f.db.prepare(floorSql(c));
    Row values{Value(Business)};
    values += c.floorValues;
    for (int i = 0; i < values.size(); ++i)
        st.bind(i + 1, values[i]);
    st.bind(":u", Value(server::DemoSeed::AdminUserId));
    return bench::readPlain(st, archiveFields(), expected);
}

DataPacket search(Fixture& f, const Condition& c) {
    Params params;
    setParam(params, "@id_business", Value(Business));
    setParam(params, "@id_user", Value(server::DemoSeed::AdminUserId));
    setParam(params, "@SQLText0", Value(taskText(c)));
    setParam(params, "@FltExtPatam0", Value());
    return f.conn.openProvider(names::provider::dsGetData2, params);
}

void BM_FilterFloor(benchmark::State& state, int which) {
    Fixture& f = fixture();
    const Condition& c = conditions()[which];
    const Clock clock;
    qint64 n = 0;
    for (auto _ : state) {
        const bench::PlainTable t = readFloor(f, c, f.rows.value(QLatin1String(c.name), 1024));
        n = t.rowCount();
        benchmark::DoNotOptimize(n);
    }
    f.rows[QLatin1String(c.name)] = n;
    f.floors[QLatin1String(c.name)].add(state, clock);
    state.counters["rows"] = static_cast<double>(n);
}

void BM_FilterSearch(benchmark::State& state, int which) {
    Fixture& f = fixture();
    const Condition& c = conditions()[which];
    const QString name = QLatin1String(c.name);
    {
        const DataPacket packet = search(f, c);
        const bench::PlainTable floor = readFloor(f, c, f.rows.value(name, 1024));
        if (floor.rowCount() == 0 || !floor.sameAs(packet.rows)) {
            bench::fail("the search does not give the floor's rows");
            return;
        }
    }
    const Clock clock;
    qint64 n = 0;
    for (auto _ : state) {
        const DataPacket packet = search(f, c);
        n = packet.rows.size();
        benchmark::DoNotOptimize(n);
    }
    f.floors[name].ratios(state, clock);
    state.counters["rows"] = static_cast<double>(n);
}

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] {
        // Each condition runs its floor first: the ratio needs it.
        for (int i = 0; i < conditions().size(); ++i) {
            const std::string name = conditions()[i].name;
            benchmark::RegisterBenchmark(("BM_FilterFloor/" + name).c_str(), BM_FilterFloor, i)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
            benchmark::RegisterBenchmark(("BM_FilterSearch/" + name).c_str(), BM_FilterSearch, i)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
        }
    });
}
