#include "platform/data/TextOrder.h"

#include <QChar>
#include <algorithm>
#include <cstring>

namespace ravel {

namespace {

constexpr char16_t CapitalYo = u'\u0401';
constexpr char16_t SmallYo = u'\u0451';
constexpr char16_t CapitalYe = u'\u0415';
constexpr char16_t SmallYe = u'\u0435';

// The unit as the texts' second look sees it: case folded when case does not count.
char16_t folded(char16_t c, bool ci) {
    return ci ? static_cast<char16_t>(QChar::toCaseFolded(char32_t(c))) : c;
}

// The unit as the first look sees it: "Ё" is "Е".
char16_t primary(char16_t c, bool ci) {
    c = folded(c, ci);
    if (c == CapitalYo)
        return CapitalYe;
    if (c == SmallYo)
        return SmallYe;
    return c;
}

bool isYo(char16_t c) {
    return c == CapitalYo || c == SmallYo;
}

// The first position from `from` on where the units differ, or n; four units at a time, since sorts spend
// most of their comparisons walking equal prefixes.
qsizetype mismatchFrom(const char16_t* a, const char16_t* b, qsizetype from, qsizetype n) {
    qsizetype i = from;
    for (; i + 4 <= n; i += 4) {
        quint64 x;
        quint64 y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        if (x != y)
            break;
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

} // namespace

int TextOrder::compare(QStringView a, QStringView b, Qt::CaseSensitivity cs) {
    const bool ci = cs == Qt::CaseInsensitive;
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    const qsizetype n = std::min(a.size(), b.size());
    // Equal units are equal under every look, so only the places where the texts differ are mapped.
    qsizetype i = 0;
    qsizetype firstTie = -1;
    for (;;) {
        i = mismatchFrom(pa, pb, i, n);
        if (i == n)
            break;
        const char16_t x = primary(pa[i], ci);
        const char16_t y = primary(pb[i], ci);
        if (x != y)
            return x < y ? -1 : 1;
        if (firstTie < 0 && folded(pa[i], ci) != folded(pb[i], ci))
            firstTie = i;
        ++i;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    if (firstTie < 0)
        return 0;
    // Equal but for "Е" against "Ё": "Е" first.
    return isYo(pa[firstTie]) ? 1 : -1;
}

namespace {

bool isDigitUnit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

qsizetype runEnd(QStringView t, qsizetype from, bool digits) {
    while (from < t.size() && isDigitUnit(t[from]) == digits)
        ++from;
    return from;
}

} // namespace

int TextOrder::compareNumbered(QStringView a, QStringView b, Qt::CaseSensitivity cs) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = isDigitUnit(a[i]);
        if (digitA != isDigitUnit(b[j]))
            return compare(a.sliced(i), b.sliced(j), cs); // they differ at their first units
        const qsizetype endA = runEnd(a, i, digitA);
        const qsizetype endB = runEnd(b, j, digitA);
        if (digitA) {
            // Leading zeros aside, a longer run is a bigger number; of equal length the digits decide.
            while (i + 1 < endA && a[i] == u'0')
                ++i;
            while (j + 1 < endB && b[j] == u'0')
                ++j;
            if (endA - i != endB - j)
                return endA - i < endB - j ? -1 : 1;
            if (const int r = a.sliced(i, endA - i).compare(b.sliced(j, endB - j)); r != 0)
                return r < 0 ? -1 : 1;
        } else {
            const qsizetype common = std::min(endA - i, endB - j);
            if (const int r = compare(a.sliced(i, common), b.sliced(j, common), cs); r != 0)
                return r;
            // One text goes on with letters where the other has digits or ends: their next units decide.
            if (endA - i != endB - j)
                return compare(a.sliced(i + common), b.sliced(j + common), cs);
        }
        i = endA;
        j = endB;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return compare(a, b, cs);
}

} // namespace ravel
