/*
 * Reads the ware lines of live operations and turns each into a signed quantity and cost, handed
 * to a callback one at a time. The two scans first group the asked places by business and choose,
 * for each business, between one pass over its operations and one query per place. WareMovement
 * feeds these postings into opening, incoming and outgoing sums by ware; repeated add calls
 * accumulate, and a ware limit must be set before them because it is applied as postings arrive.
 * Reservations are read separately and do not touch those sums.
 */
#include "server/main/costing/WareMovement.h"

#include "common/OperKinds.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/costing/MovObjects.h"
#include "server/main/service/FamilyCommon.h"

#include <algorithm>
#include <cmath>

namespace ravel::server {

namespace {

// The columns every scan reads, in this order, then its side (0: the operation's own place, 1: the second).
const char* const MovLineColumns =
    "o.DateCreate, o.OperTypeIn, o.RateInv, o.RateMain, w.id_Goods, w.AmountOper, w.AmountOperBaseMS, "
    "w.RealKoef, w.PriceInv_m4";
// These values are column indexes, so they must follow the order of MovLineColumns. The nine line
// columns take 0 to 8, and mSide is the first column that a query appends after them.
enum MovCol { mDate, mTypeIn, mRateInv, mRateMain, mGoods, mAmount, mBaseMS, mKoef, mPriceInv, mSide };

// Expects the operation table under the alias o and a bound :to. The date bound is inclusive.
const char* const MovLiveOper = "o.Deleted = 0 AND o.HidedOper = 0 AND o.DateCreate <= :to";

// SQLite's ROUND(x) then CAST AS INTEGER, so that a posting rounds here as in v_PostWare.
qint64 movSqlRound(double r) {
    // From 2^52 on, a double has no fractional part, so there is nothing to round, and adding 0.5
    // could itself change the value.
    if (r < -4503599627370496.0 || r > 4503599627370496.0)
        return static_cast<qint64>(r);
    // The cast cuts towards zero, so adding half with the value's own sign rounds halves away from
    // zero: 2.5 gives 3 and -2.5 gives -3.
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
    // Reads a column with a default for null: a missing amount counts as 0, a missing factor or
    // rate as 1.
    const auto numOr = [&](int c, double d) { return st.isNull(c) ? d : st.columnDouble(c); };
    MovPosting p;
    p.date = st.columnInt(mDate);
    p.goods = st.columnInt(mGoods);
    // Only a null stored quantity falls back to the product; a stored 0 is kept. An amount of 12
    // with a null factor gives 12.
    const double base = st.isNull(mBaseMS) ? numOr(mAmount, 0) * numOr(mKoef, 1) : st.columnDouble(mBaseMS);
    p.qty = sign * base;
    p.sum_m4 = 0;
    // Without an amount or a price the cost stays 0, but the posting still carries its quantity.
    if (!st.isNull(mAmount) && !st.isNull(mPriceInv)) {
        // A main rate of 0 is treated like a missing one, which keeps the division below from
        // dividing by zero.
        const double rateMain = numOr(mRateMain, 1) == 0 ? 1.0 : numOr(mRateMain, 1);
        // The price is in ten-thousandths. An amount of 3 at 125000 with rates 2 and 4 costs 3 ×
        // 12.5 × 2 / 4 = 18.75, stored below as 187500, or -187500 for an outgoing line.
        const double cost = st.columnDouble(mAmount) * static_cast<double>(st.columnInt(mPriceInv)) /
                            10000.0 * numOr(mRateInv, 1) / rateMain;
        p.sum_m4 = movSqlRound(sign * cost * 10000);
    }
    return p;
}

} // namespace

// Tests each figure exactly, not the balance: a ware with 5 in and 5 out is not zero although
// qty() is 0. A tiny remainder in a quantity also counts as movement.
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
    // The flag, not the set's size, tells whether a limit exists, so limiting to an empty set
    // keeps no ware at all.
    if (m_limited && !m_wares.contains(goods))
        return;
    MovFigures& f = m_byWare[goods];
    // A posting dated exactly at m_from belongs to the period. The upper end is not tested here
    // because the scans already stop at m_to.
    if (date < m_from) {
        f.qtyOld += qty;
        f.sumOld_m4 += sum_m4;
    } else if (qty > 0 || (qty == 0 && sum_m4 > 0)) {
        // The sign of the quantity decides the side; at zero quantity, a positive sum makes a pure
        // cost change count as incoming.
        f.qtyIn += qty;
        f.sumIn_m4 += sum_m4;
    } else {
        // Subtracting turns outgoing figures positive: a posting of -4 and -200000 adds 4 and
        // 200000. A posting with both figures zero also lands here, with no effect on the sums.
        f.qtyOut -= qty;
        f.sumOut_m4 -= sum_m4;
    }
}

