#pragma once

#include "core/TDM.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/net/SocketConnection.h"
#include "platform/ui/FlatStyle.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "tests/support/BudgetSeed.h"
#include "tests/support/DmFixture.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <memory>

namespace ravel::test {

/// A data module logged in as the administrator against a fresh server with the demo catalogs,
/// currencies and operations of the trade business, and two budgets there (items 1 and 2 of budget 1,
/// item 3 of budget 2).
class OperFixture {
public:
    static constexpr qint64 Trade = server::DemoSeed::TradeBusinessId;
    static constexpr qint64 Bank = 2;
    static constexpr qint64 Cash = 1;
    static constexpr qint64 Warehouse = server::DemoSeed::MainWarehouseId;

    void start() {
        // The editors paint as in the client.
        FlatStyle::install();
        server = std::make_unique<TestServer>();
        server::Database db;
        db.open(server->dbPath());
        server::DemoSeed::seedCatalogs(db);
        server::DemoSeed::seedCurrencies(db);
        server::DemoSeed::seedAdmin(db);
        server::DemoSeed::seedOperations(db);
        seedTwoBudgets(db);
        dm = std::make_unique<TDM>();
        QVERIFY(logIn(*dm, *server, "admin", "admin"));
    }
    void stop() {
        dm.reset();
        server.reset();
    }

    /// The header of operation id as an editor loads it; a new one (-1) gets a row of a finance payment
    /// of 100 roubles from the bank account.
    static void loadHeader(ClientDataSet& ds, qint64 id, bool mirr = false) {
        ds.close();
        ds.setProvider(DM->rsCA, "dsOperProp_v2");
        ds.setParam("@id_Oper", Value(id));
        ds.setParam("@is_Mirr", Value(mirr));
        ds.open();
        if (id != -1)
            return;
        ds.append();
        const std::pair<const char*, Value> values[] = {
            {"OperVid", 2},
            {"id_business", Trade},
            {"Correct", false},
            {"OperTypeIn", false},
            {"Id_CurrencyOper", 1},
            {"PriceOper", 100.0},
            {"RateOper", 1.0},
            {"id_Acc", Bank},
            {"Koeff", -1},
            {"OperState", 0},
            {"OpComment", "Аренда офиса"},
            {"VatIn", true},
            {"is_Mirr", false},
        };
        for (const auto& [name, v] : values)
            ds.fieldByName(QString::fromLatin1(name))->setValue(v);
        ds.post();
    }
    static void openLines(ClientDataSet& ds, qint64 id) {
        ds.close();
        ds.setProvider(DM->rsCA, "dsOperWare");
        ds.setParam("@id_Oper", Value(id));
        ds.open();
    }
    static void appendLine(ClientDataSet& ds, qint64 goods, double amount, double price) {
        ds.append();
        ds.fieldByName("id_Goods")->setValue(Value(goods));
        ds.fieldByName("id_Measure")->setValue(Value(1));
        ds.fieldByName("AmountOper")->setValue(Value(amount));
        ds.fieldByName("PriceOper")->setValue(Value(price));
        ds.post();
    }
    /// Turns a loaded finance header into a ware operation at the main warehouse.
    static void makeWare(ClientDataSet& header) {
        header.edit();
        header.fieldByName("OperVid")->setValue(Value(1));
        header.fieldByName("id_Acc")->setValue(Value());
        header.fieldByName("id_Warehouse")->setValue(Value(Warehouse));
        header.post();
    }

    qint64 count(const QString& sql, std::initializer_list<Value> args = {}) const {
        return server->scalar(sql, args).toInt();
    }

    std::unique_ptr<TestServer> server;
    std::unique_ptr<TDM> dm;
};

} // namespace ravel::test
