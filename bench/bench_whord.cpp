// A warehouse order of 10,000 lines, saved and printed the way its window does, each beside its floor.
//
// BM_WHOrdSave: a new order made from an operation's 10,000 lines (the window's prefill, outside the
//   timing) and saved by its model: "Doc_WHOrdEdit" and the lines' change packet in one server
//   transaction, on loopback against an in-process server.
// BM_WHOrdSaveFloor, its baseline: the same header row and 10,000 line rows inserted straight into SQLite
//   in one transaction on a connection of this process; no session, rights, encoding or socket.
// BM_WHOrdFill: the order's template filled and written: its markers, the header's fields and one row per
//   line (docs_templ/WHOrd.xlsx).
// BM_WHOrdFillFloor, its baseline: the template engine's own work per line on the same template: a copy of
//   the line row inserted and its four cells set, then the workbook written.
// Each floor is checked once per run against the code's result (the stored order, every column without its
// ids, number and times; the printed lines cell by cell), or the program aborts; the save's floor commits
// leave the log's checkpoint to a thread, as the server's do. Target: each within 1.5x of its floor.
// cpu_ms (the saves): the processor time of the process over the save, the server's threads included.
// The new lines travel as one block (ChangePacket::inserts), copied from the dataset's columns and bound by
// the server straight to the kept insert statement, no value per cell on either side; one order is saved
// before the timing, since the process's first save touches its memory for the first time.
#include "bench/BenchSupport.h"
#include "core/TDM.h"
#include "core/model/ServerTrans.h"
#include "documents/DocPrinter.h"
#include "documents/model/WHOrdModel.h"
#include "operations/model/SaveOperRecord.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "platform/sheet/XlsxTemplate.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/Statement.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

using namespace ravel;

namespace {

constexpr int Lines = 10000;
constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;
const QString TemplateDir = QStringLiteral(RAVEL_SOURCE_DIR "/docs_templ");

struct Fixture {
    Fixture() {
        server::Database db;
        db.open(server.dbPath());
        server::DemoSeed::seedCatalogs(db);
        server::DemoSeed::seedCurrencies(db);
        server::DemoSeed::seedAdmin(db);
        server.configure(*dm.mainSocket);
        dm.rsCA->open();
        dm.rsCA->call("DoLogin", {"admin", "admin"});
        dm.id_User = dm.rsCA->call("id_User");
        dm.FIO = QStringLiteral("Петров Пётр");
        saveOperation();
        operLines.setData(operationLines());
        operLines.open();
        SetDocTemplateDir(TemplateDir);
        // The process's first save of so many lines touches its memory for the first time (the client's,
        // the server's, the database's page cache); the timed saves reuse it, as the floor does the memory
        // its statement and cache already hold.
        if (!newOrder()->save())
            std::abort();
    }

    // One receipt of the trade business, saved as its editor saves it; its lines come from memory.
    void saveOperation() {
        operHeader.setProvider(dm.rsCA, "dsOperProp_v2");
        operHeader.setParam("@id_Oper", Value(-1));
        operHeader.setParam("@is_Mirr", Value(false));
        operHeader.open();
        operHeader.append();
        const std::pair<const char*, Value> values[] = {{"OperVid", 1},
                                                        {"id_business", Trade},
                                                        {"Correct", false},
                                                        {"OperTypeIn", true},
                                                        {"Id_CurrencyOper", 1},
                                                        {"RateOper", 1.0},
                                                        {"id_Warehouse", server::DemoSeed::MainWarehouseId},
                                                        {"Koeff", -1},
                                                        {"OperState", 0},
                                                        {"VatIn", true},
                                                        {"is_Mirr", false}};
        for (const auto& [name, v] : values)
            operHeader.fieldByName(QString::fromLatin1(name))->setValue(v);
        operHeader.post();
        if (!SaveOperRecord(*dm.rsCA, oper, operHeader, nullptr, nullptr, nullptr, true))
            std::abort();
    }

    static DataPacket operationLines() {
        DataPacket p;
        p.fields = {{"WareName", FieldType::String, 100},
                    {"AmountOper", FieldType::Float},
                    {"MeasureName", FieldType::String, 100}};
        for (int i = 1; i <= Lines; ++i)
            p.rows.append({QStringLiteral("Товар номер %1").arg(i), 1.0 + i % 7, QStringLiteral("шт (796)")});
        return p;
    }

    std::unique_ptr<WHOrdModel> newOrder() {
        auto m = std::make_unique<WHOrdModel>(dm);
        TDocPrintParams p;
        p.id_Oper = static_cast<int>(oper);
        m->load(p, &operHeader, &operLines);
        return m;
    }

