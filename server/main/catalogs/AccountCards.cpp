/*
 * Builds the account cards and counterparty settlement cards that clients open as data sets, plus
 * two small account and business lookups. Each provider sends its field list, resolves the owner
 * or owners, and has readCard run one SQL text twice: summed for the states before the period,
 * then row by row for the movements in it. Both results gather in a CardData, which closeCard
 * sorts and closes before a send function lays it out. RunningSums then walks the sorted movements
 * to give each row its balance. Money is held as integer ten-thousandths, and each column enum
 * must keep the order of the SELECT or field list it indexes.
 */
#include "server/main/catalogs/AccountCards.h"

#include "common/Funcs.h"
#include "common/Names.h"
#include "common/OperKinds.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/ServiceRegistry.h"
#include "server/main/service/SqlProvider.h"
#include "server/main/service/access/Access.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"
#include "server/main/service/packets/IdList.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace ravel::server {

namespace {

// Columns of a movement statement, the same for an account's and a counterparty's.
enum MoveCol {
    // Positions in the movement SELECTs. The columns up to mcAcc are spelled out by each
    // statement, and those from mcCa on come from cardTail, so a new column has to be added at the
    // same place here and in the SQL. With figuresOnly the tail is a single NULL, so nothing after
    // mcAcc may be read from such a statement.
    mcOper,
    mcKind,
    mcIn,
    mcMirr,
    mcMoment,
    mcCur,
    mcAmount,
    mcBsn,
    mcAcc,
    mcCa,
    mcRepr,
    mcWh,
    mcMn,
    mcReprEx,
    mcOperCur,
    mcOperSum,
    mcSysCur,
    mcSysSum,
    mcRateOper,
    mcRateSys,
    mcRateMain,
    mcNum,
    mcSrc,
    mcReprName,
    mcPayBasic,
    mcPayAssignment,
    mcContract,
    mcComment,
    mcGoods,
    mcLine,
    mcCost,
    mcOtherAcc,
    mcCaName,
    mcAccName,
    mcExtra,
    mcCount
};

// Both ends of the period are inclusive, and a null bound switches its condition off. The text
// counts on the alias o for op_Oper2 and on :f and :t being bound, to null if need be.
const char* const CardLive = "o.Deleted = 0 AND o.HidedOper = 0 AND (:f IS NULL OR o.DateCreate >= :f) "
                             "AND (:t IS NULL OR o.DateCreate <= :t)";
const char* const CardSign = "(CASE WHEN o.OperTypeIn = 1 THEN 1 ELSE -1 END)";
// A missing or zero main rate counts as 1, so the divisions by it in the money expressions do not
// turn into NULL.
const char* const CardRateMain = "COALESCE(NULLIF(o.RateMain, 0), 1)";

// The business-currency figure of the operation sum (an account's own side, a rate difference) and of
// the settlement sum, rounded once per posting as v_PostMoney rounds it.
QString cardOperBsn(const QString& sign) {
    // Dividing by 10000.0 rather than 10000 keeps the arithmetic in floating point until the one
    // ROUND. For example PriceOper_m4 = 1000000 (100.00), RateOper = 90 and no main rate give 100
    // * 90 / 1 * 10000 = 90000000, which is 9000.00 in the business currency.
    return QStringLiteral(
               "CAST(ROUND(%1 * (o.PriceOper_m4 / 10000.0 * COALESCE(o.RateOper, 1) / %2) * 10000) "
               "AS INTEGER)")
        .arg(sign, QLatin1String(CardRateMain));
}

// The settlement counterpart of cardOperBsn: settle is SQL text that yields ten-thousandths, and
// the rate has to belong to the currency that text is in. With a settlement currency on the
// operation that is RateSys, otherwise the sum is still in the operation currency and RateOper
// applies.
QString cardSettleBsn(const QString& sign, const QString& settle) {
    return QStringLiteral("CAST(ROUND(%1 * (CASE WHEN o.Id_CurrencySys IS NOT NULL "
                          "THEN %2 / 10000.0 * COALESCE(o.RateSys, 1) / %3 "
                          "ELSE %2 / 10000.0 * COALESCE(o.RateOper, 1) / %3 END) * 10000) AS INTEGER)")
        .arg(sign, settle, QLatin1String(CardRateMain));
}

// The descriptive columns; figuresOnly leaves them out for the sums of the opening states. A joined
// catalog whose name a statement does not read is left out of it by SQLite.
QString cardTail(bool figuresOnly, const QString& src, const QString& repr, const QString& other,
                 const QString& accName, const QString& goods, const QString& line, const QString& cost,
                 const QString& operSum, const QString& caName) {
    // One NULL column is enough to close the SELECT list after o.id_Acc, and since both halves of
    // the account's UNION ALL use it, their column counts stay equal.
    if (figuresOnly)
        return QStringLiteral("NULL");
    // The expressions follow MoveCol from mcCa to mcExtra, while the markers follow the parameter
    // list, so they appear out of sequence: %8 (operSum) stands before %1 (src), and %4 (accName)
    // is last but one. The closing EXISTS is the mcExtra flag by which ExtraData skips the query
    // for an operation without extra values.
    return QStringLiteral(
               "o.id_ContrAgent, o.id_Repr, o.id_Warehouse, o.id_Manufact, o.id_Repr_Ex, o.Id_CurrencyOper, "
               "%8, "
               "o.Id_CurrencySys, o.SummSys_m4, o.RateOper, o.RateSys, o.RateMain, "
               "COALESCE(b.Num, '') || '-' || o.id_Oper, %1, %2, o.Imp_PayBasic, o.AccInv_PayAssignment, "
               "o.Contract, o.OpComment, %5, %6, %7, %3, %9, %4, "
               "EXISTS (SELECT 1 FROM op_OperExtData e WHERE e.id_Oper = o.id_Oper)")
        .arg(src, repr, other, accName, goods, line, cost, operSum, caName);
}

// LEFT JOIN keeps operations that have no second account, representative, counterparty, warehouse
// or manufacturer. The blanks at both ends matter: the text is put directly between the FROM part
// and "WHERE", and the figures-only statements put a single blank there instead.
const char* const CardJoins =
    " JOIN Bsn_Business b ON b.id_business = o.id_business LEFT JOIN Acc_Acc a1 ON a1.id_Acc = o.id_Acc "
    "LEFT JOIN Acc_Acc a2 ON a2.id_Acc = o.id_Acc_Ext LEFT JOIN CA_Repr r ON r.id_Repr = o.id_Repr "
    "LEFT JOIN CA_ContrAgent ca ON ca.id_ContrAgent = o.id_ContrAgent "
    "LEFT JOIN WH_WareHouse h1 ON h1.id_Warehouse = o.id_Warehouse "
    "LEFT JOIN MN_Manufact m1 ON m1.id_Manufact = o.id_Manufact ";

// The account's movements (:a) in the period: its own side and its side as the second account of a
// transfer, the direction turned round there. ppp keeps to operations whose other objects the user sees.
QString accountMovesSql(bool figuresOnly, bool ppp) {
    const QString sign = QLatin1String(CardSign);
    const QString negSign = QStringLiteral("(-%1)").arg(sign);
    // The settlement sum when the operation has a settlement currency, otherwise the operation
    // sum. It has to make the same choice as settleCur below, so that the figure and its currency
    // belong together.
    const QString settle =
        QStringLiteral("(CASE WHEN o.Id_CurrencySys IS NOT NULL THEN o.SummSys_m4 ELSE o.PriceOper_m4 END)");
    // A template filled twice: %1 is the column to test and %2 its ObjKind in v_UserObj, 2 for
    // accounts and 5 for counterparties. An operation without the object passes, because there is
    // nothing to hide.
    const QString seen = QStringLiteral("(%1 IS NULL OR %1 IN (SELECT ID FROM v_UserObj WHERE id_User = :u "
                                        "AND ObjKind = %2))");
    // Takes the account on the other side of the row, so the own half passes id_Acc_Ext and the
    // mirrored half id_Acc. The card's own account is not tested here; cardOwner and
    // listedAccounts do that before the statement is built.
    const auto pppOf = [&](const char* other) {
        return ppp ? QStringLiteral(" AND %1 AND %2")
                         .arg(seen.arg(QLatin1String(other), QStringLiteral("2")),
                              seen.arg(QStringLiteral("o.id_ContrAgent"), QStringLiteral("5")))
                   : QString();
    };
    // The own side moves in the operation currency. A rate difference gives x = 0, so it changes
    // no currency balance, while y still carries its business-currency figure. The aliases c, x
    // and y are set here because a UNION takes its column names from its first SELECT, and
    // readCard's opening query groups and sums by these names.
    const QString own =
        QStringLiteral(
            "SELECT o.id_Oper, o.OperVid, o.OperTypeIn, 0, o.DateCreate, o.Id_CurrencyOper AS c, "
            "CASE WHEN o.OperVid = {RateDifference} THEN 0 ELSE %1 * o.PriceOper_m4 END AS x, %2 AS y, "
            "o.id_Acc, "
            "%3 FROM op_Oper2 o%4WHERE o.id_Acc = :a AND o.OperVid IN ({Finance}, {FinanceOpening}, "
            "{RateDifference}) AND %5 AND (:c IS NULL OR o.Id_CurrencyOper = :c)%6")
            .arg(sign, cardOperBsn(sign),
                 cardTail(figuresOnly, QStringLiteral("a1.Name"), QStringLiteral("COALESCE(r.Name, a2.Name)"),
                          QStringLiteral("a2.Name"), QStringLiteral("a1.Name"), QStringLiteral("NULL"),
                          QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("o.PriceOper_m4"),
                          QStringLiteral("ca.Name")),
                 figuresOnly ? QStringLiteral(" ") : QLatin1String(CardJoins), QLatin1String(CardLive),
                 pppOf("o.id_Acc_Ext"));
    // The second account moves in the settlement currency if the operation has one, and the :c
    // filter of this half tests that currency instead of the operation's.
    const QString settleCur = QStringLiteral("COALESCE(o.Id_CurrencySys, o.Id_CurrencyOper)");
    // The second account's half, for {Finance} operations alone. 1 - OperTypeIn and the negated
    // sign turn the posting round: an operation with OperTypeIn = 1 over 100.00 is +100.00 and
    // incoming for id_Acc, and -100.00 and outgoing for id_Acc_Ext. The constant 1 in the fourth
    // column is the mcMirr flag.
    const QString mirror =
        QStringLiteral("SELECT o.id_Oper, o.OperVid, 1 - o.OperTypeIn, 1, o.DateCreate, %1, %2 * %3, %4, "
                       "o.id_Acc_Ext, %5 FROM op_Oper2 o%6WHERE o.id_Acc_Ext = :a AND o.OperVid = {Finance} "
                       "AND %7 AND (:c IS NULL OR %1 = :c)%8")
            .arg(settleCur, negSign, settle, cardSettleBsn(negSign, settle),
                 cardTail(figuresOnly, QStringLiteral("a2.Name"), QStringLiteral("a1.Name"),
                          QStringLiteral("a1.Name"), QStringLiteral("a2.Name"), QStringLiteral("NULL"),
                          QStringLiteral("NULL"), QStringLiteral("NULL"), QStringLiteral("o.PriceOper_m4"),
                          QStringLiteral("ca.Name")),
                 figuresOnly ? QStringLiteral(" ") : QLatin1String(CardJoins), QLatin1String(CardLive),
                 pppOf("o.id_Acc"));
    // withKinds comes last, over the joined text, because both halves and the fragments put into
    // them still hold {…} markers for operation kinds.
    return withKinds(own + QStringLiteral(" UNION ALL ") + mirror);
}

// The counterparty's movements (:ca) in the period, one row per ware line (a line-less operation: one
// row), with the sign of its 'C' postings: positive, the counterparty owes the business.
QString counterpartyMovesSql(bool figuresOnly, bool ppp) {
    const QString sign = QLatin1String(CardSign);
    // Except for opening entries, the sign is the reverse of an account's. Goods sent out have
    // OperTypeIn = 0, so CardSign is -1 and the result +1: the counterparty owes more. Money
    // received has OperTypeIn = 1 and becomes -1: it owes less.
    const QString signC =
        QStringLiteral("(CASE WHEN o.OperVid = {FinanceOpening} THEN %1 ELSE -%1 END)").arg(sign);
    // One line's settlement sum, with four cases in order: an operation without lines takes its
    // own sum, a line with a settlement currency takes its SummSys_m4, a line without an amount
    // takes its price as the whole sum, and the rest is amount times price. An amount of 3 at
    // 125000 gives 375000, that is 37.50.
    const QString settle = QStringLiteral(
        "(CASE WHEN w.id_OperWare IS NULL "
        "THEN CASE WHEN o.Id_CurrencySys IS NOT NULL THEN o.SummSys_m4 ELSE o.PriceOper_m4 END "
        "WHEN o.Id_CurrencySys IS NOT NULL THEN w.SummSys_m4 WHEN COALESCE(w.AmountOper, 0) = 0 THEN "
        "w.PriceOper_m4 "
        "ELSE CAST(ROUND(w.AmountOper * w.PriceOper_m4) AS INTEGER) END)");
    // The same choice as settle but in the operation currency, so the settlement sums are left
    // out. It carries no sign; the settlement card shows its magnitude.
    const QString operSum = QStringLiteral(
        "(CASE WHEN w.id_OperWare IS NULL THEN o.PriceOper_m4 WHEN COALESCE(w.AmountOper, 0) = 0 "
        "THEN w.PriceOper_m4 ELSE CAST(ROUND(w.AmountOper * w.PriceOper_m4) AS INTEGER) END)");
    // Without an ELSE the CASE is NULL for everything but the lines of outgoing ware operations.
    // readCard turns that into hasCost, which separates "no cost" from a cost of zero. The figure
    // is in the business currency, since it is multiplied by RateInv and divided by the main rate.
    const QString cost =
        QStringLiteral("CASE WHEN o.OperVid = {Ware} AND o.OperTypeIn = 0 AND w.id_OperWare IS NOT NULL "
                       "THEN CAST(ROUND(COALESCE(w.AmountOper, 0) * COALESCE(w.PriceInv_m4, 0) * "
                       "COALESCE(o.RateInv, 1) / %1) AS INTEGER) END")
            .arg(QLatin1String(CardRateMain));
    // The counterparty itself is tested by cardOwner, so here the account of a payment is what
    // remains to be checked. Operations without an account stay visible.
    const QString pppText =
        ppp ? QStringLiteral(" AND (o.id_Acc IS NULL OR o.id_Acc IN (SELECT ID FROM v_UserObj WHERE "
                             "id_User = :u AND ObjKind = 2))")
            : QString();
    // A rate difference stays with the operation currency, the others prefer the settlement
    // currency. The same expression is selected as c and compared with :c, so the filter and the
    // reported currency cannot diverge.
    const QString cur = QStringLiteral(
        "(CASE WHEN o.OperVid = {RateDifference} THEN o.Id_CurrencyOper ELSE COALESCE(o.Id_CurrencySys, "
        "o.Id_CurrencyOper) END)");
    // The kind test belongs in the ON clause: an operation of another kind, or one without lines,
    // still gives one row with w NULL, where a test in WHERE would drop it. Finance and offset
    // operations with a second account are left out, and opening entries and rate differences
    // count here only without an account, as those with one appear on the account's card. A rate
    // difference takes the plain sign and the operation rate, not signC.
    return withKinds(
        QStringLiteral(
            "SELECT o.id_Oper, o.OperVid, o.OperTypeIn, 0, o.DateCreate, %1 AS c, "
            "CASE WHEN o.OperVid = {RateDifference} THEN 0 ELSE %2 * %3 END AS x, "
            "CASE WHEN o.OperVid = {RateDifference} THEN %4 ELSE %5 END AS y, o.id_Acc, %6 "
            "FROM op_Oper2 o LEFT JOIN op_OperWare w ON o.OperVid IN ({Ware}, {Service}) "
            "AND w.id_Oper = o.id_Oper%7"
            "WHERE o.id_ContrAgent = :ca AND %8 AND ("
            "(o.OperVid IN ({Ware}, {Service}) AND COALESCE(o.Koeff, 0) = 0) "
            "OR (o.OperVid IN ({Finance}, {Offset}) AND COALESCE(o.Koeff, 0) = 0 AND o.id_Acc_Ext IS NULL) "
            "OR (o.OperVid IN ({FinanceOpening}, {RateDifference}) AND o.id_Acc IS NULL)) "
            "AND (:c IS NULL OR %1 = :c)%9")
            .arg(cur, signC, settle, cardOperBsn(sign), cardSettleBsn(signC, settle),
                 cardTail(figuresOnly, QStringLiteral("COALESCE(a1.Name, h1.Name, m1.Name)"),
                          QStringLiteral("r.Name"), QStringLiteral("NULL"), QStringLiteral("a1.Name"),
                          QStringLiteral("w.id_Goods"), QStringLiteral("w.id_OperWare"), cost, operSum,
                          QStringLiteral("NULL")),
                 figuresOnly ? QStringLiteral(" ") : QLatin1String(CardJoins), QLatin1String(CardLive),
                 pppText));
}

// One movement of an account or a counterparty as its statement gave it.
struct Movement {
    qint64 oper = 0;
    int kind = 0;
    bool in = false;
    // True for a row from the mirrored half, where the account is the operation's second one. The
    // own row and the mirrored row of one transfer share oper, so this flag is what tells them
    // apart in sorting.
    bool mirr = false;
    qint64 moment = 0;
    qint64 cur = 0;
    qint64 amount = 0; // ten-thousandths of cur, signed as the posting
    qint64 bsn = 0;    // ten-thousandths of the business currency, signed as the posting
    // Ten-thousandths of the operation currency as stored, without the posting's sign.
    qint64 operSum = 0;
    qint64 cost = 0;
    // Needed beside cost because a zero cost is a real figure, while a row without a cost has to
    // leave the cost and margin cells empty.
    bool hasCost = false;
    bool lines = false; // several ware lines summed into the row
    Row cells;          // the columns from mcAcc on
};

// col is a MoveCol of mcAcc or later. The cells start at mcAcc, so mcNum, column 21 of the
// statement, is found at index 13.
Value cellOf(const Movement& m, int col) {
    return m.cells.value(col - mcAcc);
}

// One currency's totals: s1 is the balance before the period and s2 the one after it. in and out
// are sums of magnitudes, split by the operation's direction and not by the sign of the amount.
// s2, in and out hold their final values once closeCard has run.
struct CurrencyState {
    qint64 cur = 0;
    qint64 s1 = 0;
    qint64 s2 = 0;
    qint64 in = 0;
    qint64 out = 0;
    bool moved = false;
};

// What a card request asks.
struct CardRequest {
    // Null in from, to or currency means no limit on that side and is bound as null, which makes
    // the matching SQL condition true.
    Value from;
    Value to;
    Value currency;
    bool counterparty = false;
    // Set for counterparties alone: each ware line stays a row of its own instead of being summed
    // into its operation.
    bool det = false;
};

// The movements and states of one request.
struct CardData {
    // Several owners may be read into one CardData, after which states holds one entry per
    // currency over all of them.
    std::vector<Movement> moves;
    QVector<CurrencyState> states;
    // Kept apart from the currency states because rate differences count here and in no currency
    // balance.
    qint64 bsnS1 = 0;
    qint64 bsnS2 = 0;
};

// Finds the currency's state or appends an empty one. The reference points into the vector, so it
// must not be kept across another call, which may append and move the elements.
CurrencyState& stateOf(QVector<CurrencyState>& states, qint64 cur) {
    for (CurrencyState& s : states)
        if (s.cur == cur)
            return s;
    states.append(CurrencyState{cur});
    return states.last();
}

Value cardParam(const Params& p, const char* name) {
    return paramValue(p, QString::fromLatin1(name));
}

// A switch that is absent or null counts as on; a client has to send false to hide a column.
// "@Det" works the other way round, and so cardRequest reads it without this helper.
bool cardSwitch(const Params& p, const char* name) {
    const Value v = cardParam(p, name);
    return v.isNull() || v.isUnassigned() || v.toBool();
}

// An unreadable date is reported as a fault that names the parameter and the provider, hence the
// provider argument.
CardRequest cardRequest(const Params& p, const QString& provider, bool counterparty) {
    CardRequest r;
    r.from = moment(cardParam(p, "@DateFrom"), fault::parameter(QStringLiteral("@DateFrom"), provider));
    r.to = moment(cardParam(p, "@DateTo"), fault::parameter(QStringLiteral("@DateTo"), provider));
    const Value c = cardParam(p, "@id_Currency");
    // Zero and negative ids, such as -1, become null, so the statement filters by no currency at
    // all instead of looking for one with that id.
    r.currency = c.isNull() || c.isUnassigned() || c.toInt() <= 0 ? Value() : Value(c.toInt());
    r.counterparty = counterparty;
    const Value det = cardParam(p, "@Det");
    r.det = counterparty && !det.isNull() && !det.isUnassigned() && det.toBool();
    return r;
}

// The period is passed apart from req because the opening query uses the same SQL with other
// bounds. :u is bound for ppp alone, as the statement text contains it in that case alone; ppp
// must therefore be the value the SQL was built with.
void bindCard(Statement& st, Session& s, qint64 owner, const CardRequest& req, const Value& from,
              const Value& to, bool ppp) {
    st.bind(req.counterparty ? ":ca" : ":a", Value(owner));
    st.bind(":f", from);
    st.bind(":t", to);
    st.bind(":c", req.currency);
    if (ppp)
        st.bind(":u", Value(s.userId()));
}

// Adds the owner's opening states and movements of the period to data, in the statement's order.
void readCard(Session& s, qint64 owner, const CardRequest& req, bool ppp, CardData& data) {
    Database& db = s.db();
    // Without a start date nothing lies before the period, so the opening states stay at zero and
    // the first query is not needed.
    if (!req.from.isNull()) {
        // TOTAL gives 0.0 rather than NULL when there is nothing to add, and it returns a
        // floating-point number, which is why the sums are read as doubles and rounded back to
        // ten-thousandths.
        Statement open = db.prepare(
            QStringLiteral("SELECT c, TOTAL(x), TOTAL(y) FROM (%1) GROUP BY c")
                .arg(req.counterparty ? counterpartyMovesSql(true, ppp) : accountMovesSql(true, ppp)));
        // The opening ends one millisecond before the period. As CardLive includes both ends, a
        // movement exactly at the start date would otherwise count in the opening state and again
        // in the period.
        bindCard(open, s, owner, req, Value(), Value(req.from.toInt() - 1), ppp);
        while (open.step()) {
            const qint64 m4 = qRound64(open.columnDouble(1));
            // Added before the test below, because a currency group made up of rate differences
            // has x = 0 and would lose its business-currency value if it were skipped.
            data.bsnS1 += qRound64(open.columnDouble(2));
            // A currency whose opening is zero gets no state here. If it moves within the period,
            // closeCard adds one with a zero opening; if not, it does not appear on the card.
            if (!open.isNull(0) && m4 != 0)
                stateOf(data.states, open.columnInt(0)).s1 += m4;
        }
    }
    Statement st =
        db.prepare(req.counterparty ? counterpartyMovesSql(false, ppp) : accountMovesSql(false, ppp));
    bindCard(st, s, owner, req, req.from, req.to, ppp);
    const int tail = mcCount - mcAcc;
    while (st.step()) {
        const qint64 oper = st.columnInt(mcOper);
        const qint64 amount = st.columnInt(mcAmount);
        const qint64 bsn = st.columnInt(mcBsn);
        const qint64 operSum = st.columnInt(mcOperSum);
        const bool hasCost = !st.isNull(mcCost);
        // A ware operation's lines are one row unless the request groups by operation.
        if (req.counterparty && !req.det && !data.moves.empty() && data.moves.back().oper == oper &&
            !st.isNull(mcLine)) {
            // The row before is the only one compared, so this relies on the lines of an operation
            // arriving next to each other. Three lines of 10.00, 20.00 and 5.00 become one
            // movement of 35.00. The descriptive cells stay those of the first line, and an
            // operation without lines does not reach this point.
            Movement& m = data.moves.back();
            m.amount += amount;
            m.bsn += bsn;
            m.operSum += operSum;
            m.cost += st.columnInt(mcCost);
            m.hasCost = m.hasCost || hasCost;
            m.lines = true;
            continue;
        }
        Movement m;
        m.oper = oper;
        m.kind = int(st.columnInt(mcKind));
        m.in = st.columnInt(mcIn) != 0;
        m.mirr = st.columnInt(mcMirr) != 0;
        m.moment = st.columnInt(mcMoment);
        m.cur = st.columnInt(mcCur);
        m.amount = amount;
        m.bsn = bsn;
        m.operSum = operSum;
        m.cost = st.columnInt(mcCost);
        m.hasCost = hasCost;
        m.cells.reserve(tail);
        for (int i = mcAcc; i < mcCount; ++i)
            m.cells.append(st.column(i));
        // Clearing the line id also matters for the layouts: sendSecond takes a row with a line id
        // for a line within an operation and would mark this sum as one.
        if (req.counterparty && !req.det) {
            // The operation's lines are summed into it: no line of its own.
            m.cells[mcLine - mcAcc] = Value();
            m.cells[mcGoods - mcAcc] = Value();
        }
        data.moves.push_back(std::move(m));
    }
}

// The movements by moment (rate differences last when lastRates), the states closed over them.
void closeCard(CardData& data, bool lastRates) {
    // The moment alone is not enough: operations of the same moment are ordered by id, and the own
    // side of a transfer comes before its mirrored side. The stable sort leaves the ware lines of
    // one operation in the order they were read. This also blends the accounts of a multi-account
    // card, which were read one after another.
    std::stable_sort(data.moves.begin(), data.moves.end(), [](const Movement& a, const Movement& b) {
        if (a.moment != b.moment)
            return a.moment < b.moment;
        if (a.oper != b.oper)
            return a.oper < b.oper;
        return a.mirr < b.mirr;
    });
    // The stable partition keeps both groups in time order. Rate differences then add to the
    // business-currency value after the last ordinary movement, whatever their own moment.
    if (lastRates)
        std::stable_partition(data.moves.begin(), data.moves.end(),
                              [](const Movement& m) { return m.kind != operkind::RateDifference; });
    // Closing values start from the opening ones, so every owner must have been read before this
    // point. Call closeCard once per CardData: s2 is set afresh here, but in and out would be
    // added a second time.
    data.bsnS2 = data.bsnS1;
    for (CurrencyState& st : data.states)
        st.s2 = st.s1;
    for (const Movement& m : data.moves) {
        data.bsnS2 += m.bsn;
        // A rate difference has already reached bsnS2 and stops here, since it moves value and no
        // currency. Without this it would also create a state for a currency that did not move.
        if (m.kind == operkind::RateDifference)
            continue;
        // With an opening of 100.00, an incoming 50.00 and an outgoing 30.00 an account closes at
        // 120.00, with in = 50.00 and out = 30.00. For a counterparty a shipment of 500.00 raises
        // the balance by 500.00 and still counts in out, because m.in follows the operation.
        CurrencyState& st = stateOf(data.states, m.cur);
        st.s2 += m.amount;
        st.moved = true;
        (m.in ? st.in : st.out) += std::llabs(m.amount);
    }
    // The states were appended in the order the currencies turned up; sorting by id gives the
    // summary rows a fixed order.
    std::sort(data.states.begin(), data.states.end(),
              [](const CurrencyState& a, const CurrencyState& b) { return a.cur < b.cur; });
}

// Running balances per currency and per day, and the business-currency value, walked in row order.
class RunningSums {
public:
    // Starts from the opening values. add must then be called once for each movement, in the order
    // closeCard left them: skipping one would falsify the later balances, and the day's sums hold
    // for the current day alone.
    explicit RunningSums(CardData& data) : m_bsn(data.bsnS1) {
        for (const CurrencyState& st : data.states)
            m_total.append({st.cur, st.s1});
    }
    // (balance after the row in its currency or, for a rate difference, the business-currency value; the
    // day's movement of the row's currency up to it)
    std::pair<qint64, qint64> add(const Movement& m) {
        m_bsn += m.bsn;
        // Numbers the day from the epoch and rounds down for moments before it as well. Plain
        // division cuts towards zero and would put -1 ms into day 0 together with 1 January 1970;
        // here (-1 - 86399999) / 86400000 gives -1.
        const qint64 day = m.moment >= 0 ? m.moment / 86400000 : (m.moment - 86399999) / 86400000;
        if (day != m_day) {
            m_day = day;
            m_dayMoves.clear();
        }
        // The business value and the day are already updated, the currency sums are left alone.
        // The 0 is a filler: the layouts leave the day cell of a rate difference empty.
        if (m.kind == operkind::RateDifference)
            return {m_bsn, 0};
        // The two references point into different vectors, so an append by the second call does
        // not disturb the first. With an opening of 100.00, rows of +50.00 and -30.00 on one day
        // give (150, 50) and (120, 20), and +10.00 on the next day gives (130, 10).
        qint64& total = slot(m_total, m.cur);
        qint64& dayMove = slot(m_dayMoves, m.cur);
        total += m.amount;
        dayMove += m.amount;
        return {total, dayMove};
    }

private:
    // Adds a currency not seen before with a zero sum: for m_total one without an opening, for
    // m_dayMoves the first movement of the day in that currency.
    static qint64& slot(QVector<std::pair<qint64, qint64>>& v, qint64 cur) {
        for (auto& p : v)
            if (p.first == cur)
                return p.second;
        v.append({cur, 0});
        return v.last().second;
    }
    QVector<std::pair<qint64, qint64>> m_total;
    QVector<std::pair<qint64, qint64>> m_dayMoves;
    qint64 m_bsn = 0;
    // A day number no real moment yields, so the first row always begins a new day.
    qint64 m_day = std::numeric_limits<qint64>::min();
};

struct CurrencyNames {
    QHash<qint64, QString> shortName;
    QHash<qint64, QString> name;
};

// Loads the whole currency table once per card, so the rows need no query of their own. An id that
// is not in it reads as an empty string through QHash::value.
CurrencyNames currencyNamesOf(Database& db) {
    CurrencyNames out;
    for (const Row& r : db.query(QStringLiteral("SELECT Id_Currency, ShortName, Name FROM Crn_Currency"))) {
        out.shortName.insert(r[0].toInt(), r[1].toString());
        out.name.insert(r[0].toInt(), r[2].toString());
    }
    return out;
}

qint64 baseCurrencyOf(Database& db, const Value& business) {
    return db.scalar(QStringLiteral("SELECT Id_Currency FROM Bsn_Business WHERE id_business = ?"), {business})
        .toInt();
}

Value absMoney(qint64 m4) {
    return money(std::llabs(m4));
}

// For the fields declared FieldType::Currency, the opening, closing and turnover columns of the
// second versions; the Float fields are filled through money and absMoney.
Value currencyCell(qint64 m4) {
    return Value(Currency{m4});
}

// "1 234,56" with the sign, as the cards show money.
QString moneyText(qint64 m4) {
    // Rounds the magnitude half up to cents, so both signs round alike: 12345678 becomes 123457
    // cents and is shown as "1 234,57".
    const qint64 cents = (std::llabs(m4) + 50) / 100;
    QString whole = QString::number(cents / 100);
    // Goes from right to left, so a blank already inserted does not shift the places still to
    // come: 1234567 is split at 4 and then at 1 into "1 234 567".
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(' '));
    // From -50 on the amount rounds to at least one cent and takes the minus; -49 rounds to zero
    // and is shown as "0,00" without a sign.
    return (m4 <= -50 ? QStringLiteral("-") : QString()) + whole + QLatin1Char(',') +
           QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
}

