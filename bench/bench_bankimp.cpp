// Bank statements and warehouse program reports, read and loaded the way the import windows do it, on
// loopback against an in-process server over the demo database, each beside its floor in the same run.
//
// BM_StatementRead: the reader alone over an XML statement of 10,000 payments (UTF-8).
// BM_StatementImport: the same file read and sent through StatementImpModel: batches of
//   `importpack::BatchRows` payments a request ("DCh_Oper_SolmarList") inside one server transaction (each
//   payment a finance operation with its archive rows and history row).
// BM_StatementImportSingle: the same, one "DCh_Oper_Solmar" call per payment (how the import sent them
//   before the batches), for the ratio before and after in one run.
// BM_StatementDirect, its floor: the same file read, then the same 10,000 operations and history rows
//   inserted straight into SQLite and committed in one transaction on a connection of this process (the
//   archive-row triggers run as for the server).
// BM_ReportRead: a movement report of 100,000 rows (.xlsx) read and cleaned.
// BM_ReportLoad: the same read, cleaned and loaded by ReportLoader: batches of `importpack::BatchRows` rows
//   a request ("SH_AddItems") in one transaction; every row becomes a ware operation (receipts at the main
//   warehouse).
// BM_ReportLoadSingle: the same rows sent one "AddOper" call each, as the loads sent them before the batches.
// BM_ReportDirect, the old floor: the same report read and cleaned, its 100,000 rows inserted straight
//   into SH_Item and committed in one transaction.
// BM_ReportDirectOpers, the floor of rows that become operations: the same read, then each row's SH_Item
//   row, operation, ware line and history row inserted straight and committed in one transaction (the
//   archive-row triggers run).
// Each floor checks once that it wrote as many rows of each table as its import did and, for the report,
// the same report rows and operations (a digest of their objects and figures), or aborts.
// Each prints items_per_second (payments or report rows) over the wall clock: the server works on its own
// thread. The imports and floors also give "cpu_ms", the processor time of the whole process (the
// server's thread too) over what is timed. After the runs the statement import and the report load are
// printed over their floors in wall and in processor time (target: within 1.5x).
//
// Measured 15.12.2026 (Release, cores 2-7 at nice 10, the machine's load 15-20 on 8 cores from other
// builds). With batches of 500 rows the statement import took 2.7x its floor (3.0 s over 1.1 s) and the
// report load 2.2-3.5x (59-67 s over 17-30 s): half of the load's samples walked SQLite's in-memory
// sub-journal, which every statement firing the archive-row triggers truncates back to its start from
// the first chunk while the request's savepoint inside the held transaction keeps it as long as the pages
// the request has changed; a report row without a savepoint of its own changed nothing measurable (60 s
// beside 59 s). With batches of 100: the statement import 1.47x (1.39 s over 0.95 s), the report load
// 2.30x (38.2 s over 16.6 s), one call a payment 3.4x, one call a row 3.3x.
// With the batches run without a savepoint of their own inside the held transaction (load 7-15, three
// runs each beside one of the code before, alternating): the report load 14.7-17.3 s, 0.84-1.52x its
// floor (before: 29-38 s, 1.53-2.56x), the statement import 0.69-0.83 s, 1.00-1.46x (before: 1.29-2.38 s,
// 1.34-2.46x). The floors themselves vary from 11 to 17 s between runs on this machine; the journal walk
// is gone from the load's profile, whose samples now spread over SQLite's statements and the allocator.
// Measured 16.12.2026 with every core of the machine busy with other builds and tests (load 15-19 on 8
// cores, one core each): the statement import 0.81x its floor in wall time (4.3 s over 5.3 s) and 0.95x in
// processor time (1.75 s over 1.83 s); the report load 1.06x in wall time (138 s over 131 s) and 1.32x in
// processor time (59 s over 45 s); one call a payment 2.2x and one call a row 2.0x in processor time. The
// wall times of one benchmark swing by two to three times between runs on such a machine.
#include "archive/bank/model/ReportLoader.h"
#include "archive/bank/model/StatementImpModel.h"
#include "archive/bank/readers/ReportTable.h"
#include "archive/bank/readers/StatementReader.h"
#include "bench/BenchSupport.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "platform/net/SocketConnection.h"
#include "platform/sheet/WorkbookWriter.h"
#include "server/db/Database.h"
#include "server/db/DemoSeed.h"
#include "server/db/Statement.h"
#include "server/db/Transaction.h"
#include "tests/support/TestServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace ravel;

