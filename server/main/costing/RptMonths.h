#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

namespace ravel::server {

/// The calendar months of a report period: month n (from 0) is the n-th month counted from the month of the
/// period's start; only the first `Count` are kept apart.
class RptMonths {
public:
    static constexpr int Count = 18;

    RptMonths(qint64 from, qint64 to);

    /// The month of a date within the period, -1 outside it or beyond the kept months.
    int index(qint64 date) const;
    /// Calendar months from the start's month to the end's, both counted; at least 1.
    int periodMonths() const { return m_periodMonths; }
    /// Calendar months from a date's month to the end's month, both counted; at least 1.
    int monthsTo(qint64 date) const;

    /// The field of month n (from 0) with a suffix: "M1_Amount" for (0, "_Amount").
    static QString field(int n, const char* suffix);

    qint64 from() const { return m_from; }
    qint64 to() const { return m_to; }

private:
    qint64 m_from;
    qint64 m_to;
    QVector<qint64> m_starts; // Count + 1 month starts
    int m_periodMonths = 1;
};

} // namespace ravel::server