void WareMovement::addWarehouses(Database& db, const QVector<qint64>& warehouses) {
    // The place is dropped, so when both sides of a transfer are scanned they meet in the same
    // ware: 5 out and 5 in within the period, leaving qty() unchanged.
    scanWarehouses(db, warehouses, m_to, [this](qint64, qint64 date, qint64 goods, double qty, qint64 sum) {
        post(date, goods, qty, sum);
    });
}

void WareMovement::addCounterparties(Database& db, const QVector<qint64>& counterparties) {
    scanCounterparties(
        db, counterparties, m_to,
        [this](qint64, qint64 date, qint64 goods, double qty, qint64 sum) { post(date, goods, qty, sum); });
}

namespace {

// The places by business, each business with whether most of its places are asked for (then one pass
// over its operations is cheaper than a scan per place).
struct MovPlaces {
    qint64 business = 0;
    QSet<qint64> places;
    bool wholeBusiness = false;
};

// Groups the ids by the business that owns them. The table and key names are spliced into the SQL,
// so they must be constants; the ids travel as one JSON array, which needs a single parameter for
// a list of any length. Ids not in the table drop out, and duplicates merge in the set.
QVector<MovPlaces> movPlaces(Database& db, const QVector<qint64>& ids, const char* table, const char* key) {
    Statement st = db.prepare(QStringLiteral("SELECT o.%2, o.id_business, (SELECT COUNT(*) FROM %1 a WHERE "
                                             "a.id_business = o.id_business) FROM %1 o WHERE o.%2 IN (SELECT "
                                             "value FROM json_each(?))")
                                  .arg(QLatin1String(table), QLatin1String(key)));
    st.bind(1, Value(MovObjects::jsonIds(ids)));
    QHash<qint64, int> total;
    QVector<MovPlaces> out;
    while (st.step()) {
        const qint64 business = st.columnInt(1);
        auto it =
            std::find_if(out.begin(), out.end(), [&](const MovPlaces& p) { return p.business == business; });
        if (it == out.end()) {
            out.append({business, {}, false});
            // Appending may move the vector's storage, so the iterator is taken again from the
            // end.
            it = out.end() - 1;
        }
        it->places.insert(st.columnInt(0));
        total[business] = static_cast<int>(st.columnInt(2));
    }
    // A quarter of the business's places is enough for the single pass, provided that more than
    // one is asked for. With 12 places, 3 asked give 3 × 4 >= 12 and one pass, while 2 give 8 and
    // a query for each place.
    for (MovPlaces& p : out)
        p.wholeBusiness = p.places.size() > 1 && p.places.size() * 4 >= total.value(p.business);
    return out;
}

// Only a stored 1 means incoming; null and any other value count as outgoing.
int movDirection(const Statement& st) {
    return !st.isNull(mTypeIn) && st.columnInt(mTypeIn) == 1 ? 1 : -1;
}

} // namespace

