#pragma once

#include <QHashFunctions>
#include <QString>

namespace ravel::server {

/// A name looked up without regard to case (methods, providers, server objects): hashed and compared
/// letter by letter as folded, so a lookup by the name a client sent builds no lower-cased copy of it.
struct CaselessName {
    QString text;

    friend bool operator==(const CaselessName& a, const CaselessName& b) {
        return a.text.compare(b.text, Qt::CaseInsensitive) == 0;
    }
};

size_t qHash(const CaselessName& n, size_t seed = 0) noexcept;

} // namespace ravel::server
