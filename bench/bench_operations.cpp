// Operation rows and postings over 200,000 operations (every other one a ware operation of two lines, two in
// three incoming, so stock stays positive); every fourth operation has two extra values.
//
// BM_BufferOverLoopback: one "dsOPBuff" open of a buffer of 100 operations (150 archive rows) on a logged-in
//   connection: request, the provider's statement over the row views, conversion to wire values, encoding,
//   loopback transfer and decoding into a DataPacket.
// BM_BufferDirect, its baseline: the same statement with the same bindings run in this process and every
//   cell converted to the same wire value into the rows as a client holds them (PlainTable: typed columns,
//   texts once per distinct value); no session, encoding or socket. The rows are checked once against the
//   provider's, or the program aborts, so the ratio is the cost of the server and the network.
// BM_StockOfAWare: WareFamily::stockOf for one ware in one warehouse (amount and value over the postings
//   view up to now, the price from them), in this process.
// BM_StockDirect, its baseline: the same two totals, the same lines and conditions, written straight over
//   the operation and line tables instead of the postings views (one pass over the ware's lines), with the
//   same price rule; checked once against stockOf (or the program aborts), so the ratio is the cost of the
//   views.
#include "bench/BenchSupport.h"
#include "bench/SeededServer.h"
#include "common/Names.h"
#include "platform/data/DataPacket.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/main/catalogs/WareFamily.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/service/SqlProvider.h"
#include "tests/support/TestServer.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

using namespace ravel;

namespace {

constexpr int Operations = 200000;
constexpr int BufferSize = 100;
constexpr qint64 Buffer = 1;
constexpr int BufferRows = 150; // its archive rows: a ware operation has two

using Fixture = bench::SeededServer;

Fixture& fixture() {
    static Fixture f(
        [](server::Database& db) {
            server::Statement op = db.prepare(
                "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, "
                "Id_CurrencyOper, PriceOper_m4, RateOper, RateMain, Id_CurrencyInv, RateInv, id_Acc, "
                "id_Warehouse, id_Repr, id_ContrAgent, Koeff) VALUES (?, 1, ?, ?, ?, 1, ?, 1, 1, 1, 1, ?, ?, 1, 1, 0)");
            server::Statement line = db.prepare("INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, "
                                                "AmountOper, AmountOperBaseMS, PriceOper_m4, "
                                                "PriceInv_m4) VALUES (?, ?, 1, 2, 2, 1000000, 600000)");
            const qint64 start = DateTime::fromDate(2020, 1, 1).ms;
            for (int i = 1; i <= Operations; ++i) {
                const bool ware = i % 2 == 0;
                bench::insertRow(op, {Value(i), Value(ware ? 1 : 2), Value(i % 3 != 0),
                                      Value(start + qint64(i) * 60000),
                                      ware ? Value() : Value(qint64(1000000)), ware ? Value() : Value(2),
                                      ware ? Value(server::DemoSeed::MainWarehouseId) : Value()});
                if (ware)
                    for (qint64 g : {1, 2})
                        bench::insertRow(line, {Value(i), Value(g)});
            }
            // A numeric and a text extra value on every fourth operation.
            db.exec(
                "INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, DigVal) SELECT id_Oper, 1, 1, id_Oper "
                "FROM op_Oper2 WHERE id_Oper % 4 = 0; INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, "
                "StrVal) SELECT id_Oper, 2, 3, 'x' FROM op_Oper2 WHERE id_Oper % 4 = 0;");
            db.execute("INSERT INTO OP_Buff (id_Buff, id_User, Name) VALUES (?, 1, 'Б')", {Buffer});
            server::Statement item = db.prepare("INSERT INTO OP_BuffItem (id_Buff, id_Oper) VALUES (?, ?)");
            for (int i = 1; i <= BufferSize; ++i)
                bench::insertRow(item, {Value(Buffer), Value(i * 1999)});
        },
        Fixture::Statistics::None);
    return f;
}

// The statement and the fields of "dsOPBuff", as the family builds them.
QString bufferSql() {
    return QStringLiteral("SELECT ") + server::ArcRowShape::columns(QStringLiteral("a")) +
           QStringLiteral(
               ", bi.id_BuffItem, bi.id_Buff, bi.id_Oper FROM v_ArcRow a "
               "JOIN OP_BuffItem bi ON bi.id_Oper = a.id_Oper AND bi.is_Mirr = a.is_Mirr "
               "JOIN OP_Buff b ON b.id_Buff = bi.id_Buff AND b.id_User = :u "
               "WHERE bi.id_Buff = :b AND a.id_Oper IN (SELECT id_Oper FROM OP_BuffItem WHERE id_Buff = :b) "
               "AND ") +
           server::ArcRowShape::visibleTo(QStringLiteral("a"), QStringLiteral(":u")) +
           QStringLiteral(" ORDER BY a.DateCreate, a.id_Oper, a.is_Mirr, a.id_OperWare");
}

QVector<FieldDef> bufferFields() {
    QVector<server::SqlField> fields = server::ArcRowShape::fields();
    fields.append({QStringLiteral("id_BuffItem"), FieldType::AutoInc});
    fields.append({QStringLiteral("id_Buff"), FieldType::Integer});
    fields.append({QStringLiteral("id_Oper2"), FieldType::Integer});
    return server::fieldDefs(fields);
}

bench::PlainTable readBufferDirect(server::Database& db, const QString& sql,
                                   const QVector<FieldDef>& fields) {
    server::Statement st = db.prepare(sql);
    st.bind(":u", Value(server::DemoSeed::AdminUserId));
    st.bind(":b", Value(Buffer));
    return bench::readPlain(st, fields, BufferRows);
}

DataPacket openBuffer(SocketConnection& conn) {
    Params params;
    setParam(params, "@id_Buff", Value(Buffer));
    return conn.openProvider(names::provider::dsOPBuff, params);
}

void BM_BufferOverLoopback(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        DataPacket packet = openBuffer(f.conn);
        benchmark::DoNotOptimize(packet.rows.size());
        if (packet.rows.size() != BufferRows)
            bench::fail("wrong row count");
    }
}

