// The second version of the cost-category report over 200,000 operations of the costing business (the
// archive seed's mix over three years: about 80,000 of them finance operations and offsets, the rest ware,
// opening and empty ones) and 500 categories of variant 3 (100 on the top level, 400 below them) with
// 2,000 value rows: conditions on counterparties, accounts, comment substrings, kinds and "<>"
// distributions.
//
// BM_CRepDirect: the floor, in this process: the same operations read straight from SQLite by the one
//   streamed SELECT of their kept rows by (id_business, DateCreate) the provider runs, each put into its
//   category by the report's own classifier (CostClassifier, its categories and conditions read), summed
//   by category and by branch, on a connection opened as the server's sessions open theirs (SQLite's own
//   2 MB page cache, not the seed's 256 MB one); no tree rows, session, encoding or socket.
// BM_CRep: "dsCRep" with "@V" 2 and "@id_X" -1 for the three years on a logged-in connection over loopback,
//   end to end to the decoded rows (request, the categories read, every operation classified, the tree
//   sums, encoding, transfer, decoding). Checked once: every category's sums, and the rate differences'
//   and unclassified operations' rows, equal the floor's, or the program aborts. Each iteration also reads the floor, untimed, right after the report: "x_floor" is the
//   report's time over the floor's in those same iterations (target: within 2x), "x_floor_cpu" the same
//   of processor time (the server's thread too), so that a load that comes and goes weighs on both alike.
// What bounds the report: the SELECT its floor runs too (SQLite and its page reads) is four fifths of the
// server's time, the classification a sixth; the client decodes 500 rows.
#include "bench/ArcSeed.h"
#include "bench/BenchSupport.h"
#include "common/Names.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/costing/CostClassifier.h"
#include "tests/support/TestServer.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

using namespace ravel;

