#pragma once

#include "costing/orders/model/CostNum.h"

#include <QString>

// Durations of an order are kept as date-times: the moment 30.12.1899 00:00 plus the duration. Hours are
// read from them and written back by one rule that counts every whole day, however many.
namespace costhours {

/// The hours of a duration (a date-time, or a number of days); none for Null.
CostNum hoursOf(const ravel::Value& duration);
/// The duration of a number of hours as a date-time; Null for none.
ravel::Value durationOf(const CostNum& hours);
/// A duration as the time lines show it: whole days and a blank when there are any, then hours and
/// minutes ("1 06:30", "06:30"); empty for none.
QString durationText(const CostNum& hours);

} // namespace costhours