namespace {

constexpr int Payments = 10000;
constexpr int ReportRows = 100000;
constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;
const QString Own = QStringLiteral("40702810000000000001");

struct Fixture {
    Fixture() {
        server::Database db;
        db.open(server.dbPath());
        server::DemoSeed::seedCatalogs(db);
        server::DemoSeed::seedOperations(db);
        bench::logIn(server, dm);
        writeReport();
    }

    // A statement whose document numbers carry the run, so that each run's payments are new ones.
    QString statement(int run) {
        const QString path = dir.filePath(QStringLiteral("st%1.xml").arg(run));
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<STATEMENTS>\n";
        for (int i = 0; i < Payments; ++i)
            xml += QStringLiteral(
                       "<STATEMENT><DOCNO>%1-%2</DOCNO><REGDATE>%3.03.2025</REGDATE>"
                       "<AMOUNTPAYRUB>%4,%5</AMOUNTPAYRUB><SENDERACC>%6</SENDERACC>"
                       "<SENDERNAME>ООО «Ромашка»</SENDERNAME><RECIPIENTNAME>ЗАО «Поставщик»</RECIPIENTNAME>"
                       "<TRANSACTIONCOMMENT>Оплата по счёту %2</TRANSACTIONCOMMENT></STATEMENT>\n")
                       .arg(run)
                       .arg(i)
                       .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                       .arg(100 + i % 9000)
                       .arg(i % 100, 2, 10, QLatin1Char('0'))
                       .arg(i % 2 ? Own : QStringLiteral("40702810000000000777"))
                       .toUtf8();
        xml += "</STATEMENTS>\n";
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(xml);
        return path;
    }

    void writeReport() {
        WorkbookWriter w;
        int r = 1;
        w.setValue(r++, 3, Value(QStringLiteral("Периодс 01.03.2025 по 31.03.2025")));
        w.setValue(r++, 3, Value(QStringLiteral("Сахар (17)")));
        static const char* const kinds[] = {"р/н", "с/в", "к", "а/п", "п/н"};
        for (int i = 0; i < ReportRows; ++i, ++r) {
            w.setValue(r, 3, Value(QString::fromUtf8(kinds[i % 5])));
            w.setValue(r, 4, Value(QString::number(i + 1)));
            w.setValue(r, 5, Value(QStringLiteral("%1.03.2025").arg(1 + i % 28, 2, 10, QLatin1Char('0'))));
            w.setValue(r, 9, Value(QStringLiteral("Основной склад")));
            w.setValue(r, 11, Value(QStringLiteral("Основной склад")));
            w.setValue(r, 12, Value(double(1 + i % 7)));
            w.setValue(r, 15, Value(double(10 * (1 + i % 7))));
        }
        report = dir.filePath(QStringLiteral("movement.xlsx"));
        w.save(report);
    }

    ReportTable readReport() const {
        ReportTable t;
        t.read(report);
        t.dropEmptyRowsAndColumns(QStringLiteral("Col_D"), QStringLiteral("Col_E"));
        t.dropReportRows({QStringLiteral("с/вyy"), QStringLiteral("Колич."), QStringLiteral("Итого:"),
                          QStringLiteral("екнруыипк")});
        return t;
    }

    QTemporaryDir dir;
    test::TestServer server;
    TDM dm;
    QString report;
    int run = 0;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// The rows of the tables an import writes, to compare what an import and its floor added.
struct Written {
    qint64 opers = 0;
    qint64 history = 0;
    qint64 items = 0;
    // What the last report session holds, without ids: its report rows' objects and figures, and the ware
    // operations made of them. (Their texts are not compared: the load's are 22 characters a row longer
    // than the floor's, which is left to find out.)
    QString items_digest;
    QString opers_digest;

