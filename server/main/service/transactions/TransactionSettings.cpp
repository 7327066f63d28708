/*
 * Writes a duration in the largest unit that divides it exactly: 90000 gives "90 с", 1500 gives
 * "1500 мс".
 */
#include "server/main/service/transactions/TransactionSettings.h"

namespace ravel::server {

QString TransactionSettings::durationText(qint64 ms) {
    if (ms >= 60000 && ms % 60000 == 0)
        return QStringLiteral("%1 мин.").arg(ms / 60000);
    if (ms >= 1000 && ms % 1000 == 0)
        return QStringLiteral("%1 с").arg(ms / 1000);
    return QStringLiteral("%1 мс").arg(ms);
}

} // namespace ravel::server
