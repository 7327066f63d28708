#pragma once

#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/Transaction.h"

#include <QString>
#include <QVector>

namespace ravel::test {

/// Operations that move between businesses and into the archive: a mix of the trade business's demo
/// objects, with ware lines, visas and extra values, and the same catalog under the same names in another
/// business.
class ExchangeSeed {
public:
    static constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;
    static constexpr qint64 Production = server::DemoSeed::ProductionBusinessId;
    static constexpr qint64 Rub = server::DemoSeed::BaseCurrencyId;
    static constexpr qint64 Warehouse = server::DemoSeed::MainWarehouseId;
    static constexpr qint64 Cash = 1;
    static constexpr qint64 Bank = 2;
    static constexpr qint64 Buyer = 1;
    static constexpr qint64 Supplier = 2;
    static constexpr qint64 Sugar = 1;
    static constexpr qint64 Juice = 3;

    /// The extra fields of a business: a text "Проект" and a number "Объем" in the given slots.
    static void extraFields(server::Database& db, qint64 business, int projectSlot, int volumeSlot) {
        db.execute("INSERT INTO OP_Oper_ExtDataNames (id_business, Type, NumPrm, ParName, Visible) "
                   "VALUES (?, 2, ?, 'Проект', 1), (?, 1, ?, 'Объем', 1)",
                   {business, projectSlot, business, volumeSlot});
    }

    /// Copies the accounts, warehouses, counterparties, representatives, categories and wares of one
    /// business into another under the same names (new ids).
    static void cloneCatalog(server::Database& db, qint64 from, qint64 to) {
        server::Transaction tr(db);
        for (const char* table : {"Acc_Acc", "WH_WareHouse", "MN_Manufact", "CA_ContrAgent", "PL_ctg_Goods",
                                  "OP_FormalDistrib", "OP_FuncDistrib"})
            db.execute(
                QStringLiteral("INSERT INTO %1 (id_business, Name, NameKey) SELECT ?, Name, NameKey FROM "
                               "%1 WHERE id_business = ?")
                    .arg(QLatin1String(table)),
                {to, from});
        db.execute(
            "INSERT INTO CA_Repr (id_business, Name, NameKey, id_ContrAgent) "
            "SELECT ?, r.Name, r.NameKey, (SELECT c2.id_ContrAgent FROM CA_ContrAgent c2 JOIN CA_ContrAgent "
            "c1 "
            "ON c1.NameKey = c2.NameKey WHERE c1.id_ContrAgent = r.id_ContrAgent AND c2.id_business = ?) "
            "FROM CA_Repr r WHERE r.id_business = ?",
            {to, to, from});
        db.execute(
            "INSERT INTO PL_Goods (id_business, id_Ctg_Goods, Name, NameKey, id_Measure) "
            "SELECT ?, (SELECT c2.id_Ctg_Goods FROM PL_ctg_Goods c2 JOIN PL_ctg_Goods c1 ON c1.NameKey = "
            "c2.NameKey WHERE c1.id_Ctg_Goods = g.id_Ctg_Goods AND c2.id_business = ?), g.Name, g.NameKey, "
            "g.id_Measure FROM PL_Goods g WHERE g.id_business = ?",
            {to, to, from});
        tr.commit();
    }

    /// count operations of the trade business from id first on, an hour apart from 1 January 2023: a
    /// purchase of two wares, a sale of one, a receipt in cash from the buyer, a transfer from the bank
    /// into cash; every third visaed, every second with both extra values (Str1 and Dig2). remoteKeys
    /// gives each a sender's number (id + 100000).
    static void operations(server::Database& db, qint64 first, int count) {
        server::Transaction tr(db);
        const Value none;
        const qint64 start = DateTime::fromDate(2023, 1, 1).ms;
        server::Statement op = db.prepare(
            "INSERT INTO op_Oper2 (id_Oper, id_business, OperVid, OperTypeIn, DateCreate, DateLocal, "
            "RealDataCreate, id_UserCreator, Id_CurrencyOper, PriceOper_m4, RateOper, RateMain, id_Acc, "
            "id_Acc_Ext, id_Warehouse, id_Repr, id_ContrAgent, Koeff, CheckDate, id_UserChecker, OpComment, "
            "Id_CurrencyInv, RateInv, id_LC_Oper) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        server::Statement line = db.prepare(
            "INSERT INTO op_OperWare (id_Oper, id_Goods, id_Measure, RealKoef, AmountOper, AmountOperBaseMS, "
            "PriceOper_m4, PriceInv_m4) VALUES (?,?,?,1,?,?,?,?)");
        server::Statement ext = db.prepare(
            "INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, DigVal, StrVal) VALUES (?,?,?,?,?)");
        for (int i = 0; i < count; ++i) {
            const qint64 id = first + i;
            const qint64 at = start + qint64(i) * 3600000;
            const int shape = i % 4;
            const bool ware = shape < 2;
            const bool in = shape == 0 || shape == 2;
            const Value repr = shape == 3 ? none : Value(shape == 1 || shape == 2 ? Buyer : Supplier);
            const Value visa = i % 3 == 0 ? Value(at + 60000) : none;
            op.bindAll({id,
                        Trade,
                        ware ? 1 : 2,
                        in ? 1 : 0,
                        at,
                        at,
                        at,
                        1,
                        Rub,
                        ware ? none : Value(qint64(1000000 + i * 100)),
                        1.0,
                        1.0,
                        ware ? none : Value(shape == 2 ? Cash : Bank),
                        shape == 3 ? Value(Cash) : none,
                        ware ? Value(Warehouse) : none,
                        repr,
                        repr,
                        repr.isNull() ? none : Value(0),
                        visa,
                        visa.isNull() ? none : Value(1),
                        QStringLiteral("Операция %1").arg(id),
                        ware ? Value(Rub) : none,
                        ware ? Value(1.0) : none,
                        Value(id + 100000)});
            op.exec();
            op.reset();
            if (shape == 0) {
                for (const auto& [goods, measure, amount] :
                     {std::tuple{Sugar, qint64(1), 10.0 + i % 7}, std::tuple{Juice, qint64(99), 5.0}}) {
                    line.bindAll({id, goods, measure, amount, amount, qint64(500000), qint64(500000)});
                    line.exec();
                    line.reset();
                }
            } else if (shape == 1) {
                line.bindAll({id, Sugar, qint64(1), 1.0, 1.0, qint64(700000), qint64(500000)});
                line.exec();
                line.reset();
            }
            if (i % 2 == 0) {
                ext.bindAll({id, 2, 1, none, QStringLiteral("Проект %1").arg(i)});
                ext.exec();
                ext.reset();
                ext.bindAll({id, 1, 2, 1.5 * i, none});
                ext.exec();
                ext.reset();
            }
        }
        tr.commit();
    }

    /// Every balance and stock figure of a business, from the postings: per kind of object, object, ware
    /// and currency the quantity, the sum and the sum in the business currency.
    static QVector<Row> figures(server::Database& db, qint64 business) {
        return db.query("SELECT ObjKind, ObjId, COALESCE(id_Goods, 0), COALESCE(Id_Currency, 0), "
                        "ROUND(TOTAL(Qty), 6), ROUND(TOTAL(Summ_m4)), ROUND(TOTAL(SummBsn_m4)), COUNT(*) "
                        "FROM v_Post WHERE id_business = ? GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4",
                        {business});
    }
};

} // namespace ravel::test
