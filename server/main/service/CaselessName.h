#pragma once

#include <QHashFunctions>
#include <QString>

namespace ravel::server {

/// A name looked up without regard to case (methods, providers, server objects): hashed and compared
/// letter by letter as folded, so a lookup by the name a client sent builds no lower-cased copy of it.
struct CaselessName {
    QString text;

    // Folding keeps a name's length; a client nearly always sends the name as it is registered.
    friend bool operator==(const CaselessName& a, const CaselessName& b) {
        return a.text.size() == b.text.size() &&
               (a.text == b.text || a.text.compare(b.text, Qt::CaseInsensitive) == 0);
    }
};

size_t qHash(const CaselessName& n, size_t seed = 0) noexcept;

} // namespace ravel::server
