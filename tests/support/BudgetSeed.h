#pragma once

#include "server/db/Database.h"

namespace ravel::test {

/// Two budgets of the trade business: budget 1 (tree 1 "Расходы": items 1 "Аренда", 2 "Зарплата") and
/// budget 2 (tree 2 "Проект": item 3 "Подряд"), what the operation fixtures choose budget lines from.
inline void seedTwoBudgets(server::Database& db) {
    db.exec("INSERT INTO BJ_Obj (id_BJ_Obj, id_business, Name) VALUES (1, 1, 'Бюджет года'), "
            "(2, 1, 'Бюджет проекта');"
            "INSERT INTO BJ_Tree (id_BJ_Tree, id_BJ_Obj, Name) VALUES (1, 1, 'Расходы'), (2, 2, 'Проект');"
            "INSERT INTO BJ_Item (id_BJ_Item, id_BJ_Tree, Name) VALUES (1, 1, 'Аренда'), "
            "(2, 1, 'Зарплата'), (3, 2, 'Подряд');");
}

} // namespace ravel::test
