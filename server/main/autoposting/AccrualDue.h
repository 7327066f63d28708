#pragma once

#include <QDate>
#include <QtGlobal>

namespace ravel::server {

/// When an accrual group falls due and what a percentage line accrues: the rules every accrual provider and
/// method share, free of the database so that they can be checked day by day.
class AccrualDue {
public:
    /// The latest due date on or before today of a group due on day dayNum (1..31) of each month; a month
    /// shorter than dayNum is due on its last day.
    static QDate dueDate(int dayNum, const QDate& today);
    /// The sum a percentage line accrues on base, in ten-thousandths, rounded half away from zero to whole
    /// kopecks (hundredths): a sum posted to an account is paid in kopecks.
    static qint64 percentOf(double rate, double base);
};

} // namespace ravel::server