void WareMovement::scanWarehouses(Database& db, const QVector<qint64>& warehouses, qint64 to,
                                  const Visit& visit) {
    const QString cols = QLatin1String(MovLineColumns);
    const QString live = QLatin1String(MovLiveOper);
    for (const MovPlaces& p : movPlaces(db, warehouses, "WH_WareHouse", "id_Warehouse")) {
        if (p.wholeBusiness) {
            // Columns after the line's: the own place, the second one, the kind.
            Statement st = db.prepare(withKinds(
                QStringLiteral("SELECT %1, o.id_Warehouse, o.id_Warehouse_Ext, o.OperVid FROM op_Oper2 o "
                               "JOIN op_OperWare w ON w.id_Oper = o.id_Oper WHERE o.id_business = :b AND %2 "
                               "AND o.OperVid IN ({Ware}, {WareOpening})")
                    .arg(cols, live)));
            // This query does not filter by place, so the loop below has to test both places of
            // each row itself.
            st.bind(":b", Value(p.business));
            st.bind(":to", Value(to));
            while (st.step()) {
                const int dir = movDirection(st);
                const qint64 own = st.isNull(mSide) ? 0 : st.columnInt(mSide);
                // The two place tests are independent, because a transfer between two asked
                // warehouses must give a posting to each.
                if (p.places.contains(own)) {
                    const MovPosting m = movPosting(st, dir);
                    visit(own, m.date, m.goods, m.qty, m.sum_m4);
                }
                const qint64 second = st.isNull(mSide + 1) ? 0 : st.columnInt(mSide + 1);
                // An opening has no posting at its second place. This test matches the second half
                // of the per-place query below, which reads the Ware kind alone; the two ways must
                // give the same postings.
                if (p.places.contains(second) && st.columnInt(mSide + 2) == operkind::Ware) {
                    // What leaves the own place arrives at the second one, so the sign is
                    // reversed.
                    const MovPosting m = movPosting(st, -dir);
                    visit(second, m.date, m.goods, m.qty, m.sum_m4);
                }
            }
            continue;
        }
        // One statement serves all the places of this business. The constant 0 or 1 lands in mSide
        // and tells which side matched. UNION ALL is needed because plain UNION would merge two
        // identical lines of an operation into one.
        Statement st = db.prepare(withKinds(
            QStringLiteral("SELECT %1, 0 FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = o.id_Oper "
                           "WHERE o.id_Warehouse = :wh AND o.OperVid IN ({Ware}, {WareOpening}) AND %2 "
                           "UNION ALL "
                           "SELECT %1, 1 FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = o.id_Oper "
                           "WHERE o.id_Warehouse_Ext = :wh AND o.OperVid = {Ware} AND %2")
                .arg(cols, live)));
        for (qint64 wh : p.places) {
            // SQLite does not accept new bindings on a statement that has been stepped until it is
            // reset.
            st.reset();
            st.bind(":wh", Value(wh));
            st.bind(":to", Value(to));
            while (st.step()) {
                const int dir = movDirection(st);
                const MovPosting m = movPosting(st, st.columnInt(mSide) == 0 ? dir : -dir);
                visit(wh, m.date, m.goods, m.qty, m.sum_m4);
            }
        }
    }
}

void WareMovement::scanCounterparties(Database& db, const QVector<qint64>& counterparties, qint64 to,
                                      const Visit& visit) {
    const QString cols = QLatin1String(MovLineColumns);
    const QString live = QLatin1String(MovLiveOper);
    for (const MovPlaces& p : movPlaces(db, counterparties, "CA_ContrAgent", "id_ContrAgent")) {
        // The single pass takes lines with any counterparty and leaves the choice to read, while
        // the other way lets the query select one counterparty.
        const QString where = p.wholeBusiness
                                  ? QStringLiteral("o.id_business = :b AND o.id_ContrAgent IS NOT NULL")
                                  : QStringLiteral("o.id_ContrAgent = :ca");
        Statement st = db.prepare(withKinds(
            QStringLiteral("SELECT %1, o.id_ContrAgent FROM op_Oper2 o JOIN op_OperWare w ON w.id_Oper = "
                           "o.id_Oper WHERE %3 AND o.OperVid = {Ware} AND COALESCE(o.Koeff, 0) = 0 AND %2")
                .arg(cols, live, where)));
        // Shared by both ways. The place test matters for the single pass; in the per-counterparty
        // query the rows already match. There is no second side here, so the operation's own
        // direction gives the sign.
        const auto read = [&] {
            while (st.step()) {
                const qint64 ca = st.columnInt(mSide);
                if (!p.places.contains(ca))
                    continue;
                const MovPosting m = movPosting(st, movDirection(st));
                visit(ca, m.date, m.goods, m.qty, m.sum_m4);
            }
        };
        // Bound once for both ways: the loop below binds only :ca again, so it relies on reset
        // keeping this value.
        st.bind(":to", Value(to));
        if (p.wholeBusiness) {
            st.bind(":b", Value(p.business));
            read();
            continue;
        }
        for (qint64 ca : p.places) {
            st.reset();
            st.bind(":ca", Value(ca));
            read();
        }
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
        // A null pointer means every ware, whereas an empty set lets none through.
        if (wares && !wares->contains(goods))
            continue;
        // The entry starts at zero and gathers the ware's lines from all the reservations read.
        RezFigures& r = out[goods];
        r.reserved += st.isNull(1) ? 0 : st.columnDouble(1);
        // TOTAL gives 0.0 and not null when no child line matches, so this column needs no null
        // test, unlike the one above.
        r.issued += st.columnDouble(2);
    }
    return out;
}

} // namespace ravel::server
