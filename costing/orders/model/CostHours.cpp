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
    if (rest < 0)
        return QString::asprintf("%02lld:%02lld", rest / 60, rest % 60);
    // Written digit by digit: a formatted print per line cost more than the rest of its calculation.
    const qint64 h = rest / 60;
    const qint64 m = rest % 60;
    const QChar time[5] = {QLatin1Char(char('0' + h / 10)), QLatin1Char(char('0' + h % 10)), QLatin1Char(':'),
                           QLatin1Char(char('0' + m / 10)), QLatin1Char(char('0' + m % 10))};
    if (days == 0)
        return QString(time, 5);
    return QString::number(days) + QLatin1Char(' ') + QString(time, 5);
}

} // namespace costhours
