/*
 * Builds the measure coefficient as an SQL expression and runs that same expression to look up one
 * ware, so queries and lookup agree.
 */
#include "server/main/operations/LineMeasure.h"

#include "server/db/Database.h"

namespace ravel::server {

namespace {

QString baseUnits(const QString& m) {
    return QStringLiteral("(CASE WHEN %1.id_BaseMeasure IS NULL THEN 1.0 ELSE COALESCE(%1.Koef, 1.0) END)")
        .arg(m);
}

} // namespace

// A line Koef of 12 over a ware Koef of 6 gives 2; a ware Koef of 0 gives NULL, which koef() turns
// into the fallback.
QString LineMeasure::koefSql(const QString& line, const QString& ware) {
    return QStringLiteral("(%1 / NULLIF(%2, 0))").arg(baseUnits(line), baseUnits(ware));
}

Value LineMeasure::koef(Database& db, const Value& goods, const Value& measure, const Value& fallback) {
    if (goods.isNull() || measure.isNull())
        return fallback;
    static const QString sql =
        QStringLiteral("SELECT %1 FROM v_WareMeasure f JOIN PL_Measure lm ON lm.id_Measure = f.id_Measure "
                       "JOIN PL_Goods g ON g.id_Goods = f.id_Goods JOIN PL_Measure wm ON wm.id_Measure = "
                       "g.id_Measure WHERE f.id_Goods = ? AND f.id_Measure = ?")
            .arg(koefSql(QStringLiteral("lm"), QStringLiteral("wm")));
    // A ware and measure not paired in v_WareMeasure also read as null.
    const Value k = db.scalar(sql, {Value(goods.toInt()), Value(measure.toInt())});
    return k.isNull() ? fallback : Value(k.toDouble());
}

} // namespace ravel::server