// open is the wording for a period without this bound. It is passed as UTF-8 bytes, hence
// fromUtf8. The date is taken in UTC, which matches the day boundaries in RunningSums.
QString dayText(const Value& moment, const char* open) {
    if (moment.isNull())
        return QString::fromUtf8(open);
    return QStringLiteral("на ") +
           QDateTime::fromMSecsSinceEpoch(moment.toInt(), Qt::UTC).toString(QStringLiteral("dd.MM.yyyy"));
}

// The extra data of the operations that have any: (Dig1..Dig15, Str1..Str15) by operation.
class ExtraData {
public:
    // One prepared statement serves the whole card and is bound anew for each operation. The
    // conditions on Type and NumPrm also guard the array below: without them a stored number
    // outside 1 to 15 would be written past its block.
    explicit ExtraData(Database& db)
        : m_st(db.prepare(QStringLiteral(
              "SELECT Type, NumPrm, DigVal, StrVal FROM op_OperExtData WHERE id_Oper = ? AND Type IN (1, 2) "
              "AND NumPrm BETWEEN 1 AND 15"))) {}
    // Returns the 30 values of the movement's operation, or empty ones. The reference is to a
    // buffer that the next operation overwrites, so read from it before the next call.
    const std::array<Value, 30>& of(const Movement& m) {
        if (!cellOf(m, mcExtra).toBool())
            return m_none;
        // Consecutive rows of one operation, such as its ware lines, reuse the values already
        // read.
        if (m.oper == m_oper)
            return m_values;
        m_oper = m.oper;
        m_values = m_none;
        // SQLite does not accept new bindings on a statement that is still being stepped, so the
        // reset has to come first.
        m_st.reset();
        m_st.bindAll({Value(m.oper)});
        while (m_st.step()) {
            const int type = int(m_st.columnInt(0));
            const int n = int(m_st.columnInt(1));
            // Numbers take places 0 to 14 and strings 15 to 29: type 1 with number 3 goes to index
            // 2, and type 2 with number 3 to 15 + 3 - 1 = 17.
            m_values[(type == 1 ? 0 : 15) + n - 1] = type == 1 ? m_st.column(2) : m_st.column(3);
        }
        return m_values;
    }

private:
    Statement m_st;
    qint64 m_oper = 0;
    std::array<Value, 30> m_values;
    std::array<Value, 30> m_none;
};

