// Operation export and import files and archiving to files, each beside the same rows read or written
// straight in SQLite in the same run (one iteration each; the ratio is the figure to watch, target 3x).
//
// BM_Export: 10,000 operations of the trade business (purchases of two lines, sales, receipts, transfers,
//   half with two extra values) read as archive rows ("dsArc2") and written into an export file.
//   BM_ExportDirect: the same archive rows read straight from SQLite (the archive's statement), kept and
//   named as the export keeps them, and written into the same file; checked once to be the same bytes.
// BM_Import: that file imported into the production business by names: the import model reads the file,
//   maps its extra fields and sends the operations 500 a call in one server transaction, where each call
//   finds the objects by name, prices the lines, judges the stock and writes the operations, their lines,
//   extra values, kept archive rows and history rows.
//   BM_ImportDirect: the same file parsed and the same rows written straight in SQLite in one transaction
//   (DirectImport says how); checked once to leave the same rows as the import, or the program aborts.
//   Each import and archive benchmark reports "process_cpu_ms", the processor time of all threads (the
//   server's too).
// BM_Archive: 100,000 operations of the usual mix (ArcSeed) archived in one run and written into files of
//   400 operations.
//   BM_ArchiveDirect: the same run as one UPDATE, the same rows read straight from SQLite and written into
//   files of 400 operations, in the archive's field types; checked once to write the same parts (fields
//   and rows) as the archive, or the program aborts.
#include "archive/exchange/file/OperExpFields.h"
#include "archive/exchange/model/ArcOperModel.h"
#include "archive/exchange/model/OperExpModel.h"
#include "archive/exchange/model/OperImpModel.h"
#include "bench/ArcSeed.h"
#include "bench/BenchSupport.h"
#include "common/Names.h"
#include "common/OperKinds.h"
#include "core/TDM.h"
#include "platform/data/DataSetFile.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/operations/WareStockRule.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/Figures.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/packets/ArgValue.h"
#include "server/main/service/transactions/KeptRowsPause.h"
#include "tests/support/ExchangeSeed.h"
#include "tests/support/TestServer.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

using namespace ravel;
using test::ExchangeSeed;

