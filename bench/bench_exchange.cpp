// Operation export and import files and archiving to files, each beside the same rows read or written
// straight in SQLite in the same run (one iteration each; the ratio is the figure to watch, target 3x).
//
// BM_Export: 10,000 operations of the trade business (purchases of two lines, sales, receipts, transfers,
//   half with two extra values) read as archive rows ("dsArc2") and written into an export file.
//   BM_ExportDirect: the same archive rows read straight from SQLite (the archive's statement), kept and
//   named as the export keeps them, and written into the same file; checked once to be the same bytes.
// BM_Import: that file imported into the production business by names (one server transaction).
//   BM_ImportDirect: the same operations, lines and extra values inserted straight in one transaction, their
//   accounts, warehouses, representatives, counterparties and wares the production business's of the same
//   names.
// BM_Archive: 100,000 operations of the usual mix (ArcSeed) archived in one run and written into files of
//   400 operations.
//   BM_ArchiveDirect: the same run as one UPDATE, the same rows read straight from SQLite and written into
//   files of 400 operations.
#include "archive/exchange/file/OperExpFields.h"
#include "archive/exchange/model/ArcOperModel.h"
#include "archive/exchange/model/OperExpModel.h"
#include "archive/exchange/model/OperImpModel.h"
#include "bench/ArcSeed.h"
#include "common/Names.h"
#include "common/OperKinds.h"
#include "core/TDM.h"
#include "platform/data/DataSetFile.h"
#include "platform/net/SocketConnection.h"
#include "server/db/Database.h"
#include "server/db/DemoSeed.h"
#include "server/main/operations/ArcRowShape.h"
#include "server/main/service/SqlProvider.h"
#include "tests/support/ExchangeSeed.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace ravel;
using test::ExchangeSeed;

