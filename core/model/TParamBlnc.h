#pragma once

#include "platform/data/Value.h"

/// The filter handed to archive, balance, report and wizard windows; each member goes to the provider
/// parameter of the same name.
struct TParamBlnc {
    ravel::Value id_business;
    ravel::Value HasViza;
    ravel::Value DateFrom;
    ravel::Value DateTo;
    ravel::Value id_ContrAgent;
    ravel::Value id_CAGroup;
    ravel::Value id_Repr;
    ravel::Value id_Warehouse;
    ravel::Value id_WHGroup;
    ravel::Value id_Acc;
    ravel::Value id_AccGroup;
    ravel::Value id_Manufact;
    ravel::Value id_MNGroup;
    ravel::Value Correct;
    ravel::Value Deleted;
    ravel::Value OperVid;
    ravel::Value Koeff;
    ravel::Value DoUP;
    ravel::Value DoDOWN;
    ravel::Value id_Goods;
};

/// Both dates today (no time), Deleted 0, everything else Null.
inline void InitParamBlnc(TParamBlnc& p) {
    p = TParamBlnc{};
    const ravel::DateTime today = ravel::DateTime::now().dayStart();
    p.DateFrom = today;
    p.DateTo = today;
    p.Deleted = 0;
}
