#include "costing/orders/model/CostHours.h"

#include <QString>
#include <cmath>

namespace costhours {

namespace {

constexpr double MsPerHour = 3600000.0;

qint64 oleEpochMs() {
    return ravel::DateTime::fromOle(0).ms;
}

} // namespace

CostNum hoursOf(const ravel::Value& duration) {
    if (duration.isNull())
        return {};
    // From milliseconds, so that no day count or fraction of one is lost on the way.
    if (duration.kind() == ravel::Value::Kind::DateTime)
        return static_cast<double>(duration.toDateTime().ms - oleEpochMs()) / MsPerHour;
    return duration.toDouble() * 24.0;
}

ravel::Value durationOf(const CostNum& hours) {
    if (!hours)
        return {};
    return ravel::Value(
        ravel::DateTime{oleEpochMs() + static_cast<qint64>(std::llround(*hours * MsPerHour))});
}

QString durationText(const CostNum& hours) {
    if (!hours)
        return {};
    const qint64 minutes = std::llround(*hours * 60.0);
    const qint64 days = minutes / (24 * 60);
    const qint64 rest = minutes % (24 * 60);
    const QString time = QString::asprintf("%02lld:%02lld", rest / 60, rest % 60);
    return days != 0 ? QString::number(days) + QLatin1Char(' ') + time : time;
}

} // namespace costhours
