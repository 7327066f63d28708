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

} // namespace ravel
