// Bank statements and warehouse program reports, read and loaded the way the import windows do it, on
// loopback against an in-process server over the demo database, each beside its floor in the same run.
//
// BM_StatementRead: the reader alone over an XML statement of 10,000 payments (UTF-8).
// BM_StatementImport: the same file read and sent through StatementImpModel: batches of
//   `importpack::BatchRows` payments a request ("DCh_Oper_SolmarList") inside one server transaction (each
//   payment a finance operation with its archive rows and history row).
// BM_StatementImportSingle: the same, one "DCh_Oper_Solmar" call per payment (how the import sent them
//   before the batches), for the ratio before and after in one run.
// BM_StatementDirect, its floor: the same file read and each payee named by the same rules, then in one
//   transaction on a connection of this process each payment's day asked once whether it is open and its
//   moment's rate once, the payment looked for among those stored (as the import refuses a payment loaded
//   twice), its representative and counterparty found once per name (or made), and the same 10,000
//   operations and history rows inserted straight into SQLite (the archive-row triggers run as for the
//   server). Each run's payments are taken back after it, untimed, so that every run of either side looks
//   them up among the same stored ones.
// BM_ReportRead: a movement report of 100,000 rows (.xlsx) read and cleaned.
// BM_ReportLoad: the same read, cleaned and loaded by ReportLoader: batches of `importpack::BatchRows` rows
//   a request ("SH_AddItems") in one transaction; every row becomes a ware operation (receipts at the main
//   warehouse).
// BM_ReportLoadSingle: the same rows sent one "AddOper" call each, as the loads sent them before the batches.
// BM_ReportDirect, the old floor: the same report read and cleaned, each row's texts made as the load
//   makes them (its kind's operation and other side, the document's text, the group above it), its
//   warehouse, ware and counterparty looked up by folded name once per distinct text, and its 100,000 rows
//   inserted straight into SH_Item and committed in one transaction.
// BM_ReportDirectOpers, the floor of rows that become operations: the same, and each row's operation, ware
//   line and history row inserted straight too, in the one transaction (the archive-row triggers run).
// Each run of a load or of a floor starts from the seeded database, put back before it, untimed.
// Each floor checks once that it wrote as many rows of each table as its import did and the same payments
// or the same session, report rows and operations (a digest of their objects, figures and texts), or aborts.
// Each prints items_per_second (payments or report rows) over the wall clock: the server works on its own
// thread. The imports and floors also give "cpu_ms", the processor time of the whole process (the
// server's thread too) over what is timed. After the runs the statement import and the report load are
// printed over their floors, the medians of their repetitions, in wall and in processor time (target:
// within 1.5x).
// A batch runs without a savepoint of its own inside the held transaction: with one, every statement firing
// the archive-row triggers walked SQLite's in-memory sub-journal, which the savepoint keeps as long as the
// pages the request has changed.
#include "archive/bank/model/BankImportSettings.h"
#include "archive/bank/model/ReportLoader.h"
#include "archive/bank/model/StatementImpModel.h"
#include "archive/bank/readers/PayeeRules.h"
#include "archive/bank/readers/ReportTable.h"
#include "archive/bank/readers/StatementReader.h"
#include "bench/BenchSupport.h"
#include "common/Names.h"
#include "core/TDM.h"
#include "platform/net/SocketConnection.h"
#include "platform/sheet/WorkbookWriter.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/Statement.h"
#include "server/db/Transaction.h"
#include "server/main/service/Figures.h"
#include "tests/support/TestServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <sqlite3.h>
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
        server::Database kept;
        kept.open(dir.filePath(QStringLiteral("seeded.db")));
        bench::mustHold(copied(db, kept), "the seeded database could not be kept aside");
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

    // Takes a statement's payments back, outside the timing: every run looks its payments up among the same
    // stored ones, whichever ran before it (each run's payments share their days and amounts).
    void forgetStatement(int of) {
        server::Database db;
        db.open(server.dbPath());
        const QString mine = QStringLiteral("%1-%").arg(of);
        db.execute(QStringLiteral("DELETE FROM op_OperHist WHERE id_Oper IN (SELECT id_Oper FROM op_Oper2 WHERE "
                                  "AccInv_PayAssignment LIKE ?)"),
                   {mine});
        db.execute(QStringLiteral("DELETE FROM op_Oper2 WHERE AccInv_PayAssignment LIKE ?"), {mine});
    }

    // The seeded database put back, outside the timing, before each run of a report's load or floor: every
    // run starts from the same rows, not from a database grown by the runs before it.
    void restoreSeeded() {
        server::Database kept;
        kept.open(dir.filePath(QStringLiteral("seeded.db")));
        server::Database db;
        db.open(server.dbPath());
        bench::mustHold(copied(kept, db), "the seeded database could not be put back");
    }

    static bool copied(server::Database& from, server::Database& to) {
        sqlite3_backup* b = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
        if (!b)
            return false;
        const int rc = sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        return rc == SQLITE_DONE;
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
    // What the last report session holds, without ids: its caption, its report rows' objects, figures and
    // texts, and the ware operations made of them.
    QString items_digest;
    QString opers_digest;
    // The payments of the statement of run `run`: their objects, figures and texts (the document numbers
    // without the run's prefix).
    QString payments_digest;

    static Written now(int run = 0) {
        server::Database db;
        db.open(fixture().server.dbPath());
        const QString last = QStringLiteral("(SELECT MAX(id_Session) FROM SH_Session)");
        return {db.scalar(QStringLiteral("SELECT COUNT(*) FROM op_Oper2")).toInt(),
                db.scalar(QStringLiteral("SELECT COUNT(*) FROM op_OperHist")).toInt(),
                db.scalar(QStringLiteral("SELECT COUNT(*) FROM SH_Item")).toInt(),
                db.scalar(QStringLiteral(
                              "SELECT (SELECT Caption FROM SH_Session WHERE id_Session = %1) || '/' || COUNT(*) "
                              "|| '/' || ItemKind || '/' || Mode || '/' || group_concat(DISTINCT id_WareHouse) "
                              "|| '/' || group_concat(DISTINCT id_Goods) || '/' || "
                              "COALESCE(group_concat(DISTINCT id_ContrAgent), '') || '/' || TOTAL(Amount) || '/' "
                              "|| TOTAL(Price_m4) || '/' || COUNT(Price2_m4) || '/' || TOTAL(DateOper % 1000003) "
                              "|| '/' || TOTAL(eventType) || '/' || group_concat(DISTINCT comment) || '/' || "
                              "TOTAL(length(WHText)) || '/' || TOTAL(length(GoodsText)) || '/' || "
                              "TOTAL(length(CAText)) || '/' || TOTAL(length(GroupName)) || '/' || "
                              "TOTAL(length(OperText)) || '/' || TOTAL(length(DocText)) || '/' || "
                              "TOTAL(length(GoodsCode)) || '/' || TOTAL(length(GroupCode)) || '/' || "
                              "TOTAL(length(MeasureText)) || '/' || TOTAL(length(AmountText)) || '/' || "
                              "TOTAL(unicode(DocText) + unicode(OperText) + unicode(CAText)) "
                              "FROM SH_Item WHERE id_Session = %1")
                              .arg(last))
                    .toString(),
                db.scalar(QStringLiteral(
                              "SELECT COUNT(*) || '/' || group_concat(DISTINCT o.id_Warehouse) || '/' || "
                              "COALESCE(group_concat(DISTINCT o.id_Warehouse_Ext), '') || '/' || "
                              "COALESCE(group_concat(DISTINCT o.id_ContrAgent), '') || '/' || "
                              "COALESCE(group_concat(DISTINCT o.id_Repr), '') || '/' || "
                              "group_concat(DISTINCT w.id_Goods) || '/' || group_concat(DISTINCT w.id_Measure) "
                              "|| '/' || TOTAL(w.AmountOper) || '/' || TOTAL(w.AmountOperBaseMS) || '/' || "
                              "TOTAL(w.PriceOper_m4) || '/' || TOTAL(w.PriceInv_m4) || '/' || "
                              "TOTAL(o.DateCreate % 1000003) || '/' || TOTAL(o.RealDataCreate % 1000003) || '/' "
                              "|| TOTAL(o.OperTypeIn) || '/' || TOTAL(o.Koeff) || '/' || TOTAL(o.VatIn) || '/' "
                              "|| TOTAL(length(o.AccInv_PayAssignment)) || '/' || TOTAL(length(o.OpComment)) "
                              "|| '/' || (SELECT COUNT(*) FROM op_OperHist h JOIN op_Oper2 k ON k.id_Oper = "
                              "h.id_Oper WHERE k.id_Session = %1 AND h.Action = 'add' AND h.ver = k.ver) "
                              "FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = o.id_Oper WHERE o.id_Session = %1")
                              .arg(last))
                    .toString(),
                run == 0 ? QString()
                         : db.scalar(QStringLiteral(
                                         "SELECT COUNT(*) || '/' || group_concat(DISTINCT id_business) || '/' || "
                                         "group_concat(DISTINCT OperVid) || '/' || group_concat(DISTINCT id_Acc) "
                                         "|| '/' || group_concat(DISTINCT id_Repr) || '/' || "
                                         "group_concat(DISTINCT id_ContrAgent) || '/' || "
                                         "group_concat(DISTINCT Id_CurrencyOper) || '/' || "
                                         "group_concat(DISTINCT Id_CurrencySys) || '/' || TOTAL(OperTypeIn) || '/' "
                                         "|| TOTAL(PriceOper_m4) || '/' || TOTAL(SummSys_m4) || '/' || "
                                         "TOTAL(RateOper + RateSys + RateMain) || '/' || TOTAL(DateCreate % 1000003) "
                                         "|| '/' || TOTAL(RealDataCreate % 1000003) || '/' || "
                                         "TOTAL(length(substr(AccInv_PayAssignment, instr(AccInv_PayAssignment, "
                                         "'-')))) || '/' || TOTAL(length(OpComment)) || '/' || "
                                         "TOTAL(length(Imp_PayBasic)) || '/' || (SELECT COUNT(*) FROM op_OperHist "
                                         "h JOIN op_Oper2 k ON k.id_Oper = h.id_Oper WHERE "
                                         "k.AccInv_PayAssignment LIKE ?1 AND h.Action = 'add' AND h.ver = k.ver) "
                                         "FROM op_Oper2 WHERE AccInv_PayAssignment LIKE ?1"),
                                     {QStringLiteral("%1-%").arg(run)})
                               .toString()};
    }
    Written since(const Written& before) const {
        return {opers - before.opers, history - before.history, items - before.items, items_digest,
                opers_digest, payments_digest};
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
                     "the floor of %s wrote %lld operations, %lld history rows, %lld report rows (%s; %s; %s); "
                     "the import %lld, %lld, %lld (%s; %s; %s)\n",
                     import, static_cast<long long>(floor.opers), static_cast<long long>(floor.history),
                     static_cast<long long>(floor.items), qPrintable(floor.items_digest),
                     qPrintable(floor.opers_digest), qPrintable(floor.payments_digest),
                     static_cast<long long>(real.opers), static_cast<long long>(real.history),
                     static_cast<long long>(real.items), qPrintable(real.items_digest),
                     qPrintable(real.opers_digest), qPrintable(real.payments_digest));
        std::abort();
    }
}

