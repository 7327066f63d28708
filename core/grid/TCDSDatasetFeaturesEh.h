#pragma once

#include "platform/data/Value.h"
#include "platform/ui/grid/DataGridFeatures.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

namespace ravel {
class ClientDataSet;
class DataGrid;
class Field;
} // namespace ravel

/// The grid features of the system for client datasets: title sorts by the local index "SortIndexEh",
/// the title filter becomes the dataset's filter, and filter drop-downs list the column's values from the
/// rows in memory, cached while no other column filters the rows. Every grid keeps its current record by
/// its key field. Registered for every grid at start-up (Register), before any window exists.
class TCDSDatasetFeaturesEh : public ravel::DataGridFeatures {
public:
    TCDSDatasetFeaturesEh() = default;
    ~TCDSDatasetFeaturesEh() override;

    /// Makes a shared instance the features of every grid created afterwards.
    static void Register();

    void ApplyGridSort(ravel::DataGrid& grid) { applySort(grid); }
    void ApplyGridFilter(ravel::DataGrid& grid) { applyFilter(grid); }
    void FillFilterValueList(ravel::DataGrid& grid, int column, QStringList& items) {
        fillFilterValues(grid, column, items);
    }
    /// Frees every cached value list.
    void ClearValueListCache();
    /// Whether a value list of the grid's column is cached.
    bool HasCachedList(const ravel::DataGrid& grid, int column) const;

    void fillFilterValues(ravel::DataGrid& grid, int column, QStringList& items) override;
    void datasetClosed(ravel::DataGrid& grid) override;

private:
    struct CachedList {
        QPointer<ravel::DataGrid> grid;
        int column = -1;
        QStringList items;
    };
    int cacheIndex(const ravel::DataGrid& grid, int column) const;
    void buildList(ravel::DataGrid& grid, int column, QStringList& items);

    QVector<CachedList> m_cache;
};

/// The standard look of a grid: title sorting (titleButtons), the filter row under the titles (showFilter),
/// and display formats of numeric and date fields. The windows call it as
/// (grid, true, true, true, "### ### ##0.00", DisplayFormat::DateShape). endEllipsis is kept for the
/// callers: the grid always elides cut texts.
void SetupDBGridEh(ravel::DataGrid* grid, bool endEllipsis, bool titleButtons, bool showFilter,
                   const QString& numberFormat, const QString& dateFormat);

/// The dataset filter of a grid's title row, leaving out one column (-1: none).
QString BuildGridFilterText(const ravel::DataGrid* grid, int excludeColumn = -1);
/// An operand in the filter text: numbers bare, dates quoted, texts quoted without "%" and "'".
QString FilterValueText(const ravel::Value& value);
/// The containment test of a field for a value (already upper-cased by the caller).
QString LikeExpression(const QString& fieldName, const QString& value);
