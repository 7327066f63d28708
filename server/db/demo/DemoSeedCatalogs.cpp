/*
 * Writes the base catalogs of the demo database for three businesses: measures, groups, accounts,
 * warehouses, manufactures, ware categories, wares, counterparties and their representatives,
 * distributions and a replicator. Everything goes through insertRows inside one transaction, with
 * ids spelled out so that later tables can point at earlier ones. Parents therefore come before
 * the rows that use them, such as groups before accounts and categories before wares. Other seeds
 * build on these ids and names, so changing one here means checking them too.
 */
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/demo/DemoSeedNames.h"
#include "server/db/Transaction.h"

namespace ravel::server {

using namespace demo;

// Returns true when it has written the rows and false when it has left the database alone.
// Accounts alone decide: a single row in Acc_Acc stops the whole seed, even if the other catalogs
// are empty. Where a table has ID_Main, each row carries its own id there.
bool DemoSeed::seedCatalogs(Database& db) {
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Acc_Acc")).toInt() > 0)
        return false;
    Transaction tr(db);

    // Explicit ids first, the fixed ones last, so the sequences continue above them.
    insertRows(db, QStringLiteral("PL_Measure"),
               {"id_Measure", "Name", "NameKey", "ShortName", "id_BaseMeasure", "Koef", "OKEI", "ID_Main"},
               {
                   {1, "кг", key("кг"), "кг", nullptr, 1.0, "166", 1},
                   {2, "г", key("г"), "г", 1, 0.001, "163", 2},
                   {3, "л", key("л"), "л", nullptr, 1.0, "112", 3},
                   {PieceMeasureId, "шт", key("шт"), "шт", nullptr, 1.0, "796", PieceMeasureId},
                   {100, "упак", key("упак"), "упак", PieceMeasureId, 10.0, "778", 100},
               });
    // Which business may use which measure, as (measure, business) pairs. The loops give kilogram,
    // gram and piece to all three businesses, 3 × 3 = 9 pairs, and the two lines after them bring
    // the total to 11.
    QVector<Row> measureBsn;
    for (qint64 b : {Trade, Production, Costing})
        for (qint64 m : {qint64(1), qint64(2), PieceMeasureId})
            measureBsn.append({m, b});
    measureBsn.append({3, Trade});
    // The pack is stored with Koef 10.0 on the piece, so 3 packs stand for 30 pieces. Like the
    // litre, it is linked to the trade business only.
    measureBsn.append({100, Trade});
    insertRows(db, QStringLiteral("PL_MeasureBsn"), {"id_Measure", "id_business"}, measureBsn);

    // One table holds the groups of accounts, warehouses and counterparties, told apart by
    // GrpKind. A group belongs to one business, which is why "Банки" appears twice, as 1 for trade
    // and 6 for production. The rows below refer to these ids as bare numbers.
    insertRows(db, QStringLiteral("Obj_Group"), {"id_Group", "GrpKind", "id_business", "Name", "NameKey"},
               {
                   {1, AccGroup, Trade, "Банки", key("Банки")},
                   {2, AccGroup, Trade, "Кассы", key("Кассы")},
                   {3, WHGroup, Trade, "Основные склады", key("Основные склады")},
                   {4, CAGroup, Trade, "Покупатели", key("Покупатели")},
                   {5, CAGroup, Trade, "Поставщики", key("Поставщики")},
                   {6, AccGroup, Production, "Банки", key("Банки")},
               });

    // The last but one column is the group: the trade cash desk is in 2, its bank account in 1,
    // the production account in 6. Each group is of the account's own business, and the costing
    // account has none. Cash desks leave the bank columns NULL. seedCostCategories books its
    // payments on account 4.
    insertRows(db, QStringLiteral("Acc_Acc"),
               {"id_Acc", "id_business", "Name", "NameKey", "Bank", "PrsnAccName", "CorrAccName", "INN",
                "BIK", "id_Acc_Group", "ID_Main"},
               {
                   {1, Trade, "Касса", key("Касса"), nullptr, nullptr, nullptr, nullptr, nullptr, 2, 1},
                   {2, Trade, "Расчетный счет", key("Расчетный счет"), "ПАО «Северный банк»",
                    "40702810000000000001", "30101810000000000701", "7701000001", "044525701", 1, 2},
                   {3, Production, "Расчетный счет производства", key("Расчетный счет производства"),
                    "ПАО «Северный банк»", "40702810000000000002", "30101810000000000701", "7701000002",
                    "044525701", 6, 3},
                   {4, Costing, "Касса калькуляции", key("Касса калькуляции"), nullptr, nullptr, nullptr,
                    nullptr, nullptr, nullptr, 4},
               });

    const QStringList whColumns{"id_Warehouse", "id_business",        "Name",   "NameKey",
                                "Addr",         "id_Warehouse_Group", "ID_Main"};
    // The three costing rows are named after prices, not places, and have neither address nor
    // group. Only the main warehouse is in a group, number 3 from above.
    insertRows(db, QStringLiteral("WH_WareHouse"), whColumns,
               {
                   {33, Costing, "Цена закупки", key("Цена закупки"), nullptr, nullptr, 33},
                   {44, Costing, "Цена поставщика", key("Цена поставщика"), nullptr, nullptr, 44},
                   {99, Costing, "Плановая цена", key("Плановая цена"), nullptr, nullptr, 99},
                   {MainWarehouseId, Trade, "Основной склад", key("Основной склад"), "ул. Складская, 1", 3,
                    MainWarehouseId},
                   {152, Production, "Склад сырья", key("Склад сырья"), "ул. Заводская, 5", nullptr, 152},
                   {153, Production, "Склад готовой продукции", key("Склад готовой продукции"),
                    "ул. Заводская, 5", nullptr, 153},
               });

    // Only ids 1 to 3 are taken here; seedCosting adds its sections to the same table and lets the
    // database number them.
    insertRows(db, QStringLiteral("MN_Manufact"),
               {"id_Manufact", "id_business", "Name", "NameKey", "ID_Main"},
               {
                   {1, Production, "Цех №1", key("Цех №1"), 1},
                   {2, Production, "Цех №2", key("Цех №2"), 2},
                   {3, Costing, "Печатный цех", key("Печатный цех"), 3},
               });

    // A category holds either wares or child categories.
    insertRows(db, QStringLiteral("PL_ctg_Goods"),
               {"id_Ctg_Goods", "id_business", "id_BaseCtg_Goods", "Name", "NameKey", "ShortName", "ID_Main"},
               {
                   {1, Trade, nullptr, "Продукты", key("Продукты"), "Прод", 1},
                   {2, Trade, 1, "Бакалея", key("Бакалея"), "Бак", 2},
                   {3, Trade, 1, "Напитки", key("Напитки"), "Нап", 3},
                   {4, Production, nullptr, "Сырье", key("Сырье"), "Сыр", 4},
                   {5, Production, nullptr, "Готовая продукция", key("Готовая продукция"), "ГП", 5},
                   {6, Costing, nullptr, "Материалы", key("Материалы"), "Мат", 6},
                   {OwnProductCategoryId, Costing, nullptr, "ФПП", key("ФПП"), "ФПП", OwnProductCategoryId},
                   {GoodsFromOperationsCategoryId, Trade, nullptr, "Отоваренные операции",
                    key("Отоваренные операции"), "Отов", GoodsFromOperationsCategoryId},
               });

    // Each ware sits in a category of its own business that has no child categories: sugar is in
    // 2, not in its parent 1. Measure 1 is the kilogram. Bar codes and countries are given for the
    // trade wares only. seedCosting later adds costing wares to category 6 and
    // OwnProductCategoryId.
    insertRows(
        db, QStringLiteral("PL_Goods"),
        {"id_Goods", "id_business", "id_Ctg_Goods", "Name", "NameKey", "ShortName", "BarCode", "id_Measure",
         "Country", "ID_Main"},
        {
            {1, Trade, 2, "Сахар", key("Сахар"), "Сахар", "4600000000011", 1, "Россия", 1},
            {2, Trade, 2, "Мука пшеничная", key("Мука пшеничная"), "Мука", "4600000000028", 1, "Россия", 2},
            {3, Trade, 3, "Сок яблочный", key("Сок яблочный"), "Сок", "4600000000035", PieceMeasureId,
             "Россия", 3},
            {4, Trade, 3, "Вода минеральная", key("Вода минеральная"), "Вода", "4600000000042",
             PieceMeasureId, "Россия", 4},
            {5, Production, 4, "Картон", key("Картон"), "Картон", nullptr, 1, nullptr, 5},
            {6, Production, 5, "Коробка", key("Коробка"), "Коробка", nullptr, PieceMeasureId, nullptr, 6},
            {7, Costing, 6, "Бумага офсетная", key("Бумага офсетная"), "Бумага", nullptr, 1, nullptr, 7},
            {8, Costing, OwnProductCategoryId, "Заготовка", key("Заготовка"), "Загот", nullptr,
             PieceMeasureId, nullptr, 8},
        });

    // Group 4 holds customers and 5 suppliers; the other rows show a counterparty without a group.
    // seedCounterparties hangs comments and contacts on ids 1 and 2, and seedCostCategories names
    // 5 as the payer of its incoming payment.
    insertRows(db, QStringLiteral("CA_ContrAgent"),
               {"id_ContrAgent", "id_business", "Name", "NameKey", "id_CAGroup", "isOwn", "Id_Currency",
                "Addr", "ID_Main"},
               {
                   {1, Trade, "ООО «Ромашка»", key("ООО «Ромашка»"), 4, false, Rub, "г. Москва", 1},
                   {2, Trade, "ЗАО «Поставщик»", key("ЗАО «Поставщик»"), 5, false, Rub, "г. Тверь", 2},
                   {3, Trade, "ИП Сидоров", key("ИП Сидоров"), nullptr, false, Rub, nullptr, 3},
                   {4, Production, "ООО «Снаб»", key("ООО «Снаб»"), nullptr, false, Rub, "г. Тула", 4},
                   {5, Costing, "ООО «Заказчик»", key("ООО «Заказчик»"), nullptr, false, Rub, nullptr, 5},
               });

    // One representative for each counterparty, under the same number. Row 3 is a person, not a
    // legal entity: isJur is false, the INN has 12 digits instead of 10, and there is no KPP.
    insertRows(
        db, QStringLiteral("CA_Repr"),
        {"id_Repr", "id_ContrAgent", "id_business", "isJur", "Name", "NameKey", "Id_Currency", "INN", "KPP",
         "ID_Main"},
        {
            {1, 1, Trade, true, "ООО «Ромашка»", key("ООО «Ромашка»"), Rub, "7702000001", "770201001", 1},
            {2, 2, Trade, true, "ЗАО «Поставщик»", key("ЗАО «Поставщик»"), Rub, "6901000002", "690101001", 2},
            {3, 3, Trade, false, "Сидоров Семен Семенович", key("Сидоров Семен Семенович"), Rub,
             "690100000003", nullptr, 3},
            {4, 4, Production, true, "ООО «Снаб»", key("ООО «Снаб»"), Rub, "7101000004", "710101001", 4},
            {5, 5, Costing, true, "ООО «Заказчик»", key("ООО «Заказчик»"), Rub, "7703000005", "770301001", 5},
        });
    // Only the person has separate name parts. insertRows takes one column list for all its rows,
    // so they are set afterwards instead of adding three NULLs to the other four.
    db.execute(QStringLiteral("UPDATE CA_Repr SET LastName = 'Сидоров', FirstName = 'Семен', "
                              "MiddleName = 'Семенович' WHERE id_Repr = 3"));

    // Production gets a formal distribution but no functional one, while trade has both.
    insertRows(db, QStringLiteral("OP_FormalDistrib"), {"id_FormalDistrib", "id_business", "Name", "NameKey"},
               {
                   {1, Trade, "Основная деятельность", key("Основная деятельность")},
                   {2, Production, "Основная деятельность", key("Основная деятельность")},
               });
    insertRows(db, QStringLiteral("OP_FuncDistrib"), {"id_FuncDistrib", "id_business", "Name", "NameKey"},
               {
                   {1, Trade, "Продажи", key("Продажи")},
                   {2, Trade, "Закупки", key("Закупки")},
               });

    // No password is stored here. seedAdmin finds this row by id 1, skips its own insert and fills
    // in the hash and salt.
    insertRows(db, QStringLiteral("Rpl_Replicator"),
               {"id_Replicator", "Name", "ShortName", "Login", "DelPeriod"},
               {{1, "Филиал", "ФЛ", "filial", 30.0}});
    insertRows(db, QStringLiteral("Rpl_ReplBusiness"), {"id_Replicator", "id_business"}, {{1, Trade}});

    tr.commit();
    return true;
}

} // namespace ravel::server