// Processor time of the whole process (the server's threads too) over a benchmark's timed parts, beside the
// wall time: a ratio of these holds on a machine whose other work takes the core away from the benchmark.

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
    // After the loop: "cpu_ms" per iteration, which the ratios read from the reported runs.
    void finish() {
        m_total += bench::Clock::processSeconds() - m_from;
        m_state.counters["cpu_ms"] =
            m_total * 1000 / static_cast<double>(std::max<qint64>(m_state.iterations(), 1));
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
            bench::fail("the statement lost payments");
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
        imported("statement") = Written::now(f.run).since(before);
        f.forgetStatement(f.run);
        cpu.resume();
        if (r.numbers.size() != Payments)
            bench::fail("payments were skipped");
    }
    cpu.finish();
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
        cpu.pause();
        f.forgetStatement(f.run);
        cpu.resume();
        if (made != Payments)
            bench::fail("payments were skipped");
    }
    cpu.finish();
    state.SetItemsProcessed(state.iterations() * Payments);
}
BENCHMARK(BM_StatementImportSingle)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// The representative a payment names (by name, else by taxpayer number) and its counterparty, as the
// import finds them; a named one not there is made with its counterparty, as the import makes it.
std::pair<Value, Value> partyOf(server::Database& db, const QString& name, const QString& inn) {
    Value repr;
    if (!name.isEmpty())
        repr = db.scalar(QStringLiteral("SELECT id_Repr FROM CA_Repr WHERE id_business = ? AND NameKey = fold(?) "
                                        "ORDER BY Disabled, id_Repr LIMIT 1"),
                         {Trade, name});
    if (repr.isNull() && !inn.isEmpty())
        repr = db.scalar(QStringLiteral("SELECT id_Repr FROM CA_Repr WHERE id_business = ? AND INN = ? ORDER BY "
                                        "Disabled, id_Repr LIMIT 1"),
                         {Trade, inn});
    if (!repr.isNull())
        return {repr, db.scalar(QStringLiteral("SELECT id_ContrAgent FROM CA_Repr WHERE id_Repr = ?"), {repr})};
    if (name.isEmpty())
        return {};
    db.execute(QStringLiteral("INSERT INTO CA_ContrAgent (id_business, Name, NameKey) VALUES (?, ?, fold(?))"),
               {Trade, name.left(50), name.left(50)});
    const Value ca(db.lastInsertId());
    db.execute(QStringLiteral("INSERT INTO CA_Repr (id_ContrAgent, id_business, isJur, Name, NameKey, INN) "
                              "VALUES (?, ?, 1, ?, fold(?), ?)"),
               {ca, Trade, name, name, inn.isEmpty() ? Value() : Value(inn)});
    return {Value(db.lastInsertId()), ca};
}

