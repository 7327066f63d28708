/*
 * Fills SQLite databases with large, repeatable sets of made-up trade and money data for
 * benchmarks. Both fill methods work in one transaction: they insert catalogs from a generated
 * number series, take the first id of each batch and compute the operations' references from that
 * id and the row number. The triggers found by dropKeepTriggers are away while the operations go
 * in and are made again before the commit. seedCachedFile wraps such a filler in a file cache
 * keyed by a fingerprint, so an unchanged seed is copied instead of computed.
 */
#include "bench/ArcSeed.h"

#include "platform/data/Value.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/Statement.h"
#include "server/db/Transaction.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <sqlite3.h>

namespace ravel::bench {

namespace {

// ArcSeed::fill uses these as catalog sizes and as the moduli that spread operations over the
// catalog rows. Accounts equals the cycle of 20 operations, so the money operations, at residues
// 10 to 15, have the 11th to 16th account as id_Acc.
constexpr int Accounts = 20;
constexpr int Warehouses = 10;
constexpr int Counterparties = 500;
constexpr int Wares = 2000;

// The first of `count` rows a series insert has just added (AUTOINCREMENT hands out consecutive ids).
qint64 firstOf(server::Database& db, int count) {
    // Call it right after the insert and with the exact row count: a last id of 120 after 20 rows
    // gives 101.
    return db.lastInsertId() - count + 1;
}

// What decides the seeded rows: the schema the migrations made and the sources of the two seeds.
// Empty when the sources cannot be read (a copied program): nothing is then cached.
QByteArray seedFingerprint(server::Database& db, const QString& name, const QStringList& sources) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(name.toUtf8());
    for (const Row& r : db.query(QStringLiteral("SELECT name, sql FROM sqlite_master ORDER BY name")))
        h.addData((r[0].toString() + QLatin1Char('\n') + r[1].toString()).toUtf8());
    const QDir source(QStringLiteral(RAVEL_SOURCE_DIR));
    QStringList files = sources;
    const QDir seeds(source.filePath(QStringLiteral("server/db/demo")));
    for (const QString& f : seeds.entryList({QStringLiteral("DemoSeed*")}, QDir::Files, QDir::Name))
        files << QStringLiteral("server/db/demo/") + f;
    // No DemoSeed file was found, so the hash would not cover the catalog seed; the empty result
    // turns caching off.
    if (files.size() <= sources.size())
        return {};
    for (const QString& name : files) {
        QFile f(source.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        h.addData(f.readAll());
    }
    return h.result().toHex().left(16);
}

// Copies one connection's main database into another's, page by page (the server's own connection to the
// destination then reads the copy).
bool copyDatabase(sqlite3* from, sqlite3* to) {
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    if (!b)
        return false;
    // -1 asks for all the pages in one step. SQLITE_DONE reports a full copy, while a busy or
    // locked database gives another code and so false.
    const int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    return rc == SQLITE_DONE;
}

} // namespace

// Gives the numbers 0 to count - 1 as n(i): a count of 3 recurses while i < 2 and yields 0, 1, 2.
// The first row does not depend on the limit, so a count of 0 still yields one row and callers
// have to pass at least 1.
QString seriesOf(int count) {
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
        .arg(count - 1);
}

QVector<Row> dropKeepTriggers(server::Database& db) {
    // The escaped underscores match themselves; unescaped, each would match any character. The
    // creating SQL is read along with the name because the callers run it later to restore the
    // triggers.
    const QVector<Row> triggers =
        db.query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE "
                                "'tr\\_keep\\_%' ESCAPE '\\'"));
    for (const Row& t : triggers)
        db.exec(QStringLiteral("DROP TRIGGER ") + t[0].toString());
    return triggers;
}

