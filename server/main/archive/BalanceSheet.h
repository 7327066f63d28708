#pragma once

#include "platform/data/RowTable.h"
#include "platform/data/Value.h"
#include "server/main/service/SqlProvider.h"

#include <QString>
#include <QVector>
#include <limits>

namespace ravel::server {

class Database;

/// The article codes ("OrdNum") of the business balance, docs/SERVER_MODEL.md §2.3.
namespace balart {
inline constexpr int Money = 20;
inline constexpr int Stock = 30;
inline constexpr int Production = 40;
inline constexpr int Openings = 45;
inline constexpr int RawCosts = 60;
inline constexpr int Debtors = 70;
inline constexpr int AccountRates = 80;
inline constexpr int OtherCosts = 90;
inline constexpr int ProductionCosts = 91;
inline constexpr int PaymentRates = 95;
inline constexpr int OtherOperations = 98;
inline constexpr int Total = 100;
inline constexpr int Check = 110;
inline constexpr int SettlementRates = 115;
inline constexpr int Creditors = 120;
inline constexpr int FromProduction = 140;
inline constexpr int Margin = 150;
inline constexpr int ServicesOffsets = 160;
inline constexpr int Profit = 163;
inline constexpr int Result = 180;
inline constexpr int Separator = 200;
/// Header rows of the currency columns.
inline constexpr int CurrencyHeaderLevel = -13;
inline constexpr int MaxCurrencies = 5;

/// The result articles in the order the balance lists them (140 stands apart: it is not in 180).
inline constexpr int ResultArticles[] = {Margin,       ServicesOffsets, Profit,         OtherCosts,
                                         RawCosts,     ProductionCosts, AccountRates,   SettlementRates,
                                         PaymentRates, Openings,        OtherOperations};
bool isResult(int code);
bool isState(int code);
} // namespace balart

/// What "dsBal_v2" is asked for.
struct BalanceSheetRequest {
    qint64 business = 0;
    Value at;            // Null: now
    Value from;          // Null: the production form (the period starts after the last closing)
    qint64 minCA_m4 = 0; // counterparties below it in |figure| go to "Незначительные суммы"
    int techMode = 0;    // 1 debtors, 2 creditors, 4 money; 0 the whole balance
    bool counterparties = false; // the counterparty mode: debtors and creditors only
    bool perCurrency = false;    // "@CurRez"
    bool changes = false;        // "@Deltaz"
};

/// The business balance of docs/SERVER_MODEL.md §2.3: its rows from one pass over the postings
/// (BalancePostings, the rows of v_PostBal).
class BalanceSheet {
public:
    /// The first moment of the period of the result articles: from when given, else the moment after the
    /// business's last closing at or before at (Null: any closing); lowest() when there is none.
    static qint64 periodStart(Database& db, qint64 business, const Value& at, const Value& from);
    /// SQL over v_PostBal (unaliased) giving the result article of a posting of the period.
    static QString articleSql();
    /// SQL over v_PostBal giving the object a result article's rows stand for (Null: none).
    static QString resultObjectSql();
    /// SQL over v_PostBal: the posting is a warehouse's receipt from a manufacture (article 140).
    static QString fromProductionSql();

    static const QVector<SqlField>& fields();
    static QVector<Row> rows(Database& db, const BalanceSheetRequest& request);

    static constexpr qint64 NoStart = std::numeric_limits<qint64>::lowest();
};

} // namespace ravel::server