namespace {

constexpr int Operations = 200000;
constexpr qint64 Business = names::id::CostingBusiness;
constexpr int Variant = 3;
constexpr int TopCategories = 100;
constexpr int SubCategories = 400;
constexpr int ValuesPerCategory = 4;

// The id the report gives its row of rate differences.
constexpr qint64 RateDifferenceRow = -11;

const qint64 From = DateTime::fromDate(2021, 1, 1).ms;
const qint64 To = DateTime::fromDate(2023, 12, 31).dayEnd().ms;

// A category's own condition by its number: a counterparty, an account, a substring of the comments
// ("Операция 1234…"), a kind, or every operation but one formal distribution's (last in order).
QString crepCondition(int n, qint64 ca, qint64 acc) {
    switch (n % 5) {
    case 0:
        return QStringLiteral("F_id_ContrAgent = '%1'").arg(ca + (n * 7) % 500);
    case 1:
        return QStringLiteral("id_Acc = %1").arg(acc + n % 20);
    case 2:
        return QStringLiteral("ExtStr = 'операция %1'").arg(1000 + n * 13);
    case 3:
        return QStringLiteral("F_OperVid = '4', ExtStr = '%1'").arg(n % 10);
    default:
        return QStringLiteral("id_FormalDistrib = -1, OrdNum = %1").arg(100000 + n);
    }
}

QByteArray fillCategories(server::Database& db) {
    bench::ArcSeed::fill(db, Business, Operations);
    const qint64 ca = db.scalar("SELECT MIN(id_ContrAgent) FROM CA_ContrAgent WHERE Name LIKE 'Контрагент %' "
                                "AND id_business = 24")
                          .toInt();
    const qint64 acc =
        db.scalar("SELECT MIN(id_Acc) FROM Acc_Acc WHERE Name LIKE 'Счет %' AND id_business = 24").toInt();
    db.exec("BEGIN");
    QVector<qint64> tops;
    for (int i = 0; i < TopCategories + SubCategories; ++i) {
        const bool top = i < TopCategories;
        db.execute(QStringLiteral("INSERT INTO CustRep_Cat (id_Rep, Name, PID, OrdNum, isCat, APlan_m4) "
                                  "VALUES (?, ?, ?, ?, 1, ?)"),
                   {Variant, QStringLiteral("Раздел %1").arg(i),
                    top ? Value() : Value(tops[i % TopCategories]), i,
                    qint64(10000) * (i % 7 == 0 ? 0 : 1000 + i)});
        const qint64 id = db.lastInsertId();
        if (top)
            tops.append(id);
        db.execute(
            QStringLiteral("UPDATE CustRep_Cat SET %1 WHERE id_Cat = ?").arg(crepCondition(i, ca, acc)),
            {id});
        for (int v = 0; v < ValuesPerCategory; ++v) {
            const int k = i * ValuesPerCategory + v;
            if (k % 3 == 0)
                db.execute("INSERT INTO CustRep_Flt (id_Cat, ExtStr) VALUES (?, ?)",
                           {id, QStringLiteral("ция %1").arg(20000 + k * 37)});
            else if (k % 3 == 1)
                db.execute("INSERT INTO CustRep_Flt (id_Cat, F_id_ContrAgent) VALUES (?, ?)",
                           {id, QString::number(ca + (k * 11) % 500)});
            else
                db.execute("INSERT INTO CustRep_Flt (id_Cat, F_OperVid, ExtStr) VALUES (?, '2', ?)",
                           {id, QStringLiteral("%1").arg(k % 97)});
        }
    }
    db.exec("COMMIT");
    db.exec("ANALYZE");
    return QByteArray::number(TopCategories + SubCategories);
}

struct CRepFixture {
    CRepFixture() {
        bench::ArcSeed::seedCachedFile(
            db, server.dbPath(), QStringLiteral("crepseed-%1").arg(Operations),
            {QStringLiteral("bench/bench_crep.cpp"), QStringLiteral("bench/ArcSeed.cpp")},
            QStringLiteral("%1 operations").arg(Operations), fillCategories);
        // The floor reads on a connection set up as the server's sessions are, not with the seed's cache.
        db.close();
        db.open(server.dbPath());
        bench::logIn(server, conn);
    }
    test::TestServer server;
    server::Database db;
    SocketConnection conn{names::MainObject};
};

CRepFixture& fixture() {
    static std::unique_ptr<CRepFixture> f = std::make_unique<CRepFixture>();
    return *f;
}

// What the report sums: each category's incoming and outgoing sums over its branch, the rate differences'
// and the operations of no category.
struct CRepFloor {
    std::map<qint64, std::pair<double, double>> categories; // by id_Cat
    std::pair<double, double> rate{0, 0};
    std::pair<double, double> none{0, 0};
    qint64 operations = 0;
};
// The operations as the provider reads them, straight from the file, each put into its category by the
// report's own classifier (the one streamed SELECT of their kept rows, the categories and their
// conditions read), summed by category and then by branch, children into their parents.
CRepFloor readDirect(server::Database& db) {
    server::CostClassifier cc(db, Variant);
    const QVector<server::CostClassifier::Category>& cats = cc.categories();
    std::vector<std::pair<double, double>> sums(static_cast<size_t>(cats.size()), {0.0, 0.0});
    CRepFloor out;
    cc.classify(From, To, false, [&](const server::CostClassifier::Operation& op, int cat) {
        ++out.operations;
        std::pair<double, double>& s = cat >= 0 ? sums[static_cast<size_t>(cat)]
                                                : (cat == server::CostClassifier::RateDifference ? out.rate
                                                                                                 : out.none);
        (op.incoming ? s.first : s.second) += op.sum;
    });
    for (qsizetype i = cats.size() - 1; i >= 0; --i) {
        const int up = cats[i].parentIndex;
        if (up >= 0) {
            sums[static_cast<size_t>(up)].first += sums[static_cast<size_t>(i)].first;
            sums[static_cast<size_t>(up)].second += sums[static_cast<size_t>(i)].second;
        }
    }
    for (qsizetype i = 0; i < cats.size(); ++i)
        out.categories[cats[i].id] = sums[static_cast<size_t>(i)];
    return out;
}

void BM_CRepDirect(benchmark::State& state) {
    CRepFixture& f = fixture();
    CRepFloor r;
    for (auto _ : state)
        r = readDirect(f.db);
    state.counters["operations"] = static_cast<double>(r.operations);
}

// The report's rows as the client decodes them: their number, each category's sums and the summary rows'.
struct CRepAnswer {
    qsizetype rows = 0;
    CRepFloor sums;
};

CRepAnswer readReport(SocketConnection& conn) {
    ClientDataSet ds;
    ds.setProvider(&conn, names::provider::dsCRep);
    ds.setParam("@DateFrom", Value(DateTime{From}));
    ds.setParam("@DateTo", Value(DateTime{To}));
    ds.setParam("@id_Rep", Value(Variant));
    ds.setParam("@id_X", Value(-1));
    ds.setParam("@V", Value(2));
    ds.open();
    CRepAnswer a;
    a.rows = ds.recordCount();
    const int xxx = ds.fieldIndex("XXX");
    const int cat = ds.fieldIndex("id_Cat");
    const int in = ds.fieldIndex("S_IN");
    const int out = ds.fieldIndex("S_OUT");
    for (int r = 0; r < ds.visibleRowCount(); ++r) {
        const std::pair<double, double> s{ds.valueAt(r, in).toDouble(), ds.valueAt(r, out).toDouble()};
        const qint64 kind = ds.valueAt(r, xxx).toInt();
        if (kind == 0)
            a.sums.categories[ds.valueAt(r, cat).toInt()] = s;
        else if (kind == 2 && ds.valueAt(r, cat).toInt() == RateDifferenceRow)
            a.sums.rate = s;
        else if (kind == 2)
            a.sums.none = s;
    }
    return a;
}

bool near(std::pair<double, double> a, std::pair<double, double> b) {
    const auto close = [](double x, double y) { return std::abs(x - y) <= 0.01 + 1e-9 * std::abs(y); };
    return close(a.first, b.first) && close(a.second, b.second);
}

// Every category's sums, and the summary rows', are the floor's.
void mustMatch(const CRepFloor& report, const CRepFloor& floor) {
    bool same = report.categories.size() == floor.categories.size() &&
                floor.categories.size() == static_cast<size_t>(TopCategories + SubCategories);
    for (const auto& [id, s] : floor.categories) {
        const auto it = report.categories.find(id);
        if (it == report.categories.end() || !near(it->second, s)) {
            std::fprintf(stderr, "category %lld: the floor sums %.4f / %.4f, the report %s\n",
                         static_cast<long long>(id), s.first, s.second,
                         it == report.categories.end() ? "has no row"
                                                       : qPrintable(QStringLiteral("%1 / %2")
                                                                        .arg(it->second.first, 0, 'f', 4)
                                                                        .arg(it->second.second, 0, 'f', 4)));
            same = false;
            break;
        }
    }
    if (!same || !near(report.rate, floor.rate) || !near(report.none, floor.none)) {
        std::fprintf(stderr, "dsCRep's sums are not the floor's (rate %.4f / %.4f against %.4f / %.4f, none "
                             "%.4f / %.4f against %.4f / %.4f)\n",
                     report.rate.first, report.rate.second, floor.rate.first, floor.rate.second,
                     report.none.first, report.none.second, floor.none.first, floor.none.second);
        std::abort();
    }
}

// Each iteration also reads the floor, untimed, so that the ratio compares the two under the same load.
void BM_CRep(benchmark::State& state) {
    CRepFixture& f = fixture();
    mustMatch(readReport(f.conn).sums, readDirect(f.db));
    double reportWall = 0, reportCpu = 0, floorWall = 0, floorCpu = 0;
    const auto timed = [](double& wall, double& cpu, const std::function<void()>& run) {
        const bench::Clock clock;
        run();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - clock.wall).count();
        cpu += bench::Clock::processSeconds() - clock.cpu;
    };
    CRepAnswer answer;
    for (auto _ : state) {
        timed(reportWall, reportCpu, [&] { answer = readReport(f.conn); });
        state.PauseTiming();
        timed(floorWall, floorCpu, [&] { benchmark::DoNotOptimize(readDirect(f.db).operations); });
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(answer.rows);
    bench::pairedRatio(state, "x_floor", reportWall, floorWall);
    bench::pairedRatio(state, "x_floor_cpu", reportCpu, floorCpu);
}

BENCHMARK(BM_CRepDirect)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CRep)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
