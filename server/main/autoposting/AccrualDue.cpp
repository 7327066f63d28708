/*
 * Finds the latest monthly due date not after a given day and turns a percentage of a base into
 * whole ten-thousandths.
 */
#include "server/main/autoposting/AccrualDue.h"

#include "server/main/autoposting/ApFormula.h"

#include <cmath>

namespace ravel::server {

namespace {

QDate dayInMonth(int year, int month, int dayNum) {
    const QDate first(year, month, 1);
    return QDate(year, month, qMin(dayNum, first.daysInMonth()));
}

} // namespace

QDate AccrualDue::dueDate(int dayNum, const QDate& today) {
    const QDate here = dayInMonth(today.year(), today.month(), dayNum);
    if (here <= today)
        return here;
    // Day 31 seen on 30 March is still ahead, so the answer is the last day of February.
    const QDate before = today.addMonths(-1);
    return dayInMonth(before.year(), before.month(), dayNum);
}

qint64 AccrualDue::percentOf(double rate, double base) {
    return std::llround(ApFormula::roundTo(rate * base / 100.0, 2).toDouble() * 10000);
}

} // namespace ravel::server
