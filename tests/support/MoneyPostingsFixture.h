#pragma once

#include "platform/data/RowTable.h"
#include "platform/data/Value.h"
#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/Statement.h"
#include "tests/support/TestServer.h"

#include <QStringList>
#include <QVector>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>
#include <memory>
#include <numeric>
#include <utility>

namespace ravel::test {

/// One posting of v_PostMoney, summed per operation and side, as the card tests read it.
struct MoneyPosting {
    qint64 oper;
    int kind;
    bool mirr;
    qint64 moment;
    qint64 cur;
    qint64 summ;
    qint64 bsn;
    bool in;
};

/// What a card over a period must show, summed from the postings: per currency the opening, closing,
/// turnovers in and out; the business currency's opening and closing; the period's postings.
struct ExpectedCard {
    std::map<qint64, std::array<qint64, 4>> byCurrency;
    qint64 bsnS1 = 0;
    qint64 bsnS2 = 0;
    QVector<MoneyPosting> rows;
};

inline ExpectedCard expectCard(const QVector<MoneyPosting>& all, qint64 from, qint64 to) {
    ExpectedCard e;
    for (const MoneyPosting& p : all) {
        if (p.moment > to)
            continue;
        if (p.moment < from) {
            e.bsnS1 += p.bsn;
            if (p.kind != -1)
                e.byCurrency[p.cur][0] += p.summ;
            continue;
        }
        e.rows.append(p);
        if (p.kind == -1)
            continue;
        auto& f = e.byCurrency[p.cur];
        (p.in ? f[2] : f[3]) += std::llabs(p.summ);
    }
    // A currency without a state or a movement in the period has no summary row.
    for (auto it = e.byCurrency.begin(); it != e.byCurrency.end();) {
        const qint64 cur = it->first;
        const bool moved = std::any_of(e.rows.begin(), e.rows.end(),
                                       [cur](const MoneyPosting& p) { return p.kind != -1 && p.cur == cur; });
        it = it->second[0] == 0 && !moved ? e.byCurrency.erase(it) : std::next(it);
    }
    for (auto& [cur, f] : e.byCurrency)
        f[1] = f[0] + std::accumulate(e.rows.begin(), e.rows.end(), qint64(0),
                                      [cur = cur](qint64 s, const MoneyPosting& p) {
                                          return p.kind != -1 && p.cur == cur ? s + p.summ : s;
                                      });
    e.bsnS2 = std::accumulate(e.rows.begin(), e.rows.end(), e.bsnS1,
                              [](qint64 s, const MoneyPosting& p) { return s + p.bsn; });
    return e;
}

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

    /// The object's postings of live operations, summed per operation and side, by moment.
    QVector<MoneyPosting> postings(bool counterparty, qint64 id, const Value& currency) const {
        server::Database db;
        db.open(server->dbPath());
        // The side of an account's row: the second account of a transfer is the mirror.
        const QString sql = QStringLiteral(
            "SELECT p.id_Oper, o.OperVid, "
            "CASE WHEN p.ObjKind = 'A' AND o.id_Acc_Ext = p.ObjId AND o.OperVid = 2 THEN 1 ELSE 0 END "
            "AS mirr, p.DateCreate, p.Id_Currency, SUM(p.Summ_m4), SUM(p.SummBsn_m4), "
            "o.OperTypeIn "
            "FROM v_PostMoney p JOIN op_Oper2 o ON o.id_Oper = p.id_Oper "
            "WHERE p.ObjKind = ? AND p.ObjId = ? AND o.HidedOper = 0 AND (? IS NULL OR p.Id_Currency = ?) "
            "GROUP BY p.id_Oper, mirr ORDER BY p.DateCreate, p.id_Oper, mirr");
        server::Statement st = db.prepare(sql);
        st.bindAll({Value(counterparty ? "C" : "A"), Value(id), currency, currency});
        QVector<MoneyPosting> out;
        while (st.step()) {
            const bool mirr = st.columnInt(2) != 0;
            const bool opIn = st.columnInt(7) != 0;
            out.append({st.columnInt(0), int(st.columnInt(1)), mirr, st.columnInt(3), st.columnInt(4),
                        st.columnInt(5), st.columnInt(6), mirr ? !opIn : opIn});
        }
        return out;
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
