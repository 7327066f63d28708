#include "server/main/costing/WareMovement.h"

#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/service/FamilyCommon.h"

#include <cmath>

namespace ravel::server {

namespace {

// The columns every scan reads, in this order, then its side (0: the operation's own place, 1: the second).
const char* const MovLineColumns =
    "o.DateCreate, o.OperTypeIn, o.RateInv, o.RateMain, w.id_Goods, w.AmountOper, w.AmountOperBaseMS, "
    "w.RealKoef, w.PriceInv_m4";
enum MovCol { mDate, mTypeIn, mRateInv, mRateMain, mGoods, mAmount, mBaseMS, mKoef, mPriceInv, mSide };

const char* const MovLiveOper = "o.Deleted = 0 AND o.HidedOper = 0 AND o.DateCreate <= :to";

// SQLite's ROUND(x) then CAST AS INTEGER, so that a posting rounds here as in v_PostWare.
qint64 movSqlRound(double r) {
    if (r < -4503599627370496.0 || r > 4503599627370496.0)
        return static_cast<qint64>(r);
    return static_cast<qint64>(r + (r < 0 ? -0.5 : 0.5));
}

struct MovPosting {
    qint64 date;
    qint64 goods;
    double qty;
    qint64 sum_m4;
};

// One line's posting with the view's formulas: the base quantity (the stored one, else amount × factor)
// and the cost in the business currency (CRN_OperSum_Inv), both signed by direction and side.
MovPosting movPosting(const Statement& st, int sign) {
    const auto numOr = [&](int c, double d) { return st.isNull(c) ? d : st.columnDouble(c); };
    MovPosting p;
    p.date = st.columnInt(mDate);
    p.goods = st.columnInt(mGoods);
    const double base = st.isNull(mBaseMS) ? numOr(mAmount, 0) * numOr(mKoef, 1) : st.columnDouble(mBaseMS);
    p.qty = sign * base;
    p.sum_m4 = 0;
    if (!st.isNull(mAmount) && !st.isNull(mPriceInv)) {
        const double rateMain = numOr(mRateMain, 1) == 0 ? 1.0 : numOr(mRateMain, 1);
        const double cost = st.columnDouble(mAmount) * static_cast<double>(st.columnInt(mPriceInv)) /
                            10000.0 * numOr(mRateInv, 1) / rateMain;
        p.sum_m4 = movSqlRound(sign * cost * 10000);
    }
    return p;
}

} // namespace

bool MovFigures::isZero() const {
    return qtyOld == 0 && qtyIn == 0 && qtyOut == 0 && sumOld_m4 == 0 && sumIn_m4 == 0 && sumOut_m4 == 0;
}

MovFigures& MovFigures::operator+=(const MovFigures& o) {
    qtyOld += o.qtyOld;
    qtyIn += o.qtyIn;
    qtyOut += o.qtyOut;
    sumOld_m4 += o.sumOld_m4;
    sumIn_m4 += o.sumIn_m4;
    sumOut_m4 += o.sumOut_m4;
    return *this;
}

void WareMovement::post(qint64 date, qint64 goods, double qty, qint64 sum_m4) {
    if (m_limited && !m_wares.contains(goods))
        return;
    MovFigures& f = m_byWare[goods];
    if (date < m_from) {
        f.qtyOld += qty;
        f.sumOld_m4 += sum_m4;
    } else if (qty > 0 || (qty == 0 && sum_m4 > 0)) {
        f.qtyIn += qty;
        f.sumIn_m4 += sum_m4;
    } else {
        f.qtyOut -= qty;
        f.sumOut_m4 -= sum_m4;
    }
}

void WareMovement::addWarehouse(Database& db, qint64 warehouse) {
    const QString cols = QLatin1String(MovLineColumns);
    const QString live = QLatin1String(MovLiveOper);
    Statement st = db.prepare(
        withKinds(QStringLiteral("SELECT %1, 0 FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = o.id_Oper "
                                 "WHERE o.id_Warehouse = :wh AND o.OperVid IN ({Ware}, {WareOpening}) AND %2 "
                                 "UNION ALL "
                                 "SELECT %1, 1 FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = o.id_Oper "
                                 "WHERE o.id_Warehouse_Ext = :wh AND o.OperVid = {Ware} AND %2")
                      .arg(cols, live)));
    st.bind(":wh", Value(warehouse));
    st.bind(":to", Value(m_to));
    while (st.step()) {
        const int dir = !st.isNull(mTypeIn) && st.columnInt(mTypeIn) == 1 ? 1 : -1;
        const MovPosting p = movPosting(st, st.columnInt(mSide) == 0 ? dir : -dir);
        post(p.date, p.goods, p.qty, p.sum_m4);
    }
}

void WareMovement::addCounterparty(Database& db, qint64 counterparty) {
    Statement st = db.prepare(withKinds(
        QStringLiteral("SELECT %1, 0 FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = o.id_Oper "
                       "WHERE o.id_ContrAgent = :ca AND o.OperVid = {Ware} AND COALESCE(o.Koeff, 0) = 0 "
                       "AND %2")
            .arg(QLatin1String(MovLineColumns), QLatin1String(MovLiveOper))));
    st.bind(":ca", Value(counterparty));
    st.bind(":to", Value(m_to));
    while (st.step()) {
        const MovPosting p = movPosting(st, !st.isNull(mTypeIn) && st.columnInt(mTypeIn) == 1 ? 1 : -1);
        post(p.date, p.goods, p.qty, p.sum_m4);
    }
}

QHash<qint64, RezFigures> WareMovement::reservations(Database& db, qint64 warehouse, qint64 to,
                                                     const QSet<qint64>* wares) {
    // Issued as v_Rez counts it: the lines of the same ware in visaed, live child ware operations.
    Statement st = db.prepare(withKinds(QStringLiteral(
        "SELECT w.id_Goods, COALESCE(w.AmountOperBaseMS, w.AmountOper * COALESCE(w.RealKoef, 1)), "
        "(SELECT TOTAL(k2.AmountOperBaseMS) FROM op_Oper2 k JOIN op_OperWare k2 ON k2.id_Oper = k.id_Oper "
        " WHERE k.id_OperParent = o.id_Oper AND k.HidedOper = 0 AND k.Deleted = 0 AND k.OperVid = {Ware} "
        " AND k.CheckDate IS NOT NULL AND +k2.id_Goods = w.id_Goods) "
        "FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = o.id_Oper "
        "WHERE o.id_Warehouse = :wh AND o.OperVid = {Reservation} AND o.Deleted = 0 AND o.HidedOper = 0 "
        "AND o.DateCreate <= :to")));
    st.bind(":wh", Value(warehouse));
    st.bind(":to", Value(to));
    QHash<qint64, RezFigures> out;
    while (st.step()) {
        const qint64 goods = st.columnInt(0);
        if (wares && !wares->contains(goods))
            continue;
        RezFigures& r = out[goods];
        r.reserved += st.isNull(1) ? 0 : st.columnDouble(1);
        r.issued += st.columnDouble(2);
    }
    return out;
}

} // namespace ravel::server