Value textOrNull(const QString& s) {
    const QString t = s.trimmed();
    return t.isEmpty() ? Value() : Value(t);
}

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
        // The file read and each payment's payee named as the import's preview names it.
        const QVector<StatementRow> rows = StatementReader::readFile(file, Own);
        const PayeeRules rules(BankImportSettings::personRules());
        server::Transaction tr(db);
        // Each payment is looked for among those stored (a statement loaded twice pays once), its payee found
        // once per name, then written with its history row.
        server::Statement stored = db.prepare(QStringLiteral(
            "SELECT id_Oper FROM op_Oper2 WHERE id_Acc = 2 AND DateCreate = ? AND id_business = ? AND OperVid = 2 "
            "AND OperTypeIn = ? AND PriceOper_m4 = ? AND COALESCE(AccInv_PayAssignment, '') = ? AND Deleted = 0 "
            "AND HidedOper = 0 LIMIT 1"));
        server::Statement op = db.prepare(QStringLiteral(
            "INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, DateLocal, RealDataCreate, "
            "id_UserCreator, Id_CurrencyOper, PriceOper_m4, RateOper, Id_CurrencySys, SummSys_m4, RateSys, "
            "RateMain, id_Acc, id_Repr, id_ContrAgent, AccInv_PayAssignment, OpComment, Imp_PayBasic) "
            "VALUES (?, 2, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, 2, ?, ?, ?, ?, ?)"));
        server::Statement hist =
            db.prepare(QStringLiteral("INSERT INTO op_OperHist (id_Oper, ver, DateChange, id_User, Action) "
                                      "VALUES (?, 1, ?, 1, 'add')"));
        QHash<QString, std::pair<Value, Value>> parties;
        // The day's being open and the rates at a payment's moment, asked once per day and per moment.
        QHash<qint64, bool> closed;
        QHash<qint64, Value> rates;
        const Value currency = server::Figures::businessCurrency(db, Value(Trade));
        for (const StatementRow& r : rows) {
            const qint64 m4 = std::llround(r.amount * 10000);
            const qint64 day = r.date.ms / 86400000;
            auto shut = closed.constFind(day);
            if (shut == closed.constEnd())
                shut = closed.insert(day, server::Figures::blocked(db, Value(Trade), r.date.ms));
            if (*shut)
                continue;
            auto rate = rates.constFind(r.date.ms);
            if (rate == rates.constEnd())
                rate = rates.insert(r.date.ms, server::Figures::rateAt(db, currency, Value(Trade), r.date.ms));
            const Value docNo = textOrNull(r.docNo);
            stored.bindAll({r.date.ms, Trade, r.incoming ? 1 : 0, m4, docNo.isNull() ? QString() : docNo.toString()});
            const bool twice = stored.step();
            stored.reset();
            if (twice)
                continue;
            const QString name = rules.nameFor(r.comment, r.name).trimmed();
            const QString inn = r.inn.trimmed();
            const QString key = name + QChar(0) + inn;
            auto party = parties.constFind(key);
            if (party == parties.constEnd())
                party = parties.insert(key, partyOf(db, name, inn));
            bench::insertRow(op, {Trade, r.incoming ? 1 : 0, r.date.ms, DateTime::now().ms, r.date.ms, currency, m4,
                                  *rate, currency, m4, *rate, *rate, party->first, party->second, docNo,
                                  textOrNull(r.comment), textOrNull(r.corrAccount)});
            bench::insertRow(hist, {db.lastInsertId(), DateTime::now().ms});
        }
        tr.commit();
        cpu.pause();
        wrote = Written::now(f.run).since(before);
        f.forgetStatement(f.run);
        cpu.resume();
    }
    cpu.finish();
    mustMatch("statement", wrote);
    state.SetItemsProcessed(state.iterations() * Payments);
}
BENCHMARK(BM_StatementDirect)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReportRead(benchmark::State& state) {
    for (auto _ : state) {
        const ReportTable t = fixture().readReport();
        if (t.rowCount() < ReportRows)
            bench::fail("the report lost rows");
    }
    state.SetItemsProcessed(state.iterations() * ReportRows);
}
BENCHMARK(BM_ReportRead)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReportLoad(benchmark::State& state) {
    ProcessTime cpu(state);
    for (auto _ : state) {
        cpu.pause();
        fixture().restoreSeeded();
        const Written before = Written::now();
        cpu.resume();
        const ReportTable t = fixture().readReport();
        ReportLoader loader(*fixture().dm.rsCA, t, Trade, 1);
        const ReportLoader::Result r = loader.load(ReportLoader::Kind::Movement);
        cpu.pause();
        imported("report") = Written::now().since(before);
        cpu.resume();
        if (r.loaded != ReportRows)
            bench::fail("report rows were refused");
    }
    cpu.finish();
    state.SetItemsProcessed(state.iterations() * ReportRows);
}
BENCHMARK(BM_ReportLoad)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReportLoadSingle(benchmark::State& state) {
    ProcessTime cpu(state);
    for (auto _ : state) {
        cpu.pause();
        fixture().restoreSeeded();
        cpu.resume();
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
            bench::fail("report rows were refused");
    }
    cpu.finish();
    state.SetItemsProcessed(state.iterations() * ReportRows);
}
BENCHMARK(BM_ReportLoadSingle)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// What a floor writes of one report row that moves wares: the texts the load sends for it (its kind's
// operation and other side, the document's text, the group's name and code above it).
struct ReportRow {
    QString party;
    QString oper;
    QString doc;
    QString groupName;
    QString groupCode;
    double amount = 0;
    double price = 0;
    DateTime date;
};

