/*
 * Keeps a write from taking a warehouse's stock of a ware below what reservations still hold
 * there. The claims an operation makes are stored in a temporary table before the write, computed
 * again after it, and the places where they fell are checked against the total stock. So note must
 * run before the first change and judge after the last, on the same connection and in the same
 * transaction. Inside a held transaction settle leaves the stored claims alone, and judgeHeld
 * works through them before the commit. A shortage leaves as a ServerFault, which the caller must
 * let undo the write.
 */
#include "server/main/operations/WareStockRule.h"

#include "platform/data/DisplayFormat.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/service/FamilyCommon.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/connection/Session.h"

#include <QHash>

namespace ravel::server {

namespace {

using Place = std::pair<qint64, qint64>; // ware, warehouse
using Claims = QHash<Place, double>;

// Per connection; TEMP rows roll back with the transaction (or savepoint) that wrote them. A row with no
// ware marks an operation noted without claims.
void ensureNoted(Database& db) {
    db.ensureTempTable(QStringLiteral("tmp_StockNoted"),
                       QStringLiteral("id_Oper INTEGER NOT NULL, id_Goods INTEGER, ObjId INTEGER, "
                                      "Qty REAL NOT NULL"));
}

// What the operation adds to (positive) or takes from (negative) each warehouse's free stock: its
// postings, and for a live reservation what it reserves.
Claims claimsOf(Database& db, qint64 id) {
    // Postings already carry their sign, while a reservation's amount is negated here. A line
    // without a base amount is converted by its ratio, or by 1 when it has none: 5 units at ratio
    // 12 claim -60.
    Statement st = db.prepare(withKinds(QStringLiteral(
        "SELECT id_Goods, ObjId, TOTAL(Qty) FROM v_PostWare WHERE id_Oper = ?1 AND ObjKind = 'W' "
        "GROUP BY id_Goods, ObjId "
        "UNION ALL SELECT w.id_Goods, o.id_Warehouse, "
        "-TOTAL(COALESCE(w.AmountOperBaseMS, w.AmountOper * COALESCE(w.RealKoef, 1))) "
        "FROM op_OperWare w JOIN op_Oper2 o ON o.id_Oper = w.id_Oper WHERE o.id_Oper = ?1 "
        "AND o.OperVid = {Reservation} AND o.Deleted = 0 AND o.HidedOper = 0 AND o.id_Warehouse IS NOT NULL "
        "GROUP BY w.id_Goods")));
    st.bindAll({Value(id)});
    Claims out;
    // Both halves of the union can return the same ware and warehouse, so amounts are added up
    // rather than assigned. Rows lacking either id name no place and are dropped.
    while (st.step())
        if (!st.column(0).isNull() && !st.column(1).isNull())
            out[{st.column(0).toInt(), st.column(1).toInt()}] += st.column(2).toDouble();
    return out;
}

// Reserved and not yet written out by a child ware operation, per reservation line.
QString heldSql() {
    // The MAX with 0 is taken per line, so a line written out in excess cannot cancel what another
    // still holds: 10 reserved with 4 written out holds 6, with 12 written out holds 0, not -2.
    // The unary plus keeps SQLite from using an index for that term. The two parameters are the
    // ware, then the warehouse.
    return withKinds(QStringLiteral(
        "SELECT TOTAL(MAX(COALESCE(w.AmountOperBaseMS, w.AmountOper * COALESCE(w.RealKoef, 1)) - "
        "(SELECT TOTAL(cw.AmountOperBaseMS) FROM op_Oper2 k JOIN op_OperWare cw ON cw.id_Oper = k.id_Oper "
        "WHERE k.id_OperParent = r.id_Oper AND k.HidedOper = 0 AND k.Deleted = 0 AND k.OperVid = {Ware} "
        "AND +cw.id_Goods = w.id_Goods), 0)) "
        "FROM op_OperWare w JOIN op_Oper2 r ON r.id_Oper = w.id_Oper "
        "WHERE w.id_Goods = ? AND r.OperVid = {Reservation} AND r.Deleted = 0 AND r.HidedOper = 0 "
        "AND r.id_Warehouse = ?"));
}

// Sums the postings of all operations at the place, so it must run after the write to see its
// effect.
void judgePlace(Database& db, const Place& p) {
    const double stock = db.scalar(QStringLiteral("SELECT TOTAL(Qty) FROM v_PostWare WHERE id_Goods = ? "
                                                  "AND ObjKind = 'W' AND ObjId = ?"),
                                   {Value(p.first), Value(p.second)})
                             .toDouble();
    WareStockRule::refuseShort(db, p.first, p.second, stock, WareStockRule::held(db, p.first, p.second));
}

} // namespace

void WareStockRule::note(Session& s, qint64 id_Oper) {
    Database& db = s.db();
    ensureNoted(db);
    // A second note in the same transaction would take a half-changed state as the starting point
    // and hide a fall already made.
    if (!db.scalar(QStringLiteral("SELECT 1 FROM temp.tmp_StockNoted WHERE id_Oper = ? LIMIT 1"), {id_Oper})
             .isNull())
        return;
    // Written even when no claims follow: without a row judge would take the operation for
    // untouched and skip, say, the first outgoing line of a new one.
    db.execute(QStringLiteral("INSERT INTO temp.tmp_StockNoted (id_Oper, Qty) VALUES (?, 0)"), {id_Oper});
    const Claims claims = claimsOf(db, id_Oper);
    if (claims.isEmpty())
        return;
    Statement ins = db.prepare(QStringLiteral(
        "INSERT INTO temp.tmp_StockNoted (id_Oper, id_Goods, ObjId, Qty) VALUES (?, ?, ?, ?)"));
    // The statement is reused, and SQLite accepts new bindings only after a reset.
    for (auto it = claims.cbegin(); it != claims.cend(); ++it) {
        ins.bindAll({Value(id_Oper), Value(it.key().first), Value(it.key().second), Value(it.value())});
        ins.exec();
        ins.reset();
    }
}

void WareStockRule::judge(Session& s, qint64 id_Oper) {
    Database& db = s.db();
    ensureNoted(db);
    // Nothing noted, nothing that moves stock was written.
    if (db.scalar(QStringLiteral("SELECT 1 FROM temp.tmp_StockNoted WHERE id_Oper = ? LIMIT 1"), {id_Oper})
            .isNull())
        return;
    Claims before;
    Statement st = db.prepare(QStringLiteral(
        "SELECT id_Goods, ObjId, Qty FROM temp.tmp_StockNoted WHERE id_Oper = ? AND id_Goods IS NOT NULL"));
    st.bindAll({Value(id_Oper)});
    while (st.step())
        before[{st.column(0).toInt(), st.column(1).toInt()}] += st.column(2).toDouble();
    const Claims now = claimsOf(db, id_Oper);
    // Only a fallen claim can break the rule; everything else was judged when it was written.
    QVector<Place> fallen;
    // A place missing from the note counts as 0, so a new outgoing line of 5 is a fall from 0 to
    // -5, and a receipt cut from 10 to 7 is a fall of 3.
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (it.value() - before.value(it.key()) < -StockEpsilon)
            fallen.append(it.key());
    // A place that vanished from the claims fell only if it used to add stock, as a deleted
    // receipt did; a vanished negative claim frees stock.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (!now.contains(it.key()) && it.value() > StockEpsilon)
            fallen.append(it.key());
    // Hash order is not stable; sorting makes the same place be reported first when several are
    // short.
    std::sort(fallen.begin(), fallen.end());
    for (const Place& p : fallen)
        judgePlace(db, p);
    // Clearing the note lets a later write in the same transaction start from the state just
    // judged.
    db.execute(QStringLiteral("DELETE FROM temp.tmp_StockNoted WHERE id_Oper = ?"), {id_Oper});
}

void WareStockRule::settle(Session& s, qint64 id_Oper) {
    if (s.held().depth() == 0)
        judge(s, id_Oper);
}

void WareStockRule::judgeHeld(Session& s) {
    Database& db = s.db();
    ensureNoted(db);
    // The ids are read in full first, since judge deletes from this table.
    const QVector<Row> ids =
        db.query(QStringLiteral("SELECT DISTINCT id_Oper FROM temp.tmp_StockNoted ORDER BY id_Oper"));
    for (const Row& r : ids)
        judge(s, r[0].toInt());
}

double WareStockRule::held(Database& db, qint64 goods, qint64 warehouse) {
    return db.scalar(heldSql(), {Value(goods), Value(warehouse)}).toDouble();
}

void WareStockRule::refuseShort(Database& db, qint64 goods, qint64 warehouse, double stock, double held) {
    const QString text = shortage(db, goods, warehouse, stock, held);
    if (!text.isEmpty())
        throw ServerFault(text);
}

QString WareStockRule::shortage(Database& db, qint64 goods, qint64 warehouse, double stock, double held) {
    if (stock - held >= -StockEpsilon)
        return {};
    // Two scalar subqueries without a FROM give exactly one row, so first() is valid even when a
    // name is not found.
    const QVector<Row> names =
        db.query(QStringLiteral("SELECT (SELECT Name FROM PL_Goods WHERE id_Goods = ?), "
                                "(SELECT Name FROM WH_WareHouse WHERE id_Warehouse = ?)"),
                 {Value(goods), Value(warehouse)});
    // With stock 5 and 8 held, 3 is missing and 8 is named as reserved; with stock -2 and nothing
    // held, 2 is missing and the reserve is left out.
    QString text = QStringLiteral("Недостаточно товара «%1» на складе «%2»: не хватает %3")
                       .arg(names.first()[0].toString(), names.first()[1].toString(),
                            quantityText(db, goods, held - stock));
    if (held > StockEpsilon)
        text += QStringLiteral(" (в резерве %1)").arg(quantityText(db, goods, held));
    return text;
}

// Stock is counted in the ware's own measure (a line's quantity times its ratio to it).
QString WareStockRule::quantityText(Database& db, qint64 goods, double quantity) {
    // The short name of the measure is preferred, then the full one; a ware with neither gets the
    // bare figure.
    const QString unit = db.scalar(QStringLiteral("SELECT COALESCE(m.ShortName, m.Name) FROM PL_Goods g "
                                                  "JOIN PL_Measure m ON m.id_Measure = g.id_Measure "
                                                  "WHERE g.id_Goods = ?"),
                                   {Value(goods)})
                             .toString()
                             .trimmed();
    const QString figure = DisplayFormat::formatFloat(quantity, QString(DisplayFormat::QuantityShape));
    return unit.isEmpty() ? figure : figure + QLatin1Char(' ') + unit;
}

} // namespace ravel::server
