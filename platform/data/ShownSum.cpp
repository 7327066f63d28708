/*
 * Adds up figures after rounding each one to the decimals a cell format shows. The constructor
 * settles the decimals and a common scale, add() turns a figure into whole units with
 * shownUnits(), and addUnits() brings those to the common scale in a 64-bit count. With a scale of
 * -1 nothing is rounded, and money, integers and floats gather in separate sums. total() picks the
 * kind of its result from what add() noted on the way.
 */
#include "platform/data/ShownSum.h"

#include "platform/data/DisplayFormat.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace ravel {

namespace {

constexpr int kMaxShownDecimals = 9;

// Exact up to n = 18, the largest power of ten a qint64 holds; zero or less gives 1.
qint64 powerOfTen(int n) {
    qint64 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

} // namespace

ShownSum::ShownSum(const QString& cellFormat) {
    if (cellFormat.isEmpty())
        return;
    m_decimals[0] = DisplayFormat::shownDecimals(cellFormat, false);
    m_decimals[1] = DisplayFormat::shownDecimals(cellFormat, true);
    // A format of more decimals than a 64-bit count of units holds comfortably adds its figures as held.
    if (m_decimals[0] > kMaxShownDecimals || m_decimals[1] > kMaxShownDecimals)
        m_decimals[0] = m_decimals[1] = -1;
    else
        m_scale = std::max(m_decimals[0], m_decimals[1]);
}

qint64 ShownSum::shownUnits(double v, int decimals) {
    const double scaled = std::fabs(v) * static_cast<double>(powerOfTen(decimals));
    const double whole = std::floor(scaled);
    const double frac = scaled - whole;
    qint64 units = 0;
    // Far from a half, the product rounds as the written digits do; at a half or beyond the product's
    // precision, the digits formatFloat writes decide.
    if (scaled < 1e9 && std::fabs(frac - 0.5) > 1e-6) {
        units = static_cast<qint64>(whole) + (frac > 0.5 ? 1 : 0);
    } else {
        // Without its point the fixed text reads as units: "12.35" at 2 decimals becomes 1235.
        QString digits = QString::number(std::fabs(v), 'f', decimals);
        digits.remove(QLatin1Char('.'));
        units = digits.toLongLong();
    }
    return v < 0 ? -units : units;
}

qint64 ShownSum::shownUnits(Currency v, int decimals) {
    if (decimals >= 4)
        return v.units * powerOfTen(decimals - 4);
    // Half away from zero in integers, as formatCurrency rounds.
    const qint64 scale = powerOfTen(4 - decimals);
    // Both branches work on magnitudes: -12350 units at 2 decimals give 123 and a remainder of 50,
    // which rounds up to 124, returned as -124.
    const qint64 a = v.units < 0 ? -(v.units / scale) + ((-(v.units % scale)) * 2 >= scale ? 1 : 0)
                                 : v.units / scale + ((v.units % scale) * 2 >= scale ? 1 : 0);
    return v.units < 0 ? -a : a;
}

void ShownSum::addUnits(qint64 units, int decimals) {
    if (m_overflow) {
        m_real += static_cast<double>(units) / static_cast<double>(powerOfTen(decimals));
        return;
    }
    // m_scale is the larger of the two decimals, so the exponent is not negative: 123 units of 2
    // decimals at scale 3 count as 1230.
    qint64 scaled = 0;
    if (__builtin_mul_overflow(units, powerOfTen(m_scale - decimals), &scaled) ||
        __builtin_add_overflow(m_units, scaled, &m_units)) {
        m_overflow = true;
        m_real = static_cast<double>(m_units) / static_cast<double>(powerOfTen(m_scale)) +
                 static_cast<double>(units) / static_cast<double>(powerOfTen(decimals));
    }
}

void ShownSum::add(const Value& v) {
    if (v.isNull() || !v.isNumeric())
        return;
    ++m_count;
    const Value::Kind kind = v.kind();
    m_allMoney = m_allMoney && kind == Value::Kind::Currency;
    m_allWhole = m_allWhole && kind == Value::Kind::Integer;
    if (m_scale < 0) {
        if (kind == Value::Kind::Currency)
            m_money += v.asCurrency();
        else if (kind == Value::Kind::Integer)
            m_whole += v.asInt();
        else
            m_real += v.toDouble();
        return;
    }
    // The sign is taken from the held value, before rounding, so a small negative that rounds to
    // zero still uses the negative decimals.
    const bool negative = kind == Value::Kind::Currency ? v.asCurrency().units < 0 : v.toDouble() < 0;
    const int decimals = m_decimals[negative ? 1 : 0];
    if (kind == Value::Kind::Currency)
        addUnits(shownUnits(v.asCurrency(), decimals), decimals);
    else if (kind == Value::Kind::Integer)
        addUnits(v.asInt(), 0);
    else
        addUnits(shownUnits(v.toDouble(), decimals), decimals);
}

Value ShownSum::total() const {
    // Must come first: both kind flags start out true, so an empty sum would otherwise pass for
    // money.
    if (m_count == 0)
        return Value();
    if (m_scale < 0) {
        if (m_allMoney)
            return Value(m_money);
        if (m_allWhole)
            return Value(m_whole);
        return Value(m_real + m_money.toDouble() + static_cast<double>(m_whole));
    }
    if (m_overflow)
        return Value(m_real);
    // Currency counts in 10^-4, so 123 units at scale 2 become 12300; a finer scale does not fit
    // and goes out as a double.
    if (m_allMoney && m_scale <= 4)
        return Value(Currency{m_units * powerOfTen(4 - m_scale)});
    return Value(static_cast<double>(m_units) / static_cast<double>(powerOfTen(m_scale)));
}

} // namespace ravel
