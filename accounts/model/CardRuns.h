#pragma once

#include <QString>
#include <QVector>
#include <functional>

/// A run of rows folded into one group headed by its first row.
struct CardRun {
    int first = 0;
    int span = 0;
    bool operator==(const CardRun&) const = default;
};

/// The runs of consecutive rows (0 .. count - 1) of which `joins(i)` says that row i and row i + 1 belong
/// together; a row alone forms no run.
QVector<CardRun> CardRunsOf(int count, const std::function<bool(int)>& joins);

/// Rate-difference groups: runs of operation rows of kind -1.
QVector<CardRun> RateDifferenceRuns(const QVector<int>& operVids);

/// "По группам": runs of rows whose numbers are the same text; a row without a number joins none.
QVector<CardRun> EqualNumberRuns(const QStringList& numbers);