// Builds two levels of groups, puts the wares in the lower one and returns the first ware's id.
// All three counts have to be at least 1.
qint64 seedWareTree(server::Database& db, qint64 business, int groups, int subgroups, int wares) {
    const Value bsn(business);
    db.execute(seriesOf(groups) +
                   QStringLiteral("INSERT INTO PL_ctg_Goods (id_business, Name, NameKey, ID_Main) "
                                  "SELECT ?, 'Группа ' || i, 'ГРУППА ' || i, 0 FROM n"),
               {bsn});
    const qint64 group = firstOf(db, groups);
    // The integer division fills one group after another: with 4 subgroups to a group, subgroup 5
    // goes to group + 1. The wares below go round the subgroups in turn instead.
    db.execute(
        seriesOf(groups * subgroups) +
            QStringLiteral("INSERT INTO PL_ctg_Goods (id_business, id_BaseCtg_Goods, Name, NameKey, ID_Main) "
                           "SELECT ?, ? + i / ?, 'Подгруппа ' || i, 'ПОДГРУППА ' || i, 0 FROM n"),
        {bsn, group, subgroups});
    const qint64 leaf = firstOf(db, groups * subgroups);
    db.execute(seriesOf(wares) +
                   QStringLiteral("INSERT INTO PL_Goods (id_business, id_Ctg_Goods, Name, NameKey, "
                                  "id_Measure, ID_Main) SELECT ?, ? + i % ?, 'Товар ' || i, "
                                  "'ТОВАР ' || i, ?, 0 FROM n"),
               {bsn, leaf, groups * subgroups, server::DemoSeed::PieceMeasureId});
    return firstOf(db, wares);
}

namespace {

// count warehouses named by their number; the first one's id.
qint64 seedWarehouses(server::Database& db, const Value& business, int count) {
    db.execute(seriesOf(count) +
                   QStringLiteral("INSERT INTO WH_WareHouse (id_business, Name, NameKey, ID_Main) "
                                  "SELECT ?, 'Склад ' || i, 'СКЛАД ' || i, 0 FROM n"),
               {business});
    return firstOf(db, count);
}

} // namespace

// Seeds catalogs, operations spread evenly between two moments and their lines, and returns the
// first warehouse's id. counterpartyGroups may be 0; the other counts have to be at least 1, as
// they drive a series and also serve as divisors or moduli.
qint64 WareTradeSeed::fill(server::Database& db, qint64 business) const {
    using server::DemoSeed;
    // A negative cache_size counts KiB, so this is 256 MiB, and it holds until the connection is
    // closed.
    db.exec(QStringLiteral("PRAGMA cache_size = -262144"));
    server::Transaction tr(db);
    const Value bsn(business);
    const qint64 wh = seedWarehouses(db, bsn, warehouses);
    qint64 caGroup = 0;
    if (counterpartyGroups > 0) {
        db.execute(seriesOf(counterpartyGroups) +
                       QStringLiteral("INSERT INTO Obj_Group (GrpKind, id_business, Name, NameKey) "
                                      "SELECT 5, ?, 'Группа клиентов ' || i, 'ГРУППА КЛИЕНТОВ ' || i FROM n"),
                   {bsn});
        caGroup = firstOf(db, counterpartyGroups);
    }
    // With no groups NULLIF makes the modulus NULL, and with it the whole sum, so id_CAGroup is
    // NULL rather than 0. With 5 groups, counterparty 7 goes to caGroup + 2.
    db.execute(seriesOf(counterparties) +
                   QStringLiteral("INSERT INTO CA_ContrAgent (id_business, Name, NameKey, Id_Currency, "
                                  "id_CAGroup, ID_Main) SELECT ?, 'Контрагент ' || i, 'КОНТРАГЕНТ ' || i, ?, "
                                  "? + i % NULLIF(?, 0), 0 FROM n"),
               {bsn, DemoSeed::BaseCurrencyId, caGroup, counterpartyGroups});
    const qint64 ca = firstOf(db, counterparties);
    const qint64 ware = seedWareTree(db, business, wareGroups, wareSubgroups, wares);

    const QVector<Row> triggers = dropKeepTriggers(db);
    // An empty table starts at 1. The ids are set explicitly, so row i is operation first + i and
    // the lines can pick the new operations by id_Oper >= first.
    const qint64 first =
        db.scalar(QStringLiteral("SELECT COALESCE(MAX(id_Oper), 0) + 1 FROM op_Oper2")).toInt();
    // Here k = i % 20. Residues 0 to 15 carry a counterparty, the first eight with OperTypeIn set;
    // 16 and 17 name a second warehouse instead; 18 has OperVid 101; 19 has OperVid 201 and a
    // counterparty when reservations is on, else OperVid 1, Koeff -1 and no counterparty. Row 36
    // has k = 16, so with 10 warehouses it names wh + 6 and wh + 7. Two rows in three are checked,
    // an hour after their creation.
    server::Statement op = db.prepare(
        seriesOf(operations) +
        QStringLiteral(
            "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, id_UserCreator, "
            "Id_CurrencyOper, RateOper, Id_CurrencyInv, RateInv, RateMain, id_Warehouse, id_Warehouse_Ext, "
            "id_ContrAgent, Koeff, CheckDate, id_UserChecker, Deleted) "
            "SELECT :first + i, :bsn, CASE WHEN k = 18 THEN 101 WHEN k = 19 AND :rez THEN 201 ELSE 1 END, "
            "  k < 8 OR k = 18, :start + i * :step, :user, 1, 1, 1, 1, 1, :wh + i % :whs, "
            "  CASE WHEN k IN (16, 17) THEN :wh + (i + 1) % :whs END, "
            "  CASE WHEN k < 16 OR (k = 19 AND :rez) THEN :ca + i % :cas END, "
            "  CASE WHEN k = 19 AND NOT :rez THEN -1 ELSE 0 END, "
            "  CASE WHEN i % 3 <> 0 THEN :start + i * :step + 3600000 END, "
            "  CASE WHEN i % 3 <> 0 THEN :user END, i % 50 = 7 "
            "FROM (SELECT i, i % 20 AS k FROM n)"));
    op.bind(":first", Value(first));
    op.bind(":bsn", bsn);
    op.bind(":rez", Value(reservations));
    op.bind(":start", Value(from));
    op.bind(":step", Value((to - from) / operations));
    op.bind(":user", Value(DemoSeed::AdminUserId));
    op.bind(":wh", Value(wh));
    op.bind(":whs", Value(warehouses));
    op.bind(":ca", Value(ca));
    op.bind(":cas", Value(counterparties));
    op.exec();
    // An operation gets 1 + id_Oper % 3 lines, whatever its OperVid. Operation 5 gets three: with
    // 2000 wares they are ware + 48, ware + 61 and ware + 74, each with an amount of 6, and the
    // first has PriceOper_m4 10000 * 56 and PriceInv_m4 10000 * 36.
    db.execute(
        QStringLiteral("INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, "
                       "AmountOperBaseMS, PriceOper_m4, PriceInv_m4) "
                       "SELECT o.id_Oper, ?1 + (o.id_Oper * 7 + l.n * 13) % ?2, ?3, 1, 1 + o.id_Oper % 9, "
                       "1 + o.id_Oper % 9, 10000 * (50 + (o.id_Oper + l.n) % 400), 10000 * (30 + (o.id_Oper "
                       "+ l.n) % 300) "
                       "FROM op_Oper2 o JOIN (SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3) l "
                       "ON l.n <= 1 + o.id_Oper % 3 WHERE o.id_Oper >= ?4"),
        {ware, wares, DemoSeed::PieceMeasureId, first});
    for (const Row& t : triggers)
        db.exec(t[1].toString());
    tr.commit();
    db.exec(QStringLiteral("ANALYZE"));
    return wh;
}

