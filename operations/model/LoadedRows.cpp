/*
 * Takes a snapshot of a dataset's rows and later compares the dataset with it value by value, so
 * an edit that was typed and then undone counts as no change.
 */
#include "operations/model/LoadedRows.h"

#include "platform/data/ClientDataSet.h"

using namespace ravel;

QVector<QVector<Value>> LoadedRows::rowsOf(const ClientDataSet& ds) {
    QVector<QVector<Value>> rows;
    // A closed dataset counts as having no rows, so it equals an empty one.
    if (!ds.active())
        return rows;
    for (int r = 0; r < ds.visibleRowCount(); ++r) {
        QVector<Value> row;
        row.reserve(ds.fieldCount());
        for (int f = 0; f < ds.fieldCount(); ++f)
            row << ds.valueAt(r, f);
        rows << row;
    }
    return rows;
}

void LoadedRows::take(const ClientDataSet& ds) {
    m_rows = rowsOf(ds);
    m_taken = true;
}

bool LoadedRows::changed(const ClientDataSet& ds) const {
    if (!m_taken)
        return true;
    const QVector<QVector<Value>> now = rowsOf(ds);
    if (now.size() != m_rows.size())
        return true;
    // Rows are compared by position: the same rows in another order count as changed.
    for (qsizetype r = 0; r < now.size(); ++r) {
        if (now[r].size() != m_rows[r].size())
            return true;
        for (qsizetype f = 0; f < now[r].size(); ++f)
            if (!Value::sameValue(now[r][f], m_rows[r][f]))
                return true;
    }
    return false;
}