// A report's line breaks become blanks in the texts kept of it.
QString oneLine(QString s) {
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ');
    return s;
}

// The report's rows that move wares, as the load reads them, and the session's caption.
QString reportRows(const ReportTable& t, const std::function<void(const ReportRow&)>& write) {
    QString period;
    QString groupName;
    QString groupCode;
    bool first = true;
    QString caption;
    for (int i = 0; i < t.rowCount(); ++i) {
        const QString d = t.cell(i, QStringLiteral("Col_D"));
        if (d.contains(QStringLiteral("Период")))
            period = QString(d).replace(QStringLiteral("Периодс"), QStringLiteral("Период с"));
        const QString e = t.cell(i, QStringLiteral("Col_E"));
        if (e.trimmed().isEmpty()) {
            ReportLoader::splitNameAndCode(d, groupName, groupCode);
            continue;
        }
        static const QStringList taken = {QStringLiteral("а/п"), QStringLiteral("к"), QStringLiteral("с/в"),
                                          QStringLiteral("р/н"), QStringLiteral("п/н")};
        if (!taken.contains(d) && d != u"в/п")
            continue;
        ReportRow r;
        r.amount = t.cell(i, QStringLiteral("Col_M")).toDouble();
        if (d == u"в/п" && r.amount <= 0)
            continue;
        const QString f = t.cell(i, QStringLiteral("Col_F"));
        StatementReader::parseDate(f, &r.date);
        r.price = r.amount != 0 ? std::fabs(t.cell(i, QStringLiteral("Col_P")).toDouble() / r.amount) : 0;
        const QString j = t.cell(i, QStringLiteral("Col_J"));
        r.oper = j;
        r.party = t.cell(i, QStringLiteral("Col_L"));
        if (d == u"р/н") {
            r.oper = r.party;
            r.party = j;
        } else if (d == u"а/п") {
            r.oper = QStringLiteral("Переработка продукта");
            r.party = j;
        } else if (d == u"с/в") {
            r.oper = QStringLiteral("с/в ") + j;
            r.party = j;
        } else if (d == u"к") {
            r.oper = QStringLiteral("Калькуляционные нормы");
            r.party = j;
        }
        if (r.amount == 0 || r.oper == u"реализация")
            continue;
        r.doc = oneLine(d + QStringLiteral(" №") + e + QStringLiteral(" от ") + f);
        r.groupName = groupName;
        r.groupCode = groupCode;
        if (first) {
            caption = QStringLiteral("Движение ") + period;
            first = false;
        }
        write(r);
    }
    return caption;
}