// "@DOC": the text of a fixed list of columns (never a name built from the value).
Value docText(const Movement& m, const Value& doc, bool counterparty, ExtraData& extra) {
    if (doc.isNull() || doc.isUnassigned())
        return Value();
    const qint64 d = doc.toInt();
    switch (d) {
    case 1:
        return cellOf(m, mcPayBasic);
    case 2:
        return cellOf(m, mcPayAssignment);
    case 3:
        return cellOf(m, mcContract);
    case 4:
        return cellOf(m, mcComment);
    case 5:
        // The other party's name: the representative on a counterparty's card, the account on the
        // other side on an account's card.
        return counterparty ? cellOf(m, mcReprName) : cellOf(m, mcOtherAcc);
    case 6: {
        if (counterparty)
            return cellOf(m, mcSrc);
        // For an account mcReprName falls back to the other account's name, so the name cannot
        // show whether there is a representative. The id decides: with one its name is sent,
        // without one the counterparty's name.
        const Value repr = cellOf(m, mcReprName);
        return cellOf(m, mcRepr).isNull() ? cellOf(m, mcCaName) : repr;
    }
    default:
        break;
    }
    // -1 to -15 choose Str1 to Str15 of the extra data: -3 reads index 15 + 3 - 1 = 17. A number
    // that fits no case gives an empty cell.
    if (d < 0 && d >= -15)
        return extra.of(m)[15 + (-d) - 1];
    return Value();
}

