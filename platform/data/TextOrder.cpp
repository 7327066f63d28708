#include "platform/data/TextOrder.h"

#include <QChar>
#include <algorithm>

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
        i = std::mismatch(pa + i, pa + n, pb + i).first - pa;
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
