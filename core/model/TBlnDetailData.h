#pragma once

#include "platform/data/Value.h"

/// The parameters of the balance-detail windows; each flag selects one category of balance movements.
struct TBlnDetailData {
    ravel::Value id_business;
    ravel::Value DateFrom;
    ravel::Value DateTo;
    bool isRawZ = false;
    bool isNotRawZ = false;
    bool isCRN = false;
    bool isUp = false;
    bool isDown = false;
    bool isInFromManuf = false;
    ravel::Value id_Manufact;
};

/// From the first day of the current month to today.
inline void InitBlnDetailData(TBlnDetailData& p) {
    p = TBlnDetailData{};
    const ravel::DateTime today = ravel::DateTime::now().dayStart();
    const QDate d = today.date();
    p.DateFrom = ravel::DateTime::fromDate(d.year(), d.month(), 1);
    p.DateTo = today;
}
