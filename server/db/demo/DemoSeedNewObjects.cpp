#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/demo/DemoSeedNames.h"
#include "server/db/Transaction.h"

namespace ravel::server {

using namespace demo;

// Objects awaiting approval (ID_Main Null), as an import of another program leaves them: in the trade
// business an account, a warehouse, a representative, a ware and a category; a warehouse in production.
// Runs after the other catalog seeds, which approve what they add. Does nothing without catalogs or twice.
void DemoSeed::seedNewObjects(Database& db) {
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Acc_Acc")).toInt() == 0 ||
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM Acc_Acc WHERE ID_Main IS NULL")).toInt() > 0)
        return;
    Transaction tr(db);
    insertRows(db, QStringLiteral("Acc_Acc"), {"id_business", "Name", "NameKey", "Bank"},
               {{Trade, "Касса 2", key("Касса 2"), "ПАО «Северный банк»"}});
    insertRows(db, QStringLiteral("WH_WareHouse"), {"id_business", "Name", "NameKey", "Addr"},
               {{Trade, "Склад на Заречной", key("Склад на Заречной"), "ул. Заречная, 3"},
                {Production, "Склад тары", key("Склад тары"), nullptr}});
    insertRows(db, QStringLiteral("CA_Repr"),
               {"id_ContrAgent", "id_business", "isJur", "Name", "NameKey", "Id_Currency"},
               {{1, Trade, true, "Ромашка ООО", key("Ромашка ООО"), Rub}});
    insertRows(db, QStringLiteral("PL_ctg_Goods"),
               {"id_business", "id_BaseCtg_Goods", "Name", "NameKey", "ShortName"},
               {{Trade, 1, "Кондитерские изделия", key("Кондитерские изделия"), "Конд"}});
    insertRows(db, QStringLiteral("PL_Goods"),
               {"id_business", "id_Ctg_Goods", "Name", "NameKey", "ShortName", "id_Measure"},
               {{Trade, 2, "Сахар-песок", key("Сахар-песок"), "Сахар", 1}});
    tr.commit();
}

} // namespace ravel::server
