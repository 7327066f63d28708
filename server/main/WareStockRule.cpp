/*
 * Refuses an operation that leaves a warehouse short of goods. check() collects the goods and
 * warehouse pairs the operation takes from and compares the posted stock of each with what
 * reservations still hold there; the first shortage throws. It reads postings and lines from the
 * database, so the operation must already be stored, in a transaction the throw can still undo.
 */
#include "server/main/WareStockRule.h"

#include "server/db/Database.h"
#include "server/db/Statement.h"
#include "server/main/ServerFault.h"
#include "server/main/Session.h"

#include <QRegularExpression>

namespace ravel::server {

namespace {

// Quantities are floats summed over many lines.
constexpr double Epsilon = 1e-9;

// Reserved and not yet written out by a child ware operation, per reservation line.
QString heldSql() {
    // A line reserving 10 with 4 written out holds 6; with 12 written out MAX gives 0, so the
    // excess doesn't reduce other reservations. TOTAL answers 0 and not NULL when there are no
    // rows. The unary plus keeps SQLite from using an index on cw.id_Goods.
    return QStringLiteral(
        "SELECT TOTAL(MAX(COALESCE(w.AmountOperBaseMS, w.AmountOper * COALESCE(w.RealKoef, 1)) - "
        "(SELECT TOTAL(cw.AmountOperBaseMS) FROM op_Oper2 k JOIN op_OperWare cw ON cw.id_Oper = k.id_Oper "
        "WHERE k.id_OperParent = r.id_Oper AND k.HidedOper = 0 AND k.Deleted = 0 AND k.OperVid = 1 "
        "AND +cw.id_Goods = w.id_Goods), 0)) "
        "FROM op_OperWare w JOIN op_Oper2 r ON r.id_Oper = w.id_Oper "
        "WHERE w.id_Goods = ? AND r.OperVid = 201 AND r.Deleted = 0 AND r.HidedOper = 0 "
        "AND r.id_Warehouse = ?");
}

QString shown(double v) {
    // Three decimals guarantee a point, so only fraction zeros go: 2.500 becomes 2.5 and 10.000
    // becomes 10.
    return QString::number(v, 'f', 3).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

} // namespace

void WareStockRule::check(Session& s, qint64 id_Oper) {
    Database& db = s.db();
    // The places the operation takes from: its own negative postings at warehouses, or a reservation's
    // warehouse.
    const QVector<Row> taken = db.query(
        QStringLiteral("SELECT DISTINCT id_Goods, ObjId FROM v_PostWare WHERE id_Oper = ? AND ObjKind = 'W' "
                       "AND Qty < 0 "
                       "UNION SELECT DISTINCT w.id_Goods, o.id_Warehouse FROM op_OperWare w "
                       "JOIN op_Oper2 o ON o.id_Oper = w.id_Oper WHERE o.id_Oper = ? AND o.OperVid = 201 "
                       "AND o.Deleted = 0 AND o.HidedOper = 0 AND o.id_Warehouse IS NOT NULL"),
        {Value(id_Oper), Value(id_Oper)});
    for (const Row& r : taken) {
        const Value goods = r[0];
        const Value place = r[1];
        const double stock = db.scalar(QStringLiteral("SELECT TOTAL(Qty) FROM v_PostWare WHERE id_Goods = ? "
                                                      "AND ObjKind = 'W' AND ObjId = ?"),
                                       {goods, place})
                                 .toDouble();
        // A reservation under check is counted here as well: with stock 10, 7 held by others and 4
        // by this one, held is 11 and the message reports 1 missing.
        const double held = db.scalar(heldSql(), {goods, place}).toDouble();
        if (stock - held >= -Epsilon)
            continue;
        const QVector<Row> names =
            db.query(QStringLiteral("SELECT (SELECT Name FROM PL_Goods WHERE id_Goods = ?), "
                                    "(SELECT Name FROM WH_WareHouse WHERE id_Warehouse = ?)"),
                     {goods, place});
        QString text =
            QStringLiteral("Недостаточно товара «%1» на складе «%2»: не хватает %3")
                .arg(names.first()[0].toString(), names.first()[1].toString(), shown(held - stock));
        if (held > Epsilon)
            text += QStringLiteral(" (в резерве %1)").arg(shown(held));
        throw ServerFault(text);
    }
}

} // namespace ravel::server
