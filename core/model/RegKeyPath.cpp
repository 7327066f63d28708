/*
 * Joins a fixed registry root and a process-wide suffix, adding no separator between them.
 */
#include "core/model/RegKeyPath.h"

namespace {

QString& regKeySuff() {
    static QString suff;
    return suff;
}

} // namespace

QString RegKeyPath() {
    return QStringLiteral("\\SOFTWARE\\QD\\Krvx") + regKeySuff();
}

void SetRegKeySuff(const QString& suff) {
    regKeySuff() = suff;
}
