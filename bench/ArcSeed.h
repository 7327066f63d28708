#pragma once

#include "platform/data/RowTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

namespace ravel::server {
class Database;
}

namespace ravel::bench {

/// The head of a series insert: `n(i)` counts 0 .. count - 1 for the SELECT that follows.
QString seriesOf(int count);
/// Drops the triggers that keep rows up to date at every write, answering their names and SQL for putting
/// back; a seed makes those rows once at its end.
QVector<Row> dropKeepTriggers(server::Database& db);
/// Ware groups of the business, each with its subgroups, and the wares spread over the subgroups in turn,
/// counted by piece; the first ware's id.
qint64 seedWareTree(server::Database& db, qint64 business, int groups, int subgroups, int wares);

/// Ware trade of one business for the movement and tree report benchmarks: its warehouses, counterparties
/// (in groups when there are any) and ware tree, then operations spread evenly over [from, to), the kind
/// chosen by k = i % 20: 0..7 receipts from and 8..15 sales to a counterparty, 16..17 moves to the next
/// warehouse, 18 an opening and 19 a reservation for a counterparty or a write-off (Koeff -1); one to three
/// lines each, two in three visaed an hour after, one in fifty deleted. Straight SQL in one transaction, the
/// kept rows' triggers dropped meanwhile and put back (the kept rows are not made), then ANALYZE.
struct WareTradeSeed {
    int operations = 0;
    int warehouses = 0;
    int counterparties = 0;
    int counterpartyGroups = 0; // none: counterparties without a group
    int wareGroups = 0;
    int wareSubgroups = 0;
    int wares = 0;
    qint64 from = 0;
    qint64 to = 0;
    bool reservations = false; // k = 19 reserves, else writes off

    /// Answers the first warehouse's id.
    qint64 fill(server::Database& db, qint64 business) const;
};

/// What ArcSeed::fill wrote.
struct ArcSeedCounts {
    qint64 operations = 0;
    qint64 lines = 0;
    qint64 extraValues = 0;
    qint64 firstOperation = 0;
};

/// Operations of the usual mix in one business, for benchmarks at scale: half ware operations of one to
/// three lines (one in ten of them a move between two warehouses), finance operations (one in six between
/// two accounts), offsets, ware opening balances and empty ones, over three years; a third visaed, one in
/// fifty deleted, one in forty a child of the one before, a quarter with extra values of all three kinds.
/// Its own accounts, warehouses, counterparties with representatives and wares come first. Straight SQL in
/// one transaction; the kept rows are made once at the end (their triggers are dropped meanwhile and put
/// back in the same transaction).
class ArcSeed {
public:
    /// Needs the core and catalog demo rows (DemoSeed::seed, seedCatalogs) in the database.
    static ArcSeedCounts fill(server::Database& db, qint64 business, int operations);
    /// Opens `db` on the file at `path`, writes the demo catalogs there and fills `operations`, printing how
    /// long the fill took. When the environment's RAVEL_BENCH_SEED_CACHE names a folder, the filled file is
    /// kept there, named by the business, the count and a fingerprint of the schema and of the seeds'
    /// sources, and a later run with the same fingerprint copies it in instead of filling again. `db` is left
    /// open anew on the file, the log copied back into it.
    static ArcSeedCounts seedFile(server::Database& db, const QString& path, qint64 business, int operations);
    /// The same cache for any seed: `name` (unique per seed and size) and the seed's `sources` (paths in the
    /// source tree) make the fingerprint with the schema and the demo seeds; `fill` writes the rows after the
    /// demo catalogs and answers what the cache keeps beside the file, which a copied run answers instead;
    /// `what` names the rows in the printed line.
    static QByteArray seedCachedFile(server::Database& db, const QString& path, const QString& name,
                                     const QStringList& sources, const QString& what,
                                     const std::function<QByteArray(server::Database&)>& fill);
};

} // namespace ravel::bench
