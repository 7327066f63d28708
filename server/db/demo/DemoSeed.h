#pragma once

#include "platform/data/DataPacket.h"

#include <QDate>
#include <QStringList>
#include <QVector>

namespace ravel::server {

class Database;

/// Demo rows of a fresh database: users, groups, rights, businesses, currencies. Each subsystem adds its
/// own seed function beside seed() with its rows as data.
class DemoSeed {
public:
    // Fixed ids the client hard-codes or tests rely on.
    static constexpr qint64 AdminUserId = 1;
    static constexpr qint64 PlainUserId = 2;
    static constexpr qint64 AdminGroupId = 1;
    static constexpr qint64 UserGroupId = 2;
    static constexpr qint64 TradeBusinessId = 1;
    static constexpr qint64 ProductionBusinessId = 2;
    static constexpr qint64 CostingBusinessId = 24;
    static constexpr qint64 BaseCurrencyId = 1; // the rouble

    /// Core rows (migration 0001) in one transaction; does nothing when Usr_User already has rows.
    /// Returns whether it wrote. The password hashes use `iterations` (tests pass a small count).
    static bool seed(Database& db, int iterations = 100000);

    // Fixed catalog ids the client hard-codes (warehouses 33, 44, 99 are the costing business's price kinds).
    static constexpr qint64 PieceMeasureId = 99; // "шт"
    static constexpr qint64 OwnProductCategoryId = 1437;
    static constexpr qint64 GoodsFromOperationsCategoryId = 3756;
    static constexpr qint64 MainWarehouseId = 151;

    /// Catalog rows (migration 0002) for the businesses of seed(), in one transaction; does nothing when
    /// Acc_Acc already has rows. Returns whether it wrote.
    static bool seedCatalogs(Database& db);

    /// Currency rows of the demo: a currency of one business, rates per business, a second rate source.
    static void seedCurrencies(Database& db);

    /// INSERT of rows (values in columns order) into table; ids given explicitly are kept.
    static void insertRows(Database& db, const QString& table, const QStringList& columns,
                           const QVector<Row>& rows);
    static void seedWares(Database& db);
    static void seedCounterparties(Database& db);
    static void seedGroupTrees(Database& db);
    static void seedAdmin(Database& db);
    static void seedNewObjects(Database& db);
    /// Document organisations of the demo businesses with their banks and details.
    static void seedDocuments(Database& db);
    /// A few operations of the demo businesses (finance, ware) and a buffer of the administrator.
    static void seedOperations(Database& db);
    /// An offset with the buyer of seedOperations' sale, for its act; tests add their own offsets.
    static void seedOffset(Database& db);
    /// Printable documents of a demo operation, a document of each kind.
    static void seedDocumentSamples(Database& db);
    /// The costing business's production sections: their manufactures under the codes the costing asks
    /// for, production lines with hour prices, the kinds of time, the tariffs and a few materials; does
    /// nothing when the sections are there.
    static void seedCosting(Database& db);
    /// Cost categories of the first report and of variant 3 with a few payments of the costing business in
    /// March 2024 that fall into them (and one that falls into none); does nothing when categories exist.
    static void seedCostCategories(Database& db);

    /// The seeds write fixed days early in 2024, which the tests' templates keep. A demo database made for
    /// a user moves them by whole days so that its history ends on `day` (the day it is made): each
    /// business's operations with the rows dated beside them (documents, buffers, rates, messages), the
    /// costing orders and the counterparties' notes each end on it, in their order and at their intervals,
    /// so that the archive, the cards and the balance that open on today show them.
    static void moveToDay(Database& db, const QDate& day);
};

} // namespace ravel::server