// The order matters: the catalogs give the ids that the operations refer to, the operations give
// those of the lines and extra values, and the rows taken from the two views come last, when the
// data is in place.
ArcSeedCounts ArcSeed::fill(server::Database& db, qint64 business, int operations) {
    using server::DemoSeed;
    // The indexes of a million operations do not fit the default page cache.
    db.exec(QStringLiteral("PRAGMA cache_size = -262144"));
    server::Transaction tr(db);
    const Value bsn(business);

    db.execute(seriesOf(Accounts) +
                   QStringLiteral("INSERT INTO Acc_Acc (id_business, Name, NameKey, ID_Main) "
                                  "SELECT ?, 'Счет ' || i, 'СЧЕТ ' || i, 0 FROM n"),
               {bsn});
    const qint64 acc = firstOf(db, Accounts);
    const qint64 wh = seedWarehouses(db, bsn, Warehouses);
    db.execute(
        seriesOf(Counterparties) +
            QStringLiteral("INSERT INTO CA_ContrAgent (id_business, Name, NameKey, Id_Currency, ID_Main) "
                           "SELECT ?, 'Контрагент ' || i, 'КОНТРАГЕНТ ' || i, ?, 0 FROM n"),
        {bsn, DemoSeed::BaseCurrencyId});
    const qint64 ca = firstOf(db, Counterparties);
    // Representative i belongs to counterparty i, so the same residue picks a matching pair for an
    // operation: row 503 gets the fourth of both.
    db.execute(seriesOf(Counterparties) +
                   QStringLiteral("INSERT INTO CA_Repr (id_ContrAgent, id_business, isJur, Name, NameKey, "
                                  "Id_Currency, ID_Main) SELECT ? + i, ?, 1, 'Представитель ' || i, "
                                  "'ПРЕДСТАВИТЕЛЬ ' || i, ?, 0 FROM n"),
               {ca, bsn, DemoSeed::BaseCurrencyId});
    const qint64 repr = firstOf(db, Counterparties);
    db.execute(QStringLiteral("INSERT INTO PL_ctg_Goods (id_business, Name, NameKey, ID_Main) "
                              "VALUES (?, 'Товары', 'ТОВАРЫ', 0)"),
               {bsn});
    const qint64 ctg = db.lastInsertId();
    db.execute(
        seriesOf(Wares) +
            QStringLiteral("INSERT INTO PL_Goods (id_business, id_Ctg_Goods, Name, NameKey, "
                           "id_Measure, ID_Main) SELECT ?, ?, 'Товар ' || i, 'ТОВАР ' || i, ?, 0 FROM n"),
        {bsn, ctg, DemoSeed::PieceMeasureId});
    const qint64 ware = firstOf(db, Wares);

    // The kept rows are made once at the end instead of by the triggers at every written row.
    const QVector<Row> triggers = dropKeepTriggers(db);

    ArcSeedCounts out;
    out.firstOperation =
        db.scalar(QStringLiteral("SELECT COALESCE(MAX(id_Oper), 0) + 1 FROM op_Oper2")).toInt();
    out.operations = operations;
    const qint64 start = DateTime::fromDate(2021, 1, 1).ms;
    // The three years are 1095 days or 94,608,000,000 ms, so a million operations lie 94,608 ms
    // apart. qMax keeps a count of 0 from dividing by zero.
    const qint64 step = (DateTime::fromDate(2024, 1, 1).ms - start) / qMax(operations, 1);
    // k = i % 20: 0..9 ware (9 a move between warehouses), 10..15 finance (15 between accounts),
    // 16..17 offsets, 18 an incoming ware opening balance, 19 empty.
    const QString kind =
        QStringLiteral("CASE WHEN i % 20 < 10 THEN 1 WHEN i % 20 < 16 THEN 2 WHEN i % 20 < 18 THEN 4 "
                       "WHEN i % 20 = 18 THEN 101 ELSE 0 END");
    // Here k is the OperVid computed by kind, not the residue i % 20. One row in 11 is in currency
    // 2 at a rate of 90.5, and an offset among them also gets its sum in currency 1: row 176 has
    // PriceOper_m4 10000 * 276 and SummSys_m4 905000 * 276, which is 90.5 times as much. DateLocal
    // runs 0 to 4 days ahead of DateCreate, and one row in 40 has the row before it as its parent.
    server::Statement op = db.prepare(
        seriesOf(operations) +
        QStringLiteral(
            "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, Correct, DateCreate, "
            "DateLocal, RealDataCreate, id_UserCreator, Id_CurrencyOper, PriceOper_m4, RateOper, "
            "Id_CurrencySys, SummSys_m4, RateSys, Id_CurrencyInv, RateInv, RateMain, id_Acc, id_Acc_Ext, "
            "id_Warehouse, id_Warehouse_Ext, id_Repr, id_ContrAgent, Koeff, id_OperParent, OpComment, "
            "CheckDate, id_UserChecker, Deleted, DateDeleted, id_UserDeleted) "
            "SELECT :first + i, :bsn, k, i % 3 <> 0, i % 97 = 0, :start + i * :step, "
            "  :start + i * :step + (i % 5) * 86400000, :start + i * :step, :user, "
            "  CASE WHEN i % 11 = 0 THEN 2 ELSE 1 END, "
            "  CASE WHEN k IN (2, 4) THEN 10000 * (100 + i % 5000) END, "
            "  CASE WHEN i % 11 = 0 THEN 90.5 ELSE 1 END, "
            "  CASE WHEN k = 4 AND i % 11 = 0 THEN 1 END, "
            "  CASE WHEN k = 4 AND i % 11 = 0 THEN 905000 * (100 + i % 5000) END, "
            "  CASE WHEN k = 4 AND i % 11 = 0 THEN 1 END, "
            "  CASE WHEN k IN (1, 101) THEN 1 END, CASE WHEN k IN (1, 101) THEN 1 END, 1, "
            "  CASE WHEN k = 2 THEN :acc + i % :accs END, "
            "  CASE WHEN i % 20 = 15 THEN :acc + (i + 1) % :accs END, "
            "  CASE WHEN k IN (1, 101) THEN :wh + i % :whs END, "
            "  CASE WHEN i % 20 = 9 THEN :wh + (i + 1) % :whs END, "
            "  CASE WHEN k IN (1, 2, 4) AND i % 20 NOT IN (9, 15) THEN :repr + i % :cas END, "
            "  CASE WHEN k IN (1, 2, 4) AND i % 20 NOT IN (9, 15) THEN :ca + i % :cas END, "
            "  CASE WHEN k = 2 THEN i % 3 - 1 WHEN k IN (1, 4) THEN 0 END, "
            "  CASE WHEN i % 40 = 1 THEN :first + i - 1 END, "
            "  'Операция ' || i, "
            "  CASE WHEN i % 3 = 0 THEN :start + i * :step + 3600000 END, "
            "  CASE WHEN i % 3 = 0 THEN :user END, "
            "  i % 50 = 7, CASE WHEN i % 50 = 7 THEN :start + i * :step END, "
            "  CASE WHEN i % 50 = 7 THEN :user END "
            "FROM (SELECT i, ") +
        kind + QStringLiteral(" AS k FROM n)"));
    op.bind(":first", Value(out.firstOperation));
    op.bind(":bsn", bsn);
    op.bind(":start", Value(start));
    op.bind(":step", Value(step));
    op.bind(":user", Value(DemoSeed::AdminUserId));
    op.bind(":acc", Value(acc));
    op.bind(":accs", Value(Accounts));
    op.bind(":wh", Value(wh));
    op.bind(":whs", Value(Warehouses));
    op.bind(":repr", Value(repr));
    op.bind(":ca", Value(ca));
    op.bind(":cas", Value(Counterparties));
    op.exec();

    // One to three lines per ware operation, cost below price.
    out.lines = db.execute(
        QStringLiteral(
            "INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, AmountOperBaseMS, "
            "PriceOper_m4, SummSys_m4, PriceInv_m4) "
            "SELECT o.id_Oper, ?1 + (o.id_Oper * 7 + l.n * 13) % ?2, ?3, 1, 1 + o.id_Oper % 9, "
            "1 + o.id_Oper % 9, 10000 * (50 + (o.id_Oper + l.n) % 400), NULL, "
            "10000 * (30 + (o.id_Oper + l.n) % 300) "
            "FROM op_Oper2 o JOIN (SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3) l "
            "ON l.n <= 1 + o.id_Oper % 3 WHERE o.id_Oper >= ?4 AND o.OperVid IN (1, 101)"),
        {ware, Wares, DemoSeed::PieceMeasureId, out.firstOperation});

    // A quarter of the operations carry a number, a text and a date; one in eight two more.
    const QString extra = QStringLiteral(
        "INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, DigVal, StrVal, DateVal) "
        "SELECT id_Oper, %1, %2, %3, %4, %5 FROM op_Oper2 WHERE id_Oper >= ?1 AND id_Oper % %6 = 0");
    // Each entry holds SQL text for Type, NumPrm, DigVal, StrVal and DateVal, then the divisor of
    // id_Oper. Operation 12 gets the first three entries and operation 16 all five, where a
    // repeated Type differs in NumPrm.
    const char* const values[][6] = {
        {"1", "1", "id_Oper * 1.5", "NULL", "NULL", "4"},
        {"2", "2", "NULL", "'Договор ' || id_Oper", "NULL", "4"},
        {"3", "3", "NULL", "NULL", "DateCreate + 86400000", "4"},
        {"1", "7", "id_Oper % 1000", "NULL", "NULL", "8"},
        {"2", "15", "NULL", "'Счет ' || (id_Oper % 500)", "NULL", "8"},
    };
    for (const auto& v : values)
        out.extraValues +=
            db.execute(extra.arg(QLatin1String(v[0]), QLatin1String(v[1]), QLatin1String(v[2]),
                                 QLatin1String(v[3]), QLatin1String(v[4]), QLatin1String(v[5])),
                       {out.firstOperation});
    // SELECT * matches columns by position, so the view has to list them in the table's order; the
    // same holds for the next insert.
    db.execute(QStringLiteral("INSERT INTO op_ArcLine SELECT * FROM v_ArcLine WHERE id_Oper >= ?"),
               {out.firstOperation});
    db.execute(QStringLiteral("INSERT INTO op_OperExtRow SELECT * FROM v_OperExt WHERE id_Oper >= ?"),
               {out.firstOperation});
    for (const Row& t : triggers)
        db.exec(t[1].toString());
    tr.commit();
    return out;
}