void BM_BufferDirect(benchmark::State& state) {
    Fixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    const QString sql = bufferSql();
    const QVector<FieldDef> fields = bufferFields();
    const DataPacket served = openBuffer(f.conn);
    if (served.fields.size() != fields.size() || !readBufferDirect(db, sql, fields).sameAs(served.rows)) {
        std::fprintf(stderr, "the baseline no longer reads what dsOPBuff sends\n");
        std::abort();
    }
    for (auto _ : state) {
        const bench::PlainTable rows = readBufferDirect(db, sql, fields);
        benchmark::DoNotOptimize(rows.rowCount());
    }
}

qint64 stockMoment() {
    return DateTime::now().ms;
}

void BM_StockOfAWare(benchmark::State& state) {
    Fixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    for (auto _ : state) {
        const server::WareStock s =
            server::WareFamily::stockOf(db, 1, Value(server::DemoSeed::MainWarehouseId), 1, stockMoment());
        benchmark::DoNotOptimize(s.amount);
        benchmark::DoNotOptimize(s.price);
    }
}

// The postings of one ware in one warehouse without the views: a line moves its own warehouse (side 0,
// purchases and inner moves) and, for a transfer, its second warehouse the other way (side 1).
const char* const DirectLines =
    " FROM op_OperWare w JOIN op_Oper2 o ON o.id_Oper = w.id_Oper "
    "JOIN (SELECT 0 AS m, 1 AS sg UNION ALL SELECT 1, -1) side "
    "ON (side.m = 0 AND o.OperVid IN (1, 101) AND o.id_Warehouse = :wh) "
    "OR (side.m = 1 AND o.OperVid = 1 AND o.id_Warehouse_Ext = :wh) "
    "WHERE w.id_Goods = :g AND o.DateCreate <= :t AND o.Deleted = 0 AND o.HidedOper = 0";