// The columns the second versions send, in their order.
QVector<FieldDef> secondFields() {
    // SecondCol indexes this list, so a field added or moved here has to be moved there as well.
    // The two generated blocks are not adjacent: GrpOper and OperSum_OfferABS stand between the
    // strings and the numbers.
    QVector<SqlField> f{{"TmpID", FieldType::AutoInc},
                        {"Tmp", FieldType::Integer},
                        {"IsRes", FieldType::Boolean},
                        {"TotalRez", FieldType::Float},
                        {"id_Oper", FieldType::Integer},
                        {"OperTypeIn", FieldType::Boolean},
                        {"OperVid", FieldType::Integer},
                        {"id_Repr", FieldType::Integer},
                        {"id_ContrAgent", FieldType::Integer},
                        {"DateCreate", FieldType::DateTime},
                        {"CurrencyShortName", FieldType::String, 255},
                        {"OperSummSysCur", FieldType::Float},
                        {"OperSum_Offer", FieldType::Float},
                        {"Id_Currency_Offer", FieldType::Integer},
                        {"OperNum", FieldType::String, 255},
                        {"isGrpOper", FieldType::Boolean},
                        {"id_Goods", FieldType::Integer},
                        {"is_Mirr", FieldType::Boolean},
                        {"Docz", FieldType::String, 1000},
                        {"NNN", FieldType::Integer},
                        {"id_Acc", FieldType::Integer},
                        {"id_Warehouse", FieldType::Integer},
                        {"id_Manufact", FieldType::Integer},
                        {"id_Repr_Ex", FieldType::Integer},
                        {"S1", FieldType::Currency},
                        {"S2", FieldType::Currency},
                        {"SumIN", FieldType::Currency},
                        {"SumOUT", FieldType::Currency},
                        {"ReprName", FieldType::String, 255},
                        {"SrcName", FieldType::String, 255},
                        {"Imp_PayBasic", FieldType::String, 1000},
                        {"AccInv_PayAssignment", FieldType::String, 1000},
                        {"Contract", FieldType::String, 1000},
                        {"OpComment", FieldType::String, 1000}};
    for (int i = 1; i <= 15; ++i)
        f.append({QStringLiteral("Str%1").arg(i), FieldType::String, 100});
    f.append({"GrpOper", FieldType::Integer});
    f.append({"OperSum_OfferABS", FieldType::Float});
    for (int i = 1; i <= 15; ++i)
        f.append({QStringLiteral("Dig%1").arg(i), FieldType::Float});
    return fieldDefs(f);
}