// The name holds the business and the count, so each pair has its own cache entry. This source is
// hashed too, so any edit here, even of a comment, leads to a new entry.
ArcSeedCounts ArcSeed::seedFile(server::Database& db, const QString& path, qint64 business, int operations) {
    ArcSeedCounts counts;
    const QByteArray kept = seedCachedFile(
        db, path, QStringLiteral("arcseed-%1-%2").arg(business).arg(operations),
        {QStringLiteral("bench/ArcSeed.cpp")}, QStringLiteral("%1 operations").arg(operations),
        [&](server::Database& to) -> QByteArray {
            // A declared type: the sum of byte arrays is a builder over temporaries gone at the return.
            counts = fill(to, business, operations);
            return QByteArray::number(counts.operations) + ' ' + QByteArray::number(counts.lines) + ' ' +
                   QByteArray::number(counts.extraValues) + ' ' + QByteArray::number(counts.firstOperation);
        });
    // On a cache hit the filler did not run and the counts come from this text alone, in the order
    // the lambda wrote them. Text that is not four parts leaves counts as they are.
    const QList<QByteArray> n = kept.split(' ');
    if (n.size() == 4)
        counts = {n[0].toLongLong(), n[1].toLongLong(), n[2].toLongLong(), n[3].toLongLong()};
    return counts;
}

