/*
 * Totals the float columns of a loaded dataset and formats a total as text.
 */
#include "archive/model/ArcSummModel.h"

#include "archive/model/ArcTexts.h"
#include "platform/data/DisplayFormat.h"
#include "platform/data/Field.h"

#include <cmath>

using namespace ravel;

QVector<ArcSummModel::ColumnTotal> ArcSummModel::columnTotals(const ClientDataSet& ds,
                                                              const QVector<SourceColumn>& columns) {
    QVector<ColumnTotal> out;
    QVector<int> fields;
    for (const SourceColumn& c : columns) {
        const Field* f = ds.findField(c.field);
        // Unknown fields are skipped, so the result may be shorter than columns; out and fields
        // grow together and share positions.
        if (!f || f->dataType() != FieldType::Float || c.title.contains(TxtBudgetGroup))
            continue;
        out.append({c.title, 0});
        fields.append(ds.fieldIndex(c.field));
    }
    // A closed dataset still returns its columns, each with 0.
    for (int row = 0; ds.active() && row < ds.visibleRowCount(); ++row)
        for (int i = 0; i < fields.size(); ++i)
            out[i].sum += ds.valueAt(row, fields[i]).toDouble();
    return out;
}

QString ArcSummModel::totalText(double sum) {
    // The minus is added after trimming, so no padding separates it from the digits.
    const QString text = DisplayFormat::formatFloat(std::fabs(sum), "### ### ### ### ##0.00").trimmed();
    return sum < 0 ? QLatin1Char('-') + text : text;
}
