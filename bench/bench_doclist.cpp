// The document list and the invoice save, on loopback against an in-process server over the demo database.
//
// BM_DocList: the list of a business with 100,000 documents over a year (the nine kinds in turn, two priced
//   lines each for the kinds with sums), opened as the window opens it ("dsDocByOper", every kind, the whole
//   year) into a client dataset, then the window's text filter (number or organisation containing "77",
//   upper-cased) over every row. Timed: from the open to the filtered count.
// BM_DocListDirect, its floor: the provider's own SELECT run on a connection of this process, its rows read
//   into vectors (the kind's name, the information text made as the server makes it), filtered the same way.
//   It checks once that both lists hold the same rows and pass the same count, or aborts. Target: within
//   1.5x of the floor.
// BM_DocListWindow, printed apart: the list window of that business and year made, loaded as the user's
//   choice of the business loads it, and painted once; timed from the window's creation to its first paint.
// BM_InvoiceSave: a new invoice of 1,000 lines saved as its window does, as one request: "BeginTruns",
//   "Doc_InvoiceEdit" with the packed header, the lines through "dsDoc_InvWare" taking the id that call
//   answers, "CommitTrans"; the lines are appended to the dataset outside the timing (that is the window's
//   loading).
// BM_InvoiceSaveDirect, its floor: the same header and lines inserted straight into SQLite in one
//   transaction, the typed number checked and, taken, replaced by the next (as the save must); its
//   commits leave the log's checkpoint to a thread, as the server's do. Checked once per
//   run: its invoice holds the header and lines the window's save stored, every column but the ids, the
//   number and the creation time, or the program aborts. Target:
//   within 2x.
// cpu_ms (the saves): the processor time of the process over the save, the server's threads included.
// The save is one request: the header's call and the new lines as one packed block (ChangePacket::inserts),
// bound to the kept insert statement without a value per cell; beside its floor's inserts it keeps the
// request's encoding, the TLS socket and the keyed writes' stored answers.
#include "bench/BenchSupport.h"
#include "common/Names.h"
#include "common/PackedRecordLayouts.h"
#include "core/TDM.h"
#include "core/input/TfBsnSelector.h"
#include "core/model/ServerTransBatch.h"
#include "documents/TDocList.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"
#include "platform/data/PackedLayout.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/Statement.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestServer.h"

#include <QDateEdit>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace ravel;