// Positions in secondFields. scStr1 is 34 and its block takes 15 places, so scGrpOper is 49,
// scOfferAbs 50, scDig1 51 and the row has 66 cells. The members inside the blocks have no names
// and are reached as scStr1 + i and scDig1 + i.
enum SecondCol {
    scTmpID,
    scTmp,
    scIsRes,
    scTotalRez,
    scOper,
    scIn,
    scKind,
    scRepr,
    scCa,
    scMoment,
    scCurName,
    scSysCur,
    scOffer,
    scOfferCur,
    scNum,
    scGrp,
    scGoods,
    scMirr,
    scDocz,
    scNNN,
    scAcc,
    scWh,
    scMn,
    scReprEx,
    scS1,
    scS2,
    scSumIn,
    scSumOut,
    scReprName,
    scSrcName,
    scPayBasic,
    scPayAssignment,
    scContract,
    scComment,
    scStr1,
    scGrpOper = scStr1 + 15,
    scOfferAbs,
    scDig1,
    scSecondCount = scDig1 + 15
};

// Which of the switchable columns the client shows.
struct SecondSwitches {
    bool repr = true;
    bool src = true;
    bool payBasic = true;
    bool payAssignment = true;
    bool contract = true;
    bool comment = true;
    bool calcRez = true;
};

// The values are matched to the struct by position and all are bool, so a changed order on either
// side would compile and switch the wrong columns.
SecondSwitches secondSwitches(const Params& p) {
    return {cardSwitch(p, "@Repr"),         cardSwitch(p, "@Src"),
            cardSwitch(p, "@Imp_PayBasic"), cardSwitch(p, "@AccInv_PayAssignment"),
            cardSwitch(p, "@Contract"),     cardSwitch(p, "@OpComment"),
            cardSwitch(p, "@CalcRez")};
}

// Sends one row for the business currency, one for each currency state and one for each movement.
// NNN tells them apart: -200, -100 and a count from 0, so a client that sorts by it gets the
// summaries first.
void sendSecond(Session& s, RowSink& sink, CardData& data, qint64 baseCur, const SecondSwitches& sw) {
    // Has to precede all rows, as the summaries come first and already show the closing values and
    // turnovers.
    closeCard(data, true);
    const CurrencyNames names = currencyNamesOf(s.db());
    qint64 tmpId = 0;
    Row row(scSecondCount);
    // The same row object is used throughout; emptying it keeps a cell of the previous row from
    // showing where the next one sets nothing. TmpID runs on over all three kinds of row.
    const auto fresh = [&] {
        row.fill(Value());
        row[scTmpID] = Value(++tmpId);
    };
    fresh();
    row[scIsRes] = Value(true);
    row[scNNN] = Value(-200);
    row[scCurName] = Value(names.shortName.value(baseCur));
    row[scS1] = currencyCell(data.bsnS1);
    row[scS2] = currencyCell(data.bsnS2);
    sink.row(row);
    for (const CurrencyState& st : data.states) {
        fresh();
        row[scIsRes] = Value(true);
        row[scNNN] = Value(-100);
        row[scOfferCur] = Value(st.cur);
        row[scCurName] = Value(names.shortName.value(st.cur));
        row[scS1] = currencyCell(st.s1);
        row[scS2] = currencyCell(st.s2);
        row[scSumIn] = currencyCell(st.in);
        row[scSumOut] = currencyCell(st.out);
        sink.row(row);
    }
    RunningSums running(data);
    ExtraData extra(s.db());
    const auto text = [](bool on, const Value& v) { return on ? v : Value(); };
    int nnn = 0;
    for (const Movement& m : data.moves) {
        fresh();
        const bool rate = m.kind == operkind::RateDifference;
        // A rate difference has no amount in its own currency, so its business-currency figure is
        // shown and, below, labelled with the business's base currency.
        const qint64 offer = rate ? m.bsn : m.amount;
        // Called for every movement even when the balance column is switched off. The switch hides
        // the figure and does not change the walk.
        const qint64 total = running.add(m).first;
        row[scIsRes] = Value(false);
        row[scTotalRez] = sw.calcRez ? money(total) : Value();
        row[scOper] = Value(m.oper);
        row[scIn] = Value(m.in);
        row[scKind] = Value(m.kind);
        row[scRepr] = cellOf(m, mcRepr);
        row[scCa] = cellOf(m, mcCa);
        row[scMoment] = Value(DateTime{m.moment});
        row[scOfferCur] = Value(rate ? baseCur : m.cur);
        row[scCurName] = Value(names.shortName.value(rate ? baseCur : m.cur));
        row[scSysCur] = money(m.bsn);
        row[scOffer] = money(offer);
        row[scOfferAbs] = absMoney(offer);
        row[scNum] = cellOf(m, mcNum);
        // A line id is present when a counterparty's request kept its ware lines apart. Such rows
        // carry the operation's id in GrpOper, so that the lines of one operation can be gathered
        // again.
        const bool line = !cellOf(m, mcLine).isNull();
        row[scGrp] = Value(line);
        row[scGrpOper] = line ? Value(m.oper) : Value();
        row[scGoods] = cellOf(m, mcGoods);
        row[scMirr] = Value(m.mirr);
        row[scNNN] = Value(nnn++);
        row[scAcc] = cellOf(m, mcAcc);
        row[scWh] = cellOf(m, mcWh);
        row[scMn] = cellOf(m, mcMn);
        row[scReprEx] = cellOf(m, mcReprEx);
        row[scReprName] = text(sw.repr, cellOf(m, mcReprName));
        row[scSrcName] = text(sw.src, cellOf(m, mcSrc));
        row[scPayBasic] = text(sw.payBasic, cellOf(m, mcPayBasic));
        row[scPayAssignment] = text(sw.payAssignment, cellOf(m, mcPayAssignment));
        row[scContract] = text(sw.contract, cellOf(m, mcContract));
        row[scComment] = text(sw.comment, cellOf(m, mcComment));
        const std::array<Value, 30>& x = extra.of(m);
        for (int i = 0; i < 15; ++i) {
            row[scDig1 + i] = x[i];
            row[scStr1 + i] = x[15 + i];
        }
        sink.row(row);
    }
}

