#include "platform/ui/grid/PrintWidths.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QTextBoundaryFinder>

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

namespace {

// The word cut into pieces that each fit the width, between characters as a reader sees them (never inside
// a surrogate pair or before a combining mark); a piece holds one character at least.
QStringList brokenWord(const QFontMetricsF& m, const QString& word, double width) {
    QStringList pieces;
    QTextBoundaryFinder chars(QTextBoundaryFinder::Grapheme, word);
    int start = 0;
    int fits = 0;
    for (int at = chars.toNextBoundary(); at > 0; at = chars.toNextBoundary()) {
        if (fits > start && m.horizontalAdvance(word.mid(start, at - start)) > width) {
            pieces.append(word.mid(start, fits - start));
            start = fits;
        }
        fits = at;
    }
    if (start < word.size())
        pieces.append(word.mid(start));
    return pieces;
}

} // namespace

QString wrappedForPaper(const QFont& font, const QString& text, double width, int maxLines) {
    const QFontMetricsF m(font);
    // A column too narrow for a few letters is one the user has put out of sight (or a branch nested past
    // its column): a letter or two a line would only make its rows endless. Cut on one line, as on screen.
    if (width < 4 * m.averageCharWidth())
        return m.elidedText(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')), Qt::ElideRight,
                            std::max(0.0, width));
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (m.horizontalAdvance(paragraph) <= width) {
            lines.append(paragraph);
            continue;
        }
        const int first = int(lines.size());
        for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString joined = lines.size() > first ? lines.last() + QLatin1Char(' ') + word : word;
            if (lines.size() > first && m.horizontalAdvance(joined) <= width)
                lines.last() = joined;
            else if (m.horizontalAdvance(word) <= width)
                lines.append(word);
            else
                lines.append(brokenWord(m, word, width));
        }
        if (lines.size() == first)
            lines.append(QString());
    }
    if (maxLines > 0 && lines.size() > maxLines) {
        // More than a page holds: the last line kept says the text goes on.
        lines.resize(maxLines);
        QString& last = lines.last();
        last.append(QChar(0x2026));
        while (last.size() > 1 && m.horizontalAdvance(last) > width) {
            qsizetype cut = last.size() - 2;
            if (cut > 0 && last.at(cut).isLowSurrogate())
                --cut;
            last.remove(cut, last.size() - 1 - cut);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace ravel