// The objects a row names, looked up by folded name once per distinct text, as the load's request does.
class Names {
public:
    explicit Names(server::Database& db) : m_db(db) {}
    Value warehouse(const QString& text) {
        static const QRegularExpression prefix(QStringLiteral("^\\s*склад\\s*:?\\s*"),
                                               QRegularExpression::CaseInsensitiveOption);
        return look(m_wh, text, [&] {
            return find(QStringLiteral("WH_WareHouse"), QStringLiteral("id_Warehouse"),
                        QString(text).remove(prefix).trimmed());
        });
    }
    Value counterparty(const QString& text) {
        return look(m_ca, text,
                    [&] { return find(QStringLiteral("CA_ContrAgent"), QStringLiteral("id_ContrAgent"), text); });
    }
    Value goods(const QString& name) {
        return look(m_goods, name, [&] { return find(QStringLiteral("PL_Goods"), QStringLiteral("id_Goods"), name); });
    }
    Value measure(const Value& goods) {
        return look(m_measure, goods.toString(), [&] {
            return m_db.scalar(QStringLiteral("SELECT id_Measure FROM PL_Goods WHERE id_Goods = ?"), {goods});
        });
    }

private:
    template <typename F> Value look(QHash<QString, Value>& cache, const QString& key, F find) {
        const auto it = cache.constFind(key);
        return it != cache.constEnd() ? *it : *cache.insert(key, find());
    }
    Value find(const QString& table, const QString& key, const QString& name) {
        if (name.trimmed().isEmpty())
            return {};
        return m_db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE id_business = ? AND NameKey = fold(?) "
                                          "ORDER BY Disabled, %1 LIMIT 1")
                               .arg(key, table),
                           {Trade, name.trimmed()});
    }
    server::Database& m_db;
    QHash<QString, Value> m_wh, m_ca, m_goods, m_measure;
};

