/*
 * Fits table columns and their captions to a printed page: one function shares out spare width
 * among the columns that cut their texts, the other breaks or shortens a caption.
 */
#include "platform/ui/PrintWidths.h"

#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>

namespace ravel {

QVector<double> widenedForPaper(const QVector<double>& widths, const QVector<double>& needed, double room) {
    QVector<double> out = widths;
    double total = 0;
    double short_ = 0;
    for (int i = 0; i < widths.size(); ++i) {
        total += widths[i];
        // A column with no entry in needed counts as needing 0, so it is never widened.
        short_ += std::max(0.0, needed.value(i) - widths[i]);
    }
    const double spare = room - total;
    if (spare <= 0 || short_ <= 0)
        return out;
    // Widths 50 and 50, needs 80 and 60, room 120: 40 is short, 20 is spare, the share is 0.5 and
    // the result 65 and 55.
    const double share = std::min(1.0, spare / short_);
    for (int i = 0; i < widths.size(); ++i)
        out[i] += std::max(0.0, needed.value(i) - widths[i]) * share;
    return out;
}

QString captionForPaper(const QFont& font, const QString& caption, double width, int maxLines) {
    const QFontMetricsF m(font);
    if (m.horizontalAdvance(caption) <= width)
        return caption;
    QStringList lines;
    for (const QString& word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (m.horizontalAdvance(word) > width)
            return m.elidedText(caption, Qt::ElideRight, width);
        const QString joined = lines.isEmpty() ? word : lines.last() + QLatin1Char(' ') + word;
        // Greedy filling: a word joins the last line while both fit, else it starts a new one.
        if (!lines.isEmpty() && m.horizontalAdvance(joined) <= width)
            lines.last() = joined;
        else
            lines.append(word);
    }
    if (lines.size() > maxLines)
        return m.elidedText(caption, Qt::ElideRight, width);
    return lines.join(QLatin1Char('\n'));
}

} // namespace ravel
