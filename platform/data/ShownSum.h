#pragma once

#include "platform/data/Value.h"

#include <QString>

namespace ravel {

/// The total of a column of figures as a format shows them: each figure is rounded to the decimals the
/// format shows of it before it is added, so that a footer equals the sum a reader makes of the cells above
/// it (three cells of 0.005 shown "0,01" total "0,03", not "0,02"). The rounding is DisplayFormat's own.
/// Under the general form (an empty format) every figure is added as held.
class ShownSum {
public:
    explicit ShownSum(const QString& cellFormat);

    /// Null and non-numeric values are skipped.
    void add(const Value& v);
    /// How many figures were added.
    qint64 count() const { return m_count; }
    /// Null when nothing was added; Currency when every figure was money and fits its four decimals, an
    /// Integer for integers under the general form, else Float.
    Value total() const;

    /// The figure as the format's `decimals` show it, in units of 10^-decimals (0 <= decimals <= 9).
    static qint64 shownUnits(double v, int decimals);
    static qint64 shownUnits(Currency v, int decimals);

private:
    void addUnits(qint64 units, int decimals);

    int m_decimals[2] = {-1, -1}; // of positive and of negative figures
    int m_scale = -1;             // decimals of m_units; -1: added as held
    qint64 m_units = 0;
    bool m_overflow = false;
    double m_real = 0;  // the general form's floats, or the sum once the units overflowed
    Currency m_money;   // the general form's money
    qint64 m_whole = 0; // the general form's integers
    bool m_allMoney = true;
    bool m_allWhole = true;
    qint64 m_count = 0;
};

} // namespace ravel
