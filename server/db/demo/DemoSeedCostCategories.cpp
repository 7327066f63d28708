/*
 * Prepares cost reports for the costing business: categories for reports 1 and 3, then a month of
 * payments for them to sort. The two reports keep their search text in different places, report 1
 * in CustRep_Flt rows and report 3 in the category itself. Account 4 and counterparty 5 come from
 * seedCatalogs, which has to run first.
 */
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/Transaction.h"

namespace ravel::server {

void DemoSeed::seedCostCategories(Database& db) {
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM CustRep_Cat")).toInt() > 0)
        return;
    Transaction tr(db);
    // Adds one category and returns its id, read straight after the insert so that no other insert
    // can replace it. An empty parent makes a top-level category, and a null text is stored as
    // NULL.
    const auto category = [&db](int report, const char* name, const Value& parent, const char* text,
                                int order) {
        db.execute(QStringLiteral("INSERT INTO CustRep_Cat (id_Rep, Name, PID, ExtStr, OrdNum, isCat) "
                                  "VALUES (?, ?, ?, ?, ?, 1)"),
                   {report, QString::fromUtf8(name), parent, text ? Value(QString::fromUtf8(text)) : Value(),
                    order});
        return db.lastInsertId();
    };
    // The first report's categories are found by their values.
    for (const auto& [name, value] : {std::pair{"Аренда", "аренд"}, std::pair{"Связь", "связь"}}) {
        const qint64 id = category(1, name, Value(), nullptr, 0);
        db.execute(QStringLiteral("INSERT INTO CustRep_Flt (id_Cat, ExtStr) VALUES (?, ?)"),
                   {id, QString::fromUtf8(value)});
    }
    category(3, "Аренда помещений", Value(), "аренд", 1);
    category(3, "Связь", Value(), "связь", 2);
    // A parent without search text of its own; its id goes into PID of the two children, whose
    // order starts again at 1.
    const qint64 production = category(3, "Производство", Value(), nullptr, 3);
    category(3, "Электроэнергия", Value(production), "электро", 1);
    category(3, "Ремонт оборудования", Value(production), "ремонт", 2);
    // Amounts in _m4 columns are scaled by 10000, so this plan is 50000.
    db.execute(QStringLiteral("UPDATE CustRep_Cat SET APlan_m4 = 500000000 WHERE id_Rep = 3 AND Name = "
                              "'Аренда помещений'"));

    constexpr qint64 CostingCash = 4;
    constexpr qint64 Customer = 5;
    const struct {
        int day;
        bool in;
        qint64 sum;
        const char* comment;
    } payments[] = {
        {5, false, 45000, "Аренда цеха за март"},        {7, false, 3200, "Связь и интернет, март"},
        {12, false, 18700, "Электроэнергия за февраль"}, {15, false, 9400, "Ремонт ламинатора"},
        {20, true, 5000, "Возврат переплаты за аренду"}, {25, false, 1300, "Канцтовары"}};
    // Each comment except the last contains, ignoring case, one of the fragments stored above;
    // "Канцтовары" matches none. The incoming payment alone has a counterparty, and its Koeff is 0
    // instead of -1.
    for (const auto& p : payments) {
        const qint64 at = DateTime::fromDate(2024, 3, p.day, 10).ms;
        db.execute(
            QStringLiteral("INSERT INTO op_Oper2 (id_business, OperVid, OperTypeIn, DateCreate, DateLocal, "
                           "RealDataCreate, id_UserCreator, Id_CurrencyOper, PriceOper_m4, RateOper, "
                           "RateMain, id_Acc, id_ContrAgent, Koeff, OpComment) "
                           "VALUES (?, 2, ?, ?, ?, ?, ?, ?, ?, 1, 1, ?, ?, ?, ?)"),
            {CostingBusinessId, p.in ? 1 : 0, at, at, at, AdminUserId, BaseCurrencyId, p.sum * 10000,
             CostingCash, p.in ? Value(Customer) : Value(), p.in ? 0 : -1, QString::fromUtf8(p.comment)});
    }
    tr.commit();
}

} // namespace ravel::server