namespace {

constexpr int Documents = 100000;
constexpr int InvoiceLines = 1000;
constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;
constexpr qint64 SaleOper = 5;
constexpr qint64 DayMs = 86400000;
const QString FilterText = QStringLiteral("77");
const QStringList KindNames{"",    "Счет",           "Акт взаимозачета", "Счет-фактура",
                            "Акт", "Накладная",      "Приходный ордер",  "Доверенность",
                            "ТТН", "Заявка на склад"};
const QStringList KindFlags{"@Doc_Account", "@Doc_ActCL",   "@Doc_AF",    "@Doc_FinalAct", "@Doc_Invoice",
                            "@Doc_Pay_In",  "@Doc_Warrant", "@Doc_WBill", "@Doc_WHOrd"};
const qint64 YearStart = DateTime::fromDate(2025, 1, 1, 0).ms;

struct Fixture {
    Fixture() {
        server::Database db;
        db.open(server.dbPath());
        server::DemoSeed::seedCatalogs(db);
        server::DemoSeed::seedCurrencies(db);
        server::DemoSeed::seedAdmin(db);
        server::DemoSeed::seedDocuments(db);
        server::DemoSeed::seedOperations(db);
        db.exec("BEGIN IMMEDIATE");
        server::Statement doc =
            db.prepare("INSERT INTO Doc_Doc (DocType, id_Oper, id_business, id_Doc_Org, id_DocCur, "
                       "id_UserCreator, Doc_Num, "
                       "Doc_Date, OrgName, Payer, Payer_Name, Bayer_Name, customer, OrgName2, Summ_m4) "
                       "VALUES (?, ?, 1, 1, 1, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        server::Statement line = db.prepare("INSERT INTO Doc_Ware (id_Doc, WareName, MesName, Amount, "
                                            "SummWare_m4) VALUES (?, ?, 'кг', ?, ?)");
        for (int i = 0; i < Documents; ++i) {
            const int type = 1 + i % 9;
            const QString party = QStringLiteral("Контрагент %1").arg(i % 500);
            doc.bindAll({type, 1 + i % 9, QString::number(1 + i / 9),
                         YearStart + qint64(i) * 365 * DayMs / Documents,
                         QStringLiteral("ООО «Фирма %1»").arg(i % 40), party, party, party, party, party,
                         type == 2 || type == 6 ? Value(qint64(i) * 10000 + 5000) : Value()});
            doc.exec();
            doc.reset();
            if (type == 1 || type == 3 || type == 4 || type == 5 || type == 8) {
                const qint64 id = db.lastInsertId();
                for (int n = 0; n < 2; ++n) {
                    line.bindAll(
                        {id, QStringLiteral("Товар %1").arg(i % 300 + n), 1.0 + n, qint64(1234500 + n)});
                    line.exec();
                    line.reset();
                }
            }
        }
        db.exec("COMMIT");
        db.exec("ANALYZE");
        server.configure(conn);
        conn.open();
        conn.call(names::method::DoLogin, {"admin", "admin"});
    }

    test::TestServer server;
    SocketConnection conn{names::MainObject};
    qint64 listed = -1; // the provider's row count and filtered count, for the floor's check
    qint64 filtered = -1;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

bool passes(const QString& number, const QString& org) {
    return number.toUpper().contains(FilterText) || org.toUpper().contains(FilterText);
}

void BM_DocList(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ClientDataSet ds;
        ds.setProvider(&f.conn, names::provider::dsDocByOper);
        for (const QString& flag : KindFlags)
            ds.setParam(flag, Value(1));
        ds.setParam("@id_Oper", Value());
        ds.setParam("@id_business", Value(Trade));
        ds.setParam("@DateFrom", Value(DateTime{YearStart}));
        ds.setParam("@DateTo", Value(DateTime{YearStart + 365 * DayMs - DayMs / 1000 - 1}));
        ds.open();
        f.listed = ds.recordCount();
        Field* number = ds.fieldByName("Doc_Num");
        Field* org = ds.fieldByName("OrgName");
        ds.onFilterRecord = [number, org](ClientDataSet&) {
            return passes(number->asString(), org->asString());
        };
        ds.setFiltered(true);
        f.filtered = ds.recordCount();
        benchmark::DoNotOptimize(f.filtered);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["rows"] = static_cast<double>(f.listed);
    state.counters["filtered"] = static_cast<double>(f.filtered);
}
BENCHMARK(BM_DocList)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DocListDirect(benchmark::State& state) {
    Fixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    qint64 rows = 0;
    qint64 passed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        server::Statement st = db.prepare(
            "SELECT d.DocType, d.id_Doc, d.Doc_Num, d.Doc_Date, COALESCE(d.OrgName, d.OrgName1), "
            "CASE d.DocType WHEN 1 THEN COALESCE(d.Payer, d.customer) WHEN 2 THEN d.OrgName2 WHEN 3 THEN "
            "d.Bayer_Name WHEN 4 THEN d.customer WHEN 5 THEN COALESCE(d.Payer_Name, d.RC_Name) WHEN 6 THEN "
            "d.Payer WHEN 7 THEN COALESCE(d.OrgName2, d.FIO) WHEN 8 THEN COALESCE(d.Payer_Name, d.RC_Name) "
            "WHEN 9 THEN d.Payer END, CASE WHEN d.DocType IN (2, 6) THEN d.Summ_m4 WHEN d.DocType IN "
            "(1, 3, 4, 5, 8) THEN (SELECT SUM(w.SummWare_m4) FROM Doc_Ware w WHERE w.id_Doc = d.id_Doc) END, "
            "c.ShortName, d.id_Oper FROM Doc_Doc d LEFT JOIN Crn_Currency c ON c.Id_Currency = d.id_DocCur "
            "WHERE d.DocType IN (1, 2, 3, 4, 5, 6, 7, 8, 9) AND d.id_business = ? AND d.Doc_Date BETWEEN ? "
            "AND ? "
            "ORDER BY d.Doc_Date, d.id_Doc");
        st.bindAll({Trade, YearStart, YearStart + 365 * DayMs - 1});
        std::vector<qint64> types, ids, dates, opers;
        std::vector<QString> names, numbers, orgs, infos;
        while (st.step()) {
            types.push_back(st.columnInt(0));
            names.push_back(KindNames.value(static_cast<int>(st.columnInt(0))));
            ids.push_back(st.columnInt(1));
            numbers.push_back(st.columnText(2));
            dates.push_back(st.columnInt(3));
            orgs.push_back(st.columnText(4));
            QString info = st.columnText(5);
            if (!st.isNull(6))
                info += QStringLiteral(", ") +
                        DisplayFormat::formatCurrency(Currency{st.columnInt(6)}, QStringLiteral("#,##0.00")) +
                        QLatin1Char(' ') + st.columnText(7);
            infos.push_back(info);
            opers.push_back(st.columnInt(8));
        }
        rows = static_cast<qint64>(ids.size());
        passed = 0;
        for (size_t i = 0; i < numbers.size(); ++i)
            passed += passes(numbers[i], orgs[i]) ? 1 : 0;
        benchmark::DoNotOptimize(passed);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (f.listed >= 0 && (f.listed != rows || f.filtered != passed)) {
        std::fprintf(stderr, "the floor lists %lld rows, %lld passing; the provider %lld, %lld\n",
                     static_cast<long long>(rows), static_cast<long long>(passed),
                     static_cast<long long>(f.listed), static_cast<long long>(f.filtered));
        std::abort();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["filtered"] = static_cast<double>(passed);
}
BENCHMARK(BM_DocListDirect)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DocListWindow(benchmark::State& state) {
    Fixture& f = fixture();
    static std::unique_ptr<TDM> dm;
    if (!dm) {
        dm = std::make_unique<TDM>();
        if (!test::logIn(*dm, f.server, "admin", "admin")) {
            bench::fail("no log-in");
            return;
        }
    }
    qint64 rows = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto* w = new TDocList;
        w->SetParams(Value(), Value(0));
        w->findChild<QDateEdit*>(QStringLiteral("dtFrom"))->setDate(QDate(2025, 1, 1));
        w->findChild<QDateEdit*>(QStringLiteral("dtTo"))->setDate(QDate(2025, 12, 31));
        w->businessSelector().SetID_Bsn(Value(Trade));
        w->resize(1280, 800);
        w->show();
        benchmark::DoNotOptimize(w->grab());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        rows = w->model().count();
        delete w;
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_DocListWindow)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

Value invoiceRecord() {
    const PackedLayout& layout = invLayout();
    QByteArray bytes = layout.blank();
    layout.set(bytes, QStringLiteral("id_Oper"), Value(SaleOper));
    layout.set(bytes, QStringLiteral("id_DocCur"), Value(1));
    layout.set(bytes, QStringLiteral("Doc_Num"), Value(QStringLiteral("Н-1")));
    layout.set(bytes, QStringLiteral("Doc_Date"), Value(DateTime::fromDate(2025, 3, 1, 0)));
    layout.set(bytes, QStringLiteral("OrgName"), Value(QStringLiteral("ООО «Торговый дом «Северный»")));
    layout.set(bytes, QStringLiteral("Payer_Name"), Value(QStringLiteral("ООО «Покупатель»")));
    layout.set(bytes, QStringLiteral("VAT"), Value(Currency::fromDouble(18)));
    return PackedLayout::pack(bytes);
}

void BM_InvoiceSave(benchmark::State& state) {
    Fixture& f = fixture();
    const Value record = invoiceRecord();
    int saved = 0;
    double cpu = 0;
    // The lines as the window holds them once it opened, outside the timing.
    const auto newLines = [&f](ClientDataSet& lines) {
        lines.setProvider(&f.conn, names::provider::dsDoc_InvWare);
        lines.setParam("@id_Invoice", Value(-1));
        lines.open();
        for (int i = 0; i < InvoiceLines; ++i) {
            lines.append();
            lines.fieldByName("WareName")->setValue(Value(QStringLiteral("Товар %1").arg(i)));
            lines.fieldByName("MesName")->setValue(Value(QStringLiteral("кг")));
            lines.fieldByName("Amount")->setValue(Value(1.0 + i));
            lines.fieldByName("SummWare")->setValue(Value(Currency::fromDouble(100.5 + i)));
            lines.post();
        }
    };
    const auto save = [&](ClientDataSet& lines) {
        // The window was offered a free number when it opened.
        QByteArray bytes = record.asBytes().left(invLayout().size());
        invLayout().set(bytes, QStringLiteral("Doc_Num"), Value(QStringLiteral("Н-%1").arg(++saved)));
        ServerTransBatch batch(&f.conn);
        const int header =
            batch.Call(names::method::Doc_InvoiceEdit, {Value(-1), PackedLayout::pack(bytes), Value(1)});
        batch.ApplyUnder(lines, QStringLiteral("id_Invoice"), header);
        return batch.Commit();
    };
    // The process's first save touches its memory for the first time; the timed ones reuse it, as the
    // floor does.
    ClientDataSet first;
    newLines(first);
    if (!save(first))
        bench::fail("the lines were refused");
    for (auto _ : state) {
        ClientDataSet lines;
        newLines(lines);
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = bench::Clock::processSeconds();
        if (!save(lines))
            bench::fail("the lines were refused");
        cpu += bench::Clock::processSeconds() - cpuStart;
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["cpu_ms"] = cpu * 1000.0 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_InvoiceSave)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// An invoice as a save leaves it, without its id, number and times: every other column of the header and
// the lines.
QStringList storedInvoice(server::Database& db, qint64 id) {
    const QString header = bench::columnsOf(db, QStringLiteral("Doc_Doc"),
                                            {QStringLiteral("id_Doc"), QStringLiteral("Doc_Num"),
                                             QStringLiteral("Doc_DateCreate")});
    const QString lines =
        bench::columnsOf(db, QStringLiteral("Doc_Ware"), {QStringLiteral("id_DocWare"), QStringLiteral("id_Doc")});
    return bench::rowsOf(db, QStringLiteral("SELECT %1 FROM Doc_Doc WHERE id_Doc = ?").arg(header), {id}) +
           bench::rowsOf(db, QStringLiteral("SELECT %1 FROM Doc_Ware WHERE id_Doc = ? ORDER BY id_DocWare").arg(lines),
                         {id});
}

void BM_InvoiceSaveDirect(benchmark::State& state) {
    Fixture& f = fixture();
    server::Database db;
    db.open(f.server.dbPath());
    bench::AsideCheckpoints aside(db);
    // The last invoice the window's save stored (BM_InvoiceSave runs first), for the check.
    const qint64 saved = db.scalar("SELECT MAX(id_Doc) FROM Doc_Doc WHERE DocType = 5").toInt();
    qint64 id = 0;
    const bench::Clock clock;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        db.exec("BEGIN IMMEDIATE");
        // The number typed is checked against the kind's numbers and, taken, replaced by the next, as the
        // save must.
        QString number = QStringLiteral("Н-1");
        if (!db.scalar("SELECT 1 FROM Doc_Doc WHERE id_business = 1 AND DocType = 5 AND Doc_Num = ? LIMIT 1",
                       {number})
                 .isNull())
            number = QString::number(
                db.scalar("SELECT MAX(CAST(Doc_Num AS INTEGER)) FROM Doc_Doc WHERE id_business = 1 AND "
                          "DocType = 5 AND Doc_Num <> '' AND Doc_Num NOT GLOB '*[^0-9]*' AND length(Doc_Num) "
                          "<= 18")
                    .toInt() +
                1);
        db.execute(
            "INSERT INTO Doc_Doc (DocType, id_Oper, id_business, id_Doc_Org, id_DocCur, id_UserCreator, "
            "Doc_Num, Doc_Date, Doc_DateCreate, OrgName, Payer_Name, VAT_m4) VALUES (5, ?, 1, 1, 1, 1, "
            "?, ?, ?, 'ООО «Торговый дом «Северный»', 'ООО «Покупатель»', 180000)",
            {SaleOper, number, DateTime::fromDate(2025, 3, 1, 0).ms, DateTime::now().ms});
        id = db.lastInsertId();
        server::Statement line = db.prepare("INSERT INTO Doc_Ware (id_Doc, WareName, MesName, Amount, "
                                            "SummWare_m4) VALUES (?, ?, 'кг', ?, ?)");
        for (int i = 0; i < InvoiceLines; ++i) {
            line.bindAll({id, QStringLiteral("Товар %1").arg(i), 1.0 + i, qint64((100.5 + i) * 10000)});
            line.exec();
            line.reset();
        }
        db.exec("COMMIT");
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["cpu_ms"] = clock.cpuPer(state) * 1000.0;
    // Once per run: the floor's invoice is the window's.
    if (saved > 0)
        bench::mustMatch("the invoice", storedInvoice(db, id), storedInvoice(db, saved));
}
BENCHMARK(BM_InvoiceSaveDirect)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runWindowBenchmarks(argc, argv);
}
