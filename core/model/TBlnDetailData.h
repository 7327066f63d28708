#pragma once

#include "platform/data/Value.h"

/// What a balance-detail window lists: a category of the balance (one of the flags), a balance row (its
/// article and objects) or a cell of a cost-category report; callers start from InitBlnDetailData.
struct TBlnDetailData {
    ravel::Value id_business;
    ravel::Value id_Rep;
    ravel::Value id_X; // -1000: the report's undetermined operations
    qint32 OrdNum = 0;
    ravel::Value DateFrom;
    ravel::Value DateTo; // Null: the current state
    bool isRawZ = false;
    bool isNotRawZ = false;
    bool isCRN = false;
    bool isUp = false;
    bool isDown = false;
    bool isReserved = false;
    bool isInFromManuf = false;
    ravel::Value id_Acc;
    ravel::Value id_Manufact;
    ravel::Value id_ContrAgent;
};

/// From the first day of the current month to today.
inline void InitBlnDetailData(TBlnDetailData& p) {
    p = TBlnDetailData{};
    const ravel::DateTime today = ravel::DateTime::now().dayStart();
    const QDate d = today.date();
    p.DateFrom = ravel::DateTime::fromDate(d.year(), d.month(), 1);
    p.DateTo = today;
}
