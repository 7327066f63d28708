#pragma once

#include "platform/data/Value.h"

/// The parameters of the profit-and-loss detail window; the flags choose the kinds shown.
struct TPL_DetailData {
    int id_business = -1;
    ravel::Value Date;
    ravel::Value DateFrom;
    ravel::Value id_Oper;
    ravel::Value id_Goods;
    ravel::Value id_ContrAgent;
    bool WareProff = false;
    bool WareLoss = false;
    bool FinProff = false;
    bool FinLoss = false;
    bool OffProff = false;
    bool OffLoss = false;
    bool CurProff = false;
    bool CurLoss = false;
};

inline void InitPLDetailData(TPL_DetailData& p) {
    p = TPL_DetailData{};
}
