#include "platform/ui/PrintWidths.h"

#include <algorithm>

namespace ravel {

QVector<double> widenedForPaper(const QVector<double>& widths, const QVector<double>& needed, double room) {
    QVector<double> out = widths;
    double total = 0;
    double short_ = 0;
    for (int i = 0; i < widths.size(); ++i) {
        total += widths[i];
        short_ += std::max(0.0, needed.value(i) - widths[i]);
    }
    const double spare = room - total;
    if (spare <= 0 || short_ <= 0)
        return out;
    const double share = std::min(1.0, spare / short_);
    for (int i = 0; i < widths.size(); ++i)
        out[i] += std::max(0.0, needed.value(i) - widths[i]) * share;
    return out;
}

} // namespace ravel
