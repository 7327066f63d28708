#pragma once

#include "platform/data/RowTable.h"
#include "platform/data/Value.h"
#include "server/db/Database.h"
#include "server/db/DemoSeed.h"
#include "server/db/Statement.h"
#include "tests/support/TestServer.h"

#include <QStringList>
#include <initializer_list>
#include <memory>
#include <utility>

namespace ravel::test {

/// The trade business of the demo data with money operations added for their edges: a transfer between own
/// accounts in dollars, a dollar payment settled in roubles, an offset, a counterparty's opening balance, a
/// rate difference, a profit, and rows that must not count (deleted, a pending revision). The card edges
/// add two more rate differences (one on a counterparty), a fee on the day of the profit, a tiny euro
/// receipt and a text of extra data on the payment; they are inserted in date order among the others so
/// that the operations keep one numbering.
class MoneyPostingsFixture {
public:
    static constexpr qint64 Cash = 1;
    static constexpr qint64 Bank = 2;
    static constexpr qint64 Buyer = 1;
    static constexpr qint64 Supplier = 2;
    static constexpr qint64 Sidorov = 3;
    static constexpr qint64 Rub = 1;
    static constexpr qint64 Usd = 2;
    static constexpr qint64 Eur = 3;

    enum class Edges { Balances, Cards };

    static qint64 at(int month, int day, int hour = 12) {
        return DateTime::fromDate(2024, month, day, hour).ms;
    }

    void start(Edges edges) {
        const bool cards = edges == Edges::Cards;
        server = std::make_unique<TestServer>();
        {
            server::Database db;
            db.open(server->dbPath());
            server::DemoSeed::seedCatalogs(db);
            server::DemoSeed::seedCurrencies(db);
            server::DemoSeed::seedOperations(db);
        }
        // 100 dollars from the bank to the cash desk.
        addOper({{"OperVid", 2},
                 {"OperTypeIn", 0},
                 {"DateCreate", at(3, 1)},
                 {"Id_CurrencyOper", Usd},
                 {"PriceOper_m4", 1000000},
                 {"RateOper", 91.0},
                 {"id_Acc", Bank},
                 {"id_Acc_Ext", Cash}});
        // 50 dollars paid to the buyer from the cash desk, settled as 4550 roubles.
        addOper({{"OperVid", 2},
                 {"OperTypeIn", 0},
                 {"DateCreate", at(3, 2)},
                 {"Id_CurrencyOper", Usd},
                 {"PriceOper_m4", 500000},
                 {"RateOper", 91.0},
                 {"Id_CurrencySys", Rub},
                 {"SummSys_m4", 45500000},
                 {"RateSys", 1.0},
                 {"id_Acc", Cash},
                 {"id_Repr", 1},
                 {"id_ContrAgent", Buyer},
                 {"Koeff", 0},
                 {"OpComment", "Возврат аванса"},
                 {"Contract", "Д-7"}});
        // An incoming offset of 300 roubles with the supplier.
        addOper({{"OperVid", 4},
                 {"OperTypeIn", 1},
                 {"DateCreate", at(3, 3)},
                 {"Id_CurrencyOper", Rub},
                 {"PriceOper_m4", 3000000},
                 {"id_Repr", 2},
                 {"id_ContrAgent", Supplier},
                 {"Koeff", 0}});
        // What Sidorov owed when the books started.
        addOper({{"OperVid", 102},
                 {"OperTypeIn", 1},
                 {"DateCreate", at(1, 10)},
                 {"Id_CurrencyOper", Rub},
                 {"PriceOper_m4", 7000000},
                 {"id_Repr", 3},
                 {"id_ContrAgent", Sidorov}});
        // A rate difference on the bank's dollars: business currency only.
        addOper({{"OperVid", -1},
                 {"OperTypeIn", 1},
                 {"DateCreate", at(3, 4)},
                 {"Id_CurrencyOper", Usd},
                 {"PriceOper_m4", 12345},
                 {"RateOper", 91.0},
                 {"id_Acc", Bank}});
        if (cards) {
            // A second one on the bank the same day, and one on the buyer.
            addOper({{"OperVid", -1},
                     {"OperTypeIn", 0},
                     {"DateCreate", at(3, 4, 13)},
                     {"Id_CurrencyOper", Usd},
                     {"PriceOper_m4", 2345},
                     {"RateOper", 91.0},
                     {"id_Acc", Bank}});
            addOper({{"OperVid", -1},
                     {"OperTypeIn", 1},
                     {"DateCreate", at(3, 4, 14)},
                     {"Id_CurrencyOper", Usd},
                     {"PriceOper_m4", 1000},
                     {"RateOper", 91.0},
                     {"id_ContrAgent", Buyer}});
        }
        // Interest from the buyer: a profit, on the account but not in the settlement.
        addOper({{"OperVid", 2},
                 {"OperTypeIn", 1},
                 {"DateCreate", at(3, 5)},
                 {"Id_CurrencyOper", Rub},
                 {"PriceOper_m4", 11100000},
                 {"id_Acc", Bank},
                 {"id_Repr", 1},
                 {"id_ContrAgent", Buyer},
                 {"Koeff", 1}});
        if (cards) {
            // The bank's fee on the day of the interest: the day's movement runs over both.
            addOper({{"OperVid", 2},
                     {"OperTypeIn", 0},
                     {"DateCreate", at(3, 5, 16)},
                     {"Id_CurrencyOper", Rub},
                     {"PriceOper_m4", 500000},
                     {"id_Acc", Bank},
                     {"Koeff", -1}});
            // Four ten-thousandths of a euro into the cash desk.
            addOper({{"OperVid", 2},
                     {"OperTypeIn", 1},
                     {"DateCreate", at(3, 5, 15)},
                     {"Id_CurrencyOper", Eur},
                     {"PriceOper_m4", 40},
                     {"RateOper", 100.0},
                     {"id_Acc", Cash}});
        }
        addOper({{"OperVid", 2},
                 {"OperTypeIn", 1},
                 {"DateCreate", at(3, 6)},
                 {"Id_CurrencyOper", Rub},
                 {"PriceOper_m4", 99990000},
                 {"id_Acc", Bank},
                 {"Deleted", 1}});
        addOper({{"OperVid", 2},
                 {"OperTypeIn", 1},
                 {"DateCreate", at(3, 6)},
                 {"Id_CurrencyOper", Rub},
                 {"PriceOper_m4", 88880000},
                 {"id_Acc", Bank},
                 {"HidedOper", 1},
                 {"id_OperEdit", 4}});
        if (cards)
            server->execute(
                QStringLiteral("INSERT INTO op_OperExtData (id_Oper, Type, NumPrm, StrVal) "
                               "SELECT id_Oper, 2, 2, 'Аванс март' FROM op_Oper2 WHERE DateCreate = ?"),
                {at(3, 2)});
    }

    void addOper(std::initializer_list<std::pair<const char*, Value>> values) {
        QStringList columns{QStringLiteral("id_business"), QStringLiteral("RateMain")};
        QStringList marks{QStringLiteral("1"), QStringLiteral("1")};
        server::Database db;
        db.open(server->dbPath());
        Row row;
        for (const auto& [name, v] : values) {
            columns << QString::fromLatin1(name);
            marks << QStringLiteral("?");
            row << v;
        }
        server::Statement st =
            db.prepare(QStringLiteral("INSERT INTO op_Oper2 (%1) VALUES (%2)")
                           .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        st.bindAll(row);
        st.exec();
    }

    std::unique_ptr<TestServer> server;
};

} // namespace ravel::test
