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
