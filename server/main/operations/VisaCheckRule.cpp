/*
 * Judges whether an operation could get the automatic visa, as its editor would decide it, and
 * names the obstacle if not. The static part supplies SQL fragments (lineTotals, columns, joins)
 * for a caller's query and turns its row into Facts; judge then works on Facts, sorting by kind
 * and going on to the ware, finance or offset rules. Cheap tests on the facts come first, and the
 * database is asked for stock or a balance only when they pass. Rights, stock and balances are
 * cached in the object, so one instance should serve one batch and not outlive it.
 */
#include "server/main/operations/VisaCheckRule.h"

#include "common/OperRights.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/catalogs/AccountFamily.h"
#include "server/main/catalogs/WareFamily.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"

#include <QVector>
#include <cmath>

namespace ravel::server {

namespace {

using namespace visaverdict;

// The finance editor lets a sum over the balance by less than half a kopeck pass.
constexpr double BalanceTolerance = 0.005;

// Without a coefficient the line's amount is taken as it is.
double koefOf(const Value& realKoef) {
    return realKoef.isNull() ? 1.0 : realKoef.toDouble();
}

} // namespace

VisaCheckRule::VisaCheckRule(Session& s) : m_s(s) {}

// The order is a contract with read, which takes the columns by counting. Names come down to flags
// here: the own side takes the first name of account, warehouse and manufacture, the other side
// puts the representative before these. Null and empty are kept apart where the rules treat them
// differently.
QString VisaCheckRule::columns() {
    return QStringLiteral(
        "o.id_Oper, o.id_business, o.OperVid, o.OperTypeIn, o.CheckDate IS NOT NULL, o.id_Repr IS NOT NULL, "
        "o.id_Repr_Ex IS NOT NULL, ca.Name IS NULL, COALESCE(ca.Name, '') = '', "
        "TRIM(COALESCE(a1.Name, w1.Name, m1.Name, '')) = '', "
        "TRIM(COALESCE(r.Name, a2.Name, w2.Name, m2.Name, '')) = '', "
        "COALESCE(r.Name, a2.Name, w2.Name, m2.Name) IS NULL, o.Id_CurrencyOper, o.Id_CurrencySys, "
        "o.PriceOper_m4, o.SummSys_m4, COALESCE(o.Koeff, 0), o.id_Acc, o.id_Acc_Ext, o.id_Warehouse, "
        "o.id_Warehouse_Ext, COALESCE(lt.n, 0), COALESCE(lt.noPrice, 0), COALESCE(lt.noMeasure, 0), "
        "COALESCE(lt.noSys, 0), COALESCE(lt.summ, 0)");
}

// Left joins keep an operation whose references are empty, so that it gets a verdict and does not
// vanish. The alias lt exists only if the query opens with lineTotals. The spaces at both ends let
// a caller append WHERE directly.
QString VisaCheckRule::joins() {
    return QStringLiteral(" LEFT JOIN CA_ContrAgent ca ON ca.id_ContrAgent = o.id_ContrAgent"
                          " LEFT JOIN Acc_Acc a1 ON a1.id_Acc = o.id_Acc"
                          " LEFT JOIN WH_WareHouse w1 ON w1.id_Warehouse = o.id_Warehouse"
                          " LEFT JOIN MN_Manufact m1 ON m1.id_Manufact = o.id_Manufact"
                          " LEFT JOIN CA_Repr r ON r.id_Repr = o.id_Repr"
                          " LEFT JOIN Acc_Acc a2 ON a2.id_Acc = o.id_Acc_Ext"
                          " LEFT JOIN WH_WareHouse w2 ON w2.id_Warehouse = o.id_Warehouse_Ext"
                          " LEFT JOIN MN_Manufact m2 ON m2.id_Manufact = o.id_Manufact_Ext"
                          " LEFT JOIN lt ON lt.id_Oper = o.id_Oper ");
}

// idTable goes into the SQL as text and must name a table with an id_Oper column. SUM over IS NULL
// counts the lines lacking a value. An operation without lines has no row here, and columns turns
// that into zeros. The sum stays in ten-thousandths: 3 pieces at 25000 give 75000, which judgeWare
// reads as 7.5.
QString VisaCheckRule::lineTotals(const QString& idTable) {
    return QStringLiteral(
               "lt AS (SELECT w.id_Oper, COUNT(*) AS n, SUM(w.PriceOper_m4 IS NULL) AS noPrice, "
               "SUM(w.id_Measure IS NULL) AS noMeasure, SUM(w.SummSys_m4 IS NULL) AS noSys, "
               "TOTAL(COALESCE(w.AmountOper, 0) * COALESCE(w.PriceOper_m4, 0)) AS summ "
               "FROM op_OperWare w WHERE w.id_Oper IN (SELECT id_Oper FROM %1) GROUP BY w.id_Oper)")
        .arg(idTable);
}

// Reads from column first onwards, one field per column of columns(). Fields whose being null
// matters to the rules stay a Value, as a conversion to a number would lose that.
VisaCheckRule::Facts VisaCheckRule::read(const Statement& st, int first) {
    int c = first;
    Facts o;
    o.id = st.columnInt(c++);
    o.business = st.columnInt(c++);
    o.kind = static_cast<int>(st.columnInt(c++));
    o.typeIn = st.columnInt(c++) != 0;
    o.visaed = st.columnInt(c++) != 0;
    o.hasRepr = st.columnInt(c++) != 0;
    o.hasReprEx = st.columnInt(c++) != 0;
    o.counterpartyNull = st.columnInt(c++) != 0;
    o.counterpartyEmpty = st.columnInt(c++) != 0;
    o.ownEmpty = st.columnInt(c++) != 0;
    o.otherEmpty = st.columnInt(c++) != 0;
    o.otherNull = st.columnInt(c++) != 0;
    o.currency = st.column(c++);
    o.sysCurrency = st.column(c++);
    o.price = st.column(c++);
    o.sysSum = st.column(c++);
    o.koeff = static_cast<int>(st.columnInt(c++));
    o.acc = st.column(c++);
    o.accExt = st.column(c++);
    o.warehouse = st.column(c++);
    o.warehouseExt = st.column(c++);
    o.lines = st.columnInt(c++);
    o.linesWithoutPrice = st.columnInt(c++);
    o.linesWithoutMeasure = st.columnInt(c++);
    o.linesWithoutSysSum = st.columnInt(c++);
    o.linesSum = st.columnDouble(c++);
    return o;
}

Code VisaCheckRule::judge(const Facts& o, Shortage* shortage) {
    // Five kinds go on to the checks below; the others get a fixed verdict here, even when they
    // already carry a visa.
    switch (o.kind) {
    case operkind::Empty:
    case operkind::Ware:
    case operkind::Finance:
    case operkind::Offset:
    case operkind::FinanceOpening:
        break;
    case operkind::WareOpening:
        // Its editor never offers the automatic visa.
        return CannotVisa;
    case operkind::Reservation:
    case operkind::RateDifference:
        return NeedsEditor;
    default:
        return NoEditor;
    }
    // The editors of these kinds open read-only, without a visa button, for a user without the kind's right.
    const bool kindRightShown =
        o.kind == operkind::Ware || o.kind == operkind::Finance || o.kind == operkind::Offset;
    if (kindRightShown && !holdsAnywhere(opright::newOperFunc(o.kind)))
        return CannotVisa;
    // Comes after the kind and right tests, so an existing visa does not hide that the user lacks
    // the right, but it spares the data checks.
    if (o.visaed)
        return Visaed;
    switch (o.kind) {
    case operkind::Ware:
        return judgeWare(o, shortage);
    case operkind::Finance:
        return judgeFinance(o);
    case operkind::Offset:
        return judgeOffset(o);
    // Empty and FinanceOpening arrive here and pass without further checks.
    default:
        return Visaed;
    }
}

// The empty business asks for the right without tying it to one, and the answer is kept per
// function.
bool VisaCheckRule::holdsAnywhere(int func) {
    auto it = m_anywhere.constFind(func);
    if (it == m_anywhere.constEnd())
        it = m_anywhere.insert(func, RightsGuard::requireRight(m_s, {func}, Value()));
    return *it;
}

// The completeness every money and ware editor asks before a visa.
bool VisaCheckRule::operHasCounterparty(const Facts& o) const {
    if (o.kind == operkind::Empty)
        return false;
    if (o.kind == operkind::WareOpening || o.kind == operkind::FinanceOpening ||
        o.kind == operkind::ServiceOpening)
        return true;
    // A representative whose counterparty has no name row leaves the operation incomplete,
    // whichever of the two representatives it is.
    if (o.counterpartyNull && (o.hasRepr || o.hasReprEx))
        return false;
    // Passes an operation with a main representative, and one with no representative at all.
    if (o.hasRepr || !o.hasReprEx)
        return true;
    // Only id_Repr_Ex is set here, so the operation is complete only if nothing names the other
    // side. The judges below send an empty other side to the editor first, so for them this case
    // ends as Incomplete.
    return o.otherNull;
}

Code VisaCheckRule::judgeWare(const Facts& o, Shortage* shortage) {
    // Stands before the editor test, which would otherwise hide this more exact answer.
    if ((o.hasRepr || o.hasReprEx) && o.counterpartyEmpty)
        return ReprNoCounterparty;
    // What the editor's own data check refuses with a message of its own, or may ask about (the
    // distributions of a profit or an expense), is the editor's to tell.
    const bool summed = std::abs(o.linesSum / 10000.0) > StockEpsilon;
    // A missing currency goes to the editor only when the lines add up to a sum; at a zero sum it
    // falls through to NoCurrency below. Lines without a system sum matter only if the operation
    // has a system currency.
    if (o.ownEmpty || o.otherEmpty || o.lines == 0 || (summed && o.currency.isNull()) || o.koeff != 0 ||
        o.linesWithoutPrice > 0 || o.linesWithoutMeasure > 0 ||
        (!o.sysCurrency.isNull() && o.linesWithoutSysSum > 0))
        return NeedsEditor;
    if (!operHasCounterparty(o))
        return Incomplete;
    if (o.currency.isNull())
        return NoCurrency;
    // Last, because it is the only test here that reads the database.
    if (stockShort(o, shortage))
        return Stock;
    return Visaed;
}

Code VisaCheckRule::judgeFinance(const Facts& o) {
    const bool transfer = !o.acc.isNull() && !o.accExt.isNull();
    // A transfer, with both accounts set, goes to the editor when it has a system currency or a
    // non-zero Koeff. Other operations may have a system currency, provided its sum is there too.
    if (o.ownEmpty || o.otherEmpty || ((o.hasRepr || o.hasReprEx) && o.counterpartyEmpty) ||
        o.price.isNull() || o.currency.isNull() ||
        (!o.sysCurrency.isNull() && (transfer || o.sysSum.isNull())) || (o.koeff != 0 && transfer))
        return NeedsEditor;
    if (!operHasCounterparty(o))
        return Incomplete;
    // Over the balance the editor asks whether the sum is to be corrected.
    if (overBalance(o))
        return NeedsEditor;
    return Visaed;
}

// An empty own side is no obstacle here, and neither stock nor balance is asked for.
Code VisaCheckRule::judgeOffset(const Facts& o) const {
    if (o.otherEmpty || ((o.hasRepr || o.hasReprEx) && o.counterpartyEmpty) || o.price.isNull() ||
        o.currency.isNull())
        return NeedsEditor;
    return operHasCounterparty(o) ? Visaed : Incomplete;
}

// The ware editor's stock check: the warehouse the wares leave (the other one of an incoming operation)
// must hold, besides what this stored operation already takes from it, every line's ware in full.
bool VisaCheckRule::stockShort(const Facts& o, Shortage* shortage) {
    const Value source = o.typeIn ? o.warehouseExt : o.warehouse;
    if (source.isNull())
        return false;
    // The business stays a Value because the left join yields null for a ware that is not found,
    // and such a line is passed over.
    struct Line {
        qint64 goods;
        double koef;
        Value business;
        QString ware;
        QString measure;
    };
    QVector<Line> lines;
    QHash<qint64, double> take;
    Statement st = m_s.db().prepare(QStringLiteral(
        "SELECT w.id_Goods, w.AmountOper, w.RealKoef, g.id_business, g.Name, COALESCE(m.ShortName, m.Name) "
        "FROM op_OperWare w LEFT JOIN PL_Goods g ON g.id_Goods = w.id_Goods "
        "LEFT JOIN PL_Measure m ON m.id_Measure = w.id_Measure WHERE w.id_Oper = ? ORDER BY w.id_OperWare"));
    st.bindAll({Value(o.id)});
    // Totals are gathered for all lines before any is judged, since one ware may stand on several.
    // Two boxes with a coefficient of 10 and 5 single pieces of the same ware make a take of 25.
    while (st.step()) {
        const Line l{st.columnInt(0), koefOf(st.column(2)), st.column(3), st.columnText(4), st.columnText(5)};
        take[l.goods] += st.column(1).toDouble() * l.koef;
        lines.append(l);
    }
    const qint64 warehouse = source.toInt();
    for (const Line& l : lines) {
        // A ware the user cannot use there is not judged, as the editor gets no stock for it.
        if (l.business.isNull() || !usable(l.business.toInt(), warehouse))
            continue;
        const double taken = take.value(l.goods);
        // The stored operation has already lowered the stock, so its take is added back, and both
        // figures are put in the line's own measure. With a stock of -3 and a take of 25, a line
        // in boxes of 10 has (-3 + 25) / 10 = 2.2 available and 2.5 required; the gap of 0.3 is
        // held against StockEpsilon.
        const double available = (stockOf(l.goods, warehouse, l.business.toInt()) + taken) / l.koef;
        const double required = taken / l.koef;
        if (available - required >= -StockEpsilon)
            continue;
        // The first short line in the order of id_OperWare is the one reported; a caller that does
        // not want it passes null.
        if (shortage)
            *shortage = {l.ware, l.measure, available, required};
        return true;
    }
    return false;
}

// The user must see the ware's business, and the warehouse must belong to that same business. Both
// lookups are cached, as a batch repeats them often.
bool VisaCheckRule::usable(qint64 goodsBusiness, qint64 warehouse) {
    auto seen = m_seen.constFind(goodsBusiness);
    if (seen == m_seen.constEnd())
        seen = m_seen.insert(goodsBusiness, RightsGuard::seesBusiness(m_s, Value(goodsBusiness)));
    if (!*seen)
        return false;
    auto wh = m_warehouseBusiness.constFind(warehouse);
    if (wh == m_warehouseBusiness.constEnd()) {
        const Value b = RightsGuard::businessOf(m_s, QStringLiteral("WH_WareHouse"),
                                                QStringLiteral("id_Warehouse"), Value(warehouse));
        // A warehouse without a business is stored as 0, so the lookup is not made again.
        wh = m_warehouseBusiness.insert(warehouse, b.isNull() ? 0 : b.toInt());
    }
    return *wh == goodsBusiness;
}

// The business is not part of the key because the caller reads it from the ware's own row, so the
// same ware brings the same business.
double VisaCheckRule::stockOf(qint64 goods, qint64 warehouse, qint64 business) {
    const QPair<qint64, qint64> key{goods, warehouse};
    auto it = m_stock.constFind(key);
    if (it == m_stock.constEnd())
        it = m_stock.insert(
            key, WareFamily::stockOf(m_s.db(), goods, Value(warehouse), business, DateTime::now().ms).amount);
    return *it;
}

// The finance editor's balance check: the account the money leaves must hold the sum, counted without
// what this stored operation already moves on it.
bool VisaCheckRule::overBalance(const Facts& o) {
    // An outgoing operation takes money from its own account, an incoming one from the other. If
    // that account is not set, there is no balance to check.
    const Value account = o.typeIn ? o.accExt : o.acc;
    if (account.isNull() || o.currency.isNull())
        return false;
    const QPair<qint64, qint64> key{account.toInt(), o.currency.toInt()};
    auto it = m_balance.constFind(key);
    // Cached unscaled, in ten-thousandths, per account and currency.
    if (it == m_balance.constEnd())
        it = m_balance.insert(
            key, double(AccountFamily::accountBalance(m_s.db(), key.first, Value(key.second), Value())));
    const double sign = o.typeIn ? 1 : -1;
    const double price = o.price.toDouble() / 10000.0;
    double own = 0;
    // own collects what this operation itself moves on the account. An outgoing 50.00 gives own =
    // -50, so a balance of 30 counts as 80 held and the sum passes; a balance of -20 counts as 30
    // held, and 50 is over it.
    if (Value::sameValue(o.acc, account) && Value::sameValue(o.currency, Value(key.second)))
        own += sign * price;
    // With a system currency the other account moves by the system sum, so that side counts only
    // if the system currency is the one being checked.
    const bool offset = !o.sysCurrency.isNull();
    if (Value::sameValue(o.accExt, account) &&
        Value::sameValue(offset ? o.sysCurrency : o.currency, Value(key.second)))
        own -= sign * (offset ? o.sysSum.toDouble() / 10000.0 : price);
    const double held = *it / 10000.0 - own;
    // A sum of 50.00 against 49.996 held is over by 0.004 and passes; against 49.99 it is over by
    // 0.01 and does not.
    return price - held > BalanceTolerance;
}

} // namespace ravel::server