namespace {

// The export and import benchmarks and modelImport() all seed this many operations. The checks
// compare rows and ids between separate fixtures, so both sides of a pair must ask for the same
// number.
constexpr int Exchanged = 10000;
// BM_Archive and BM_ArchiveDirect must seed the same number, since their parts are compared one by
// one. At 400 operations a part, 100,000 archived operations fill 250 files.
constexpr int Archived = 100000;

// Each benchmark builds its own fixture: a server with a freshly seeded database and a logged-in
// client. Nothing imported or archived by one benchmark is seen by another, and the checks between
// fixtures rely on equal arguments seeding equal data, ids included.
struct Fixture {
    enum Mix { Exchange, Archive };
    // Seeds the database directly, then logs in. The catalogs come before the operations.
    explicit Fixture(int operations, Mix mix = Exchange) {
        // This connection serves the seeding only and is gone when the constructor returns. A
        // benchmark that needs SQLite opens its own on the same path.
        server::Database db;
        db.open(server.dbPath());
        server::DemoSeed::seedCatalogs(db);
        if (mix == Archive)
            bench::ArcSeed::fill(db, ExchangeSeed::Trade, operations);
        else
            ExchangeSeed::operations(db, 1000, operations);
        // The direct import aborts on a name the production business lacks, so the trade catalog
        // has to be cloned there before anything is imported.
        ExchangeSeed::cloneCatalog(db, ExchangeSeed::Trade, ExchangeSeed::Production);
        // The two businesses are given different numbers here. The import pairs extra fields by
        // title and type, so a field's slot in the file need not be its slot in the target
        // business.
        ExchangeSeed::extraFields(db, ExchangeSeed::Trade, 1, 2);
        ExchangeSeed::extraFields(db, ExchangeSeed::Production, 4, 7);
        // The socket must know the server before the connection opens, and the user id is asked
        // for only after the log-in.
        server.configure(*dm.mainSocket);
        dm.rsCA->open();
        dm.rsCA->call("DoLogin", {"admin", "admin"});
        dm.id_User = dm.rsCA->call("id_User");
    }
    // Declared before dm and therefore destroyed after it, so the client is torn down while its
    // server still exists.
    test::TestServer server;
    TDM dm;
};

// SetIterationTime takes seconds, hence no conversion here; the benchmarks print them as
// milliseconds through Unit().
double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of every thread since `from` (the in-process server's included), steadier than the clock
// on a busy machine.
double processMs(std::clock_t from) {
    // std::clock counts processor ticks of the whole process. Where CLOCKS_PER_SEC is 1,000,000, a
    // difference of 2,500,000 ticks gives 2,500 ms. The figure can exceed the elapsed time when
    // several threads work at once.
    return 1000.0 * static_cast<double>(std::clock() - from) / CLOCKS_PER_SEC;
}

// Opens the dataset on the trade business's archive rows. directExport() repeats the same business
// and dates in its own statement, so a change to either must be made in both or the byte check
// fails.
void archiveRows(ClientDataSet& ds, ServerConnection* c) {
    ds.setProvider(c, names::provider::dsArc2);
    ds.setParam("@id_business", ExchangeSeed::Trade);
    ds.setParam("@DateFrom", DateTime::fromDate(2022, 1, 1));
    ds.setParam("@DateTo", DateTime::fromDate(2030, 1, 1));
    ds.open();
}

// One temporary directory for the whole process, created at first use and removed at exit. The
// archive check needs this lifetime: BM_ArchiveDirect reads files that BM_Archive may have written
// much earlier.
QTemporaryDir& dir() {
    static QTemporaryDir d;
    return d;
}

// The trade business's operations exported into a file, as the export window writes it.
void writeExport(Fixture& f, const QString& path) {
    // The same steps BM_Export times, run here outside any timing. BM_ExportDirect checks its
    // bytes against this file, so the two sequences must stay alike.
    ClientDataSet rows;
    archiveRows(rows, f.dm.rsCA);
    OperExpModel model(*f.dm.rsCA);
    model.AddRows(rows, {});
    model.SetupExtDataColumns(ExchangeSeed::Trade);
    model.Save(path);
}

// The timed part runs from the request for the archive rows to the saved file. The seeding and the
// log-in happen before the loop.
void BM_Export(benchmark::State& state) {
    Fixture f(Exchanged);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ClientDataSet rows;
        archiveRows(rows, f.dm.rsCA);
        OperExpModel model(*f.dm.rsCA);
        model.AddRows(rows, {});
        model.SetupExtDataColumns(ExchangeSeed::Trade);
        model.Save(dir().filePath("bench.ads"));
        state.SetIterationTime(seconds(start));
        // Read after the time is recorded, so the counter costs nothing in the result.
        state.counters["rows"] = model.operationRowCount();
    }
}
// With manual time the report shows what SetIterationTime was given, which keeps the fixture's
// seeding out of the figure.
BENCHMARK(BM_Export)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The export file straight from SQLite: the archive rows "dsArc2" answers for archiveRows()'s parameters,
// without rate differences and mirrored sides, in the file's fields, each ware's category read once, the
// header rows of the extra fields (their names in the business, else their design titles), written as a
// dataset file.
QByteArray directExport(server::Database& db) {
    // Two layouts meet here: the fields of the export file, which fix the output's columns and
    // types, and the shape of an archive row, which fixes the order of the selected columns.
    const QVector<FieldDef>& fields = OperExpFields::all();
    const QVector<server::SqlField> shape = server::ArcRowShape::fields();
    // For each field of the file, the position of the same-named column in the archive row, or -1
    // where the row has none. Such a field is written as null unless it is filled separately, as
    // the category is.
    QVector<int> from;
    for (const FieldDef& f : fields) {
        int at = -1;
        for (int i = 0; i < shape.size() && at < 0; ++i)
            if (shape[i].name.compare(f.name, Qt::CaseInsensitive) == 0)
                at = i;
        from.append(at);
    }
    // Position of a field in the file's layout; shapeOf below does the same for the archive row.
    // Both answer -1 for an unknown name, and the callers index with the result directly, so the
    // names passed must exist.
    auto fieldOf = [&fields](const char* name) {
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    auto shapeOf = [&shape](const char* name) {
        for (int i = 0; i < shape.size(); ++i)
            if (shape[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    const int kind = shapeOf("OperVid"), mirr = shapeOf("is_Mirr"), goods = shapeOf("id_Goods");
    const int ctg = fieldOf("CtgName");
    // The view of live operations and the visibility condition for the admin user narrow the rows
    // to those this log-in may see. The ORDER BY is part of the result: the output is compared
    // byte for byte, so another order fails the check.
    server::Statement st = db.prepare(
        QStringLiteral("SELECT ") + server::ArcRowShape::columns(QStringLiteral("a")) +
        QStringLiteral(" FROM v_ArcRow a JOIN v_OpLive l ON l.id_Oper = a.id_Oper WHERE ") +
        server::ArcRowShape::visibleTo(QStringLiteral("a"), QString::number(server::DemoSeed::AdminUserId)) +
        QStringLiteral(" AND a.id_business = ? AND a.DateCreate >= ? AND a.DateCreate <= ?"
                       " ORDER BY a.DateCreate, a.id_Oper, a.is_Mirr, a.id_OperWare"));
    st.bindAll({ExchangeSeed::Trade, DateTime::fromDate(2022, 1, 1).ms, DateTime::fromDate(2030, 1, 1).ms});
    server::Statement category =
        db.prepare(QStringLiteral("SELECT c.Name FROM PL_Goods g JOIN PL_ctg_Goods c ON c.id_Ctg_Goods = "
                                  "g.id_Ctg_Goods WHERE g.id_Goods = ?"));
    // Category by ware id, so the catalog is asked once for each ware. A ware without a category
    // is remembered too, with its null.
    QHash<qint64, Value> categories;
    DataSetFile::Content file;
    file.fields = fields;
    Row src;
    // One row buffer serves the whole export. The copying loop below writes every cell, so no
    // value of the previous row survives in it.
    Row out(fields.size());
    // Stores a value in the type the file declares. Nulls and values already of the right kind
    // pass unchanged; others, such as an integer meant for a float field, are converted, because
    // the stored kind shows up in the file's bytes.
    auto cell = [&fields, &out](int i, const Value& v) {
        out[i] = v.isNull() || v.kind() == valueKindOf(fields[i].type) ? v : coerceToField(v, fields[i].type);
    };
    while (st.step()) {
        st.readRow(src);
        if (src[kind].toInt() == operkind::RateDifference || src[mirr].toBool())
            continue;
        for (int i = 0; i < fields.size(); ++i)
            cell(i, from[i] >= 0 ? src[from[i]] : Value());
        // The category comes from the ware's catalog entry and replaces what the loop above put in
        // that cell. Rows without a ware keep the cell as copied.
        if (!src[goods].isNull()) {
            auto it = categories.find(src[goods].toInt());
            if (it == categories.end()) {
                category.bindAll({src[goods]});
                it = categories.insert(src[goods].toInt(), category.scalar());
            }
            cell(ctg, it.value());
        }
        file.rows.append(out);
    }
    QHash<QString, QString> names; // "STR3" -> the business's name of the field
    // Only visible fields of type 1 (number) and 2 (text) are taken. A row with Type 1 and NumPrm
    // 4 is kept under "DIG4". Names of type 3, the dates, are not read, and no header row is
    // written for them.
    for (const Row& r : db.query(QStringLiteral("SELECT Type, NumPrm, ParName FROM OP_Oper_ExtDataNames "
                                                "WHERE id_business = ? AND Visible <> 0 AND Type IN (1, 2)"),
                                 {ExchangeSeed::Trade}))
        names.insert((r[0].toInt() == 1 ? QStringLiteral("DIG") : QStringLiteral("STR")) + r[1].toString(),
                     r[2].toString());
    // Thirty header rows follow the operations, Str1 to Str15 and then Dig1 to Dig15. Each has key
    // -1, the field in OperNum and the title with its type in WareName. An unnamed Dig4 is titled
    // "Бюджет|Число 4@1"; if the business calls it X, the title is "Бюджет|X@1".
    // DirectImport::operations() matches these titles.
    for (const char* prefix : {"Str", "Dig"})
        for (int n = 1; n <= 15; ++n) {
            const QString field = QLatin1String(prefix) + QString::number(n);
            const bool dig = field.startsWith(u"Dig");
            // The hash keys are upper case, so "Str3" has to be folded to "STR3" before the
            // lookup.
            const auto name = names.constFind(field.toUpper());
            const QString title =
                QStringLiteral("Бюджет|") +
                (name != names.constEnd()
                     ? name.value()
                     : QStringLiteral("%1 %2").arg(dig ? QStringLiteral("Число") : QStringLiteral("Строка"),
                                                   QString::number(n)));
            // The buffer still holds the last row written, an operation or the previous header
            // row, and must be emptied before the four cells are set.
            for (int i = 0; i < fields.size(); ++i)
                out[i] = Value();
            cell(fieldOf("id_Oper"), Value(-1));
            cell(fieldOf("id_business"), Value(ExchangeSeed::Trade));
            cell(fieldOf("OperNum"), Value(field));
            cell(fieldOf("WareName"),
                 Value(QString(title + (dig ? QStringLiteral("@1") : QStringLiteral("@2")))));
            file.rows.append(out);
        }
    // The order list names every row once, in the sequence just built. Status and originals need
    // one entry a row as well; zeros and empty rows are what the export's own file holds here, or
    // the byte check would fail.
    for (qsizetype i = 0; i < file.rows.size(); ++i)
        file.order.push_back(static_cast<quint32>(i));
    file.status = QVector<quint8>(file.rows.size(), 0);
    file.originals = QVector<Row>(file.rows.size());
    return DataSetFile::write(file);
}

// A file that cannot be opened comes back as an empty array, without an error.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The floor runs on a connection of this process to the fixture's database. The comparison export
// is made from that same fixture, so keys and dates are identical on both sides and the bytes can
// be compared.
void BM_ExportDirect(benchmark::State& state) {
    Fixture f(Exchanged);
    server::Database db;
    db.open(f.server.dbPath());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QByteArray bytes = directExport(db);
        QFile out(dir().filePath("direct.ads"));
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
        // Closing flushes what QFile still buffers, so it belongs to the timed part.
        out.close();
        state.SetIterationTime(seconds(start));
        // Counts every row of the file by parsing the bytes again, the thirty header rows
        // included. The time has already been recorded.
        state.counters["rows"] = static_cast<double>(DataSetFile::read(bytes).order.size());
    }
    // The same file as the export writes, byte for byte.
    writeExport(f, dir().filePath("bench.ads"));
    if (fileBytes(dir().filePath("bench.ads")) != fileBytes(dir().filePath("direct.ads"))) {
        std::fprintf(stderr, "the direct export writes another file than the export\n");
        std::abort();
    }
}
BENCHMARK(BM_ExportDirect)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The import straight in SQLite: the exchange file parsed, its operations grouped by key, every name
// looked up once in the target business (NameKey, as the import finds them), the extra fields mapped by
// the titles of the file's header rows, each operation with its lines and extra values inserted in key
// order, the cost of each line as the import prices it (an incoming line at its price, an outgoing one at
// the average cost of its ware at the place, kept in memory from the postings) and the free stock of every
// place a line takes from judged, then the kept rows and the history rows of the new operations, all in one
// transaction. No client model, packing, protocol, session, rights, staging tables or per-call
// bookkeeping; a name the business lacks (which the import would create) stops it.
class DirectImport {
public:
    // One object serves one run. The caches and m_extras are filled as the run goes and are not
    // emptied, so a second run needs a new object. The database is held by reference and must
    // outlive it.
    DirectImport(server::Database& db, qint64 business) : m_db(db), m_business(business) {}

    // Parses and groups the file, then writes everything in one transaction and returns how many
    // operations were created. Operations imported earlier are passed over and not counted.
    int run(const QByteArray& bytes) {
        file = DataSetFile::read(bytes);
        const QVector<QVector<qsizetype>> ops = operations();
        // A single moment dates all operations of the run. That is what lets rates be cached by
        // currency alone and stock be split once into postings up to the moment and after it.
        const std::optional<qint64> moment = server::Figures::newOperationMoment(m_db, Value(m_business));
        if (!moment)
            fail("the day is closed");
        m_moment = *moment;
        // IMMEDIATE takes the write lock at once. The next id, the keys already imported and the
        // stock are read after it, so no other writer can change them before the commit.
        m_db.exec("BEGIN IMMEDIATE");
        server::KeptRowsPause keep(m_db);
        prepare();
        // The first id the inserts will get. sqlite_sequence remembers the highest id ever issued,
        // even if that row is gone: with 1200 there and 1150 as the highest stored id, the result
        // is 1201. The COALESCEs matter because SQLite's two-argument MAX is null if either
        // argument is.
        const qint64 first =
            m_db.scalar("SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = "
                        "'op_Oper2'), 0), COALESCE((SELECT MAX(id_Oper) FROM op_Oper2), 0)) + 1")
                .toInt();
        int created = 0;
        // Starts one below first, so a run that creates nothing gives an empty range: BETWEEN 1201
        // AND 1200 matches no row.
        qint64 last = first - 1;
        for (const QVector<qsizetype>& rows : ops) {
            const qint64 id = operation(rows);
            if (id > 0) {
                ++created;
                last = id;
            }
        }
        // Kept rows and history are written for the whole id range at once. Under the write lock
        // the new operations are the only ones in first to last, so the range names exactly them.
        keep.writeFor(first, last);
        // History takes each operation's own ver and one change time for the whole run. It is
        // written before the commit, so operations and their history appear together.
        m_db.execute(
            "INSERT INTO op_OperHist (id_Oper, ver, DateChange, id_User, Action, Snapshot) SELECT id_Oper, "
            "ver, ?, ?, 'add', NULL FROM op_Oper2 WHERE id_Oper BETWEEN ? AND ?",
            {DateTime::now().ms, server::DemoSeed::AdminUserId, first, last});
        m_db.exec("COMMIT");
        return created;
    }

private:
    // Ends the whole process. The open transaction is never committed, so SQLite discards its
    // rows. Callers rely on the noreturn: the code after a call assumes the condition holds.
    [[noreturn]] static void fail(const char* why) {
        std::fprintf(stderr, "the direct import stops: %s\n", why);
        std::abort();
    }

    // The file's fields the import reads, found once.
    enum Field {
        // The order of these names is the order of FieldNames below; a field is added at the same
        // position in both.
        fKey,
        fKind,
        fKoeff,
        fCorrect,
        fIn,
        fCurOper,
        fCurOperShort,
        fPrice,
        fCurSys,
        fCurSysShort,
        fSumm,
        fWare,
        fCtg,
        fMeasure,
        fGoods,
        fAmount,
        fRepr,
        fReprName,
        fContrAgent,
        fAcc,
        fAccExt,
        fWarehouse,
        fWarehouseExt,
        fManufact,
        fManufactExt,
        fSrcName,
        fFormal,
        fFunc,
        fPayBasic,
        fPayAssignment,
        fComment,
        fContract,
        fReprEx,
        fMirr,
        fOperNum,
        // Kept last, so its value is the number of fields; it sizes FieldNames and m_at.
        FieldCount
    };
    // Column names in the file, one for each enumerator above. A surplus name does not compile,
    // but one too few would leave a null pointer at the end, which the compiler accepts.
    static constexpr const char* FieldNames[FieldCount] = {"id_Oper",
                                                           "OperVid",
                                                           "Koeff",
                                                           "Correct",
                                                           "OperTypeIn",
                                                           "CurrencyOperName",
                                                           "CurrencyOperShortName",
                                                           "PriceOper",
                                                           "CurrencySysName",
                                                           "CurrencySysShortName",
                                                           "SummSys",
                                                           "WareName",
                                                           "CtgName",
                                                           "MeasureName",
                                                           "id_Goods",
                                                           "AmountOper",
                                                           "id_Repr",
                                                           "ReprName",
                                                           "ContrAgentName",
                                                           "id_Acc",
                                                           "id_Acc_Ext",
                                                           "id_Warehouse",
                                                           "id_Warehouse_Ext",
                                                           "id_Manufact",
                                                           "id_Manufact_Ext",
                                                           "SrcName",
                                                           "FormalDistribName",
                                                           "FuncDistribName",
                                                           "Imp_PayBasic",
                                                           "AccInv_PayAssignment",
                                                           "OpComment",
                                                           "Contract",
                                                           "id_Repr_Ex",
                                                           "is_Mirr",
                                                           "OperNum"};
    // Finds a column of the loaded file without regard to case; -1 means the file does not have
    // it.
    int col(const QString& name) const {
        for (int i = 0; i < file.fields.size(); ++i)
            if (file.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    // Goes through m_at, so it may be used only once operations() has resolved the columns.
    Value cell(qsizetype row, Field f) const { return cell(row, m_at[f]); }
    // A column the file lacks reads as null, the same as an empty cell, so optional columns need
    // no check by the caller.
    Value cell(qsizetype row, int c) const { return c < 0 ? Value() : file.rows.value(row, c); }
    // Null and blank cells both become an empty string, which the lookups below take to mean that
    // no object is given.
    static QString text(const Value& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

    // The operations' rows by key ascending, mirrored rows left out; the header rows of the extra fields
    // (key -1) give the map of the file's extra fields onto the business's.
    QVector<QVector<qsizetype>> operations() {
        // Must come first: cell(row, Field) is used further down and depends on these positions.
        for (int f = 0; f < FieldCount; ++f)
            m_at[f] = col(QLatin1String(FieldNames[f]));
        // The business's extra fields under the titles the header rows carry. A field named X with
        // Type 2 and NumPrm 7 is kept as "Бюджет|X@2" and leads to (2, 7). If two fields share a
        // title and type, the later row replaces the earlier.
        QHash<QString, QPair<int, int>> byTitle;
        for (const Row& r : m_db.query("SELECT Type, NumPrm, ParName FROM OP_Oper_ExtDataNames WHERE "
                                       "id_business = ? AND Type BETWEEN 1 AND 3 AND NumPrm BETWEEN 1 AND 15",
                                       {m_business}))
            byTitle.insert(QStringLiteral("Бюджет|") + r[2].toString().trimmed() + QLatin1Char('@') +
                               r[0].toString(),
                           {int(r[0].toInt()), int(r[1].toInt())});
        // Accepts Dig, Str or Date followed by 1 to 15, so "Str15" passes and "Str16" does not.
        // The match keeps a header row from naming some other column of the file.
        static const QRegularExpression Extra(QStringLiteral("^(Dig|Str|Date)([1-9]|1[0-5])$"),
                                              QRegularExpression::CaseInsensitiveOption);
        QVector<QPair<qint64, qsizetype>> keyed;
        // Rows are visited through the file's order list, not by their position in storage.
        for (quint32 r : file.order) {
            const Value k = cell(r, fKey);
            // A header row is used only if its title is known to the business and its OperNum
            // names an extra column the file has. With the title above and OperNum "Str2", column
            // Str2 is mapped to type 2, slot 7. Other header rows are dropped silently.
            if (!k.isNull() && k.toInt() == -1) {
                const auto it = byTitle.constFind(text(cell(r, fWare)));
                const QString field = text(cell(r, fOperNum));
                if (it != byTitle.constEnd() && Extra.match(field).hasMatch() && col(field) >= 0)
                    m_extras.append({col(field), it.value()});
                continue;
            }
            // Rows without a positive key belong to no operation. Mirrored rows are left out as
            // well.
            if (k.isNull() || k.toInt() <= 0 || cell(r, fMirr).toBool())
                continue;
            keyed.append({k.toInt(), r});
        }
        // The sort has to be stable: rows of one operation keep the file's order, which decides
        // which row supplies the header and in what order the lines get their ids.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QVector<QVector<qsizetype>> out;
        // A new group starts wherever the key changes. Sorted keys 5, 5, 8 give a group of two
        // rows and a group of one.
        for (qsizetype i = 0; i < keyed.size(); ++i) {
            if (i == 0 || keyed[i].first != keyed[i - 1].first)
                out.append(QVector<qsizetype>());
            out.back().append(keyed[i].second);
        }
        return out;
    }

    // Runs inside the transaction. It prepares the three inserts for reuse and loads the keys
    // already imported and the business's currency.
    void prepare() {
        // The 35 placeholders are bound by position in operation(), so the column list and the
        // values there must change together. VatIn and AutoGen are the constants 1 and 0 at the
        // end.
        m_insOper = m_db.prepare(
            "INSERT INTO op_Oper2 (id_business, OperVid, id_UserCreator, Correct, OperTypeIn, "
            "Id_CurrencyOper, "
            "PriceOper_m4, RateOper, Id_CurrencySys, SummSys_m4, RateSys, id_Acc, id_Acc_Ext, id_Warehouse, "
            "id_Warehouse_Ext, id_Manufact, id_Manufact_Ext, id_Repr, id_ContrAgent, Koeff, "
            "id_FormalDistrib, "
            "id_FuncDistrib, Imp_PayBasic, AccInv_PayAssignment, OpComment, Contract, id_Repr_Ex, "
            "id_Replicator, "
            "id_LC_Oper, Id_CurrencyInv, RateInv, RateMain, DateCreate, DateLocal, RealDataCreate, VatIn, "
            "AutoGen) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,1,0)");
        m_insLine = m_db.prepare(
            "INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, "
            "AmountOperBaseMS, PriceOper_m4, SummSys_m4, PriceInv_m4) VALUES (?,?,?,?,?,?,?,?,?)");
        // One slot of an operation holds one row. If two columns of the file lead to the same
        // slot, the later value overwrites the earlier and no constraint error is raised.
        m_insExtra =
            m_db.prepare("INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, DigVal, StrVal, DateVal) VALUES "
                         "(?,?,?,?,?,?) "
                         "ON CONFLICT (id_Oper, Type, NumPrm) DO UPDATE SET DigVal = excluded.DigVal, "
                         "StrVal = excluded.StrVal, DateVal = excluded.DateVal");
        // An imported operation keeps the file's key in id_LC_Oper and has no replicator. These
        // keys let a file be imported again without duplicating its operations.
        m_seen.clear();
        for (const Row& r :
             m_db.query("SELECT id_LC_Oper FROM op_Oper2 WHERE id_business = ? AND id_Replicator "
                        "IS NULL AND id_LC_Oper IS NOT NULL",
                        {m_business}))
            m_seen.insert(r[0].toInt());
        m_curBsn = m_db.scalar("SELECT Id_Currency FROM Bsn_Business WHERE id_business = ?", {m_business});
    }

    // An object of the business by its folded name, looked up once.
    Value named(const char* table, const char* key, const QString& name) {
        // An empty name means that no object is given and yields null. A name that is given but
        // not found stops the program instead.
        if (name.isEmpty())
            return Value();
        const QString fold = server::folded(name);
        // The table is part of the cache key, so a warehouse and an account of the same name stay
        // apart.
        const QString at = QLatin1String(table) + QLatin1Char('\n') + fold;
        auto it = m_names.constFind(at);
        if (it == m_names.constEnd()) {
            // If several objects share a folded name, the lowest id is taken, which keeps the
            // choice the same from run to run.
            const Value id =
                m_db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE id_business = ? AND NameKey = ? "
                                           "ORDER BY %1 LIMIT 1")
                                .arg(QLatin1String(key), QLatin1String(table)),
                            {m_business, fold});
            if (id.isNull())
                fail("a name the business lacks");
            it = m_names.insert(at, id);
        }
        return it.value();
    }
    Value currency(const QString& name) {
        if (name.isEmpty())
            return Value();
        const QString fold = server::folded(name);
        auto it = m_currencies.constFind(fold);
        if (it == m_currencies.constEnd()) {
            const Value id =
                m_db.scalar("SELECT Id_Currency FROM Crn_Currency WHERE (id_Bsn IS NULL OR id_Bsn = ?) "
                            "AND (fold(Name) = ? OR fold(ShortName) = ?) ORDER BY id_Bsn IS NULL, "
                            "Id_Currency LIMIT 1",
                            {m_business, fold, fold});
            if (id.isNull())
                fail("an unknown currency");
            it = m_currencies.insert(fold, id);
        }
        return it.value();
    }
    // The moment is the same for the whole run, so the currency id is enough as a key. A rate that
    // comes back null is cached like any other.
    Value rate(const Value& currency) {
        if (currency.isNull())
            return Value();
        auto it = m_rates.constFind(currency.toInt());
        if (it == m_rates.constEnd())
            it = m_rates.insert(currency.toInt(),
                                server::Figures::rateAt(m_db, currency, Value(m_business), m_moment));
        return it.value();
    }
    // The representative of that name and its counterparty.
    QPair<Value, Value> representative(const QString& name) {
        // No name gives a pair of nulls. Otherwise the pair holds the representative and the
        // counterparty it belongs to, with the lowest id chosen among equal names.
        if (name.isEmpty())
            return {};
        const QString fold = server::folded(name);
        auto it = m_reprs.constFind(fold);
        if (it == m_reprs.constEnd()) {
            const QVector<Row> r =
                m_db.query("SELECT id_Repr, id_ContrAgent FROM CA_Repr WHERE id_business = ? AND "
                           "NameKey = ? ORDER BY id_Repr LIMIT 1",
                           {m_business, fold});
            if (r.isEmpty())
                fail("a representative the business lacks");
            it = m_reprs.insert(fold, {r[0][0], r[0][1]});
        }
        return it.value();
    }

    struct Ware {
        // The ware, the measure of the line, and the factor from that measure to the ware's own
        // one. The factor may be null; operation() then counts it as 1.
        Value goods, measure, koef;
    };
    // Resolves a line's ware once for each combination of name, category and measure. The
    // reference points into m_wares and is good only until the next ware is inserted, so callers
    // should not hold it across another call.
    const Ware& ware(const QString& name, const QString& category, const QString& measure) {
        const QString key = server::folded(name) + QLatin1Char('\n') + server::folded(category) +
                            QLatin1Char('\n') + server::folded(measure);
        auto it = m_wares.constFind(key);
        if (it != m_wares.constEnd())
            return it.value();
        // The category is a preference and not a condition: a ware whose category matches sorts
        // first, but one of the same name in another category is still accepted. IS yields 0 or 1
        // even for a ware without a category, where = would give null.
        const QVector<Row> goods = m_db.query(
            "SELECT g.id_Goods, g.id_Measure FROM PL_Goods g LEFT JOIN PL_ctg_Goods c ON c.id_Ctg_Goods = "
            "g.id_Ctg_Goods WHERE g.id_business = ? AND g.NameKey = ? ORDER BY c.NameKey IS ? DESC, "
            "g.id_Goods "
            "LIMIT 1",
            {m_business, server::folded(name), server::folded(category)});
        if (name.isEmpty() || goods.isEmpty())
            fail("a ware the business lacks");
        Ware w{goods[0][0], goods[0][1], Value()};
        const Value own = goods[0][1];
        // A measure in the file replaces the ware's own, and it must be one of the measures listed
        // for that ware. Without one the ware's own measure stays.
        if (!measure.isEmpty()) {
            w.measure =
                m_db.scalar("SELECT m.id_Measure FROM v_WareMeasure w JOIN PL_Measure m ON m.id_Measure = "
                            "w.id_Measure WHERE w.id_Goods = ? AND (m.NameKey = ? OR fold(m.ShortName) "
                            "= ?) LIMIT 1",
                            {w.goods, server::folded(measure), server::folded(measure)});
            if (w.measure.isNull())
                fail("a measure not of the ware");
        }
        // Divides the coefficient of the line's measure by that of the ware's own. With 10 and 1
        // the factor is 10, so an amount of 3 counts as 30 in stock. NULLIF turns a zero divisor
        // into a null factor.
        w.koef =
            m_db.scalar("SELECT lm.Koef / NULLIF(wm.Koef, 0) FROM v_WareMeasure lm JOIN v_WareMeasure wm ON "
                        "wm.id_Goods = lm.id_Goods AND wm.id_Measure = ? WHERE lm.id_Goods = ? AND "
                        "lm.id_Measure = ?",
                        {own, w.goods, w.measure});
        return m_wares.insert(key, w).value();
    }

    // Stock of a ware at a warehouse: what was posted up to the moment and after it before the import (read
    // once), then every posting of the operations written (all dated at the moment); the last incoming
    // posting prices a place whose stock is used up; the reservations' hold read once when first taken from.
    struct Stock {
        // qtyAll counts postings of any date and is used to judge free stock; qty and value stop
        // at the moment and give the average cost. The two values are in ten-thousandths, as
        // SummBsn_m4 is stored.
        double qtyAll = 0, qty = 0, value = 0, lastQty = 0, lastValue = 0;
        bool hasLast = false;
        std::optional<double> held;
    };
    // Reads a place from the database at first use and answers from memory afterwards. The
    // reference points into m_stock, so it must not be kept across a call that may insert another
    // place.
    Stock& stock(qint64 goods, qint64 place) {
        auto it = m_stock.find({goods, place});
        if (it != m_stock.end())
            return it.value();
        Stock st;
        // TOTAL answers 0.0 where SUM would answer null, so a place without postings starts at
        // zero with no special case.
        const QVector<Row> sum = m_db.query(
            "SELECT TOTAL(Qty), TOTAL(CASE WHEN DateCreate <= ?1 THEN Qty END), TOTAL(CASE WHEN DateCreate "
            "<= ?1 "
            "THEN SummBsn_m4 END) FROM v_PostWare WHERE id_Goods = ?2 AND ObjKind = 'W' AND ObjId = ?3",
            {m_moment, goods, place});
        st.qtyAll = sum[0][0].toDouble();
        st.qty = sum[0][1].toDouble();
        st.value = sum[0][2].toDouble();
        // The newest incoming posting up to the moment; the line id decides among postings of the
        // same date.
        const QVector<Row> last = m_db.query(
            "SELECT SummBsn_m4, Qty FROM v_PostWare WHERE id_Goods = ? AND ObjKind = 'W' AND ObjId = ? AND "
            "DateCreate <= ? AND Qty > 0 ORDER BY DateCreate DESC, id_OperWare DESC LIMIT 1",
            {goods, place, m_moment});
        if (!last.isEmpty()) {
            st.hasLast = true;
            st.lastValue = last[0][0].toDouble();
            st.lastQty = last[0][1].toDouble();
        }
        return m_stock.insert({goods, place}, st).value();
    }
    // Cost of one unit in the ware's own measure, or null if nothing was ever received. A value of
    // 1,500,000 over a quantity of 10 gives 15. If the stock is used up, the last receipt decides:
    // 240,000 over 2 gives 12. The epsilon keeps rounding residue from being used as a divisor.
    Value averageCost(qint64 goods, qint64 place) {
        const Stock& st = stock(goods, place);
        if (st.qty > server::StockEpsilon)
            return Value(st.value / st.qty / 10000.0);
        if (st.hasLast && st.lastQty > server::StockEpsilon)
            return Value(st.lastValue / st.lastQty / 10000.0);
        return Value();
    }

    // SQLite's ROUND(x) of a double, as the postings view rounds a line's value.
    static double sqlRound(double r) {
        // This is 2 to the power 52; a double beyond it has no fraction left to round. Below it
        // halves go away from zero, 2.5 to 3 and -2.5 to -3, because the cast cuts towards zero
        // after the half is added.
        constexpr double Whole = 4503599627370496.0;
        if (r < -Whole || r > Whole)
            return r;
        return static_cast<double>(static_cast<qint64>(r + (r < 0 ? -0.5 : 0.5)));
    }

    // A movement of one ware at one place: positive for goods received, negative for goods taken.
    // The quantity is in the ware's own measure and the value in ten-thousandths.
    struct Posting {
        qint64 goods, place;
        double qty, value;
    };

    // One operation of the file (its rows), as the import creates it; 0 for one imported before.
    qint64 operation(const QVector<qsizetype>& rows) {
        // The operation's own fields are read from its first row only. The other rows contribute
        // nothing but their lines.
        const qsizetype r0 = rows.first();
        auto f = [&](Field name) { return cell(r0, name); };
        // What the file's cells carry: a whole number, a text or nothing.
        auto whole = [&](Field name) {
            // Numbers in the file may be stored as floats. 7.0 becomes 7, 7.5 stops the import,
            // and null stays null.
            const Value v = f(name);
            if (!v.isNull() && v.toDouble() != std::trunc(v.toDouble()))
                fail("a fraction where a whole number goes");
            return v.isNull() ? v : Value(static_cast<qint64>(v.toDouble()));
        };
        // Takes the full name and falls back on the short one if the full name is null or empty.
        auto either = [&](Field name, Field shortName) {
            const Value n = f(name);
            return text(n.isNull() || n.toString().isEmpty() ? f(shortName) : n);
        };
        // A name counts only if the id cell beside it is filled. SrcName serves the account, the
        // warehouse and the manufact alike, and the filled id tells which of them it names. The
        // id's value is not used, as it belongs to the exporting business.
        auto when = [&](Field id, Field name) { return f(id).isNull() ? QString() : text(f(name)); };
        auto textOf = [&](Field name) { return server::arg::textOrNull(f(name), server::TextLength); };
        auto number = [](const Value& v) { return v.isNull() ? v : Value(v.toDouble()); };

        const Value key = whole(fKey);
        const int kind = static_cast<int>(whole(fKind).toInt());
        const Value koeff = whole(fKoeff);
        if (!koeff.isNull() && koeff.toInt() != -1 && koeff.toInt() != 0 && koeff.toInt() != 1)
            fail("a wrong Koeff");
        // The hold on a place is read once and then kept in memory, so a reservation written by
        // this run could be left out of it.
        if (kind == operkind::Reservation)
            fail("a reservation, which the stock rule reads from what is stored");
        // Zero tells run() that the operation was not created, so it is neither counted nor
        // allowed to move the end of the id range.
        if (m_seen.contains(key.toInt()))
            return 0;
        m_seen.insert(key.toInt());
        // Price and sum are stored on the operation only if it has no ware. Otherwise they belong
        // to its lines, and the operation's own stay null.
        const bool noWare = text(f(fWare)).isEmpty();
        const Value price = noWare ? number(f(fPrice)) : Value();
        const Value summ = noWare ? number(f(fSumm)) : Value();
        const Value curOper = currency(either(fCurOper, fCurOperShort));
        const Value curSys = currency(either(fCurSys, fCurSysShort));
        // With a representative given, the counterparty is the one it belongs to. Without one, the
        // counterparty is looked up by its own name.
        const QPair<Value, Value> party = representative(when(fRepr, fReprName));
        const Value counterparty = party.first.isNull()
                                       ? named("CA_ContrAgent", "id_ContrAgent", text(f(fContrAgent)))
                                       : party.second;
        const bool incoming = f(fIn).toBool();
        const Value rateOper = rate(curOper);
        const Value rateMain = rate(m_curBsn);
        // Used as a divisor below, so a null or zero rate is replaced by 1. The stored rate
        // columns still receive rateMain as it was read.
        const double main = rateMain.isNull() || rateMain.toDouble() == 0 ? 1.0 : rateMain.toDouble();
        const double inv = main; // the business's rate is stored as the operation's RateInv too
        const Value warehouse = named("WH_WareHouse", "id_Warehouse", when(fWarehouse, fSrcName));
        const Value warehouseExt = named("WH_WareHouse", "id_Warehouse", when(fWarehouseExt, fReprName));
        const Value manufact = named("MN_Manufact", "id_Manufact", when(fManufact, fSrcName));
        const Value place = warehouse.isNull() ? manufact : warehouse;
        m_insOper.reset();
        // Bound in the column order of m_insOper. SrcName leads to the operation's own side and
        // ReprName to the opposite one. The empty value is id_Replicator, and the key after it
        // goes to id_LC_Oper, the pair prepare() looks for on a later import. DateLocal takes the
        // real clock; the dates beside it take the run's moment.
        m_insOper.bindAll({m_business,
                           kind,
                           server::DemoSeed::AdminUserId,
                           f(fCorrect).toBool() ? 1 : 0,
                           incoming ? 1 : 0,
                           curOper,
                           server::m4(price),
                           rateOper,
                           curSys,
                           server::m4(summ),
                           rate(curSys),
                           named("Acc_Acc", "id_Acc", when(fAcc, fSrcName)),
                           named("Acc_Acc", "id_Acc", when(fAccExt, fReprName)),
                           warehouse,
                           warehouseExt,
                           manufact,
                           named("MN_Manufact", "id_Manufact", when(fManufactExt, fReprName)),
                           party.first,
                           counterparty,
                           koeff,
                           named("OP_FormalDistrib", "id_FormalDistrib", text(f(fFormal))),
                           named("OP_FuncDistrib", "id_FuncDistrib", text(f(fFunc))),
                           textOf(fPayBasic),
                           textOf(fPayAssignment),
                           textOf(fComment),
                           textOf(fContract),
                           representative(when(fReprEx, fReprName)).first,
                           Value(),
                           key,
                           m_curBsn,
                           rateMain,
                           rateMain,
                           m_moment,
                           DateTime::now().ms,
                           m_moment});
        m_insOper.exec();
        const qint64 id = m_db.lastInsertId();

        // Only these two kinds move stock here. Lines of other kinds are stored, but they create
        // no postings and are not judged.
        const bool posts = kind == operkind::Ware || kind == operkind::WareOpening;
        QVector<Posting> postings;
        for (qsizetype r : rows) {
            // A row without a ware has no line to store. An operation made only of such rows still
            // exists, just without lines.
            if (cell(r, fGoods).isNull())
                continue;
            const Ware& w = ware(text(cell(r, fWare)), text(cell(r, fCtg)), text(cell(r, fMeasure)));
            const Value amount(cell(r, fAmount).isNull() ? 0.0 : cell(r, fAmount).toDouble());
            const Value linePrice = number(cell(r, fPrice));
            const double k = w.koef.isNull() ? 1.0 : w.koef.toDouble();
            if (posts) { // the places are read before this line is stored
                // stock() reads the postings from the database at first use. Read after the
                // insert, the sum could already hold this line, and the posting added further down
                // would count it twice.
                if (!warehouse.isNull())
                    stock(w.goods.toInt(), warehouse.toInt());
                if (kind == operkind::Ware && !warehouseExt.isNull())
                    stock(w.goods.toInt(), warehouseExt.toInt());
            }
            // Cost of one unit in the line's measure. An incoming line at price 20 with rate 3 and
            // a business rate of 1.5 costs 40. An outgoing line with average 15 and factor 10
            // costs 150, as main and inv cancel out. If the price, the rate or the average is
            // unknown, the cost stays null.
            Value cost;
            if (incoming) {
                if (!linePrice.isNull() && !rateOper.isNull())
                    cost = Value(linePrice.toDouble() * rateOper.toDouble() / inv);
            } else if (!place.isNull()) {
                const Value average = averageCost(w.goods.toInt(), place.toInt());
                if (!average.isNull())
                    cost = Value(average.toDouble() * k * main / inv);
            }
            m_insLine.reset();
            m_insLine.bindAll({id, w.goods, w.measure, w.koef, amount, Value(amount.toDouble() * k),
                               server::m4(linePrice), server::m4(number(cell(r, fSumm))), server::m4(cost)});
            m_insLine.exec();
            if (!posts)
                continue;
            const double sign = incoming ? 1 : -1;
            // The value is worked out from the cost as stored, in ten-thousandths, so the running
            // stock agrees with what the postings view makes of the line. An amount of 3 at cost
            // 12.5 gives 3 * 125000 / 10000 = 37.5, and the posting carries 375000.
            const double value = cost.isNull()
                                     ? 0
                                     : amount.toDouble() * static_cast<double>(server::m4(cost).toInt()) /
                                           10000.0 * (rateMain.isNull() ? 1.0 : rateMain.toDouble()) / main;
            const double qty = amount.toDouble() * k;
            if (!warehouse.isNull())
                postings.append(
                    {w.goods.toInt(), warehouse.toInt(), sign * qty, sqlRound(sign * value * 10000)});
            // A ware operation with a second warehouse is a transfer, so that side gets the
            // opposite posting. An outgoing amount of 3 with factor 10 takes 30 from the first
            // warehouse and adds 30 to the second.
            if (kind == operkind::Ware && !warehouseExt.isNull())
                postings.append(
                    {w.goods.toInt(), warehouseExt.toInt(), -sign * qty, sqlRound(-sign * value * 10000)});
        }
        // The operation's postings move the stock after all its lines are priced; a place it takes from
        // must keep free stock.
        QHash<QPair<qint64, qint64>, double> claims;
        // Totals and the last receipt are updated in line order, matching the query in stock(),
        // where the higher line id is the later posting. claims gathers the operation's net change
        // for each ware and place.
        for (const Posting& p : postings) {
            Stock& st = stock(p.goods, p.place);
            st.qtyAll += p.qty;
            st.qty += p.qty;
            st.value += p.value;
            if (p.qty > 0) {
                st.hasLast = true;
                st.lastValue = p.value;
                st.lastQty = p.qty;
            }
            claims[{p.goods, p.place}] += p.qty;
        }
        // Only places with a net loss are judged. An operation that takes 30 and returns 30 at the
        // same place is passed over.
        for (auto it = claims.cbegin(); it != claims.cend(); ++it) {
            if (it.value() >= -server::StockEpsilon)
                continue;
            Stock& st = stock(it.key().first, it.key().second);
            // The hold is read when a place first loses stock, so places that only receive never
            // cost this query.
            if (!st.held)
                st.held = server::WareStockRule::held(m_db, it.key().first, it.key().second);
            // qtyAll already includes this operation and also counts postings dated after the
            // moment. With 40 left and 45 held, 5 are lacking and the import stops.
            if (st.qtyAll - *st.held < -server::StockEpsilon)
                fail("a line takes more than the place holds");
        }

        // Extra values come from the operation's first row, each into the type and slot its column
        // was mapped to by the header rows.
        for (const auto& [column, slot] : m_extras) {
            const Value v = cell(r0, column);
            if (v.isNull())
                continue;
            Value dig, str, date;
            // The type picks which of the three value columns is filled; the other two stay null.
            // Text is cut to 100 characters before it is checked. Whatever is neither number nor
            // text must hold a real date value.
            if (slot.first == 1)
                dig = number(v);
            else if (slot.first == 2)
                str = server::arg::textOrNull(Value(v.toString().left(100)), server::ExtraTextLength);
            else if (v.kind() == Value::Kind::DateTime)
                date = v;
            else
                fail("a date field that holds no date");
            // A text can still turn into null in textOrNull, and then no row is written for it.
            if (dig.isNull() && str.isNull() && date.isNull())
                continue;
            m_insExtra.reset();
            m_insExtra.bindAll({id, slot.first, slot.second, dig, str, date});
            m_insExtra.exec();
        }
        return id;
    }

    server::Database& m_db;
    qint64 m_business;
    qint64 m_moment = 0;
    DataSetFile::Content file;
    // Column of each Field in the loaded file, or -1 where it is absent. Filled by operations().
    int m_at[FieldCount] = {};
    QVector<QPair<int, QPair<int, int>>> m_extras; // file column -> (type, slot)
    server::Statement m_insOper, m_insLine, m_insExtra;
    // File keys of operations already present in the business, extended as the run creates more.
    QSet<qint64> m_seen;
    Value m_curBsn;
    // The caches for names, currencies and representatives hold found objects only, since a miss
    // ends the program.
    QHash<QString, Value> m_names, m_currencies;
    QHash<QString, QPair<Value, Value>> m_reprs;
    QHash<qint64, Value> m_rates;
    QHash<QString, Ware> m_wares;
    // Keyed by ware and warehouse. Once loaded, an entry is kept current by the postings of
    // operation() and is not read from the database again.
    QHash<QPair<qint64, qint64>, Stock> m_stock;
};

// What an import left in the business: its operations, lines, extra values, history and kept rows, every
// column but the clock's and the row ids whose order the import does not fix.
QStringList importedRows(server::Database& db, qint64 business) {
    // Operation and line ids are not in this list, so the comparison also requires both imports to
    // number their rows alike. That holds only if both start from equally seeded databases.
    static const QStringList Skipped = {"DateCreate", "DateLocal",       "RealDataCreate",
                                        "DateChange", "id_Oper_ExtData", "id_Hist"};
    const QString ops =
        QStringLiteral("id_Oper IN (SELECT id_Oper FROM op_Oper2 WHERE id_business = %1)").arg(business);
    QStringList out;
    // Every table has a fixed order, because the resulting lists are compared element by element.
    // The last two tables are the kept rows.
    for (const auto& [table, order] : {std::pair{"op_Oper2", "id_Oper"},
                                       {"op_OperWare", "id_OperWare"},
                                       {"op_OperExtData", "id_Oper, Type, NumPrm"},
                                       {"op_OperHist", "id_Oper, ver"},
                                       {"op_ArcLine", "id_Oper, rowid"},
                                       {"op_OperExtRow", "id_Oper"}}) {
        server::Statement st = db.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3")
                                              .arg(QLatin1String(table), ops, QLatin1String(order)));
        while (st.step()) {
            QString line = QLatin1String(table) + QLatin1Char(':');
            // Column names go in with the values, so the line printed on a mismatch shows which
            // column differs.
            for (int i = 0; i < st.columnCount(); ++i)
                if (!Skipped.contains(st.columnName(i)))
                    line += QLatin1Char(' ') + st.columnName(i) + QLatin1Char('=') + st.column(i).toString();
            out.append(line);
        }
    }
    return out;
}

// The rows the import itself left, from the run of BM_Import or, without it, from a run of its own.
QStringList& importedByTheModel() {
    // Empty means that the model has not imported yet in this process; BM_ImportDirect uses that
    // to decide whether to run it.
    static QStringList rows;
    return rows;
}

// The exported file imported into the production business by the import window's model.
OperImpModel::Result importFile(Fixture& f, const QString& path) {
    // The order of the calls matters: the extra fields are mapped from the loaded file onto the
    // target business, and the import then uses that map.
    OperImpModel model(f.dm);
    model.LoadFile(path);
    model.BuildExtDataMap(ExchangeSeed::Production);
    return model.Import(ExchangeSeed::Production, Value());
}

void keepImported(const Fixture& f) {
    // Reads the rows over a new connection after the import has finished, outside any timing.
    server::Database db;
    db.open(f.server.dbPath());
    importedByTheModel() = importedRows(db, ExchangeSeed::Production);
}

void BM_Import(benchmark::State& state) {
    Fixture f(Exchanged);
    // The file is exported from this same fixture before the timing starts. Loading it is part of
    // the timed import.
    writeExport(f, dir().filePath("import.ads"));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpu = std::clock();
        const OperImpModel::Result r = importFile(f, dir().filePath("import.ads"));
        state.SetIterationTime(seconds(start));
        state.counters["process_cpu_ms"] = processMs(cpu);
        state.counters["operations"] = r.created.size();
    }
    keepImported(f);
}
BENCHMARK(BM_Import)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Stands in for BM_Import if only the direct benchmark was chosen. It needs a fixture of its own:
// in the one BM_ImportDirect used, the file's operations are already imported.
void modelImport() {
    Fixture f(Exchanged);
    writeExport(f, dir().filePath("import.ads"));
    importFile(f, dir().filePath("import.ads"));
    keepImported(f);
}

void BM_ImportDirect(benchmark::State& state) {
    Fixture f(Exchanged);
    writeExport(f, dir().filePath("import.ads"));
    server::Database db;
    db.open(f.server.dbPath());
    // Commits on this connection leave the log's checkpoint to a thread, as the server's do, so
    // neither side pays for it inside the timing. Declared after db, it is destroyed first.
    bench::AsideCheckpoints aside(db);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpu = std::clock();
        const int created =
            DirectImport(db, ExchangeSeed::Production).run(fileBytes(dir().filePath("import.ads")));
        state.SetIterationTime(seconds(start));
        state.counters["process_cpu_ms"] = processMs(cpu);
        state.counters["operations"] = created;
    }
    // In a full run BM_Import is registered earlier and has already filled the list.
    if (importedByTheModel().isEmpty())
        modelImport();
    const QStringList direct = importedRows(db, ExchangeSeed::Production);
    if (direct != importedByTheModel()) {
        // Finds the first row that differs, for the message. If one list merely ends sooner, i
        // stops at its length and value(i) prints an empty line for it.
        qsizetype i = 0;
        while (i < direct.size() && i < importedByTheModel().size() && direct[i] == importedByTheModel()[i])
            ++i;
        std::fprintf(stderr,
                     "the direct import leaves other rows than the import (%lld of %lld, %lld):\n%s\n%s\n",
                     static_cast<long long>(i), static_cast<long long>(importedByTheModel().size()),
                     static_cast<long long>(direct.size()), qPrintable(direct.value(i)),
                     qPrintable(importedByTheModel().value(i)));
        std::abort();
    }
}
// One iteration only: a second on the same database would find every key already imported and
// write nothing.
BENCHMARK(BM_ImportDirect)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The files the archive wrote, from the run of BM_Archive or, without it, from a run of its own.
QStringList& archivedByTheModel() {
    // Holds paths and not contents, so the files must stay in dir() until the check has read them.
    static QStringList files;
    return files;
}

void BM_Archive(benchmark::State& state) {
    Fixture f(Archived, Fixture::Archive);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpu = std::clock();
        ArcOperModel model(f.dm);
        model.SetBusiness(ExchangeSeed::Trade);
        // The direct statement archives without a date limit, so this date has to lie after every
        // seeded operation for both to take the same ones.
        model.Archive(QDate(2040, 1, 1));
        // Writing the files is timed together with the archiving, as it is in BM_ArchiveDirect.
        const QStringList files = model.ExportFiles(dir().filePath("bench.aex"), model.CountArchived());
        state.SetIterationTime(seconds(start));
        state.counters["process_cpu_ms"] = processMs(cpu);
        state.counters["files"] = files.size();
        archivedByTheModel() = files;
    }
}
BENCHMARK(BM_Archive)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The archived rows as the archive files hold them, straight from SQLite, with their field list.
QString archivedRows() {
    // One row for each line of an operation, and one row for an operation without lines. Price and
    // sum come from the line if there is one, otherwise from the operation. The column order is
    // fixed by the archive's files, and BM_ArchiveDirect also finds OrdNum by its position.
    QString sql = QStringLiteral(
        "SELECT o.id_Oper, o.id_OperParent, o.id_Arc, o.DateCreate, o.RealDataCreate, o.id_LC_Oper, "
        "o.OperVid, "
        "o.id_Replicator, o.id_UserCreator, o.id_business, o.DateLocal, o.Correct, o.OperTypeIn, "
        "o.Id_CurrencyOper, CASE WHEN w.id_OperWare IS NULL THEN o.PriceOper_m4 ELSE w.PriceOper_m4 END "
        "/ 10000.0 AS PriceOper, o.RateOper, o.Id_CurrencySys, CASE WHEN w.id_OperWare IS NULL THEN "
        "o.SummSys_m4 ELSE w.SummSys_m4 END / 10000.0 AS SummSys, o.RateSys, o.id_Acc, o.id_Warehouse, "
        "o.id_Manufact, o.id_Repr, o.id_Acc_Ext, o.id_Warehouse_Ext, o.id_Manufact_Ext, o.id_FormalDistrib, "
        "o.id_FuncDistrib, o.id_UserChecker, o.CheckDate, o.Koeff, o.Id_CurrencyInv, o.RateInv, o.OrdNum, "
        "o.RateMain, o.VatIn, o.AutoGen, o.Imp_PayBasic, o.AccInv_PayAssignment, o.Contract, o.OpComment, "
        "w.id_OperWare, w.id_Goods, w.id_Measure, w.AmountOper, w.PriceInv_m4 / 10000.0 AS PriceInv");
    // Adds thirty columns, Dig1 to Dig15 and then Str1 to Str15, after the 46 above.
    for (const char* kind : {"Dig", "Str"})
        for (int n = 1; n <= 15; ++n)
            sql += QStringLiteral(", e.%1%2").arg(QLatin1String(kind)).arg(n);
    // Sorting by OrdNum keeps an operation's rows together and lets the parts be cut in a single
    // pass. Business 1 is written out here and must be the one BM_Archive passes as
    // ExchangeSeed::Trade.
    return sql + QStringLiteral(
                     " FROM op_Oper2 o LEFT JOIN op_OperWare w ON w.id_Oper = o.id_Oper LEFT JOIN "
                     "op_OperExtRow e ON e.id_Oper = o.id_Oper WHERE o.id_business = 1 AND o.id_Arc IS NOT "
                     "NULL ORDER BY o.OrdNum, o.id_Oper, w.id_OperWare");
}

// The field type is derived from the column's name, since SQLite itself has no date or boolean
// type. Anything not recognised counts as an integer, so a new column of another type must be
// added to one of the lists.
FieldType typeOf(const QString& column) {
    static const QStringList Texts = {"Imp_PayBasic", "AccInv_PayAssignment", "Contract", "OpComment"};
    static const QStringList Floats = {"PriceOper", "SummSys", "PriceInv", "AmountOper"};
    static const QStringList Dates = {"DateCreate", "RealDataCreate", "DateLocal", "CheckDate"};
    static const QStringList Flags = {"Correct", "OperTypeIn", "VatIn", "AutoGen"};
    if (column.startsWith(u"Str") || Texts.contains(column))
        return FieldType::String;
    if (column.startsWith(u"Dig") || column.startsWith(u"Rate") || Floats.contains(column))
        return FieldType::Float;
    if (Dates.contains(column))
        return FieldType::DateTime;
    if (Flags.contains(column))
        return FieldType::Boolean;
    return FieldType::Integer;
}

void BM_ArchiveDirect(benchmark::State& state) {
    Fixture f(Archived, Fixture::Archive);
    server::Database db;
    db.open(f.server.dbPath());
    bench::AsideCheckpoints aside(db);
    int written = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpu = std::clock();
        // The run's row and the numbering are committed together. The update writes id_Arc = 1
        // literally, which fits a fresh fixture where this is the first run.
        db.exec("BEGIN");
        db.exec("INSERT INTO Arc_Run (id_business, DateCreateArc, ArcDate, id_User) VALUES (1, 0, 0, 1)");
        // Live operations are numbered from 1 without gaps, by date and then id. Deleted and
        // hidden ones get neither number nor run id, so archivedRows() leaves them out.
        db.exec("UPDATE op_Oper2 SET id_Arc = 1, OrdNum = n.rn FROM (SELECT id_Oper, ROW_NUMBER() OVER "
                "(ORDER BY DateCreate, id_Oper) AS rn FROM op_Oper2 WHERE id_business = 1 AND Deleted = 0 "
                "AND HidedOper = 0) n WHERE op_Oper2.id_Oper = n.id_Oper");
        db.exec("COMMIT");
        server::Statement st = db.prepare(archivedRows());
        QVector<FieldDef> fields;
        for (int i = 0; i < st.columnCount(); ++i)
            fields.append({st.columnName(i), typeOf(st.columnName(i)), 0});
        // Zero-based position of OrdNum in the select list of archivedRows(). A column added
        // before it there shifts this number.
        const int ordNum = 33;
        int files = 0;
        // The highest OrdNum that still belongs to the current part. Starting at 0 makes the very
        // first row open a part.
        qint64 partEnd = 0;
        DataSetFile::Content part;
        // Writes the part collected so far and empties it. The first call finds no rows and
        // returns, so no empty file appears. Files are numbered from 0, and the check below relies
        // on that.
        auto flush = [&] {
            if (part.rows.isEmpty())
                return;
            for (qsizetype i = 0; i < part.rows.size(); ++i)
                part.order.push_back(static_cast<quint32>(i));
            part.status = QVector<quint8>(part.rows.size(), 0);
            part.originals = QVector<Row>(part.rows.size());
            QFile out(dir().filePath(QStringLiteral("direct %1.aex").arg(files++)));
            if (out.open(QIODevice::WriteOnly))
                out.write(DataSetFile::write(part));
            // This clears the field list too, which is why the caller sets it again for each new
            // part.
            part = DataSetFile::Content{};
        };
        Row row;
        while (st.step()) {
            st.readRow(row);
            const qint64 n = row[ordNum].toInt();
            // Parts are cut by operation number and not by row count, so the lines of an operation
            // are never split between files. Number 400 gives an end of 400 and number 401 gives
            // 800.
            if (n > partEnd) {
                flush();
                part.fields = fields;
                partEnd = ((n - 1) / 400 + 1) * 400;
            }
            // Values are brought to the declared field type in place; nulls stay. The check
            // compares values after reading both files, so they must have the archive's kinds.
            for (int i = 0; i < row.size(); ++i)
                if (!row[i].isNull() && row[i].kind() != valueKindOf(fields[i].type))
                    row[i] = coerceToField(row[i], fields[i].type);
            part.rows.append(row);
        }
        // Writes the last part, which no following row would trigger.
        flush();
        state.SetIterationTime(seconds(start));
        state.counters["process_cpu_ms"] = processMs(cpu);
        state.counters["files"] = files;
        written = files;
    }
    // Runs the archive itself if BM_Archive did not, on a fresh fixture, because the operations of
    // this one are already archived. The calls must stay the same as in BM_Archive.
    if (archivedByTheModel().isEmpty()) {
        Fixture model(Archived, Fixture::Archive);
        ArcOperModel arc(model.dm);
        arc.SetBusiness(ExchangeSeed::Trade);
        arc.Archive(QDate(2040, 1, 1));
        archivedByTheModel() = arc.ExportFiles(dir().filePath("bench.aex"), arc.CountArchived());
    }
    // The same rows in the same parts, field by field.
    bool same = archivedByTheModel().size() == written;
    for (int i = 0; same && i < written; ++i) {
        const DataSetFile::Content real = DataSetFile::read(fileBytes(archivedByTheModel()[i]));
        const DataSetFile::Content direct =
            DataSetFile::read(fileBytes(dir().filePath(QStringLiteral("direct %1.aex").arg(i))));
        // The comparison is made on parsed content and not on bytes: all rows, then the name and
        // type of every field. The third value of a field definition, set to 0 above, is not
        // compared.
        same = real.fields.size() == direct.fields.size() && real.rows == direct.rows;
        for (int c = 0; same && c < real.fields.size(); ++c)
            same =
                real.fields[c].name == direct.fields[c].name && real.fields[c].type == direct.fields[c].type;
        if (!same)
            std::fprintf(stderr, "the direct archive writes part %d otherwise than the archive\n", i + 1);
    }
    if (!same) {
        std::fprintf(stderr, "the direct archive writes other files than the archive (%d, %lld)\n", written,
                     static_cast<long long>(archivedByTheModel().size()));
        std::abort();
    }
}
// One iteration only, since the fixed run id and the numbering assume a database that has not been
// archived before.
BENCHMARK(BM_ArchiveDirect)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv);
}
