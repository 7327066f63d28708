#pragma once

#include "platform/data/Value.h"

/// How an operation editor opens.
struct TOperParamz {
    int id_Oper = -1; // -1: a new operation
    int id_OperSrc = -1;
    bool is_Mirr = false;
    bool is_MirrSrc = false;
    ravel::Value id_OperParent;
    bool IsCorrection = false;
    bool IsCopy = false;
    bool ReplaceDate = false;
    bool CreatePayment = false;
    bool IsDelete = false;
    bool IsReservation = false;
    bool AutoVisa = false;
    int NotifyNegated = 0; // positive: the owner is told the negated id
    bool ExtraFlag = false;
    bool OneLineService = false;
    // A payment to create.
    ravel::Value id_Currency;
    ravel::Value OperTypeIn;
    ravel::Value Summ;
};

inline void InitOperParamz(TOperParamz& p) {
    p = TOperParamz{};
}
