#include "server/db/Database.h"
#include "server/db/demo/DemoSeed.h"
#include "server/db/demo/DemoSeedNames.h"
#include "server/db/Transaction.h"

namespace ravel::server {

using namespace demo;

// Group trees beyond the few of seedCatalogs: nested account groups, an empty warehouse group, manufacture
// and representative groups. Needs seedCatalogs first; does nothing when its rows exist.
void DemoSeed::seedGroupTrees(Database& db) {
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM Obj_Group WHERE id_Group = 201")).toInt() > 0)
        return;
    Transaction tr(db);
    insertRows(
        db, QStringLiteral("Obj_Group"), {"id_Group", "GrpKind", "id_business", "Name", "NameKey", "PID"},
        {
            {201, 0, TradeBusinessId, "Валютные", key("Валютные"), 1},
            {202, 0, TradeBusinessId, "Доллары", key("Доллары"), 201},
            {203, 3, TradeBusinessId, "Удаленные склады", key("Удаленные склады"), nullptr},
            {204, 2, ProductionBusinessId, "Основное производство", key("Основное производство"), nullptr},
            {205, 2, ProductionBusinessId, "Вспомогательное", key("Вспомогательное"), nullptr},
            {206, 1, TradeBusinessId, "Постоянные клиенты", key("Постоянные клиенты"), nullptr},
        });
    db.execute(QStringLiteral("UPDATE MN_Manufact SET id_Manufact_Group = 204 WHERE id_Manufact = 1"));
    db.execute(QStringLiteral("UPDATE CA_Repr SET id_Repr_Group = 206 WHERE id_Repr = 1"));
    tr.commit();
}

} // namespace ravel::server
