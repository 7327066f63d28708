/*
 * Fills the organisation tables of two demo businesses: the firms, then their bank accounts, then
 * detail rows. The fixed ids below tie the three tables together, so no id has to be read back
 * after an insert. It runs only while the organisation table is empty.
 */
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/demo/DemoSeedNames.h"
#include "server/db/Transaction.h"

#include <utility>

namespace ravel::server {

using namespace demo;

namespace {

constexpr qint64 Vat18 = 180000; // ten-thousandths of a per cent

// Organisation ids: 1 and 2 are the defaults of the two businesses, 3 a second firm of production.
constexpr qint64 TradeOrg = 1;
constexpr qint64 ProductionOrg = 2;
// Belongs to the production business without being its default, and gets no bank or detail rows
// below.
constexpr qint64 ServiceOrg = 3;

} // namespace

// The own firms the documents of the demo businesses print, with a bank each, the usual VAT rates and a
// cashier. Does nothing once organisations exist or before the businesses do.
void DemoSeed::seedDocuments(Database& db) {
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Doc_Org")).toInt() > 0 ||
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM Bsn_Business WHERE id_business IN (?, ?)"),
                  {Trade, Production})
                .toInt() < 2)
        return;
    // The guard looks at Doc_Org alone, so firms stored without their banks and details would not
    // be completed by a later run; hence one commit for all three tables.
    Transaction tr(db);

    insertRows(db, QStringLiteral("Doc_Org"),
               {"id_Doc_Org", "id_business", "OrgName", "Address", "Chif", "Buh", "INN", "KPP", "OKPO",
                "OKPD", "DefOrg", "DisabledOrg", "VAT_m4"},
               {
                   {TradeOrg, Trade, "ООО «Торговый дом «Северный»",
                    "127015, г. Москва, ул. Новодмитровская, д. 5, офис 12", "Соколов Андрей Викторович",
                    "Белова Ирина Николаевна", Value(qint64{7715123456}), "771501001", "12345678", "51.70",
                    true, false, Vat18},
                   {ProductionOrg, Production, "ООО «Восход»", "248000, г. Калуга, ул. Заводская, д. 17",
                    "Орлов Сергей Павлович", "Миронова Татьяна Юрьевна", Value(qint64{4027098765}),
                    "402701001", "87654321", "28.11", true, false, Vat18},
                   {ServiceOrg, Production, "ООО «Восход-Сервис»", "248000, г. Калуга, ул. Заводская, д. 17",
                    "Орлов Сергей Павлович", "Миронова Татьяна Юрьевна", Value(qint64{4027112233}),
                    "402701001", "87650011", "50.20", false, false, Vat18},
               });

    // Account numbers are text: their twenty digits do not fit a 64-bit integer.
    insertRows(db, QStringLiteral("Doc_OrgBank"), {"id_Doc_Org", "Bank", "BIK", "Acc", "CorAcc", "DefBank"},
               {
                   {TradeOrg, "ПАО «Банк Сбережений», г. Москва", 44525225, "40702810938000012345",
                    "30101810400000000225", true},
                   {ProductionOrg, "Калужское отделение ПАО «Банк Сбережений»", 42908612,
                    "40702810722240001234", "30101810100000000612", true},
               });

    const QStringList detailColumns{"id_Doc_Org", "DT", "Val", "DefDet"};
    // std::pair decays both literals to const char*, which gives the two list items one type
    // although the names differ in length.
    for (const auto& [org, cashier] : {std::pair{TradeOrg, "Кузьмина Ольга Сергеевна"},
                                       std::pair{ProductionOrg, "Лебедева Анна Игоревна"}}) {
        // DT separates the rows: 1 for VAT rates, 2 for the cashier. Val is text because it holds
        // both, and each DT has one default per firm.
        insertRows(db, QStringLiteral("Doc_OrgDet"), detailColumns,
                   {
                       {org, 1, "18", true},
                       {org, 1, "10", false},
                       {org, 1, "0", false},
                       {org, 2, cashier, true},
                   });
    }
    tr.commit();
}

} // namespace ravel::server