// Leaves db open at path, filled from the cache or by fill. The text fill returns is stored beside
// the cached database and handed back on a hit, so it has to carry whatever the caller needs to
// know about the seed.
QByteArray ArcSeed::seedCachedFile(server::Database& db, const QString& path, const QString& name,
                                   const QStringList& sources, const QString& what,
                                   const std::function<QByteArray(server::Database&)>& fill) {
    db.open(path);
    server::DemoSeed::seedCatalogs(db);
    QElapsedTimer timer;
    timer.start();
    const QString cacheDir = qEnvironmentVariable("RAVEL_BENCH_SEED_CACHE");
    // Without the environment variable the fingerprint stays empty, and an empty one stops both
    // the reading and the writing of the cache. The database has to be open by now, as its schema
    // goes into the hash.
    const QByteArray print = cacheDir.isEmpty() ? QByteArray() : seedFingerprint(db, name, sources);
    const QString cached =
        QDir(cacheDir).filePath(QStringLiteral("%1-%2.db").arg(name, QString::fromLatin1(print)));
    QByteArray kept;
    bool copied = false;
    QFile keptFile(cached + QStringLiteral(".counts"));
    // The counts file is written last, after the database has its final name, and an entry without
    // it is not used.
    if (!print.isEmpty() && keptFile.open(QIODevice::ReadOnly)) {
        kept = keptFile.readAll();
        server::Database from;
        from.open(cached);
        // The copy replaces the whole database, catalogs included. If it fails, copied stays false
        // and the seed is computed as usual.
        if (copyDatabase(from.handle(), db.handle())) {
            db.exec(QStringLiteral("PRAGMA cache_size = -262144"));
            std::printf("%s copied from %s in %lld ms\n", qPrintable(what), qPrintable(cached),
                        static_cast<long long>(timer.elapsed()));
            copied = true;
        }
    }
    if (!copied) {
        kept = fill(db);
        std::printf("%s seeded in %lld ms\n", qPrintable(what), static_cast<long long>(timer.elapsed()));
    }
    std::fflush(stdout);
    if (!copied && !print.isEmpty() && QDir().mkpath(cacheDir)) {
        // Written aside and renamed, so that neither a run cut short nor two programs seeding at once leave
        // a half file behind that name.
        const QString part = cached + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
        server::Database to;
        to.open(part);
        if (copyDatabase(db.handle(), to.handle())) {
            // Closed before the rename, as an SQLite file should not be moved while a connection
            // holds it open.
            to.close();
            // QFile::rename does not replace an existing file, so the old one goes first.
            QFile::remove(cached);
            QFile::rename(part, cached);
            QFile c(cached + QStringLiteral(".counts"));
            if (c.open(QIODevice::WriteOnly))
                c.write(kept);
        }
    }
    // The seed went through the log whole: until it is copied back every page read looks there first, and
    // whichever side of a benchmark runs after the server's checkpoint would read faster.
    db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // A floor reads on this connection: opened anew, its page cache is the server's kind, not the seed's
    // (a quarter gigabyte that made the same statement about half as fast again).
    db.close();
    db.open(path);
    return kept;
}

} // namespace ravel::bench