// The first account card's and the extended card's columns ("dsACard"; "dsACard_Adv" sends the first 18
// and is_Mirr, with wider names).
QVector<FieldDef> firstCardFields(bool adv) {
    // The currency names are wider in the extended card, as are the counterparty names further
    // down. Widths and the trailing fields are all that differ between the two forms, so both
    // share the positions up to ExtInfo.
    const int shortName = adv ? 255 : 10;
    QVector<SqlField> f{{"OperNum", FieldType::String, 255},
                        {"isRes", FieldType::Boolean},
                        {"Tmp", FieldType::Integer},
                        {"id_Oper", FieldType::Integer},
                        {"OperTypeIn", FieldType::Boolean},
                        {"OperVid", FieldType::Integer},
                        {"DateCreate", FieldType::DateTime},
                        {"OperSummABS_D", FieldType::Float},
                        {"CurrencyOperShortName_D", FieldType::String, shortName},
                        {"SummSysCurABS_D", FieldType::Float},
                        {"TotalRez", FieldType::Float},
                        {"DayRez", FieldType::Float},
                        {"OperSummABS_K", FieldType::Float},
                        {"CurrencyOperShortName_K", FieldType::String, shortName},
                        {"CAName", FieldType::String, adv ? 312 : 255},
                        {"NAMEMain", FieldType::String, 255},
                        {"SummSysCurABS_K", FieldType::Float},
                        {"ExtInfo", FieldType::String, 1000}};
    if (adv) {
        f.append({"is_Mirr", FieldType::Boolean});
        return fieldDefs(f);
    }
    f.append({"id_business", FieldType::Integer});
    f.append({"is_Mirr", FieldType::Boolean});
    f.append({"NNN", FieldType::Integer});
    f.append({"id_CurrencyOper", FieldType::Integer});
    f.append({"Docz", FieldType::String, 1000});
    return fieldDefs(f);
}

enum FirstCol {
    // Positions in the full field list of "dsACard". The extended card has the same ones up to
    // fcExtInfo; its is_Mirr comes directly after that, not at fcMirr, and sendFirstCard makes up
    // for the difference.
    fcNum,
    fcIsRes,
    fcTmp,
    fcOper,
    fcIn,
    fcKind,
    fcMoment,
    fcSumD,
    fcCurD,
    fcSysD,
    fcTotalRez,
    fcDayRez,
    fcSumK,
    fcCurK,
    fcCaName,
    fcNameMain,
    fcSysK,
    fcExtInfo,
    fcBusiness,
    fcMirr,
    fcNNN,
    fcCur,
    fcDocz,
    fcFirstCount
};

// The text rows around the operations of the first versions: openings before, turnovers and closings after.
QVector<QString> openingTexts(CardData& data, const CardRequest& req, const CurrencyNames& names) {
    // Called after closeCard, so a currency that only began to move in the period has its line
    // too, with an opening of zero.
    QVector<QString> out;
    for (const CurrencyState& st : data.states)
        out.append(QStringLiteral("Входящий остаток %1: %2 %3")
                       .arg(dayText(req.from, "на начало"), moneyText(st.s1), names.shortName.value(st.cur)));
    return out;
}

QVector<QString> closingTexts(CardData& data, const CardRequest& req, const CurrencyNames& names) {
    // Gives two lines per currency, the turnover and then the closing balance, so a card with two
    // currencies ends in four lines.
    QVector<QString> out;
    for (const CurrencyState& st : data.states) {
        out.append(QStringLiteral("Оборот: приход %1, расход %2 %3")
                       .arg(moneyText(st.in), moneyText(st.out), names.shortName.value(st.cur)));
        out.append(QStringLiteral("Исходящий остаток %1: %2 %3")
                       .arg(dayText(req.to, "на конец"), moneyText(st.s2), names.shortName.value(st.cur)));
    }
    return out;
}

// The walk both first-card layouts share: the card closed, `text(line, nameMain)` per opening line, then
// `move(movement, total, day, names, nameMain, extra)` per movement by moment, then the closing lines.
template <class Text, class Move>
void walkCard(Session& s, CardData& data, const CardRequest& req, const Value& business, Text text,
              Move move) {
    // Rate differences keep their place in time here, unlike in sendSecond, so their balance cell
    // shows the business value as it stood at that moment.
    closeCard(data, false);
    const CurrencyNames names = currencyNamesOf(s.db());
    // The name in the heading is that of the requested currency; a card over all currencies is
    // named by the currency of its business.
    const qint64 nameCur = req.currency.isNull() ? baseCurrencyOf(s.db(), business) : req.currency.toInt();
    const Value nameMain(names.name.value(nameCur));
    for (const QString& t : openingTexts(data, req, names))
        text(t, nameMain);
    RunningSums running(data);
    ExtraData extra(s.db());
    for (const Movement& m : data.moves) {
        const auto [total, day] = running.add(m);
        move(m, total, day, names, nameMain, extra);
    }
    for (const QString& t : closingTexts(data, req, names))
        text(t, nameMain);
}

// "dsACard" and "dsACard_Adv": text rows, then the operations by moment, then text rows.
void sendFirstCard(Session& s, RowSink& sink, CardData& data, const CardRequest& req, const Value& business,
                   const Value& caName, const Value& doc, bool adv) {
    Row row(fcFirstCount);
    // Rows are always filled in the full layout and cut down here. The extended card takes the
    // first fcExtInfo + 1 = 18 cells and then is_Mirr, in the order firstCardFields(true) declares
    // them.
    const auto send = [&] {
        if (!adv) {
            sink.row(row);
            return;
        }
        Row cut = row.mid(0, fcExtInfo + 1);
        cut.append(row[fcMirr]);
        sink.row(cut);
    };
    const auto textRow = [&](const QString& text, const Value& nameMain) {
        row.fill(Value());
        row[fcIsRes] = Value(true);
        row[fcExtInfo] = Value(text);
        // The extended card can cover several accounts, so a text row has no single name to show;
        // its movement rows name their own account instead.
        row[fcCaName] = adv ? Value() : caName;
        row[fcNameMain] = nameMain;
        row[fcBusiness] = business;
        send();
    };
    int nnn = 0;
    const auto moveRow = [&](const Movement& m, auto total, auto day, const CurrencyNames& names,
                             const Value& nameMain, ExtraData& extra) {
        row.fill(Value());
        const bool rate = m.kind == operkind::RateDifference;
        row[fcNum] = cellOf(m, mcNum);
        row[fcIsRes] = Value(false);
        row[fcOper] = Value(m.oper);
        row[fcIn] = Value(m.in);
        row[fcKind] = Value(m.kind);
        row[fcMoment] = Value(DateTime{m.moment});
        // Incoming movements go to the _K columns and outgoing ones to the _D columns; the cells
        // of the other side stay empty. As the column tells the direction, the sums are sent
        // without a sign.
        const int side = m.in ? fcSumK : fcSumD;
        // A rate difference leaves the sum and its currency empty and shows only the
        // business-currency figure below.
        row[side] = rate ? Value() : absMoney(m.amount);
        row[m.in ? fcCurK : fcCurD] = rate ? Value() : Value(names.shortName.value(m.cur));
        row[m.in ? fcSysK : fcSysD] = absMoney(m.bsn);
        // For a rate difference this is the running business-currency value and not a currency
        // balance, as RunningSums::add returns it.
        row[fcTotalRez] = money(total);
        row[fcDayRez] = rate ? Value() : money(day);
        row[fcCaName] = adv ? cellOf(m, mcAccName) : caName;
        row[fcNameMain] = nameMain;
        row[fcBusiness] = business;
        row[fcMirr] = Value(m.mirr);
        row[fcNNN] = Value(nnn++);
        row[fcCur] = Value(m.cur);
        row[fcDocz] = docText(m, doc, false, extra);
        send();
    };
    walkCard(s, data, req, business, textRow, moveRow);
}

QVector<FieldDef> settlementFields() {
    // SettleCol indexes this list, and the fields built in the loops count as well: 14 here, then
    // 16 floats, 4 short names, 5 names and 3 texts make 42. A name put into one of the loops
    // moves everything after it.
    QVector<SqlField> f{{"isRes", FieldType::Boolean},
                        {"OperTypeIn", FieldType::Boolean},
                        {"isGrpOper", FieldType::Boolean},
                        {"is_Mirr", FieldType::Boolean},
                        {"Tmp", FieldType::Integer},
                        {"id_Oper", FieldType::Integer},
                        {"OperVid", FieldType::Integer},
                        {"id_Repr", FieldType::Integer},
                        {"id_Goods", FieldType::Integer},
                        {"id_business", FieldType::Integer},
                        {"NNN", FieldType::Integer},
                        {"Id_CurrencyOper", FieldType::Integer},
                        {"Id_CurrencySys", FieldType::Integer},
                        {"DateCreate", FieldType::DateTime}};
    for (const char* name :
         {"OperSummABS_D", "OperSum_OfferABS_D", "OperSummSysCurABS_D", "OperSum_InvCur_D", "DeltaInv_D",
          "DeptInv_D", "SummSysCurABS_D", "OperSummABS_K", "OperSum_OfferABS_K", "OperSummSysCurABS_K",
          "SummSysCurABS_K", "TotalRez", "DayRez", "RateMain", "RateOper", "RateSys"})
        f.append({QString::fromLatin1(name), FieldType::Float});
    for (const char* name :
         {"CurrencyOperShortName_D", "CurrencyShortName_D", "CurrencyOperShortName_K", "CurrencyShortName_K"})
        f.append({QString::fromLatin1(name), FieldType::String, 10});
    for (const char* name : {"NAMEMain_D", "NAMEMain_K", "NAMEMain", "ReprName", "OperNum"})
        f.append({QString::fromLatin1(name), FieldType::String, 255});
    f.append({"CAName", FieldType::String, 50});
    f.append({"ExtInfo", FieldType::String, 1000});
    f.append({"Docz", FieldType::String, 1000});
    return fieldDefs(f);
}

