/*
 * Adds a second rate source, the pound and three dated rates to the currencies already there. The
 * pound, id 5, is also the mark that stops a second run.
 */
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/Transaction.h"

namespace ravel::server {

void DemoSeed::seedCurrencies(Database& db) {
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Crn_Currency WHERE Id_Currency = 5")).toInt() > 0)
        return;
    Transaction tr(db);
    // The address carries *dd, *mm and *yyyy where the date belongs.
    insertRows(db, QStringLiteral("Crn_URL"),
               {"Id_URL", "Name", "URL", "UseTable", "ColName", "ColISO", "ColCode", "ColRate", "ColPieces"},
               {{2, "Нацбанк", "https://www.nationalbank.kz/rates?date=*dd.*mm.*yyyy", 1, 2, 3, 1, 5, 4}});
    // The pound is the production business's own currency; the dollar's rate differs per business.
    insertRows(db, QStringLiteral("Crn_Currency"),
               {"Id_Currency", "id_Bsn", "Name", "ShortName", "ISOCode", "NumberCode", "FastAccess",
                "AvForPay", "Base", "Value", "Rate", "Id_URL", "DocCurPartName", "ID_Main"},
               {{5, ProductionBusinessId, "Фунт стерлингов", "ф. ст.", "GBP", "826", true, true, false, 1, 115.3,
                 1, "пенс", 5}});
    // Currency 2 is 91.0 for trade and 90.8 for production. The pound's 115.3 repeats the Rate of
    // its currency row, so the two should change together.
    insertRows(db, QStringLiteral("Crn_Rate"),
               {"Id_Currency", "id_business", "DateAssign", "Rate", "Value", "id_User"},
               {{2, TradeBusinessId, DateTime::fromDate(2024, 2, 5), 91.0, 1, AdminUserId},
                {2, ProductionBusinessId, DateTime::fromDate(2024, 2, 7), 90.8, 1, AdminUserId},
                {5, ProductionBusinessId, DateTime::fromDate(2024, 2, 1), 115.3, 1, AdminUserId}});
    tr.commit();
}

} // namespace ravel::server