namespace {

constexpr int Exchanged = 10000;
constexpr int Archived = 100000;

struct Fixture {
    enum Mix { Exchange, Archive };
    explicit Fixture(int operations, Mix mix = Exchange) {
        server::Database db;
        db.open(server.dbPath());
        server::DemoSeed::seedCatalogs(db);
        if (mix == Archive)
            bench::ArcSeed::fill(db, ExchangeSeed::Trade, operations);
        else
            ExchangeSeed::operations(db, 1000, operations);
        ExchangeSeed::cloneCatalog(db, ExchangeSeed::Trade, ExchangeSeed::Production);
        ExchangeSeed::extraFields(db, ExchangeSeed::Trade, 1, 2);
        ExchangeSeed::extraFields(db, ExchangeSeed::Production, 4, 7);
        server.configure(*dm.mainSocket);
        dm.rsCA->open();
        dm.rsCA->call("DoLogin", {"admin", "admin"});
        dm.id_User = dm.rsCA->call("id_User");
    }
    test::TestServer server;
    TDM dm;
};

double seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void archiveRows(ClientDataSet& ds, ServerConnection* c) {
    ds.setProvider(c, names::provider::dsArc2);
    ds.setParam("@id_business", ExchangeSeed::Trade);
    ds.setParam("@DateFrom", DateTime::fromDate(2022, 1, 1));
    ds.setParam("@DateTo", DateTime::fromDate(2030, 1, 1));
    ds.open();
}

QTemporaryDir& dir() {
    static QTemporaryDir d;
    return d;
}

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
        state.counters["rows"] = model.operationRowCount();
    }
}
BENCHMARK(BM_Export)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The export file straight from SQLite: the archive rows "dsArc2" answers for archiveRows()'s parameters,
// without rate differences and mirrored sides, in the file's fields, each ware's category read once, the
// header rows of the extra fields (their names in the business, else their design titles), written as a
// dataset file.
QByteArray directExport(server::Database& db) {
    const QVector<FieldDef>& fields = OperExpFields::all();
    const QVector<server::SqlField> shape = server::ArcRowShape::fields();
    QVector<int> from;
    for (const FieldDef& f : fields) {
        int at = -1;
        for (int i = 0; i < shape.size() && at < 0; ++i)
            if (shape[i].name.compare(f.name, Qt::CaseInsensitive) == 0)
                at = i;
        from.append(at);
    }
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
    server::Statement st = db.prepare(
        QStringLiteral("SELECT ") + server::ArcRowShape::columns(QStringLiteral("a")) +
        QStringLiteral(" FROM v_ArcRow a JOIN v_OpLive l ON l.id_Oper = a.id_Oper WHERE ") +
        server::ArcRowShape::visibleTo(QStringLiteral("a"), QString::number(server::DemoSeed::AdminUserId)) +
        QStringLiteral(" AND a.id_business = ? AND a.DateCreate >= ? AND a.DateCreate <= ?"
                       " ORDER BY a.DateCreate, a.id_Oper, a.is_Mirr, a.id_OperWare"));
    st.bindAll({ExchangeSeed::Trade, DateTime::fromDate(2022, 1, 1).ms, DateTime::fromDate(2030, 1, 1).ms});
    server::Statement category = db.prepare(QStringLiteral(
        "SELECT c.Name FROM PL_Goods g JOIN PL_ctg_Goods c ON c.id_Ctg_Goods = g.id_Ctg_Goods WHERE g.id_Goods = ?"));
    QHash<qint64, Value> categories;
    DataSetFile::Content file;
    file.fields = fields;
    Row src;
    Row out(fields.size());
    auto cell = [&fields, &out](int i, const Value& v) {
        out[i] = v.isNull() || v.kind() == valueKindOf(fields[i].type) ? v : coerceToField(v, fields[i].type);
    };
    while (st.step()) {
        st.readRow(src);
        if (src[kind].toInt() == operkind::RateDifference || src[mirr].toBool())
            continue;
        for (int i = 0; i < fields.size(); ++i)
            cell(i, from[i] >= 0 ? src[from[i]] : Value());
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
    for (const Row& r : db.query(QStringLiteral("SELECT Type, NumPrm, ParName FROM OP_Oper_ExtDataNames "
                                                "WHERE id_business = ? AND Visible <> 0 AND Type IN (1, 2)"),
                                 {ExchangeSeed::Trade}))
        names.insert((r[0].toInt() == 1 ? QStringLiteral("DIG") : QStringLiteral("STR")) + r[1].toString(),
                     r[2].toString());
    for (const char* prefix : {"Str", "Dig"})
        for (int n = 1; n <= 15; ++n) {
            const QString field = QLatin1String(prefix) + QString::number(n);
            const bool dig = field.startsWith(u"Dig");
            const auto name = names.constFind(field.toUpper());
            const QString title =
                QStringLiteral("Бюджет|") +
                (name != names.constEnd() ? name.value()
                                          : QStringLiteral("%1 %2").arg(dig ? QStringLiteral("Число")
                                                                            : QStringLiteral("Строка"),
                                                                        QString::number(n)));
            for (int i = 0; i < fields.size(); ++i)
                out[i] = Value();
            cell(fieldOf("id_Oper"), Value(-1));
            cell(fieldOf("id_business"), Value(ExchangeSeed::Trade));
            cell(fieldOf("OperNum"), Value(field));
            cell(fieldOf("WareName"), Value(QString(title + (dig ? QStringLiteral("@1") : QStringLiteral("@2")))));
            file.rows.append(out);
        }
    for (qsizetype i = 0; i < file.rows.size(); ++i)
        file.order.push_back(static_cast<quint32>(i));
    file.status = QVector<quint8>(file.rows.size(), 0);
    file.originals = QVector<Row>(file.rows.size());
    return DataSetFile::write(file);
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
        out.close();
        state.SetIterationTime(seconds(start));
        state.counters["rows"] = static_cast<double>(DataSetFile::read(bytes).order.size());
    }
    // The same file as the export writes, byte for byte.
    {
        ClientDataSet rows;
        archiveRows(rows, f.dm.rsCA);
        OperExpModel model(*f.dm.rsCA);
        model.AddRows(rows, {});
        model.SetupExtDataColumns(ExchangeSeed::Trade);
        model.Save(dir().filePath("bench.ads"));
    }
    if (fileBytes(dir().filePath("bench.ads")) != fileBytes(dir().filePath("direct.ads"))) {
        std::fprintf(stderr, "the direct export writes another file than the export\n");
        std::abort();
    }
}
BENCHMARK(BM_ExportDirect)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Import(benchmark::State& state) {
    Fixture f(Exchanged);
    {
        ClientDataSet rows;
        archiveRows(rows, f.dm.rsCA);
        OperExpModel model(*f.dm.rsCA);
        model.AddRows(rows, {});
        model.SetupExtDataColumns(ExchangeSeed::Trade);
        model.Save(dir().filePath("import.ads"));
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        OperImpModel model(f.dm);
        model.LoadFile(dir().filePath("import.ads"));
        model.BuildExtDataMap(ExchangeSeed::Production);
        const OperImpModel::Result r = model.Import(ExchangeSeed::Production, Value());
        state.SetIterationTime(seconds(start));
        state.counters["operations"] = r.created.size();
    }
}
BENCHMARK(BM_Import)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ImportDirect(benchmark::State& state) {
    Fixture f(Exchanged);
    server::Database db;
    db.open(f.server.dbPath());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        db.exec("BEGIN");
        // The objects are the production business's of the same names, as the import finds them.
        auto same = [](const char* table, const char* key, const char* column) {
            return QStringLiteral("(SELECT t2.%2 FROM %1 t1 JOIN %1 t2 ON t2.NameKey = t1.NameKey AND "
                                  "t2.id_business = 2 WHERE t1.%2 = o.%3)")
                .arg(QLatin1String(table), QLatin1String(key), QLatin1String(column));
        };
        db.exec(QStringLiteral(
                    "INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, DateLocal, "
                    "RealDataCreate, id_UserCreator, Id_CurrencyOper, PriceOper_m4, RateOper, RateMain, Koeff, "
                    "OpComment, id_LC_Oper, id_Acc, id_Acc_Ext, id_Warehouse, id_Repr, id_ContrAgent) "
                    "SELECT 2, OperVid, OperTypeIn, DateCreate, DateLocal, RealDataCreate, 1, Id_CurrencyOper, "
                    "PriceOper_m4, RateOper, RateMain, Koeff, OpComment, id_Oper, %1, %2, %3, %4, %5 "
                    "FROM op_Oper2 o WHERE id_business = 1 AND id_Oper >= 1000")
                    .arg(same("Acc_Acc", "id_Acc", "id_Acc"), same("Acc_Acc", "id_Acc", "id_Acc_Ext"),
                         same("WH_WareHouse", "id_Warehouse", "id_Warehouse"),
                         same("CA_Repr", "id_Repr", "id_Repr"),
                         same("CA_ContrAgent", "id_ContrAgent", "id_ContrAgent")));
        db.exec(QStringLiteral(
                    "INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, "
                    "AmountOperBaseMS, PriceOper_m4, PriceInv_m4) SELECT n.id_Oper, %1, o.id_Measure, "
                    "o.RealKoef, o.AmountOper, o.AmountOperBaseMS, o.PriceOper_m4, o.PriceInv_m4 FROM "
                    "op_OperWare o JOIN op_Oper2 n ON n.id_LC_Oper = o.id_Oper AND n.id_business = 2")
                    .arg(same("PL_Goods", "id_Goods", "id_Goods")));
        db.exec(
            "INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, DigVal, StrVal) SELECT n.id_Oper, e.Type, "
            "e.NumPrm + 3, e.DigVal, e.StrVal FROM op_OperExtData e JOIN op_Oper2 n ON n.id_LC_Oper = "
            "e.id_Oper AND n.id_business = 2");
        db.exec("COMMIT");
        state.SetIterationTime(seconds(start));
    }
}
BENCHMARK(BM_ImportDirect)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Archive(benchmark::State& state) {
    Fixture f(Archived, Fixture::Archive);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ArcOperModel model(f.dm);
        model.SetBusiness(ExchangeSeed::Trade);
        model.Archive(QDate(2040, 1, 1));
        const QStringList files = model.ExportFiles(dir().filePath("bench.aex"), model.CountArchived());
        state.SetIterationTime(seconds(start));
        state.counters["files"] = files.size();
    }
}
BENCHMARK(BM_Archive)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The archived rows as the archive files hold them, straight from SQLite, with their field list.
QString archivedRows() {
    QString sql = QStringLiteral(
        "SELECT o.id_Oper, o.id_OperParent, o.id_Arc, o.DateCreate, o.RealDataCreate, o.id_LC_Oper, o.OperVid, "
        "o.id_Replicator, o.id_UserCreator, o.id_business, o.DateLocal, o.Correct, o.OperTypeIn, "
        "o.Id_CurrencyOper, CASE WHEN w.id_OperWare IS NULL THEN o.PriceOper_m4 ELSE w.PriceOper_m4 END "
        "/ 10000.0 AS PriceOper, o.RateOper, o.Id_CurrencySys, CASE WHEN w.id_OperWare IS NULL THEN "
        "o.SummSys_m4 ELSE w.SummSys_m4 END / 10000.0 AS SummSys, o.RateSys, o.id_Acc, o.id_Warehouse, "
        "o.id_Manufact, o.id_Repr, o.id_Acc_Ext, o.id_Warehouse_Ext, o.id_Manufact_Ext, o.id_FormalDistrib, "
        "o.id_FuncDistrib, o.id_UserChecker, o.CheckDate, o.Koeff, o.Id_CurrencyInv, o.RateInv, o.OrdNum, "
        "o.RateMain, o.VatIn, o.AutoGen, o.Imp_PayBasic, o.AccInv_PayAssignment, o.Contract, o.OpComment, "
        "w.id_OperWare, w.id_Goods, w.id_Measure, w.AmountOper, w.PriceInv_m4 / 10000.0 AS PriceInv");
    for (const char* kind : {"Dig", "Str"})
        for (int n = 1; n <= 15; ++n)
            sql += QStringLiteral(", e.%1%2").arg(QLatin1String(kind)).arg(n);
    return sql + QStringLiteral(
                     " FROM op_Oper2 o LEFT JOIN op_OperWare w ON w.id_Oper = o.id_Oper LEFT JOIN "
                     "op_OperExtRow e ON e.id_Oper = o.id_Oper WHERE o.id_business = 1 AND o.id_Arc IS NOT "
                     "NULL ORDER BY o.OrdNum, o.id_Oper, w.id_OperWare");
}

