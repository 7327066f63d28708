/*
 * Ties costing to one fixed business and gives order and line code the pieces it has in common.
 * The access values and SQL text made here are built afresh on each call and keep no state. A
 * refused line change ends in a thrown fault, not a return value.
 */
#include "server/main/costing/InvCommon.h"

#include "server/db/Database.h"
#include "server/main/service/ServerFault.h"
#include "server/main/service/access/RightsGuard.h"
#include "server/main/service/connection/Session.h"

namespace ravel::server::inv {

BusinessOf costingBusiness() {
    // Custom: an order's business is the costing business by design; a new order has no row to read it from.
    return BusinessOf::computed(
        [](Session&, const QVector<Value>&) { return QVector<Value>{Value(CostingBusiness)}; });
}

Access costingWrite() {
    return Access::write({CostingFunc}, costingBusiness());
}

void checkOrderOpen(Session& s, const Value& order) {
    const QVector<Row> rows = s.db().query(
        QStringLiteral("SELECT CheckDateFact FROM Inv_Project WHERE id_Project = ? AND id_business = ?"),
        {order.toInt(), CostingBusiness});
    // An order of another business gives no row either, so it is reported as not existing.
    if (rows.isEmpty())
        throw ServerFault(QStringLiteral("Заказ с кодом %1 не существует").arg(order.toInt()));
    if (!rows.first()[0].isNull())
        throw ServerFault(QStringLiteral("Заказ завизирован по факту: строки не изменяются"));
}

// Section 2 looks up code 1001. Without that tariff the line's Price_m4 counts, kept in
// ten-thousandths: 125000 gives 12.5. The caller's SELECT must name the alias l.
QString hourPriceSql() {
    return QStringLiteral("COALESCE((SELECT f.Val FROM Inv_Form f WHERE f.id_business = %1 "
                          "AND f.Code = 999 + l.Section), l.Price_m4 / 10000.0)")
        .arg(CostingBusiness);
}

SectionCodes sectionCodes(int section) {
    // The printing section also takes the plate-making section's materials.
    switch (section) {
    case 1:
        return {23, 23};
    case 2:
        return {19, 23};
    case 3:
        return {18, 18};
    case 4:
        return {21, 21};
    default:
        return {};
    }
}

bool seesCosting(Session& s) {
    return RightsGuard::seesBusiness(s, Value(CostingBusiness));
}

} // namespace ravel::server::inv
