/*
 * Writes the SQL expressions that turn an operation line into profit or loss, and settles which
 * lines a report may read. The PrfRules methods only return text around the caller's table alias,
 * so the same arithmetic serves for columns and conditions. PrfScope::read resolves period,
 * business and rights; after a check of any, where() gives the filter and bind() fills its named
 * parameters. Both must be called on the same scope, because their optional parts depend on oper
 * and ppp.
 */
#include "server/main/costing/PrfRules.h"

#include "common/Names.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/SentNumber.h"

namespace ravel::server {

namespace {

// An OperTypeIn other than 1, NULL included, falls to ELSE and counts as minus.
QString prfSign(const QString& a) {
    return QStringLiteral("(CASE WHEN %1.OperTypeIn = 1 THEN 1 ELSE -1 END)").arg(a);
}

// The rules branch on 0 against not 0, and a bare NULL would satisfy neither test.
QString prfKoeff(const QString& a) {
    return QStringLiteral("COALESCE(%1.Koeff, 0)").arg(a);
}

// A sent id; Null and the unassigned are none.
std::optional<qint64> prfId(const Params& p, const QString& name) {
    const Value v = paramValue(p, name);
    if (v.isNull() || v.isUnassigned())
        return std::nullopt;
    return SentNumber::whole(v, name);
}

} // namespace

QString PrfRules::sum(const QString& a) {
    return QStringLiteral("COALESCE(%1.OperSumCalced, 0)").arg(a);
}

QString PrfRules::cost(const QString& a) {
    return QStringLiteral("COALESCE(%1.CRN_OperSum_Inv, 0)").arg(a);
}

// These conditions mirror the branch of the Ware figure that yields sum minus cost, so the two
// should change together.
QString PrfRules::isSale(const QString& a) {
    return withKinds(
               QStringLiteral("(%1.OperVid = {Ware} AND %1.id_OperWare IS NOT NULL AND %1.OperTypeIn = 0 "
                              "AND %1.id_ContrAgent IS NOT NULL AND %2 = 0)"))
        .arg(a, prfKoeff(a));
}

// The result is signed, profit above 0 and loss below, and callers split it. Kinds are tested
// independently: a sale settled in another currency can have both a Ware and a Rate figure.
QString PrfRules::figure(Kind k, const QString& a) {
    const QString s = prfSign(a);
    const QString koeff = prfKoeff(a);
    QString sql;
    switch (k) {
    // A sale with sum 150 and cost 120 earns 30; with sum 100 it loses 20. A line reaching ELSE
    // counts its whole cost: 40 coming in is a gain of 40, 40 going out a loss of 40.
    case Kind::Ware:
        // A purchase and a move between own places earn nothing; any other line earns its stock change.
        sql = QStringLiteral("(CASE WHEN {a}.OperVid <> {Ware} OR {a}.id_OperWare IS NULL THEN 0 "
                             "WHEN {koeff} = 0 AND {a}.id_ContrAgent IS NOT NULL THEN "
                             "(CASE WHEN {a}.OperTypeIn = 0 THEN {sum} - {cost} ELSE 0 END) "
                             "WHEN {koeff} = 0 AND ({a}.id_Warehouse_Ext IS NOT NULL OR {a}.id_Manufact_Ext "
                             "IS NOT NULL) THEN 0 "
                             "ELSE {s} * {cost} END)");
        break;
    // Koeff divides the Service and Offset lines: not 0 counts here, 0 with a counterparty counts
    // under Kind::Offset, so no line is in both.
    case Kind::Finance:
        sql = QStringLiteral("(CASE WHEN {a}.OperVid IN ({Finance}, {Service}, {Offset}) AND {koeff} <> 0 "
                             "THEN {s} * {sum} ELSE 0 END)");
        break;
    // The sign is turned round: an incoming line of 500 gives -500, an outgoing one 500.
    case Kind::Offset:
        sql = QStringLiteral("(CASE WHEN {a}.OperVid IN ({Service}, {Offset}) AND {koeff} = 0 AND "
                             "{a}.id_ContrAgent IS NOT NULL THEN -{s} * {sum} ELSE 0 END)");
        break;
    // An incoming line of 1000 against an OperSum_OfferCalced of 980 gives 20, an outgoing one
    // -20. A RateDifference line counts with its whole sum.
    case Kind::Rate:
        // A settlement in another currency earns or loses the gap between its two sums.
        sql = QStringLiteral(
            "(CASE WHEN {a}.OperVid = {RateDifference} THEN {s} * {sum} "
            "WHEN {a}.OperVid IN ({Ware}, {Finance}, {Service}, {Offset}) AND {koeff} = 0 AND "
            "({a}.id_ContrAgent IS NOT NULL OR ({a}.OperVid = {Finance} AND {a}.id_Acc_Ext IS NOT NULL)) AND "
            "{a}.Id_CurrencySys IS NOT NULL AND {a}.Id_CurrencySys <> {a}.Id_CurrencyOper "
            "THEN {s} * ({sum} - COALESCE({a}.OperSum_OfferCalced, 0)) ELSE 0 END)");
        break;
    }
    for (const auto& [token, text] :
         {std::pair{QLatin1String("{koeff}"), koeff}, std::pair{QLatin1String("{s}"), s},
          std::pair{QLatin1String("{sum}"), sum(a)}, std::pair{QLatin1String("{cost}"), cost(a)},
          std::pair{QLatin1String("{a}"), a}})
        sql.replace(token, text);
    return withKinds(sql);
}

PrfScope PrfScope::read(Session& s, const Params& p, const QString& provider,
                        std::initializer_list<int> funcs, const QString& toParam) {
    PrfScope scope;
    scope.user = s.userId();
    // A date that comes out Null leaves its side of the period open.
    scope.from = DateTime::MinMs;
    scope.to = DateTime::MaxMs;
    for (const auto& [name, slot] :
         {std::pair{QStringLiteral("@DateFrom"), &scope.from}, std::pair{toParam, &scope.to}}) {
        const Value v = arg::date(paramValue(p, name), fault::parameter(name, provider));
        if (!v.isNull())
            *slot = v.toInt();
    }
    const std::optional<qint64> business = prfId(p, QStringLiteral("@id_business"));
    scope.oper = prfId(p, QStringLiteral("@id_Oper"));
    Value where;
    if (scope.oper) {
        // An operation's lines are read in its own business, which the user must hold the right in.
        where = s.db().scalar(QStringLiteral("SELECT id_business FROM op_Oper2 WHERE id_Oper = ?"),
                              {*scope.oper});
        // An unknown operation, or one outside the business asked for, ends in an empty scope, not
        // an error: an operation of business 5 with @id_business 3 gives no rows. An @id_business
        // of 0 or less counts as not given.
        if (where.isNull() || (business && *business > 0 && where.toInt() != *business))
            return scope;
    } else if (business && *business > 0) {
        where = Value(*business);
    } else {
        return scope;
    }
    if (!RightsGuard::seesBusiness(s, where))
        throw ServerFault(QStringLiteral("Бизнес с кодом %1 недоступен пользователю").arg(where.toInt()));
    if (funcs.size() > 0 && !RightsGuard::requireRight(s, funcs, where))
        throw ServerFault(QStringLiteral("Недостаточно прав для \"%1\" в бизнесе с кодом %2")
                              .arg(provider)
                              .arg(where.toInt()));
    // Reached only after the checks above; the earlier returns do not set it, and callers test it
    // before using where() or bind().
    scope.any = true;
    scope.business = where.toInt();
    scope.ppp = isPPP(s);
    return scope;
}

// Both ends of the period are included. The parts are joined by AND with every OR in brackets, so
// callers can append further AND conditions.
QString PrfScope::where(const QString& a) const {
    QString sql =
        withKinds(QStringLiteral("%1.is_Mirr = 0 AND %1.Deleted = 0 AND %1.id_business = :b AND "
                                 "%1.DateCreate >= :from AND %1.DateCreate <= :to AND "
                                 "%1.OperVid IN ({Ware}, {Finance}, {Service}, {Offset}, {RateDifference})"))
            .arg(a);
    if (oper)
        sql += QStringLiteral(" AND %1.id_Oper = :op").arg(a);
    // The account and the counterparty must each be empty or listed for the user; failing on one
    // side hides the line.
    if (ppp)
        sql += QStringLiteral(" AND (%1.id_Acc IS NULL OR %1.id_Acc IN (SELECT uo.ID FROM v_UserObj uo WHERE "
                              "uo.id_User = :u AND uo.ObjKind = 2)) AND (%1.id_ContrAgent IS NULL OR "
                              "%1.id_ContrAgent IN (SELECT uo.ID FROM v_UserObj uo WHERE uo.id_User = :u AND "
                              "uo.ObjKind = 5))")
                   .arg(a);
    return sql;
}

// Must follow the conditions of where(). :u occurs twice in the text but is one named parameter,
// so it is bound once.
void PrfScope::bind(Statement& st) const {
    st.bind(":b", Value(business));
    st.bind(":from", Value(from));
    st.bind(":to", Value(to));
    if (oper)
        st.bind(":op", Value(*oper));
    if (ppp)
        st.bind(":u", Value(user));
}

} // namespace ravel::server