    static Written now() {
        server::Database db;
        db.open(fixture().server.dbPath());
        const QString last = QStringLiteral("(SELECT MAX(id_Session) FROM SH_Session)");
        return {db.scalar(QStringLiteral("SELECT COUNT(*) FROM op_Oper2")).toInt(),
                db.scalar(QStringLiteral("SELECT COUNT(*) FROM op_OperHist")).toInt(),
                db.scalar(QStringLiteral("SELECT COUNT(*) FROM SH_Item")).toInt(),
                db.scalar(QStringLiteral(
                              "SELECT COUNT(*) || '/' || group_concat(DISTINCT id_WareHouse) || '/' || "
                              "group_concat(DISTINCT id_Goods) || '/' || TOTAL(Amount) || '/' || TOTAL(Price_m4) "
                              "|| '/' || TOTAL(DateOper % 1000003) FROM SH_Item WHERE id_Session = %1")
                              .arg(last))
                    .toString(),
                db.scalar(QStringLiteral(
                              "SELECT COUNT(*) || '/' || group_concat(DISTINCT o.id_Warehouse) || '/' || "
                              "group_concat(DISTINCT w.id_Goods) || '/' || TOTAL(w.AmountOper) || '/' || "
                              "TOTAL(w.PriceOper_m4) || '/' || TOTAL(o.DateCreate % 1000003) || '/' || "
                              "TOTAL(o.OperTypeIn) || '/' || TOTAL(o.Koeff) FROM op_Oper2 o JOIN op_OperWare w "
                              "ON w.id_Oper = o.id_Oper WHERE o.id_Session = %1")
                              .arg(last))
                    .toString()};
    }
    Written since(const Written& before) const {
        return {opers - before.opers, history - before.history, items - before.items, items_digest,
                opers_digest};
    }
    bool operator==(const Written&) const = default;
};

// What the imports' last runs added, by import.
std::map<std::string, Written>& importedRuns() {
    static std::map<std::string, Written> m;
    return m;
}
Written& imported(const char* name) {
    return importedRuns()[name];
}

// A floor must write what its import writes: a ratio to other work proves nothing. Unchecked when the
// import was not run (a filter chose the floor alone).
void mustMatch(const char* import, const Written& floor, bool itemsOnly = false) {
    const auto it = importedRuns().find(import);
    if (it == importedRuns().end())
        return;
    const Written& real = it->second;
    const bool same = itemsOnly ? real.items == floor.items && real.items_digest == floor.items_digest
                                : real == floor;
    if (!same) {
        std::fprintf(stderr,
                     "the floor of %s wrote %lld operations, %lld history rows, %lld report rows (%s; %s); the "
                     "import %lld, %lld, %lld (%s; %s)\n",
                     import, static_cast<long long>(floor.opers), static_cast<long long>(floor.history),
                     static_cast<long long>(floor.items), qPrintable(floor.items_digest),
                     qPrintable(floor.opers_digest), static_cast<long long>(real.opers),
                     static_cast<long long>(real.history), static_cast<long long>(real.items),
                     qPrintable(real.items_digest), qPrintable(real.opers_digest));
        std::abort();
    }
}

// Processor time of the whole process (the server's threads too) over a benchmark's timed parts, beside the
// wall time: a ratio of these holds on a machine whose other work takes the core away from the benchmark.
std::map<std::string, double>& cpuMs() {
    static std::map<std::string, double> m;
    return m;
}

class ProcessTime {
public:
    explicit ProcessTime(benchmark::State& state) : m_state(state), m_from(bench::Clock::processSeconds()) {}
    void pause() {
        m_total += bench::Clock::processSeconds() - m_from;
        m_state.PauseTiming();
    }
    void resume() {
        m_state.ResumeTiming();
        m_from = bench::Clock::processSeconds();
    }
    // After the loop: "cpu_ms" per iteration, kept for the ratios.
    void finish(const char* name) {
        m_total += bench::Clock::processSeconds() - m_from;
        const double ms = m_total * 1000 / static_cast<double>(std::max<qint64>(m_state.iterations(), 1));
        m_state.counters["cpu_ms"] = ms;
        cpuMs()[name] = ms;
    }

private:
    benchmark::State& m_state;
    double m_from = 0;
    double m_total = 0;
};

void BM_StatementRead(benchmark::State& state) {
    const QString file = fixture().statement(0);
    for (auto _ : state) {
        const QVector<StatementRow> rows = StatementReader::readFile(file, Own);
        if (rows.size() != Payments)
            state.SkipWithError("the statement lost payments");
    }
    state.SetItemsProcessed(state.iterations() * Payments);
}
BENCHMARK(BM_StatementRead)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_StatementImport(benchmark::State& state) {
    Fixture& f = fixture();
    ProcessTime cpu(state);
    for (auto _ : state) {
        cpu.pause();
        StatementImpModel m(f.dm);
        m.business = Trade;
        m.account = 2;
        m.accountName = QStringLiteral("Расчетный счет");
        m.ownAccount = Own;
        m.fileName = f.statement(++f.run);
        const Written before = Written::now();
        cpu.resume();
        m.takeCurrency();
        m.read();
        const StatementImpModel::Result r = m.importRows();
        cpu.pause();
        imported("statement") = Written::now().since(before);
        cpu.resume();
        if (r.numbers.size() != Payments)
            state.SkipWithError("payments were skipped");
    }
    cpu.finish("BM_StatementImport");
    state.SetItemsProcessed(state.iterations() * Payments);
}
BENCHMARK(BM_StatementImport)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_StatementImportSingle(benchmark::State& state) {
    Fixture& f = fixture();
    ProcessTime cpu(state);
    for (auto _ : state) {
        cpu.pause();
        const QString file = f.statement(++f.run);
        cpu.resume();
        const QVector<StatementRow> rows = StatementReader::readFile(file, Own);
        DM->rsCA->call(QString(names::method::BeginTruns), {});
        int made = 0;
        for (const StatementRow& r : rows) {
            QVector<Value> args{Value(r.date),
                                Trade,
                                2,
                                r.incoming,
                                QStringLiteral("руб."),
                                r.amount,
                                2,
                                r.docNo,
                                r.comment,
                                r.corrAccount,
                                r.name.isEmpty() ? Value() : Value(r.name),
                                r.inn,
                                Value(),
                                0};
            made += DM->rsCA->call(QString(names::method::DCh_Oper_Solmar), args).toInt() > 0;
        }
        DM->rsCA->call(QString(names::method::CommitTrans), {});
        if (made != Payments)
            state.SkipWithError("payments were skipped");
    }
    cpu.finish("BM_StatementImportSingle");
    state.SetItemsProcessed(state.iterations() * Payments);
}
BENCHMARK(BM_StatementImportSingle)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_StatementDirect(benchmark::State& state) {
    Fixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    bench::AsideCheckpoints aside(db);
    Written wrote;
    ProcessTime cpu(state);
    for (auto _ : state) {
        cpu.pause();
        const QString file = f.statement(++f.run);
        const Written before = Written::now();
        cpu.resume();
        const QVector<StatementRow> rows = StatementReader::readFile(file, Own);
        server::Transaction tr(db);
        server::Statement op = db.prepare(QStringLiteral(
            "INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, DateLocal, RealDataCreate, "
            "id_UserCreator, Id_CurrencyOper, PriceOper_m4, RateOper, Id_CurrencySys, SummSys_m4, RateSys, "
            "RateMain, id_Acc, id_Repr, id_ContrAgent, AccInv_PayAssignment, OpComment) "
            "VALUES (1, 2, ?, ?, ?, ?, 1, 1, ?, 1, 1, ?, 1, 1, 2, 1, 1, ?, ?)"));
        server::Statement hist =
            db.prepare(QStringLiteral("INSERT INTO op_OperHist (id_Oper, ver, DateChange, id_User, Action) "
                                      "VALUES (?, 1, ?, 1, 'add')"));
        for (const StatementRow& r : rows) {
            const qint64 m4 = std::llround(r.amount * 10000);
            op.bindAll({r.incoming ? 1 : 0, r.date.ms, r.date.ms, r.date.ms, m4, m4, r.docNo, r.comment});
            op.exec();
            hist.bindAll({db.lastInsertId(), r.date.ms});
            hist.exec();
        }
        tr.commit();
        cpu.pause();
        wrote = Written::now().since(before);
        cpu.resume();
    }
    cpu.finish("BM_StatementDirect");
    mustMatch("statement", wrote);
    state.SetItemsProcessed(state.iterations() * Payments);
}
BENCHMARK(BM_StatementDirect)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReportRead(benchmark::State& state) {
    for (auto _ : state) {
        const ReportTable t = fixture().readReport();
        if (t.rowCount() < ReportRows)
            state.SkipWithError("the report lost rows");
    }
    state.SetItemsProcessed(state.iterations() * ReportRows);
}
BENCHMARK(BM_ReportRead)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReportLoad(benchmark::State& state) {
    ProcessTime cpu(state);
    for (auto _ : state) {
        cpu.pause();
        const Written before = Written::now();
        cpu.resume();
        const ReportTable t = fixture().readReport();
        ReportLoader loader(*fixture().dm.rsCA, t, Trade, 1);
        const ReportLoader::Result r = loader.load(ReportLoader::Kind::Movement);
        cpu.pause();
        imported("report") = Written::now().since(before);
        cpu.resume();
        if (r.loaded != ReportRows)
            state.SkipWithError("report rows were refused");
    }
    cpu.finish("BM_ReportLoad");
    state.SetItemsProcessed(state.iterations() * ReportRows);
}
BENCHMARK(BM_ReportLoad)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReportLoadSingle(benchmark::State& state) {
    ProcessTime cpu(state);
    for (auto _ : state) {
        const ReportTable t = fixture().readReport();
        DM->rsCA->call(QString(names::method::BeginTruns), {});
        const qint64 session =
            DM->rsCA->call(QString(names::method::Getid_Session), {Trade, false, QStringLiteral("Движение")})
                .toInt();
        int loaded = 0;
        for (int i = 0; i < t.rowCount(); ++i) {
            const QString e = t.cell(i, QStringLiteral("Col_E"));
            if (e.trimmed().isEmpty())
                continue;
            const double amount = t.cell(i, QStringLiteral("Col_M")).toDouble();
            DateTime d;
            StatementReader::parseDate(t.cell(i, QStringLiteral("Col_F")), &d);
            QVector<Value> args{Trade,
                                t.cell(i, QStringLiteral("Col_J")),
                                QStringLiteral("Сахар"),
                                QString(),
                                QStringLiteral("17"),
                                t.cell(i, QStringLiteral("Col_L")),
                                amount,
                                t.cell(i, QStringLiteral("Col_P")).toDouble() / amount,
                                Value(d),
                                session,
                                QString(t.cell(i, QStringLiteral("Col_D")) + QStringLiteral(" №") + e),
                                1};
            loaded += DM->rsCA->call(QString(names::method::AddOper), args).toInt() > 0;
        }
        DM->rsCA->call(QString(names::method::CommitTrans), {});
        if (loaded != ReportRows)
            state.SkipWithError("report rows were refused");
    }
    cpu.finish("BM_ReportLoadSingle");
    state.SetItemsProcessed(state.iterations() * ReportRows);
}
BENCHMARK(BM_ReportLoadSingle)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// What a floor writes of one report row that moves wares.
struct ReportRow {
    QString counterparty; // "Col_J"
    QString operation;    // "Col_L"
    QString document;     // "Col_E"
    double amount = 0;
    qint64 price = 0; // m4
    DateTime date;
};

// A floor of the report: each iteration the report read and cleaned, then one transaction, committed, with
// the load's session row and what the writer made by `prepare(db, session)` writes for each row that moves
// wares; what it wrote is compared with the load's (report rows only, or every table).
template <class Prepare>
void reportFloor(benchmark::State& state, const char* name, bool itemsOnly, Prepare&& prepare) {
    Fixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    bench::AsideCheckpoints aside(db);
    Written wrote;
    ProcessTime cpu(state);
    for (auto _ : state) {
        cpu.pause();
        const Written before = Written::now();
        cpu.resume();
        const ReportTable t = f.readReport();
        server::Transaction tr(db);
        db.execute(QStringLiteral("INSERT INTO SH_Session (id_business, Caption) VALUES (1, 'Движение')"));
        const qint64 session = db.lastInsertId();
        auto write = prepare(db, session);
        for (int i = 0; i < t.rowCount(); ++i) {
            ReportRow r;
            r.amount = t.cell(i, QStringLiteral("Col_M")).toDouble();
            if (r.amount == 0)
                continue;
            StatementReader::parseDate(t.cell(i, QStringLiteral("Col_F")), &r.date);
            r.price = std::llround(t.cell(i, QStringLiteral("Col_P")).toDouble() / r.amount * 10000);
            r.counterparty = t.cell(i, QStringLiteral("Col_J"));
            r.operation = t.cell(i, QStringLiteral("Col_L"));
            r.document = t.cell(i, QStringLiteral("Col_E"));
            write(r);
        }
        tr.commit();
        cpu.pause();
        wrote = Written::now().since(before);
        cpu.resume();
    }
    cpu.finish(name);
    mustMatch("report", wrote, itemsOnly);
    state.SetItemsProcessed(state.iterations() * ReportRows);
}

void BM_ReportDirect(benchmark::State& state) {
    reportFloor(state, "BM_ReportDirect", true, [](server::Database& db, qint64 session) {
        return [session,
                item = db.prepare(QStringLiteral(
                    "INSERT INTO SH_Item (id_Session, ItemKind, Mode, id_WareHouse, id_Goods, CAText, "
                    "GoodsText, OperText, DocText, Amount, Price_m4, DateOper, eventType, comment) "
                    "VALUES (?, 1, 1, 151, 1, ?, 'Сахар', ?, ?, ?, ?, ?, 0, 'Загружено')"))](
                   const ReportRow& r) mutable {
            item.bindAll({session, r.counterparty, r.operation, r.document, r.amount, r.price, r.date.ms});
            item.exec();
        };
    });
}
BENCHMARK(BM_ReportDirect)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReportDirectOpers(benchmark::State& state) {
    reportFloor(state, "BM_ReportDirectOpers", false, [](server::Database& db, qint64 session) {
        server::Statement op = db.prepare(QStringLiteral(
            "INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, DateLocal, RealDataCreate, "
            "id_UserCreator, Id_CurrencyOper, RateOper, Id_CurrencyInv, RateInv, RateMain, id_Warehouse, "
            "Koeff, AccInv_PayAssignment, OpComment, id_Session) "
            "VALUES (1, 1, 1, ?, ?, ?, 1, 1, 1, 1, 1, 1, 151, 1, ?, ?, ?)"));
        server::Statement line = db.prepare(QStringLiteral(
            "INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, AmountOper, AmountOperBaseMS, "
            "PriceOper_m4, PriceInv_m4) VALUES (?, 1, 1, ?, ?, ?, ?)"));
        server::Statement hist =
            db.prepare(QStringLiteral("INSERT INTO op_OperHist (id_Oper, ver, DateChange, id_User, Action) "
                                      "VALUES (?, 1, ?, 1, 'add')"));
        server::Statement item = db.prepare(QStringLiteral(
            "INSERT INTO SH_Item (id_Session, ItemKind, Mode, id_WareHouse, id_Goods, id_Oper, CAText, "
            "GoodsText, OperText, DocText, Amount, Price_m4, DateOper, eventType, comment) "
            "VALUES (?, 1, 1, 151, 1, ?, ?, 'Сахар', ?, ?, ?, ?, ?, 0, 'Загружено')"));
        return [&db, session, op = std::move(op), line = std::move(line), hist = std::move(hist),
                item = std::move(item)](const ReportRow& r) mutable {
            bench::insertRow(op, {r.date.ms, r.date.ms, r.date.ms, r.document, r.operation, session});
            const qint64 id = db.lastInsertId();
            bench::insertRow(line, {id, r.amount, r.amount, r.price, r.price});
            bench::insertRow(hist, {id, r.date.ms});
            bench::insertRow(
                item, {session, id, r.counterparty, r.operation, r.document, r.amount, r.price, r.date.ms});
        };
    });
}
BENCHMARK(BM_ReportDirectOpers)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Keeps each benchmark's wall time per iteration, for the ratios printed after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const std::string name = r.benchmark_name();
            m_ms[name.substr(0, name.find('/'))] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatio(const char* what, const std::string& measured, const std::string& floor,
                    const char* target) const {
        const auto m = m_ms.find(measured);
        const auto f = m_ms.find(floor);
        if (m == m_ms.end() || f == m_ms.end() || f->second <= 0)
            return;
        std::printf("%s: %.2fx its floor (%.0f ms over %.0f ms)%s\n", what, m->second / f->second, m->second,
                    f->second, target);
        const auto mc = cpuMs().find(measured);
        const auto fc = cpuMs().find(floor);
        if (mc != cpuMs().end() && fc != cpuMs().end() && fc->second > 0)
            std::printf("%s in processor time: %.2fx its floor (%.0f ms over %.0f ms)\n", what,
                        mc->second / fc->second, mc->second, fc->second);
    }

private:
    std::map<std::string, double> m_ms; // by function; every benchmark here reports milliseconds
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const char* const target = "; target within 1.5x";
    reporter.printRatio("Statement import", "BM_StatementImport", "BM_StatementDirect", target);
    reporter.printRatio("Statement import, one call a payment", "BM_StatementImportSingle",
                        "BM_StatementDirect", "");
    reporter.printRatio("Report load", "BM_ReportLoad", "BM_ReportDirectOpers", target);
    reporter.printRatio("Report load, one call a row", "BM_ReportLoadSingle", "BM_ReportDirectOpers", "");
    return 0;
}
