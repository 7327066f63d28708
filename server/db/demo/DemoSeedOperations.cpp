#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/demo/DemoSeedNames.h"
#include "server/db/Transaction.h"

namespace ravel::server {

using namespace demo;

namespace {

constexpr qint64 Admin = DemoSeed::AdminUserId;
constexpr qint64 Warehouse = DemoSeed::MainWarehouseId;
constexpr qint64 Cash = 1;
constexpr qint64 Bank = 2;
constexpr qint64 Buyer = 1; // counterparty and its representative share the id in the catalog seed
constexpr qint64 Supplier = 2;
constexpr qint64 Sugar = 1;
constexpr qint64 Flour = 2;
constexpr qint64 Juice = 3;
constexpr qint64 Kg = 1;

qint64 m4(double money) {
    return qRound64(money * 10000);
}

qint64 at(int month, int day, int hour) {
    return DateTime::fromDate(2024, month, day, hour).ms;
}

// One operation in roubles at rate 1; sides and meaning as given.
struct Oper {
    qint64 id;
    int kind;
    bool in;
    qint64 date;
    Value sum; // line-less operations
    Value acc, accExt, warehouse, repr, counterparty;
    Value koeff;
    Value checked; // visa date
    const char* comment;
};

struct Line {
    qint64 oper;
    qint64 goods;
    double amount;
    double price;
    double cost;
};

} // namespace

// Operations of the trade business: opening balances, a purchase and its payment, a visaed sale and its
// receipt, an expense, a transfer between own accounts (it has a mirrored side) and an empty operation; and
// a buffer of the administrator holding the sale and the transfer. Does nothing once operations exist.
void DemoSeed::seedOperations(Database& db) {
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM op_Oper2")).toInt() > 0 ||
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM WH_WareHouse WHERE id_Warehouse = ?"), {Warehouse})
                .toInt() == 0)
        return;
    Transaction tr(db);
    const Value none;
    const Oper opers[] = {
        {1, 102, true, at(1, 10, 9), m4(500000), Bank, none, none, none, none, none, none,
         "Остаток на счете"},
        {2, 101, true, at(1, 10, 10), none, none, none, Warehouse, none, none, none, none,
         "Остаток на складе"},
        {3, 1, true, at(2, 5, 11), none, none, none, Warehouse, Supplier, Supplier, 0, none, "Закупка сока"},
        {4, 2, false, at(2, 6, 12), m4(4000), Bank, none, none, Supplier, Supplier, 0, none,
         "Оплата поставщику"},
        {5, 1, false, at(2, 12, 15), none, none, none, Warehouse, Buyer, Buyer, 0, at(2, 12, 18), "Продажа"},
        {6, 2, true, at(2, 13, 10), m4(1000), Cash, none, none, Buyer, Buyer, 0, none, "Частичная оплата"},
        {7, 2, false, at(2, 14, 16), m4(300), Cash, none, none, none, none, -1, none, "Канцтовары"},
        {8, 2, false, at(2, 15, 9), m4(2000), Bank, Cash, none, none, none, none, none, "Снятие наличных"},
        {9, 0, true, at(2, 16, 14), none, none, none, none, none, none, none, none, "Встреча с поставщиком"},
    };
    QVector<Row> rows;
    for (const Oper& o : opers)
        rows.append({o.id,
                     Trade,
                     o.kind,
                     o.in,
                     o.date,
                     o.date,
                     o.date,
                     Admin,
                     Rub,
                     o.sum,
                     1.0,
                     1.0,
                     o.acc,
                     o.accExt,
                     o.warehouse,
                     o.repr,
                     o.counterparty,
                     o.koeff,
                     o.checked,
                     o.checked.isNull() ? none : Value(Admin),
                     Value(o.comment)});
    insertRows(db, QStringLiteral("op_Oper2"),
               {"id_Oper",   "id_business",    "OperVid",        "OperTypeIn",      "DateCreate",
                "DateLocal", "RealDataCreate", "id_UserCreator", "Id_CurrencyOper", "PriceOper_m4",
                "RateOper",  "RateMain",       "id_Acc",         "id_Acc_Ext",      "id_Warehouse",
                "id_Repr",   "id_ContrAgent",  "Koeff",          "CheckDate",       "id_UserChecker",
                "OpComment"},
               rows);
    db.execute(
        QStringLiteral("UPDATE op_Oper2 SET Id_CurrencyInv = ?, RateInv = 1 WHERE OperVid IN (1, 101)"),
        {Rub});

    const Line lines[] = {
        {2, Sugar, 100, 60, 60}, {2, Flour, 200, 40, 40}, {3, Juice, 50, 80, 80},
        {5, Sugar, 10, 95, 60},  {5, Juice, 20, 120, 80},
    };
    rows.clear();
    for (const Line& l : lines)
        rows.append({l.oper, l.goods, l.goods == Juice ? Value(PieceMeasureId) : Value(Kg), 1.0, l.amount,
                     l.amount, m4(l.price), m4(l.cost)});
    insertRows(db, QStringLiteral("op_OperWare"),
               {"id_Oper", "id_Goods", "id_Measure", "RealKoef", "AmountOper", "AmountOperBaseMS",
                "PriceOper_m4", "PriceInv_m4"},
               rows);

    insertRows(db, QStringLiteral("OP_Buff"), {"id_Buff", "id_User", "Name", "DateCreate"},
               {{1, Admin, "Проверить", at(2, 16, 15)}});
    insertRows(db, QStringLiteral("OP_BuffItem"), {"id_Buff", "id_Oper", "is_Mirr"}, {{1, 5, 0}, {1, 8, 1}});
    tr.commit();
}

// The buyer's debt for the sale set off against what the trade business owes it: an offset of 1 000,00 the day
// after the partial payment, not visaed. Does nothing once an offset exists or before the sale does.
void DemoSeed::seedOffset(Database& db) {
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM op_Oper2 WHERE OperVid = 4")).toInt() > 0 ||
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM op_Oper2 WHERE id_Oper = 5")).toInt() == 0)
        return;
    Transaction tr(db);
    const qint64 date = at(2, 14, 11);
    insertRows(db, QStringLiteral("op_Oper2"),
               {"id_business", "OperVid", "OperTypeIn", "DateCreate", "DateLocal", "RealDataCreate",
                "id_UserCreator", "Id_CurrencyOper", "PriceOper_m4", "RateOper", "RateMain", "id_Repr",
                "id_ContrAgent", "Koeff", "OpComment"},
               {{Trade, 4, true, date, date, date, Admin, Rub, m4(1000), 1.0, 1.0, Buyer, Buyer, 0,
                 "Взаимозачет с покупателем"}});
    tr.commit();
}

} // namespace ravel::server