enum SettleCol {
    // Positions in settlementFields. The _D run of sums has seven members and the _K run four,
    // because cost, margin and DeptInv_D exist for the outgoing side alone; a _K place can
    // therefore not be reckoned from its _D place by a fixed step.
    stIsRes,
    stIn,
    stGrp,
    stMirr,
    stTmp,
    stOper,
    stKind,
    stRepr,
    stGoods,
    stBusiness,
    stNNN,
    stOperCur,
    stSysCur,
    stMoment,
    stSumD,
    stOfferD,
    stSysSumD,
    stCostD,
    stDeltaD,
    stDeptD,
    stSettledD,
    stSumK,
    stOfferK,
    stSysSumK,
    stSettledK,
    stTotalRez,
    stDayRez,
    stRateMain,
    stRateOper,
    stRateSys,
    stCurD,
    stSettledCurD,
    stCurK,
    stSettledCurK,
    stNameD,
    stNameK,
    stNameMain,
    stReprName,
    stNum,
    stCaName,
    stExtInfo,
    stDocz,
    stSettleCount
};

// "dsBalanceBy": the settlements laid out by side, with text rows around them.
void sendSettlements(Session& s, RowSink& sink, CardData& data, const CardRequest& req, const Value& business,
                     const Value& caName, const Value& doc) {
    Row row(stSettleCount);
    const auto textRow = [&](const QString& text, const Value& nameMain) {
        row.fill(Value());
        row[stIsRes] = Value(true);
        row[stExtInfo] = Value(text);
        row[stCaName] = caName;
        row[stNameMain] = nameMain;
        row[stBusiness] = business;
        sink.row(row);
    };
    int nnn = 0;
    const auto moveRow = [&](const Movement& m, auto total, auto day, const CurrencyNames& names,
                             const Value& nameMain, ExtraData& extra) {
        row.fill(Value());
        const bool rate = m.kind == operkind::RateDifference;
        const bool in = m.in;
        const Value operCur = cellOf(m, mcOperCur);
        const Value sysCur = cellOf(m, mcSysCur);
        row[stIsRes] = Value(false);
        row[stIn] = Value(in);
        // Set for the ware lines of a detailed request alone. Without "@Det" readCard has summed
        // the lines and cleared their ids.
        row[stGrp] = Value(req.det && !cellOf(m, mcLine).isNull());
        row[stMirr] = Value(false);
        row[stOper] = Value(m.oper);
        row[stKind] = Value(m.kind);
        row[stRepr] = cellOf(m, mcRepr);
        row[stGoods] = req.det ? cellOf(m, mcGoods) : Value();
        row[stBusiness] = business;
        row[stNNN] = Value(nnn++);
        row[stOperCur] = operCur;
        row[stSysCur] = sysCur;
        row[stMoment] = Value(DateTime{m.moment});
        row[in ? stSumK : stSumD] = absMoney(m.operSum);
        row[in ? stOfferK : stOfferD] = rate ? Value() : absMoney(m.amount);
        row[in ? stSysSumK : stSysSumD] = absMoney(m.bsn);
        // Filled when the operation has a settlement currency; m.amount is in that currency then,
        // so the name beside it is looked up from sysCur and not from operCur.
        if (!sysCur.isNull() && !rate) {
            row[in ? stSettledK : stSettledD] = absMoney(m.amount);
            row[in ? stSettledCurK : stSettledCurD] = Value(names.shortName.value(sysCur.toInt()));
        }
        // Cost belongs to outgoing goods, and there are no such columns on the incoming side. Both
        // figures are in the business currency: goods shipped for 150.00 that cost 100.00 give a
        // margin of 50.00.
        if (!in && m.hasCost) {
            row[stCostD] = money(m.cost);
            row[stDeltaD] = money(std::llabs(m.bsn) - m.cost);
        }
        row[stTotalRez] = money(total);
        row[stDayRez] = rate ? Value() : money(day);
        row[stRateMain] = cellOf(m, mcRateMain);
        row[stRateOper] = cellOf(m, mcRateOper);
        row[stRateSys] = cellOf(m, mcRateSys);
        row[in ? stCurK : stCurD] = Value(names.shortName.value(operCur.toInt()));
        row[in ? stNameK : stNameD] = Value(names.name.value(operCur.toInt()));
        row[stNameMain] = nameMain;
        row[stReprName] = cellOf(m, mcReprName);
        row[stNum] = cellOf(m, mcNum);
        row[stCaName] = caName;
        row[stDocz] = docText(m, doc, true, extra);
        sink.row(row);
    };
    walkCard(s, data, req, business, textRow, moveRow);
}

// The owner row the single-object providers read: (business, name); refused for an isPPP user whose
// permits do not name it.
struct CardOwner {
    Value business;
    Value name;
};

std::optional<CardOwner> cardOwner(Session& s, const Value& id, bool counterparty) {
    // A missing, zero or negative id is no error: the caller has sent the fields and then answers
    // with an empty card. An id without a row ends the same way below.
    if (id.isNull() || id.isUnassigned() || id.toInt() <= 0)
        return std::nullopt;
    const QVector<Row> rows = s.db().query(
        counterparty ? QStringLiteral("SELECT id_business, Name FROM CA_ContrAgent WHERE id_ContrAgent = ?")
                     : QStringLiteral("SELECT id_business, Name FROM Acc_Acc WHERE id_Acc = ?"),
        {Value(id.toInt())});
    if (rows.isEmpty())
        return std::nullopt;
    // Here an existing owner outside the user's permits raises a fault, so the user learns why
    // there is no card instead of seeing an empty one.
    if (isPPP(s) &&
        s.db().scalar(QStringLiteral(
                          "SELECT COUNT(*) FROM v_UserObj WHERE id_User = ? AND ObjKind = ? AND ID = ?"),
                      {Value(s.userId()), Value(counterparty ? 5 : 2), Value(id.toInt())})
                .toInt() == 0)
        throw ServerFault(
            counterparty ? QStringLiteral("Контрагент с кодом %1 не разрешен пользователю").arg(id.toInt())
                         : QStringLiteral("Счет с кодом %1 не разрешен пользователю").arg(id.toInt()));
    return CardOwner{rows.first()[0], rows.first()[1]};
}

// The accounts of "@id_AccList" and of the groups of "@id_AccGroupList" in the business, those an isPPP
// user's permits name.
QVector<qint64> listedAccounts(Session& s, const Params& p, const Value& business) {
    Database& db = s.db();
    QVector<qint64> out;
    // Drops repeats, since an account may be listed and also belong to a listed group. Left in
    // twice, it would be read twice and double every sum of the card.
    const auto add = [&](const QVector<Row>& rows) {
        for (const Row& r : rows)
            if (!out.contains(r[0].toInt()))
                out.append(r[0].toInt());
    };
    // Both queries also test the business, so an account of another business is passed over: the
    // right was checked for this one alone.
    for (qint64 id : IdList::parse(cardParam(p, "@id_AccList")))
        add(db.query(QStringLiteral("SELECT id_Acc FROM Acc_Acc WHERE id_Acc = ? AND id_business = ?"),
                     {Value(id), business}));
    for (qint64 id : IdList::parse(cardParam(p, "@id_AccGroupList")))
        add(db.query(QStringLiteral("SELECT id_Acc FROM Acc_Acc WHERE id_business = ? AND id_Acc_Group = ? "
                                    "ORDER BY id_Acc"),
                     {business, Value(id)}));
    // Accounts the user has no permit for are dropped without a message, unlike in cardOwner, and
    // the card covers the rest.
    if (isPPP(s)) {
        QVector<qint64> seen;
        for (qint64 a : out)
            if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM v_UserObj WHERE id_User = ? AND ObjKind = 2 "
                                         "AND ID = ?"),
                          {Value(s.userId()), Value(a)})
                    .toInt() > 0)
                seen.append(a);
        out = seen;
    }
    return out;
}

