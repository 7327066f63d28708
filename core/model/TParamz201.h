#pragma once

#include "platform/data/Value.h"

/// The filter of the reservation views; HasDept Null any, True something left to ship, False fully shipped.
struct TParamz201 {
    ravel::Value id_business;
    ravel::Value DateFrom;
    ravel::Value DateTo;
    ravel::Value id_ContrAgent;
    ravel::Value id_Goods;
    ravel::Value id_Repr;
    ravel::Value id_Warehouse;
    ravel::Value id_Manufact;
    ravel::Value HasDept;
};

inline void InitParamz201(TParamz201& p) {
    p = TParamz201{};
}
