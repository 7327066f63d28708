#include "server/main/service/CaselessName.h"

namespace ravel::server {

size_t qHash(const CaselessName& n, size_t seed) noexcept {
    // Folded as QString::compare folds; a surrogate is left out, so that equal names always hash alike.
    size_t h = seed;
    for (const QChar c : n.text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            h = h * 31 + (u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
        else if (!c.isSurrogate())
            h = h * 31 + QChar::toCaseFolded(u);
    }
    return h;
}

} // namespace ravel::server
