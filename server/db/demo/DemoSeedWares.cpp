#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/demo/DemoSeedNames.h"
#include "server/db/Transaction.h"

namespace ravel::server {

using namespace demo;

namespace {

constexpr qint64 Sweets = 101;

} // namespace

// A deeper ware tree for the trade business on top of seedCatalogs(): a category of categories, two leaf
// categories with wares, and a ware awaiting approval. Does nothing without the catalogs or when it ran.
void DemoSeed::seedWares(Database& db) {
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM PL_ctg_Goods WHERE id_Ctg_Goods = 1")).toInt() == 0 ||
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM PL_ctg_Goods WHERE id_Ctg_Goods = ?"), {Sweets})
                .toInt() > 0)
        return;
    Transaction tr(db);
    const QStringList ctgColumns{"id_Ctg_Goods", "id_business", "id_BaseCtg_Goods",
                                 "Name",         "ShortName",   "ID_Main"};
    insertRows(db, QStringLiteral("PL_ctg_Goods"), ctgColumns,
               {
                   {Sweets, Trade, 1, "Кондитерские изделия", "Конд", Sweets},
                   {102, Trade, Sweets, "Конфеты", "Конф", 102},
                   {103, Trade, Sweets, "Печенье", "Печ", 103},
               });
    const QStringList wareColumns{"id_Goods",  "id_business", "id_Ctg_Goods", "Name",
                                  "ShortName", "BarCode",     "id_Measure",   "ID_Main"};
    insertRows(db, QStringLiteral("PL_Goods"), wareColumns,
               {
                   {101, Trade, 102, "Конфеты шоколадные", "Шоколадные", "4600000001018", 1, 101},
                   {102, Trade, 102, "Карамель", "Карамель", nullptr, 1, 102},
                   {103, Trade, 103, "Печенье овсяное", "Овсяное", nullptr, DemoSeed::PieceMeasureId, 103},
                   {104, Trade, 2, "Крупа гречневая", "Гречка", nullptr, 1, nullptr},
               });
    db.exec(QStringLiteral("UPDATE PL_ctg_Goods SET NameKey = fold(Name) WHERE id_Ctg_Goods > 100; "
                           "UPDATE PL_Goods SET NameKey = fold(Name) WHERE id_Goods > 100;"));
    tr.commit();
}

} // namespace ravel::server
