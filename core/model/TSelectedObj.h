#pragma once

#include "platform/data/Value.h"

#include <QString>

/// The in/out record of the universal object selector: callers set ID (Null: no preselection) and ObjType,
/// and read the choice back. Object kinds: 2 account, 3 warehouse, 4 manufacture, 5 counterparty,
/// 7 representative chosen in the counterparty navigator, 8 ware, 9 representative.
struct TSelectedObj {
    ravel::Value id_Bsn;
    QString BsnName;
    ravel::Value ID;
    int id_Ctg_Goods = 0;
    QString Name;
    quint8 ObjType = 0;
    ravel::Value CAName;
    ravel::Value id_ContrAgent;
};
