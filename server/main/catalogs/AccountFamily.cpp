#include "server/main/catalogs/AccountFamily.h"

#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/catalogs/AccountCards.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/access/Access.h"
#include "server/main/service/connection/Session.h"

namespace ravel::server {

namespace {

// The parts of a posting, as the views v_PostBase and v_PostMoney compute them, for one stored operation
// row "o" without ware lines. s is the direction's sign; the settlement sum is the offset sum when the
// operation has an offset currency.
const char* const Live = "o.Deleted = 0 AND o.HidedOper = 0 AND (:t IS NULL OR o.DateCreate <= :t)";
const char* const Sign = "(CASE WHEN o.OperTypeIn = 1 THEN 1 ELSE -1 END)";
const char* const NegSign = "(CASE WHEN o.OperTypeIn = 1 THEN -1 ELSE 1 END)";
const char* const SettleCurrency = "COALESCE(o.Id_CurrencySys, o.Id_CurrencyOper)";
const char* const Settle =
    "(CASE WHEN o.Id_CurrencySys IS NOT NULL THEN o.SummSys_m4 ELSE o.PriceOper_m4 END)";
const char* const OperBsn =
    "(o.PriceOper_m4 / 10000.0 * COALESCE(o.RateOper, 1) / COALESCE(NULLIF(o.RateMain, 0), 1))";
const char* const SettleBsn =
    "(CASE WHEN o.Id_CurrencySys IS NOT NULL "
    "THEN o.SummSys_m4 / 10000.0 * COALESCE(o.RateSys, 1) / COALESCE(NULLIF(o.RateMain, 0), 1) "
    "ELSE o.PriceOper_m4 / 10000.0 * COALESCE(o.RateOper, 1) / COALESCE(NULLIF(o.RateMain, 0), 1) END)";

QString bsnSum(const char* sign, const char* figure) {
    return QStringLiteral("CAST(ROUND(%1 * %2 * 10000) AS INTEGER)")
        .arg(QLatin1String(sign), QLatin1String(figure));
}

// The account's own side (kinds 2 and 102 in the operation currency, rate differences in the business
// currency only) and its side as the second own account of a transfer.
QString accountSql(bool inBusinessCurrency) {
    const QString live = QLatin1String(Live);
    if (inBusinessCurrency)
        return withKinds(
                   QStringLiteral("SELECT (SELECT TOTAL(%1) FROM op_Oper2 o WHERE o.id_Acc = :a AND "
                                  "o.OperVid IN ({Finance}, {FinanceOpening}, {RateDifference}) "
                                  "AND %3) + (SELECT TOTAL(%2) FROM op_Oper2 o WHERE o.id_Acc_Ext = :a AND "
                                  "o.OperVid = {Finance} AND %3)"))
            .arg(bsnSum(Sign, OperBsn), bsnSum(NegSign, SettleBsn), live);
    return withKinds(
               QStringLiteral(
                   "SELECT (SELECT TOTAL(%1 * o.PriceOper_m4) FROM op_Oper2 o WHERE o.id_Acc = :a "
                   "AND o.OperVid IN ({Finance}, {FinanceOpening}) AND o.Id_CurrencyOper = :c AND %4) + "
                   "(SELECT TOTAL(-%1 * %2) FROM op_Oper2 o WHERE o.id_Acc_Ext = :a AND "
                   "o.OperVid = {Finance} AND %3 = :c AND %4)"))
        .arg(QLatin1String(Sign), QLatin1String(Settle), QLatin1String(SettleCurrency), live);
}

// accountSql(false) for every currency at once, one row per currency.
QString accountByCurrencySql() {
    return withKinds(
               QStringLiteral(
                   "SELECT c, TOTAL(x) FROM (SELECT o.Id_CurrencyOper AS c, %1 * o.PriceOper_m4 AS x "
                   "FROM op_Oper2 o WHERE o.id_Acc = :a AND o.OperVid IN ({Finance}, {FinanceOpening}) "
                   "AND %4 UNION ALL SELECT %3 AS c, -%1 * %2 AS x FROM op_Oper2 o WHERE o.id_Acc_Ext = :a "
                   "AND o.OperVid = {Finance} AND %4) WHERE :c IS NULL OR c = :c GROUP BY c ORDER BY c"))
        .arg(QLatin1String(Sign), QLatin1String(Settle), QLatin1String(SettleCurrency), QLatin1String(Live));
}

// The counterparty's postings negated, in one pass over its operations: ware lines (kinds 1 and 3) and
// payments and offsets (2 and 4, not a transfer between own accounts) with the nature "settlement", and its
// opening balances (102 without an account, incoming: owed to the business). Grouped: one row per
// currency, all currencies when :c is Null.
QString counterpartySql(bool grouped = false) {
    return withKinds(QStringLiteral(
                         "SELECT %5 TOTAL(CASE "
                         "WHEN o.OperVid IN ({Ware}, {Service}) AND COALESCE(o.Koeff, 0) = 0 "
                         "THEN %1 * CASE WHEN o.Id_CurrencySys IS NOT NULL "
                         "    THEN CASE WHEN w.id_OperWare IS NULL THEN o.SummSys_m4 ELSE w.SummSys_m4 END "
                         "    ELSE CASE WHEN w.id_OperWare IS NULL THEN o.PriceOper_m4 "
                         "              WHEN COALESCE(w.AmountOper, 0) = 0 THEN w.PriceOper_m4 "
                         "              ELSE CAST(ROUND(w.AmountOper * w.PriceOper_m4) AS INTEGER) END END "
                         "WHEN o.OperVid IN ({Finance}, {Offset}) AND COALESCE(o.Koeff, 0) = 0 "
                         "AND o.id_Acc_Ext IS NULL THEN %1 * %3 "
                         "WHEN o.OperVid = {FinanceOpening} AND o.id_Acc IS NULL THEN -%1 * %3 "
                         "ELSE 0 END) "
                         "FROM op_Oper2 o LEFT JOIN op_OperWare w ON o.OperVid IN ({Ware}, {Service}) "
                         "AND w.id_Oper = o.id_Oper "
                         "WHERE o.id_ContrAgent = :ca AND (%6 OR %2 = :c) AND %4 %7"))
        .arg(QLatin1String(Sign), QLatin1String(SettleCurrency), QLatin1String(Settle), QLatin1String(Live),
             grouped ? QLatin1String(SettleCurrency) + QLatin1Char(',') : QString(),
             grouped ? QStringLiteral(":c IS NULL") : QStringLiteral("0"),
             grouped ? QStringLiteral("GROUP BY 1 ORDER BY 1") : QString());
}

AccountFamily::ByCurrency byCurrency(Database& db, const QString& sql,
                                     std::initializer_list<std::pair<const char*, Value>> binds) {
    Statement st = db.prepare(sql);
    for (const auto& [name, v] : binds)
        st.bind(name, v);
    AccountFamily::ByCurrency out;
    while (st.step()) {
        const qint64 m4 = qRound64(st.columnDouble(1));
        if (!st.isNull(0) && m4 != 0)
            out.append({st.columnInt(0), m4});
    }
    return out;
}

qint64 total(Database& db, const QString& sql, std::initializer_list<std::pair<const char*, Value>> binds) {
    Statement st = db.prepare(sql);
    for (const auto& [name, v] : binds)
        st.bind(name, v);
    return st.step() && !st.isNull(0) ? qRound64(st.columnDouble(0)) : 0;
}

// "UN_AccSumm" (account, moment): the account's money in the business currency.
Value accSumm(Session& s, QVector<Value>& a) {
    if (a[0].isNull() || a[0].toInt() <= 0)
        return money(0);
    return money(AccountFamily::accountBalance(s.db(), a[0].toInt(), Value(),
                                               moment(a[1], fault::argument(2, names::method::UN_AccSumm))));
}

// "UN_AccSummByCur" (account, moment, currency): the account's money in one currency.
Value accSummByCur(Session& s, QVector<Value>& a) {
    if (a[0].isNull() || a[0].toInt() <= 0 || a[2].isNull() || a[2].isUnassigned())
        return money(0);
    return money(
        AccountFamily::accountBalance(s.db(), a[0].toInt(), Value(a[2].toInt()),
                                      moment(a[1], fault::argument(2, names::method::UN_AccSummByCur))));
}

// "GetCASumm" (currency, counterparty): what the business owes the counterparty in the currency.
Value caSumm(Session& s, QVector<Value>& a) {
    if (a[1].isNull() || a[1].toInt() <= 0 || a[0].isNull() || a[0].isUnassigned())
        return money(0);
    return money(AccountFamily::counterpartyDebt(s.db(), a[1].toInt(), Value(a[0].toInt()), Value()));
}

} // namespace

qint64 AccountFamily::accountBalance(Database& db, qint64 account, const Value& currency, const Value& at) {
    if (currency.isNull())
        return total(db, accountSql(true), {{":a", Value(account)}, {":t", at}});
    return total(db, accountSql(false), {{":a", Value(account)}, {":c", currency}, {":t", at}});
}

qint64 AccountFamily::counterpartyDebt(Database& db, qint64 counterparty, const Value& currency,
                                       const Value& at) {
    return total(db, counterpartySql(), {{":ca", Value(counterparty)}, {":c", currency}, {":t", at}});
}

AccountFamily::ByCurrency AccountFamily::accountBalances(Database& db, qint64 account, const Value& currency,
                                                         const Value& at) {
    return byCurrency(db, accountByCurrencySql(), {{":a", Value(account)}, {":c", currency}, {":t", at}});
}

AccountFamily::ByCurrency AccountFamily::counterpartyDebts(Database& db, qint64 counterparty,
                                                           const Value& currency, const Value& at) {
    return byCurrency(db, counterpartySql(true),
                      {{":ca", Value(counterparty)}, {":c", currency}, {":t", at}});
}

// Reads: the account or counterparty must lie in a business the user sees.
void AccountFamily::registerIn(ServiceRegistry& reg) {
    AccountCards::registerIn(reg);
    const Access account = Access::read().withRef(0, QStringLiteral("Acc_Acc"), QStringLiteral("id_Acc"),
                                                  QStringLiteral("Счет"), QStringLiteral("id_business"));
    reg.addMethod({.name = names::method::UN_AccSumm,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = accSumm,
                   .access = account});
    reg.addMethod({.name = names::method::UN_AccSummByCur,
                   .minArgs = 3,
                   .maxArgs = 3,
                   .handler = accSummByCur,
                   .access = account});
    reg.addMethod(
        {.name = names::method::GetCASumm,
         .minArgs = 2,
         .maxArgs = 2,
         .handler = caSumm,
         .access = Access::read().withRef(1, QStringLiteral("CA_ContrAgent"), QStringLiteral("id_ContrAgent"),
                                          QStringLiteral("Контрагент"), QStringLiteral("id_business"))});
}

} // namespace ravel::server