    test::TestServer server;
    TDM dm;
    qint64 oper = -1;
    ClientDataSet operHeader;
    ClientDataSet operLines;
    QTemporaryDir dir;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_WHOrdSave(benchmark::State& state) {
    Fixture& f = fixture();
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto order = f.newOrder();
        state.ResumeTiming();
        const double cpuStart = bench::Clock::processSeconds();
        if (!order->save())
            bench::fail("not saved");
        cpu += bench::Clock::processSeconds() - cpuStart;
    }
    state.SetItemsProcessed(state.iterations() * Lines);
    state.counters["cpu_ms"] = cpu * 1000.0 / static_cast<double>(state.iterations());
}

// An order as a save leaves it, without its id, number and times: every other column of the header and the
// lines.
QStringList storedOrder(server::Database& db, qint64 id) {
    const QString header = bench::columnsOf(db, QStringLiteral("Doc_Doc"),
                                            {QStringLiteral("id_Doc"), QStringLiteral("Doc_Num"),
                                             QStringLiteral("Doc_Date"), QStringLiteral("Doc_DateCreate")});
    const QString lines =
        bench::columnsOf(db, QStringLiteral("Doc_Ware"), {QStringLiteral("id_DocWare"), QStringLiteral("id_Doc")});
    return bench::rowsOf(db, QStringLiteral("SELECT %1 FROM Doc_Doc WHERE id_Doc = ?").arg(header), {id}) +
           bench::rowsOf(db, QStringLiteral("SELECT %1 FROM Doc_Ware WHERE id_Doc = ? ORDER BY id_DocWare").arg(lines),
                         {id});
}

void BM_WHOrdSaveFloor(benchmark::State& state) {
    Fixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    bench::AsideCheckpoints aside(db);
    // The last order the model saved (BM_WHOrdSave runs first), for the check.
    const qint64 saved = db.scalar("SELECT MAX(id_Doc) FROM Doc_Doc WHERE DocType = 9").toInt();
    qint64 id = 0;
    const bench::Clock clock;
    for (auto _ : state) {
        db.exec("BEGIN IMMEDIATE");
        db.execute("INSERT INTO Doc_Doc (DocType, id_Oper, id_business, id_UserCreator, Doc_Num, Doc_Date, "
                   "Payer, Expeditor, OpComment) VALUES (9, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {f.oper, Trade, f.dm.id_User, QStringLiteral("1"), DateTime::now(),
                    Value(), Value(), Value()});
        id = db.lastInsertId();
        server::Statement line =
            db.prepare("INSERT INTO Doc_Ware (id_Doc, WareName, MesName, Amount) VALUES (?, ?, ?, ?)");
        for (int i = 1; i <= Lines; ++i) {
            line.bindAll({id, QStringLiteral("Товар номер %1").arg(i), QStringLiteral("шт"), 1.0 + i % 7});
            line.exec();
        }
        db.exec("COMMIT");
    }
    state.SetItemsProcessed(state.iterations() * Lines);
    state.counters["cpu_ms"] = clock.cpuPer(state) * 1000.0;
    // Once per run: the floor's order is the model's.
    if (saved > 0)
        bench::mustMatch("the order", storedOrder(db, id), storedOrder(db, saved));
}

void BM_WHOrdFill(benchmark::State& state) {
    Fixture& f = fixture();
    auto order = f.newOrder();
    const QString path = f.dir.filePath(QStringLiteral("order.xlsx"));
    for (auto _ : state)
        FillDocWorkbook(*order, path, QDate::currentDate());
    state.SetItemsProcessed(state.iterations() * Lines);
}

void BM_WHOrdFillFloor(benchmark::State& state) {
    Fixture& f = fixture();
    const QString path = f.dir.filePath(QStringLiteral("floor.xlsx"));
    for (auto _ : state) {
        XlsxTemplate sheet(TemplateDir + QStringLiteral("/WHOrd.xlsx"));
        const auto cell = sheet.findCell(QStringLiteral("^Numb"));
        const int row = cell->first;
        for (int i = 1; i <= Lines; ++i) {
            const int at = row + i - 1;
            if (i < Lines)
                sheet.insertRowCopy(at);
            sheet.setNumber(at, 1, i);
            sheet.setText(at, 2, QStringLiteral("Товар номер %1").arg(i));
            sheet.setText(at, 3, QStringLiteral("шт"));
            sheet.setNumber(at, 4, 1.0 + i % 7);
        }
        sheet.save(path);
    }
    state.SetItemsProcessed(state.iterations() * Lines);
    // Once per run: the lines the floor wrote are the printed order's (BM_WHOrdFill runs first), cell by
    // cell.
    const QString printed = f.dir.filePath(QStringLiteral("order.xlsx"));
    if (!QFile::exists(printed))
        return;
    const XlsxTemplate got(printed);
    const XlsxTemplate want(path);
    const int first = XlsxTemplate(TemplateDir + QStringLiteral("/WHOrd.xlsx")).findCell(QStringLiteral("^Numb"))->first;
    for (int at = first; at < first + Lines; ++at)
        for (int c = 1; c <= 4; ++c)
            if (!(got.cellValue(at, c) == want.cellValue(at, c))) {
                std::fprintf(stderr, "row %d, column %d: the order shows %s, the floor %s\n", at, c,
                             qPrintable(got.cellText(at, c)), qPrintable(want.cellText(at, c)));
                std::abort();
            }
}

BENCHMARK(BM_WHOrdSave)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WHOrdSaveFloor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WHOrdFill)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WHOrdFillFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::runSpecified();
    benchmark::Shutdown();
    return 0;
}
