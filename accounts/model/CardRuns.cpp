/*
 * Finds groups of neighbouring rows in one forward pass; the two named searches differ just in the
 * test they give it for a pair of neighbours.
 */
#include "accounts/model/CardRuns.h"

#include <QStringList>

QVector<CardRun> CardRunsOf(int count, const std::function<bool(int)>& joins) {
    QVector<CardRun> runs;
    int start = 0;
    while (start < count) {
        int end = start;
        // The bound is tested first, so joins(end) may read row end + 1. Numbers "5", "5", "", "7"
        // give one run, first 0 and span 2.
        while (end + 1 < count && joins(end))
            ++end;
        if (end > start)
            runs.append(CardRun{start, end - start + 1});
        // Rows of a closed run are not visited again, so runs come out in order and do not
        // overlap.
        start = end + 1;
    }
    return runs;
}

QVector<CardRun> RateDifferenceRuns(const QVector<int>& operVids) {
    return CardRunsOf(static_cast<int>(operVids.size()),
                      [&](int i) { return operVids[i] == -1 && operVids[i + 1] == -1; });
}

QVector<CardRun> EqualNumberRuns(const QStringList& numbers) {
    // Rows without a number (text rows, the opening and closing lines) are not one document.
    return CardRunsOf(static_cast<int>(numbers.size()),
                      [&](int i) { return !numbers[i].isEmpty() && numbers[i] == numbers[i + 1]; });
}
