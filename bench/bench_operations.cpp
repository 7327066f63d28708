// Operation rows and postings over 200,000 operations (every other one a ware operation of two lines, two in
// three incoming, so stock stays positive):
// a buffer of 100 operations opened over loopback beside the same rows read straight from the tables, and
// the stock of one ware beside a direct sum over its lines. Every fourth operation has two extra values.
#include "platform/data/DataPacket.h"
#include "platform/net/ServerObjects.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/DemoSeed.h"
#include "server/main/WareFamily.h"
#include "tests/support/TestServer.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace ravel;

namespace {

constexpr int Operations = 200000;
constexpr int BufferSize = 100;
constexpr qint64 Buffer = 1;

struct Fixture {
    Fixture() {
        server::Database db;
        db.open(server.dbPath());
        server::DemoSeed::seedCatalogs(db);
        db.exec("BEGIN");
        server::Statement op = db.prepare(
            "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, Id_CurrencyOper, "
            "PriceOper_m4, RateOper, RateMain, Id_CurrencyInv, RateInv, id_Acc, id_Warehouse, id_Repr, "
            "id_ContrAgent, Koeff) VALUES (?, 1, ?, ?, ?, 1, ?, 1, 1, 1, 1, ?, ?, 1, 1, 0)");
        server::Statement line = db.prepare("INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, "
                                            "AmountOper, AmountOperBaseMS, PriceOper_m4, "
                                            "PriceInv_m4) VALUES (?, ?, 1, 2, 2, 1000000, 600000)");
        const qint64 start = DateTime::fromDate(2020, 1, 1).ms;
        for (int i = 1; i <= Operations; ++i) {
            const bool ware = i % 2 == 0;
            op.bindAll({Value(i), Value(ware ? 1 : 2), Value(i % 3 != 0), Value(start + qint64(i) * 60000),
                        ware ? Value() : Value(qint64(1000000)), ware ? Value() : Value(2),
                        ware ? Value(server::DemoSeed::MainWarehouseId) : Value()});
            op.exec();
            op.reset();
            if (ware)
                for (qint64 g : {1, 2}) {
                    line.bindAll({Value(i), Value(g)});
                    line.exec();
                    line.reset();
                }
        }
        // A numeric and a text extra value on every fourth operation.
        db.exec(
            "INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, DigVal) SELECT id_Oper, 1, 1, id_Oper FROM "
            "op_Oper2 WHERE id_Oper % 4 = 0; INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, StrVal) "
            "SELECT id_Oper, 2, 3, 'x' FROM op_Oper2 WHERE id_Oper % 4 = 0;");
        db.execute("INSERT INTO OP_Buff (id_Buff, id_User, Name) VALUES (?, 1, 'Б')", {Buffer});
        server::Statement item = db.prepare("INSERT INTO OP_BuffItem (id_Buff, id_Oper) VALUES (?, ?)");
        for (int i = 1; i <= BufferSize; ++i) {
            item.bindAll({Value(Buffer), Value(i * 1999)});
            item.exec();
            item.reset();
        }
        db.exec("COMMIT");
        conn.setPort(server.port());
        server.configure(conn);
        conn.open();
        conn.call("DoLogin", {"admin", "admin"});
    }

    test::TestServer server;
    SocketConnection conn{MainServiceName};
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_BufferOverLoopback(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        Params params;
        setParam(params, "@id_Buff", Value(Buffer));
        DataPacket packet = f.conn.openProvider("dsOPBuff", params);
        benchmark::DoNotOptimize(packet.rows.size());
        if (packet.rows.size() != 150)
            state.SkipWithError("wrong row count");
    }
}

void BM_BufferDirect(benchmark::State& state) {
    Fixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    for (auto _ : state) {
        server::Statement st = db.prepare(
            "SELECT o.*, w.*, b.Name, a.Name, g.Name FROM OP_BuffItem bi JOIN op_Oper2 o ON o.id_Oper = "
            "bi.id_Oper "
            "LEFT JOIN op_OperWare w ON w.id_Oper = o.id_Oper JOIN Bsn_Business b ON b.id_business = "
            "o.id_business "
            "LEFT JOIN Acc_Acc a ON a.id_Acc = o.id_Acc LEFT JOIN PL_Goods g ON g.id_Goods = w.id_Goods "
            "WHERE bi.id_Buff = ?");
        st.bindAll({Value(Buffer)});
        benchmark::DoNotOptimize(st.all().size());
    }
}

void BM_StockOfAWare(benchmark::State& state) {
    Fixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    for (auto _ : state) {
        const server::WareStock s = server::WareFamily::stockOf(
            db, 1, Value(server::DemoSeed::MainWarehouseId), 1, DateTime::now().ms);
        benchmark::DoNotOptimize(s.amount);
    }
}

void BM_StockDirect(benchmark::State& state) {
    Fixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            db.scalar("SELECT TOTAL(CASE WHEN o.OperTypeIn = 1 THEN w.AmountOperBaseMS ELSE "
                      "-w.AmountOperBaseMS END) "
                      "FROM op_OperWare w JOIN op_Oper2 o ON o.id_Oper = w.id_Oper WHERE w.id_Goods = 1 AND "
                      "o.id_Warehouse = 151 AND o.Deleted = 0 AND o.HidedOper = 0")
                .toDouble());
    }
}

} // namespace

BENCHMARK(BM_BufferOverLoopback)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BufferDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockOfAWare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockDirect)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