FieldType typeOf(const QString& column) {
    static const QStringList Texts = {"Imp_PayBasic", "AccInv_PayAssignment", "Contract", "OpComment"};
    static const QStringList Floats = {"PriceOper", "SummSys", "PriceInv", "AmountOper"};
    if (column.startsWith(u"Str") || Texts.contains(column))
        return FieldType::String;
    if (column.startsWith(u"Dig") || column.startsWith(u"Rate") || Floats.contains(column))
        return FieldType::Float;
    return FieldType::Integer;
}

void BM_ArchiveDirect(benchmark::State& state) {
    Fixture f(Archived, Fixture::Archive);
    server::Database db;
    db.open(f.server.dbPath());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        db.exec("BEGIN");
        db.exec("INSERT INTO Arc_Run (id_business, DateCreateArc, ArcDate, id_User) VALUES (1, 0, 0, 1)");
        db.exec("UPDATE op_Oper2 SET id_Arc = 1, OrdNum = n.rn FROM (SELECT id_Oper, ROW_NUMBER() OVER "
                "(ORDER BY DateCreate, id_Oper) AS rn FROM op_Oper2 WHERE id_business = 1 AND Deleted = 0 "
                "AND HidedOper = 0) n WHERE op_Oper2.id_Oper = n.id_Oper");
        db.exec("COMMIT");
        server::Statement st = db.prepare(archivedRows());
        QVector<FieldDef> fields;
        for (int i = 0; i < st.columnCount(); ++i)
            fields.append({st.columnName(i), typeOf(st.columnName(i)), 0});
        const int ordNum = 33;
        int files = 0;
        qint64 partEnd = 0;
        DataSetFile::Content part;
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
            part = DataSetFile::Content{};
        };
        Row row;
        while (st.step()) {
            st.readRow(row);
            const qint64 n = row[ordNum].toInt();
            if (n > partEnd) {
                flush();
                part.fields = fields;
                partEnd = ((n - 1) / 400 + 1) * 400;
            }
            for (int i = 0; i < row.size(); ++i)
                if (!row[i].isNull() && row[i].kind() != valueKindOf(fields[i].type))
                    row[i] = coerceToField(row[i], fields[i].type);
            part.rows.append(row);
        }
        flush();
        state.SetIterationTime(seconds(start));
        state.counters["files"] = files;
    }
}
BENCHMARK(BM_ArchiveDirect)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The models need an application, not a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
