#include "server/db/Database.h"
#include "server/db/DemoSeed.h"
#include "server/db/DemoSeedNames.h"
#include "server/db/Transaction.h"

namespace ravel::server {

using namespace demo;

namespace {

// The sale of the operations seed and the trade business's own firm.
constexpr qint64 SaleOper = 5;
constexpr qint64 TradeFirm = 1;

qint64 saleDay(int hour) {
    return DateTime::fromDate(2024, 2, 12, hour).ms;
}

} // namespace

// Documents of the sale, their ids their kinds' "Type". Does nothing once documents exist or before the sale
// and the firm do.
void DemoSeed::seedDocumentSamples(Database& db) {
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Doc_Doc")).toInt() > 0 ||
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper = ?"), {SaleOper}).toInt() ==
            0 ||
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM Doc_Org WHERE id_Doc_Org = ?"), {TradeFirm}).toInt() ==
            0)
        return;
    Transaction tr(db);
    insertRows(db, QStringLiteral("Doc_Doc"),
               {"id_Doc", "DocType", "id_Oper", "id_business", "id_Doc_Org", "id_DocCur", "id_UserCreator",
                "Doc_Num", "Doc_Date", "Doc_DateCreate", "Payer", "Expeditor", "OpComment"},
               {{9, 9, SaleOper, Trade, nullptr, nullptr, AdminUserId, "1", saleDay(16), saleDay(15),
                 "ООО «Покупатель»", "Ершов Илья", "Отгрузить до обеда"}});
    insertRows(db, QStringLiteral("Doc_Ware"), {"id_Doc", "WareName", "MesName", "Amount"},
               {{9, "Сахар", "кг", 10.0}, {9, "Сок яблочный", "шт", 20.0}});
    tr.commit();
}

} // namespace ravel::server