// Where a row's wares go: its operation's warehouse, else its other side's; both make a transfer.
struct Places {
    Value wh, other, ca, goods;
};
Places placesOf(Names& names, const ReportRow& r) {
    Places p;
    p.goods = names.goods(r.groupName);
    p.ca = names.counterparty(r.party);
    const Value partyWh = p.ca.isNull() ? names.warehouse(r.party) : Value();
    p.wh = names.warehouse(r.oper);
    if (p.wh.isNull())
        p.wh = partyWh;
    else if (!Value::sameValue(partyWh, p.wh))
        p.other = partyWh;
    return p;
}

// A floor of the report: each iteration the report read and cleaned, then one transaction, committed, with
// the load's session row and what the writer made by `prepare(db, session)` writes for each row that moves
// wares; what it wrote is compared with the load's (report rows only, or every table).
template <class Prepare>
void reportFloor(benchmark::State& state, bool itemsOnly, Prepare&& prepare) {
    Fixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    bench::AsideCheckpoints aside(db);
    Written wrote;
    ProcessTime cpu(state);
    for (auto _ : state) {
        cpu.pause();
        f.restoreSeeded();
        const Written before = Written::now();
        cpu.resume();
        const ReportTable t = f.readReport();
        server::Transaction tr(db);
        db.execute(QStringLiteral("INSERT INTO SH_Session (id_business, IsRevision, Caption, DateCreate, id_User) "
                                  "VALUES (?, 0, NULL, ?, 1)"),
                   {Trade, DateTime::now().ms});
        const qint64 session = db.lastInsertId();
        Names names(db);
        auto write = prepare(db, session, names);
        const QString caption = reportRows(t, write);
        db.execute(QStringLiteral("UPDATE SH_Session SET Caption = ? WHERE id_Session = ?"), {caption, session});
        tr.commit();
        cpu.pause();
        wrote = Written::now().since(before);
        cpu.resume();
    }
    cpu.finish();
    mustMatch("report", wrote, itemsOnly);
    state.SetItemsProcessed(state.iterations() * ReportRows);
}

