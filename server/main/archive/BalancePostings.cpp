/*
 * Turns the stored operations of a business into signed postings on accounts, warehouses,
 * productions and counterparties, and sorts them into the articles of the result. scan() reads
 * operations with their lines, works out each sum in its own and in the business's currency, and
 * hands every posting to the visitor. The other three methods are pure functions on what the
 * visitor receives, naming its article, its object and its production. Sums are whole
 * ten-thousandths, and an id of 0 means there is no object.
 */
#include "server/main/archive/BalancePostings.h"

#include "common/OperKinds.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/archive/BalanceSheet.h"
#include "server/main/service/FamilyCommon.h"

#include <limits>
#include <optional>

namespace ravel::server {

namespace {

using namespace operkind;
using BalNum = std::optional<double>;

// SQLite's ROUND(x) then CAST AS INTEGER, step for step, so that a posting rounds here as in the view.
qint64 balSqlRound(double r) {
    // Beyond 2^52 in size a double has no fraction left, so there is nothing to round. Within it,
    // halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (r < -4503599627370496.0 || r > 4503599627370496.0)
        return static_cast<qint64>(r);
    return static_cast<qint64>(r + (r < 0 ? -0.5 : 0.5));
}

// sign × figure × 10000 rounded, as the view writes a business-currency sum; Null stays 0 in every sum.
qint64 balBsn(int sign, const BalNum& figure) {
    return figure ? balSqlRound(sign * *figure * 10000) : 0;
}

qint64 balSumm(int sign, const BalNum& m4) {
    return m4 ? qRound64(sign * *m4) : 0;
}

// The columns of the scan, in order.
enum BalScanCol {
    // The order must match the SELECT list in scan(), since the values are used as column indexes.
    sOper,
    sLine,
    sDate,
    sVid,
    sKoeff,
    sTypeIn,
    sAcc,
    sAccExt,
    sWH,
    sMN,
    sWHExt,
    sMNExt,
    sCA,
    sCurOper,
    sPrice,
    sRateOper,
    sCurSys,
    sSummSys,
    sRateSys,
    sRateInv,
    sRateMain,
    sGoods,
    sAmount,
    sLinePrice,
    sLineSummSys,
    sPriceInv
};

} // namespace

// The visitor is called while the statement is being stepped, and the same two structs are
// refilled each time, so it must copy whatever it wants to keep. An operation of three lines is
// visited line by line; one without lines gives a single row with Null line columns.
void BalancePostings::scan(Database& db, qint64 business, const Value& at, const Visit& visit) {
    // The stored side of the operations that move figures (v_OpFig), with their lines (v_OpLine).
    Statement st = db.prepare(withKinds(QStringLiteral(
        "SELECT o.id_Oper, w.id_OperWare, o.DateCreate, o.OperVid, o.Koeff, o.OperTypeIn, o.id_Acc, "
        "o.id_Acc_Ext, o.id_Warehouse, o.id_Manufact, o.id_Warehouse_Ext, o.id_Manufact_Ext, "
        "o.id_ContrAgent, "
        "o.Id_CurrencyOper, o.PriceOper_m4, o.RateOper, o.Id_CurrencySys, o.SummSys_m4, o.RateSys, "
        "o.RateInv, "
        "o.RateMain, w.id_Goods, w.AmountOper, w.PriceOper_m4, w.SummSys_m4, w.PriceInv_m4 "
        "FROM op_Oper2 o LEFT JOIN op_OperWare w ON w.id_Oper = o.id_Oper AND o.OperVid IN ({Ware}, "
        "{Service}, {WareOpening}) "
        "WHERE o.id_business = :b AND o.DateCreate <= :t AND o.Deleted = 0 AND o.HidedOper = 0 "
        "AND o.OperVid NOT IN ({Empty}, {Reservation})")));
    st.bind(":b", Value(business));
    st.bind(":t", Value(at.isNull() ? std::numeric_limits<qint64>::max() : at.toInt()));
    const auto id = [&](int c) { return st.isNull(c) ? qint64(0) : st.columnInt(c); };
    const auto num = [&](int c) { return st.isNull(c) ? BalNum() : BalNum(st.columnDouble(c)); };
    BalOper o;
    BalPosting p;
    while (st.step()) {
        o.id = st.columnInt(sOper);
        o.date = st.columnInt(sDate);
        o.vid = static_cast<int>(st.columnInt(sVid));
        o.koeff = static_cast<int>(id(sKoeff));
        // A Null direction stays apart from 0 because fromProduction tests for exactly 0 or 1; for
        // the sign below both count as outgoing.
        o.typeIn = st.isNull(sTypeIn) ? -1 : static_cast<int>(st.columnInt(sTypeIn));
        o.acc = id(sAcc);
        o.accExt = id(sAccExt);
        o.wh = id(sWH);
        o.mn = id(sMN);
        o.whExt = id(sWHExt);
        o.mnExt = id(sMNExt);
        o.ca = id(sCA);
        const bool line = !st.isNull(sLine);
        const int sign = o.typeIn == 1 ? 1 : -1;
        const qint64 curOper = id(sCurOper);
        const bool sys = !st.isNull(sCurSys);
        const qint64 settleCur = sys ? st.columnInt(sCurSys) : curOper;
        // A main rate of Null or 0 is read as 1, since the sums below are divided by it.
        const double rateMain =
            st.isNull(sRateMain) || st.columnDouble(sRateMain) == 0 ? 1.0 : st.columnDouble(sRateMain);
        const BalNum amount = num(sAmount);
        // With an amount, the line's sum is amount times price: 3 at 125000 gives 375000. With no
        // amount the line's price is itself the sum, and an amount without a price leaves the sum
        // Null.
        BalNum summOper;
        if (!line)
            summOper = num(sPrice);
        else if (!amount || *amount == 0)
            summOper = num(sLinePrice);
        else if (!st.isNull(sLinePrice))
            summOper = static_cast<double>(balSqlRound(*amount * st.columnDouble(sLinePrice)));
        const BalNum summSys = line ? num(sLineSummSys) : num(sSummSys);
        const BalNum settle = sys ? summSys : summOper;
        const double rateOper = st.isNull(sRateOper) ? 1.0 : st.columnDouble(sRateOper);
        const double rateSys = st.isNull(sRateSys) ? 1.0 : st.columnDouble(sRateSys);
        const BalNum operBsn = summOper ? BalNum(*summOper / 10000.0 * rateOper / rateMain) : BalNum();
        const BalNum offerBsn = summSys ? BalNum(*summSys / 10000.0 * rateSys / rateMain) : BalNum();
        const BalNum settleBsn = sys ? offerBsn : operBsn;

        const auto post = [&](char kind, qint64 obj, qint64 currency, qint64 summ, qint64 bsn) {
            p.kind = kind;
            p.obj = obj;
            p.goods = line ? st.columnInt(sGoods) : 0;
            p.currency = currency;
            p.summ_m4 = summ;
            p.bsn_m4 = bsn;
            visit(o, p);
        };
        // Stock is valued at the inventory price: 2 pieces at 50000 with an inventory rate of 1.5
        // and a main rate of 1 cost 15, posted as 150000. Without a price the posting is still
        // made, with 0.
        if (line && (o.vid == Ware || o.vid == WareOpening)) {
            double cost = 0;
            if (amount && !st.isNull(sPriceInv))
                cost = *amount * st.columnDouble(sPriceInv) / 10000.0 *
                       (st.isNull(sRateInv) ? 1.0 : st.columnDouble(sRateInv)) / rateMain;
            if (o.wh != 0 || o.mn != 0)
                post(o.wh != 0 ? 'W' : 'M', o.wh != 0 ? o.wh : o.mn, 0, 0, balBsn(sign, cost));
            // The other side of a move takes the same cost with the opposite sign, so a move
            // between own objects totals 0. An opening has no other side.
            if (o.vid == Ware && (o.whExt != 0 || o.mnExt != 0))
                post(o.whExt != 0 ? 'W' : 'M', o.whExt != 0 ? o.whExt : o.mnExt, 0, 0, balBsn(-sign, cost));
        }
        // An operation with a coefficient belongs to the result and leaves the counterparty's debt
        // alone.
        const bool settlement = o.koeff == 0 && o.ca != 0;
        if ((o.vid == Ware || o.vid == Service) && settlement)
            post('C', o.ca, settleCur, balSumm(-sign, settle), balBsn(-sign, settleBsn));
        if ((o.vid == Finance || o.vid == FinanceOpening) && o.acc != 0)
            post('A', o.acc, curOper, balSumm(sign, summOper), balBsn(sign, operBsn));
        // The second account receives the settlement sum, which may be in another currency. If 100
        // enters at the operation's rate and 98 leaves at the settlement's, the remaining 2 is
        // what the payment rates article shows.
        if (o.vid == Finance && o.accExt != 0)
            post('A', o.accExt, settleCur, balSumm(-sign, settle), balBsn(-sign, settleBsn));
        if ((o.vid == Finance || o.vid == Offset) && settlement && o.accExt == 0)
            post('C', o.ca, settleCur, balSumm(-sign, settle), balBsn(-sign, settleBsn));
        // An opening debt keeps the operation's sign, unlike the settlements above, where the
        // counterparty's side is reversed.
        if (o.vid == FinanceOpening && o.acc == 0 && o.ca != 0)
            post('C', o.ca, settleCur, balSumm(sign, settle), balBsn(sign, settleBsn));
        // The sum in the object's own currency is 0: only its value in the business's currency
        // moves.
        if (o.vid == RateDifference && (o.acc != 0 || o.ca != 0))
            post(o.acc != 0 ? 'A' : 'C', o.acc != 0 ? o.acc : o.ca, curOper, 0, balBsn(sign, operBsn));
    }
}

// The order of the tests decides: rate differences and openings are settled before the coefficient
// is looked at, and a coefficient before the counterparty. Goods with coefficient -1 and a
// counterparty are therefore costs, not margin.
int BalancePostings::article(const BalOper& o) {
    using namespace balart;
    if (o.vid == RateDifference)
        return o.acc != 0 ? AccountRates : SettlementRates;
    if (o.vid == WareOpening || o.vid == FinanceOpening)
        return Openings;
    if (o.koeff == 1)
        return Profit;
    if (o.koeff == -1 && o.vid == Ware)
        return o.wh != 0 ? RawCosts : ProductionCosts;
    if (o.koeff == -1)
        return OtherCosts;
    if (o.vid == Ware && o.ca != 0)
        return Margin;
    if ((o.vid == Service || o.vid == Offset) && o.ca != 0)
        return ServicesOffsets;
    if (o.vid == Finance && (o.ca != 0 || o.accExt != 0))
        return PaymentRates;
    return OtherOperations;
}

// Follows the same order of cases as article(), so that an object always suits its article. Only
// openings depend on the posting; otherwise all postings of an operation share one object.
qint64 BalancePostings::resultObject(const BalOper& o, const BalPosting& p) {
    if (o.vid == RateDifference)
        return o.acc != 0 ? o.acc : o.ca;
    if (o.vid == WareOpening || o.vid == FinanceOpening)
        return p.obj;
    if (o.koeff == -1 && o.vid == Ware)
        return o.wh != 0 ? o.wh : o.mn;
    if (o.koeff == 1 || o.koeff == -1)
        return o.ca;
    if (o.vid == Ware || o.vid == Service || o.vid == Offset)
        return o.ca;
    if (o.vid == Finance && (o.ca != 0 || o.accExt != 0))
        return o.acc;
    return 0;
}

qint64 BalancePostings::fromProduction(const BalOper& o, const BalPosting& p) {
    if (p.kind != 'W' || o.vid != Ware || o.koeff != 0 || o.ca != 0)
        return 0;
    // Goods reach a warehouse from production in two recorded forms: the warehouse's own incoming
    // operation, or the production's outgoing one. The answer is the production's id in both, and
    // 0 for a move the other way.
    const bool in =
        (o.wh != 0 && o.mnExt != 0 && o.typeIn == 1) || (o.mn != 0 && o.whExt != 0 && o.typeIn == 0);
    return in ? (o.mn != 0 ? o.mn : o.mnExt) : 0;
}

} // namespace ravel::server
