#pragma once

#include "platform/data/ClientDataSet.h"

#include <QString>
#include <QVector>

/// The sums window's figures, computed on the client from rows already loaded: one total per numeric
/// column of an archive grid.
class ArcSummModel {
public:
    struct SourceColumn {
        QString title;
        QString field;
    };
    struct ColumnTotal {
        QString title;
        double sum = 0;
    };

    /// Totals of the float columns, in the columns' order, hidden ones included, extra-data columns left
    /// out; an empty value counts 0.
    static QVector<ColumnTotal> columnTotals(const ravel::ClientDataSet& ds,
                                             const QVector<SourceColumn>& columns);
    /// A total as the window shows it: "### ### ### ### ##0.00" of the absolute value, trimmed, "-" in front
    /// of a negative one.
    static QString totalText(double sum);
};