// "dsACard_Adv" and "dsAccAdv" need the card right in "@id_business"; -1 or no business answers no rows.
std::optional<Value> advBusiness(Session& s, const Params& p, const QString& provider) {
    const Value b = cardParam(p, "@id_business");
    if (b.isNull() || b.isUnassigned() || b.toInt() <= 0)
        return std::nullopt;
    // The right is asked here because advProvider's openAccess names none. The call must stay
    // ahead of any reading of accounts.
    if (!RightsGuard::requireRight(s, {func::AccountCard}, Value(b.toInt())))
        throw ServerFault(QStringLiteral("Недостаточно прав для \"%1\": нужно право %2 в бизнесе %3")
                              .arg(provider)
                              .arg(func::AccountCard)
                              .arg(b.toInt()));
    return Value(b.toInt());
}

Access accountAccess() {
    return Access::read({func::AccountCard},
                        BusinessOf::paramRow(QStringLiteral("@id_Acc"), QStringLiteral("Acc_Acc"),
                                             QStringLiteral("id_Acc")))
        .withParamRef(QStringLiteral("@id_Acc"), QStringLiteral("Acc_Acc"), QStringLiteral("id_Acc"),
                      QStringLiteral("Счет"), QStringLiteral("id_business"));
}

Access counterpartyAccess() {
    return Access::read({func::Settlements}, BusinessOf::paramRow(QStringLiteral("@id_ContrAgent"),
                                                                  QStringLiteral("CA_ContrAgent"),
                                                                  QStringLiteral("id_ContrAgent")))
        .withParamRef(QStringLiteral("@id_ContrAgent"), QStringLiteral("CA_ContrAgent"),
                      QStringLiteral("id_ContrAgent"), QStringLiteral("Контрагент"),
                      QStringLiteral("id_business"));
}

// How one owner's card is sent once it is read.
using CardSend =
    std::function<void(Session&, RowSink&, CardData&, const CardRequest&, const CardOwner&, const Params&)>;

// A card of one owner: "@id_Acc" for an account, "@id_ContrAgent" for a counterparty.
ProviderDef ownerCardProvider(const QString& name, bool counterparty, const QVector<FieldDef>& fields,
                              CardSend send) {
    // Puts the parts of a single-owner card in their order: fields, owner and permits, request,
    // reading, sending. The send function has only the layout left to do.
    ProviderDef def;
    def.name = name;
    const char* const ownerParam = counterparty ? "@id_ContrAgent" : "@id_Acc";
    // The lambda outlives this function, so it captures by value. ownerParam may be captured as a
    // pointer because it points to a string literal.
    def.open = [fields, name, counterparty, ownerParam, send](Session& s, Params& params, RowSink& sink) {
        // Sent before the owner is looked up, so a client gets the columns even when no rows
        // follow.
        sink.fields(fields);
        const std::optional<CardOwner> owner = cardOwner(s, cardParam(params, ownerParam), counterparty);
        if (!owner)
            return;
        const CardRequest req = cardRequest(params, name, counterparty);
        CardData data;
        readCard(s, cardParam(params, ownerParam).toInt(), req, isPPP(s), data);
        send(s, sink, data, req, *owner, params);
    };
    def.openAccess = counterparty ? counterpartyAccess() : accountAccess();
    return def;
}

ProviderDef aCardProvider() {
    return ownerCardProvider(names::provider::dsACard, false, firstCardFields(false),
                             [](Session& s, RowSink& sink, CardData& data, const CardRequest& req,
                                const CardOwner& owner, const Params& params) {
                                 sendFirstCard(s, sink, data, req, owner.business, owner.name,
                                               cardParam(params, "@DOC"), false);
                             });
}

// The second card's rows, the same for an account and a counterparty.
void sendOwnerSecond(Session& s, RowSink& sink, CardData& data, const CardRequest&, const CardOwner& owner,
                     const Params& params) {
    sendSecond(s, sink, data, baseCurrencyOf(s.db(), owner.business), secondSwitches(params));
}

ProviderDef a2Provider() {
    return ownerCardProvider(names::provider::dsA2, false, secondFields(), sendOwnerSecond);
}

ProviderDef advProvider(const QString& name, bool second) {
    // The cards over several accounts: second chooses the layout of the second versions, otherwise
    // the extended first card is sent.
    ProviderDef def;
    def.name = name;
    const QVector<FieldDef> fields = second ? secondFields() : firstCardFields(true);
    def.open = [fields, name, second](Session& s, Params& params, RowSink& sink) {
        sink.fields(fields);
        const std::optional<Value> business = advBusiness(s, params, name);
        if (!business)
            return;
        const QVector<qint64> accounts = listedAccounts(s, params, *business);
        if (accounts.isEmpty())
            return;
        CardRequest req = cardRequest(params, name, false);
        // The extended first card always covers all currencies. Clearing the filter also makes
        // walkCard name the card by the currency of the business.
        if (!second)
            req.currency = Value();
        CardData data;
        const bool ppp = isPPP(s);
        // All accounts go into one CardData, so balances are summed over them. A transfer of
        // 100.00 between two listed accounts gives two rows, +100.00 and -100.00: in one currency
        // the balance is unchanged, while in and out each grow by 100.00.
        for (qint64 a : accounts)
            readCard(s, a, req, ppp, data);
        if (second)
            sendSecond(s, sink, data, baseCurrencyOf(s.db(), *business), secondSwitches(params));
        else
            sendFirstCard(s, sink, data, req, *business, Value(), Value(), true);
    };
    def.openAccess = Access::read();
    return def;
}

ProviderDef balanceByProvider() {
    return ownerCardProvider(names::provider::dsBalanceBy, true, settlementFields(),
                             [](Session& s, RowSink& sink, CardData& data, const CardRequest& req,
                                const CardOwner& owner, const Params& params) {
                                 sendSettlements(s, sink, data, req, owner.business, owner.name,
                                                 cardParam(params, "@DOC"));
                             });
}

ProviderDef b2Provider() {
    return ownerCardProvider(names::provider::dsB2, true, secondFields(), sendOwnerSecond);
}

// "Get_AccInfos" (account, var name, var business): 1 with the account's name and business, -1 for an
// account the user does not see.
Value accInfos(Session& s, QVector<Value>& a) {
    if (a[0].isNull() || a[0].toInt() <= 0)
        return Refused;
    const QVector<Row> rows = s.db().query(
        QStringLiteral("SELECT Name, id_business FROM Acc_Acc WHERE id_Acc = ?"), {Value(a[0].toInt())});
    // An unknown account and one in a business the user does not see get the same answer, so the
    // caller cannot tell which it was.
    if (rows.isEmpty() || !RightsGuard::seesBusiness(s, rows.first()[1]))
        return Refused;
    if (isPPP(s) &&
        s.db().scalar(QStringLiteral(
                          "SELECT COUNT(*) FROM v_UserObj WHERE id_User = ? AND ObjKind = 2 AND ID = ?"),
                      {Value(s.userId()), Value(a[0].toInt())})
                .toInt() == 0)
        return Refused;
    // The var arguments are written after the last check, so a refused call leaves them as they
    // came.
    a[1] = rows.first()[0];
    a[2] = Value(rows.first()[1].toInt());
    return Value(1);
}

// "GetBsnFirstOperDate" (business, var moment): 1 with the moment of the business's first live operation
// (the start of the cards' "Все время"), 0 with Null for a business without one, -1 for a business the user
// does not see. The live operations' index on (id_business, DateCreate) answers it from its first entries.
Value bsnFirstOperDate(Session& s, QVector<Value>& a) {
    if (a[0].isNull() || a[0].toInt() <= 0 || !RightsGuard::seesBusiness(s, Value(a[0].toInt())))
        return Refused;
    // MIN without a matching row gives NULL, which is how a business without a live operation is
    // recognised below.
    const Value first = s.db().scalar(QStringLiteral("SELECT MIN(DateCreate) FROM op_Oper2 "
                                                     "WHERE id_business = ? AND id_Arc IS NULL "
                                                     "AND HidedOper = 0 AND Deleted = 0"),
                                      {Value(a[0].toInt())});
    if (first.isNull()) {
        a[1] = Value();
        return Value(0);
    }
    a[1] = Value(DateTime{first.toInt()});
    return Value(1);
}

} // namespace

void AccountCards::registerIn(ServiceRegistry& reg) {
    reg.addProvider(aCardProvider());
    reg.addProvider(a2Provider());
    reg.addProvider(advProvider(names::provider::dsACard_Adv, false));
    reg.addProvider(advProvider(names::provider::dsAccAdv, true));
    reg.addProvider(balanceByProvider());
    reg.addProvider(b2Provider());
    // The argument count includes the var arguments that carry results: one account in, and its
    // name and business out.
    reg.addMethod({.name = names::method::Get_AccInfos,
                   .minArgs = 3,
                   .maxArgs = 3,
                   .handler = accInfos,
                   .access = Access::read()});
    reg.addMethod({.name = names::method::GetBsnFirstOperDate,
                   .minArgs = 2,
                   .maxArgs = 2,
                   .handler = bsnFirstOperDate,
                   .access = Access::read()});
}

} // namespace ravel::server