// The row kept in SH_Item with what was found for it, as the load keeps it.
server::Statement itemInsert(server::Database& db) {
    return db.prepare(QStringLiteral(
        "INSERT INTO SH_Item (id_Session, ItemKind, Mode, id_WareHouse, id_Goods, id_ContrAgent, id_Oper, WHText, "
        "GoodsText, CAText, GroupName, OperText, DocText, Col_B, Col_C, Col_G, GoodsCode, GroupCode, MeasureText, "
        "AmountText, Amount, Price_m4, Price2_m4, DateOper, eventType, comment) "
        "VALUES (?, 1, 1, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, '', '', '', ?, ?, '', ?, ?, ?, NULL, ?, 0, 'Загружено')"));
}
void keepItem(server::Statement& item, qint64 session, const Places& p, const Value& oper, const ReportRow& r) {
    bench::insertRow(item, {session, p.wh, p.goods, p.ca, oper, r.groupName, r.party, r.groupName, r.oper, r.doc,
                            r.groupCode, r.groupCode, Value(r.amount).toString(), r.amount,
                            std::llround(r.price * 10000), r.date.ms});
}

void BM_ReportDirect(benchmark::State& state) {
    reportFloor(state, true, [](server::Database& db, qint64 session, Names& names) {
        return [session, &names, item = std::make_shared<server::Statement>(itemInsert(db))](const ReportRow& r) {
            keepItem(*item, session, placesOf(names, r), Value(), r);
        };
    });
}
BENCHMARK(BM_ReportDirect)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReportDirectOpers(benchmark::State& state) {
    reportFloor(state, false, [](server::Database& db, qint64 session, Names& names) {
        auto op = std::make_shared<server::Statement>(db.prepare(QStringLiteral(
            "INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, DateLocal, RealDataCreate, "
            "id_UserCreator, Id_CurrencyOper, RateOper, Id_CurrencyInv, RateInv, RateMain, id_Warehouse, "
            "id_Warehouse_Ext, id_Repr, id_ContrAgent, Koeff, AccInv_PayAssignment, OpComment, id_Session, VatIn, "
            "AutoGen) VALUES (?, 1, ?, ?, ?, ?, 1, 1, 1, 1, 1, 1, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0)")));
        auto line = std::make_shared<server::Statement>(db.prepare(QStringLiteral(
            "INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, AmountOper, AmountOperBaseMS, "
            "PriceOper_m4, PriceInv_m4) VALUES (?, ?, ?, ?, ?, ?, ?)")));
        auto hist = std::make_shared<server::Statement>(
            db.prepare(QStringLiteral("INSERT INTO op_OperHist (id_Oper, ver, DateChange, id_User, Action) "
                                      "VALUES (?, 1, ?, 1, 'add')")));
        auto item = std::make_shared<server::Statement>(itemInsert(db));
        return [&db, &names, session, op, line, hist, item](const ReportRow& r) {
            // Settled with the counterparty when there is one, else (no transfer) income or expense. The
            // seeded report's rows all come in, from no other warehouse: no stock to check.
            const Places p = placesOf(names, r);
            const bool in = r.amount > 0;
            const Value koeff = !p.ca.isNull() || !p.other.isNull() ? 0 : in ? 1 : -1;
            const Value repr = p.ca.isNull() ? Value()
                                             : db.scalar(QStringLiteral("SELECT id_Repr FROM CA_Repr WHERE "
                                                                        "id_ContrAgent = ? ORDER BY Disabled, "
                                                                        "id_Repr LIMIT 1"),
                                                         {p.ca});
            const qint64 now = DateTime::now().ms;
            bench::insertRow(*op, {Trade, in ? 1 : 0, r.date.ms, now, r.date.ms, p.wh, p.other, repr, p.ca, koeff,
                                   r.doc.isEmpty() ? Value() : Value(r.doc),
                                   r.oper.isEmpty() ? Value() : Value(r.oper), session});
            const qint64 id = db.lastInsertId();
            const qint64 price = std::llround(r.price * 10000);
            const double qty = std::fabs(r.amount);
            bench::insertRow(*line, {id, p.goods, names.measure(p.goods), qty, qty, price, price});
            bench::insertRow(*hist, {id, now});
            keepItem(*item, session, p, Value(id), r);
        };
    });
}
BENCHMARK(BM_ReportDirectOpers)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A measured import over its floor, by the medians of their repetitions: in wall time and in processor time.
void printRatio(const char* what, const std::string& measured, const std::string& floor, const char* target) {
    const double m = bench::reportedMedian(measured);
    const double f = bench::reportedMedian(floor);
    if (m <= 0 || f <= 0)
        return;
    std::printf("%s: %.2fx its floor (%.0f ms over %.0f ms)%s\n", what, m / f, m, f, target);
    const double mc = bench::reportedMedian(measured, "cpu_ms");
    const double fc = bench::reportedMedian(floor, "cpu_ms");
    if (mc > 0 && fc > 0)
        std::printf("%s in processor time: %.2fx its floor (%.0f ms over %.0f ms)\n", what, mc / fc, mc, fc);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::runSpecified();
    benchmark::Shutdown();
    const char* const target = "; target within 1.5x";
    printRatio("Statement import", "BM_StatementImport", "BM_StatementDirect", target);
    printRatio("Statement import, one call a payment", "BM_StatementImportSingle",
                        "BM_StatementDirect", "");
    printRatio("Report load", "BM_ReportLoad", "BM_ReportDirectOpers", target);
    printRatio("Report load, one call a row", "BM_ReportLoadSingle", "BM_ReportDirectOpers", "");
    return 0;
}