const char* const DirectQty = "side.sg * (CASE WHEN o.OperTypeIn = 1 THEN 1 ELSE -1 END) * "
                              "COALESCE(w.AmountOperBaseMS, w.AmountOper * COALESCE(w.RealKoef, 1))";

const char* const DirectValue =
    "CAST(ROUND(side.sg * (CASE WHEN o.OperTypeIn = 1 THEN 1 ELSE -1 END) * COALESCE(w.AmountOper * "
    "w.PriceInv_m4 / 10000.0 * COALESCE(o.RateInv, 1) / COALESCE(NULLIF(o.RateMain, 0), 1), 0) * 10000) "
    "AS INTEGER)";

server::WareStock stockDirect(server::Database& db, qint64 moment) {
    auto bind = [moment](server::Statement& st) {
        st.bind(":g", Value(qint64(1)));
        st.bind(":wh", Value(server::DemoSeed::MainWarehouseId));
        st.bind(":t", Value(moment));
    };
    server::WareStock out;
    // The totals in one pass over the ware's lines: a line moves the warehouse as its own warehouse, as a
    // transfer's second one the other way, or both (nothing).
    const QString side =
        QStringLiteral("((CASE WHEN o.OperVid IN (1, 101) AND o.id_Warehouse = :wh THEN 1 ELSE 0 END) "
                       "- (CASE WHEN o.OperVid = 1 AND o.id_Warehouse_Ext = :wh THEN 1 ELSE 0 END))");
    server::Statement sum = db.prepare(
        QStringLiteral(
            "SELECT TOTAL(%1), TOTAL(%2) FROM op_OperWare w JOIN op_Oper2 o ON o.id_Oper = w.id_Oper "
            "WHERE w.id_Goods = :g AND o.DateCreate <= :t AND o.Deleted = 0 AND o.HidedOper = 0 AND "
            "((o.OperVid IN (1, 101) AND o.id_Warehouse = :wh) OR (o.OperVid = 1 AND "
            "o.id_Warehouse_Ext = :wh))")
            .arg(QString::fromLatin1(DirectQty).replace(QStringLiteral("side.sg"), side),
                 QString::fromLatin1(DirectValue).replace(QStringLiteral("side.sg"), side)));
    bind(sum);
    sum.step();
    out.amount = sum.columnDouble(0);
    if (out.amount > 1e-9) {
        out.price = sum.columnDouble(1) / out.amount / 10000.0;
        return out;
    }
    server::Statement last =
        db.prepare(QStringLiteral("SELECT %2, %1").arg(QLatin1String(DirectQty), QLatin1String(DirectValue)) +
                   QLatin1String(DirectLines) +
                   QStringLiteral(" AND %1 > 0 ORDER BY o.DateCreate DESC, w.id_OperWare DESC LIMIT 1")
                       .arg(QLatin1String(DirectQty)));
    bind(last);
    if (last.step() && last.columnDouble(1) > 1e-9)
        out.price = last.columnDouble(0) / last.columnDouble(1) / 10000.0;
    return out;
}

void BM_StockDirect(benchmark::State& state) {
    Fixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    const qint64 now = stockMoment();
    const server::WareStock viaView =
        server::WareFamily::stockOf(db, 1, Value(server::DemoSeed::MainWarehouseId), 1, now);
    const server::WareStock direct = stockDirect(db, now);
    if (viaView.amount != direct.amount || viaView.price.isNull() != direct.price.isNull() ||
        qAbs(viaView.price.toDouble() - direct.price.toDouble()) > 1e-9) {
        std::fprintf(stderr, "the baseline no longer sums what stockOf sums\n");
        std::abort();
    }
    for (auto _ : state) {
        const server::WareStock s = stockDirect(db, stockMoment());
        benchmark::DoNotOptimize(s.amount);
        benchmark::DoNotOptimize(s.price);
    }
}

} // namespace

BENCHMARK(BM_BufferOverLoopback)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BufferDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockOfAWare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockDirect)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
