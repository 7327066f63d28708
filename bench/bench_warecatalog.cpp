// The ware list of a category with 100,000 wares and the ware finder over 1,000,000 wares.
//
// BM_WareListOverLoopback: one "dsGoods" open of the big category on a logged-in connection: the family's
//   statement (with each ware's average cost from the postings), conversion to wire values (the row version
//   as bytes), encoding, loopback transfer and decoding into a DataPacket.
// BM_WareListDirectSqlite, its baseline: the same statement with the same bindings in this process and the
//   same conversions into the rows as a client holds them (PlainTable: typed columns, texts once per
//   distinct value); no session, encoding or socket.
// BM_FinderOverLoopback / BM_FinderDirectSqlite: the same pair for "dsFindGoods" (a piece of the name that
//   one ware in a thousand holds).
// Each baseline is checked once against the provider's rows (the program aborts when they differ), so a
// ratio is the cost of the server and the network and nothing else.
#include "bench/BenchSupport.h"
#include "bench/SeededServer.h"
#include "common/Names.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/main/service/SqlProvider.h"
#include "tests/support/TestServer.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

using namespace ravel;

namespace {

constexpr qint64 Business = 1;
constexpr qint64 BigCategory = 900;
constexpr int WaresInBigCategory = 100000;
constexpr int WaresInBusiness = 1000000;
constexpr int OtherCategories = 90;
constexpr int FoundWares = WaresInBusiness / 977; // "серия 976": one ware in 977

const char* const VisibleBusinesses = "(SELECT id_business FROM v_UserBsn WHERE id_User = :session_user)";

// The statements the family runs for these parameters; the baselines check that they still match.
QString listSql() {
    return QStringLiteral(
               "SELECT g.id_Goods, g.id_Ctg_Goods, g.Name, g.ShortName, g.BarCode, "
               "(SELECT CASE WHEN TOTAL(p.Qty) > 1e-9 THEN TOTAL(p.SummBsn_m4) / TOTAL(p.Qty) / 10000.0 END "
               "FROM v_PostWare p WHERE p.id_Goods = g.id_Goods), g.Disabled, "
               "g.ver, g.ID_Main FROM PL_Goods g WHERE g.id_Ctg_Goods = :id_Ctg_Goods "
               "AND (:id_business IS NULL OR g.id_business = :id_business) AND g.id_business IN ") +
           QLatin1String(VisibleBusinesses) +
           QStringLiteral(" AND (:Disabled = 1 OR g.Disabled = 0) ORDER BY g.NameKey, g.id_Goods");
}

QString findSql() {
    return QStringLiteral("SELECT g.id_Goods, g.Name, g.ShortName, g.BarCode, c.Name FROM PL_Goods g "
                          "LEFT JOIN PL_ctg_Goods c ON c.id_Ctg_Goods = g.id_Ctg_Goods "
                          "WHERE g.id_business = :id_business AND g.id_business IN ") +
           QLatin1String(VisibleBusinesses) +
           QStringLiteral(" AND (:id_Ctg IS NULL OR g.id_Ctg_Goods = :id_Ctg) "
                          "AND instr(g.NameKey, fold(:Name)) > 0 ORDER BY g.NameKey, g.id_Goods");
}

using Fixture = bench::SeededServer;

Fixture& fixture() {
    static Fixture f([](server::Database& db) {
        server::Statement ctg = db.prepare("INSERT INTO PL_ctg_Goods (id_Ctg_Goods, id_business, Name, "
                                           "NameKey, ID_Main) VALUES (?, 1, ?, ?, ?)");
        for (int c = 0; c <= OtherCategories; ++c) {
            const qint64 id = BigCategory + c;
            const QString name = QStringLiteral("Категория %1").arg(id);
            bench::insertRow(ctg, {Value(id), Value(name), Value(name.toUpper()), Value(id)});
        }
        server::Statement ins =
            db.prepare("INSERT INTO PL_Goods (id_business, id_Ctg_Goods, Name, NameKey, "
                       "ShortName, BarCode, id_Measure, ID_Main) VALUES (1, ?, ?, ?, ?, ?, 1, 1)");
        for (int w = 0; w < WaresInBusiness; ++w) {
            const qint64 category =
                w < WaresInBigCategory ? BigCategory : BigCategory + 1 + (w % OtherCategories);
            const QString name = QStringLiteral("Товар номер %1 серия %2").arg(w).arg(w % 977);
            bench::insertRow(ins,
                             {Value(category), Value(name), Value(name.toUpper()),
                              Value(QStringLiteral("Т%1").arg(w)), Value(QStringLiteral("BC%1").arg(w))});
        }
    });
    return f;
}

const QVector<FieldDef>& listFields() {
    static const QVector<FieldDef> f = server::fieldDefs({{"id_Goods", FieldType::AutoInc},
                                                          {"id_Ctg_Goods", FieldType::Integer},
                                                          {"Name", FieldType::String, 255},
                                                          {"ShortName", FieldType::String, 100},
                                                          {"BarCode", FieldType::String, 20},
                                                          {"Price", FieldType::Float},
                                                          {"Disabled", FieldType::Boolean},
                                                          {"LastUpdated", FieldType::Bytes, 8},
                                                          {"ID_Main", FieldType::Integer}});
    return f;
}

const QVector<FieldDef>& findFields() {
    static const QVector<FieldDef> f = server::fieldDefs({{"ID", FieldType::AutoInc},
                                                          {"Name", FieldType::String, 255},
                                                          {"ShortName", FieldType::String, 100},
                                                          {"BarCode", FieldType::String, 20},
                                                          {"CatName", FieldType::String, 255}});
    return f;
}

constexpr int ListVersionColumn = 7;

// The rows as a client holds them (PlainTable), each cell converted as the provider sends it; verColumn:
// the column sent as the row version's bytes, -1 for none.
bench::PlainTable readDirect(server::Database& db, const QString& sql, const QVector<FieldDef>& fields,
                             const Params& params, qsizetype expected, int verColumn = -1) {
    server::Statement st = db.prepare(sql);
    for (const Param& p : params) {
        const QString name = QLatin1Char(':') + p.name.mid(1);
        if (st.parameterIndex(name) > 0)
            st.bind(name, p.value);
    }
    st.bind(":session_user", Value(server::DemoSeed::AdminUserId));
    return bench::readPlain(st, fields, expected, verColumn);
}

// Both sides of a pair must give the same rows: a ratio to other work proves nothing.
void mustMatch(bool same, const char* provider) {
    if (!same) {
        std::fprintf(stderr, "the baseline no longer reads what %s sends\n", provider);
        std::abort();
    }
}

Params listParams() {
    return {
        {"@id_Ctg_Goods", Value(BigCategory)}, {"@id_business", Value(Business)}, {"@Disabled", Value(true)}};
}

Params findParams() {
    // A piece that matches one ware in a thousand, in another case than stored.
    return {{"@id_business", Value(Business)},
            {"@id_Ctg", Value()},
            {"@Name", Value(QStringLiteral("серия 976"))}};
}

DataPacket served(QLatin1StringView provider, Params params) {
    return fixture().conn.openProvider(provider, params);
}

void BM_WareListOverLoopback(benchmark::State& state) {
    for (auto _ : state) {
        DataPacket packet = served(names::provider::dsGoods, listParams());
        if (packet.rows.size() != WaresInBigCategory)
            bench::fail("wrong row count");
        benchmark::DoNotOptimize(packet);
    }
    state.SetItemsProcessed(state.iterations() * WaresInBigCategory);
}
BENCHMARK(BM_WareListOverLoopback)->Unit(benchmark::kMillisecond);

void BM_WareListDirectSqlite(benchmark::State& state) {
    server::Database db;
    db.open(fixture().server.dbPath());
    mustMatch(readDirect(db, listSql(), listFields(), listParams(), WaresInBigCategory, ListVersionColumn)
                  .sameAs(served(names::provider::dsGoods, listParams()).rows),
              "dsGoods");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            readDirect(db, listSql(), listFields(), listParams(), WaresInBigCategory, ListVersionColumn)
                .rowCount());
    state.SetItemsProcessed(state.iterations() * WaresInBigCategory);
}
BENCHMARK(BM_WareListDirectSqlite)->Unit(benchmark::kMillisecond);

void BM_FinderOverLoopback(benchmark::State& state) {
    for (auto _ : state) {
        DataPacket packet = served(names::provider::dsFindGoods, findParams());
        if (packet.rows.isEmpty())
            bench::fail("nothing found");
        benchmark::DoNotOptimize(packet);
    }
}
BENCHMARK(BM_FinderOverLoopback)->Unit(benchmark::kMillisecond);

void BM_FinderDirectSqlite(benchmark::State& state) {
    server::Database db;
    db.open(fixture().server.dbPath());
    mustMatch(readDirect(db, findSql(), findFields(), findParams(), FoundWares)
                  .sameAs(served(names::provider::dsFindGoods, findParams()).rows),
              "dsFindGoods");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            readDirect(db, findSql(), findFields(), findParams(), FoundWares).rowCount());
}
BENCHMARK(BM_FinderDirectSqlite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, [] { fixture(); });
}
