/*
 * Splits a report period into calendar months: the constructor computes the month starts once, and
 * index searches them.
 */
#include "server/main/costing/RptMonths.h"

#include "platform/data/Value.h"

#include <algorithm>

namespace ravel::server {

namespace {

// Months counted through the years, so differences work across a year's end: December 2023 is
// 24287, January 2024 is 24288.
int rptMonthNumber(qint64 ms) {
    const QDate d = DateTime{ms}.date();
    return d.year() * 12 + d.month() - 1;
}

} // namespace

RptMonths::RptMonths(qint64 from, qint64 to) : m_from(from), m_to(to) {
    const QDate first = DateTime{from}.date();
    QDate month(first.year(), first.month(), 1);
    for (int i = 0; i <= Count; ++i) {
        m_starts.append(DateTime::fromQDate(month).ms);
        month = month.addMonths(1);
    }
    m_periodMonths = std::max(1, rptMonthNumber(to) - rptMonthNumber(from) + 1);
}

int RptMonths::index(qint64 date) const {
    if (date < m_from || date > m_to || date >= m_starts.last())
        return -1;
    // The first start after the date, less one: a date exactly on a month's start belongs to that
    // month.
    const auto it = std::upper_bound(m_starts.cbegin(), m_starts.cend(), date);
    return static_cast<int>(it - m_starts.cbegin()) - 1;
}

int RptMonths::monthsTo(qint64 date) const {
    return std::max(1, rptMonthNumber(m_to) - rptMonthNumber(date) + 1);
}

QString RptMonths::field(int n, const char* suffix) {
    return QLatin1Char('M') + QString::number(n + 1) + QLatin1String(suffix);
}

} // namespace ravel::server
